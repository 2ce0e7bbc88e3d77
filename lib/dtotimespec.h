#pragma once

#include <ctime>

/// SEC as a normalized timespec, nanoseconds rounded up; clamped to the range of
/// time_t, NaN giving the minimum.
struct timespec dtotimespec(double sec);
