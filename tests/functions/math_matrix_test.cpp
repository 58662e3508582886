// The matrix rows at their size limits and on large matrices, called
// through the registry with array arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "functions/registry.h"

namespace tabloom::functions {
namespace math_matrix_test {
namespace {

using core::CellError;
using core::Value;

FunctionArg matrix_arg(std::size_t rows, std::size_t cols, double (*element)(std::size_t, std::size_t)) {
  std::vector<Value> values;
  values.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) values.push_back(Value::number(element(i, j)));
  }
  return FunctionArg::from_array(*core::Array::create(rows, cols, std::move(values)));
}

Value call(std::string_view name, std::vector<FunctionArg> args) {
  BasicEvalContext context;
  const FunctionSpec* spec = lookup_function(name);
  EXPECT_NE(spec, nullptr) << name;
  return spec == nullptr ? Value() : spec->invoke(args, context);
}

double ones(std::size_t, std::size_t) { return 1.0; }

TEST(MathMatrixTest, MmultRefusesResultsAndWorkBeyondTheLimits) {
  // 3,163 x 3,163 = 10,004,569 result cells.
  EXPECT_EQ(call("MMULT", {matrix_arg(3163, 1, ones), matrix_arg(1, 3163, ones)}), Value::error(CellError::Num));
  // 9,998,244 result cells of 201 multiplications each: 2,009,646,044 in all.
  EXPECT_EQ(call("MMULT", {matrix_arg(3162, 201, ones), matrix_arg(201, 3162, ones)}),
            Value::error(CellError::Num));
}

TEST(MathMatrixTest, SquareFunctionsStopAt2000Rows) {
  const FunctionArg too_big = matrix_arg(2001, 2001, ones);
  EXPECT_EQ(call("MDETERM", {too_big}), Value::error(CellError::Num));
  EXPECT_EQ(call("MINVERSE", {too_big}), Value::error(CellError::Num));
  EXPECT_EQ(call("MDETERM", {matrix_arg(2000, 2000, ones)}), Value::number(0));
}

// A well-conditioned matrix: a dominant diagonal over small integers.
double dominant(std::size_t i, std::size_t j) {
  return i == j ? 400.0 : static_cast<double>((i * 7 + j * 13) % 11) - 5.0;
}

TEST(MathMatrixTest, InverseOfALargeMatrixMultipliesBackToTheIdentity) {
  constexpr std::size_t n = 150;
  const FunctionArg a = matrix_arg(n, n, dominant);
  const Value inverse = call("MINVERSE", {a});
  ASSERT_TRUE(inverse.is_array());
  const Value product = call("MMULT", {a, FunctionArg::from_array(inverse.array_value())});
  ASSERT_TRUE(product.is_array());
  const core::Array& p = product.array_value();
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      ASSERT_TRUE(p.get(i, j)->is_number());
      worst = std::max(worst, std::fabs(p.get(i, j)->number_value() - (i == j ? 1.0 : 0.0)));
    }
  }
  EXPECT_LT(worst, 1e-13);
}

double upper_triangular(std::size_t i, std::size_t j) {
  if (j < i) return 0.0;
  return i == j ? (i % 2 == 0 ? 2.0 : 0.5) : 3.0;
}

TEST(MathMatrixTest, DeterminantOfALargeTriangularMatrix) {
  // The diagonal alternates 2 and 0.5, so the determinant is exactly 1; a
  // row swap of the lower-left zeros would show as a sign change.
  EXPECT_EQ(call("MDETERM", {matrix_arg(300, 300, upper_triangular)}), Value::number(1));
  EXPECT_EQ(call("MDETERM", {matrix_arg(301, 301, upper_triangular)}), Value::number(2));
}

}  // namespace
}  // namespace math_matrix_test
}  // namespace tabloom::functions
