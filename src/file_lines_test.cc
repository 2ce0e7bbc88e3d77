// The last lines of a regular file, read backwards in 1024-byte blocks, checked on real
// files against a plain scan of the whole data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "progname.h"
#include "test_support.h"
#include "vorn.h"

namespace {

struct Outcome {
  bool ok;
  std::string out;
  uintmax_t read_pos;
  off_t offset;  // where the descriptor stands afterwards
};

// Runs the dispatcher for the last N_LINES lines on FILE opened and positioned at START,
// as a command line does for a file operand or an inherited standard input.
Outcome last_lines(const TempFile &file, off_t start, uintmax_t n_lines) {
  count_lines = true;
  from_start = false;
  presume_input_pipe = false;
  const int fd = open(file.path(), O_RDONLY);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(lseek(fd, start, SEEK_SET), start);
  Capture out(STDOUT_FILENO);
  Outcome r;
  r.read_pos = 12345;
  r.ok = vorn("f", fd, n_lines, &r.read_pos);
  r.out = out.finish();
  r.offset = lseek(fd, 0, SEEK_CUR);
  close(fd);
  return r;
}

class FileLines : public ::testing::Test {
 protected:
  void SetUp() override { set_program_name("vorn"); }
};

TEST_F(FileLines, WritesTheLastLines) {
  const struct {
    std::string data;
    off_t start;
    uintmax_t n_lines;
    std::string want;
  } cases[] = {
      {"x\ny\nz", 0, 1, "z"},
      {"x\ny\nz", 0, 2, "y\nz"},
      {"x\ny\nz\n", 0, 1, "z\n"},
      {"x\ny\nz\n", 0, 3, "x\ny\nz\n"},
      {"x\ny\nz\n", 0, 4, "x\ny\nz\n"},  // fewer lines than wanted
      {"no newline at all", 0, 1, "no newline at all"},
      {"no newline at all", 0, 7, "no newline at all"},
      {"\n\n\n", 0, 2, "\n\n"},
      {std::string("a\0b\nc\0\n\0", 8), 0, 1, std::string("\0", 1)},
      {std::string("a\0b\nc\0\n\0", 8), 0, 2, std::string("c\0\n\0", 4)},
      // Nothing before the start position is ever written, even with too few lines.
      {"skip\nme\nkeep\nthis\n", 8, 1, "this\n"},
      {"skip\nme\nkeep\nthis\n", 8, 10, "keep\nthis\n"},
      {"skip\nme\nkeep\nthis\n", 6, 10, "e\nkeep\nthis\n"},
  };
  for (const auto &c : cases) {
    TempFile file(c.data);
    const Outcome r = last_lines(file, c.start, c.n_lines);
    SCOPED_TRACE(testing::Message() << "data '" << c.data << "' start " << c.start
                                    << " n_lines " << c.n_lines);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.read_pos, c.data.size());
    EXPECT_EQ(r.offset, static_cast<off_t>(c.data.size()));
  }
}

// Block boundaries, long lines, stopping newlines at the end of a block, and start
// offsets, over many shapes of data: the answer must be that of a whole-file scan, the
// read position the end of the file, and the descriptor left there.
TEST_F(FileLines, MatchesAWholeFileScan) {
  const size_t sizes[] = {1, 2, 1023, 1024, 1025, 2047, 2048, 2049, 3072, 3073, 5000};
  const std::vector<std::vector<size_t>> shapes = {
      {1}, {2}, {7}, {1023}, {1024}, {1025}, {3000}, {1, 1500, 3, 1024, 40},
  };
  const off_t starts[] = {0, 1, 1000, 1024, 1025};
  const uintmax_t counts[] = {0, 1, 2, 3, 5, 100, UINTMAX_MAX};
  TempFile file;
  for (const size_t size : sizes)
    for (const auto &shape : shapes)
      for (const bool final_newline : {true, false}) {
        const std::string data = make_data(size, shape, final_newline);
        file.set(data);
        for (const off_t start : starts) {
          if (static_cast<size_t>(start) >= size) continue;
          for (const uintmax_t n : counts) {
            const Outcome r = last_lines(file, start, n);
            const std::string want = last_lines_of(
                std::string_view(data).substr(static_cast<size_t>(start)), n);
            const auto where = testing::Message()
                               << "size " << size << " first line " << shape[0]
                               << " final newline " << final_newline << " start " << start
                               << " n_lines " << n;
            ASSERT_TRUE(r.ok) << where;
            ASSERT_EQ(r.out, want) << where;
            ASSERT_EQ(r.read_pos, size) << where;
            ASSERT_EQ(r.offset, static_cast<off_t>(size)) << where;
          }
        }
      }
}

// The lines wanted end exactly where a block begins: the stopping newline is the last
// byte of its block, so nothing of that block is written.
TEST_F(FileLines, StoppingNewlineEndsABlock) {
  std::string data(1023, 'a');
  data += '\n';
  data += std::string(1023, 'b') + '\n';
  data += "tail\n";
  TempFile file(data);
  const Outcome r = last_lines(file, 0, 2);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, data.substr(1024));
}

// A descriptor at or past the end has nothing after it: the stream strategy takes over,
// reads nothing, and the position is that of the descriptor.
TEST_F(FileLines, NothingAfterTheStartPosition) {
  TempFile file("one\ntwo\n");
  for (const off_t start : {8, 100}) {
    const Outcome r = last_lines(file, start, 5);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.read_pos, 0u);
    EXPECT_EQ(r.offset, start);
  }
}

// file_lines seeks before every read, so where the descriptor stands on entry does not
// matter once lines are wanted; and it copies nothing past the END_POS it was given, as
// when the file grew after its end was found (the follow loop writes the new data).
TEST_F(FileLines, BoundedByTheGivenEnd) {
  const std::string data = make_data(5000, {100}, false);
  TempFile file(data);
  const struct {
    off_t end_pos;
    uintmax_t n_lines;
  } cases[] = {
      {3000, 12},    // the wanted part spans blocks
      {3000, 1},     // inside the last block
      {4096, 3},     // the end on a block boundary
      {2500, 1000},  // fewer lines than wanted
  };
  for (const auto &c : cases) {
    const int fd = open(file.path(), O_RDONLY);
    ASSERT_GE(fd, 0);
    uintmax_t read_pos = static_cast<uintmax_t>(c.end_pos);
    Capture out(STDOUT_FILENO);
    const bool ok = file_lines("f", fd, c.n_lines, 0, c.end_pos, &read_pos);
    const std::string text = out.finish();
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    close(fd);
    SCOPED_TRACE(testing::Message()
                 << "end_pos " << c.end_pos << " n_lines " << c.n_lines);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, last_lines_of(
                        std::string_view(data).substr(0, static_cast<size_t>(c.end_pos)),
                        c.n_lines));
    EXPECT_EQ(read_pos, static_cast<uintmax_t>(c.end_pos));
    EXPECT_EQ(offset, c.end_pos);
  }
}

}  // namespace
