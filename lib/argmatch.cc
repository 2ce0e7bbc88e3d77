/*
 * Resolves an option argument to an index in a null-terminated word list and reports failures on
 * standard error. The lookup itself prints nothing; __xargmatch_internal adds the complaint, the
 * list of valid words and the exit call, in that order. The optional value list runs parallel to
 * the words, valsize bytes apiece, and words with equal bytes there are synonyms.
 */
#include "argmatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error.h"
#include "gettext.h"
#include "quotearg.h"

// The program's usage function: the hint to --help, then exit with STATUS.
[[noreturn]] void usage(int status);

namespace {
void __argmatch_die() { usage(EXIT_FAILURE); }
}  // namespace

argmatch_exit_fn argmatch_die = __argmatch_die;

ptrdiff_t argmatch(const char *arg, const char *const *arglist, const char *vallist,
                   size_t valsize) {
  const size_t arglen = strlen(arg);
  ptrdiff_t matchind = -1;
  bool ambiguous = false;

  // The scan continues after an ambiguity because a later exact word still wins: "name" against
  // {"names", "name"} gives 1. An empty argument is a prefix of every word.
  for (ptrdiff_t i = 0; arglist[i] != nullptr; i++) {
    if (strncmp(arglist[i], arg, arglen) == 0) {
      if (strlen(arglist[i]) == arglen) return i;
      if (matchind == -1) {
        matchind = i;
      } else if (vallist == nullptr ||
                 memcmp(vallist + valsize * static_cast<size_t>(matchind),
                        vallist + valsize * static_cast<size_t>(i), valsize) != 0) {
        // Two abbreviation matches with different meanings.
        ambiguous = true;
      }
    }
  }
  return ambiguous ? -2 : matchind;
}

void argmatch_invalid(const char *context, const char *value, ptrdiff_t problem) {
  const char *format =
      problem == -1 ? _("invalid argument %s for %s") : _("ambiguous argument %s for %s");
  // Separate slots, 0 and 1, keep both quoted strings intact until error prints them.
  error(0, 0, format, quotearg_n_style(0, locale_quoting_style, value),
        quote_n(1, context));
}

void argmatch_valid(const char *const *arglist, const char *vallist, size_t valsize) {
  const char *last_val = nullptr;
  fputs(_("Valid arguments are:"), stderr);
  for (size_t i = 0; arglist[i] != nullptr; i++) {
    // Without a value list no two words are synonyms, so each gets a line of its own.
    const char *val = vallist != nullptr ? vallist + valsize * i : nullptr;
    // Only neighbours are grouped: values 1, 1, 2, 1 give three lines. The test of i comes first
    // because last_val is still null then.
    if (i == 0 || val == nullptr || memcmp(last_val, val, valsize) != 0) {
      fprintf(stderr, "\n  - %s", quote(arglist[i]));
      last_val = val;
    } else {
      fprintf(stderr, ", %s", quote(arglist[i]));
    }
  }
  putc('\n', stderr);
}

ptrdiff_t __xargmatch_internal(const char *context, const char *arg,
                               const char *const *arglist, const char *vallist,
                               size_t valsize, argmatch_exit_fn exit_fn) {
  const ptrdiff_t res = argmatch(arg, arglist, vallist, valsize);
  if (res >= 0) return res;
  argmatch_invalid(context, arg, res);
  argmatch_valid(arglist, vallist, valsize);
  // An exit function that returns is allowed; the caller then gets -1 even for an ambiguous
  // argument.
  exit_fn();
  return -1;
}
