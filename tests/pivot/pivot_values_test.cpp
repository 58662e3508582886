// Pivot value aggregation: the summary functions over mixed inputs, the
// percent rule with its totals, and the number format of value cells.
#include "pivot/internal/pivot_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/show_value.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {
namespace pivot_values_test {
namespace {

using core::CellError;
using core::Value;
using model::PivotFunc;
using model::PivotShowAs;
using test_support::show;

// Checks how pivot value cells are computed and formatted, with a table of cases in each test. For
// the summary functions, values are folded one at a time into a ValueAccumulator, and the function
// is chosen only when finish_accumulator turns that state into a result. Results are compared as
// the text show gives, so numbers and error values share one expected column. The percent and
// format tests call their functions directly, without an accumulator.
ValueAccumulator collect(const std::vector<Value>& values) {
  ValueAccumulator acc;
  for (const Value& v : values) accumulate(acc, v);
  return acc;
}

TEST(PivotValues, SummaryFunctions) {
  // Three numbers among a text, an empty value and a boolean. Count takes all but the empty one,
  // giving 5, while the numeric functions see only 2, 4 and 9; a boolean counted as 1 would make
  // the sum 16 instead of 15.
  const std::vector<Value> mixed = {Value::number(2), Value::text("x"),     Value(),
                                    Value::number(4), Value::boolean(true), Value::number(9)};
  const double mean = (2.0 + 4 + 9) / 3;
  // The mean is 5, so this is 9 + 1 + 16 = 26. Var divides it by 2 (one less than the count) and
  // VarP by 3.
  const double ss = (2 - mean) * (2 - mean) + (4 - mean) * (4 - mean) + (9 - mean) * (9 - mean);
  struct Case {
    PivotFunc func;
    std::vector<Value> values;
    std::string expected;
  };
  // The negative pair shows that Max must not start from 0. A single number leaves Var a divisor
  // of 0, hence #DIV/0!, whereas VarP divides by 1 and gives 0.
  const Case cases[] = {
      {PivotFunc::Sum, mixed, show(Value::number(15))},
      {PivotFunc::Count, mixed, show(Value::number(5))},
      {PivotFunc::CountNumbers, mixed, show(Value::number(3))},
      {PivotFunc::Average, mixed, show(Value::number(5))},
      {PivotFunc::Max, mixed, show(Value::number(9))},
      {PivotFunc::Min, mixed, show(Value::number(2))},
      {PivotFunc::Product, mixed, show(Value::number(72))},
      {PivotFunc::Var, mixed, show(Value::number(ss / 2))},
      {PivotFunc::VarP, mixed, show(Value::number(ss / 3))},
      {PivotFunc::StdDev, mixed, show(Value::number(std::sqrt(ss / 2)))},
      {PivotFunc::StdDevP, mixed, show(Value::number(std::sqrt(ss / 3)))},
      {PivotFunc::Max, {Value::number(-3), Value::number(-7)}, show(Value::number(-3))},
      // Without numbers: Average #DIV/0!, Max/Min/Product 0, Sum 0.
      {PivotFunc::Average, {Value::text("a")}, "#DIV/0!"},
      {PivotFunc::Min, {Value::text("a")}, "0"},
      {PivotFunc::Product, {}, "0"},
      {PivotFunc::Var, {Value::number(1)}, "#DIV/0!"},
      {PivotFunc::StdDev, {Value::number(1)}, "#DIV/0!"},
      {PivotFunc::VarP, {Value::number(1)}, "0"},
      {PivotFunc::VarP, {}, "#DIV/0!"},
      // The first error wins everywhere but the counts.
      {PivotFunc::Sum,
       {Value::number(1), Value::error(CellError::NA), Value::error(CellError::Div0)},
       "#N/A"},
      {PivotFunc::Count, {Value::number(1), Value::error(CellError::NA)}, "2"},
      {PivotFunc::CountNumbers, {Value::error(CellError::NA)}, "0"},
      // Overflow becomes #NUM!.
      {PivotFunc::Sum, {Value::number(1.7e308), Value::number(1.7e308)}, "#NUM!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(finish_accumulator(collect(c.values), c.func)), c.expected)
        << static_cast<int>(c.func) << " of " << c.values.size();
  }
}

TEST(PivotValues, PercentOf) {
  const Value na = Value::error(CellError::NA);
  struct Case {
    Value value;
    // No total at all and a total holding an empty value are separate inputs, though both leave
    // the value as it is.
    std::optional<Value> total;
    std::string expected;
  };
  // Only a numeric total divides: 1 of 4 gives 0.25. An error in the total replaces a number,
  // while a text or error in the value itself comes through.
  const Case cases[] = {
      {Value::number(1), Value::number(4), "0.25"},
      {Value::number(1), Value::number(0), "#DIV/0!"},
      {Value::number(1), std::nullopt, "1"},
      {Value::text("t"), Value::number(4), "\"t\""},
      {na, Value::number(4), "#N/A"},
      {Value::number(1), Value::error(CellError::Ref), "#REF!"},
      {Value::number(1), Value::text("x"), "1"},
      {Value::number(1), Value(), "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(percent_of(c.value, c.total)), c.expected);
}

TEST(PivotValues, NumberFormats) {
  PivotSource source;
  source.field_names = {"Money", "Plain"};
  source.number_formats = {"#,##0.00", "General"};
  struct Case {
    PivotFunc func;
    PivotShowAs show_as;
    std::optional<std::string> own;
    std::optional<std::size_t> column;
    std::optional<std::string> expected;
  };
  const std::optional<std::string> none;
  // The field's own format comes first, and "General" there yields none even though column 0 has a
  // money format. Without one, Sum takes the column's format, the counts and Rank take none, and
  // percent displays take "0.00%".
  const Case cases[] = {
      {PivotFunc::Sum, PivotShowAs::Normal, none, 0, "#,##0.00"},
      {PivotFunc::Sum, PivotShowAs::Normal, none, 1, none},
      {PivotFunc::Count, PivotShowAs::Normal, none, 0, none},
      {PivotFunc::CountNumbers, PivotShowAs::RunningTotal, none, 0, none},
      {PivotFunc::Sum, PivotShowAs::Normal, "0.0", 0, "0.0"},
      {PivotFunc::Count, PivotShowAs::Normal, "0.0", 0, "0.0"},
      {PivotFunc::Sum, PivotShowAs::Normal, "General", 0, none},
      {PivotFunc::Sum, PivotShowAs::PercentOfRowTotal, none, 0, "0.00%"},
      {PivotFunc::Sum, PivotShowAs::PercentOfGrandTotal, "0%", 0, "0%"},
      {PivotFunc::Sum, PivotShowAs::Rank, none, 0, none},
      {PivotFunc::Sum, PivotShowAs::Rank, "0", 0, "0"},
      // A calculated value field falls back to General, which gives none.
      {PivotFunc::Average, PivotShowAs::Normal, none, std::nullopt, none},
  };
  for (const Case& c : cases) {
    ResolvedValueField f;
    f.value.func = c.func;
    f.value.show_as = c.show_as;
    f.value.number_format = c.own;
    f.column = c.column;
    // A field without a source column refers to a calculated field instead, so there is no column
    // format to inherit.
    if (!c.column) f.calc_field = 0;
    EXPECT_EQ(value_number_format(f, source), c.expected)
        << static_cast<int>(c.func) << " " << static_cast<int>(c.show_as);
  }
}

}  // namespace
}  // namespace pivot_values_test
}  // namespace tabloom::pivot
