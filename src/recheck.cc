// Re-checking a followed name: what does it refer to now? Switch to a new file, report a
// name that went away or came back, and give up a name that can no longer be followed.
#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "error.h"
#include "gettext.h"
#include "open-safer.h"
#include "quotearg.h"
#include "vorn.h"

void recheck(File_spec *f, bool blocking) {
  struct stat new_stats;
  bool ok = true;
  const bool is_stdin = is_stdin_name(f->name);
  const bool was_vornable = f->vornable;
  const int prev_errnum = f->errnum;
  bool new_file = false;
  const int fd = is_stdin ? STDIN_FILENO
                          : open_safer(f->name, O_RDONLY | (blocking ? 0 : O_NONBLOCK));

  assert(valid_file_spec(f));

  f->vornable = !(reopen_inaccessible_files && fd == -1);

  if (fd == -1 || fstat(fd, &new_stats) < 0) {
    const int errnum = errno;
    ok = false;
    f->errnum = errnum;
    if (!f->vornable) {
      // With --retry only the change from accessible to inaccessible is reported.
      if (was_vornable)
        error(0, errnum, _("%s has become inaccessible"), quote(pretty_name(f)));
    } else if (prev_errnum != errnum) {
      // A failure that repeats on every iteration is reported once.
      error(0, errnum, "%s", pretty_name(f));
    }
  } else if (!followable_type(new_stats.st_mode)) {
    ok = false;
    f->errnum = -1;
    error(0, 0, _("%s has been replaced with an unvornable file; giving up on this name"),
          quote(pretty_name(f)));
    f->ignore = true;
  } else {
    f->errnum = 0;
  }

  if (!ok) {
    close_fd(fd, pretty_name(f));
    close_fd(f->fd, pretty_name(f));
    f->fd = -1;
    return;
  }

  if (prev_errnum != 0 && prev_errnum != ENOENT) {
    new_file = true;
    assert(f->fd == -1);
    error(0, 0, _("%s has become accessible"), quote(pretty_name(f)));
  } else if (f->ino != new_stats.st_ino || f->dev != new_stats.st_dev) {
    new_file = true;
    if (f->fd == -1) {
      error(0, 0, _("%s has appeared;  following end of new file"),
            quote(pretty_name(f)));
    } else {
      close_fd(f->fd, pretty_name(f));
      error(0, 0, _("%s has been replaced;  following end of new file"),
            quote(pretty_name(f)));
    }
  } else if (f->fd == -1) {
    // The same file is back under the name.
    new_file = true;
  } else {
    close_fd(fd, pretty_name(f));
  }

  if (new_file) {
    // From offset 0: the follow loop then writes the new file's whole content.
    record_open_fd(f, fd, 0, &new_stats, is_stdin ? -1 : blocking);
    xlseek(fd, 0, SEEK_SET, pretty_name(f));
  }
}
