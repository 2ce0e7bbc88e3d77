#pragma once

#include <cstddef>

using argmatch_exit_fn = void (*)();
/// Called to end the program after a failed match; calls usage(EXIT_FAILURE).
extern argmatch_exit_fn argmatch_die;

/// Index of the word of ARGLIST that ARG names or abbreviates; -1 none, -2 ambiguous.
ptrdiff_t argmatch(const char *arg, const char *const *arglist, const char *vallist,
                   size_t valsize);
/// Reports that VALUE is invalid (PROBLEM -1) or ambiguous for the option CONTEXT.
void argmatch_invalid(const char *context, const char *value, ptrdiff_t problem);
/// Lists the valid words of ARGLIST on standard error.
void argmatch_valid(const char *const *arglist, const char *vallist, size_t valsize);
/// argmatch, and on failure the report, the list and EXIT_FN.
ptrdiff_t __xargmatch_internal(const char *context, const char *arg,
                               const char *const *arglist, const char *vallist,
                               size_t valsize, argmatch_exit_fn exit_fn);
