#include "dtotimespec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(Dtotimespec, ConvertsRoundingNanosecondsUpAndClamping) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double two_63 = 9223372036854775808.0;
  const struct {
    double sec;
    time_t tv_sec;
    long tv_nsec;
  } cases[] = {
      {1.0, 1, 0},
      {0.5, 0, 500000000},
      {0.1, 0, 100000000},
      {3.3, 3, 300000000},
      {0.0, 0, 0},
      {-0.0, 0, 0},
      // Any fraction of a nanosecond rounds up, never to the nearest value.
      {1e-10, 0, 1},
      {1.0000000001, 1, 1},
      // Rounding up reaches a whole second, which carries.
      {0.999999999999, 1, 0},
      {2.9999999999999, 3, 0},
      // The largest double below 2^63 still converts.
      {std::nextafter(two_63, 0.0), INT64_MAX - 1023, 0},
      {two_63, INT64_MAX, 999999999},
      {1e300, INT64_MAX, 999999999},
      {inf, INT64_MAX, 999999999},
      {std::nan(""), INT64_MIN, 0},
      {-two_63, INT64_MIN, 0},
      {-1e300, INT64_MIN, 0},
      {-inf, INT64_MIN, 0},
      {std::nextafter(-two_63, 0.0), INT64_MIN + 1024, 0},
      // Negative durations keep the nanoseconds non-negative.
      {-1.0, -1, 0},
      {-0.5, -1, 500000000},
      {-2.25, -3, 750000000},
      {-1e-10, 0, 0},
  };
  for (const auto &c : cases) {
    const struct timespec ts = dtotimespec(c.sec);
    EXPECT_EQ(ts.tv_sec, c.tv_sec) << "sec = " << c.sec;
    EXPECT_EQ(ts.tv_nsec, c.tv_nsec) << "sec = " << c.sec;
  }
}
