// Quoting of names in messages: the rendering in the C and a UTF-8 locale, the counting
// of bytes that do not fit, the slots, errno, and the marks a message catalog supplies.
#include "quotearg.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "fresh_process.h"

namespace {

// Switches the whole locale for the life of the object and puts the old one back.
class LocaleGuard {
 public:
  explicit LocaleGuard(const char *name) : saved_(setlocale(LC_ALL, nullptr)) {
    ok_ = setlocale(LC_ALL, name) != nullptr;
  }
  LocaleGuard(const LocaleGuard &) = delete;
  LocaleGuard &operator=(const LocaleGuard &) = delete;
  ~LocaleGuard() { setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_;
};

using fresh_process::encode;
using fresh_process::expect_in_fresh_process;

const std::string lq = "\xe2\x80\x98";  // the UTF-8 opening mark
const std::string rq = "\xe2\x80\x99";  // the UTF-8 closing mark

TEST(Quote, RendersInTheCAndAUtf8Locale) {
  const struct {
    std::string in;
    std::string c;
    std::string utf8;
  } cases[] = {
      {"foo", "'foo'", lq + "foo" + rq},
      {"a b", "'a b'", lq + "a b" + rq},
      {"a\nb", "'a\\nb'", lq + "a\\nb" + rq},
      {"\a\b\f\r\t\v", "'\\a\\b\\f\\r\\t\\v'", lq + "\\a\\b\\f\\r\\t\\v" + rq},
      {"it's", "'it\\'s'", lq + "it's" + rq},
      {"a\xff"
       "b",
       "'a\\377b'", lq + "a\\377b" + rq},
      {"", "''", lq + rq},
      {"a\\b", "'a\\\\b'", lq + "a\\\\b" + rq},
      {"\xc3\xa9", "'\\303\\251'", lq + "\xc3\xa9" + rq},
      {"x" + rq + "y", "'x\\342\\200\\231y'", lq + "x\\" + rq + "y" + rq},
      {"\x01", "'\\001'", lq + "\\001" + rq},
      {"\x7f", "'\\177'", lq + "\\177" + rq},
      {"\xe2\x80", "'\\342\\200'", lq + "\\342\\200" + rq},
      // A lead byte followed by a plain one is invalid, not incomplete.
      {"\xe2\x80z", "'\\342\\200z'", lq + "\\342\\200z" + rq},
      // The opening mark, shell metacharacters and the commercial at are copied.
      {"`$(x)|@\"*", "'`$(x)|@\"*'", lq + "`$(x)|@\"*" + rq},
      {lq + "q", "'\\342\\200\\230q'", lq + lq + "q" + rq},
      // A printable character that is not the closing mark keeps no backslash.
      {"\xe2\x82\xac", "'\\342\\202\\254'", lq + "\xe2\x82\xac" + rq},
      // U+0085, a control character in two bytes, is escaped byte by byte.
      {"\xc2\x85", "'\\302\\205'", lq + "\\302\\205" + rq},
  };
  for (const char *locale : {"C", "C.UTF-8"}) {
    LocaleGuard guard(locale);
    ASSERT_TRUE(guard.ok()) << locale;
    for (const auto &c : cases) {
      const std::string &want = strcmp(locale, "C") == 0 ? c.c : c.utf8;
      EXPECT_EQ(quote(c.in.c_str()), want) << locale << " " << encode(c.in);
    }
  }
}

TEST(Quote, StylesAndExplicitSizes) {
  LocaleGuard guard("C");
  ASSERT_TRUE(guard.ok());
  EXPECT_STREQ(quotearg_n_style(0, locale_quoting_style, "it's"), "'it\\'s'");
  // clocale falls back to double quotes, so the apostrophe is plain and " is escaped.
  EXPECT_STREQ(quotearg_n_style(0, clocale_quoting_style, "a\"b'c"), "\"a\\\"b'c\"");
  EXPECT_STREQ(quotearg_n_style(0, literal_quoting_style, "a\n'b"), "a\n'b");
  // A NUL inside an explicit size is escaped like any other control byte.
  EXPECT_EQ(std::string(quote_n_mem(0, "a\0b", 3)), "'a\\000b'");
  EXPECT_EQ(std::string(quote_n_mem(0, "abcdef", 2)), "'ab'");

  LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  EXPECT_EQ(quotearg_n_style(0, clocale_quoting_style, "a\"b"), lq + "a\"b" + rq);
  EXPECT_EQ(std::string(quote_n_mem(0, "\xc3\xa9\0x", 4)), lq + "\xc3\xa9\\000x" + rq);
  // The size cuts a character short: it is incomplete, not invalid.
  EXPECT_EQ(std::string(quote_n_mem(0, "\xc3\xa9", 1)), lq + "\\303" + rq);
}

// Whatever the buffer size, the full length comes back, nothing is stored past the
// size, and what is stored is the start of the full result.
TEST(QuoteBuffer, CountsWhatDoesNotFit) {
  const std::string in = "x" + rq + "y\n\xff\xc3\xa9";
  for (const char *locale : {"C", "C.UTF-8"}) {
    LocaleGuard guard(locale);
    ASSERT_TRUE(guard.ok()) << locale;
    const std::string full = quote(in.c_str());
    EXPECT_EQ(
        quotearg_buffer_restyled(nullptr, 0, in.c_str(), SIZE_MAX, locale_quoting_style,
                                 0, nullptr, nullptr, nullptr),
        full.size());
    for (size_t size = 0; size <= full.size() + 2; size++) {
      std::string buf(full.size() + 8, '#');
      const size_t len =
          quotearg_buffer_restyled(buf.data(), size, in.c_str(), SIZE_MAX,
                                   locale_quoting_style, 0, nullptr, nullptr, nullptr);
      EXPECT_EQ(len, full.size()) << locale << " size " << size;
      const size_t stored = std::min(size, full.size());
      EXPECT_EQ(buf.substr(0, stored), full.substr(0, stored))
          << locale << " size " << size;
      size_t untouched = size;
      if (full.size() < size) {
        EXPECT_EQ(buf[full.size()], '\0') << locale << " size " << size;
        untouched = full.size() + 1;
      }
      EXPECT_EQ(buf.substr(untouched), std::string(buf.size() - untouched, '#'))
          << locale << " size " << size;
    }
  }
}

TEST(QuoteBuffer, ExtraBytesGetABackslash) {
  LocaleGuard guard("C");
  ASSERT_TRUE(guard.ok());
  unsigned int extra[8] = {};
  extra['a' / 32] |= 1u << ('a' % 32);
  extra[':' / 32] |= 1u << (':' % 32);
  char buf[32];
  const size_t len = quotearg_buffer_restyled(
      buf, sizeof buf, "a:b", SIZE_MAX, locale_quoting_style, 0, extra, nullptr, nullptr);
  EXPECT_EQ(std::string(buf, len), "'\\a\\:b'");
}

TEST(QuoteSlots, GrowOnDemandAndKeepTheirBuffers) {
  expect_in_fresh_process(
      [] {
        const std::string a300(300, 'a');
        std::string r;
        const char *first = quote("x");
        r += std::to_string(quotearg_nslots()) + " " +
             std::to_string(quotearg_slot_size(0));
        const char *big = quote(a300.c_str());
        r += "|" + std::to_string(strlen(big)) + " " +
             std::to_string(quotearg_slot_size(0)) + (big != first ? " moved" : " same") +
             (big == "'" + a300 + "'" ? " ok" : " wrong");
        // Later short results reuse the grown buffer.
        const char *small = quote("y");
        r += std::string("|") + (small == big ? "kept " : "new ") +
             std::to_string(quotearg_slot_size(0)) + " " + small;
        const char *one = quote_n(1, "abc");
        r += "|" + std::to_string(quotearg_nslots()) + " " +
             std::to_string(quotearg_slot_size(1)) + " " + one + " " +
             std::to_string(quotearg_slot_size(0));
        quote_n(3, "z");
        r += "|" + std::to_string(quotearg_nslots()) + " " +
             std::to_string(quotearg_slot_size(2)) + " " +
             std::to_string(quotearg_slot_size(3));
        // Slot 0 survived the moves of the array.
        r += std::string("|") + quote("w") + (quote("v") == big ? " kept" : " new");
        return r;
      },
      "1 256|302 303 moved ok|kept 303 'y'|2 6 'abc' 303|4 0 4|'w' kept");
}

// A caller may pass errno and a quoted name to one call; the quoting, which here both
// allocates and meets an invalid byte (mbrtowc sets EILSEQ), must leave errno alone.
TEST(QuoteSlots, KeepErrno) {
  LocaleGuard guard("C.UTF-8");
  ASSERT_TRUE(guard.ok());
  const std::string in = std::string(1000, 'n') + "\xff";
  errno = ENOENT;
  const char *q = quote_n(5, in.c_str());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(strlen(q), 1000 + 4 + 2 * lq.size());
  errno = EBADF;
  quote("\xc3");
  EXPECT_EQ(errno, EBADF);
}

TEST(QuoteDeathTest, CallerErrorsAbort) {
  EXPECT_DEATH(quote_n(-1, "x"), "");
  EXPECT_DEATH(quotearg_n_style(0, custom_quoting_style, "x"), "");
  EXPECT_DEATH(
      quotearg_n_style(0, static_cast<quoting_style>(custom_quoting_style + 1), "x"), "");
  // Styles this program never renders are refused rather than half done.
  EXPECT_DEATH(quotearg_n_style(0, shell_quoting_style, "x"), "");
}

// A translation of the two mark message ids supplies the marks; a closing mark of more
// than one byte is escaped only where it occurs whole.
TEST(QuoteCatalog, TranslatedMarks) {
  if (system("msgfmt --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "msgfmt is missing";
  char dir_template[] = "/tmp/quotearg-mo-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir = dir_template;
  const std::filesystem::path po = dir / "zorbel.po";
  FILE *f = fopen(po.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgid \"`\"\nmsgstr \"<<\"\n\nmsgid \"'\"\nmsgstr \">>\"\n",
      f);
  fclose(f);

  // glibc never consults catalogs in the C locale; C.UTF-8 it does in current versions.
  std::string result;
  for (const char *locale : {"C.UTF-8", "de_DE.UTF-8"}) {
    const std::filesystem::path mo = dir / locale / "LC_MESSAGES" / "zorbel.mo";
    std::filesystem::create_directories(mo.parent_path());
    const std::string cmd = "msgfmt -o '" + mo.string() + "' '" + po.string() + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);

    // A child process, so that the locale and the domain binding of this one stay as
    // they are.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      unsetenv("LANGUAGE");
      if (setlocale(LC_ALL, locale) == nullptr) _exit(2);
      bindtextdomain("zorbel", dir.c_str());
      textdomain("zorbel");
      static const char msgid[] = "`";
      if (gettext(msgid) == msgid) _exit(3);
      std::string out;
      for (const char *in : {"a>>b", "a>", "it's", "x>>>y", "\n"})
        out += quote(in) + std::string("|");
      // The mark must lie wholly within the given size, whatever follows it.
      out += quote_n_mem(0, "a>>", 2);
      if (write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        _exit(4);
      _exit(0);
    }
    close(fds[1]);
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
      got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) {
      result = got;
      break;
    }
    // 2: no such locale; 3: no catalog lookup in it. Try the next one.
    ASSERT_TRUE(WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
        << WEXITSTATUS(status);
  }
  std::filesystem::remove_all(dir);
  if (result.empty()) GTEST_SKIP() << "no locale here looks up message catalogs";
  EXPECT_EQ(result, "<<a\\>>b>>|<<a>>>|<<it's>>|<<x\\>\\>>y>>|<<\\n>>|<<a>>>");
}

}  // namespace
