// Declarations shared by the files of the program: the per-input record, the settings
// the command line sets once at start-up, and the functions used across files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

enum Follow_mode { Follow_name = 1, Follow_descriptor = 2 };

enum header_mode { multiple_files, always, never };

/// What the program keeps about one input, in command-line order.
struct File_spec {
  const char *name;  // the operand as given; "-" is standard input
  off_t size;        // offset read up to
  struct timespec mtime;
  dev_t dev;
  ino_t ino;
  mode_t mode;
  bool ignore;  // given up for good
  bool remote;
  bool vornable;  // false when the last open failed while --retry is on
  int fd;         // -1 when closed
  int errnum;     // 0 while healthy; -1 when failed without an error number
  int blocking;   // 1 blocking, 0 non-blocking, -1 not yet set by the program
  uintmax_t n_unchanged_stats;
};

// Settings, written only while the command line is read.
inline bool count_lines;
inline bool from_start;
inline bool forever;
inline bool print_headers;
inline bool have_read_stdin;
inline Follow_mode follow_mode = Follow_descriptor;
inline bool reopen_inaccessible_files;
inline bool presume_input_pipe;
inline bool disable_inotify;
inline pid_t pid;
inline uintmax_t max_n_unchanged_stats_between_opens = 5;

/// The input whose header was written last by the first pass, or null.
inline const File_spec *last_header_spec;

constexpr int DEFAULT_N_LINES = 10;

/// Counts of dump_remainder that are not byte limits.
constexpr uintmax_t COPY_ALL = UINTMAX_MAX;
constexpr uintmax_t COPY_ONE_READ = UINTMAX_MAX - 1;

/// Every read asks for at most this many bytes.
constexpr size_t BUFSIZ_READ = 1024;

/// The operand that names standard input.
inline bool is_stdin_name(const char *name) { return name[0] == '-' && name[1] == '\0'; }

/// Types whose end can be followed: regular files, FIFOs, sockets, character devices.
inline bool followable_type(mode_t mode) {
  return S_ISREG(mode) || S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode);
}

// Command line (options.cc, usage.cc).
bool parse_obsolete_option(int argc, const char *const *argv, uintmax_t *n_units);
void parse_options(int argc, char **argv, uintmax_t *n_units, header_mode *header_mode,
                   double *sleep_interval);
[[noreturn]] void usage(int status);

// One input (vorn_file.cc).
bool vorn_file(File_spec *f, uintmax_t n_units);
bool vorn(const char *filename, int fd, uintmax_t n_units, uintmax_t *read_pos);
bool vorn_lines(const char *pretty_filename, int fd, uintmax_t n_lines,
                uintmax_t *read_pos);
bool vorn_bytes(const char *pretty_filename, int fd, uintmax_t n_bytes,
                uintmax_t *read_pos);

// Output and bookkeeping primitives (vorn_file.cc).
/// Copies up to N_BYTES (or COPY_ALL, or one read with COPY_ONE_READ) of FD to standard
/// output; returns the bytes written. A read error is fatal; EAGAIN stops quietly.
uintmax_t dump_remainder(const char *pretty_filename, int fd, uintmax_t n_bytes);
/// lseek that ends the program, after naming the requested offset, when it fails.
off_t xlseek(int fd, off_t offset, int whence, const char *filename);
void write_header(const char *pretty_filename);
/// Writes N_BYTES to standard output; a write that transfers nothing is fatal.
void xwrite_stdout(const char *buffer, size_t n_bytes);
const char *pretty_name(const File_spec *f);
void record_open_fd(File_spec *f, int fd, off_t size, const struct stat *st,
                    int blocking);
void close_fd(int fd, const char *filename);
bool valid_file_spec(const File_spec *f);

// Strategies.
bool file_lines(const char *pretty_filename, int fd, uintmax_t n_lines, off_t start_pos,
                off_t end_pos, uintmax_t *read_pos);
bool pipe_lines(const char *pretty_filename, int fd, uintmax_t n_lines,
                uintmax_t *read_pos);
bool pipe_bytes(const char *pretty_filename, int fd, uintmax_t n_bytes,
                uintmax_t *read_pos);
/// 0: the starting point was reached; -1: the input ended first; 1: a read failed.
int start_lines(const char *pretty_filename, int fd, uintmax_t n_lines,
                uintmax_t *read_pos);
int start_bytes(const char *pretty_filename, int fd, uintmax_t n_bytes,
                uintmax_t *read_pos);

// Following (follow.cc, recheck.cc).
void vorn_forever(File_spec *f, size_t n_files, double sleep_interval);
bool any_live_files(const File_spec *f, size_t n_files);
size_t ignore_fifo_and_pipe(File_spec *f, size_t n_files);
void recheck(File_spec *f, bool blocking);
