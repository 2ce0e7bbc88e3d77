// Skipping from the start: read forward past the first lines or bytes, and write the
// part of the last read that lies after the starting point.
#include <cerrno>
#include <cstring>

#include "error.h"
#include "gettext.h"
#include "quotearg.h"
#include "safe-read.h"
#include "vorn.h"

int start_bytes(const char *pretty_filename, int fd, uintmax_t n_bytes,
                uintmax_t *read_pos) {
  char buffer[BUFSIZ_READ];

  while (n_bytes > 0) {
    const size_t bytes_read = safe_read(fd, buffer, BUFSIZ_READ);
    if (bytes_read == 0) return -1;
    if (bytes_read == SAFE_READ_ERROR) {
      error(0, errno, _("error reading %s"), quote(pretty_filename));
      return 1;
    }
    *read_pos += bytes_read;
    if (bytes_read <= n_bytes) {
      n_bytes -= bytes_read;
    } else {
      const size_t n_remaining = bytes_read - static_cast<size_t>(n_bytes);
      xwrite_stdout(&buffer[n_bytes], n_remaining);
      break;
    }
  }
  return 0;
}

int start_lines(const char *pretty_filename, int fd, uintmax_t n_lines,
                uintmax_t *read_pos) {
  if (n_lines == 0) return 0;

  for (;;) {
    char buffer[BUFSIZ_READ];
    const size_t bytes_read = safe_read(fd, buffer, BUFSIZ_READ);
    if (bytes_read == 0) return -1;
    if (bytes_read == SAFE_READ_ERROR) {
      error(0, errno, _("error reading %s"), quote(pretty_filename));
      return 1;
    }
    *read_pos += bytes_read;

    const char *buffer_end = buffer + bytes_read;
    const char *p = buffer;
    while ((p = static_cast<const char *>(
                memchr(p, '\n', static_cast<size_t>(buffer_end - p)))) != nullptr) {
      ++p;
      if (--n_lines == 0) {
        // Nothing is written when the newline was the last byte read.
        xwrite_stdout(p, static_cast<size_t>(buffer_end - p));
        return 0;
      }
    }
  }
}
