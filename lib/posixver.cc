/*
 * Takes the version from the environment if the whole value parses as a number, else from the
 * build default.
 */
#include "posixver.h"

#include <climits>
#include <cstdlib>

#include "config.h"

int posix2_version() {
  long v = DEFAULT_POSIX2_VERSION;
  const char *s = getenv("_POSIX2_VERSION");
  if (s != nullptr && *s != '\0') {
    char *e;
    const long i = strtol(s, &e, 10);
    if (*e == '\0') v = i;
  }
  return v < INT_MIN ? INT_MIN : v < INT_MAX ? static_cast<int>(v) : INT_MAX;
}
