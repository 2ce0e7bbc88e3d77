#pragma once

/// Compares S1 and S2 ignoring the case of the ASCII letters only, whatever the locale:
/// less than, equal to (0) or greater than 0 as S1 sorts before, with or after S2.
int c_strcasecmp(const char *s1, const char *s2);
