// Every strategy against one model: generated inputs run through a regular file, a pipe
// and a regular file presumed to be a pipe must all write the same bytes as a plain
// computation of the wanted part, and end at the same read position.
#include <gtest/gtest.h>

#include <random>

#include "strategy_check.h"

namespace {

using strategy_check::compare_strategies;
using strategy_check::Mode;

// std::mt19937_64 yields the same sequence everywhere; the standard distributions do
// not, so values are drawn with plain arithmetic.
class Rng {
 public:
  explicit Rng(uint64_t seed) : engine_(seed) {}
  uint64_t below(uint64_t n) { return engine_() % n; }
  bool one_in(uint64_t n) { return below(n) == 0; }

 private:
  std::mt19937_64 engine_;
};

std::string generate_content(Rng &rng) {
  size_t size;
  switch (rng.below(3)) {
    case 0: size = rng.below(17); break;
    // Around the 1024-byte read and block size, where buffers fill up or split.
    case 1: size = 1024 * (1 + rng.below(5)) + rng.below(7) - 3; break;
    default: size = rng.below(6000); break;
  }
  // Newlines per thousand bytes: from none (one endless line) to nothing but newlines.
  constexpr uint64_t densities[] = {0, 1, 20, 125, 500, 1000};
  const uint64_t per_mille = densities[rng.below(std::size(densities))];
  std::string s(size, '\0');
  for (char &c : s) {
    if (rng.below(1000) < per_mille)
      c = '\n';
    else if (rng.one_in(20))
      c = '\0';
    else if (rng.one_in(20))
      c = static_cast<char>(rng.below(256));
    else
      c = static_cast<char>('a' + rng.below(26));
  }
  if (!s.empty()) {
    switch (rng.below(3)) {
      case 0: s.back() = '\n'; break;
      case 1: s.back() = s.back() == '\n' ? 'z' : s.back(); break;
      default: break;
    }
  }
  return s;
}

std::vector<uintmax_t> pick_counts(Rng &rng, const std::string &content, Mode mode) {
  const uintmax_t newlines =
      static_cast<uintmax_t>(std::count(content.begin(), content.end(), '\n'));
  uintmax_t units = content.size();
  if (mode.lines)
    units = mode.from_start || content.empty() || content.back() == '\n' ? newlines
                                                                         : newlines + 1;
  std::vector<uintmax_t> candidates = {
      0,     1,         2,           3 + rng.below(20),
      units, units + 1, units + 2,   1023,
      1024,  1025,      UINTMAX_MAX, static_cast<uintmax_t>(INTMAX_MAX) + 1};
  if (units > 0) candidates.push_back(units - 1);
  if (units > 1) candidates.push_back(rng.below(units));
  // Skipping bytes of a regular file is one seek, and a seek far beyond the largest file
  // the file system allows fails fatally: from-start byte counts stay small or go above
  // the largest offset, where bytes are skipped by reading.
  if (!(mode.from_start && !mode.lines)) candidates.push_back(INTMAX_MAX);
  std::vector<uintmax_t> counts;
  for (int i = 0; i < 4; i++) counts.push_back(candidates[rng.below(candidates.size())]);
  return counts;
}

std::string mode_name(const testing::TestParamInfo<Mode> &info) {
  return std::string(info.param.lines ? "Lines" : "Bytes") +
         (info.param.from_start ? "FromStart" : "FromEnd");
}

class Differential : public testing::TestWithParam<Mode> {};

TEST_P(Differential, EveryInputKindAgreesWithTheModel) {
  const Mode mode = GetParam();
  constexpr uint64_t seed = 20261220;
  Rng rng(seed + (mode.lines ? 1 : 0) + (mode.from_start ? 2 : 0));
  strategy_check::Temp_dir dir;
  const std::string path = dir.file("input");
  strategy_check::Output_capture capture;

  for (int input = 0; input < 750; input++) {
    const std::string content = generate_content(rng);
    strategy_check::write_file(path, content);
    size_t chunk =
        strategy_check::chunk_sizes[rng.below(std::size(strategy_check::chunk_sizes))];
    // Tiny writes cost a system call each: a large input gets at most about a hundred.
    if (chunk != 0 && content.size() / chunk > 100) chunk = content.size() / 100 + 1;
    for (const uintmax_t count : pick_counts(rng, content, mode)) {
      const std::string difference =
          compare_strategies(capture, path, content, count, mode, chunk);
      ASSERT_EQ(difference, "") << "input #" << input << " of seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Strategies, Differential,
                         testing::Values(Mode{true, false}, Mode{true, true},
                                         Mode{false, false}, Mode{false, true}),
                         mode_name);

// The model itself, on the cases that define it: a wrong model would let every
// strategy agree on a wrong answer.
TEST(DifferentialModel, MatchesHandWorkedCases) {
  const struct {
    const char *content;
    uintmax_t count;
    Mode mode;
    const char *want;
  } cases[] = {
      {"x\ny\nz", 1, {true, false}, "z"},     {"x\ny\nz", 2, {true, false}, "y\nz"},
      {"x\ny\nz\n", 1, {true, false}, "z\n"}, {"x\ny\n", 5, {true, false}, "x\ny\n"},
      {"x\ny\n", 0, {true, false}, ""},       {"x\ny\n", 2, {true, true}, ""},
      {"x\ny", 1, {true, true}, "y"},         {"x\ny", 2, {true, true}, ""},
      {"x\ny", 0, {true, true}, "x\ny"},      {"hello", 2, {false, false}, "lo"},
      {"hello", 9, {false, false}, "hello"},  {"hello", 2, {false, true}, "llo"},
      {"hello", 5, {false, true}, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(strategy_check::model(c.content, c.count, c.mode), c.want)
        << c.content << " count " << c.count;
}

}  // namespace
