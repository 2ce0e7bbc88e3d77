/*
 * Splits a count of seconds into whole seconds and nanoseconds. Values outside the range are
 * clamped first, because casting them to time_t would be undefined.
 */
#include "dtotimespec.h"

#include <cstdint>

namespace {
constexpr long TIMESPEC_HZ = 1000000000;

struct timespec make_timespec(time_t s, long ns) {
  struct timespec r;
  r.tv_sec = s;
  r.tv_nsec = ns;
  return r;
}
}  // namespace

struct timespec dtotimespec(double sec) {
  constexpr time_t time_t_min = INT64_MIN;
  constexpr time_t time_t_max = INT64_MAX;
  const double min_representable = static_cast<double>(time_t_min);
  const double max_representable =
      ((static_cast<double>(time_t_max) * TIMESPEC_HZ + (TIMESPEC_HZ - 1)) / TIMESPEC_HZ);

  // The negated comparisons also catch NaN.
  if (!(min_representable < sec)) return make_timespec(time_t_min, 0);
  if (!(sec < max_representable)) return make_timespec(time_t_max, TIMESPEC_HZ - 1);

  time_t s = static_cast<time_t>(sec);
  const double frac = static_cast<double>(TIMESPEC_HZ) * (sec - static_cast<double>(s));
  long ns = static_cast<long>(frac);
  // The cast truncates toward zero, so a positive fraction needs the increment while a negative
  // one is already rounded up.
  if (static_cast<double>(ns) < frac) ns++;
  s += ns / TIMESPEC_HZ;
  ns %= TIMESPEC_HZ;
  // For -2.25, s is -2 and ns is -250000000; the borrow turns them into -3 and 750000000.
  if (ns < 0) {
    s--;
    ns += TIMESPEC_HZ;
  }
  return make_timespec(s, ns);
}
