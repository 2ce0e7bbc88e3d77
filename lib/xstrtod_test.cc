#include "xstrtod.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "c-strtod.h"

namespace {

constexpr double kUnwritten = -42.25;

TEST(Xstrtod, WholeTextWithoutEndPointer) {
  const struct {
    const char *text;
    bool ok;
    double value;  // what *result must hold afterwards, also on failure
  } cases[] = {
      {"1.5", true, 1.5},
      {"0", true, 0.0},
      {"1e3", true, 1000.0},
      {".5", true, 0.5},
      {" 2.5", true, 2.5},
      {"inf", true, HUGE_VAL},
      {"-inf", true, -HUGE_VAL},
      // Underflow to zero is accepted; overflow is not.
      {"1e-999", true, 0.0},
      {"1e999", false, HUGE_VAL},
      {"-1e999", false, -HUGE_VAL},
      // Trailing text, the decimal comma among it, refuses the number but still stores
      // it.
      {"1,5", false, 1.0},
      {"1.5 ", false, 1.5},
      {"", false, 0.0},
      {"abc", false, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + '"');
    double result = kUnwritten;
    EXPECT_EQ(xstrtod(c.text, nullptr, &result, c_strtod), c.ok);
    EXPECT_EQ(result, c.value);
  }
}

TEST(Xstrtod, NanSucceeds) {
  // Refusing NaN is left to the caller's range test.
  double result = kUnwritten;
  EXPECT_TRUE(xstrtod("nan", nullptr, &result, c_strtod));
  EXPECT_TRUE(std::isnan(result));
}

TEST(Xstrtod, StaleErrnoDoesNotFailAConversion) {
  double result = kUnwritten;
  errno = ERANGE;
  EXPECT_TRUE(xstrtod("7", nullptr, &result, c_strtod));
  EXPECT_EQ(result, 7.0);
}

TEST(Xstrtod, EndPointerAllowsTrailingText) {
  const struct {
    const char *text;
    bool ok;
    double value;
    ptrdiff_t end;
  } cases[] = {
      {"1.5xyz", true, 1.5, 3},
      {"2", true, 2.0, 1},
      {"abc", false, 0.0, 0},
      {"1e999x", false, HUGE_VAL, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + '"');
    double result = kUnwritten;
    const char *end = nullptr;
    EXPECT_EQ(xstrtod(c.text, &end, &result, c_strtod), c.ok);
    EXPECT_EQ(result, c.value);
    EXPECT_EQ(end - c.text, c.end);
  }
}

// Runs with a German numeric locale (decimal comma) and puts the process locale back.
class CStrtodInGerman : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = setlocale(LC_ALL, nullptr);
    if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
      GTEST_SKIP() << "locale de_DE.UTF-8 is not available (localedef -i de_DE -f UTF-8 "
                      "de_DE.UTF-8)";
    numeric_ = setlocale(LC_NUMERIC, nullptr);
    // Make sure the locale really reads the comma, or the test proves nothing.
    ASSERT_EQ(strtod("1,5", nullptr), 1.5);
  }
  void TearDown() override { setlocale(LC_ALL, saved_.c_str()); }

  std::string saved_;
  std::string numeric_;
};

TEST_F(CStrtodInGerman, ReadsThePointNotTheComma) {
  const struct {
    const char *text;
    double value;
    ptrdiff_t end;
  } cases[] = {
      {"1.5", 1.5, 3},
      {"1,5", 1.0, 1},
      {"-0.25e2", -25.0, 7},
      {"x", 0.0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + '"');
    char *end = nullptr;
    EXPECT_EQ(c_strtod(c.text, &end), c.value);
    EXPECT_EQ(end - c.text, c.end);
    EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), numeric_);
    // The locale is back in force, not only in name.
    EXPECT_EQ(strtod("1,5", nullptr), 1.5);
  }
}

TEST_F(CStrtodInGerman, KeepsTheConversionsErrno) {
  errno = 0;
  EXPECT_EQ(c_strtod("1e999", nullptr), HUGE_VAL);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), numeric_);

  errno = 0;
  EXPECT_EQ(c_strtod("2.5", nullptr), 2.5);
  EXPECT_EQ(errno, 0);
}

TEST_F(CStrtodInGerman, XstrtodRefusesTheDecimalComma) {
  double result = kUnwritten;
  EXPECT_TRUE(xstrtod("1.5", nullptr, &result, c_strtod));
  EXPECT_EQ(result, 1.5);
  EXPECT_FALSE(xstrtod("1,5", nullptr, &result, c_strtod));
  EXPECT_EQ(result, 1.0);
}

}  // namespace
