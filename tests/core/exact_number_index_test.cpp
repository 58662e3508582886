// The number positions an array answers from its exact index against a walk
// of its values: random columns with duplicates, -0 beside 0, values close
// together and far apart, texts and blanks between them, and searches for
// numbers present and absent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/value.h"

namespace tabloom::core {
namespace exact_number_index_test {
namespace {

std::vector<std::uint32_t> walked_positions(const std::vector<Value>& values, double x) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].is_number() && values[i].number_value() == x) out.push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

// One of a small pool (many duplicates), a wide spread, or a neighbour of a
// pool value one unit in the last place away.
double random_number(std::mt19937& rng) {
  static const double kPool[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1e300, -1e-300, 3.0, 1.5, 42.0};
  switch (rng() % 4) {
    case 0: return kPool[rng() % std::size(kPool)];
    case 1: return std::nextafter(kPool[rng() % std::size(kPool)], 1e308);
    case 2: return static_cast<double>(rng() % 1000) * 3 + 1;
    default: return std::ldexp(static_cast<double>(rng() % 100000), static_cast<int>(rng() % 80) - 40);
  }
}

TEST(ExactNumberIndexTest, PositionsMatchAWalkOfTheValues) {
  std::mt19937 rng(4321);
  for (int round = 0; round < 40; ++round) {
    const std::size_t n = 64 + rng() % 3000;
    std::vector<Value> values;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned kind = rng() % 10;
      if (kind == 0) {
        values.push_back(Value::text("t"));
      } else if (kind == 1) {
        values.push_back(Value());
      } else {
        values.push_back(Value::number(random_number(rng)));
      }
    }
    const Array array = Array::from_column(values);
    (void)array.number_positions(0.0);  // the first search only counts
    std::vector<double> probes;
    for (int i = 0; i < 200; ++i) probes.push_back(random_number(rng));
    for (int i = 0; i < 50; ++i) {
      const Value& v = values[rng() % n];
      probes.push_back(v.is_number() ? v.number_value() : 7.0);
    }
    for (double x : probes) {
      const std::optional<std::span<const std::uint32_t>> got = array.number_positions(x);
      ASSERT_TRUE(got.has_value());
      const std::vector<std::uint32_t> found(got->begin(), got->end());
      EXPECT_EQ(found, walked_positions(values, x)) << "round " << round << " x " << x;
    }
  }
}

TEST(ExactNumberIndexTest, ManyDistinctNumbersAreEachFoundOnce) {
  // More distinct numbers than the smallest table holds, each twice.
  std::vector<Value> values;
  for (int i = 0; i < 5000; ++i) values.push_back(Value::number(i * 3 + 1));
  for (int i = 0; i < 5000; ++i) values.push_back(Value::number(i * 3 + 1));
  const Array array = Array::from_column(values);
  (void)array.number_positions(1.0);
  for (int i = 0; i < 5000; ++i) {
    const std::optional<std::span<const std::uint32_t>> at = array.number_positions(i * 3 + 1);
    ASSERT_TRUE(at.has_value());
    ASSERT_EQ(at->size(), 2u) << i;
    EXPECT_EQ((*at)[0], static_cast<std::uint32_t>(i));
    EXPECT_EQ((*at)[1], static_cast<std::uint32_t>(i + 5000));
    EXPECT_TRUE(array.number_positions(i * 3 + 2)->empty());
  }
}

}  // namespace
}  // namespace exact_number_index_test
}  // namespace tabloom::core
