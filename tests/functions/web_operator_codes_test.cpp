// The small pieces of the information and web-style families: operator
// codes beyond the named rows, N's element rule, SORTN's row comparison and
// stable order, the distinctness keys, the debug rendering of values,
// SPLIT's piece filter and QUERY's pivot header.
#include <bit>

#include "functions/internal/operator_codes.h"
#include "functions/internal/web_parts.h"
#include "text_test_util.h"

namespace tabloom::functions {
namespace web_operator_codes_test {
namespace {

using namespace text_testing;
using core::Ordering;

// Calls the internal helpers directly instead of going through registry rows. For the operator
// codes, typed() wraps plain values as arguments and finished() turns the raw result into a
// comparable Value. The sorting tests build columns as SortKey values and compare rows by index,
// first in pairs and then as a whole order. The remaining tests hand values to one helper and
// compare the value, key or text it returns.
std::vector<FunctionArg> typed(std::initializer_list<Value> values) {
  std::vector<FunctionArg> out;
  for (const Value& v : values) out.push_back(FunctionArg::from_value(v));
  return out;
}

Value finished(FunctionResult r) { return finish_function_result(std::move(r)); }

TEST(WebOperatorCodesTest, NumericCodes) {
  struct CodeCase {
    std::uint8_t code;
    // Only a view of its elements. Aggregate initialization of the table below keeps them alive
    // until the test ends; a CodeCase copied out of that scope would dangle.
    std::initializer_list<Value> args;
    Value expected;
  };
  // Codes 0 to 4 add, subtract, multiply, divide and raise to a power; 5 negates, 6 reads a number
  // and 7 divides by 100, as does 200. An absent b gives 5^0 = 1 but 5/0 = #DIV/0!. When both
  // operands fail, the error of the first wins: "x" gives #VALUE! before #N/A is seen.
  const CodeCase cases[] = {
      {0, {num(2), num(3)}, num(5)},
      {1, {num(2), num(3)}, num(-1)},
      {2, {num(2), num(3)}, num(6)},
      {3, {num(3), num(2)}, num(1.5)},
      {3, {num(3), num(0)}, err(CellError::Div0)},
      {4, {num(2), num(-1)}, num(0.5)},
      {5, {num(2)}, num(-2)},
      {6, {txt("2")}, num(2)},
      {7, {num(2)}, num(0.02)},
      {200, {num(50)}, num(0.5)},
      {0, {num(2)}, num(2)},  // b is 0 when absent
      {4, {num(5)}, num(1)},
      {3, {num(5)}, err(CellError::Div0)},
      {0, {txt("x"), err(CellError::NA)}, err(CellError::Value)},
      {0, {}, err(CellError::Value)},
  };
  for (const CodeCase& c : cases) {
    const std::vector<FunctionArg> args = typed(c.args);
    // The cast prints the code as a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(finished(numeric_operator_function(args, c.code)), c.expected) << int(c.code);
  }
}

TEST(WebOperatorCodesTest, ComparisonCodes) {
  // (a, b, expected for codes 0 .. 5 and a code above 5)
  struct CompareCase {
    Value a;
    Value b;
    bool expected[7];
  };
  // By column the codes mean =, <>, >, >=, < and <=, and the last column shows code 9 acting like
  // 5. Numbers sort before text, so 9 is less than "1" without converting it. An empty value
  // equals FALSE, and a range is compared by its first element, here 3.
  const CompareCase cases[] = {
      {num(1), num(2), {false, true, false, false, true, true, true}},
      {num(2), num(2), {true, false, false, true, false, true, true}},
      {txt("b"), txt("A"), {false, true, true, true, false, false, false}},
      {num(9), txt("1"), {false, true, false, false, true, true, true}},
      {Value(), boolean(false), {true, false, false, true, false, true, true}},
      {arr({{num(3), num(9)}}), num(3), {true, false, false, true, false, true, true}},
  };
  // Runs parallel to expected[7]: index 6 is code 9, so the two must change together.
  const std::uint8_t codes[] = {0, 1, 2, 3, 4, 5, 9};
  for (const CompareCase& c : cases) {
    for (std::size_t k = 0; k < 7; ++k) {
      const std::vector<FunctionArg> args = typed({c.a, c.b});
      EXPECT_EQ(finished(comparison_operator_function(args, codes[k])), boolean(c.expected[k]))
          << show(c.a) << " vs " << show(c.b) << " code " << int(codes[k]);
    }
  }
  const std::vector<FunctionArg> errors = typed({err(CellError::Ref), err(CellError::NA)});
  // Even an equality test returns an error operand instead of a boolean, and the first one wins.
  EXPECT_EQ(finished(comparison_operator_function(errors, 0)), err(CellError::Ref));
}

TEST(WebOperatorCodesTest, NElements) {
  // Text gives 0 even when it looks like a number, and an array in element position gives 0 rather
  // than its content 4. Errors pass through.
  const std::pair<Value, Value> cases[] = {
      {num(2.5), num(2.5)},      {boolean(true), num(1)}, {boolean(false), num(0)},
      {txt("7"), num(0)},        {Value(), num(0)},       {err(CellError::Div0), err(CellError::Div0)},
      {arr({{num(4)}}), num(0)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(n_element(in), out) << show(in);
}

// Element i of each key belongs to row i. In the first column 0.1 + 0.2 and 0.3 differ in their
// last bits but must tie, as do the two 1s, so that the second column decides those pairs.
std::vector<SortKey> two_keys() {
  // Column 1 ascending, column 2 descending, over six rows.
  SortKey first{{num(2), num(1), num(0.1 + 0.2), num(0.3), num(1), txt("a")}, true};
  SortKey second{{num(5), Value(), num(1), num(2), num(7), num(0)}, false};
  return {first, second};
}

TEST(WebOperatorCodesTest, RowComparison) {
  const std::vector<SortKey> keys = two_keys();
  struct PairCase {
    std::size_t a;
    std::size_t b;
    Ordering expected;
  };
  const PairCase cases[] = {
      {1, 0, Ordering::Less},     // 1 before 2
      {2, 3, Ordering::Greater},  // tolerant tie on column 1; 1 after 2 descending
      {1, 4, Ordering::Less},     // empty first in a descending key
      {4, 1, Ordering::Greater},
      {5, 0, Ordering::Greater},  // text after numbers
      {3, 3, Ordering::Equal},
      {0, 9, Ordering::Less},  // a row beyond the keys reads as empty: last ascending
  };
  for (const PairCase& c : cases) {
    // The three helpers must agree on every pair: two return the same ordering, and rows_tie is
    // true exactly when that ordering is Equal.
    EXPECT_EQ(compare_sort_rows(keys, c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(sort_rows_order(keys, c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(rows_tie(keys, c.a, c.b), c.expected == Ordering::Equal) << c.a << " vs " << c.b;
  }
  // Column 1 groups the rows as {2, 3}, {1, 4}, 0, 5. Descending column 2 then puts row 3 (2)
  // before row 2 (1), and row 1 (empty) before row 4 (7).
  const std::vector<std::size_t> expected_order = {3, 2, 1, 4, 0, 5};
  EXPECT_EQ(sorted_row_order(keys, 6), expected_order);
}

TEST(WebOperatorCodesTest, StableOrderOfEqualRows) {
  const SortKey key{
      {txt("b"), txt("A"), err(CellError::NA), txt("a"), err(CellError::Div0), txt("B"), Value()}, true};
  const std::vector<SortKey> keys = {key};
  // Case is ignored and the two errors tie, so each pair keeps its input order: 1, 3 for "A" and
  // "a", then 0, 5 for "b" and "B", then 2, 4. The empty value comes last.
  const std::vector<std::size_t> ascending = {1, 3, 0, 5, 2, 4, 6};
  EXPECT_EQ(sorted_row_order(keys, 7), ascending);
  const std::vector<SortKey> down = {SortKey{key.values, false}};
  // Descending is not the ascending list reversed: the groups swap places, but ties stay in input
  // order, 2 before 4 and 0 before 5.
  const std::vector<std::size_t> descending = {6, 2, 4, 0, 5, 1, 3};
  EXPECT_EQ(sorted_row_order(down, 7), descending);
}

TEST(WebOperatorCodesTest, SortColumnValues) {
  const core::Array data = *core::Array::create(2, 2, {num(1), txt("a"), num(2), txt("b")});
  // The column counts from 1 and the row from 0, so (2, 1) is the second column of the second row.
  // Positions outside the array read as empty.
  EXPECT_EQ(sort_column_value(data, 2, 1), txt("b"));
  EXPECT_EQ(sort_column_value(data, 1, 0), num(1));
  EXPECT_EQ(sort_column_value(data, 3, 0), Value());
  EXPECT_EQ(sort_column_value(data, 1, 5), Value());
}

TEST(WebOperatorCodesTest, DistinctKeys) {
  const std::uint64_t one_bits = std::bit_cast<std::uint64_t>(1.0);
  // A leading letter keeps the types apart, and numbers use their bit pattern in decimal. Negative
  // zero shares the key of zero, text is lower-cased beyond ASCII, and an array is represented by
  // its first element only.
  const std::pair<Value, std::string> cases[] = {
      {num(1), "n" + std::to_string(one_bits)},
      {num(0), "n0"},
      {Value::number_as_read(-0.0), "n0"},
      {txt("\u00c0B"), "t\u00e0b"},
      {boolean(true), "btrue"},
      {boolean(false), "bfalse"},
      {err(CellError::Calc), "x14"},
      {Value(), "e"},
      {arr({{num(2), num(3)}}), "aNumber(2)"},
  };
  for (const auto& [v, key] : cases) EXPECT_EQ(value_distinct_key(v), key) << show(v);
  // Unlike the sort comparison, keys have no tolerance: two adjacent doubles stay distinct.
  EXPECT_NE(value_distinct_key(num(1)), value_distinct_key(num(1.0000000000000002)));

  const core::Array data = *core::Array::create(1, 3, {num(1), txt("Ab"), Value()});
  // Each cell's key is preceded by its length, so cell boundaries stay unambiguous whatever the
  // text contains. The bits of 1.0 take 19 digits, which with the "n" makes 20.
  EXPECT_EQ(row_distinct_key(data, 0), "20:n" + std::to_string(one_bits) + "3:tab1:e");
}

TEST(WebOperatorCodesTest, DebugTexts) {
  const std::pair<Value, std::string> cases[] = {
      {Value(), "Empty"},
      {num(1.5), "Number(1.5)"},
      {num(0.1), "Number(0.1)"},
      {num(1e21), "Number(1e+21)"},
      {txt("a\"b\\c\n"), "Text(\"a\\\"b\\\\c\\u{0a}\")"},
      {boolean(true), "Bool(true)"},
      {err(CellError::Div0), "Error(Div0)"},
      {arr({{num(1), txt("x")}}), "Array(1, 2, [Number(1), Text(\"x\")])"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(value_debug_text(v), text);
  // Nested arrays, walked without recursion.
  const Value inner = arr({{txt("a")}});
  const Value outer = Value::from_array(*core::Array::create(1, 2, {num(1), inner}));
  EXPECT_EQ(value_debug_text(outer), "Array(1, 2, [Number(1), Array(1, 1, [Text(\"a\")])])");
  Value deep = num(0);
  for (int i = 0; i < 5000; ++i) deep = Value::from_array(core::Array::from_value(deep));
  const std::string text = value_debug_text(deep);
  // Each of the 5,000 levels adds the 15 characters of its wrapper around the 9 of Number(0),
  // 75,009 in all.
  EXPECT_EQ(text.size(), 5000 * std::string("Array(1, 1, [])").size() + std::string("Number(0)").size());
}

TEST(WebOperatorCodesTest, SplitPieceFilter) {
  // The first argument asks for empty pieces to be dropped; when it is false, every piece is kept.
  EXPECT_TRUE(keep_split_piece(true, "a"));
  EXPECT_FALSE(keep_split_piece(true, ""));
  EXPECT_TRUE(keep_split_piece(false, ""));
  EXPECT_TRUE(keep_split_piece(false, "a"));
}

TEST(WebOperatorCodesTest, PivotHeaders) {
  const Value heads[] = {num(2019), txt("East")};
  // Headings are joined by commas, then a space and the label follow. An empty label drops the
  // space, but an empty heading list keeps it, and an empty value still takes its place between
  // two commas.
  EXPECT_EQ(pivot_header_text("sum Sales", heads), "2019,East sum Sales");
  EXPECT_EQ(pivot_header_text("", heads), "2019,East");
  const Value others[] = {err(CellError::NA), boolean(true), Value(), num(0.5)};
  EXPECT_EQ(pivot_header_text("x", others), "#N/A,TRUE,,0.5 x");
  EXPECT_EQ(pivot_header_text("label", {}), " label");
}

}  // namespace
}  // namespace web_operator_codes_test
}  // namespace tabloom::functions
