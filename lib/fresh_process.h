// Running a test body in a newly started copy of the test binary, for modules that keep
// state for the life of a process (the quoting slots, the charset alias table).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace fresh_process {

// Letters and digits as they are, every other byte as %XX: readable in a failure
// message and free of regular-expression metacharacters.
inline std::string encode(const std::string &s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (('a' <= c && c <= 'z') || ('A' <= c && c <= 'Z') || ('0' <= c && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Runs BODY in a newly started copy of this test binary, so that what a module keeps for
// the life of a process starts from scratch, and expects BODY to return EXPECTED.
inline void expect_in_fresh_process(const std::function<std::string()> &body,
                                    const std::string &expected) {
  const std::string saved_style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style re-executes the binary instead of forking the current state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        fputs(encode(body()).c_str(), stderr);
        fflush(stderr);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "^" + encode(expected) + "$");
  GTEST_FLAG_SET(death_test_style, saved_style.c_str());
}

}  // namespace fresh_process
