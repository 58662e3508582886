// The statistical family's rows in the registry (kinds, counts, texts) and
// the shared collectors: numbers of one argument, paired samples, the mode
// numbers, column results.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "functions/internal/stat_collect.h"
#include "functions/internal/stat_parts.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace stat_desc_table_test {
namespace {

using core::CellError;
using core::Value;

// Builds one row; with column_array it lets the tests give the same numbers in two shapes.
Value row_array(std::vector<Value> values) {
  return Value::from_array(core::Array::from_row(std::move(values)));
}
Value column_array(std::vector<Value> values) {
  return Value::from_array(core::Array::from_column(std::move(values)));
}
// The flag is what separates the two helpers: false marks a value written directly as an argument,
// true one that came from a reference. Collectors may treat the same value differently depending
// on it.
FunctionArg typed(Value v) { return FunctionArg{std::move(v), false}; }
FunctionArg referenced(Value v) { return FunctionArg{std::move(v), true}; }

// Compares names exactly, without the registry's normalisation, and returns null when there is no
// such row. The pointer refers into rows, so the vector has to outlive it and must not be changed
// meanwhile.
const FunctionSpec* find_row(const std::vector<FunctionSpec>& rows, std::string_view name) {
  for (const FunctionSpec& spec : rows) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Reads the rows straight from family_functions, so neither the process-wide table nor an override
// affects the outcome. The texts are compared in full, which means that a change to a signature or
// description has to be made here as well.
TEST(StatDescTableTest, KindsCountsAndTexts) {
  const std::vector<FunctionSpec> rows = family_functions(FunctionFamily::Statistical);
  struct Case {
    const char* name;
    // Five positions are checked even where a function takes fewer arguments, which also covers
    // the repeating last kind. LARGE accepts two arguments, yet positions 2 to 4 must read true
    // like its k at position 1; FORECAST repeats the false of its known_xs in the same way.
    std::vector<bool> lifted;  // positions 0, 1, 2, 3, 4
    std::uint64_t min_args;
    std::uint64_t max_args;
    const char* signature;
    const char* description;
  };
  const Case cases[] = {
      {"MIN",
       {false, false, false, false, false},
       0,
       kUnboundedArgs,
       "MIN(number1, [number2], ...)",
       "Smallest number (0 when there are none)."},
      {"MAX",
       {false, false, false, false, false},
       1,
       kUnboundedArgs,
       "MAX(number1, [number2], ...)",
       "Largest number (0 when there are none)."},
      {"LARGE",
       {false, true, true, true, true},
       2,
       2,
       "LARGE(array, k)",
       "The k-th largest number in a data set."},
      {"RANK.AVG",
       {true, false, true, true, true},
       2,
       3,
       "RANK.AVG(number, ref, [order])",
       "Rank of a number within a list; ties get the average rank."},
      {"QUARTILE",
       {false, true, true, true, true},
       2,
       2,
       "QUARTILE(array, quart)",
       "Quartile (0\u20134) of a data set."},
      {"PERCENTRANK.EXC",
       {false, true, true, true, true},
       2,
       3,
       "PERCENTRANK.EXC(array, x, [significance])",
       "Relative standing of a value strictly between 0 and 1."},
      {"COUNTBLANK",
       {false, false, false, false, false},
       1,
       1,
       "COUNTBLANK(range)",
       "Counts empty cells and empty text in a range."},
      {"PROB",
       {false, false, true, true, true},
       3,
       4,
       "PROB(x_range, prob_range, lower_limit, [upper_limit])",
       "Probability that values fall between two limits."},
      {"FORECAST",
       {true, false, false, false, false},
       3,
       3,
       "FORECAST(x, known_ys, known_xs)",
       "Predicts a value along a linear trend."},
      {"T.TEST",
       {false, false, true, true, true},
       4,
       4,
       "T.TEST(array1, array2, tails, type)",
       "Probability from Student's t-test."},
      {"STANDARDIZE",
       {true, true, true, true, true},
       3,
       3,
       "STANDARDIZE(x, mean, standard_dev)",
       "Z-score of a value."},
      {"NORMSDIST",
       {true, true, true, true, true},
       1,
       1,
       "NORMSDIST(z)",
       "Standard normal cumulative probability."},
      {"NORM.S.DIST",
       {true, true, true, true, true},
       2,
       2,
       "NORM.S.DIST(z, cumulative)",
       "Standard normal density or cumulative probability."},
      {"BETA.DIST",
       {true, true, true, true, true},
       4,
       6,
       "BETA.DIST(x, alpha, beta, cumulative, [A], [B])",
       "Beta distribution density or probability."},
      {"GAUSS",
       {true, true, true, true, true},
       1,
       1,
       "GAUSS(z)",
       "Probability that a standard normal value falls between the mean and z."},
  };
  for (const Case& c : cases) {
    const FunctionSpec* spec = find_row(rows, c.name);
    // Stops the test at a missing row, since the checks below read through the pointer.
    ASSERT_NE(spec, nullptr) << c.name;
    for (std::size_t i = 0; i < c.lifted.size(); ++i) {
      EXPECT_EQ(spec->lifts_argument(i), c.lifted[i]) << c.name << " position " << i;
    }
    EXPECT_EQ(spec->min_args, c.min_args) << c.name;
    EXPECT_EQ(spec->max_args, c.max_args) << c.name;
    EXPECT_EQ(spec->signature, c.signature) << c.name;
    EXPECT_EQ(spec->description, c.description) << c.name;
  }
}

// A single value and an array follow different rules: the text "2.5" alone gives 2.5, but the text
// "2" inside an array is skipped. An Empty argument gives an empty list and no error, while an
// index past the last argument gives Value. Only the argument at index is looked at, so the NA at
// position 0 in the last case does not matter.
TEST(StatDescCollectTest, NumbersOfArg) {
  struct Case {
    std::vector<FunctionArg> args;
    std::size_t index;
    ArgResult<std::vector<double>> expected;
  };
  const Case cases[] = {
      // Text and logicals are converted whether typed or referenced.
      {{referenced(Value::text("2.5"))}, 0, std::vector<double>{2.5}},
      {{typed(Value::boolean(true))}, 0, std::vector<double>{1}},
      {{referenced(Value::boolean(false))}, 0, std::vector<double>{0}},
      {{referenced(Value::text("x"))}, 0, CellError::Value},
      // Arrays give their numbers only and stop at their first error.
      {{referenced(
           row_array({Value::number(1), Value::text("2"), Value::boolean(true), Value(), Value::number(3)}))},
       0,
       std::vector<double>{1, 3}},
      {{typed(row_array({Value::number(1), Value::error(CellError::Ref), Value::error(CellError::NA)}))},
       0,
       CellError::Ref},
      {{typed(Value())}, 0, std::vector<double>{}},
      {{typed(Value::number(1))}, 1, CellError::Value},  // missing
      {{typed(Value::error(CellError::NA)), typed(Value::number(4))}, 1, std::vector<double>{4}},
  };
  // Comparing whole results covers both outcomes, the list of numbers and the error code.
  for (const Case& c : cases) EXPECT_EQ(numbers_of_arg(c.args, c.index), c.expected);
}

TEST(StatDescCollectTest, NumberPairs) {
  // A row against a column: the elements are paired by position, so only the counts have to agree,
  // not the shapes. The text at position 1 drops the whole pair, and the 5 opposite it goes too,
  // leaving 1 with 4 and 3 with 6.
  const Value x = row_array({Value::number(1), Value::text("a"), Value::number(3)});
  const Value y = column_array({Value::number(4), Value::number(5), Value::number(6)});
  const ArgResult<NumberPairs> pairs = number_pairs(x, y);
  ASSERT_TRUE(pairs.ok());
  EXPECT_EQ(pairs.value().xs, (std::vector<double>{1, 3}));
  EXPECT_EQ(pairs.value().ys, (std::vector<double>{4, 6}));

  const Value four = column_array({Value::number(1), Value::number(2), Value::number(3), Value::number(4)});
  // Three elements against four can't be paired, which is NA rather than a cut to the shorter
  // length.
  EXPECT_EQ(number_pairs(y, four).error(), CellError::NA);
  // At one position the first array's error comes before the second's; an
  // earlier position's error comes before both.
  const Value e1 = row_array({Value::number(1), Value::error(CellError::Div0)});
  const Value e2 = row_array({Value::error(CellError::NA), Value::error(CellError::Ref)});
  // The NA stands at position 0 of the second array and is met before the Div0 at position 1 of
  // the first.
  EXPECT_EQ(number_pairs(e1, e2).error(), CellError::NA);
  const Value e3 = row_array({Value::number(1), Value::error(CellError::Ref)});
  // Both errors stand at position 1 here, so the first array's Div0 wins over Ref.
  EXPECT_EQ(number_pairs(e1, e3).error(), CellError::Div0);
  // Single values are one-element arrays.
  const ArgResult<NumberPairs> single = number_pairs(Value::number(2), Value::number(7));
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single.value().ys, (std::vector<double>{7}));

  const FunctionArg args[] = {typed(Value::number(1))};
  // Index 1 names an argument that was not given, which is Value, as in numbers_of_arg.
  EXPECT_EQ(number_pairs_of_args(args, 0, 1).error(), CellError::Value);
}

TEST(StatDescCollectTest, ModeNumbersAndResults) {
  // Unlike numbers_of_arg, a single text or logical is not converted here: the typed "3" and the
  // referenced TRUE are both left out. The array gives 5 and 2, so the result is 2, 5, 2 in
  // argument order with the duplicate kept, which a mode needs.
  const std::vector<FunctionArg> args = {
      typed(Value::number(2)), typed(Value::text("3")), referenced(Value::boolean(true)),
      referenced(row_array({Value::number(5), Value::text("x"), Value::number(2)}))};
  const ArgResult<std::vector<double>> numbers = collect_mode_numbers(args);
  ASSERT_TRUE(numbers.ok());
  EXPECT_EQ(numbers.value(), (std::vector<double>{2, 5, 2}));

  // An Empty argument is itself a Value error here, where numbers_of_arg gives an empty list. It
  // stands before the NA and therefore wins; the list below swaps the two and gets NA.
  const std::vector<FunctionArg> omitted = {typed(Value::number(1)), typed(Value()),
                                            typed(Value::error(CellError::NA))};
  EXPECT_EQ(collect_mode_numbers(omitted).error(), CellError::Value);
  const std::vector<FunctionArg> error_first = {typed(Value::error(CellError::NA)), typed(Value())};
  EXPECT_EQ(collect_mode_numbers(error_first).error(), CellError::NA);

  // Left unsorted on purpose of the check: column_result has to keep the given order, one number
  // to a row.
  const double list[] = {3, 1, 2};
  const FunctionResult column = column_result(list);
  ASSERT_TRUE(column.ok());
  EXPECT_EQ(column.value(), column_array({Value::number(3), Value::number(1), Value::number(2)}));
  // Ascending, with duplicates kept.
  EXPECT_EQ(sort_numbers({3, -1, 2, -1}), (std::vector<double>{-1, -1, 2, 3}));
}

}  // namespace
}  // namespace stat_desc_table_test
}  // namespace tabloom::functions
