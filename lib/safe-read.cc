#include "safe-read.h"

#include <unistd.h>

#include <cerrno>

namespace {
// Some kernels refuse larger reads with EINVAL; the largest multiple of 8192 below 2^31.
constexpr size_t BUGGY_READ_MAXIMUM = 2147475456;
}  // namespace

size_t safe_read(int fd, void *buf, size_t count) {
  for (;;) {
    const ssize_t result = read(fd, buf, count);
    if (result >= 0) return static_cast<size_t>(result);
    if (errno == EINTR) continue;
    if (errno == EINVAL && count > BUGGY_READ_MAXIMUM) {
      count = BUGGY_READ_MAXIMUM;
      continue;
    }
    return SAFE_READ_ERROR;
  }
}
