// Allocation wrappers: zero sizes are not failures; impossible sizes end the program
// with "memory exhausted".
#include "xalloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "progname.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORN_ASAN 1
#endif

#ifdef VORN_ASAN
// The sanitizer's allocator would report an impossible size instead of returning null
// as the C library does.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

TEST(Xalloc, ZeroSizesDoNotEndTheProgram) {
  free(xmalloc(0));
  void *p = xmalloc(16);
  ASSERT_NE(p, nullptr);
  // The block is freed: a leak checker would report it otherwise.
  EXPECT_EQ(xrealloc(p, 0), nullptr);
}

TEST(Xalloc, ImpossibleSizesEndTheProgram) {
  set_program_name("prog");
  // Products that wrap around to small or zero sizes must be caught before malloc sees
  // them.
  EXPECT_EXIT(xnmalloc(SIZE_MAX / 2 + 1, 2), ::testing::ExitedWithCode(1),
              "^prog: memory exhausted\n$");
  EXPECT_EXIT(xnmalloc(size_t{1} << 32, size_t{1} << 32), ::testing::ExitedWithCode(1),
              "^prog: memory exhausted\n$");
  // A sanitizer may warn about the failed allocation first.
  EXPECT_EXIT(xmalloc(SIZE_MAX), ::testing::ExitedWithCode(1),
              "prog: memory exhausted\n$");
  EXPECT_EXIT(xrealloc(nullptr, SIZE_MAX), ::testing::ExitedWithCode(1),
              "prog: memory exhausted\n$");
}

TEST(Xalloc, CountTimesSizeThatFits) {
  auto *p = static_cast<uint64_t *>(xnmalloc(1000, sizeof(uint64_t)));
  ASSERT_NE(p, nullptr);
  p[999] = 1;
  free(p);
}

}  // namespace
