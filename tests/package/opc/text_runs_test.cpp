// The text-run watch over inflated XML: taking a step by its last "<" stops
// at the same step, and keeps the same count, as measuring every run.
#include "package/opc/text_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tabloom::package {
namespace text_runs_test {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(TextRunWatch, RunsAtTheLimitPassAndOneMoreFails) {
  struct Case {
    std::vector<std::string> steps;
    std::uint64_t limit;
    int failing_step;  // -1: none
    std::uint64_t run_after;
  };
  const Case cases[] = {
      // A run is every byte between two "<", the tag's own included.
      {{"<a>12<"}, 4, -1, 0},
      {{"<a>123</a>"}, 4, 0, 0},
      {{"1234"}, 4, -1, 4},
      {{"12", "34", "5"}, 4, 2, 0},
      {{"<12", "34<", "56"}, 4, -1, 2},
      {{"", "<", ""}, 0, -1, 0},
      {{"<x", "yz"}, 2, 1, 0},
      {{std::string(100, 'x') + "<"}, 100, -1, 0},
  };
  for (const Case& c : cases) {
    TextRunWatch watch(c.limit);
    int failed = -1;
    for (std::size_t i = 0; i < c.steps.size() && failed < 0; ++i) {
      if (!watch.take(bytes_of(c.steps[i]))) failed = static_cast<int>(i);
    }
    EXPECT_EQ(failed, c.failing_step) << c.steps[0] << " limit " << c.limit;
    if (failed < 0) {
      EXPECT_EQ(watch.run(), c.run_after) << c.steps[0];
    }
  }
}

// Random texts cut into random steps, under random limits: both ways agree
// on every step and on the count after it.
TEST(TextRunWatch, TakingByTheLastBracketAgreesWithMeasuringEveryRun) {
  std::mt19937 rng(7177);
  for (int round = 0; round < 2000; ++round) {
    const std::uint64_t limit = rng() % 3 == 0 ? rng() % 8 : rng() % 400;
    const int density = 1 + static_cast<int>(rng() % 60);
    std::string text(rng() % 3000, 'x');
    for (char& ch : text) ch = static_cast<int>(rng() % 100) < density ? '<' : 'x';
    TextRunWatch fast(limit);
    TextRunWatch plain(limit);
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t step = std::min<std::size_t>(text.size() - pos, rng() % 2 ? rng() % 16 : rng() % 700);
      const std::string part = text.substr(pos, step);
      pos += step;
      const bool a = fast.take(bytes_of(part));
      const bool b = plain.take_each_run(bytes_of(part));
      ASSERT_EQ(a, b) << "round " << round << " at " << pos;
      if (!a) break;
      ASSERT_EQ(fast.run(), plain.run()) << "round " << round << " at " << pos;
    }
  }
}

}  // namespace
}  // namespace text_runs_test
}  // namespace tabloom::package
