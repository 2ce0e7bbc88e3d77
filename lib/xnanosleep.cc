#include "xnanosleep.h"

#include <cerrno>

#include "dtotimespec.h"

int long_nanosleep(const struct timespec *request, struct timespec *remaining) {
  // Some systems refuse requests of more than 24 days: sleep those in chunks.
  constexpr time_t limit = 24 * 24 * 60 * 60;
  time_t seconds = request->tv_sec;
  struct timespec intermediate = *request;

  for (; seconds > limit; seconds -= limit) {
    intermediate.tv_sec = limit;
    const int result = nanosleep(&intermediate, remaining);
    if (result != 0) {
      // What is left includes the chunks not yet started.
      if (remaining != nullptr) remaining->tv_sec += seconds - limit;
      return result;
    }
    intermediate.tv_nsec = 0;
  }
  intermediate.tv_sec = seconds;
  return nanosleep(&intermediate, remaining);
}

int xnanosleep(double seconds) {
  const struct timespec ts_sleep = dtotimespec(seconds);
  for (;;) {
    // Not every platform sets errno when nanosleep is interrupted.
    errno = 0;
    if (long_nanosleep(&ts_sleep, nullptr) == 0) return 0;
    if (errno != EINTR && errno != 0) return -1;
  }
}
