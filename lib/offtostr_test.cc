/*
 * Checks the decimal text of off_t values, both extremes included, and where it ends in the
 * buffer.
 */
#include "offtostr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(Offtostr, RendersDecimalRightAligned) {
  const struct {
    off_t value;
    const char *text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-5, "-5"},
      {1024, "1024"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto &c : cases) {
    char buf[INT_BUFSIZE_BOUND_OFF_T];
    // Filler other than NUL, so the terminator that strlen finds must come from offtostr.
    memset(buf, 'x', sizeof buf);
    const char *s = offtostr(c.value, buf);
    EXPECT_STREQ(s, c.text);
    // The terminating NUL is always the last byte of the buffer.
    EXPECT_EQ(s + strlen(s), buf + sizeof buf - 1);
  }
}
