/*
 * Prints a program's --version text to a stream that the caller opens and closes. The array form
 * does all the printing, in a fixed order: name line, ownership notice, licence, authors. The
 * variadic form gathers its name pointers in a local array and passes them on, so both give the
 * same output for the same names. No state is kept between calls.
 */
#include "version-etc.h"

#include <cstdarg>
#include <cstdlib>

#include "config.h"
#include "gettext.h"

// Not translated: the format of the ownership notice, which receives "(C)" and the year.
#define COPYRIGHT_FORMAT "Copyright %s %d " COPYRIGHT_HOLDER "."

void version_etc_arn(FILE *stream, const char *command_name, const char *package,
                     const char *version, const char *const *authors, size_t n_authors) {
  if (command_name != nullptr)
    fprintf(stream, "%s (%s) %s\n", command_name, package, version);
  else
    fprintf(stream, "%s %s\n", package, version);

  fprintf(stream, COPYRIGHT_FORMAT, _("(C)"), COPYRIGHT_YEAR);

  // The notice above ends without a newline; the first one here ends its line.
  fputs(_("\n"
          "License MIT: <https://opensource.org/license/mit>.\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n"
          "\n"),
        stream);

  // No branch reads past index 8, so AUTHORS needs nine entries at most, however large N_AUTHORS
  // is.
  switch (n_authors) {
    case 0:
      abort();
    case 1:
      fprintf(stream, _("Written by %s.\n"), authors[0]);
      break;
    case 2:
      fprintf(stream, _("Written by %s and %s.\n"), authors[0], authors[1]);
      break;
    case 3:
      fprintf(stream, _("Written by %s, %s, and %s.\n"), authors[0], authors[1], authors[2]);
      break;
    case 4:
      fprintf(stream, _("Written by %s, %s, %s,\nand %s.\n"), authors[0], authors[1],
              authors[2], authors[3]);
      break;
    case 5:
      fprintf(stream, _("Written by %s, %s, %s,\n%s, and %s.\n"), authors[0], authors[1],
              authors[2], authors[3], authors[4]);
      break;
    case 6:
      fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, and %s.\n"), authors[0],
              authors[1], authors[2], authors[3], authors[4], authors[5]);
      break;
    case 7:
      fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, %s, and %s.\n"), authors[0],
              authors[1], authors[2], authors[3], authors[4], authors[5], authors[6]);
      break;
    case 8:
      fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, %s, %s,\nand %s.\n"), authors[0],
              authors[1], authors[2], authors[3], authors[4], authors[5], authors[6],
              authors[7]);
      break;
    case 9:
      fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, and %s.\n"),
              authors[0], authors[1], authors[2], authors[3], authors[4], authors[5],
              authors[6], authors[7], authors[8]);
      break;
    default:
      // Ten or more: the first nine, then "and others".
      fprintf(stream, _("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, %s, and others.\n"),
              authors[0], authors[1], authors[2], authors[3], authors[4], authors[5],
              authors[6], authors[7], authors[8]);
      break;
  }
}

void version_etc(FILE *stream, const char *command_name, const char *package,
                 const char *version, ...) {
  // One more than the nine names that can be printed: the tenth is never shown, but it raises the
  // count to 10 and so selects "and others". With 9 here, a longer list would read as exactly nine
  // authors.
  constexpr size_t max_authors = 10;
  const char *authors[max_authors];
  size_t n_authors = 0;
  va_list ap;
  va_start(ap, version);
  // The limit is tested before the next argument is fetched, so ten names end the loop without
  // reading a terminator.
  while (n_authors < max_authors) {
    const char *name = va_arg(ap, const char *);
    if (name == nullptr) break;
    authors[n_authors++] = name;
  }
  va_end(ap);
  version_etc_arn(stream, command_name, package, version, authors, n_authors);
}
