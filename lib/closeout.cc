/*
 * Closes both output streams at exit; failure on standard error shows only in the exit status.
 */
#include "closeout.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "close-stream.h"
#include "error.h"
#include "exitfail.h"
#include "gettext.h"

void close_stdout() {
  if (close_stream(stdout) != 0) {
    error(0, errno, "%s", _("write error"));
    _exit(exit_failure);
  }
  if (close_stream(stderr) != 0) _exit(exit_failure);
}
