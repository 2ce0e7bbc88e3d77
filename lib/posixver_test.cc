/*
 * Runs posix2_version with the variable unset and then with a table of values. The fixture saves
 * the variable before each test and puts it back afterwards, so a test may change it freely.
 */
#include "posixver.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "config.h"

namespace {

// Sets or unsets _POSIX2_VERSION for one test and restores what the process had.
class Posix2Version : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, since the text getenv points to may not survive the later setenv
    // calls.
    if (const char *v = getenv(kName)) saved_ = v;
  }
  void TearDown() override {
    // No saved value means the variable was unset, which is restored as such and not as an empty
    // string.
    if (saved_)
      setenv(kName, saved_->c_str(), 1);
    else
      unsetenv(kName);
  }

  static constexpr const char *kName = "_POSIX2_VERSION";
  std::optional<std::string> saved_;
};

TEST_F(Posix2Version, UnsetGivesTheBuildDefault) {
  unsetenv(kName);
  EXPECT_EQ(posix2_version(), DEFAULT_POSIX2_VERSION);
}

TEST_F(Posix2Version, EnvironmentValues) {
  const struct {
    const char *value;
    int expected;
  } cases[] = {
      {"200112", 200112},
      {"200809", 200809},
      {" 200112", 200112},
      {"+200112", 200112},
      {"-5", -5},
      {"0", 0},
      // Not a whole number: the default stays.
      {"", DEFAULT_POSIX2_VERSION},
      {"200112x", DEFAULT_POSIX2_VERSION},
      {"123x", DEFAULT_POSIX2_VERSION},
      {"200112 ", DEFAULT_POSIX2_VERSION},
      {" ", DEFAULT_POSIX2_VERSION},
      {"x", DEFAULT_POSIX2_VERSION},
      // Saturated by the conversion, then clamped to int.
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("_POSIX2_VERSION=\"") + c.value + '"');
    // A failed setenv would leave the previous row's value in place, so the test stops here.
    ASSERT_EQ(setenv(kName, c.value, 1), 0);
    EXPECT_EQ(posix2_version(), c.expected);
  }
}

}  // namespace
