#include "offtostr.h"

char *offtostr(off_t i, char *buf) {
  char *p = buf + INT_BUFSIZE_BOUND_OFF_T - 1;
  *p = '\0';
  if (i < 0) {
    // Digits come from the negative remainder, so the most negative value, which has
    // no positive counterpart, converts too.
    do *--p = static_cast<char>('0' - i % 10);
    while ((i /= 10) != 0);
    *--p = '-';
  } else {
    do *--p = static_cast<char>('0' + i % 10);
    while ((i /= 10) != 0);
  }
  return p;
}
