#pragma once

#include <cstddef>

/// Ends the program with "memory exhausted".
[[noreturn]] void xalloc_die();

/// malloc that never returns null for a non-zero size.
void *xmalloc(size_t n);
/// A block for N elements of S bytes each; an overflowing product ends the program.
void *xnmalloc(size_t n, size_t s);
char *xcharalloc(size_t n);
/// realloc that never returns null for a non-zero size; a zero size frees P.
void *xrealloc(void *p, size_t n);
