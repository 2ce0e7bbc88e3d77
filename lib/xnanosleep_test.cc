#include "xnanosleep.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

namespace {
constexpr time_t chunk = 2073600;  // 24 days, the longest single system sleep

// While a test has this active, nanosleep records its requests instead of sleeping and
// fails the calls listed in `failures` (1-based call number, errno; 0 means failing
// without setting errno).
struct Fake_sleep {
  bool active = false;
  std::vector<std::pair<time_t, long>> calls;
  std::vector<std::pair<size_t, int>> failures;
} fake;

class FakedNanosleep : public ::testing::Test {
 protected:
  void SetUp() override { fake = Fake_sleep{true, {}, {}}; }
  void TearDown() override { fake = Fake_sleep{}; }
};

std::vector<std::pair<time_t, long>> calls(
    std::initializer_list<std::pair<time_t, long>> l) {
  return l;
}
}  // namespace

// The library calls nanosleep through the dynamic symbol; this definition takes its
// place in the test binary and behaves like the system's one unless a test fakes it.
extern "C" int nanosleep(const struct timespec *request, struct timespec *remaining) {
  if (!fake.active) {
    const int err = clock_nanosleep(CLOCK_REALTIME, 0, request, remaining);
    if (err == 0) return 0;
    errno = err;
    return -1;
  }
  fake.calls.emplace_back(request->tv_sec, request->tv_nsec);
  for (const auto &[call, err] : fake.failures) {
    if (call == fake.calls.size()) {
      if (remaining != nullptr) *remaining = {3, 4};
      if (err != 0) errno = err;
      return -1;
    }
  }
  return 0;
}

TEST_F(FakedNanosleep, LongRequestsAreSleptInChunksFirstCarryingTheNanoseconds) {
  const struct {
    struct timespec request;
    std::vector<std::pair<time_t, long>> expected;
  } cases[] = {
      {{0, 0}, calls({{0, 0}})},
      {{5, 7}, calls({{5, 7}})},
      {{chunk, 7}, calls({{chunk, 7}})},
      {{chunk + 1, 7}, calls({{chunk, 7}, {1, 0}})},
      {{2 * chunk, 9}, calls({{chunk, 9}, {chunk, 0}})},
      {{3 * chunk + 5, 999999999},
       calls({{chunk, 999999999}, {chunk, 0}, {chunk, 0}, {5, 0}})},
  };
  for (const auto &c : cases) {
    fake.calls.clear();
    EXPECT_EQ(long_nanosleep(&c.request, nullptr), 0);
    EXPECT_EQ(fake.calls, c.expected) << "tv_sec = " << c.request.tv_sec;
  }
}

TEST_F(FakedNanosleep, AFailingChunkEndsALongSleepAtOnce) {
  fake.failures = {{2, EINTR}};
  const struct timespec request = {5 * chunk + 8, 999999999};
  struct timespec remaining;
  errno = 0;
  EXPECT_EQ(long_nanosleep(&request, &remaining), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(fake.calls, calls({{chunk, 999999999}, {chunk, 0}}));
  // The interrupted chunk had 3 s 4 ns left; three more chunks and 8 s never began.
  EXPECT_EQ(remaining.tv_sec, 3 * chunk + 8 + 3);
  EXPECT_EQ(remaining.tv_nsec, 4);
}

TEST_F(FakedNanosleep, InterruptedSleepStartsAgainWithTheFullInterval) {
  // An interruption, then a failure that sets no errno: both restart the whole sleep.
  fake.failures = {{1, EINTR}, {2, 0}};
  EXPECT_EQ(xnanosleep(0.25), 0);
  EXPECT_EQ(fake.calls, calls({{0, 250000000}, {0, 250000000}, {0, 250000000}}));
}

TEST_F(FakedNanosleep, OtherFailuresAreReturnedWithErrno) {
  fake.failures = {{1, EFAULT}};
  errno = 0;
  EXPECT_EQ(xnanosleep(std::numeric_limits<double>::infinity()), -1);
  EXPECT_EQ(errno, EFAULT);
  // Forever is slept in chunks too; only the first was tried.
  EXPECT_EQ(fake.calls, calls({{chunk, 999999999}}));
}

TEST(LongNanosleep, InvalidRequestsFailAtOnceWithEinval) {
  // Real sleeps: the system refuses these without sleeping.
  const struct timespec invalid[] = {{0, 1000000000}, {0, -1}, {-1, 0}};
  for (const auto &request : invalid) {
    errno = 0;
    EXPECT_EQ(long_nanosleep(&request, nullptr), -1);
    EXPECT_EQ(errno, EINVAL) << request.tv_sec << " s " << request.tv_nsec << " ns";
  }
  errno = 0;
  EXPECT_EQ(xnanosleep(-1.0), -1);
  EXPECT_EQ(errno, EINVAL);
}

namespace {
volatile sig_atomic_t n_alarms;
struct timespec alarm_time;

void on_alarm(int) {
  if (n_alarms == 0) clock_gettime(CLOCK_MONOTONIC, &alarm_time);
  n_alarms = n_alarms + 1;
}

double seconds_between(const struct timespec &a, const struct timespec &b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) +
         static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e9;
}
}  // namespace

TEST(Xnanosleep, SleepsTheFullIntervalAgainAfterASignal) {
  // A handler without SA_RESTART makes the system sleep fail with EINTR.
  struct sigaction sa = {};
  sa.sa_handler = on_alarm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  struct sigaction old_sa;
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old_sa), 0);
  n_alarms = 0;

  constexpr double interval = 0.3;
  struct itimerval timer = {};
  timer.it_value.tv_usec = 200000;  // two thirds into the sleep
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  const int result = xnanosleep(interval);
  struct timespec end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  sigaction(SIGALRM, &old_sa, nullptr);

  EXPECT_EQ(result, 0);
  ASSERT_EQ(n_alarms, 1);
  // Resuming with what was left would end about 0.1 s after the signal.
  EXPECT_GE(seconds_between(alarm_time, end), 0.9 * interval);
}
