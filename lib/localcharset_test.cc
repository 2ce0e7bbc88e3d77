// The character set name with the alias table, and the ASCII-only case-blind comparison
// used on such names.
#include "localcharset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "c-strcasecmp.h"
#include "fresh_process.h"
#include "quotearg.h"

namespace {

using fresh_process::encode;
using fresh_process::expect_in_fresh_process;

// A temporary directory holding charset.alias with CONTENT (none when CONTENT is empty).
class AliasDir {
 public:
  explicit AliasDir(const std::optional<std::string> &content) {
    char dir_template[] = "/tmp/localcharset-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) abort();
    dir_ = dir_template;
    if (content) {
      FILE *f = fopen((dir_ / "charset.alias").c_str(), "w");
      if (f == nullptr) abort();
      fwrite(content->data(), 1, content->size(), f);
      fclose(f);
    }
  }
  AliasDir(const AliasDir &) = delete;
  AliasDir &operator=(const AliasDir &) = delete;
  ~AliasDir() { std::filesystem::remove_all(dir_); }
  std::string path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

// The C locale's codeset on glibc.
constexpr char kC[] = "ANSI_X3.4-1968";

TEST(LocaleCharset, AliasFileParsing) {
  const struct {
    std::optional<std::string> file;
    std::string want;
  } cases[] = {
      {"ANSI_X3.4-1968 UTF-8\n", "UTF-8"},
      {"# ANSI_X3.4-1968 KOI8-R\n\n \t ISO-8859-1 latin1\n\tANSI_X3.4-1968   UTF-8 # "
       "why\n",
       "UTF-8"},
      // The first entry that applies wins, and "*" applies to every name.
      {"FOO BAR\n* KOI8-R\nANSI_X3.4-1968 UTF-8\n", "KOI8-R"},
      {"ANSI_X3.4-1968 UTF-8\n* KOI8-R\n", "UTF-8"},
      {"ISO-8859-1 latin1\n", kC},
      {"ansi_x3.4-1968 UTF-8\n", kC},
      {"", kC},
      {"# ANSI_X3.4-1968 UTF-8", kC},
      {std::nullopt, kC},
      // The two words of an entry may stand on different lines.
      {"ANSI_X3.4-1968\nUTF-8\n", "UTF-8"},
      // A lone word at the end ends the reading; the entries before it stay.
      {"ANSI_X3.4-1968 UTF-8\nlonely\n", "UTF-8"},
      // A word is at most 50 bytes.
      {"ANSI_X3.4-1968 " + std::string(60, 'U') + "\n", std::string(50, 'U')},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file ? encode(*c.file) : "no file");
    expect_in_fresh_process(
        [&c] {
          AliasDir dir(c.file);
          setenv("CHARSETALIASDIR", dir.path().c_str(), 1);
          setlocale(LC_ALL, "C");
          return std::string(locale_charset());
        },
        c.want);
  }
}

TEST(LocaleCharset, DirectoryWithTrailingSlash) {
  expect_in_fresh_process(
      [] {
        AliasDir dir("ANSI_X3.4-1968 UTF-8\n");
        setenv("CHARSETALIASDIR", (dir.path() + "/").c_str(), 1);
        setlocale(LC_ALL, "C");
        return std::string(locale_charset());
      },
      "UTF-8");
}

// The table is read on first use only; a later change of the variable has no effect.
TEST(LocaleCharset, TableIsReadOnce) {
  expect_in_fresh_process(
      [] {
        AliasDir first("ANSI_X3.4-1968 KOI8-R\n");
        AliasDir second("ANSI_X3.4-1968 UTF-8\n");
        setlocale(LC_ALL, "C");
        setenv("CHARSETALIASDIR", first.path().c_str(), 1);
        std::string r = locale_charset();
        setenv("CHARSETALIASDIR", second.path().c_str(), 1);
        r += std::string("|") + locale_charset();
        return r;
      },
      "KOI8-R|KOI8-R");
}

// The marks follow the mapped name, while the bytes are still judged by the C locale.
TEST(LocaleCharset, AliasToUtf8ChangesTheMarks) {
  expect_in_fresh_process(
      [] {
        AliasDir dir("ANSI_X3.4-1968 UTF-8\n");
        setenv("CHARSETALIASDIR", dir.path().c_str(), 1);
        setlocale(LC_ALL, "C");
        return std::string(quote("\xc3\xa9'"));
      },
      "\xe2\x80\x98\\303\\251'\xe2\x80\x99");
}

// GB18030 is recognised whatever the case of its name; here the alias table supplies it.
TEST(QuoteCharset, Gb18030InLowerCase) {
  expect_in_fresh_process(
      [] {
        AliasDir dir("ANSI_X3.4-1968 gb18030\n");
        setenv("CHARSETALIASDIR", dir.path().c_str(), 1);
        setlocale(LC_ALL, "C");
        // The closing mark A1 AF inside the name: in the C locale its bytes are not
        // printable, so they are escaped and get no extra backslash.
        std::string r = quote("a");
        r += "|";
        r += quote("x\xa1\xafy");
        return r;
      },
      "\xa1\xae"
      "a\xa1\xaf|\xa1\xae"
      "x\\241\\257y\xa1\xaf");
}

TEST(CStrcasecmp, FoldsAsciiLettersOnly) {
  const struct {
    const char *a;
    const char *b;
    int sign;
  } cases[] = {
      {"UTF-8", "utf-8", 0},
      {"gb18030", "GB18030", 0},
      {"", "", 0},
      {"abc", "ABD", -1},
      {"ABD", "abc", 1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      // Compared after folding: 'z' sorts after '_', although 'Z' sorts before it.
      {"Z", "_", 1},
      // Latin-1 E acute in both cases: not ASCII letters, so not folded.
      {"\xc9", "\xe9", -1},
      {"[", "{", -1},
  };
  for (const auto &c : cases) {
    const int r = c_strcasecmp(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << encode(c.a) << " " << encode(c.b);
  }
}

}  // namespace
