// The lookup family through the registry: its table rows, and the functions
// called with argument records as the evaluator builds them (ranges arrive
// as arrays marked as read through a reference).
#include "functions/internal/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dynamic_test_util.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace lookup_test {
namespace {

using core::CellError;
using core::Value;

using namespace dyntest;  // NOLINT: the shared value builders and callers

// `name` is the registry name and `args` are in call order; `expected` may be an error or a whole
// array, as functions lift over array arguments.
struct Case {
  const char* label;
  const char* name;
  std::vector<FunctionArg> args;
  Value expected;
};

// EXPECT rather than ASSERT lets the remaining cases run after a failure, and the label tells
// which one failed.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Value got = call(c.name, c.args);
    EXPECT_EQ(got, c.expected) << c.label << ": got " << show(got) << ", expected " << show(c.expected);
  }
}

// The values run row by row: keys 1, 2, 3 in the first column, "a", "b", "c" in the second. The
// keys must stay ascending, because several cases search approximately.
const Value kTable = grid(3, 2, {n(1), t("a"), n(2), t("b"), n(3), t("c")});

// An argument left out and one written empty differ: without the fourth argument 2.5 settles on
// key 2 and gives "b", while omitted() reads as FALSE, searches exactly and gives #N/A. The val
// and ref wrappers matter too: a bare 5 as the table is #N/A, but a one-cell reference holding 5
// is a table in which 5 is found.
TEST(LookupFunctionsTest, VlookupAndHlookup) {
  // kTable's layout turned on its side, with keys 1, 2, 3 across the top, so HLOOKUP of 3 with
  // index 2 reads "c" below the third key.
  const Value wide = grid(2, 3, {n(1), n(2), n(3), t("a"), t("b"), t("c")});
  // The index is truncated before its range is checked: 2.9 reads column 2, 0 is #VALUE!, and 3 is
  // past the two columns and gives #REF!. Wildcard matching ignores case, so "b?" finds "BE". A
  // column of lookup values is answered item by item: 3, 1, 9 give "c", "a" and #N/A, the miss
  // staying in its own place.
  run_cases({
      {"exact", "VLOOKUP", {val(n(2)), ref(kTable), val(n(2)), val(b(false))}, t("b")},
      {"approximate", "VLOOKUP", {val(n(2.5)), ref(kTable), val(n(2)), val(b(true))}, t("b")},
      {"default is approximate", "VLOOKUP", {val(n(2.5)), ref(kTable), val(n(2))}, t("b")},
      {"written empty is exact",
       "VLOOKUP",
       {val(n(2.5)), ref(kTable), val(n(2)), omitted()},
       e(CellError::NA)},
      {"below the first key",
       "VLOOKUP",
       {val(n(0.5)), ref(kTable), val(n(2)), val(b(true))},
       e(CellError::NA)},
      {"index beyond the table",
       "VLOOKUP",
       {val(n(2)), ref(kTable), val(n(3)), val(b(false))},
       e(CellError::Ref)},
      {"index 0", "VLOOKUP", {val(n(2)), ref(kTable), val(n(0)), val(b(false))}, e(CellError::Value)},
      {"index truncated", "VLOOKUP", {val(n(3)), ref(kTable), val(n(2.9)), val(b(false))}, t("c")},
      {"direct scalar table", "VLOOKUP", {val(n(5)), val(n(5)), val(n(1))}, e(CellError::NA)},
      {"one-cell reference table", "VLOOKUP", {val(n(5)), ref(n(5)), val(n(1))}, n(5)},
      {"error table", "VLOOKUP", {val(n(5)), val(e(CellError::Div0)), val(n(1))}, e(CellError::Div0)},
      {"error lookup", "VLOOKUP", {val(e(CellError::Ref)), ref(kTable), val(n(1))}, e(CellError::Ref)},
      {"index text", "VLOOKUP", {val(n(1)), ref(kTable), val(t("x"))}, e(CellError::Value)},
      {"wildcard exact",
       "VLOOKUP",
       {val(t("b?")), ref(grid(2, 2, {t("apple"), n(1), t("BE"), n(2)})), val(n(2)), val(b(false))},
       n(2)},
      {"hlookup", "HLOOKUP", {val(n(3)), ref(wide), val(n(2)), val(b(false))}, t("c")},
      {"hlookup index beyond", "HLOOKUP", {val(n(3)), ref(wide), val(n(3))}, e(CellError::Ref)},
      {"lifted lookup values",
       "VLOOKUP",
       {val(column({n(3), n(1), n(9)})), ref(kTable), val(n(2)), val(b(false))},
       column({t("c"), t("a"), e(CellError::NA)})},
  });
}

// The rule is one-sided: a blank lookup value is taken as 0, but a blank key in the table does not
// count as 0.
TEST(LookupFunctionsTest, BlankLookupValueSearchesZero) {
  // The blank key stands before the 0 key, so a search that took blanks for zeros would stop at
  // the first row and answer "blank" instead of "zero".
  const Value table = grid(3, 2, {Value(), t("blank"), n(0), t("zero"), n(1), t("one")});
  run_cases({
      {"blank cell looks up 0", "VLOOKUP", {ref(Value()), ref(table), val(n(2)), val(b(false))}, t("zero")},
      {"blank keys never match",
       "VLOOKUP",
       {ref(Value()), ref(grid(1, 2, {Value(), t("x")})), val(n(2)), val(b(false))},
       e(CellError::NA)},
  });
}

TEST(LookupFunctionsTest, Lookup) {
  // The array form searches one edge and answers from the opposite one. Here 5 is past both 1 and
  // 3, so it settles on the last row, whose last column holds 4. The 2 by 3 grid below is wider
  // than tall, so its first row is searched: 2 hits the second column and the bottom row gives
  // "b".
  const Value square = grid(2, 2, {n(1), n(2), n(3), n(4)});
  // In the vector form only the position of the hit carries over: 2.5 among 1, 2, 3 settles on
  // position 2 and gives "y", and a row can answer for a searched column. A result block is read
  // down its first column, so position 2 gives "c" and position 3 of a two-row block gives #N/A. A
  // key below the first one, 0 here, is #N/A as well.
  run_cases({
      {"vector form",
       "LOOKUP",
       {val(n(2.5)), ref(row({n(1), n(2), n(3)})), ref(row({t("x"), t("y"), t("z")}))},
       t("y")},
      {"array form searches first column", "LOOKUP", {val(n(5)), ref(square)}, n(4)},
      {"array form wider than tall",
       "LOOKUP",
       {val(n(2)), ref(grid(2, 3, {n(1), n(2), n(3), t("a"), t("b"), t("c")}))},
       t("b")},
      {"not found",
       "LOOKUP",
       {val(n(0)), ref(row({n(1), n(2)})), ref(row({t("x"), t("y")}))},
       e(CellError::NA)},
      {"result vector too short",
       "LOOKUP",
       {val(n(3)), ref(column({n(1), n(2), n(3)})), ref(column({t("x"), t("y")}))},
       e(CellError::NA)},
      {"result block with enough rows",
       "LOOKUP",
       {val(n(2)), ref(column({n(1), n(2)})), ref(grid(2, 2, {t("a"), t("b"), t("c"), t("d")}))},
       t("c")},
      {"result block too short",
       "LOOKUP",
       {val(n(3)), ref(column({n(1), n(2), n(3)})), ref(grid(2, 2, {t("a"), t("b"), t("c"), t("d")}))},
       e(CellError::NA)},
      {"result of other orientation",
       "LOOKUP",
       {val(n(2)), ref(column({n(1), n(2)})), ref(row({t("x"), t("y")}))},
       t("y")},
      {"error result vector",
       "LOOKUP",
       {val(n(2)), ref(column({n(1), n(2)})), val(e(CellError::Null))},
       e(CellError::Null)},
  });
}

// Without a type the search expects ascending keys and takes the largest not above the lookup: 25
// among 10, 20, 30 gives 2. Type -1 expects descending keys and takes the smallest not below it:
// 25 among 30, 20, 10 gives 1. A type written empty counts as 0, an exact search, so 25 is then
// #N/A.
TEST(LookupFunctionsTest, Match) {
  // How the array arrives decides the answer: a direct 1 or a direct error is #N/A, whereas a
  // one-cell reference is searched and a referenced error comes through unchanged. Kinds are kept
  // apart, so the number 1 passes over the text "1" and hits position 2. An array of match types
  // yields one answer per type.
  run_cases({
      {"wildcard", "MATCH", {val(t("b*")), ref(column({t("apple"), t("banana")})), val(n(0))}, n(2)},
      {"default approximate", "MATCH", {val(n(25)), ref(column({n(10), n(20), n(30)}))}, n(2)},
      {"descending", "MATCH", {val(n(25)), ref(column({n(30), n(20), n(10)})), val(n(-1))}, n(1)},
      {"direct scalar array", "MATCH", {val(n(1)), val(n(1)), val(n(0))}, e(CellError::NA)},
      {"direct error array", "MATCH", {val(n(1)), val(e(CellError::Div0)), val(n(0))}, e(CellError::NA)},
      {"referenced error array",
       "MATCH",
       {val(n(1)), ref(e(CellError::Div0)), val(n(0))},
       e(CellError::Div0)},
      {"one-cell reference", "MATCH", {val(n(1)), ref(n(1)), val(n(0))}, n(1)},
      {"two-dimensional",
       "MATCH",
       {val(n(1)), ref(grid(2, 2, {n(1), n(2), n(3), n(4)})), val(n(0))},
       e(CellError::NA)},
      {"written empty type is exact",
       "MATCH",
       {val(n(25)), ref(column({n(10), n(20), n(30)})), omitted()},
       e(CellError::NA)},
      {"number never matches numeric text", "MATCH", {val(n(1)), ref(row({t("1"), n(1)})), val(n(0))}, n(2)},
      {"match type error", "MATCH", {val(n(1)), ref(row({n(1)})), val(e(CellError::Num))}, e(CellError::Num)},
      {"lifted match types",
       "MATCH",
       {val(n(25)), ref(column({n(10), n(20), n(30)})), val(row({n(1), n(0)}))},
       row({n(2), e(CellError::NA)})},
  });
}

// The orientation of the lookup array decides what is returned: a hit in a column returns that row
// of the block, a hit in a row returns that column. For "b" in the row "a", "b" the second column
// of 1, 2 / 3, 4 comes back as the column 2, 4.
TEST(LookupFunctionsTest, XlookupAndXmatch) {
  // Kept ascending because one case asks for the ascending binary search (search mode 2).
  const Value keys = column({n(10), n(20), n(30)});
  // Serves as a return block, and also as a two-dimensional lookup array, which XLOOKUP and XMATCH
  // refuse with #VALUE! where MATCH gives #N/A.
  const Value pairs = grid(3, 2, {t("a"), n(1), t("b"), n(2), t("c"), n(3)});
  // The not-found value replaces only a plain miss: an invalid match mode of 3 is still #VALUE!,
  // and a fallback written empty leaves #N/A. A fallback array is returned whole instead of being
  // lifted. A one-cell lookup array has no orientation, so a row or a column is returned entire,
  // but a block fits neither way and is #VALUE!. XMATCH accepts a direct scalar as a one-cell
  // array, unlike MATCH.
  run_cases({
      {"row of a block", "XLOOKUP", {val(n(20)), ref(keys), ref(pairs)}, row({t("b"), n(2)})},
      {"single column", "XLOOKUP", {val(n(30)), ref(keys), ref(column({t("x"), t("y"), t("z")}))}, t("z")},
      {"length mismatch", "XLOOKUP", {val(n(20)), ref(keys), ref(column({n(1), n(2)}))}, e(CellError::Value)},
      {"if not found", "XLOOKUP", {val(n(25)), ref(keys), ref(keys), val(t("none"))}, t("none")},
      {"if not found array stays",
       "XLOOKUP",
       {val(n(25)), ref(keys), ref(keys), val(row({n(7), n(8)}))},
       row({n(7), n(8)})},
      {"if not found written empty",
       "XLOOKUP",
       {val(n(25)), ref(keys), ref(keys), omitted()},
       e(CellError::NA)},
      {"next smaller", "XLOOKUP", {val(n(25)), ref(keys), ref(keys), omitted(), val(n(-1))}, n(20)},
      {"next larger binary",
       "XLOOKUP",
       {val(n(25)), ref(keys), ref(keys), omitted(), val(n(1)), val(n(2))},
       n(30)},
      {"invalid mode beats if not found",
       "XLOOKUP",
       {val(n(25)), ref(keys), ref(keys), val(t("none")), val(n(3))},
       e(CellError::Value)},
      {"horizontal returns a column",
       "XLOOKUP",
       {val(t("b")), ref(row({t("a"), t("b")})), ref(grid(2, 2, {n(1), n(2), n(3), n(4)}))},
       column({n(2), n(4)})},
      {"two-dimensional lookup array", "XLOOKUP", {val(n(1)), ref(pairs), ref(pairs)}, e(CellError::Value)},
      {"one-cell lookup, row return",
       "XLOOKUP",
       {val(n(1)), ref(n(1)), ref(row({n(7), n(8)}))},
       row({n(7), n(8)})},
      {"one-cell lookup, column return",
       "XLOOKUP",
       {val(n(1)), ref(n(1)), ref(column({n(7), n(8)}))},
       column({n(7), n(8)})},
      {"one-cell lookup, block return",
       "XLOOKUP",
       {val(n(1)), ref(n(1)), ref(grid(2, 2, {n(1), n(2), n(3), n(4)}))},
       e(CellError::Value)},
      {"error return array", "XLOOKUP", {val(n(1)), ref(keys), val(e(CellError::Null))}, e(CellError::Null)},
      {"xmatch next larger", "XMATCH", {val(n(25)), ref(keys), val(n(1))}, n(3)},
      {"xmatch next smaller", "XMATCH", {val(n(25)), ref(keys), val(n(-1))}, n(2)},
      {"xmatch wildcard binary",
       "XMATCH",
       {val(n(25)), ref(keys), val(n(2)), val(n(2))},
       e(CellError::Value)},
      {"xmatch reverse",
       "XMATCH",
       {val(t("A")), ref(row({t("a"), t("b"), t("a")})), val(n(0)), val(n(-1))},
       n(3)},
      {"xmatch direct scalar", "XMATCH", {val(n(4)), val(n(4))}, n(1)},
      {"xmatch block", "XMATCH", {val(n(1)), ref(pairs)}, e(CellError::Value)},
      {"xmatch not found", "XMATCH", {val(n(11)), ref(keys)}, e(CellError::NA)},
  });
}

// Index 0 selects the whole row or column, and an index written empty counts as 0. A negative
// index is #VALUE!, one past the end is #REF!. The value 1e300 fits no integer type, so it has to
// end as #REF! like any other row past the end.
TEST(LookupFunctionsTest, IndexRowsColumnsTranspose) {
  // With a single row, a lone index counts along the columns: INDEX(r, 2) is 2 rather than a
  // missing second row.
  const Value r = row({n(1), n(2), n(3)});
  const Value c = column({n(1), n(2), n(3)});
  const Value block = grid(2, 2, {n(1), n(2), n(3), n(4)});
  // The area number is truncated, so 1.5 is area 1, and since the array has just one area, 2 is
  // #REF!. Scalars and blank cells count as one row. Transposing 1, 2, 3 / 4, 5, 6 gives the rows
  // 1, 4 / 2, 5 / 3, 6.
  run_cases({
      {"single-row rule", "INDEX", {ref(r), val(n(2))}, n(2)},
      {"row and column", "INDEX", {ref(r), val(n(1)), val(n(2))}, n(2)},
      {"whole column", "INDEX", {ref(c), val(n(0)), val(n(1))}, c},
      {"whole row of a block", "INDEX", {ref(block), val(n(2)), val(n(0))}, row({n(3), n(4)})},
      {"omitted column is 0", "INDEX", {ref(block), val(n(1)), omitted()}, row({n(1), n(2)})},
      {"whole array", "INDEX", {ref(block), val(n(0)), val(n(0))}, block},
      {"whole 1x1 array", "INDEX", {ref(grid(1, 1, {n(5)})), val(n(0)), val(n(0))}, grid(1, 1, {n(5)})},
      {"area 2", "INDEX", {ref(c), val(n(1)), val(n(1)), val(n(2))}, e(CellError::Ref)},
      {"area 1.5", "INDEX", {ref(c), val(n(1)), val(n(1)), val(n(1.5))}, n(1)},
      {"negative row", "INDEX", {ref(c), val(n(-1))}, e(CellError::Value)},
      {"row beyond", "INDEX", {ref(c), val(n(4))}, e(CellError::Ref)},
      {"huge row saturates", "INDEX", {ref(c), val(n(1e300))}, e(CellError::Ref)},
      {"scalar as 1x1", "INDEX", {val(n(9)), val(n(1)), val(n(1))}, n(9)},
      {"rows of a number", "ROWS", {val(n(5))}, n(1)},
      {"rows of empty", "ROWS", {ref(Value())}, n(1)},
      {"columns of 2x5", "COLUMNS", {ref(grid(2, 5, std::vector<Value>(10, n(0))))}, n(5)},
      {"rows error", "ROWS", {val(e(CellError::Ref))}, e(CellError::Ref)},
      {"transpose scalar", "TRANSPOSE", {val(n(7))}, n(7)},
      {"transpose block",
       "TRANSPOSE",
       {ref(grid(2, 3, {n(1), n(2), n(3), n(4), n(5), n(6)}))},
       grid(3, 2, {n(1), n(4), n(2), n(5), n(3), n(6)})},
  });
}

// The third argument fixes both parts (1), the row only (2), the column only (3) or neither (4);
// anything else is #VALUE!. Rows and columns are truncated before the range check, so 0.9 becomes
// row 0 and is refused. The limits are 1048576 rows and 16384 columns, the last being XFD: 24 x
// 676 + 6 x 26 + 4 = 16384.
TEST(LookupFunctionsTest, Address) {
  // In R1C1 style a relative part is the given number in brackets, so row 2 and column 3 become
  // R[2]C[3] with no base cell involved. A number as the sheet is turned into text first, and "5"
  // is then quoted for its leading digit. An empty sheet name leaves just the "!", although
  // quote_sheet_name("") on its own gives two apostrophes.
  run_cases({
      {"absolute", "ADDRESS", {val(n(1)), val(n(1))}, t("$A$1")},
      {"abs 1", "ADDRESS", {val(n(2)), val(n(3)), val(n(1))}, t("$C$2")},
      {"abs 2", "ADDRESS", {val(n(2)), val(n(3)), val(n(2))}, t("C$2")},
      {"abs 3", "ADDRESS", {val(n(2)), val(n(3)), val(n(3))}, t("$C2")},
      {"abs 4", "ADDRESS", {val(n(2)), val(n(3)), val(n(4))}, t("C2")},
      {"last column", "ADDRESS", {val(n(1)), val(n(16384)), val(n(4))}, t("XFD1")},
      {"column beyond", "ADDRESS", {val(n(1)), val(n(16385))}, e(CellError::Value)},
      {"row beyond", "ADDRESS", {val(n(1048577)), val(n(1))}, e(CellError::Value)},
      {"row 0", "ADDRESS", {val(n(0.9)), val(n(1))}, e(CellError::Value)},
      {"abs 5", "ADDRESS", {val(n(1)), val(n(1)), val(n(5))}, e(CellError::Value)},
      {"r1c1 absolute", "ADDRESS", {val(n(5)), val(n(3)), val(n(1)), val(b(false))}, t("R5C3")},
      {"r1c1 relative", "ADDRESS", {val(n(2)), val(n(3)), val(n(4)), val(b(false))}, t("R[2]C[3]")},
      {"r1c1 mixed", "ADDRESS", {val(n(2)), val(n(3)), val(n(2)), val(b(false))}, t("R2C[3]")},
      {"omitted a1 is A1", "ADDRESS", {val(n(1)), val(n(1)), val(n(1)), omitted()}, t("$A$1")},
      {"sheet with space",
       "ADDRESS",
       {val(n(1)), val(n(1)), val(n(1)), val(b(true)), val(t("Sheet 1"))},
       t("'Sheet 1'!$A$1")},
      {"sheet with apostrophe",
       "ADDRESS",
       {val(n(1)), val(n(1)), val(n(1)), val(b(true)), val(t("Bob's"))},
       t("'Bob''s'!$A$1")},
      {"leading digit",
       "ADDRESS",
       {val(n(1)), val(n(1)), val(n(1)), val(b(true)), val(t("2019"))},
       t("'2019'!$A$1")},
      {"plain sheet",
       "ADDRESS",
       {val(n(1)), val(n(1)), val(n(1)), val(b(true)), val(t("Data_1"))},
       t("Data_1!$A$1")},
      {"empty sheet", "ADDRESS", {val(n(1)), val(n(1)), val(n(1)), val(b(true)), val(t(""))}, t("!$A$1")},
      {"number as sheet",
       "ADDRESS",
       {val(n(1)), val(n(1)), val(n(1)), val(b(true)), val(n(5))},
       t("'5'!$A$1")},
      {"row error", "ADDRESS", {val(e(CellError::Div0)), val(n(1))}, e(CellError::Div0)},
      {"lifted rows",
       "ADDRESS",
       {val(column({n(1), n(2)})), val(n(1)), val(n(4))},
       column({t("A1"), t("A2")})},
  });
}

// A name stays bare when it starts with no digit and holds only letters, accented ones included,
// digits, dots and underscores. Otherwise it is wrapped in apostrophes and those inside are
// doubled, so it's becomes 'it''s'.
TEST(LookupFunctionsTest, QuoteSheetName) {
  // A leading bracketed part may stay bare only if it is closed, not empty and free of characters
  // that need quoting. The rest is then judged like a sheet name of its own, so "[Book]1x" is
  // quoted for the digit after the bracket. The quotes go around the whole, brackets included.
  const std::pair<const char*, const char*> cases[] = {
      {"Sheet1", "Sheet1"},
      {"Données", "Données"},
      {"a.b_c", "a.b_c"},
      {"1abc", "'1abc'"},
      {"a-b", "'a-b'"},
      {"", "''"},
      {"[Book1]Sheet1", "[Book1]Sheet1"},
      {"[Book 1]Sheet1", "'[Book 1]Sheet1'"},
      {"[]Sheet1", "'[]Sheet1'"},
      {"[Book]1x", "'[Book]1x'"},
      {"[Book", "'[Book'"},
      {"it's", "'it''s'"},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(quote_sheet_name(name), quoted) << name;
}

TEST(LookupFunctionsTest, ExactTextLookupsOverALargeArrayStayCorrect) {
  // Repeated exact lookups in one array: after the first, MATCH and XMATCH
  // may answer from the array's text index; the answers must not change.
  std::vector<Value> data;
  // item i sits at position i + 1, since MATCH counts from 1.
  for (int i = 0; i < 5000; ++i) data.push_back(t("item" + std::to_string(i)));
  // This overwrites "item4000" with a second spelling of "item17", so that key now stands at
  // positions 18 and 4001 and the two search directions must give different answers.
  data[4000] = t("ITEM17");
  // Built once, outside the loop, so that all rounds query the same array; a new array in each
  // round would never be searched a second time. `data` is moved from and must not be used
  // afterwards.
  const Value array = column(std::move(data));
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(call("MATCH", {val(t("Item17")), ref(array), val(n(0))}), n(18)) << round;
    // Searching from last to first must find the later duplicate, even if an index would offer the
    // first position more readily.
    EXPECT_EQ(call("XMATCH", {val(t("item17")), ref(array), val(n(0)), val(n(-1))}), n(4001)) << round;
    EXPECT_EQ(call("XMATCH", {val(t("missing")), ref(array)}), e(CellError::NA)) << round;
    // The key matches regardless of case, but the answer is the text as stored in the cell,
    // "item4999", not the spelling that was looked up.
    EXPECT_EQ(call("VLOOKUP", {val(t("ITEM4999")), ref(array), val(n(1)), val(b(false))}), t("item4999"))
        << round;
  }
}

}  // namespace
}  // namespace lookup_test
}  // namespace tabloom::functions
