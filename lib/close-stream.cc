#include "close-stream.h"

#include <stdio_ext.h>

#include <cerrno>

int close_stream(FILE *stream) {
  const bool some_pending = __fpending(stream) != 0;
  const bool prev_fail = ferror(stream) != 0;
  const bool fclose_fail = fclose(stream) != 0;

  // A stream whose descriptor was closed from the start and that was never written
  // to (EBADF with nothing pending) has lost nothing.
  if (prev_fail || (fclose_fail && (some_pending || errno != EBADF))) {
    if (!fclose_fail) errno = 0;
    return EOF;
  }
  return 0;
}
