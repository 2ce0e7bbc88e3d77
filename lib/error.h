#pragma once

/// Writes "PROGRAM: MESSAGE[: ERROR TEXT]\n" to standard error after flushing standard
/// output; exits with STATUS when it is not 0.
void error(int status, int errnum, const char *message, ...)
    __attribute__((format(printf, 3, 4)));
