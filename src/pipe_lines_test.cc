// The last lines and bytes of a stream, read to its end through a chain of buffers,
// checked on pipes and sockets against plain answers computed from the whole data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "progname.h"
#include "test_support.h"
#include "vorn.h"

namespace {

// How the data reaches the reader. Packet sockets hand out exactly one write per read,
// so the reader sees the chosen read sizes; a pipe may join or split writes.
enum class Feed { pipe_one_write, pipe_chunks, one_byte_reads, random_reads, full_reads };

const char *feed_name(Feed feed) {
  switch (feed) {
    case Feed::pipe_one_write: return "pipe, one write";
    case Feed::pipe_chunks: return "pipe, 1000-byte writes";
    case Feed::one_byte_reads: return "1-byte reads";
    case Feed::random_reads: return "random read sizes";
    case Feed::full_reads: return "1024-byte reads";
  }
  return "?";
}

// Writes DATA to FD in pieces of the sizes that FEED calls for, then closes FD.
void feed_data(int fd, const std::string &data, Feed feed) {
  std::mt19937 rng(static_cast<unsigned>(data.size()));
  size_t off = 0;
  while (off < data.size()) {
    size_t n = data.size() - off;
    switch (feed) {
      case Feed::pipe_one_write: break;
      case Feed::pipe_chunks: n = std::min<size_t>(n, 1000); break;
      case Feed::one_byte_reads: n = 1; break;
      case Feed::random_reads:
        n = std::min<size_t>(n, std::uniform_int_distribution<size_t>(1, 1024)(rng));
        break;
      case Feed::full_reads: n = std::min<size_t>(n, 1024); break;
    }
    const ssize_t w = write(fd, data.data() + off, n);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  close(fd);
}

using Strategy = bool (*)(const char *, int, uintmax_t, uintmax_t *);

struct Outcome {
  bool ok;
  std::string out;
  uintmax_t read_pos;
};

// Runs STRATEGY for the last N units of DATA delivered as FEED by a writer thread.
Outcome run_stream(Strategy strategy, const std::string &data, Feed feed, uintmax_t n) {
  int fds[2];
  const bool packets = feed != Feed::pipe_one_write && feed != Feed::pipe_chunks;
  if (packets ? socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0 : pipe(fds) != 0)
    abort();
  std::thread writer(feed_data, fds[1], std::cref(data), feed);
  Outcome r;
  r.read_pos = 0;
  {
    Capture out(STDOUT_FILENO);
    r.ok = strategy("s", fds[0], n, &r.read_pos);
    r.out = out.finish();
  }
  writer.join();
  close(fds[0]);
  return r;
}

class Stream : public ::testing::Test {
 protected:
  void SetUp() override { set_program_name("vorn"); }
};

TEST_F(Stream, LastLinesMatchAWholeScan) {
  const size_t sizes[] = {0, 1, 1023, 1024, 1025, 2049, 5000};
  const std::vector<std::vector<size_t>> shapes = {
      {1}, {7}, {1024}, {1025}, {3000}, {1, 1500, 3, 1024, 40},
  };
  const uintmax_t counts[] = {0, 1, 2, 3, 10, 1000, UINTMAX_MAX};
  for (const Feed feed : {Feed::pipe_one_write, Feed::pipe_chunks, Feed::one_byte_reads,
                          Feed::random_reads, Feed::full_reads})
    for (const size_t size : sizes)
      for (const auto &shape : shapes)
        for (const bool final_newline : {true, false}) {
          const std::string data = make_data(size, shape, final_newline);
          for (const uintmax_t n : counts) {
            const Outcome r = run_stream(pipe_lines, data, feed, n);
            const auto where = testing::Message()
                               << feed_name(feed) << ", size " << size << " first line "
                               << shape[0] << " final newline " << final_newline
                               << " n_lines " << n;
            ASSERT_TRUE(r.ok) << where;
            ASSERT_EQ(r.out, last_lines_of(data, n)) << where;
            ASSERT_EQ(r.read_pos, size) << where;
          }
        }
}

TEST_F(Stream, LastBytesMatchAWholeScan) {
  const size_t sizes[] = {0, 1, 1023, 1024, 1025, 2049, 5000};
  const uintmax_t counts[] = {0, 1, 2, 1023, 1024, 1025, 3000, UINTMAX_MAX};
  for (const Feed feed : {Feed::pipe_one_write, Feed::pipe_chunks, Feed::one_byte_reads,
                          Feed::random_reads, Feed::full_reads})
    for (const size_t size : sizes) {
      const std::string data = make_data(size, {1, 1500, 3, 1024, 40}, false);
      for (const uintmax_t n : counts) {
        const Outcome r = run_stream(pipe_bytes, data, feed, n);
        const auto where = testing::Message()
                           << feed_name(feed) << ", size " << size << " n_bytes " << n;
        ASSERT_TRUE(r.ok) << where;
        ASSERT_EQ(r.out, last_bytes_of(data, n)) << where;
        ASSERT_EQ(r.read_pos, size) << where;
      }
    }
}

// A long stream whose old buffers must be released and reused while it is read.
TEST_F(Stream, LongStreams) {
  const std::string data = make_data(300000, {1, 80, 5000, 13, 1024, 200}, true);
  for (const uintmax_t n : {1u, 5u, 50u, 2000u}) {
    const Outcome r = run_stream(pipe_lines, data, Feed::random_reads, n);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, last_lines_of(data, n)) << "n_lines " << n;
    EXPECT_EQ(r.read_pos, data.size());
  }
  for (const uintmax_t n : {1u, 1500u, 100000u}) {
    const Outcome r = run_stream(pipe_bytes, data, Feed::pipe_chunks, n);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, last_bytes_of(data, n)) << "n_bytes " << n;
    EXPECT_EQ(r.read_pos, data.size());
  }
}

// A read that fails, at once or after some data, is reported and nothing at all of the
// input is written; the read position counts what was read before the failure.
TEST_F(Stream, ReadErrorWritesNothing) {
  for (const Strategy strategy : {pipe_lines, pipe_bytes}) {
    // A non-blocking pipe with data in it and a writer that is still there: the read
    // after the data fails with EAGAIN.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abc\ndef\n", 8), 8);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    uintmax_t read_pos = 0;
    Capture out(STDOUT_FILENO);
    Capture err(STDERR_FILENO);
    const bool ok = strategy("pipe name", fds[0], 1, &read_pos);
    const std::string err_text = err.finish();
    const std::string out_text = out.finish();
    close(fds[0]);
    close(fds[1]);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out_text, "");
    EXPECT_EQ(err_text,
              "vorn: error reading 'pipe name': Resource temporarily unavailable\n");
    EXPECT_EQ(read_pos, 8u);

    // A directory fails on the first read.
    const int dir = open("/", O_RDONLY);
    ASSERT_GE(dir, 0);
    read_pos = 0;
    Capture out2(STDOUT_FILENO);
    Capture err2(STDERR_FILENO);
    const bool ok2 = strategy("/", dir, 10, &read_pos);
    const std::string err_text2 = err2.finish();
    const std::string out_text2 = out2.finish();
    close(dir);
    EXPECT_FALSE(ok2);
    EXPECT_EQ(out_text2, "");
    EXPECT_EQ(err_text2, "vorn: error reading '/': Is a directory\n");
    EXPECT_EQ(read_pos, 0u);
  }
}

}  // namespace
