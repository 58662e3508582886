// Argument readers, number collectors, result builders, the TAKE/DROP
// window, array sizes and decimal rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "functions/args.h"

namespace tabloom::functions {
namespace args_test {
namespace {

using core::CellError;
using core::Value;

FunctionArg direct(Value v) { return FunctionArg::from_value(std::move(v)); }
// The second member marks the value as read through a reference. Blanks, texts and logical values
// are treated differently depending on it.
FunctionArg by_ref(Value v) { return FunctionArg{std::move(v), true}; }
Value column(std::vector<Value> values) { return Value::from_array(core::Array::from_column(std::move(values))); }

TEST(ArgsTest, OmittedArgumentsArePresentButNotProvided) {
  // Position 1 is a blank typed in the call, position 2 a blank reached by reference, and
  // positions from 3 on do not exist; the checks below keep these three cases apart.
  const std::vector<FunctionArg> args = {direct(Value::number(1)), direct(Value()), by_ref(Value())};
  EXPECT_NE(provided_arg(args, 0), nullptr);
  EXPECT_EQ(provided_arg(args, 1), nullptr);  // omitted
  EXPECT_NE(provided_arg(args, 2), nullptr);  // a blank cell by reference
  EXPECT_EQ(provided_arg(args, 3), nullptr);  // absent
  // An omitted argument reads as 0 or FALSE; the fallback is for an argument that is absent
  // altogether, as the next line shows.
  EXPECT_EQ(number_arg_or(args, 1, 7).value(), 0.0);
  EXPECT_EQ(number_arg_or(args, 5, 7).value(), 7.0);
  EXPECT_EQ(bool_arg_or(args, 1, true).value(), false);
  EXPECT_EQ(bool_arg_or(args, 3, true).value(), true);
  EXPECT_EQ(required_arg(args, 3).error(), CellError::Value);
  // The result points into the argument list itself, so it is valid only while that vector lives
  // and is not resized.
  EXPECT_EQ(required_arg(args, 2).value(), &args[2]);
  EXPECT_EQ(number_arg(args, 3).error(), CellError::Value);
  EXPECT_EQ(text_arg(args, 4).error(), CellError::Value);
}

TEST(ArgsTest, CoercionsWorkOnTheScalar) {
  // The four cells differ, so reading 4 proves that the top left one stands for the whole grid.
  const Value grid = Value::from_array(*core::Array::create(
      2, 2, {Value::number(4), Value::number(5), Value::number(6), Value::number(7)}));
  const std::vector<FunctionArg> args = {
      direct(grid),           direct(Value::text(" 1e3 ")), direct(Value::text("x")),
      direct(Value::boolean(true)), direct(Value::error(CellError::NA)), direct(Value::number(2.5)),
      direct(Value::text("tRuE")),
  };
  EXPECT_EQ(number_arg(args, 0).value(), 4.0);
  EXPECT_EQ(number_arg(args, 1).value(), 1000.0);
  EXPECT_EQ(number_arg(args, 2).error(), CellError::Value);
  EXPECT_EQ(number_arg(args, 3).value(), 1.0);
  EXPECT_EQ(number_arg(args, 4).error(), CellError::NA);
  EXPECT_EQ(text_arg(args, 5).value(), "2.5");
  EXPECT_EQ(text_arg(args, 3).value(), "TRUE");
  EXPECT_EQ(text_arg(args, 4).error(), CellError::NA);
  EXPECT_EQ(bool_arg(args, 6).value(), true);
  EXPECT_EQ(bool_arg(args, 2).error(), CellError::Value);
  // 2.5 is cut to 2, where rounding halves away from zero would give 3.
  EXPECT_EQ(integer_arg(args, 5).value(), 2);
  EXPECT_EQ(arg_scalar(args[0]), Value::number(4));
}

TEST(ArgsTest, NumberToInteger) {
  // 2^53 is the last value accepted. Doubles above it are 2 apart, so 2^53 + 2 is the very next
  // one and is already refused.
  EXPECT_EQ(number_to_integer(9007199254740992.0).value(), 9007199254740992LL);
  EXPECT_EQ(number_to_integer(9007199254740994.0).error(), CellError::Num);
  // The fraction is cut toward zero; rounding down would give -3.
  EXPECT_EQ(number_to_integer(-2.7).value(), -2);
  EXPECT_EQ(number_to_integer(std::nan("")).error(), CellError::Num);
  EXPECT_EQ(number_to_integer(-std::numeric_limits<double>::infinity()).error(), CellError::Num);
}

TEST(ArgsTest, CollectNumbersTellsTypedFromReferencedValues) {
  const Value range = column({Value::number(1), Value::text("x"), Value::boolean(true)});
  const std::vector<FunctionArg> args = {direct(Value::boolean(true)), direct(Value::text("3")), by_ref(range)};
  // The typed TRUE and "3" are converted to 1 and 3, while the range gives just its number 1. The
  // second collector also takes the range's text as 0 and its TRUE as 1.
  EXPECT_EQ(collect_numbers(args).value(), (std::vector<double>{1, 3, 1}));
  EXPECT_EQ(collect_numbers_a(args).value(), (std::vector<double>{1, 3, 1, 0, 1}));
  const std::vector<FunctionArg> typed_x = {direct(Value::number(1)), direct(Value::text("x"))};
  // A typed text that is no number fails the whole collection in both collectors, whereas the same
  // text by reference is skipped or read as 0.
  EXPECT_EQ(collect_numbers(typed_x).error(), CellError::Value);
  EXPECT_EQ(collect_numbers_a(typed_x).error(), CellError::Value);
  const std::vector<FunctionArg> referenced = {by_ref(Value::text("x")), by_ref(Value::boolean(true)),
                                               by_ref(Value()), direct(Value())};
  EXPECT_EQ(collect_numbers(referenced).value(), std::vector<double>{});
  // The two entries are the text as 0 and TRUE as 1. Blanks add nothing, whether referenced or
  // omitted.
  EXPECT_EQ(collect_numbers_a(referenced).value(), (std::vector<double>{0, 1}));
  const std::vector<FunctionArg> with_error = {
      direct(Value::number(1)), by_ref(column({Value::number(2), Value::error(CellError::Div0)})),
      direct(Value::error(CellError::NA))};
  // Arguments are read left to right and arrays in order, so the #DIV/0! in the column is met
  // before the typed #N/A.
  EXPECT_EQ(collect_numbers(with_error).error(), CellError::Div0);
  EXPECT_EQ(collect_numbers_of_value(Value::text("2")).value(), std::vector<double>{2});
  EXPECT_EQ(collect_numbers_of_value(Value()).value(), std::vector<double>{});
  // Flattening keeps errors as ordinary values: 1, 2, #DIV/0! and #N/A make four.
  EXPECT_EQ(flatten_arg_values(with_error).size(), 4u);
}

TEST(ArgsTest, ValueAsArraySharesArrays) {
  const Value range = column({Value::number(1), Value::number(2)});
  const ArrayArg shared = value_as_array(range);
  // Comparing addresses, not contents, shows that the array is borrowed and not copied, so range
  // has to outlive shared.
  EXPECT_EQ(&*shared, &range.array_value());
  // A single value becomes a 1 by 1 array. An error is wrapped like any other value and does not
  // make the call fail.
  const ArrayArg single = value_as_array(Value::error(CellError::NA));
  EXPECT_EQ(single->rows(), 1u);
  EXPECT_EQ(*single->get(0, 0), Value::error(CellError::NA));
}

TEST(ResultsTest, NumbersTextsAndArrays) {
  EXPECT_EQ(finish_function_result(number_result(-0.0)), Value::number(0));
  // -0.0 and 0.0 compare equal as doubles, so only the sign bit can show that the negative zero
  // was turned into a plain one.
  EXPECT_FALSE(std::signbit(finish_function_result(number_result(-0.0)).number_value()));
  EXPECT_EQ(finish_function_result(number_result(std::numeric_limits<double>::infinity())), Value::error(CellError::Num));
  EXPECT_EQ(finish_function_result(number_result(std::nan(""))), Value::error(CellError::Num));
  EXPECT_EQ(finish_function_result(CellError::Div0), Value::error(CellError::Div0));
  EXPECT_EQ(finish_function_result(Value::number(-0.0)).number_value(), 0.0);
  EXPECT_EQ(finish_function_result(text_result(std::string(32767, 'a'))).kind(), core::ValueKind::Text);
  EXPECT_EQ(finish_function_result(text_result(std::string(32768, 'a'))), Value::error(CellError::Value));
  // Each character here takes two UTF-16 units, so 16,384 of them are one unit over the limit of
  // 32,767. Counting code points would let the text through.
  std::string astral;
  for (int i = 0; i < 16384; ++i) astral += "\xF0\x9F\x98\x80";  // 32,768 UTF-16 units
  EXPECT_EQ(finish_function_result(text_result(astral)), Value::error(CellError::Value));
  std::string bmp;
  for (int i = 0; i < 32767; ++i) bmp += "\xE2\x82\xAC";  // 32,767 units in 98,301 bytes
  EXPECT_EQ(finish_function_result(text_result(bmp)).kind(), core::ValueKind::Text);
  // The size is judged before the values are counted: an empty list for 5000 by 2001 cells gives
  // #NUM!, not the #CALC! of a wrong count.
  EXPECT_EQ(array_result(5000, 2001, {}).error(), CellError::Num);
  EXPECT_EQ(array_result(0, 3, {}).error(), CellError::Calc);
  EXPECT_EQ(array_result(1, 2, {Value::number(1)}).error(), CellError::Calc);
  EXPECT_TRUE(array_result(1, 2, {Value::number(1), Value::number(2)}).value().is_array());
  // The number of cells does not fit std::size_t, so this size must be refused whatever a plain
  // multiplication would give.
  EXPECT_EQ(array_result(std::numeric_limits<std::size_t>::max(), 2, {}).error(), CellError::Num);
}

TEST(ResultsTest, CheckedArraySize) {
  using Size = std::pair<std::size_t, std::size_t>;
  // Sizes are cut to whole numbers first, so 3.9 becomes 3 and 0.5 becomes 0, which is below the
  // least size of 1.
  EXPECT_EQ(checked_array_size(3.9, 2).value(), (Size{3, 2}));
  EXPECT_EQ(checked_array_size(0.5, 2).error(), CellError::Value);
  EXPECT_EQ(checked_array_size(2, std::nan("")).error(), CellError::Value);
  EXPECT_EQ(checked_array_size(std::numeric_limits<double>::infinity(), 1).error(), CellError::Value);
  // A grid of 1,048,576 rows by 16,384 columns is the most allowed; each of these two sizes is one
  // past an edge.
  EXPECT_EQ(checked_array_size(1048577, 1).error(), CellError::Num);
  EXPECT_EQ(checked_array_size(1, 16385).error(), CellError::Num);
  // Both sides are well within the grid, but 3163 * 3163 is 10,004,569 cells and is refused, while
  // 3162 * 3162 is 9,998,244 and passes.
  EXPECT_EQ(checked_array_size(3163, 3163).error(), CellError::Num);
  EXPECT_EQ(checked_array_size(3162, 3162).value(), (Size{3162, 3162}));
}

TEST(TakeDropTest, Windows) {
  struct Case {
    bool take;
    std::vector<FunctionArg> args;
    std::optional<TakeDropWindow> window;  // none: the error below
    CellError error = CellError::Null;
  };
  // The window is worked out from the 10 rows and 3 columns passed to the call, so a blank can
  // stand in for the array.
  const FunctionArg array = direct(Value());
  const auto n = [](double x) { return FunctionArg::from_number(x); };
  // A window is first row, end row, first column, end column, with the ends left out. Taking -2 of
  // 10 rows gives 8 to 10, and dropping -1 gives 0 to 9. An omitted count keeps the whole side,
  // but a typed 0 takes nothing and is an error. In the last case the empty row count is reported
  // before the error in the column count is read.
  const Case cases[] = {
      {true, {array, n(2)}, TakeDropWindow{0, 2, 0, 3}},
      {true, {array, n(-2)}, TakeDropWindow{8, 10, 0, 3}},
      {true, {array, n(99)}, TakeDropWindow{0, 10, 0, 3}},
      {true, {array, n(0)}, std::nullopt, CellError::Calc},
      {true, {array, direct(Value()), n(1)}, TakeDropWindow{0, 10, 0, 1}},
      {true, {array, n(2.9), n(-1.5)}, TakeDropWindow{0, 2, 2, 3}},
      {false, {array, n(3)}, TakeDropWindow{3, 10, 0, 3}},
      {false, {array, n(-1), n(1)}, TakeDropWindow{0, 9, 1, 3}},
      {false, {array, n(10)}, std::nullopt, CellError::Calc},
      {false, {array, n(0)}, TakeDropWindow{0, 10, 0, 3}},
      {true, {array, direct(Value::text("x"))}, std::nullopt, CellError::Value},
      {true, {array, n(1e16)}, std::nullopt, CellError::Num},
      {true, {array, n(0), direct(Value::error(CellError::NA))}, std::nullopt, CellError::Calc},
  };
  for (const Case& c : cases) {
    auto got = take_drop_window(10, 3, c.args, c.take);
    if (c.window) {
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(got.value(), *c.window);
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error(), c.error);
    }
  }
}

TEST(RoundingTest, RoundDecimal) {
  struct Case {
    double x;
    int digits;
    double expected;
  };
  // Halves go away from zero, judged on the number's 15-digit decimal form. The double nearest
  // 1.005 lies slightly below it, yet 2 places give 1.01. Places far beyond a double's range leave
  // the number as it is.
  const Case cases[] = {
      {2.5, 0, 3},      {-2.5, 0, -3},    {1.005, 2, 1.01}, {0.5, 0, 1},         {999.5, 0, 1000},
      {1234.5678, -2, 1200}, {0.04, 0, 0}, {2.675, 2, 2.68}, {15, -1, 20},       {4, -1, 0},
      {-1234.5678, 2, -1234.57}, {1e300, 1000, 1e300}, {0.1 + 0.2, 15, 0.3}, {123.456, 400, 123.456},
      {5e-324, 400, 5e-324}, {9.99999999999999e307, -308, 1e308},
  };
  for (const Case& c : cases) EXPECT_EQ(round_decimal(c.x, c.digits), c.expected) << c.x << " to " << c.digits;
  EXPECT_EQ(round_decimal(0.0, 2), 0.0);
  EXPECT_TRUE(std::isinf(round_decimal(std::numeric_limits<double>::infinity(), 2)));
  EXPECT_EQ(round_decimal(1.5, 1000), round_decimal(1.5, 400));
}

// The arithmetic shortcut gives what rounding the 15-digit text gives, over
// numbers of every size near and far from halves, and both give the cases
// above.
TEST(RoundingTest, RoundDecimalAgreesWithRoundingTheText) {
  // The fixed seed makes a failure repeatable with the same standard library; the distributions
  // may turn the same bits into other numbers elsewhere.
  std::mt19937_64 random(20261229);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-16, 17);
  std::uniform_int_distribution<int> places(-18, 18);
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    double x = unit(random) * std::pow(10.0, exponent(random));
    // Every fourth: a number that is a half (or nearly) at some place.
    if (i % 4 == 0) {
      const double scale = std::pow(10.0, places(random) % 8);
      // With x = 3.7 and scale 10 this gives (37 + 0.5) / 10 = 3.75, a half at the first decimal
      // place.
      x = (std::floor(x * scale) + 0.5) / scale;
      // Half of these numbers are then moved by one double, in turn toward zero and away from it,
      // to test the nearest neighbours of a half.
      if (i % 8 == 0) x = std::nextafter(x, i % 16 == 0 ? 0.0 : 1e300);
    }
    // Every number built as a half has an even i and so turns negative here; the list after the
    // loop supplies positive halves.
    if (i % 2 == 0) x = -x;
    const int digits = places(random);
    ASSERT_EQ(round_decimal(x, digits), round_decimal_by_text(x, digits)) << std::hexfloat << x << " to " << digits;
    ++compared;
  }
  for (double x : {0.5, 1.5, 2.675, 1.005, 99999999999999.5, 999999999999999.0, 9.999999999999995, 0.125}) {
    for (int digits = -3; digits <= 16; ++digits) EXPECT_EQ(round_decimal(x, digits), round_decimal_by_text(x, digits));
  }
  EXPECT_EQ(compared, 200000);
}

TEST(RoundingTest, SignificantDigits) {
  EXPECT_EQ(round_to_significant_digits(123456, 2), 120000);
  // 0.125 and 0.375 are exact doubles, so these are true ties, and they go to the even digit: 0.12
  // and 0.38. round_decimal would take the first one up to 0.13.
  EXPECT_EQ(round_to_significant_digits(0.125, 2), 0.12);
  EXPECT_EQ(round_to_significant_digits(0.375, 2), 0.38);
  // Asking for 0 digits gives the same result as asking for 1.
  EXPECT_EQ(round_to_significant_digits(987, 0), 1000);
  EXPECT_EQ(round_to_significant_digits(987, 1), 1000);
  EXPECT_EQ(round_to_significant_digits(0.1 + 0.2, 15), 0.3);
  EXPECT_EQ(round_to_significant_digits(0.0, 3), 0.0);
}

TEST(RandomTest, Sequence) {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  // Each call advances state through the reference, so these two checks depend on their order.
  EXPECT_DOUBLE_EQ(next_random_from(state), 0.052790873358508184);
  EXPECT_DOUBLE_EQ(next_random_from(state), 0.33112028100185353);
  BasicEvalContext ctx;
  // A newly made context starts from a fixed state, so its first number is known in advance.
  EXPECT_DOUBLE_EQ(ctx.next_random(), 0.7186738571089615);
}

}  // namespace
}  // namespace args_test
}  // namespace tabloom::functions
