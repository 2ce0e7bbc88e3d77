#pragma once

#include <cstddef>
#include <cstdio>

/// Writes the --version text: name line, ownership notice, licence notice and the line
/// naming the N_AUTHORS authors (at least one).
void version_etc_arn(FILE *stream, const char *command_name, const char *package,
                     const char *version, const char *const *authors, size_t n_authors);

/// As version_etc_arn, with the author names as arguments ended by a null pointer (at
/// most 10 are collected).
void version_etc(FILE *stream, const char *command_name, const char *package,
                 const char *version, /* const char *author1, ..., */ ...)
    __attribute__((sentinel));
