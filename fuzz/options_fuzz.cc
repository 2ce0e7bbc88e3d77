// Runs the command-line readers on fuzzed argument vectors, as main does: the input is
// split at NUL bytes into the arguments that follow "vorn", the obsolete form is tried
// first and the option parser reads the rest. Bad arguments, --help and --version end
// in exit, which the link (--wrap=exit) routes back here. What every accepted command
// line must leave behind is checked against the settings.
#include <getopt.h>

#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "progname.h"
#include "vorn.h"

extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status);

namespace {

std::jmp_buf exit_target;
bool in_target = false;
int exit_status = -1;

// Settings as main and their static initial values leave them before reading the
// command line.
void reset_settings() {
  count_lines = true;
  from_start = false;
  forever = false;
  print_headers = false;
  have_read_stdin = false;
  follow_mode = Follow_descriptor;
  reopen_inaccessible_files = false;
  presume_input_pipe = false;
  disable_inotify = false;
  pid = 0;
  max_n_unchanged_stats_between_opens = 5;
  last_header_spec = nullptr;
  // 0, not 1: glibc's getopt then forgets what it kept from the previous vector.
  optind = 0;
}

[[noreturn]] void fail(const char *what) {
  fprintf(stderr, "options_fuzz: %s\n", what);
  abort();
}

}  // namespace

void __wrap_exit(int status) {
  // libFuzzer's own calls to exit are not ours to catch.
  if (!in_target) __real_exit(status);
  exit_status = status;
  std::longjmp(exit_target, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Messages and the help text name the program, as main's first step arranges.
  if (program_name == nullptr) set_program_name("vorn");
  std::vector<std::string> args = {"vorn"};
  std::string arg;
  for (size_t i = 0; i < size && args.size() < 64; i++) {
    if (data[i] == '\0') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  // Every NUL ends an argument; bytes after the last one make one more.
  if (args.size() < 64 && !arg.empty()) args.push_back(arg);

  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  reset_settings();
  uintmax_t n_units = DEFAULT_N_LINES;
  header_mode mode = multiple_files;
  double sleep_interval = 1.0;
  int argc = static_cast<int>(args.size());
  char **av = argv.data();

  exit_status = -1;
  in_target = true;
  if (setjmp(exit_target) == 0) {
    const int obsolete = parse_obsolete_option(argc, av, &n_units) ? 1 : 0;
    argc -= obsolete;
    av += obsolete;
    parse_options(argc, av, &n_units, &mode, &sleep_interval);
    in_target = false;

    if (optind < 1 || optind > argc) fail("optind outside the argument vector");
    if (!(sleep_interval >= 0)) fail("negative or NaN sleep interval accepted");
    if (pid < 0) fail("negative pid accepted");
    if (mode != multiple_files && mode != always && mode != never)
      fail("header mode out of range");
    if (follow_mode != Follow_name && follow_mode != Follow_descriptor)
      fail("follow mode out of range");
    // --retry without following is switched off again after the options.
    if (reopen_inaccessible_files && !forever) fail("--retry kept without following");
    if (follow_mode == Follow_name && !forever) fail("following by name without -f");
  } else {
    in_target = false;
    if (exit_status != EXIT_SUCCESS && exit_status != EXIT_FAILURE)
      fail("exit status other than 0 or 1");
  }
  fflush(stdout);
  return 0;
}
