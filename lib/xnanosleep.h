#pragma once

#include <ctime>

/// Sleeps SECONDS, starting the whole interval again after an interruption; 0 when the
/// sleep completed, -1 with errno otherwise.
int xnanosleep(double seconds);

/// nanosleep for any non-negative request up to the largest time_t: a long request is
/// slept in pieces the system accepts.
int long_nanosleep(const struct timespec *request, struct timespec *remaining);
