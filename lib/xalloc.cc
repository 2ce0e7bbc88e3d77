/*
 * Allocation helpers that send failed non-zero requests to xalloc_die, while a null result for
 * size zero passes through.
 */
#include "xalloc.h"

#include <cstdint>
#include <cstdlib>

#include "error.h"
#include "exitfail.h"
#include "gettext.h"

void xalloc_die() {
  error(exit_failure, 0, "%s", _("memory exhausted"));
  // Only reached if exit_failure were 0.
  abort();
}

void *xmalloc(size_t n) {
  void *p = malloc(n);
  if (p == nullptr && n != 0) xalloc_die();
  return p;
}

void *xnmalloc(size_t n, size_t s) {
  // Dividing avoids the wrap: with 64-bit sizes, N = 2^63 and S = 2 would multiply to 0.
  if (SIZE_MAX / s < n) xalloc_die();
  return xmalloc(n * s);
}

char *xcharalloc(size_t n) { return static_cast<char *>(xmalloc(n)); }

void *xrealloc(void *p, size_t n) {
  // Handled here because realloc's result for size zero varies between C libraries.
  if (n == 0 && p != nullptr) {
    free(p);
    return nullptr;
  }
  p = realloc(p, n);
  if (p == nullptr && n != 0) xalloc_die();
  return p;
}
