#pragma once

#include <sys/types.h>

/// Room for the decimal text of any off_t: 19 digits, a sign and the NUL.
constexpr int INT_BUFSIZE_BOUND_OFF_T = 21;

/// Writes the decimal text of I so that its NUL is the last byte of BUF (at least
/// INT_BUFSIZE_BOUND_OFF_T bytes) and returns its first character.
char *offtostr(off_t i, char *buf);
