// The floor for following quiet files: one fstat per descriptor, then one sleep.
// Usage: ref_poll SECONDS FILE...
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  const double interval = std::atof(argv[1]);
  timespec ts{static_cast<time_t>(interval),
              static_cast<long>((interval - static_cast<double>(static_cast<time_t>(interval))) * 1e9)};
  std::vector<int> fds;
  for (int i = 2; i < argc; ++i) fds.push_back(open(argv[i], O_RDONLY));
  struct stat st;
  for (;;) {
    for (int fd : fds) fstat(fd, &st);
    nanosleep(&ts, nullptr);
  }
}
