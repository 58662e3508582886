// Binomial coefficients against Pascal's triangle, through the COMBIN and
// COMBINA registry rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "functions/registry.h"

namespace tabloom::functions {
namespace math_combinatorics_test {
namespace {

using core::Value;

Value call(std::string_view name, double a, double b) {
  BasicEvalContext context;
  const FunctionArg args[] = {FunctionArg::from_number(a), FunctionArg::from_number(b)};
  const FunctionSpec* spec = lookup_function(name);
  EXPECT_NE(spec, nullptr) << name;
  return spec == nullptr ? Value() : spec->invoke(args, context);
}

// Every coefficient below 2^53 is the exact integer; larger ones are within
// a relative 1e-15 of it.
TEST(MathCombinatoricsTest, CombinMatchesPascalsTriangle) {
  constexpr std::size_t kRows = 68;  // C(67, 33) still fits in 64 bits
  std::vector<std::vector<std::uint64_t>> pascal(kRows);
  for (std::size_t n = 0; n < kRows; ++n) {
    pascal[n].assign(n + 1, 1);
    for (std::size_t k = 1; k < n; ++k) pascal[n][k] = pascal[n - 1][k - 1] + pascal[n - 1][k];
  }
  for (std::size_t n = 0; n < kRows; ++n) {
    for (std::size_t k = 0; k <= n; ++k) {
      const std::uint64_t exact = pascal[n][k];
      const Value got = call("COMBIN", static_cast<double>(n), static_cast<double>(k));
      ASSERT_TRUE(got.is_number()) << n << "," << k;
      if (exact < (std::uint64_t{1} << 53)) {
        EXPECT_EQ(got.number_value(), static_cast<double>(exact)) << "COMBIN(" << n << "," << k << ")";
      } else {
        EXPECT_NEAR(got.number_value() / static_cast<double>(exact), 1.0, 1e-15) << n << "," << k;
      }
    }
  }
  // COMBINA(n, k) is C(n + k - 1, k).
  EXPECT_EQ(call("COMBINA", 30, 27), Value::number(static_cast<double>(pascal[56][27])));
}

}  // namespace
}  // namespace math_combinatorics_test
}  // namespace tabloom::functions
