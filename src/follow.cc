// The follow loop: poll every input, write what was appended, notice truncation and
// inputs that went away, and sleep between quiet iterations.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "error.h"
#include "gettext.h"
#include "vorn.h"
#include "xnanosleep.h"

namespace {
bool timespec_equal(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
}  // namespace

bool any_live_files(const File_spec *f, size_t n_files) {
  // With -F a name may always come back, so there is always something to wait for.
  if (reopen_inaccessible_files && follow_mode == Follow_name) return true;

  for (size_t i = 0; i < n_files; i++) {
    if (0 <= f[i].fd) return true;
    if (reopen_inaccessible_files && follow_mode == Follow_descriptor && !f[i].ignore)
      return true;
  }
  return false;
}

size_t ignore_fifo_and_pipe(File_spec *f, size_t n_files) {
  // A pipe or FIFO on standard input never grows once its writer is done; following
  // it would only hang.
  size_t n_viable = 0;
  for (size_t i = 0; i < n_files; i++) {
    const bool is_a_fifo_or_pipe =
        is_stdin_name(f[i].name) && !f[i].ignore && 0 <= f[i].fd && S_ISFIFO(f[i].mode);
    if (is_a_fifo_or_pipe) {
      // The descriptor stays open, and so keeps the loop alive while it is.
      f[i].ignore = true;
    } else {
      ++n_viable;
    }
  }
  return n_viable;
}

void vorn_forever(File_spec *f, size_t n_files, double sleep_interval) {
  // One non-regular input followed by descriptor can be waited for in read itself.
  const bool blocking =
      pid == 0 && follow_mode == Follow_descriptor && n_files == 1 && !S_ISREG(f[0].mode);
  bool writer_is_dead = false;
  // New data needs a header unless it comes from the input whose header was written
  // last; an input that wrote nothing must not inherit another input's header.
  size_t last = last_header_spec != nullptr ? static_cast<size_t>(last_header_spec - f)
                                            : n_files - 1;

  for (;;) {
    bool any_input = false;

    for (size_t i = 0; i < n_files; i++) {
      if (f[i].ignore) continue;

      if (f[i].fd < 0) {
        recheck(&f[i], blocking);
        continue;
      }

      const int fd = f[i].fd;
      const char *name = pretty_name(&f[i]);
      const mode_t mode = f[i].mode;

      if (f[i].blocking != blocking) {
        const int old_flags = fcntl(fd, F_GETFL);
        const int new_flags = old_flags | (blocking ? 0 : O_NONBLOCK);
        if (old_flags < 0 ||
            (new_flags != old_flags && fcntl(fd, F_SETFL, new_flags) == -1)) {
          // Some file systems refuse O_NONBLOCK on regular files; their reads do not
          // block anyway, so the switch is simply tried again later.
          if (!(S_ISREG(f[i].mode) && errno == EPERM))
            error(EXIT_FAILURE, errno, _("%s: cannot change nonblocking mode"), name);
        } else {
          f[i].blocking = blocking;
        }
      }

      if (!f[i].blocking) {
        struct stat stats;
        if (fstat(fd, &stats) != 0) {
          f[i].fd = -1;
          f[i].errnum = errno;
          error(0, errno, "%s", name);
          close(fd);
          continue;
        }

        if (f[i].mode == stats.st_mode &&
            (!S_ISREG(stats.st_mode) || f[i].size == stats.st_size) &&
            timespec_equal(f[i].mtime, stats.st_mtim)) {
          if (max_n_unchanged_stats_between_opens <= f[i].n_unchanged_stats++ &&
              follow_mode == Follow_name) {
            recheck(&f[i], f[i].blocking);
            f[i].n_unchanged_stats = 0;
          }
          continue;
        }

        f[i].mtime = stats.st_mtim;
        f[i].mode = stats.st_mode;
        f[i].n_unchanged_stats = 0;

        if (S_ISREG(mode) && stats.st_size < f[i].size) {
          // Go on from the start: what the file holds again was written after the
          // truncation and must not be lost.
          error(0, 0, _("%s: file truncated"), name);
          xlseek(fd, 0, SEEK_SET, name);
          f[i].size = 0;
          continue;
        }

        if (i != last) {
          if (print_headers) write_header(name);
          last = i;
        }
      }

      const uintmax_t bytes_read =
          dump_remainder(name, fd, f[i].blocking ? COPY_ONE_READ : COPY_ALL);
      if (bytes_read != 0) any_input = true;
      f[i].size += static_cast<off_t>(bytes_read);
    }

    if (!any_live_files(f, n_files)) {
      error(0, 0, _("no files remaining"));
      return;
    }

    if ((!any_input || blocking) && fflush(stdout) != 0)
      error(EXIT_FAILURE, errno, _("write error"));

    if (any_input) continue;

    if (writer_is_dead) return;
    writer_is_dead = pid != 0 && kill(pid, 0) != 0 && errno != EPERM;
    if (writer_is_dead) continue;

    if (xnanosleep(sleep_interval) != 0)
      error(EXIT_FAILURE, errno, _("cannot read realtime clock"));
  }
}
