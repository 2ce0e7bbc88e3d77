// Reads survive interruption by a signal; other failures come back as SAFE_READ_ERROR.
#include "safe-read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

std::atomic<int> alarms{0};

void on_alarm(int) { alarms.fetch_add(1); }

// A repeating timer interrupts a read that blocks on an empty pipe; a writer that waits
// until several signals have arrived guarantees that the read was interrupted before
// any data came. A read without the retry would fail with EINTR.
TEST(SafeRead, RetriesAfterAnInterruption) {
  struct sigaction sa = {};
  sa.sa_handler = on_alarm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the kernel hands the interruption to the caller
  struct sigaction old_sa;
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old_sa), 0);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);

  // The writer must not take the signals itself: it starts with SIGALRM blocked.
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &block, &old_mask);
  std::thread writer([&] {
    while (alarms.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)!write(fds[1], "late", 4);
  });
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);

  struct itimerval timer = {{0, 20000}, {0, 20000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  char buf[16];
  const size_t n = safe_read(fds[0], buf, sizeof buf);
  const int read_errno = errno;
  struct itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  writer.join();
  sigaction(SIGALRM, &old_sa, nullptr);
  close(fds[0]);
  close(fds[1]);

  ASSERT_EQ(n, 4u) << "errno " << read_errno;
  EXPECT_EQ(std::string(buf, n), "late");
  EXPECT_GE(alarms.load(), 3);
}

TEST(SafeRead, OtherFailuresKeepErrno) {
  char buf[16];
  errno = 0;
  EXPECT_EQ(safe_read(-1, buf, sizeof buf), SAFE_READ_ERROR);
  EXPECT_EQ(errno, EBADF);

  const int dir = open("/", O_RDONLY);
  ASSERT_GE(dir, 0);
  errno = 0;
  EXPECT_EQ(safe_read(dir, buf, sizeof buf), SAFE_READ_ERROR);
  EXPECT_EQ(errno, EISDIR);
  close(dir);
}

}  // namespace
