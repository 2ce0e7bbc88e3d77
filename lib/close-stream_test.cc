// Closing a stream: which failures count as lost output, and what errno says.
#include "close-stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "test_support.h"

namespace {

// A write stream on a fresh descriptor of FILE_NAME.
FILE *open_stream(const char *file_name) {
  const int fd = open(file_name, O_WRONLY);
  return fd < 0 ? nullptr : fdopen(fd, "w");
}

TEST(CloseStream, CleanCloseSucceeds) {
  TempFile file;
  FILE *s = open_stream(file.path());
  ASSERT_NE(s, nullptr);
  fputs("data", s);
  EXPECT_EQ(close_stream(s), 0);
}

// Bytes still in the buffer when the descriptor has gone are lost.
TEST(CloseStream, PendingBytesOnAClosedDescriptorFail) {
  TempFile file;
  FILE *s = open_stream(file.path());
  ASSERT_NE(s, nullptr);
  fputs("data", s);
  close(fileno(s));
  errno = 0;
  EXPECT_EQ(close_stream(s), EOF);
  EXPECT_EQ(errno, EBADF);
}

// A stream that was never written to loses nothing, even when its descriptor is gone:
// a program started with standard output closed that writes nothing exits cleanly.
TEST(CloseStream, ClosedDescriptorWithNothingPendingSucceeds) {
  TempFile file;
  FILE *s = open_stream(file.path());
  ASSERT_NE(s, nullptr);
  close(fileno(s));
  EXPECT_EQ(close_stream(s), 0);
}

TEST(CloseStream, FullDeviceFailsWithItsError) {
  FILE *s = open_stream("/dev/full");
  ASSERT_NE(s, nullptr);
  fputs("data", s);
  errno = 0;
  EXPECT_EQ(close_stream(s), EOF);
  EXPECT_EQ(errno, ENOSPC);
}

// An earlier write error counts even though the close itself succeeds; its cause is no
// longer known.
TEST(CloseStream, EarlierErrorIndicatorFails) {
  FILE *s = open_stream("/dev/full");
  ASSERT_NE(s, nullptr);
  setvbuf(s, nullptr, _IONBF, 0);
  EXPECT_EQ(fputs("data", s), EOF);
  ASSERT_NE(ferror(s), 0);
  errno = ENOSPC;
  EXPECT_EQ(close_stream(s), EOF);
  EXPECT_EQ(errno, 0);
}

}  // namespace
