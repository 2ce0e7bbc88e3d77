// Test support shared by the strategy unit tests and the strategies fuzz target: capture
// of standard output and standard error in-process, pipes fed by a writer thread, a
// straightforward model of the wanted part, and one run of vorn compared with that model
// through a regular file, a pipe and a regular file presumed to be a pipe.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "progname.h"
#include "test_support.h"
#include "vorn.h"

namespace strategy_check {

/// What a call wrote to standard output and standard error.
struct Captured {
  std::string out;
  std::string err;
};

/// Reads everything from FD until end of input or a read error.
inline std::string read_all(int fd) {
  std::string data;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

/// Redirects descriptors 1 and 2 into in-memory files while a function runs.
class Output_capture {
 public:
  Output_capture()
      : out_(memfd_create("vorn-stdout", MFD_CLOEXEC)),
        err_(memfd_create("vorn-stderr", MFD_CLOEXEC)) {
    if (out_ < 0 || err_ < 0) abort();
  }
  ~Output_capture() {
    close(out_);
    close(err_);
  }
  Output_capture(const Output_capture &) = delete;
  Output_capture &operator=(const Output_capture &) = delete;

  template <class F>
  Captured run(F &&f) {
    // Whatever the streams hold now belongs to the real descriptors.
    fflush(stdout);
    fflush(stderr);
    const int saved_out = dup(STDOUT_FILENO);
    const int saved_err = dup(STDERR_FILENO);
    dup2(out_, STDOUT_FILENO);
    dup2(err_, STDERR_FILENO);
    f();
    fflush(stdout);
    fflush(stderr);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(saved_out);
    close(saved_err);
    return {take(out_), take(err_)};
  }

 private:
  static std::string take(int fd) {
    const off_t size = lseek(fd, 0, SEEK_CUR);
    std::string data(static_cast<size_t>(size), '\0');
    if (size > 0 && pread(fd, data.data(), data.size(), 0) != size) abort();
    if (size > 0 && ftruncate(fd, 0) != 0) abort();
    lseek(fd, 0, SEEK_SET);
    return data;
  }

  int out_;
  int err_;
};

/// The read end of a pipe that a thread fills with DATA, CHUNK bytes per write (0: one
/// write), and then closes. Destroying it closes the read end first, so a writer stuck
/// on a reader that stopped early gets EPIPE instead of hanging.
class Pipe_feeder {
 public:
  Pipe_feeder(std::string data, size_t chunk) : data_(std::move(data)) {
    // A writer whose reader went away must see EPIPE, not die of the signal.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0) abort();
    read_fd_ = fds[0];
    const int write_fd = fds[1];
    writer_ = std::thread([this, write_fd, chunk] {
      size_t off = 0;
      while (off < data_.size()) {
        const size_t want =
            chunk == 0 ? data_.size() - off : std::min(chunk, data_.size() - off);
        const ssize_t n = write(write_fd, data_.data() + off, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += static_cast<size_t>(n);
      }
      close(write_fd);
    });
  }
  ~Pipe_feeder() {
    close(read_fd_);
    writer_.join();
  }
  Pipe_feeder(const Pipe_feeder &) = delete;
  Pipe_feeder &operator=(const Pipe_feeder &) = delete;

  int fd() const { return read_fd_; }

 private:
  std::string data_;
  int read_fd_;
  std::thread writer_;
};

/// Creates (or replaces) PATH with DATA.
inline void write_file(const std::string &path, std::string_view data) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) abort();
  size_t off = 0;
  while (off < data.size()) {
    const ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n <= 0) abort();
    off += static_cast<size_t>(n);
  }
  close(fd);
}

/// A fresh temporary directory, removed with what it holds when the object dies.
class Temp_dir {
 public:
  Temp_dir() {
    const char *tmp = getenv("TMPDIR");
    std::string templ =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vorn-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) abort();
    path_ = templ;
  }
  ~Temp_dir() {
    for (const auto &name : created_) unlink(name.c_str());
    rmdir(path_.c_str());
  }
  Temp_dir(const Temp_dir &) = delete;
  Temp_dir &operator=(const Temp_dir &) = delete;

  /// Path of NAME inside the directory; it is removed with the directory.
  std::string file(const std::string &name) {
    std::string p = path_ + "/" + name;
    created_.push_back(p);
    return p;
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> created_;
};

/// What is to be counted, and from which end.
struct Mode {
  bool lines;
  bool from_start;
};

/// The wanted part of CONTENT, computed without any of the program's strategies. From the
/// end, COUNT is the number of lines or bytes wanted and an unterminated last line is a
/// line; from the start, COUNT is the number of newline-terminated lines or of bytes to
/// skip.
inline std::string model(std::string_view content, uintmax_t count, Mode mode) {
  if (!mode.from_start)
    return mode.lines ? last_lines_of(content, count) : last_bytes_of(content, count);
  if (!mode.lines)
    return count >= content.size() ? "" : std::string(content.substr(count));
  // Skip COUNT newline-terminated lines; an unterminated last line is never skipped.
  size_t begin = 0;
  for (uintmax_t skipped = 0; skipped < count; skipped++) {
    const size_t nl = content.find('\n', begin);
    if (nl == std::string_view::npos) return "";
    begin = nl + 1;
  }
  return std::string(content.substr(begin));
}

/// The result of one call of vorn.
struct Outcome {
  bool ok;
  uintmax_t read_pos;
  off_t offset_after;  // the descriptor's offset afterwards, -1 for a pipe
  Captured captured;
};

/// Calls vorn on FD with the settings for MODE (and PRESUME_PIPE), restoring the settings
/// afterwards.
inline Outcome run_vorn(Output_capture &capture, const char *name, int fd,
                        uintmax_t count, Mode mode, bool presume_pipe) {
  if (program_name == nullptr) set_program_name("vorn");
  const bool saved_lines = count_lines;
  const bool saved_from_start = from_start;
  const bool saved_presume = presume_input_pipe;
  count_lines = mode.lines;
  from_start = mode.from_start;
  presume_input_pipe = presume_pipe;
  Outcome o{};
  o.captured = capture.run([&] { o.ok = vorn(name, fd, count, &o.read_pos); });
  count_lines = saved_lines;
  from_start = saved_from_start;
  presume_input_pipe = saved_presume;
  o.offset_after = lseek(fd, 0, SEEK_CUR);
  return o;
}

/// How the pipe run is fed.
inline constexpr size_t chunk_sizes[] = {0, 1, 7, 100, 1000, 1023, 1024, 1025, 4096};

/// Runs vorn on CONTENT (already written to FILE_PATH) through a regular file, a pipe fed
/// CHUNK bytes per write, and the regular file presumed to be a pipe; returns an empty
/// string when every run wrote the model's bytes, reported no error and ended at the
/// right position, else a description of the first difference.
inline std::string compare_strategies(Output_capture &capture,
                                      const std::string &file_path,
                                      std::string_view content, uintmax_t count,
                                      Mode mode, size_t chunk) {
  const std::string want = model(content, count, mode);
  const uintmax_t size = content.size();

  auto describe = [&](const char *kind, const Outcome &o, uintmax_t want_pos) {
    std::string d;
    if (!o.ok) d += " result false;";
    if (o.captured.out != want)
      d += " stdout " + std::to_string(o.captured.out.size()) + " bytes, want " +
           std::to_string(want.size()) +
           (o.captured.out.size() == want.size() ? " (differ)" : "") + ";";
    if (!o.captured.err.empty()) d += " stderr \"" + o.captured.err + "\";";
    if (o.read_pos != want_pos)
      d += " read_pos " + std::to_string(o.read_pos) + ", want " +
           std::to_string(want_pos) + ";";
    if (o.offset_after != -1 && static_cast<uintmax_t>(o.offset_after) != want_pos)
      d += " offset " + std::to_string(o.offset_after) + ", want " +
           std::to_string(want_pos) + ";";
    if (d.empty()) return d;
    return std::string(kind) + (mode.lines ? " lines" : " bytes") +
           (mode.from_start ? " from start" : " from end") + ", size " +
           std::to_string(size) + ", count " + std::to_string(count) + ", chunk " +
           std::to_string(chunk) + ":" + d;
  };

  // Skipping bytes of a regular file is one seek, which may go past the end.
  const bool seeks_past_end = !mode.lines && mode.from_start && count > size &&
                              count <= static_cast<uintmax_t>(INTMAX_MAX);
  std::string d;
  for (const bool presume : {false, true}) {
    const int fd = open(file_path.c_str(), O_RDONLY);
    if (fd < 0) abort();
    const Outcome o = run_vorn(capture, "file", fd, count, mode, presume);
    close(fd);
    d = describe(presume ? "presumed pipe" : "file", o,
                 seeks_past_end && !presume ? count : size);
    if (!d.empty()) return d;
  }
  Pipe_feeder feeder{std::string(content), chunk};
  Outcome o = run_vorn(capture, "pipe", feeder.fd(), count, mode, false);
  o.offset_after = -1;
  return describe("pipe", o, size);
}

}  // namespace strategy_check
