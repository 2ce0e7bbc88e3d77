/*
 * Opens files while keeping the result off descriptors 0 to 2: a low descriptor is duplicated
 * higher up and then closed.
 */
#include "open-safer.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

int dup_safer(int fd) { return fcntl(fd, F_DUPFD, STDERR_FILENO + 1); }

int fd_safer(int fd) {
  if (STDIN_FILENO <= fd && fd <= STDERR_FILENO) {
    const int f = dup_safer(fd);
    // close may overwrite errno, and the caller needs the reason a failed duplication gave.
    const int e = errno;
    close(fd);
    errno = e;
    fd = f;
  }
  return fd;
}

int open_safer(const char *file, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    // mode_t is promoted to int when passed through the ellipsis.
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return fd_safer(open(file, flags, mode));
}
