// One input from open to close: what the record keeps for following, which strategy a
// descriptor gets, and the output primitives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "progname.h"
#include "test_support.h"
#include "vorn.h"

namespace {

// The number of open descriptors: shows whether a call left one open.
int open_fd_count() {
  int count = 0;
  for (int fd = 0; fd < 1024; fd++)
    if (fcntl(fd, F_GETFD) >= 0) count++;
  return count;
}

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    set_program_name("vorn");
    count_lines = true;
    from_start = false;
    forever = false;
    print_headers = false;
    presume_input_pipe = false;
    reopen_inaccessible_files = false;
    have_read_stdin = false;
  }
  void TearDown() override {
    forever = false;
    presume_input_pipe = false;
    reopen_inaccessible_files = false;
    count_lines = true;
    from_start = false;
  }

  // A record as the command line makes it, with NAME set and the rest zero.
  static File_spec new_record(const char *name) {
    File_spec f;
    memset(static_cast<void *>(&f), 0, sizeof f);
    f.name = name;
    return f;
  }

  struct Run {
    bool ok;
    std::string out;
    std::string err;
  };
  static Run run(File_spec *f, uintmax_t n_units) {
    Capture out(STDOUT_FILENO);
    Capture err(STDERR_FILENO);
    Run r;
    r.ok = vorn_file(f, n_units);
    r.err = err.finish();
    r.out = out.finish();
    return r;
  }
};

TEST_F(Driver, FollowedRegularFileKeepsItsDescriptor) {
  forever = true;
  TempFile file("a\nb\nc\n");
  File_spec f = new_record(file.path());
  f.n_unchanged_stats = 7;
  f.ignore = true;
  const Run r = run(&f, 2);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "b\nc\n");
  EXPECT_EQ(r.err, "");
  ASSERT_GE(f.fd, 3);
  struct stat st;
  ASSERT_EQ(fstat(f.fd, &st), 0);
  EXPECT_EQ(f.errnum, 0);
  EXPECT_EQ(f.size, 6);
  EXPECT_EQ(lseek(f.fd, 0, SEEK_CUR), 6);
  EXPECT_EQ(f.dev, st.st_dev);
  EXPECT_EQ(f.ino, st.st_ino);
  EXPECT_EQ(f.mode, st.st_mode);
  EXPECT_EQ(f.mtime.tv_sec, st.st_mtim.tv_sec);
  EXPECT_EQ(f.mtime.tv_nsec, st.st_mtim.tv_nsec);
  EXPECT_EQ(f.blocking, 1);
  EXPECT_EQ(f.n_unchanged_stats, 0u);
  EXPECT_FALSE(f.ignore);
  EXPECT_TRUE(f.vornable);
  EXPECT_TRUE(valid_file_spec(&f));
  close(f.fd);
}

TEST_F(Driver, FailedOpen) {
  for (const bool retry : {false, true}) {
    for (const bool follow : {false, true}) {
      forever = follow;
      reopen_inaccessible_files = retry;
      File_spec f = new_record("/nonexistent/x");
      f.fd = 5;  // sentinels: only following may change these
      f.dev = 9;
      f.ino = 9;
      f.ignore = true;
      const Run r = run(&f, 10);
      SCOPED_TRACE(testing::Message() << "retry " << retry << " follow " << follow);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err,
                "vorn: cannot open '/nonexistent/x' for reading: No such file or "
                "directory\n");
      EXPECT_EQ(f.vornable, !retry);
      if (follow) {
        EXPECT_EQ(f.fd, -1);
        EXPECT_EQ(f.errnum, ENOENT);
        EXPECT_EQ(f.dev, 0u);
        EXPECT_EQ(f.ino, 0u);
        EXPECT_FALSE(f.ignore);
        EXPECT_TRUE(valid_file_spec(&f));
      } else {
        EXPECT_EQ(f.fd, 5);
        EXPECT_EQ(f.errnum, 0);
        EXPECT_EQ(f.dev, 9u);
        EXPECT_TRUE(f.ignore);
      }
    }
  }
}

// A directory opens but cannot be read, and cannot be followed either: it is given up
// and its descriptor closed.
TEST_F(Driver, DirectoryIsGivenUp) {
  forever = true;
  const int before = open_fd_count();
  File_spec f = new_record("/");
  const Run r = run(&f, 10);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vorn: error reading '/': Is a directory\n"
            "vorn: /: cannot follow end of this type of file; giving up on this name\n");
  EXPECT_EQ(f.fd, -1);
  EXPECT_EQ(f.errnum, -1);
  EXPECT_TRUE(f.ignore);
  EXPECT_TRUE(valid_file_spec(&f));
  EXPECT_EQ(open_fd_count(), before);
}

// Standard input is used as it is, never closed, and marked as not yet put in a
// blocking mode; what was read through it is its position.
TEST_F(Driver, StandardInputStaysOpen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x\ny\nz\n", 6), 6);
  close(fds[1]);
  const int saved_stdin = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);

  for (const bool follow : {true, false}) {
    forever = follow;
    File_spec f = new_record("-");
    f.fd = -1;
    const Run r = run(&f, 1);
    SCOPED_TRACE(testing::Message() << "follow " << follow);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, follow ? "z\n" : "");  // the second pass finds the pipe drained
    EXPECT_TRUE(have_read_stdin);
    EXPECT_GE(fcntl(STDIN_FILENO, F_GETFL), 0);
    if (follow) {
      EXPECT_EQ(f.fd, STDIN_FILENO);
      EXPECT_EQ(f.blocking, -1);
      EXPECT_EQ(f.size, 6);
      EXPECT_TRUE(S_ISFIFO(f.mode));
    } else {
      EXPECT_EQ(f.fd, -1);
    }
  }
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
}

TEST_F(Driver, NotFollowedInputIsClosed) {
  TempFile file("a\n");
  const int before = open_fd_count();
  File_spec f = new_record(file.path());
  const Run r = run(&f, 10);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "a\n");
  EXPECT_EQ(open_fd_count(), before);
  EXPECT_EQ(f.fd, 0);  // the record is left as it was, but for vornable
  EXPECT_EQ(f.size, 0);
  EXPECT_TRUE(f.vornable);
}

// Which strategy a descriptor gets shows in the read position: the seeking ones report
// file offsets, the streaming and skipping ones the bytes they read.
TEST_F(Driver, StrategyChoiceShowsInTheReadPosition) {
  const std::string data = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n";  // 20 bytes
  TempFile file(data);
  const struct {
    bool lines;
    bool start;
    bool pipe;
    uintmax_t n;
    std::string want;
    uintmax_t read_pos;
  } cases[] = {
      {true, false, false, 2, "8\n9\n", 20},
      {true, false, true, 2, "8\n9\n", 16},  // presumed a pipe: bytes read from 4 on
      {false, false, false, 3, "\n9\n", 20},
      {false, false, false, 100, data.substr(4), 20},
      {false, false, false, INTMAX_MAX, data.substr(4), 20},
      {false, false, false, UINTMAX_MAX, data.substr(4), 16},  // too big for a seek
      {false, false, true, 3, "\n9\n", 16},
      // From the start: a seek past the end counts as skipped all the same.
      {false, true, false, 100, "", 100},
      {false, true, false, 3, data.substr(7), 16},
      {false, true, true, 100, "", 16},
      {true, true, false, 7, "9\n", 16},
      {true, true, false, 100, "", 16},
  };
  for (const auto &c : cases) {
    count_lines = c.lines;
    from_start = c.start;
    presume_input_pipe = c.pipe;
    const int fd = open(file.path(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, 4, SEEK_SET), 4);
    uintmax_t read_pos = 999;
    Capture out(STDOUT_FILENO);
    const bool ok = vorn("f", fd, c.n, &read_pos);
    const std::string text = out.finish();
    close(fd);
    SCOPED_TRACE(testing::Message() << "lines " << c.lines << " from start " << c.start
                                    << " pipe " << c.pipe << " n " << c.n);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(read_pos, c.read_pos);
  }
}

TEST_F(Driver, DumpRemainderLimits) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  {
    Capture out(STDOUT_FILENO);
    // One read's worth only, though more follows later.
    EXPECT_EQ(dump_remainder("p", fds[0], COPY_ONE_READ), 3u);
    ASSERT_EQ(write(fds[1], "defghij", 7), 7);
    EXPECT_EQ(dump_remainder("p", fds[0], 0), 0u);
    EXPECT_EQ(dump_remainder("p", fds[0], 4), 4u);
    EXPECT_EQ(out.finish(), "abcdefg");
  }
  // Non-blocking and nothing left: a quiet stop, not an error.
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  {
    Capture out(STDOUT_FILENO);
    Capture err(STDERR_FILENO);
    EXPECT_EQ(dump_remainder("p", fds[0], COPY_ALL), 3u);
    EXPECT_EQ(dump_remainder("p", fds[0], COPY_ALL), 0u);
    EXPECT_EQ(err.finish(), "");
    EXPECT_EQ(out.finish(), "hij");
  }
  close(fds[0]);
  close(fds[1]);
}

TEST_F(Driver, DumpRemainderReadErrorIsFatal) {
  EXPECT_EXIT(
      {
        const int dir = open("/", O_RDONLY);
        dump_remainder("d", dir, COPY_ALL);
      },
      ::testing::ExitedWithCode(1), "^vorn: error reading 'd': Is a directory\n$");
}

TEST_F(Driver, FailedSeekNamesTheRequestedOffset) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EXIT(xlseek(fds[0], -5, SEEK_END, "p"), ::testing::ExitedWithCode(1),
              "^vorn: p: cannot seek to end-relative offset -5: Illegal seek\n$");
  EXPECT_EXIT(xlseek(fds[0], 1024, SEEK_SET, "p"), ::testing::ExitedWithCode(1),
              "^vorn: p: cannot seek to offset 1024: Illegal seek\n$");
  EXPECT_EXIT(xlseek(fds[0], 0, SEEK_CUR, "p"), ::testing::ExitedWithCode(1),
              "^vorn: p: cannot seek to relative offset 0: Illegal seek\n$");
  close(fds[0]);
  close(fds[1]);
}

// The first header of the run starts the output; every later one is set off by a
// newline. The flag is process-wide, so this runs in a child of its own.
TEST_F(Driver, HeadersAfterTheFirstStartWithANewline) {
  TempFile out;
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(out.path(), O_WRONLY);
    dup2(fd, STDOUT_FILENO);
    write_header("a");
    xwrite_stdout("1\n", 2);
    write_header("b");
    xwrite_stdout("2", 1);
    write_header("standard input");
    fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  char buf[128];
  const int fd = open(out.path(), O_RDONLY);
  const ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  ASSERT_GE(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)),
            "==> a <==\n1\n\n==> b <==\n2\n==> standard input <==\n");
}

TEST_F(Driver, CloseFd) {
  Capture err(STDERR_FILENO);
  close_fd(-1, "none");
  close_fd(STDIN_FILENO, "stdin");
  const int fd = open("/dev/null", O_RDONLY);
  close_fd(fd, "null");
  close_fd(fd, "again");
  EXPECT_EQ(err.finish(),
            "vorn: closing again (fd=" + std::to_string(fd) + "): Bad file descriptor\n");
  EXPECT_GE(fcntl(STDIN_FILENO, F_GETFL), 0);
}

}  // namespace
