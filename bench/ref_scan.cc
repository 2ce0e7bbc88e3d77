// The floor for scanning: 1024-byte reads, newlines counted with memchr.
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main() {
  char buf[1024];
  ssize_t n;
  unsigned long lines = 0;
  while ((n = read(0, buf, sizeof buf)) > 0) {
    const char *p = buf, *end = buf + n;
    while ((p = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p))))) {
      ++p;
      ++lines;
    }
  }
  printf("%lu\n", lines);
  return 0;
}
