// Matching option words: abbreviations, synonyms, ambiguity, and the report of a failed
// match.
#include "argmatch.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "progname.h"
#include "test_support.h"

namespace {

const char *const follow_words[] = {"descriptor", "name", nullptr};
const int follow_values[] = {2, 1};

const char *values_of(const int *v) { return reinterpret_cast<const char *>(v); }

TEST(Argmatch, FollowWords) {
  const struct {
    const char *arg;
    ptrdiff_t want;
  } cases[] = {
      {"name", 1},   {"n", 1},    {"na", 1},     {"descriptor", 0},
      {"d", 0},      {"desc", 0}, {"", -2},      {"Name", -1},
      {"names", -1}, {"x", -1},   {"nam e", -1}, {"descriptorx", -1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(argmatch(c.arg, follow_words, values_of(follow_values), sizeof(int)),
              c.want)
        << "'" << c.arg << "'";
  }
}

TEST(Argmatch, TieBreaks) {
  const char *const longer_first[] = {"names", "name", nullptr};
  const int distinct[] = {1, 2};
  // The full word wins over an earlier word it abbreviates.
  EXPECT_EQ(argmatch("name", longer_first, values_of(distinct), sizeof(int)), 1);
  EXPECT_EQ(argmatch("nam", longer_first, values_of(distinct), sizeof(int)), -2);

  const char *const three[] = {"alpha", "alps", "also", nullptr};
  const int all_same[] = {7, 7, 7};
  const int last_differs[] = {7, 7, 8};
  const int middle_differs[] = {7, 8, 7};
  // Synonyms: the first abbreviated word is the answer.
  EXPECT_EQ(argmatch("al", three, values_of(all_same), sizeof(int)), 0);
  EXPECT_EQ(argmatch("al", three, values_of(last_differs), sizeof(int)), -2);
  EXPECT_EQ(argmatch("al", three, values_of(middle_differs), sizeof(int)), -2);
  EXPECT_EQ(argmatch("alp", three, values_of(last_differs), sizeof(int)), 0);
  // Without values no two words are synonyms.
  EXPECT_EQ(argmatch("al", three, nullptr, 0), -2);
  EXPECT_EQ(argmatch("als", three, nullptr, 0), 2);
  EXPECT_EQ(argmatch("alpha", three, nullptr, 0), 0);
  // Values are compared over all their bytes.
  const char bytes[] = {'a', 'b', 'a', 'c', 'a', 'b'};
  EXPECT_EQ(argmatch("al", three, bytes, 2), -2);
  EXPECT_EQ(argmatch("alp", three, bytes, 2), -2);
  const char *const empty[] = {nullptr};
  EXPECT_EQ(argmatch("", empty, nullptr, 0), -1);
}

class ArgmatchReport : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_name_ = program_name;
    set_program_name("vorn");
    saved_locale_ = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  }
  void TearDown() override {
    program_name = saved_name_;
    setlocale(LC_ALL, saved_locale_.c_str());
  }

  // Runs FN with standard error sent to a temporary file; returns what was written.
  template <typename Fn>
  static std::string stderr_of(Fn fn) {
    Capture err(STDERR_FILENO);
    fn();
    return err.finish();
  }

 private:
  const char *saved_name_ = nullptr;
  std::string saved_locale_;
};

TEST_F(ArgmatchReport, ListsSynonymsOnOneLineOnlyWhenAdjacent) {
  const char *const words[] = {"a", "b", "c", "d", nullptr};
  const int values[] = {1, 1, 2, 1};
  EXPECT_EQ(stderr_of([&] { argmatch_valid(words, values_of(values), sizeof(int)); }),
            "Valid arguments are:\n  - 'a', 'b'\n  - 'c'\n  - 'd'\n");
  EXPECT_EQ(stderr_of([&] { argmatch_valid(words, nullptr, 0); }),
            "Valid arguments are:\n  - 'a'\n  - 'b'\n  - 'c'\n  - 'd'\n");
}

int exit_calls;
void counting_exit() { exit_calls++; }

// With an exit function that returns, the failure is reported and -1 comes back; a
// success reports nothing and does not call it.
TEST_F(ArgmatchReport, ReportsAndCallsTheExitFunction) {
  exit_calls = 0;
  ptrdiff_t res = 0;
  EXPECT_EQ(stderr_of([&] {
              res = __xargmatch_internal("--follow", "", follow_words,
                                         values_of(follow_values), sizeof(int),
                                         counting_exit);
            }),
            "vorn: ambiguous argument '' for '--follow'\n"
            "Valid arguments are:\n  - 'descriptor'\n  - 'name'\n");
  EXPECT_EQ(res, -1);
  EXPECT_EQ(exit_calls, 1);

  EXPECT_EQ(stderr_of([&] {
              res = __xargmatch_internal("--follow", "na", follow_words,
                                         values_of(follow_values), sizeof(int),
                                         counting_exit);
            }),
            "");
  EXPECT_EQ(res, 1);
  EXPECT_EQ(exit_calls, 1);

  // The value and the option name are both quoted, in different slots.
  EXPECT_EQ(stderr_of([&] { argmatch_invalid("--it's", "a\nb", -1); }),
            "vorn: invalid argument 'a\\nb' for '--it\\'s'\n");
}

// Every byte of TEXT matched literally by an extended regular expression.
std::string ere_literal(const std::string &text) {
  std::string out;
  for (const char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

TEST_F(ArgmatchReport, DieEndsWithTheUsageHint) {
  const std::string want =
      "vorn: invalid argument 'x' for '--follow'\n"
      "Valid arguments are:\n"
      "  - 'descriptor'\n"
      "  - 'name'\n"
      "Try 'vorn --help' for more information.\n";
  EXPECT_EXIT(__xargmatch_internal("--follow", "x", follow_words,
                                   values_of(follow_values), sizeof(int), argmatch_die),
              ::testing::ExitedWithCode(1), "^" + ere_literal(want) + "$");
}

}  // namespace
