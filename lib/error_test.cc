// Diagnostics: the shape of the line, the order against standard output, the exit, and
// the program name taken from argv[0].
#include "error.h"

#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "progname.h"
#include "test_support.h"

namespace {

class Error : public ::testing::Test {
 protected:
  void SetUp() override { set_program_name("prog"); }
};

TEST_F(Error, FormatsTheLine) {
  const struct {
    int errnum;
    const char *want;
  } cases[] = {
      {0, "prog: cannot open 'x' for reading\n"},
      {ENOENT, "prog: cannot open 'x' for reading: No such file or directory\n"},
      {EBADF, "prog: cannot open 'x' for reading: Bad file descriptor\n"},
      {99999, "prog: cannot open 'x' for reading: Unknown error 99999\n"},
  };
  for (const auto &c : cases) {
    Capture err(STDERR_FILENO);
    error(0, c.errnum, "cannot open %s for reading", "'x'");
    EXPECT_EQ(err.finish(), c.want);
  }
}

// Output already produced comes out before the diagnostic, and output after a warning
// comes after it.
TEST_F(Error, FlushesStandardOutputFirst) {
  FILE *shared = tmpfile();
  ASSERT_NE(shared, nullptr);
  fflush(stdout);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  dup2(fileno(shared), STDOUT_FILENO);
  dup2(fileno(shared), STDERR_FILENO);
  // Without a newline the last piece stays in the buffer whether the stream is line or
  // fully buffered.
  fputs("==> a <==\nline\nmore", stdout);
  error(0, 0, "warning %d", 1);
  fputs("after\n", stdout);
  fflush(stdout);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  char buf[256];
  const size_t n = fread(buf, 1, sizeof buf, (rewind(shared), shared));
  fclose(shared);
  EXPECT_EQ(std::string(buf, n), "==> a <==\nline\nmoreprog: warning 1\nafter\n");
}

// With descriptor 1 closed the pending output is left alone: no flush is tried, so the
// stream neither loses its bytes nor gets an error indicator.
TEST_F(Error, LeavesStandardOutputAloneWhenItsDescriptorIsClosed) {
  TempFile file;
  FILE *target = fopen(file.path(), "w");
  ASSERT_NE(target, nullptr);
  fflush(stdout);
  const int saved_out = dup(STDOUT_FILENO);
  dup2(fileno(target), STDOUT_FILENO);
  fputs("pending", stdout);
  Capture err(STDERR_FILENO);
  close(STDOUT_FILENO);
  error(0, 0, "still written");
  const std::string text = err.finish();
  const size_t pending = __fpending(stdout);
  const bool failed = ferror(stdout) != 0;

  dup2(fileno(target), STDOUT_FILENO);
  fflush(stdout);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_out);
  clearerr(stdout);
  fclose(target);

  EXPECT_EQ(text, "prog: still written\n");
  EXPECT_EQ(pending, 7u);
  EXPECT_FALSE(failed);
  FILE *in = fopen(file.path(), "r");
  ASSERT_NE(in, nullptr);
  char buf[32];
  const size_t n = fread(buf, 1, sizeof buf, in);
  fclose(in);
  EXPECT_EQ(std::string(buf, n), "pending");
}

TEST_F(Error, ExitsWithANonZeroStatus) {
  EXPECT_EXIT(error(1, ENOENT, "fatal %s", "x"), ::testing::ExitedWithCode(1),
              "^prog: fatal x: No such file or directory\n$");
  EXPECT_EXIT(error(3, 0, "three"), ::testing::ExitedWithCode(3), "^prog: three\n$");
}

TEST(ProgramName, DropsOnlyALibtoolDirectory) {
  const struct {
    const char *argv0;
    const char *want;
  } cases[] = {
      {"src/.libs/lt-vorn", "vorn"},
      {"src/.libs/vorn", "vorn"},
      {"/.libs/lt-vorn", "vorn"},
      {".libs/lt-vorn", ".libs/lt-vorn"},  // only six characters before the base
      {"./vorn", "./vorn"},
      {"/usr/local/bin/vorn", "/usr/local/bin/vorn"},
      {"vorn", "vorn"},
      {"x/.libs/lt-", ""},
      {"x/libs/lt-vorn", "x/libs/lt-vorn"},
  };
  for (const auto &c : cases) {
    set_program_name(c.argv0);
    EXPECT_STREQ(program_name, c.want) << c.argv0;
  }
}

TEST(ProgramName, NullArgv0Aborts) {
  EXPECT_DEATH(set_program_name(nullptr),
               "A NULL argv\\[0\\] was passed through an exec system call\\.");
}

}  // namespace
