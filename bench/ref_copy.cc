// The floor for copying: 1024-byte reads, each written through standard output.
#include <cstdio>
#include <unistd.h>

int main() {
  char buf[1024];
  ssize_t n;
  while ((n = read(0, buf, sizeof buf)) > 0) fwrite(buf, 1, static_cast<size_t>(n), stdout);
  return 0;
}
