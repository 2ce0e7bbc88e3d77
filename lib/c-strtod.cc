/*
 * Runs strtod with LC_NUMERIC switched to "C" for the process, then restores the previous locale.
 */
#include "c-strtod.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

double c_strtod(const char *nptr, char **endptr) {
  char *saved_locale = setlocale(LC_NUMERIC, nullptr);
  if (saved_locale != nullptr) {
    // A later setlocale call may overwrite the returned string, hence the copy.
    saved_locale = strdup(saved_locale);
    if (saved_locale == nullptr) {
      if (endptr != nullptr) *endptr = const_cast<char *>(nptr);
      return 0;
    }
    setlocale(LC_NUMERIC, "C");
  }

  const double r = strtod(nptr, endptr);

  if (saved_locale != nullptr) {
    // Keeps strtod's ERANGE from being overwritten during the restore.
    const int saved_errno = errno;
    setlocale(LC_NUMERIC, saved_locale);
    free(saved_locale);
    errno = saved_errno;
  }
  return r;
}
