// The command line: options, and the historical forms that pack the count, the unit
// and the follow flag into one first argument.
#include <getopt.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "argmatch.h"
#include "c-strtod.h"
#include "config.h"
#include "error.h"
#include "gettext.h"
#include "posixver.h"
#include "quotearg.h"
#include "version-etc.h"
#include "version.h"
#include "vorn.h"
#include "xstrtod.h"
#include "xstrtol.h"

namespace {

// Codes of the long options that have no short form: just above the largest char,
// and, for --help and --version, just below the smallest.
enum {
  OPT_RETRY = CHAR_MAX + 1,
  OPT_MAX_UNCHANGED_STATS,
  OPT_PID,
  OPT_PRESUME_INPUT_PIPE,
  OPT_LONG_FOLLOW,
  OPT_DISABLE_INOTIFY,
  // These codes start two below CHAR_MIN, not one: where char is unsigned, CHAR_MIN - 1 would be
  // -1, the value getopt_long returns when the options run out.
  OPT_HELP = CHAR_MIN - 2,
  OPT_VERSION = CHAR_MIN - 3
};

// The index of a name selects the entry of follow_mode_map, so both arrays must keep the same
// order. The null pointer ends the list for the argument matcher.
const char *const follow_mode_string[] = {"descriptor", "name", nullptr};
const Follow_mode follow_mode_map[] = {Follow_descriptor, Follow_name};

// An optional argument counts only when attached: --follow=name picks a mode, while "--follow
// name" leaves "name" as an operand. The row of zeros ends the table.
const struct option long_options[] = {
    {"bytes", required_argument, nullptr, 'c'},
    {"follow", optional_argument, nullptr, OPT_LONG_FOLLOW},
    {"lines", required_argument, nullptr, 'n'},
    {"max-unchanged-stats", required_argument, nullptr, OPT_MAX_UNCHANGED_STATS},
    // Hidden: reached only by typing three dashes.
    {"-disable-inotify", no_argument, nullptr, OPT_DISABLE_INOTIFY},
    {"pid", required_argument, nullptr, OPT_PID},
    {"-presume-input-pipe", no_argument, nullptr, OPT_PRESUME_INPUT_PIPE},
    {"quiet", no_argument, nullptr, 'q'},
    {"retry", no_argument, nullptr, OPT_RETRY},
    {"silent", no_argument, nullptr, 'q'},
    {"sleep-interval", required_argument, nullptr, 's'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, OPT_HELP},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0}};

}  // namespace

// Returns true when argv[1] was such an option; main then steps argv past it before calling
// parse_options. Every false return comes before the globals and *n_units are written, so the
// ordinary parser starts from the defaults.
bool parse_obsolete_option(int argc, const char *const *argv, uintmax_t *n_units) {
  const char *p;
  const char *n_string;
  const char *n_string_end;
  int default_count = DEFAULT_N_LINES;
  bool t_from_start;
  bool t_count_lines = true;
  bool t_forever = false;

  // With the obsolete form the count is the only option: at most one operand, or "--"
  // and one operand.
  if (!(argc == 2 || (argc == 3 && !(argv[2][0] == '-' && argv[2][1] != '\0')) ||
        ((argc == 3 || argc == 4) && strcmp(argv[2], "--") == 0)))
    return false;

  const bool obsolete_usage = posix2_version() < 200112;
  p = argv[1];

  switch (*p++) {
    case '+':
      // Under the newer standard a leading '+' belongs to a file name.
      if (!obsolete_usage) return false;
      t_from_start = true;
      break;
    case '-':
      // Under the newer standard "-" is standard input and -c takes an argument.
      if (!obsolete_usage && (p[0] == '\0' || (p[0] == 'c' && p[1] == '\0')))
        return false;
      t_from_start = false;
      break;
    default: return false;
  }

  n_string = p;
  while (*p >= '0' && *p <= '9') p++;
  n_string_end = p;

  // The cases fall through on purpose: 'b' scales the default count by 512, then switches to bytes
  // as 'c' does, and all three step over the letter. The scaled default matters only when no
  // digits were given.
  switch (*p) {
    case 'b': default_count *= 512; [[fallthrough]];
    case 'c': t_count_lines = false; [[fallthrough]];
    case 'l': p++; break;
    default: break;
  }

  if (*p == 'f') {
    t_forever = true;
    ++p;
  }

  // Leftover characters mean an argument of another kind: "-n5" stops at the 'n' and is left to
  // parse_options.
  if (*p != '\0') return false;

  // Parsing restarts at the digits, and xstrtoumax applies the b suffix itself, so "-3b" gives 3 *
  // 512 = 1536. In "-5cf" it objects to "cf", which was already checked above; that bit is masked
  // out so that overflow is still reported.
  if (n_string == n_string_end) {
    *n_units = static_cast<uintmax_t>(default_count);
  } else if ((xstrtoumax(n_string, nullptr, 10, n_units, "b") &
              ~LONGINT_INVALID_SUFFIX_CHAR) != LONGINT_OK) {
    error(EXIT_FAILURE, 0, _("number in %s is too large"), quote(argv[1]));
  }

  from_start = t_from_start;
  count_lines = t_count_lines;
  forever = t_forever;
  return true;
}

// After an obsolete option, argv[0] is that option, and getopt_long skips it as it would a program
// name. A malformed value ends the program through error, so the caller needs no status.
void parse_options(int argc, char **argv, uintmax_t *n_units, header_mode *header_mode,
                   double *sleep_interval) {
  int c;

  // The digits are listed as options so that a historical count in the wrong place, such as -5
  // among other options, gets its own message below.
  while ((c = getopt_long(argc, argv, "c:n:fFqs:v0123456789", long_options, nullptr)) !=
         -1) {
    switch (c) {
      case 'F':
        forever = true;
        follow_mode = Follow_name;
        reopen_inaccessible_files = true;
        break;

      case 'c':
      case 'n':
        count_lines = (c == 'n');
        // The '+' may stay because the number parser accepts it, but a '-' has to be skipped
        // because it refuses negative numbers. So "-5" and "5" both mean the last 5, while "+5"
        // sets from_start and leaves 5, which main lowers to 4 units to skip.
        if (*optarg == '+')
          from_start = true;
        else if (*optarg == '-')
          ++optarg;
        if (xstrtoumax(optarg, nullptr, 10, n_units, "bkKmMGTPEZY0") != LONGINT_OK)
          error(EXIT_FAILURE, 0, "%s: %s", optarg,
                c == 'n' ? _("invalid number of lines") : _("invalid number of bytes"));
        break;

      case 'f':
      case OPT_LONG_FOLLOW:
        forever = true;
        // A plain -f takes no argument, so optarg is null for it just as for --follow without a
        // value.
        if (optarg == nullptr)
          follow_mode = Follow_descriptor;
        else
          follow_mode = follow_mode_map[__xargmatch_internal(
              "--follow", optarg, follow_mode_string,
              reinterpret_cast<const char *>(follow_mode_map), sizeof *follow_mode_map,
              argmatch_die)];
        break;

      case OPT_RETRY: reopen_inaccessible_files = true; break;

      case OPT_MAX_UNCHANGED_STATS:
        if (xstrtoumax(optarg, nullptr, 10, &max_n_unchanged_stats_between_opens, "") !=
            LONGINT_OK)
          error(EXIT_FAILURE, 0,
                _("%s: invalid maximum number of unchanged stats between opens"), optarg);
        break;

      case OPT_DISABLE_INOTIFY: disable_inotify = true; break;

      case OPT_PID: {
        unsigned long value;
        // The value is read as unsigned long so that one above INT_MAX is caught before the cast
        // to pid_t could change it.
        if (xstrtoul(optarg, nullptr, 10, &value, "") != LONGINT_OK || value > INT_MAX)
          error(EXIT_FAILURE, 0, _("%s: invalid PID"), optarg);
        pid = static_cast<pid_t>(value);
        break;
      }

      case OPT_PRESUME_INPUT_PIPE: presume_input_pipe = true; break;

      case 'q': *header_mode = never; break;

      case 'v': *header_mode = always; break;

      case 's': {
        double s;
        // Written as a negated conjunction so that NaN is refused too, since 0 <= NaN is false.
        // c_strtod expects '.' as the decimal point whatever locale main has set.
        if (!(xstrtod(optarg, nullptr, &s, c_strtod) && 0 <= s))
          error(EXIT_FAILURE, 0, _("%s: invalid number of seconds"), optarg);
        *sleep_interval = s;
        break;
      }

      case OPT_HELP: usage(EXIT_SUCCESS);

      case OPT_VERSION:
        version_etc(stdout, "vorn", PACKAGE_NAME, Version, AUTHOR_1, AUTHOR_2, AUTHOR_3,
                    AUTHOR_4, static_cast<const char *>(nullptr));
        exit(EXIT_SUCCESS);

      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        error(EXIT_FAILURE, 0, _("option used in invalid context -- %c"), c);
        break;

      default: usage(EXIT_FAILURE);
    }
  }

  // Checked after the loop because the options may come in either order: --retry before -f is as
  // good as after it. -F sets name mode and so draws neither warning.
  if (reopen_inaccessible_files) {
    if (!forever) {
      reopen_inaccessible_files = false;
      error(0, 0, _("warning: --retry ignored; --retry is useful only when following"));
    } else if (follow_mode == Follow_descriptor) {
      error(0, 0, _("warning: --retry only effective for the initial open"));
    }
  }

  // Signal 0 only probes the process. A process that is already gone is no error here, as the
  // follow loop does its own check; only a missing system call clears pid, which turns the
  // watching off.
  if (pid && !forever) {
    error(0, 0, _("warning: PID ignored; --pid=PID is useful only when following"));
  } else if (pid && kill(pid, 0) != 0 && errno == ENOSYS) {
    error(0, 0, _("warning: --pid=PID is not supported on this system"));
    pid = 0;
  }
}
