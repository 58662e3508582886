// Coercions of values to numbers, booleans, texts and scalars.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/date.h"
#include "core/value.h"

namespace tabloom::core {
namespace coerce_test {
namespace {

// Puts each kind of value through one coercion at a time and compares the result, which is either
// a plain value or a CellError. The helpers here build the array inputs: one row, no cells at all,
// or arrays wrapped in arrays. They serve a rule the number, boolean and text conversions share:
// an array counts as its first element, followed down through nesting, and an array without cells
// counts as an empty value. to_scalar differs in going down one level only.
Value row(std::vector<Value> values) { return Value::from_array(Array::from_row(std::move(values))); }
Value empty_array() { return Value::from_array(Array::unchecked(0, 0, {})); }

// An array nested `depth` levels deep around `inner`.
Value nested(Value inner, int depth) {
  // Each pass wraps the result in one more array, so depth 0 returns the value unchanged.
  for (int i = 0; i < depth; ++i) inner = Value::from_array(Array::from_value(std::move(inner)));
  return inner;
}

// An empty value is 0 but empty text is an error, and the boolean TRUE is 1 while the text "TRUE"
// is an error. The 50,000 nested levels are there because code that recursed once per level could
// run out of stack.
TEST(Coerce, ToNumber) {
  const double jan2 = *date_to_serial(DateSystem::D1900, 2024, 1, 2);
  const struct {
    Value value;
    CellResult<double> expected;
  } cases[] = {
      {Value(), 0.0},
      {Value::number(2.5), 2.5},
      {Value::boolean(true), 1.0},
      {Value::boolean(false), 0.0},
      {Value::error(CellError::Div0), CellError::Div0},
      {Value::text("abc"), CellError::Value},
      {Value::text(""), CellError::Value},
      {Value::text("TRUE"), CellError::Value},
      {Value::text("1e400"), CellError::Value},
      {Value::text("50%"), 0.5},
      {Value::text(" 1,234 "), 1234.0},
      {Value::text("12:00"), 0.5},
      {Value::text("1/2/2024"), jan2},
      {Value::text("0 1/2"), 0.5},
      {Value::text("($5)"), -5.0},
      {Value::text("0 inf/1"), std::numeric_limits<double>::infinity()},
      {row({Value::text("7"), Value::number(8)}), 7.0},
      {row({Value::error(CellError::NA)}), CellError::NA},
      {empty_array(), 0.0},
      {nested(Value::boolean(true), 50'000), 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.value.kind()));
    EXPECT_EQ(c.value.to_number(), c.expected);
  }
  // NaN is not equal to itself, so this case cannot go in the table and is tested by isnan.
  EXPECT_TRUE(std::isnan(Value::text("nan:00").to_number().value()));
}

// The same text gives a different serial in each system: 1 January 1904 is day 0 in one and 1462
// in the other. The last date lies before the 1904 system begins and gives an error.
TEST(Coerce, ToNumberUsesTheDateSystem) {
  const Value typed = Value::text("1/1/1904");
  EXPECT_EQ(typed.to_number_in(DateSystem::D1904), CellResult<double>(0.0));
  EXPECT_EQ(typed.to_number_in(DateSystem::D1900), CellResult<double>(1462.0));
  EXPECT_EQ(Value::text("2/29/1900").to_number_in(DateSystem::D1904), CellResult<double>(CellError::Value));
}

// Any number other than 0 is true, 0.5 and -1 included. Text must be exactly TRUE or FALSE in any
// case: surrounding spaces are not trimmed, as they are for numbers, and the text "1" is refused.
TEST(Coerce, ToBool) {
  const struct {
    Value value;
    CellResult<bool> expected;
  } cases[] = {
      {Value(), false},
      {Value::number(0.5), true},
      {Value::number(0), false},
      {Value::number(-1), true},
      {Value::boolean(true), true},
      {Value::error(CellError::Ref), CellError::Ref},
      {Value::text("tRuE"), true},
      {Value::text("FALSE"), false},
      {Value::text(" TRUE"), CellError::Value},
      {Value::text("1"), CellError::Value},
      {Value::text("yes"), CellError::Value},
      {row({Value::number(0), Value::number(1)}), false},
      {empty_array(), false},
      {nested(Value::text("true"), 3), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.to_bool(), c.expected);
}

// The two conversions part on errors. display_text passes the error on as an error, while to_text
// has no error result: it writes the code of a bare error, such as #REF!, and gives empty text for
// an error found inside an array.
TEST(Coerce, DisplayAndText) {
  const struct {
    Value value;
    CellResult<std::string> display;
    std::string text;
  } cases[] = {
      {Value(), std::string(), ""},
      {Value::number(0.1 + 0.2), std::string("0.3"), "0.3"},
      {Value::number(-1.5e20), std::string("-1.5E+20"), "-1.5E+20"},
      {Value::text(" as typed "), std::string(" as typed "), " as typed "},
      {Value::boolean(true), std::string("TRUE"), "TRUE"},
      {Value::boolean(false), std::string("FALSE"), "FALSE"},
      {Value::error(CellError::Ref), CellError::Ref, "#REF!"},
      {Value::error(CellError::GettingData), CellError::GettingData, "#GETTING_DATA"},
      {row({Value::error(CellError::Ref)}), CellError::Ref, ""},
      {row({Value::number(42), Value::text("x")}), std::string("42"), "42"},
      {empty_array(), std::string(), ""},
      {nested(Value::error(CellError::NA), 4), CellError::NA, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.display_text(), c.display);
    EXPECT_EQ(c.value.to_text(), c.text);
  }
}

TEST(Coerce, ToScalar) {
  EXPECT_EQ(Value::number(3).to_scalar(), Value::number(3));
  EXPECT_EQ(Value::text("t").to_scalar(), Value::text("t"));
  EXPECT_EQ(Value::error(CellError::NA).to_scalar(), Value::error(CellError::NA));
  EXPECT_EQ(Value().to_scalar(), Value());
  EXPECT_EQ(row({Value::text("first"), Value::number(2)}).to_scalar(), Value::text("first"));
  EXPECT_EQ(empty_array().to_scalar(), Value());
  // Only one level is taken: a nested first element comes back as an array.
  Value inner = nested(Value::number(9), 1);
  // Two wrappings around 9 lose one, which leaves the same value as a single wrapping.
  EXPECT_EQ(nested(Value::number(9), 2).to_scalar(), inner);
}

}  // namespace
}  // namespace coerce_test
}  // namespace tabloom::core
