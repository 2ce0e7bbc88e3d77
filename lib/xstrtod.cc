/*
 * Judges a strtod-like conversion by its end pointer and errno.
 */
#include "xstrtod.h"

#include <cerrno>

bool xstrtod(const char *str, const char **ptr, double *result,
             double (*convert)(const char *, char **)) {
  bool ok = true;
  char *terminator;
  // A successful conversion may leave errno alone, so a stale ERANGE would reject a nonzero value.
  errno = 0;
  const double val = convert(str, &terminator);

  if (terminator == str || (ptr == nullptr && *terminator != '\0'))
    ok = false;
  else if (val != 0 && errno == ERANGE)
    ok = false;

  if (ptr != nullptr) *ptr = terminator;
  *result = val;
  return ok;
}
