// The statistic behind SUBTOTAL and AGGREGATE: every function number over
// one data set, the visit of mixed values, errors, k, and the edge cases of
// the order statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "functions/aggregate.h"

namespace tabloom::functions {
namespace aggregate_test {
namespace {

using core::CellError;
using core::Value;

Value n(double x) { return Value::number(x); }
Value e(CellError err) { return Value::error(err); }

std::vector<Value> numbers(std::initializer_list<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.push_back(n(x));
  return out;
}

// A k left at its default reaches aggregate_by_number as an empty optional, which is a different
// case from a k that is present but unusable.
Value agg(std::uint32_t number, const std::vector<Value>& values, std::optional<Value> k = std::nullopt) {
  return aggregate_by_number(number, values, k);
}

TEST(AggregateTest, EveryFunctionNumberOverOneDataSet) {
  // Sorted: 1 1 2 3 4 5 6 9; sum 31; squared deviations from 3.875 add to 52.875.
  const std::vector<Value> data = numbers({3, 1, 4, 1, 5, 9, 2, 6});
  struct Case {
    std::uint32_t number;
    std::optional<Value> k;
    double expected;
  };
  // For function 17, k = 1 lands at position 0.25 * 7 = 1.75 counted from 0, between the values 1
  // and 2, which gives 1.75. Function 19 counts from 1 over n + 1 places: 0.25 * 9 = 2.25 lies
  // between the second value 1 and the third value 2, hence 1.25, and k = 3 gives position 6.75
  // and 5.75. Numbers 101 and 109 must give what 1 and 9 give.
  const Case cases[] = {
      {1, {}, 3.875},
      {2, {}, 8},
      {3, {}, 8},
      {4, {}, 9},
      {5, {}, 1},
      {6, {}, 6480},
      {7, {}, std::sqrt(52.875 / 7)},
      {8, {}, std::sqrt(52.875 / 8)},
      {9, {}, 31},
      {10, {}, 52.875 / 7},
      {11, {}, 52.875 / 8},
      {12, {}, 3.5},
      {13, {}, 1},
      {14, n(2), 6},
      {15, n(3), 2},
      {16, n(0.5), 3.5},
      {17, n(1), 1.75},
      {18, n(0.2), 1},
      {19, n(1), 1.25},
      {19, n(3), 5.75},
      {109, {}, 31},
      {101, {}, 3.875},
  };
  for (const Case& c : cases) {
    const Value v = agg(c.number, data, c.k);
    // The assertion ends the test on an error value, so number_value is read from a number alone.
    ASSERT_TRUE(v.is_number()) << c.number;
    EXPECT_DOUBLE_EQ(v.number_value(), c.expected) << c.number;
  }
}

TEST(AggregateTest, VisitOfMixedValues) {
  const std::vector<Value> mixed = {n(1), Value::text("a"), Value::boolean(true), Value(), n(2)};
  // Function 2 counts the two numbers, function 3 counts all five values but the blank, and the
  // sum leaves TRUE out: 1 + 2 = 3.
  EXPECT_EQ(agg(2, mixed), n(2));
  EXPECT_EQ(agg(3, mixed), n(4));
  EXPECT_EQ(agg(9, mixed), n(3));
  // Arrays are visited element by element.
  const std::vector<Value> nested = {
      Value::from_array(*core::Array::create(1, 3, {n(4), Value::text("x"), n(6)})), n(10)};
  // 4 and 6 come from the array and 10 from beside it. The text "x" adds nothing to the sum but
  // does count for function 3 on the next line.
  EXPECT_EQ(agg(9, nested), n(20));
  EXPECT_EQ(agg(3, nested), n(4));
  // The first error in visit order is the result for every function number
  // but the counts, which take an error as a value that is no number, as
  // COUNT and COUNTA do.
  const std::vector<Value> errors = {n(1), e(CellError::Div0), n(2), e(CellError::NA)};
  // k = 1 goes to every number, so that 14 to 19 cannot fail for want of a k and hide which error
  // was found first.
  for (std::uint32_t f = 1; f <= 19; ++f) {
    const Value expected = f == 2 ? n(2) : f == 3 ? n(4) : e(CellError::Div0);
    EXPECT_EQ(agg(f, errors, n(1)), expected) << f;
  }
  const std::vector<Value> in_array = {
      n(1), Value::from_array(*core::Array::create(1, 2, {n(2), e(CellError::Ref)})), e(CellError::NA)};
  EXPECT_EQ(agg(3, in_array), n(4));
  EXPECT_EQ(agg(2, in_array), n(2));
  // The #REF! inside the array is met before the #N/A after it, so arrays are opened in place and
  // not put off to the end.
  EXPECT_EQ(agg(9, in_array), e(CellError::Ref));
  // The error wins over a bad function number and a missing k.
  EXPECT_EQ(agg(50, errors), e(CellError::Div0));
  EXPECT_EQ(agg(14, errors), e(CellError::Div0));
}

TEST(AggregateTest, FunctionNumbersAndK) {
  const std::vector<Value> data = numbers({3, 1, 2});
  // The accepted numbers are 1 to 19 and 101 to 111; the four values tried here sit just outside
  // those ranges.
  EXPECT_EQ(agg(0, data), e(CellError::Value));
  EXPECT_EQ(agg(20, data), e(CellError::Value));
  EXPECT_EQ(agg(100, data), e(CellError::Value));
  EXPECT_EQ(agg(112, data), e(CellError::Value));
  // A usable k is given, so the refusal is about the number 114 itself: the order statistics have
  // no form above 100.
  EXPECT_EQ(agg(114, data, n(1)), e(CellError::Value));
  EXPECT_EQ(agg(14, data), e(CellError::Value));
  EXPECT_EQ(agg(9, data, n(99)), n(6));
  // An array k stands for its first element, here 2, and the second largest of 3, 1, 2 is 2.
  EXPECT_EQ(agg(14, data, Value::from_array(*core::Array::create(1, 2, {n(2), n(1)}))), n(2));
  EXPECT_EQ(agg(14, data, Value::text("1")), n(3));
  EXPECT_EQ(agg(14, data, Value::text("x")), e(CellError::Value));
  EXPECT_EQ(agg(14, data, e(CellError::Name)), e(CellError::Name));
  EXPECT_EQ(agg(14, data, n(1.2)), n(2));  // k rounded up
  EXPECT_EQ(agg(14, data, n(0)), e(CellError::Num));
  EXPECT_EQ(agg(15, data, n(4)), e(CellError::Num));
}

TEST(AggregateTest, EmptyAndSmallLists) {
  // The list has no number but one value that is not blank, so function 3 gives 1 where function 2
  // gives 0. Averages and deviations have nothing to divide by, and the product is 0, not the 1 of
  // an empty product.
  const std::vector<Value> none = {Value::text("a"), Value()};
  EXPECT_EQ(agg(1, none), e(CellError::Div0));
  EXPECT_EQ(agg(2, none), n(0));
  EXPECT_EQ(agg(3, none), n(1));
  EXPECT_EQ(agg(4, none), n(0));
  EXPECT_EQ(agg(5, none), n(0));
  EXPECT_EQ(agg(6, none), n(0));
  EXPECT_EQ(agg(7, none), e(CellError::Div0));
  EXPECT_EQ(agg(8, none), e(CellError::Div0));
  EXPECT_EQ(agg(9, none), n(0));
  EXPECT_EQ(agg(12, none), e(CellError::Num));
  EXPECT_EQ(agg(13, none), e(CellError::NA));
  EXPECT_EQ(agg(14, none, n(1)), e(CellError::Num));
  EXPECT_EQ(agg(16, none, n(0.5)), e(CellError::Num));
  const std::vector<Value> one = numbers({5});
  // The sample forms 7 and 10 divide by n - 1, which is 0 for one value; the population forms 8
  // and 11 divide by n and give 0.
  EXPECT_EQ(agg(7, one), e(CellError::Div0));
  EXPECT_EQ(agg(8, one), n(0));
  EXPECT_EQ(agg(10, one), e(CellError::Div0));
  EXPECT_EQ(agg(11, one), n(0));
  EXPECT_EQ(agg(7, numbers({2, 2, 2})), n(0));
  EXPECT_EQ(agg(6, numbers({1e200, 1e200})), e(CellError::Num));  // overflow
}

TEST(AggregateTest, OrderStatistics) {
  // The list is deliberately out of order, since each function has to sort for itself and the last
  // check needs an order that sorting would change.
  const std::vector<double> four = {4, 1, 3, 2};
  EXPECT_EQ(median(four).value(), 2.5);
  EXPECT_EQ(median(std::vector<double>{7, 1, 3}).value(), 3);
  // Adding the two middle values first would overflow to infinity, so the mean of the pair has to
  // be formed without their plain sum.
  EXPECT_EQ(median(std::vector<double>{1.7e308, 1.7e308}).value(), 1.7e308);
  EXPECT_EQ(median(std::vector<double>{-1.7e308, -1.7e308}).value(), -1.7e308);
  EXPECT_EQ(kth_order_statistic(std::vector<double>{3, 1, 2}, 1.2, true).value(), 2);
  EXPECT_EQ(kth_order_statistic(std::vector<double>{3, 1, 2}, 3, true).value(), 1);
  EXPECT_EQ(kth_order_statistic(std::vector<double>{3, 1, 2}, 4, true).error(), CellError::Num);
  // The inclusive position is p * (n - 1) from 0: 0.5 * 3 = 1.5, halfway between 2 and 3.
  EXPECT_EQ(percentile_inclusive(four, 0.5).value(), 2.5);
  EXPECT_EQ(percentile_inclusive(four, 1.0).value(), 4);
  EXPECT_EQ(percentile_inclusive(four, 0.0).value(), 1);
  EXPECT_EQ(percentile_inclusive(four, 1.01).error(), CellError::Num);
  // The exclusive position is p * (n + 1) from 1 and must stay within 1 to n. 0.2 * 5 = 1 is the
  // first value, while 0.1 gives 0.5 and 0.81 gives 4.05, both outside.
  EXPECT_EQ(percentile_exclusive(four, 0.2).value(), 1);
  EXPECT_EQ(percentile_exclusive(four, 0.1).error(), CellError::Num);
  EXPECT_EQ(percentile_exclusive(four, 0.8).value(), 4);
  EXPECT_EQ(percentile_exclusive(four, 0.81).error(), CellError::Num);
  EXPECT_EQ(quartile_inclusive(four, 4.7).value(), 4);
  EXPECT_EQ(quartile_inclusive(four, -0.5).value(), 1);  // truncated to 0
  EXPECT_EQ(quartile_inclusive(four, 5).error(), CellError::Num);
  EXPECT_EQ(quartile_exclusive(four, 0).error(), CellError::Num);
  EXPECT_EQ(quartile_exclusive(four, 4).error(), CellError::Num);
  EXPECT_EQ(quartile_exclusive(four, 2).value(), 2.5);
  // Positions count from 0: 20 + 0.25 * (30 - 20) = 22.5. At 2.5 there is no next value to blend
  // with, so the last one stands, and 3 is past the end.
  EXPECT_DOUBLE_EQ(value_at_position(std::vector<double>{10, 20, 30}, 1.25).value(), 22.5);
  EXPECT_EQ(value_at_position(std::vector<double>{10, 20, 30}, 2.5).value(), 30);
  EXPECT_EQ(value_at_position(std::vector<double>{10, 20, 30}, 3).error(), CellError::Num);
  // The caller's list is never reordered.
  EXPECT_EQ(four, (std::vector<double>{4, 1, 3, 2}));
}

TEST(AggregateTest, Modes) {
  EXPECT_EQ(mode_single(std::vector<double>{1, 2, 3}).error(), CellError::NA);
  EXPECT_EQ(mode_single(std::vector<double>{1, 2, 2, 1}).value(), 1);
  EXPECT_EQ(modes(std::vector<double>{1, 2, 2, 1, 3}), (std::vector<double>{1, 2}));
  EXPECT_EQ(mode_single(std::vector<double>{5, 0.0, -0.0, 5, 5}).value(), 5);
  // The two zeros are one value that occurs twice. Told apart by sign, neither would repeat and
  // the list of modes would be empty.
  EXPECT_EQ(modes(std::vector<double>{-0.0, 0.0}).size(), 1u);
  // Many distinct values: one repeat decides, in linear time.
  std::vector<double> many;
  for (int i = 0; i < 30000; ++i) many.push_back(i);
  many.push_back(12345);
  EXPECT_EQ(mode_single(many).value(), 12345);
}

}  // namespace
}  // namespace aggregate_test
}  // namespace tabloom::functions
