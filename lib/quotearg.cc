#include "quotearg.h"

#include <cerrno>
#include <cstdio>

// Placeholder until the full renderer lands: apostrophes around the bytes.
const char *quote_n_mem(int n, const char *arg, size_t) {
  static char slots[8][4096];
  const int e = errno;
  snprintf(slots[n & 7], sizeof slots[0], "'%s'", arg);
  errno = e;
  return slots[n & 7];
}
const char *quote_n(int n, const char *arg) { return quote_n_mem(n, arg, static_cast<size_t>(-1)); }
const char *quote(const char *arg) { return quote_n(0, arg); }
char *quotearg_n_style(int n, enum quoting_style, const char *arg) {
  return const_cast<char *>(quote_n(n, arg));
}
