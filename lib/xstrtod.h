#pragma once

/// Converts STR with CONVERT into *RESULT (always written); false when nothing was read,
/// when text follows and PTR is null, or on overflow. Underflow to 0 and NaN succeed.
bool xstrtod(const char *str, const char **ptr, double *result,
             double (*convert)(const char *, char **));
