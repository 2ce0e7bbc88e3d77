#pragma once

#include <cstdio>

/// Closes STREAM; returns 0, or EOF when anything written to it was lost (errno is the
/// cause, or 0 when the cause of an earlier write error is no longer known).
int close_stream(FILE *stream);
