#include "c-strcasecmp.h"

namespace {

// tolower would fold bytes above 127 in some locales (and 'I' in a Turkish one);
// character set names are compared by their ASCII spelling only.
constexpr unsigned char c_tolower(unsigned char c) {
  return 'A' <= c && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

int c_strcasecmp(const char *s1, const char *s2) {
  const auto *p1 = reinterpret_cast<const unsigned char *>(s1);
  const auto *p2 = reinterpret_cast<const unsigned char *>(s2);
  if (p1 == p2) return 0;
  unsigned char c1;
  unsigned char c2;
  do {
    c1 = c_tolower(*p1++);
    c2 = c_tolower(*p2++);
    if (c1 == '\0') break;
  } while (c1 == c2);
  return c1 - c2;
}
