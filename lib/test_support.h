// Helpers for unit tests that run code on real descriptors: capturing what goes to
// standard output or standard error, temporary files with chosen contents, and plain
// reference answers to compare the strategies with.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

/// Sends descriptor FD (1 or 2) to a temporary file until finish() or destruction.
class Capture {
 public:
  explicit Capture(int fd) : fd_(fd), stream_(fd == STDOUT_FILENO ? stdout : stderr) {
    fflush(stream_);
    file_ = tmpfile();
    if (file_ == nullptr) abort();
    saved_ = dup(fd_);
    if (saved_ < 0 || dup2(fileno(file_), fd_) < 0) abort();
  }
  Capture(const Capture &) = delete;
  Capture &operator=(const Capture &) = delete;
  ~Capture() {
    restore();
    if (file_ != nullptr) fclose(file_);
  }

  /// Flushes the stream of the descriptor, puts the descriptor back and returns what was
  /// written to it. Only that stream is ever flushed.
  std::string finish() {
    restore();
    std::string text;
    char buf[4096];
    ssize_t n;
    off_t off = 0;
    while ((n = pread(fileno(file_), buf, sizeof buf, off)) > 0) {
      text.append(buf, static_cast<size_t>(n));
      off += n;
    }
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stream_);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }

  int fd_;
  FILE *stream_;
  int saved_ = -1;
  FILE *file_ = nullptr;
};

/// A temporary regular file, removed on destruction.
class TempFile {
 public:
  explicit TempFile(std::string_view data = {}) {
    char name[] = "/tmp/vorn-unit-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) abort();
    path_ = name;
    set(data);
  }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;
  ~TempFile() {
    close(fd_);
    unlink(path_.c_str());
  }

  /// Replaces the contents with DATA.
  void set(std::string_view data) {
    if (ftruncate(fd_, 0) != 0) abort();
    if (!data.empty() &&
        pwrite(fd_, data.data(), data.size(), 0) != static_cast<ssize_t>(data.size()))
      abort();
  }
  const char *path() const { return path_.c_str(); }

 private:
  int fd_;
  std::string path_;
};

/// The last N_LINES lines of DATA, a final unterminated run of bytes counting as a line.
inline std::string last_lines_of(std::string_view data, uintmax_t n_lines) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < data.size(); ++i)
    if (i == 0 || data[i - 1] == '\n') starts.push_back(i);
  if (n_lines == 0 || starts.empty()) return {};
  const size_t first = n_lines >= starts.size() ? 0 : starts.size() - n_lines;
  return std::string(data.substr(starts[first]));
}

/// The last N_BYTES bytes of DATA.
inline std::string last_bytes_of(std::string_view data, uintmax_t n_bytes) {
  return std::string(n_bytes >= data.size() ? data : data.substr(data.size() - n_bytes));
}

/// Deterministic test data of SIZE bytes: lines whose lengths cycle through LINE_LENGTHS
/// (each line ends with a newline), filled with bytes that include NUL. With
/// FINAL_NEWLINE false the last byte is made something other than a newline.
inline std::string make_data(size_t size, const std::vector<size_t> &line_lengths,
                             bool final_newline) {
  std::string s;
  s.reserve(size);
  size_t k = 0;
  while (s.size() < size) {
    const size_t len = line_lengths[k++ % line_lengths.size()];
    for (size_t j = 0; j + 1 < len && s.size() < size; ++j)
      s.push_back(static_cast<char>("ab\0cdefgh"[(s.size() + j) % 9]));
    if (s.size() < size) s.push_back('\n');
  }
  if (!s.empty()) s.back() = final_newline ? '\n' : 'z';
  return s;
}
