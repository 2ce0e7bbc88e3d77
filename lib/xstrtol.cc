#include "xstrtol.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

inline strtol_error operator|(strtol_error a, strtol_error b) {
  return static_cast<strtol_error>(static_cast<int>(a) | static_cast<int>(b));
}
inline strtol_error &operator|=(strtol_error &a, strtol_error b) { return a = a | b; }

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

template <typename T>
T convert(const char *s, char **end, int base) {
  if constexpr (std::is_same_v<T, unsigned long>)
    return strtoul(s, end, base);
  else
    return strtoumax(s, end, base);
}

template <typename T>
strtol_error xstrtol(const char *s, char **ptr, int strtol_base, T *val,
                     const char *valid_suffixes) {
  assert(0 <= strtol_base && strtol_base <= 36);

  char *t_ptr;
  char **p = ptr != nullptr ? ptr : &t_ptr;
  *p = const_cast<char *>(s);

  // strtoumax would silently negate a negative number; refuse it instead.
  {
    const char *q = s;
    while (isspace(static_cast<unsigned char>(*q))) q++;
    if (*q == '-') return LONGINT_INVALID;
  }

  strtol_error err = LONGINT_OK;
  errno = 0;
  T tmp = convert<T>(s, p, strtol_base);

  if (*p == s) {
    // A lone suffix such as "K" stands for one unit.
    if (valid_suffixes != nullptr && **p != '\0' && strchr(valid_suffixes, **p) != nullptr)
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
        default:
          break;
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
      default:
        *val = tmp;
        return err | LONGINT_INVALID_SUFFIX_CHAR;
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
  return xstrtol(s, ptr, strtol_base, val, valid_suffixes);
}

strtol_error xstrtoul(const char *s, char **ptr, int strtol_base, unsigned long *val,
                      const char *valid_suffixes) {
  return xstrtol(s, ptr, strtol_base, val, valid_suffixes);
}
