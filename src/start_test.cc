// start_lines and start_bytes on real descriptors: a regular file, whose reads are whole
// 1024-byte pieces, and pipes fed one byte per write or in large writes, whose reads
// come in whatever sizes the writer and the scheduler make.
#include <gtest/gtest.h>

#include <cstring>

#include "strategy_check.h"

namespace {

using strategy_check::Captured;
using strategy_check::Output_capture;
using strategy_check::Pipe_feeder;
using strategy_check::read_all;
using strategy_check::Temp_dir;

enum class Source { File, Pipe_bytewise, Pipe_bulk };

struct Start_run {
  int result;
  uintmax_t read_pos;
  off_t offset;  // the descriptor's offset afterwards (regular file only)
  Captured captured;
  std::string rest;  // what the caller's copy would find after the call
};

int call_start(bool lines, const char *name, int fd, uintmax_t count,
               uintmax_t *read_pos) {
  return lines ? start_lines(name, fd, count, read_pos)
               : start_bytes(name, fd, count, read_pos);
}

Start_run run_on_fd(Output_capture &capture, bool lines, const char *name, int fd,
                    uintmax_t count) {
  Start_run r{};
  r.captured =
      capture.run([&] { r.result = call_start(lines, name, fd, count, &r.read_pos); });
  r.offset = lseek(fd, 0, SEEK_CUR);
  r.rest = read_all(fd);
  return r;
}

std::string repeat(const std::string &s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; i++) out += s;
  return out;
}

// 320 lines in 3002 bytes: the first two newlines are the last bytes of the first and
// second 1024-byte reads, the rest are short lines.
const std::string boundary_lines =
    std::string(1023, 'a') + "\n" + std::string(1023, 'b') + "\n" + repeat("cc\n", 318);

const std::string long_lines = repeat(std::string(699, 'x') + "\n", 300);  // > 64 KiB

struct Case {
  const char *label;
  bool lines;
  std::string content;
  uintmax_t count;
  int result;
  std::string tail;  // what the call and the caller's copy write together
};

const Case cases[] = {
    {"lines, count 0 reads nothing", true, "a\nb\nc\n", 0, 0, "a\nb\nc\n"},
    {"lines, last newline ends the input", true, "x\ny\n", 2, 0, ""},
    {"lines, unterminated rest", true, "x\ny", 1, 0, "y"},
    {"lines, unterminated line is not skipped", true, "x\ny", 2, -1, ""},
    {"lines, no newline at all", true, "abc", 1, -1, ""},
    {"lines, empty input", true, "", 1, -1, ""},
    {"lines, empty input, count 0", true, "", 0, 0, ""},
    {"lines, only newlines", true, "\n\n\n\n", 3, 0, "\n"},
    {"lines, NUL bytes are ordinary", true, std::string("a\0\n\0b\n\0", 7), 1, 0,
     std::string("\0b\n\0", 4)},
    {"lines, skip ends at the first read boundary", true, boundary_lines, 1, 0,
     boundary_lines.substr(1024)},
    {"lines, skip ends at the second read boundary", true, boundary_lines, 2, 0,
     boundary_lines.substr(2048)},
    {"lines, skip ends just after a boundary", true, boundary_lines, 3, 0,
     boundary_lines.substr(2051)},
    {"lines, all lines skipped", true, boundary_lines, 320, 0, ""},
    {"lines, one more than the lines", true, boundary_lines, 321, -1, ""},
    {"lines, long input, skip in the middle", true, long_lines, 200, 0,
     long_lines.substr(200 * 700)},
    {"lines, huge count", true, long_lines, UINTMAX_MAX, -1, ""},
    {"bytes, count 0 reads nothing", false, "hello", 0, 0, "hello"},
    {"bytes, inside the first read", false, "hello", 2, 0, "llo"},
    {"bytes, exactly the input", false, "hello", 5, 0, ""},
    {"bytes, one past the input", false, "hello", 6, -1, ""},
    {"bytes, empty input", false, "", 3, -1, ""},
    {"bytes, NUL bytes are ordinary", false, std::string("a\0b\0c", 5), 2, 0,
     std::string("b\0c", 3)},
    {"bytes, skip ends at a read boundary", false, boundary_lines, 1024, 0,
     boundary_lines.substr(1024)},
    {"bytes, skip ends at the second boundary", false, boundary_lines, 2048, 0,
     boundary_lines.substr(2048)},
    {"bytes, skip ends one past a boundary", false, boundary_lines, 1025, 0,
     boundary_lines.substr(1025)},
    {"bytes, long input", false, long_lines, 100000, 0, long_lines.substr(100000)},
    {"bytes, huge count", false, long_lines, UINTMAX_MAX - 1, -1, ""},
};

class Start : public testing::TestWithParam<Source> {
 protected:
  void SetUp() override { set_program_name("vorn"); }

  Start_run run(const Case &c) {
    switch (GetParam()) {
      case Source::File: {
        const std::string path = dir_.file("input");
        strategy_check::write_file(path, c.content);
        const int fd = open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        Start_run r = run_on_fd(capture_, c.lines, "input", fd, c.count);
        close(fd);
        return r;
      }
      case Source::Pipe_bytewise:
      case Source::Pipe_bulk: {
        Pipe_feeder feeder(c.content, GetParam() == Source::Pipe_bytewise ? 1 : 0);
        Start_run r = run_on_fd(capture_, c.lines, "input", feeder.fd(), c.count);
        r.offset = -1;
        return r;
      }
    }
    abort();
  }

  Temp_dir dir_;
  Output_capture capture_;
};

TEST_P(Start, SkipsTheCountAndLeavesTheRestUnread) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const Start_run r = run(c);
    const uintmax_t size = c.content.size();
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.captured.err, "");
    EXPECT_EQ(r.captured.out + r.rest, c.tail);
    // Every byte is either counted as read or still in the input: none is read twice,
    // none is lost.
    EXPECT_EQ(r.read_pos + r.rest.size(), size);
    if (c.result == -1) {
      EXPECT_EQ(r.captured.out, "");
    }
    if (c.count == 0) {
      EXPECT_EQ(r.read_pos, 0u);
    }

    if (GetParam() != Source::File) continue;
    // Reads of a regular file are whole 1024-byte pieces: the call writes what its last
    // read holds after the starting point, and the descriptor stands after that read.
    EXPECT_EQ(static_cast<uintmax_t>(r.offset), r.read_pos);
    if (c.result == 0 && c.count != 0) {
      const size_t point = size - c.tail.size();
      const size_t read_end = std::min<size_t>(size, (point + 1023) / 1024 * 1024);
      EXPECT_EQ(r.read_pos, read_end);
      EXPECT_EQ(r.captured.out, c.content.substr(point, read_end - point));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, Start,
                         testing::Values(Source::File, Source::Pipe_bytewise,
                                         Source::Pipe_bulk),
                         [](const testing::TestParamInfo<Source> &info) {
                           switch (info.param) {
                             case Source::File: return "RegularFile";
                             case Source::Pipe_bytewise: return "PipeOneBytePerWrite";
                             case Source::Pipe_bulk: return "PipeLargeWrites";
                           }
                           return "";
                         });

class Start_errors : public testing::Test {
 protected:
  void SetUp() override { set_program_name("vorn"); }
  Temp_dir dir_;
  Output_capture capture_;
};

TEST_F(Start_errors, ReadErrorIsAWarningAndWritesNothing) {
  // Reading a directory fails with EISDIR.
  const std::string path = dir_.path();
  for (const bool lines : {true, false}) {
    SCOPED_TRACE(lines ? "lines" : "bytes");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const Start_run r = run_on_fd(capture_, lines, "d", fd, 1);
    close(fd);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.captured.out, "");
    EXPECT_EQ(r.captured.err,
              std::string("vorn: error reading 'd': ") + strerror(EISDIR) + "\n");
    EXPECT_EQ(r.read_pos, 0u);
  }
}

TEST_F(Start_errors, CountZeroDoesNotRead) {
  // A directory descriptor would fail any read: count 0 must not try one.
  for (const bool lines : {true, false}) {
    SCOPED_TRACE(lines ? "lines" : "bytes");
    const int fd = open(dir_.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const Start_run r = run_on_fd(capture_, lines, "d", fd, 0);
    close(fd);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.captured.out, "");
    EXPECT_EQ(r.captured.err, "");
    EXPECT_EQ(r.read_pos, 0u);
  }
}

TEST_F(Start_errors, ReadErrorAfterSomeDataWritesNothingOfIt) {
  // A non-blocking pipe that still has a writer: the data comes first, then the next
  // read fails with EAGAIN, which is a read error like any other here.
  for (const bool lines : {true, false}) {
    SCOPED_TRACE(lines ? "lines" : "bytes");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "a\nb\n", 4), 4);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    const Start_run r = run_on_fd(capture_, lines, "p", fds[0], lines ? 5 : 10);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.captured.out, "");
    EXPECT_EQ(r.captured.err,
              std::string("vorn: error reading 'p': ") + strerror(EAGAIN) + "\n");
    EXPECT_EQ(r.read_pos, 4u);
  }
}

}  // namespace
