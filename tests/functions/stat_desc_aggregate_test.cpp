// The statistic behind SUBTOTAL and AGGREGATE called directly: function
// number reduction, the visit of values and arrays, the first error ahead
// of every check, and k's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "functions/aggregate.h"

namespace tabloom::functions {
namespace stat_desc_aggregate_test {
namespace {

using core::CellError;
using core::Value;

Value n(double x) { return Value::number(x); }
Value e(CellError c) { return Value::error(c); }
Value row(std::vector<Value> values) { return Value::from_array(core::Array::from_row(std::move(values))); }

TEST(StatDescAggregateByNumberTest, Cases) {
  struct Case {
    std::uint32_t number;
    std::vector<Value> values;
    std::optional<Value> k;
    Value expected;
  };
  const std::vector<Value> mixed = {n(1), Value::text("a"), Value::boolean(true), Value(), n(2)};
  const Case cases[] = {
      {2, mixed, std::nullopt, n(2)},
      {3, mixed, std::nullopt, n(4)},  // every value but Empty
      {9, mixed, std::nullopt, n(3)},
      {109, mixed, std::nullopt, n(3)},
      {103, mixed, std::nullopt, n(4)},
      {112, mixed, std::nullopt, e(CellError::Value)},
      {0, mixed, std::nullopt, e(CellError::Value)},
      {20, mixed, std::nullopt, e(CellError::Value)},
      {9, {n(1), n(2)}, n(5), n(3)},  // k ignored below 14
      {2, {Value::text("5")}, std::nullopt, n(0)},  // text is not converted
      // Arrays are visited element by element, row by row.
      {9, {row({n(1), n(2)}), n(3)}, std::nullopt, n(6)},
      {5, {row({n(4), Value::text("x"), n(-2)})}, std::nullopt, n(-2)},
      // The first error wins over everything, also a bad number, but the
      // counts: an error is a value that is no number.
      {3, {n(1), e(CellError::Div0), n(2)}, std::nullopt, n(3)},
      {2, {n(1), e(CellError::Div0), n(2)}, std::nullopt, n(2)},
      {3, {row({n(1), e(CellError::Ref)}), e(CellError::NA)}, std::nullopt, n(3)},
      {1, {row({n(1), e(CellError::Ref)}), e(CellError::NA)}, std::nullopt, e(CellError::Ref)},
      {50, {e(CellError::NA)}, std::nullopt, e(CellError::NA)},
      {14, {e(CellError::Div0)}, std::nullopt, e(CellError::Div0)},
      // k: required from 14 on, its first element, converted.
      {14, {n(3), n(1), n(2)}, std::nullopt, e(CellError::Value)},
      {14, {n(3), n(1), n(2)}, row({n(2), n(9)}), n(2)},
      {15, {n(3), n(1), n(2)}, Value::text("3"), n(3)},
      {15, {n(3), n(1), n(2)}, Value::text("x"), e(CellError::Value)},
      {15, {n(3), n(1), n(2)}, e(CellError::NA), e(CellError::NA)},
      {15, {n(3), n(1), n(2)}, Value(), e(CellError::Num)},  // Empty reads 0
      {16, {n(1), n(2), n(3), n(4)}, n(0.5), n(2.5)},
      {18, {n(1), n(2), n(3), n(4)}, n(0.2), n(1)},
      {18, {n(1), n(2), n(3), n(4)}, n(0.1), e(CellError::Num)},
      {17, {n(1), n(2), n(3), n(4)}, n(4.7), n(4)},
      {19, {n(1), n(2), n(3), n(4)}, n(0), e(CellError::Num)},
      // Results over no numbers.
      {1, {}, std::nullopt, e(CellError::Div0)},
      {6, {}, std::nullopt, n(0)},
      {9, {}, std::nullopt, n(0)},
      {13, {n(1), n(2)}, std::nullopt, e(CellError::NA)},
      {13, {n(2), n(1), n(1), n(2)}, std::nullopt, n(2)},
      // Non-finite results and negative zero.
      {9, {n(1e308), n(1e308)}, std::nullopt, e(CellError::Num)},
      {6, {n(-1), n(0)}, std::nullopt, n(0)},
  };
  for (const Case& c : cases) {
    const Value got = aggregate_by_number(c.number, c.values, c.k);
    EXPECT_EQ(got, c.expected) << "function " << c.number;
  }
  // Negative zero becomes 0.
  const Value zero = aggregate_by_number(6, std::vector<Value>{n(-1), n(0)}, std::nullopt);
  ASSERT_TRUE(zero.is_number());
  EXPECT_FALSE(std::signbit(zero.number_value()));
}

}  // namespace
}  // namespace stat_desc_aggregate_test
}  // namespace tabloom::functions
