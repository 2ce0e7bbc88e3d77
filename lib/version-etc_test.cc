/*
 * Renders the version text into memory and compares it as strings. The array form is checked
 * against literal author lines and a few properties of the lines before them; its output then
 * serves as the reference for the variadic form. The expected strings are the untranslated
 * messages, so a translation in effect would make them differ. The case of no authors runs in a
 * child process, because it ends in abort.
 */
#include "version-etc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"

namespace {

// Arn passes counts up to 10 with this array, yet "A10" never shows in its output: the tenth name
// only turns the ending into "and others".
const char *const kNames[] = {"A1", "A2", "A3", "A4",  "A5",  "A6",
                              "A7", "A8", "A9", "A10", "A11", "A12"};

// What WRITE puts on a stream, collected in memory.
template <typename Write>
std::string Capture(Write write) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *stream = open_memstream(&buf, &len);
  if (stream == nullptr) {
    ADD_FAILURE() << "open_memstream failed";
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // string; the failure is recorded and empty text handed back.
    return "";
  }
  write(stream);
  // The stream must be closed before buf and len are read, since they are only brought up to date
  // by a flush or close. The buffer then belongs to the caller, hence the free after the copy.
  fclose(stream);
  std::string text(buf, len);
  free(buf);
  return text;
}

std::string Arn(const char *command, size_t n_authors) {
  return Capture([&](FILE *stream) {
    version_etc_arn(stream, command, "Pkg", "9.8", kNames, n_authors);
  });
}

// Splits at newlines and drops them. Empty lines in the middle are kept, but a final newline adds
// none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TEST(VersionEtc, AuthorLineForEachCount) {
  // Indexed by the number of authors; entry 0 only fills the place, as the loop starts at 1.
  const char *const expected[] = {
      nullptr,
      "Written by A1.\n",
      "Written by A1 and A2.\n",
      "Written by A1, A2, and A3.\n",
      "Written by A1, A2, A3,\nand A4.\n",
      "Written by A1, A2, A3,\nA4, and A5.\n",
      "Written by A1, A2, A3,\nA4, A5, and A6.\n",
      "Written by A1, A2, A3,\nA4, A5, A6, and A7.\n",
      "Written by A1, A2, A3,\nA4, A5, A6, A7,\nand A8.\n",
      "Written by A1, A2, A3,\nA4, A5, A6, A7,\nA8, and A9.\n",
      "Written by A1, A2, A3,\nA4, A5, A6, A7,\nA8, A9, and others.\n",
  };
  // Everything before the author line is the same whatever the count.
  const std::string one = Arn("prog", 1);
  const std::string head = one.substr(0, one.size() - strlen(expected[1]));
  for (size_t n = 1; n <= 10; n++) {
    SCOPED_TRACE("authors: " + std::to_string(n));
    EXPECT_EQ(Arn("prog", n), head + expected[n]);
  }
}

TEST(VersionEtc, NameNoticeAndLicenceShape) {
  const std::vector<std::string> lines = Lines(Arn("prog", 1));
  // Name, notice, three licence lines, an empty line and the authors make seven. The check is
  // fatal because the indexing below relies on it.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "prog (Pkg) 9.8");
  // The notice line gets "(C)" and the build year, and names the rights holder.
  EXPECT_EQ(lines[1].rfind("Copyright ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("(C) " + std::to_string(COPYRIGHT_YEAR)), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find(COPYRIGHT_HOLDER), std::string::npos) << lines[1];
  // Three lines of licence, then an empty line before the authors.
  for (size_t i = 2; i <= 4; i++) EXPECT_FALSE(lines[i].empty()) << "line " << i;
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Written by A1.");
}

TEST(VersionEtc, NullCommandName) {
  const std::string text = Arn(nullptr, 2);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Pkg 9.8\n");
  // Only the first line differs.
  const std::string with = Arn("prog", 2);
  EXPECT_EQ(text.substr(text.find('\n')), with.substr(with.find('\n')));
}

TEST(VersionEtc, VariadicFormCollectsUpToTheNullPointer) {
  // The cast matters: a bare 0 would travel through the ellipsis as an int, while va_arg reads a
  // pointer.
  const auto variadic = [](auto... names) {
    return Capture([&](FILE *stream) {
      version_etc(stream, "prog", "Pkg", "9.8", names...,
                  static_cast<const char *>(nullptr));
    });
  };
  EXPECT_EQ(variadic("A1", "A2", "A3", "A4"), Arn("prog", 4));
  EXPECT_EQ(variadic("A1"), Arn("prog", 1));
  // More than ten: only ten are collected, shown as nine and "others".
  EXPECT_EQ(
      variadic("A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12"),
      Arn("prog", 10));
  // Names after the null pointer are not looked at.
  const std::string two = Capture([](FILE *stream) {
    // The second null pointer satisfies the sentinel attribute, which looks at the last argument;
    // the first is the one that ends the list.
    version_etc(stream, "prog", "Pkg", "9.8", "A1", "A2",
                static_cast<const char *>(nullptr), "A3",
                static_cast<const char *>(nullptr));
  });
  EXPECT_EQ(two, Arn("prog", 2));
}

TEST(VersionEtcDeathTest, NoAuthorsAborts) {
  EXPECT_EXIT(Capture([](FILE *stream) {
                version_etc_arn(stream, "prog", "Pkg", "9.8", kNames, 0);
              }),
              ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(Capture([](FILE *stream) {
                // With the null pointer first, zero names are collected, and the abort comes from
                // version_etc_arn.
                version_etc(stream, "prog", "Pkg", "9.8",
                            static_cast<const char *>(nullptr));
              }),
              ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
