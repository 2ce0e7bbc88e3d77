#pragma once

#include <cstdint>

/// Result of the integer converters: a set of bit flags.
enum strtol_error {
  LONGINT_OK = 0,
  LONGINT_OVERFLOW = 1,
  LONGINT_INVALID_SUFFIX_CHAR = 2,
  LONGINT_INVALID_SUFFIX_CHAR_WITH_OVERFLOW =
      LONGINT_INVALID_SUFFIX_CHAR | LONGINT_OVERFLOW,
  LONGINT_INVALID = 4
};

/// Converts S in base STRTOL_BASE into *VAL, accepting a multiplier suffix from
/// VALID_SUFFIXES (null: any text may follow; empty: none). '0' in the set allows the
/// second letters iB (base 1024) and B or D (base 1000). *PTR, when PTR is not null,
/// gets the position where reading stopped.
strtol_error xstrtoumax(const char *s, char **ptr, int strtol_base, uintmax_t *val,
                        const char *valid_suffixes);
/// The same for unsigned long.
strtol_error xstrtoul(const char *s, char **ptr, int strtol_base, unsigned long *val,
                      const char *valid_suffixes);
