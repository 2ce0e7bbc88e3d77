#include "xstrtol.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "progname.h"

namespace {

inline strtol_error operator|(strtol_error a, strtol_error b) {
  return static_cast<strtol_error>(static_cast<int>(a) | static_cast<int>(b));
}
inline strtol_error &operator|=(strtol_error &a, strtol_error b) { return a = a | b; }

// A bad base is a programming error, caught in every build type: assert() would vanish
// under NDEBUG, which the release builds define. The text has the shape of a failed
// assert().
[[noreturn]] void base_assertion_failed(int line, const char *function) {
  fflush(stdout);
  if (program_name != nullptr) fprintf(stderr, "%s: ", program_name);
  fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", "lib/xstrtol.cc", line, function,
          "0 <= strtol_base && strtol_base <= 36");
  abort();
}

template <typename T>
strtol_error bkm_scale(T *x, int scale_factor) {
  const T scale = static_cast<T>(scale_factor);
  if (std::numeric_limits<T>::max() / scale < *x) {
    *x = std::numeric_limits<T>::max();
    return LONGINT_OVERFLOW;
  }
  *x *= scale;
  return LONGINT_OK;
}

template <typename T>
strtol_error bkm_scale_by_power(T *x, int base, int power) {
  strtol_error err = LONGINT_OK;
  while (power--) err |= bkm_scale(x, base);
  return err;
}

uintmax_t convert_umax(const char *s, char **end, int base) {
  return strtoumax(s, end, base);
}
unsigned long convert_ul(const char *s, char **end, int base) {
  return strtoul(s, end, base);
}

// The one algorithm behind both converters; T is the value type, CONVERT the standard
// conversion for it.
template <typename T, T (*convert)(const char *, char **, int)>
strtol_error xstrtol(const char *s, char **ptr, int strtol_base, T *val,
                     const char *valid_suffixes) {
  if (!(0 <= strtol_base && strtol_base <= 36)) base_assertion_failed(__LINE__, __func__);

  // The standard conversion would silently negate a negative number; refuse it instead,
  // before anything the caller sees is touched.
  {
    const char *q = s;
    while (isspace(static_cast<unsigned char>(*q))) q++;
    if (*q == '-') return LONGINT_INVALID;
  }

  char *t_ptr;
  char **p = ptr != nullptr ? ptr : &t_ptr;
  // The conversion leaves the end pointer alone for a base it refuses, such as 1.
  *p = const_cast<char *>(s);

  strtol_error err = LONGINT_OK;
  errno = 0;
  T tmp = convert(s, p, strtol_base);

  if (*p == s) {
    // A lone suffix such as "K" stands for one unit.
    if (valid_suffixes != nullptr && **p != '\0' &&
        strchr(valid_suffixes, **p) != nullptr)
      tmp = 1;
    else
      return LONGINT_INVALID;
  } else if (errno != 0) {
    if (errno != ERANGE) return LONGINT_INVALID;
    err = LONGINT_OVERFLOW;
  }

  if (valid_suffixes == nullptr) {
    *val = tmp;
    return err;
  }

  if (**p != '\0') {
    int base = 1024;
    int suffixes = 1;
    strtol_error overflow;

    if (strchr(valid_suffixes, **p) == nullptr) {
      *val = tmp;
      return err | LONGINT_INVALID_SUFFIX_CHAR;
    }

    // The second letter is looked at for every accepted letter, so "bB" is one suffix.
    if (strchr(valid_suffixes, '0') != nullptr) {
      switch (p[0][1]) {
        case 'i':
          if (p[0][2] == 'B') suffixes += 2;
          break;
        case 'B':
        case 'D':
          base = 1000;
          suffixes++;
          break;
        default: break;
      }
    }

    switch (**p) {
      case 'b': overflow = bkm_scale(&tmp, 512); break;
      case 'B': overflow = bkm_scale(&tmp, 1024); break;
      case 'c': overflow = LONGINT_OK; break;
      case 'E': overflow = bkm_scale_by_power(&tmp, base, 6); break;
      case 'G':
      case 'g': overflow = bkm_scale_by_power(&tmp, base, 3); break;
      case 'k':
      case 'K': overflow = bkm_scale_by_power(&tmp, base, 1); break;
      case 'M':
      case 'm': overflow = bkm_scale_by_power(&tmp, base, 2); break;
      case 'P': overflow = bkm_scale_by_power(&tmp, base, 5); break;
      case 'T':
      case 't': overflow = bkm_scale_by_power(&tmp, base, 4); break;
      case 'w': overflow = bkm_scale(&tmp, 2); break;
      case 'Y': overflow = bkm_scale_by_power(&tmp, base, 8); break;
      case 'Z': overflow = bkm_scale_by_power(&tmp, base, 7); break;
      default: *val = tmp; return err | LONGINT_INVALID_SUFFIX_CHAR;
    }

    err |= overflow;
    *p += suffixes;
    if (**p != '\0') err |= LONGINT_INVALID_SUFFIX_CHAR;
  }

  *val = tmp;
  return err;
}

}  // namespace

strtol_error xstrtoumax(const char *s, char **ptr, int strtol_base, uintmax_t *val,
                        const char *valid_suffixes) {
  return xstrtol<uintmax_t, convert_umax>(s, ptr, strtol_base, val, valid_suffixes);
}

strtol_error xstrtoul(const char *s, char **ptr, int strtol_base, unsigned long *val,
                      const char *valid_suffixes) {
  return xstrtol<unsigned long, convert_ul>(s, ptr, strtol_base, val, valid_suffixes);
}
