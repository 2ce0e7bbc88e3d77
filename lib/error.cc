#include "error.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gettext.h"
#include "progname.h"

namespace {

int is_open(int fd) { return 0 <= fcntl(fd, F_GETFL) ? 1 : 0; }

void flush_stdout() {
  // Descriptor 1 itself, not fileno(stdout): a stream whose descriptor was closed is
  // never flushed.
  if (is_open(1)) fflush(stdout);
}

void print_errno_message(int errnum) {
  const char *s = strerror(errnum);
  if (s == nullptr || *s == '\0') {
    fprintf(stderr, ": ");
    fprintf(stderr, _("Unknown error %d"), errnum);
    errno = EINVAL;
    return;
  }
  // The text is written whatever its length; a fixed buffer would lose or abort on
  // a long one.
  fprintf(stderr, ": %s", s);
}

void error_tail(int status, int errnum, const char *message, va_list args)
    __attribute__((format(printf, 3, 0)));

void error_tail(int status, int errnum, const char *message, va_list args) {
  vfprintf(stderr, message, args);
  if (errnum != 0) print_errno_message(errnum);
  putc('\n', stderr);
  fflush(stderr);
  if (status != 0) exit(status);
}

}  // namespace

void error(int status, int errnum, const char *message, ...) {
  flush_stdout();
  fprintf(stderr, "%s: ", program_name);
  va_list args;
  va_start(args, message);
  error_tail(status, errnum, message, args);
  va_end(args);
}
