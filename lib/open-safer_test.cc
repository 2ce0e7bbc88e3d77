// Descriptors the program opens never take 0, 1 or 2, whichever of those are closed.
#include "open-safer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool is_open(int fd) { return fcntl(fd, F_GETFL) >= 0; }

// In a child with the descriptors in CLOSED closed, opens a file with open_safer and
// reports through the exit status: 0 when the result is 3 or more and the closed
// descriptors are still closed, 1 otherwise.
int run_with_closed(std::initializer_list<int> closed) {
  const pid_t child = fork();
  if (child == 0) {
    for (const int fd : closed) close(fd);
    const int fd = open_safer("/dev/null", O_RDONLY);
    bool good = fd >= 3 && is_open(fd);
    for (const int low : closed) good = good && !is_open(low);
    _exit(good ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OpenSafer, NeverReturnsAStandardDescriptor) {
  const std::initializer_list<int> cases[] = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
  for (const auto &closed : cases) {
    testing::Message which;
    for (const int fd : closed) which << fd << ' ';
    EXPECT_EQ(run_with_closed(closed), 0) << "closed: " << which;
  }
}

TEST(OpenSafer, FailureKeepsTheError) {
  errno = 0;
  EXPECT_EQ(open_safer("/nonexistent/file", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);

  // No descriptor above 2 may be had: the open lands on 0, the move fails, and the low
  // descriptor is given back rather than returned.
  const pid_t child = fork();
  if (child == 0) {
    struct rlimit limit = {3, 3};
    for (int fd = 3; fd < 1024; fd++) close(fd);
    close(0);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
    errno = 0;
    const int fd = open_safer("/dev/null", O_RDONLY);
    const int e = errno;
    _exit(fd == -1 && (e == EINVAL || e == EMFILE) && !is_open(0) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(OpenSafer, CreatesWithTheGivenMode) {
  char dir[] = "/tmp/vorn-unit-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string name = std::string(dir) + "/new";
  const mode_t old_mask = umask(0);
  const int fd = open_safer(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
  umask(old_mask);
  ASSERT_GE(fd, 3);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  close(fd);
  unlink(name.c_str());
  rmdir(dir);
}

}  // namespace
