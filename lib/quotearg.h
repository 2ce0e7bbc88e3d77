#pragma once

#include <cstddef>

enum quoting_style {
  literal_quoting_style,
  shell_quoting_style,
  shell_always_quoting_style,
  c_quoting_style,
  c_maybe_quoting_style,
  escape_quoting_style,
  locale_quoting_style,
  clocale_quoting_style,
  custom_quoting_style
};

/// ARG between the locale's quotation marks, with unsafe bytes escaped; the result lives
/// in slot 0 until the next call that uses that slot.
const char *quote(const char *arg);
/// As quote, in slot N.
const char *quote_n(int n, const char *arg);
/// As quote_n, for the first ARGSIZE bytes of ARG (SIZE_MAX: up to its NUL).
const char *quote_n_mem(int n, const char *arg, size_t argsize);
/// ARG rendered in style S into slot N.
char *quotearg_n_style(int n, enum quoting_style s, const char *arg);

// The interfaces below are for the unit tests and the fuzz target; the program itself
// goes through the functions above.

/// Renders the first ARGSIZE bytes of ARG (SIZE_MAX: up to its NUL) in QUOTING_STYLE
/// into BUFFER, storing at most BUFFERSIZE bytes (with the NUL when it fits), and returns
/// the full length of the result without the NUL, whatever BUFFERSIZE is.
/// QUOTE_THESE_TOO, when not null, is a 256-bit set (8 words of 32 bits) of bytes that
/// get a backslash in front; LEFT_QUOTE and RIGHT_QUOTE serve custom_quoting_style only.
/// Only the literal, locale and clocale styles are rendered; the others abort.
size_t quotearg_buffer_restyled(char *buffer, size_t buffersize, const char *arg,
                                size_t argsize, enum quoting_style quoting_style,
                                int flags, const unsigned int *quote_these_too,
                                const char *left_quote, const char *right_quote);
/// The number of slots that exist.
unsigned int quotearg_nslots();
/// The size of slot N's buffer; 0 when slot N does not exist or has no buffer yet.
size_t quotearg_slot_size(int n);
