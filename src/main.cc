// vorn: write the last part of files, and follow them as they grow.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>

#include "closeout.h"
#include "config.h"
#include "error.h"
#include "gettext.h"
#include "progname.h"
#include "quotearg.h"
#include "vorn.h"
#include "xalloc.h"

// The records live until the process ends; a pointer with external linkage keeps them
// reachable for leak checkers, which run after main has returned.
File_spec *file_specs;

int main(int argc, char **argv) {
  header_mode header_mode = multiple_files;
  bool ok = true;
  uintmax_t n_units = DEFAULT_N_LINES;
  double sleep_interval = 1.0;

  set_program_name(argv[0]);
  setlocale(LC_ALL, "");
  bindtextdomain(PACKAGE, LOCALEDIR);
  textdomain(PACKAGE);
  atexit(close_stdout);
  // No allocation may end the program with anything but "memory exhausted".
  std::set_new_handler(xalloc_die);

  have_read_stdin = false;
  count_lines = true;
  print_headers = false;
  from_start = false;
  forever = false;

  {
    const int obsolete_option =
        parse_obsolete_option(argc, const_cast<const char *const *>(argv), &n_units) ? 1
                                                                                     : 0;
    argc -= obsolete_option;
    argv += obsolete_option;
  }
  parse_options(argc, argv, &n_units, &header_mode, &sleep_interval);

  // +K is 1-based on the command line; from here on it is the number of units to skip.
  if (from_start && n_units != 0) --n_units;

  static const char *const dummy_stdin = "-";
  const size_t n_files = optind < argc ? static_cast<size_t>(argc - optind) : 1;
  const char *const *file = optind < argc ? argv + optind : &dummy_stdin;

  bool found_hyphen = false;
  for (size_t i = 0; i < n_files; i++)
    if (is_stdin_name(file[i])) found_hyphen = true;

  // When following by name, "-" has no name to reopen.
  if (found_hyphen && follow_mode == Follow_name)
    error(EXIT_FAILURE, 0, _("cannot follow %s by name"), quote("-"));

  if (forever && found_hyphen && isatty(STDIN_FILENO))
    error(0, 0, _("warning: following standard input indefinitely is ineffective"));

  if (n_units == 0 && !forever && !from_start) exit(EXIT_SUCCESS);

  File_spec *F = static_cast<File_spec *>(xnmalloc(n_files, sizeof *F));
  file_specs = F;
  memset(static_cast<void *>(F), 0, n_files * sizeof *F);
  for (size_t i = 0; i < n_files; i++) F[i].name = file[i];

  if (header_mode == always || (header_mode == multiple_files && n_files > 1))
    print_headers = true;

  for (size_t i = 0; i < n_files; i++) ok &= vorn_file(&F[i], n_units);

  if (forever && ignore_fifo_and_pipe(F, n_files) != 0) {
    disable_inotify = true;
    vorn_forever(F, n_files, sleep_interval);
  }

  if (have_read_stdin && close(STDIN_FILENO) < 0) error(EXIT_FAILURE, errno, "-");
  exit(ok ? EXIT_SUCCESS : EXIT_FAILURE);
}
