// The last lines of a regular file, found by reading it backwards one block at a time.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"
#include "gettext.h"
#include "quotearg.h"
#include "safe-read.h"
#include "vorn.h"

bool file_lines(const char *pretty_filename, int fd, uintmax_t n_lines, off_t start_pos,
                off_t end_pos, uintmax_t *read_pos) {
  char buffer[BUFSIZ_READ];
  constexpr off_t block = BUFSIZ_READ;

  if (n_lines == 0) return true;

  // Blocks are aligned on multiples of 1024 from START_POS, so the last one, read
  // first, may be short and every earlier one is whole.
  off_t pos = end_pos;
  size_t bytes_read = static_cast<size_t>((pos - start_pos) % block);
  if (bytes_read == 0) bytes_read = BUFSIZ_READ;
  pos -= static_cast<off_t>(bytes_read);
  xlseek(fd, pos, SEEK_SET, pretty_filename);
  bytes_read = safe_read(fd, buffer, bytes_read);
  if (bytes_read == SAFE_READ_ERROR) {
    error(0, errno, _("error reading %s"), quote(pretty_filename));
    return false;
  }
  *read_pos = static_cast<uintmax_t>(pos) + bytes_read;

  // An unterminated last line is one of the lines wanted.
  if (bytes_read != 0 && buffer[bytes_read - 1] != '\n') n_lines--;

  for (;;) {
    size_t n = bytes_read;
    while (n != 0) {
      const char *nl = static_cast<const char *>(memrchr(buffer, '\n', n));
      if (nl == nullptr) break;
      n = static_cast<size_t>(nl - buffer);
      if (n_lines-- == 0) {
        // This newline ends the line before the wanted part.
        xwrite_stdout(nl + 1, bytes_read - (n + 1));
        *read_pos += dump_remainder(
            pretty_filename, fd,
            static_cast<uintmax_t>(end_pos - (pos + static_cast<off_t>(bytes_read))));
        return true;
      }
    }

    if (pos == start_pos) {
      // Fewer lines than wanted: everything from the start position.
      xlseek(fd, start_pos, SEEK_SET, pretty_filename);
      *read_pos = static_cast<uintmax_t>(start_pos) +
                  dump_remainder(pretty_filename, fd, static_cast<uintmax_t>(end_pos));
      return true;
    }

    pos -= block;
    xlseek(fd, pos, SEEK_SET, pretty_filename);
    bytes_read = safe_read(fd, buffer, BUFSIZ_READ);
    if (bytes_read == SAFE_READ_ERROR) {
      error(0, errno, _("error reading %s"), quote(pretty_filename));
      return false;
    }
    *read_pos = static_cast<uintmax_t>(pos) + bytes_read;
    if (bytes_read == 0) return true;
  }
}
