// One input from open to close, the choice of strategy, and the output primitives that
// the strategies and the follow loop share.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "error.h"
#include "gettext.h"
#include "offtostr.h"
#include "open-safer.h"
#include "quotearg.h"
#include "safe-read.h"
#include "vorn.h"

namespace {
// False once any header has been written, by the first pass or the follow loop.
bool first_file = true;
}  // namespace

void write_header(const char *pretty_filename) {
  // The leading newline gives a blank line after output that ended in a newline. After output "2"
  // with no newline it merely ends that line, and no blank line appears.
  printf("%s==> %s <==\n", first_file ? "" : "\n", pretty_filename);
  first_file = false;
}

void xwrite_stdout(const char *buffer, size_t n_bytes) {
  // The zero check comes first because fwrite returns 0 for an empty request, which would
  // otherwise look like a failed write. Going through stdout's buffer keeps the data in order with
  // the headers from printf.
  if (n_bytes > 0 && fwrite(buffer, 1, n_bytes, stdout) == 0)
    error(EXIT_FAILURE, errno, _("write error"));
}

uintmax_t dump_remainder(const char *pretty_filename, int fd, uintmax_t n_bytes) {
  uintmax_t n_written = 0;
  uintmax_t n_remaining = n_bytes;
  for (;;) {
    char buffer[BUFSIZ_READ];
    // The request shrinks to what is left, so the descriptor is never read past the limit: 1500
    // bytes from a regular file take reads of 1024 and 476. A limit of 0 asks for nothing and ends
    // the loop at once.
    const size_t n =
        n_remaining < BUFSIZ_READ ? static_cast<size_t>(n_remaining) : BUFSIZ_READ;
    const size_t bytes_read = safe_read(fd, buffer, n);
    if (bytes_read == SAFE_READ_ERROR) {
      // EAGAIN means a non-blocking descriptor has no data for now, so the bytes copied so far are
      // returned. Any other error ends the program inside error.
      if (errno != EAGAIN)
        error(EXIT_FAILURE, errno, _("error reading %s"), quote(pretty_filename));
      break;
    }
    if (bytes_read == 0) break;
    xwrite_stdout(buffer, bytes_read);
    n_written += bytes_read;
    // COPY_ALL is never counted down, so only end of input or EAGAIN stops it. COPY_ONE_READ is
    // large enough to ask for a full buffer, then stops after the first read that returns data.
    if (n_bytes != COPY_ALL) {
      n_remaining -= bytes_read;
      if (n_remaining == 0 || n_bytes == COPY_ONE_READ) break;
    }
  }
  return n_written;
}

off_t xlseek(int fd, off_t offset, int whence, const char *filename) {
  const off_t new_offset = lseek(fd, offset, whence);
  if (0 <= new_offset) return new_offset;

  char buf[INT_BUFSIZE_BOUND_OFF_T];
  const char *s = offtostr(offset, buf);
  // The value of whence only selects the wording; one outside these three is a programming error
  // and aborts.
  switch (whence) {
    case SEEK_SET: error(0, errno, _("%s: cannot seek to offset %s"), filename, s); break;
    case SEEK_CUR:
      error(0, errno, _("%s: cannot seek to relative offset %s"), filename, s);
      break;
    case SEEK_END:
      error(0, errno, _("%s: cannot seek to end-relative offset %s"), filename, s);
      break;
    default: abort();
  }
  // error with status 0 only prints, so the exit happens here. Callers can use the returned offset
  // without checking it.
  exit(EXIT_FAILURE);
}

const char *pretty_name(const File_spec *f) {
  return is_stdin_name(f->name) ? _("standard input") : f->name;
}

// Leaves errnum alone: the caller has to have set it to 0 for the record to satisfy
// valid_file_spec.
void record_open_fd(File_spec *f, int fd, off_t size, const struct stat *st,
                    int blocking) {
  f->fd = fd;
  // This is the offset read up to, not st_size, so bytes appended between the last read and the
  // fstat are not counted as already read.
  f->size = size;
  f->mtime = st->st_mtim;
  f->dev = st->st_dev;
  f->ino = st->st_ino;
  f->mode = st->st_mode;
  f->blocking = blocking;
  f->n_unchanged_stats = 0;
  f->ignore = false;
}

// Standard input is left open and -1 is accepted, so callers need not test for either. A failed
// close is reported but does not end the program.
void close_fd(int fd, const char *filename) {
  if (fd != -1 && fd != STDIN_FILENO && close(fd) != 0)
    error(0, errno, _("closing %s (fd=%d)"), filename, fd);
}

// Exactly one side must hold: the record is either open with errnum 0, or closed with a nonzero
// errnum.
bool valid_file_spec(const File_spec *f) { return (f->fd == -1) ^ (f->errnum == 0); }

bool vorn_lines(const char *pretty_filename, int fd, uintmax_t n_lines,
                uintmax_t *read_pos) {
  struct stat stats;
  if (fstat(fd, &stats) != 0) {
    error(0, errno, _("cannot fstat %s"), quote(pretty_filename));
    return false;
  }

  if (from_start) {
    const int t = start_lines(pretty_filename, fd, n_lines, read_pos);
    // Input that ended before the starting point (-1) is a success with nothing to print; only a
    // read error (1) returns false.
    if (t != 0) return t < 0;
    *read_pos += dump_remainder(pretty_filename, fd, COPY_ALL);
    return true;
  }

  // Stays -1 if the input is not probed or the first lseek fails, which tells the code below that
  // there is no offset to restore.
  off_t start_pos = -1;
  off_t end_pos;
  // Plain lseek: a failed probe only means the input is read as a stream.
  if (!presume_input_pipe && S_ISREG(stats.st_mode) &&
      (start_pos = lseek(fd, 0, SEEK_CUR)) != -1 &&
      start_pos < (end_pos = lseek(fd, 0, SEEK_END))) {
    *read_pos = static_cast<uintmax_t>(end_pos);
    return file_lines(pretty_filename, fd, n_lines, start_pos, end_pos, read_pos);
  }
  // The probe may have left the offset at the end of the file. An empty file, or one whose offset
  // is already at or past its end, goes back to where it was and is then read as a stream.
  if (start_pos != -1) xlseek(fd, start_pos, SEEK_SET, pretty_filename);
  return pipe_lines(pretty_filename, fd, n_lines, read_pos);
}

bool vorn_bytes(const char *pretty_filename, int fd, uintmax_t n_bytes,
                uintmax_t *read_pos) {
  struct stat stats;
  if (fstat(fd, &stats) != 0) {
    error(0, errno, _("cannot fstat %s"), quote(pretty_filename));
    return false;
  }

  constexpr uintmax_t off_t_max = INTMAX_MAX;
  // A count above the largest offset cannot be cast to off_t, so such a request is streamed even
  // on a regular file.
  const bool seekable =
      !presume_input_pipe && S_ISREG(stats.st_mode) && n_bytes <= off_t_max;

  if (from_start) {
    if (seekable) {
      // The skip is relative to the current offset: a descriptor at 4 with a count of 3 prints
      // from offset 7. Seeking past the end succeeds, and the copy then finds nothing.
      xlseek(fd, static_cast<off_t>(n_bytes), SEEK_CUR, pretty_filename);
      *read_pos += n_bytes;
    } else {
      const int t = start_bytes(pretty_filename, fd, n_bytes, read_pos);
      if (t != 0) return t < 0;
    }
    *read_pos += dump_remainder(pretty_filename, fd, COPY_ALL);
    return true;
  }

  if (!seekable) return pipe_bytes(pretty_filename, fd, n_bytes, read_pos);

  const off_t current_pos = xlseek(fd, 0, SEEK_CUR, pretty_filename);
  const off_t end_pos = xlseek(fd, 0, SEEK_END, pretty_filename);
  // An offset beyond the end would give a negative difference, so it counts as nothing remaining.
  const off_t bytes_remaining = current_pos < end_pos ? end_pos - current_pos : 0;
  const off_t n = static_cast<off_t>(n_bytes);
  // In a 20-byte file at offset 4, 16 bytes remain. A count of 100 returns to 4 and a count of 3
  // seeks to 17; both end with *read_pos at 20. Going back to current_pos keeps bytes before the
  // starting offset out of the output.
  if (bytes_remaining <= n)
    *read_pos =
        static_cast<uintmax_t>(xlseek(fd, current_pos, SEEK_SET, pretty_filename));
  else
    *read_pos = static_cast<uintmax_t>(xlseek(fd, -n, SEEK_END, pretty_filename));
  *read_pos += dump_remainder(pretty_filename, fd, n_bytes);
  return true;
}

bool vorn(const char *filename, int fd, uintmax_t n_units, uintmax_t *read_pos) {
  *read_pos = 0;
  if (count_lines) return vorn_lines(filename, fd, n_units, read_pos);
  return vorn_bytes(filename, fd, n_units, read_pos);
}

bool vorn_file(File_spec *f, uintmax_t n_units) {
  int fd;
  const bool is_stdin = is_stdin_name(f->name);
  if (is_stdin) {
    have_read_stdin = true;
    fd = STDIN_FILENO;
  } else {
    fd = open_safer(f->name, O_RDONLY);
  }

  // False only when the open failed and retrying is on; a failure without --retry leaves it true.
  f->vornable = !(reopen_inaccessible_files && fd == -1);

  if (fd == -1) {
    // Saved at once, because the calls made before the message is printed may change errno.
    const int saved_errno = errno;
    // The record is filled in only for following. Clearing ignore keeps the name eligible for
    // another try, and the zeroed device and inode drop any earlier identity.
    if (forever) {
      f->fd = -1;
      f->errnum = saved_errno;
      f->ignore = false;
      f->ino = 0;
      f->dev = 0;
    }
    error(0, saved_errno, _("cannot open %s for reading"), quote(pretty_name(f)));
    return false;
  }

  // Written only after a successful open, so an input that cannot be opened gets no header.
  if (print_headers) {
    write_header(pretty_name(f));
    last_header_spec = f;
  }

  uintmax_t read_pos;
  bool ok = vorn(pretty_name(f), fd, n_units, &read_pos);

  if (forever) {
    struct stat stats;
    // A failed read leaves -1 here because vorn returns no error number; a failing fstat below
    // replaces it with the real one.
    f->errnum = ok ? 0 : -1;
    if (fstat(fd, &stats) < 0) {
      ok = false;
      f->errnum = errno;
      error(0, errno, _("error reading %s"), quote(pretty_name(f)));
    } else if (!followable_type(stats.st_mode)) {
      error(0, 0, _("%s: cannot follow end of this type of file; giving up on this name"),
            pretty_name(f));
      ok = false;
      f->errnum = -1;
      f->ignore = true;
    }

    // Closing and setting fd to -1 goes with the nonzero errnum set above, as valid_file_spec
    // requires. When the input is standard input, close_fd leaves the descriptor itself open.
    if (!ok) {
      close_fd(fd, pretty_name(f));
      f->fd = -1;
    } else {
      // The descriptor stays open for the follow loop. Standard input is marked -1 because its
      // blocking mode was inherited, while a file opened here is known to be blocking.
      record_open_fd(f, fd, static_cast<off_t>(read_pos), &stats, is_stdin ? -1 : 1);
      f->remote = false;
    }
  } else if (!is_stdin && close(fd) != 0) {
    error(0, errno, _("error reading %s"), quote(pretty_name(f)));
    ok = false;
  }

  return ok;
}
