#include "xstrtol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr uintmax_t kMax = UINTMAX_MAX;
constexpr uintmax_t kSentinel = 0xdeadbeefu;
// Offsets into the input for the end position; two markers for the refused inputs.
constexpr ptrdiff_t kUntouched = -1;  // *ptr must keep what the caller had there
constexpr ptrdiff_t kUnspecified = -2;

constexpr const char *kSizeSuffixes = "bkKmMGTPEZY0";  // -n and -c
constexpr const char *kBlockSuffix = "b";              // the obsolete count
constexpr const char *kNoSuffix = "";                  // --pid, --max-unchanged-stats

struct Case {
  const char *suffixes;
  const char *text;
  strtol_error status;
  uintmax_t value;  // what must be stored; ignored for LONGINT_INVALID
  ptrdiff_t end;
};

constexpr uintmax_t P2(int n) { return uintmax_t{1} << n; }

const Case kCases[] = {
    // Plain numbers, blanks and signs.
    {kSizeSuffixes, "10", LONGINT_OK, 10, 2},
    {kSizeSuffixes, " 10", LONGINT_OK, 10, 3},
    {kSizeSuffixes, "\t\n10", LONGINT_OK, 10, 4},
    {kSizeSuffixes, "+10", LONGINT_OK, 10, 3},
    {kSizeSuffixes, "-10", LONGINT_INVALID, 0, kUntouched},
    {kSizeSuffixes, " -10", LONGINT_INVALID, 0, kUntouched},
    {kSizeSuffixes, "-0", LONGINT_INVALID, 0, kUntouched},
    {kSizeSuffixes, "", LONGINT_INVALID, 0, kUnspecified},
    {kSizeSuffixes, "x", LONGINT_INVALID, 0, kUnspecified},
    {kSizeSuffixes, "+", LONGINT_INVALID, 0, kUnspecified},
    // A blank before a lone suffix: no digits, and the first character is no suffix.
    {kSizeSuffixes, " K", LONGINT_INVALID, 0, kUnspecified},
    // A lone suffix is one unit.
    {kSizeSuffixes, "K", LONGINT_OK, 1024, 1},
    {kSizeSuffixes, "KB", LONGINT_OK, 1000, 2},
    {kSizeSuffixes, "Kx", LONGINT_INVALID_SUFFIX_CHAR, 1024, 1},
    // Multipliers and the second letters.
    {kSizeSuffixes, "2k", LONGINT_OK, 2048, 2},
    {kSizeSuffixes, "2kB", LONGINT_OK, 2000, 3},
    {kSizeSuffixes, "2KiB", LONGINT_OK, 2048, 4},
    {kSizeSuffixes, "2KD", LONGINT_OK, 2000, 3},
    {kSizeSuffixes, "1M", LONGINT_OK, 1048576, 2},
    {kSizeSuffixes, "1MB", LONGINT_OK, 1000000, 3},
    {kSizeSuffixes, "3G", LONGINT_OK, 3 * P2(30), 2},
    {kSizeSuffixes, "3T", LONGINT_OK, 3 * P2(40), 2},
    {kSizeSuffixes, "3P", LONGINT_OK, 3 * P2(50), 2},
    {kSizeSuffixes, "3PB", LONGINT_OK, 3000000000000000, 3},
    {kSizeSuffixes, "1b", LONGINT_OK, 512, 2},
    {kSizeSuffixes, "1bB", LONGINT_OK, 512, 3},
    {kSizeSuffixes, "1bD", LONGINT_OK, 512, 3},
    {kSizeSuffixes, "1biB", LONGINT_OK, 512, 4},
    // "i" without "B" is no second letter: K alone, then trailing text.
    {kSizeSuffixes, "1Ki", LONGINT_INVALID_SUFFIX_CHAR, 1024, 2},
    {kSizeSuffixes, "1KiBx", LONGINT_INVALID_SUFFIX_CHAR, 1024, 4},
    // Letters outside the set: the digits' value, end at the letter.
    {kSizeSuffixes, "1B", LONGINT_INVALID_SUFFIX_CHAR, 1, 1},
    {kSizeSuffixes, "1c", LONGINT_INVALID_SUFFIX_CHAR, 1, 1},
    {kSizeSuffixes, "1w", LONGINT_INVALID_SUFFIX_CHAR, 1, 1},
    {kSizeSuffixes, "1g", LONGINT_INVALID_SUFFIX_CHAR, 1, 1},
    {kSizeSuffixes, "1t", LONGINT_INVALID_SUFFIX_CHAR, 1, 1},
    // Text after the suffix: the scaled value, end after the suffix.
    {kSizeSuffixes, "1KBx", LONGINT_INVALID_SUFFIX_CHAR, 1000, 3},
    {kSizeSuffixes, "1Kx", LONGINT_INVALID_SUFFIX_CHAR, 1024, 2},
    {kSizeSuffixes, "10 ", LONGINT_INVALID_SUFFIX_CHAR, 10, 2},
    {kSizeSuffixes, "0x10", LONGINT_INVALID_SUFFIX_CHAR, 0, 1},
    // The limits of 64 bits.
    {kSizeSuffixes, "18446744073709551615", LONGINT_OK, kMax, 20},
    {kSizeSuffixes, "18446744073709551616", LONGINT_OVERFLOW, kMax, 20},
    {kSizeSuffixes, "99999999999999999999999", LONGINT_OVERFLOW, kMax, 23},
    {kSizeSuffixes, "99999999999999999999K", LONGINT_OVERFLOW, kMax, 21},
    {kSizeSuffixes, "99999999999999999999x", LONGINT_INVALID_SUFFIX_CHAR_WITH_OVERFLOW,
     kMax, 20},
    {kSizeSuffixes, "16E", LONGINT_OVERFLOW, kMax, 3},
    {kSizeSuffixes, "16Ex", LONGINT_INVALID_SUFFIX_CHAR_WITH_OVERFLOW, kMax, 3},
    {kSizeSuffixes, "15E", LONGINT_OK, 15 * P2(60), 3},
    {kSizeSuffixes, "18EB", LONGINT_OK, 18000000000000000000u, 4},
    {kSizeSuffixes, "19EB", LONGINT_OVERFLOW, kMax, 4},
    {kSizeSuffixes, "1Z", LONGINT_OVERFLOW, kMax, 2},
    {kSizeSuffixes, "1Y", LONGINT_OVERFLOW, kMax, 2},
    {kSizeSuffixes, "0Y", LONGINT_OK, 0, 2},
    {kSizeSuffixes, "36028797018963967b", LONGINT_OK, kMax - 511, 18},
    {kSizeSuffixes, "36028797018963968b", LONGINT_OVERFLOW, kMax, 18},

    // Blocks only: no second letters without '0' in the set.
    {kBlockSuffix, "10b", LONGINT_OK, 5120, 3},
    {kBlockSuffix, "b", LONGINT_OK, 512, 1},
    {kBlockSuffix, "10c", LONGINT_INVALID_SUFFIX_CHAR, 10, 2},
    {kBlockSuffix, "10l", LONGINT_INVALID_SUFFIX_CHAR, 10, 2},
    {kBlockSuffix, "10f", LONGINT_INVALID_SUFFIX_CHAR, 10, 2},
    {kBlockSuffix, "10k", LONGINT_INVALID_SUFFIX_CHAR, 10, 2},
    {kBlockSuffix, "10bB", LONGINT_INVALID_SUFFIX_CHAR, 5120, 3},
    {kBlockSuffix, "99999999999999999999b", LONGINT_OVERFLOW, kMax, 21},

    // Digits only.
    {kNoSuffix, "5", LONGINT_OK, 5, 1},
    {kNoSuffix, "5k", LONGINT_INVALID_SUFFIX_CHAR, 5, 1},
    {kNoSuffix, "k", LONGINT_INVALID, 0, kUnspecified},
    {kNoSuffix, "-5", LONGINT_INVALID, 0, kUntouched},

    // No set: whatever follows the number is not looked at.
    {nullptr, "5", LONGINT_OK, 5, 1},
    {nullptr, "5k", LONGINT_OK, 5, 1},
    {nullptr, "5 and more", LONGINT_OK, 5, 1},
    {nullptr, "99999999999999999999zz", LONGINT_OVERFLOW, kMax, 20},
    {nullptr, "k", LONGINT_INVALID, 0, kUnspecified},
    {nullptr, "-5", LONGINT_INVALID, 0, kUntouched},

    // The letters no caller accepts, and a set letter that is no multiplier.
    {"cwgtBx", "3c", LONGINT_OK, 3, 2},
    {"cwgtBx", "3w", LONGINT_OK, 6, 2},
    {"cwgtBx", "3g", LONGINT_OK, 3 * P2(30), 2},
    {"cwgtBx", "3t", LONGINT_OK, 3 * P2(40), 2},
    {"cwgtBx", "3B", LONGINT_OK, 3072, 2},
    {"cwgtBx", "3x", LONGINT_INVALID_SUFFIX_CHAR, 3, 1},
    {"cwgtBx", "3gB", LONGINT_INVALID_SUFFIX_CHAR, 3 * P2(30), 2},
};

std::string Describe(const Case &c) {
  return std::string("set ") +
         (c.suffixes ? '"' + std::string(c.suffixes) + '"' : "null") + ", text \"" +
         c.text + '"';
}

// Runs CONVERT on case C with an end pointer the caller had set, checks the status, the
// stored value and the end position, and returns the stored value.
template <typename T>
T ExpectCase(strtol_error (*convert)(const char *, char **, int, T *, const char *),
             const Case &c) {
  char untouched[] = "caller's";
  char *end = untouched;
  T value = kSentinel;
  EXPECT_EQ(convert(c.text, &end, 10, &value, c.suffixes), c.status);
  EXPECT_EQ(value, c.status == LONGINT_INVALID ? kSentinel : c.value);
  if (c.end == kUntouched) {
    EXPECT_EQ(end, untouched);
  } else if (c.end != kUnspecified) {
    EXPECT_EQ(end - c.text, c.end);
  }
  return value;
}

TEST(Xstrtoumax, CasesTable) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(Describe(c));
    const uintmax_t value = ExpectCase(xstrtoumax, c);

    // Without an end pointer the results are the same.
    uintmax_t value_no_ptr = kSentinel;
    EXPECT_EQ(xstrtoumax(c.text, nullptr, 10, &value_no_ptr, c.suffixes), c.status);
    EXPECT_EQ(value_no_ptr, value);
  }
}

TEST(Xstrtoul, SameResultsAsXstrtoumax) {
  // The expected values are written for 64 bits, which is what unsigned long is here.
  static_assert(std::numeric_limits<unsigned long>::max() == UINTMAX_MAX);
  for (const Case &c : kCases) {
    SCOPED_TRACE(Describe(c));
    ExpectCase(xstrtoul, c);
  }
}

TEST(Xstrtoumax, BaseLimitsAreAccepted) {
  uintmax_t value = kSentinel;
  EXPECT_EQ(xstrtoumax("z", nullptr, 36, &value, nullptr), LONGINT_OK);
  EXPECT_EQ(value, 35u);
  EXPECT_EQ(xstrtoumax("0x10", nullptr, 0, &value, ""), LONGINT_OK);
  EXPECT_EQ(value, 16u);
  // In base 16 'b' is a digit, not the block suffix.
  EXPECT_EQ(xstrtoumax("1b", nullptr, 16, &value, kSizeSuffixes), LONGINT_OK);
  EXPECT_EQ(value, 0x1bu);
}

TEST(XstrtolDeathTest, BadBaseStopsWithTheAssertionText) {
  // Whatever the build type: release builds define NDEBUG.
  constexpr const char *kText =
      "lib/xstrtol\\.cc:[0-9]+: .*Assertion `0 <= strtol_base && strtol_base <= 36' "
      "failed";
  uintmax_t umax;
  unsigned long ul;
  EXPECT_DEATH(xstrtoumax("1", nullptr, 37, &umax, ""), kText);
  EXPECT_DEATH(xstrtoumax("1", nullptr, -1, &umax, ""), kText);
  EXPECT_DEATH(xstrtoul("1", nullptr, 37, &ul, ""), kText);
}

}  // namespace
