// The help text, and the one-line pointer to it after a command-line error.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "gettext.h"
#include "progname.h"
#include "vorn.h"

namespace {

// The final element of the program's path, for the lines that name the command.
const char *last_component(const char *name) {
  // The walk starts past the leading slashes, then moves base to each later component in turn:
  // "/usr/bin/vorn" goes from "usr/bin/vorn" to "bin/vorn" to "vorn". A name made only of slashes
  // ends as the empty string.
  const char *base = name;
  while (*base == '/') base++;
  bool saw_slash = false;
  for (const char *p = base; *p != '\0'; p++) {
    // A slash alone does not move base; it only arms the flag, and the next character that is not
    // a slash becomes the new start. Doubled slashes therefore count as one separator, and a
    // trailing slash cannot leave an empty result.
    if (*p == '/') {
      saw_slash = true;
    } else if (saw_slash) {
      base = p;
      saw_slash = false;
    }
  }
  // The result points into the caller's string, so it lives only as long as name does. Trailing
  // slashes are kept: "bin/vorn/" gives "vorn/".
  return base;
}

}  // namespace

// Both paths end in exit, which is what the [[noreturn]] declaration promises. A status other than
// EXIT_SUCCESS gets the one-line hint on stderr, and success gets the full text on stdout, so help
// can be piped while errors stay out of the output.
void usage(int status) {
  if (status != EXIT_SUCCESS) {
    fprintf(stderr, _("Try '%s --help' for more information.\n"), program_name);
    exit(status);
  }

  printf(_("Usage: %s [OPTION]... [FILE]...\n"), program_name);
  // The line count is passed in from DEFAULT_N_LINES, so the text follows the constant without new
  // translations.
  printf(_("Print the last %d lines of each FILE to standard output.\n"
           "With more than one FILE, precede each with a header giving the file name.\n"
           "With no FILE, or when FILE is -, read standard input.\n"),
         DEFAULT_N_LINES);
  // Blocks without conversions go through fputs, where a percent sign would be printed as it
  // stands. A block that gains a conversion has to move to printf.
  fputs(_("\nMandatory arguments to long options are mandatory for short options too.\n"),
        stdout);
  fputs(_("  -c, --bytes=K            output the last K bytes; or use -c +K to output\n"
          "                             bytes starting with the Kth of each file\n"),
        stdout);
  fputs(_("  -f, --follow[={name|descriptor}]\n"
          "                           output appended data as the file grows;\n"
          "                             an absent option argument means 'descriptor'\n"
          "  -F                       same as --follow=name --retry\n"),
        stdout);
  // The arguments fill the two %d conversions in order: first the line count, then the iteration
  // count. The literal 5 repeats the initial value of max_n_unchanged_stats_between_opens in
  // vorn.h, so the two have to change together.
  printf(_("  -n, --lines=K            output the last K lines, instead of the last %d;\n"
           "                             or use -n +K to output starting with the Kth\n"
           "      --max-unchanged-stats=N\n"
           "                           with --follow=name, reopen a FILE which has not\n"
           "                             changed size after N (default %d) iterations\n"
           "                             to see if it has been unlinked or renamed\n"
           "                             (this is the usual case of rotated log files);\n"
           "                             with inotify, this option is rarely useful\n"),
         DEFAULT_N_LINES, 5);
  fputs(
      _("      --pid=PID            with -f, terminate after process ID, PID dies\n"
        "  -q, --quiet, --silent    never output headers giving file names\n"
        "      --retry              keep trying to open a file if it is inaccessible\n"),
      stdout);
  fputs(_("  -s, --sleep-interval=N   with -f, sleep for approximately N seconds\n"
          "                             (default 1.0) between iterations;\n"
          "                             with inotify and --pid=P, check process P at\n"
          "                             least once every N seconds\n"
          "  -v, --verbose            always output headers giving file names\n"),
        stdout);
  fputs(_("      --help     display this help and exit\n"), stdout);
  fputs(_("      --version  output version information and exit\n"), stdout);
  fputs(_("\nIf the first character of K (the number of bytes or lines) is a '+',\n"
          "print beginning with the Kth item from the start of each file, otherwise,\n"
          "print the last K items in the file.  K may have a multiplier suffix:\n"
          "b 512, kB 1000, K 1024, MB 1000*1000, M 1024*1024,\n"
          "GB 1000*1000*1000, G 1024*1024*1024, and so on for T, P, E, Z, Y.\n\n"),
        stdout);
  fputs(_("With --follow (-f), vorn defaults to following the file descriptor, which\n"
          "means that even if a vorn'ed file is renamed, vorn will continue to track\n"
          "its end.  This default behavior is not desirable when you really want to\n"
          "track the actual name of the file, not the file descriptor (e.g., log\n"
          "rotation).  Use --follow=name in that case.  That causes vorn to track the\n"
          "named file in a way that accommodates renaming, removal and creation.\n"),
        stdout);

  printf(_("\n%s online help: <%s>\n"), PACKAGE_NAME, PACKAGE_URL);
  // A null locale argument only asks for the current name of the message locale and changes
  // nothing.
  const char *lc_messages = setlocale(LC_MESSAGES, nullptr);
  // Only the first three characters count: "en_US.UTF-8" and "en_GB" skip the notice, while
  // "de_DE.UTF-8" prints it.
  if (lc_messages != nullptr && strncmp(lc_messages, "en_", 3) != 0) {
    // The address is not part of the message, so translators need not copy it.
    printf(_("Report %s translation bugs to <"), last_component(program_name));
    // The macro is joined to ">\n" at compile time, so it has to expand to a string literal.
    fputs(PACKAGE_TRANSLATION_URL ">\n", stdout);
  }
  // The manual is looked up by bare command name, so a program_name of "/usr/bin/vorn" has to
  // appear here as 'vorn invocation'.
  printf(_("For complete documentation, run: info zorbel '%s invocation'\n"),
         last_component(program_name));
  // Only EXIT_SUCCESS gets this far, and exit flushes the buffered help text.
  exit(status);
}
