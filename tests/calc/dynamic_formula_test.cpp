// The dynamic-array family through formulas and the real function registry:
// each function's cases as a table of formula and expected value (printed
// as {1,2;3,4}, "text", <empty>), evaluated once against a small sheet.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace dynamic_formula_test {
namespace {

using namespace testing;

// Both pointers are borrowed. Rows written as literals live as long as the program, but a row that
// takes `c_str()` from a `std::string`, as PivotBy does, needs that string to stay alive and
// unchanged until `run_cases` returns.
struct Case {
  const char* formula;
  // Compared character by character with the shown value: commas part columns, semicolons part
  // rows. Braces matter, since a single value and a one-cell array differ: FILTER falling back to
  // 7 gives 7, while SORT(7) gives {7}.
  const char* expected;
};

// Sheet1:
//   A1:A6 b, a, b, A, c, a      B1:B6 1 .. 6
//   C1:C3 blank
//   D1:D8 3, "b", TRUE, #N/A, blank, FALSE, "a", #DIV/0!
//   F1:F5 1, "1", TRUE, "", blank
//   G1:G3 1, blank, 1
//   H1:H5 Region, x, y, x, y    I1:I5 Amount, 10, 20, 30, 40
const model::Workbook& sheet() {
  // Built on the first call and then shared by every test here. It is const, so no case can alter
  // what a later one reads, and the cases may run in any order.
  static const model::Workbook wb = [] {
    model::Workbook book = workbook_with_sheets({"Sheet1"});
    const char* keys[] = {"b", "a", "b", "A", "c", "a"};
    // The grouping tests rest on these rows: a and A sit in rows 2, 4 and 6, so their sum is 2+4+6
    // = 12, b gives 1+3 = 4, c gives 5 and the total is 21. Changing a key or number here changes
    // those expected texts.
    for (int i = 0; i < 6; ++i) {
      put(book, 0, "A" + std::to_string(i + 1), txt(keys[i]));
      put(book, 0, "B" + std::to_string(i + 1), num(i + 1));
    }
    const Value mixed[] = {num(3), txt("b"), boolean(true), err(CellError::NA), Value(), boolean(false), txt("a"),
                           err(CellError::Div0)};
    for (int i = 0; i < 8; ++i) {
      // D5 is never written, so it is a truly blank cell. SORT must put it last in both
      // directions.
      if (!mixed[i].is_empty()) put(book, 0, "D" + std::to_string(i + 1), mixed[i]);
    }
    put(book, 0, "F1", num(1));
    put(book, 0, "F2", txt("1"));
    put(book, 0, "F3", boolean(true));
    // F4 holds an empty text while F5 is never written. UNIQUE must keep the two apart, and TOCOL
    // with ignore 1 must keep F4 but drop blanks.
    put(book, 0, "F4", txt(""));
    put(book, 0, "G1", num(1));
    // G2 is skipped on purpose: it serves as the blank sort key in SORTBY and as a flag that
    // counts as FALSE in FILTER.
    put(book, 0, "G3", num(1));
    const char* regions[] = {"Region", "x", "y", "x", "y"};
    for (int i = 0; i < 5; ++i) {
      put(book, 0, "H" + std::to_string(i + 1), txt(regions[i]));
      // Text above numbers is the pattern that lets GROUPBY detect a header when its header
      // argument is omitted. The amounts run 10 to 40, so x sums to 10+30 = 40 and y to 20+40 =
      // 60.
      put(book, 0, "I" + std::to_string(i + 1), i == 0 ? txt("Amount") : num(10 * i));
    }
    return book;
  }();
  return wb;
}

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Value got = evaluate_formula_text(sheet(), 0, 99, 20, c.formula);
    // EXPECT rather than ASSERT, so one wrong row does not hide the rest of the table; the formula
    // is printed to identify the row.
    EXPECT_EQ(show(got), c.expected) << c.formula;
  }
}

// Ascending order is numbers, texts, logicals, errors, blanks. Descending is not the ascending
// result reversed: blanks stay last, and ties, such as two errors or Apple and APPLE, keep their
// input order. A single order applies to all keys: with {2,1},-1 the b rows come first, then 3
// before 1. With {1,-1} the a rows lead, and 4 comes before 2.
TEST(DynamicFormulaTest, Sort) {
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
  // and the e of Straße is one. The \xA9 in résumé needs no split, as s is not a hex digit.
  run_cases({
      {"=SORT({3;1;2})", "{1;2;3}"},
      {"=SORT({3;1;2},1,-1)", "{3;2;1}"},
      {"=SORT({1,3,2})", "{1,3,2}"},  // one row: nothing to reorder
      {"=SORT({1,3,2},1,1,TRUE)", "{1,2,3}"},
      {"=SORT({1,3,2},1,-1.7,TRUE)", "{3,2,1}"},
      {"=SORT(D1:D8)", "{3;\"a\";\"b\";FALSE;TRUE;#N/A;#DIV/0!;<empty>}"},
      {"=SORT(D1:D8,,-1)", "{#N/A;#DIV/0!;TRUE;FALSE;\"b\";\"a\";3;<empty>}"},
      {"=SORT({1,\"b\";2,\"a\";3,\"b\";4,\"a\"},{2,1},-1)", "{3,\"b\";1,\"b\";4,\"a\";2,\"a\"}"},
      {"=SORT({1,\"b\";2,\"a\";3,\"b\";4,\"a\"},{2,1},{1,-1})", "{4,\"a\";2,\"a\";3,\"b\";1,\"b\"}"},
      {"=SORT({\"Apple\",1;\"apple\",2;\"APPLE\",3},1,-1)", "{\"Apple\",1;\"apple\",2;\"APPLE\",3}"},
      {"=SORT({\"b\";\"co-op\";\"coop\";\"r\xC3\xA9sum\xC3\xA9\";\"resume\";\"10\";\"9\";\" x\";\"!x\";\"+x\";\"1x\";\"ax\"})",
       "{\" x\";\"!x\";\"+x\";\"10\";\"1x\";\"9\";\"ax\";\"b\";\"co-op\";\"coop\";\"resume\";\"r\xC3\xA9sum\xC3\xA9\"}"},
      {"=SORT({\"Stra\xC3\x9F" "e\";\"strasse\"})", "{\"strasse\";\"Stra\xC3\x9F" "e\"}"},
      {"=SORT({1,2;3,4},{2,1},{1,-1,1})", "#VALUE!"},
      {"=SORT({1,2;3,4},3)", "#VALUE!"},
      {"=SORT({1,2;3,4},0)", "#VALUE!"},
      {"=SORT({1,2;3,4},1,2)", "#VALUE!"},
      {"=SORT({1,2;3,4},\"x\")", "#VALUE!"},
      {"=SORT({1,2;3,4},2E+15)", "#VALUE!"},
      {"=SORT({1,2;3,4},#N/A)", "#N/A"},
      {"=SORT(#REF!)", "#REF!"},
      {"=SORT(7)", "{7}"},
      {"=SORT({2;1},1,1,\"x\")", "#VALUE!"},
  });
}

// The shape of the key picks the axis: a column of keys moves rows, a row of keys moves columns,
// and its length must match. With two keys, {1;2;1;2} first groups a, c before b, d; the second
// key, descending, then puts c (3) before a (1) and d (4) before b (2).
TEST(DynamicFormulaTest, SortBy) {
  // In doubles 0.1+0.2 is slightly above 0.3. Only the ascending row would expose an exact
  // comparison, by swapping the two; the descending row guards against reversing ties.
  run_cases({
      {"=SORTBY({\"a\";\"b\";\"c\"},{3;1;2})", "{\"b\";\"c\";\"a\"}"},
      {"=SORTBY({\"a\";\"b\";\"c\";\"d\"},{1;2;1;2},1,{1;2;3;4},-1)", "{\"c\";\"a\";\"d\";\"b\"}"},
      {"=SORTBY({\"a\",\"b\",\"c\"},{3,1,2})", "{\"b\",\"c\",\"a\"}"},
      {"=SORTBY({\"a\",\"b\";\"c\",\"d\"},{2,1})", "{\"b\",\"a\";\"d\",\"c\"}"},
      {"=SORTBY({\"a\";\"b\"},{2;1},1.7)", "{\"b\";\"a\"}"},
      {"=SORTBY({\"a\";\"b\"},{1;2},-1)", "{\"b\";\"a\"}"},
      // Numbers within the comparison tolerance tie and keep their order.
      {"=SORTBY({\"first\";\"second\"},VSTACK(0.1+0.2,0.3))", "{\"first\";\"second\"}"},
      {"=SORTBY({\"first\";\"second\"},VSTACK(0.1+0.2,0.3),-1)", "{\"first\";\"second\"}"},
      // Blank keys go last in both directions.
      {"=SORTBY({\"x\";\"y\";\"z\"},G1:G3,-1)", "{\"x\";\"z\";\"y\"}"},
      {"=SORTBY({\"x\";\"y\";\"z\"},G1:G3,1)", "{\"x\";\"z\";\"y\"}"},
      {"=SORTBY({\"a\";\"b\"},{1;2;3})", "#VALUE!"},
      {"=SORTBY({\"a\";\"b\"},{2;1},2)", "#VALUE!"},
      {"=SORTBY({\"a\";\"b\"},{2;1},1,{1,2})", "#VALUE!"},
      {"=SORTBY({\"a\";\"b\"},#N/A)", "#N/A"},
      {"=SORTBY({\"a\";\"b\"},{2;1},\"x\")", "#VALUE!"},
  });
}

// Rows are compared whole unless the second argument is TRUE, so {1,1,2} is one row and stays as
// it is. The third argument keeps only what occurs once: in {1;2;1;3;2} that is 3, and if nothing
// qualifies the result is #CALC!. Values of different types never match, while texts match
// regardless of case and show the first form met.
TEST(DynamicFormulaTest, Unique) {
  // The result {0.3;0.3} looks like a duplicate only because both numbers print alike. Errors
  // inside an array are compared like other values, but an error given as the whole argument
  // becomes the result.
  run_cases({
      {"=UNIQUE({1;2;1;3;2})", "{1;2;3}"},
      {"=UNIQUE({1;2;1;3;2},FALSE,TRUE)", "{3}"},
      {"=UNIQUE({1,1,2},TRUE)", "{1,2}"},
      {"=UNIQUE({1,1,2})", "{1,1,2}"},
      {"=UNIQUE({\"a\";\"A\";\"b\"})", "{\"a\";\"b\"}"},
      {"=UNIQUE({1;1},FALSE,TRUE)", "#CALC!"},
      {"=UNIQUE(F1:F5)", "{1;\"1\";TRUE;\"\";<empty>}"},
      {"=UNIQUE({1,\"a\";1,\"A\";2,\"a\"})", "{1,\"a\";2,\"a\"}"},
      {"=UNIQUE({1,2;1,2;1,3},TRUE)", "{1,2;1,2;1,3}"},
      {"=UNIQUE({1,1;2,2},TRUE,TRUE)", "#CALC!"},
      {"=UNIQUE({1,1;2,2},TRUE)", "{1;2}"},
      {"=UNIQUE(VSTACK(0.1+0.2,0.3))", "{0.3;0.3}"},  // exact, no tolerance
      {"=UNIQUE({#N/A;#N/A;#DIV/0!})", "{#N/A;#DIV/0!}"},
      {"=UNIQUE(#N/A)", "#N/A"},
      {"=UNIQUE({1;2},\"x\")", "#VALUE!"},
  });
}

// A column of flags selects rows and a row of flags selects columns; {1,0,1} over three columns
// keeps the first and third. When nothing is kept, the third argument is returned in its own
// shape, or #CALC! if it is absent.
TEST(DynamicFormulaTest, Filter) {
  run_cases({
      {"=FILTER({1,2;3,4;5,6},{TRUE;FALSE;TRUE})", "{1,2;5,6}"},
      {"=FILTER({1,2,3;4,5,6},{1,0,1})", "{1,3;4,6}"},
      {"=FILTER({1;2;3},{0;0;0})", "#CALC!"},
      {"=FILTER({1;2;3},{0;0;0},7)", "7"},
      {"=FILTER({1;2;3},{0;0;0},{1,2})", "{1,2}"},
      {"=FILTER({1;2;3},{0;0;0},#N/A)", "#N/A"},
      {"=FILTER({1,2,3},{0,0,0},\"none\")", "\"none\""},
      {"=FILTER({1;2;3},{\"x\";1;1})", "#VALUE!"},
      {"=FILTER({1;2;3},{#N/A;1;1})", "#N/A"},
      {"=FILTER({1;2;3},{1;\"x\";#N/A})", "#VALUE!"},  // the first failing flag decides
      {"=FILTER({1;2;3},{1;1;1;1})", "#VALUE!"},
      {"=FILTER({10;20;30},G1:G3)", "{10;30}"},
      {"=FILTER(5,TRUE)", "{5}"},
      {"=FILTER({1,2;3,4},{1,0})", "{1;3}"},
      {"=FILTER({1;2},{1;1},#DIV/0!)", "{1;2}"},  // if_empty is read only when needed
  });
}

// Shorter inputs are padded with #N/A. The refused VSTACK would need 1001 x 16384 = 16,400,384
// cells, and the HSTACK 1000 x 10001 = 10,001,000, just past the limit. A bare #N/A argument
// replaces the whole result, whereas {#N/A} is stacked as data.
TEST(DynamicFormulaTest, StackingAndFlattening) {
  // The ignore argument is cut to a whole number from 0 to 3: 1 drops blanks, 2 errors, 3 both, so
  // 3.9 acts as 3 while 4 and -1 fail. Reading goes row by row unless the last argument is TRUE,
  // which turns {1,2;3,4} into 1,3,2,4.
  run_cases({
      {"=VSTACK({1,2},{3})", "{1,2;3,#N/A}"},
      {"=HSTACK({1;2},3)", "{1,3;2,#N/A}"},
      {"=VSTACK(1,#N/A)", "#N/A"},
      {"=VSTACK(1,{#N/A})", "{1;#N/A}"},
      {"=HSTACK({1,2},{3;4},5)", "{1,2,3,5;#N/A,#N/A,4,#N/A}"},
      // Few cells, but the padded result would pass 10,000,000.
      {"=VSTACK(SEQUENCE(1,16384),SEQUENCE(1000))", "#NUM!"},
      {"=HSTACK(SEQUENCE(1,10000),SEQUENCE(1000))", "#NUM!"},
      {"=TOCOL(5)", "{5}"},
      {"=TOCOL(F2:G4)", "{\"1\";<empty>;TRUE;1;\"\";<empty>}"},
      {"=TOCOL(F2:G4,1)", "{\"1\";TRUE;1;\"\"}"},
      {"=TOCOL({1,#N/A;\"\",2},2)", "{1;\"\";2}"},
      {"=TOCOL({1,#N/A;\"\",2},3)", "{1;\"\";2}"},
      {"=TOROW({1,2;3,4},0,TRUE)", "{1,3,2,4}"},
      {"=TOROW({1,2;3,4})", "{1,2,3,4}"},
      {"=TOCOL(C1:C3,1)", "#CALC!"},
      {"=TOCOL({#N/A},2)", "#CALC!"},
      {"=TOCOL({1,2},4)", "#VALUE!"},
      {"=TOCOL({1,2},-1)", "#VALUE!"},
      {"=TOCOL({1,2},3.9)", "{1;2}"},
  });
}

// Wrapping takes a single row or column only. A wrap count beyond the input length adds no
// padding, so three values wrapped at 5 stay three wide. An array given as padding supplies just
// its first value: {7,9} fills the gap with 7.
TEST(DynamicFormulaTest, WrapTakeDropChooseExpand) {
  // TAKE clamps a count that is too large, but CHOOSEROWS rejects an index outside the rows; in
  // both, negatives count from the end. EXPAND cannot shrink, and 5000 x 5000 fails although each
  // dimension alone is allowed, because 25,000,000 cells is too many.
  run_cases({
      {"=WRAPROWS({1,2,3,4,5},2)", "{1,2;3,4;5,#N/A}"},
      {"=WRAPROWS({1,2,3},5)", "{1,2,3}"},
      {"=WRAPCOLS({1,2,3,4,5},2,0)", "{1,3,5;2,4,0}"},
      {"=WRAPROWS({1;2;3;4},2.9,{0,9})", "{1,2;3,4}"},
      {"=WRAPROWS({1;2;3},2,{7,9})", "{1,2;3,7}"},
      {"=WRAPROWS({1,2;3,4},2)", "#VALUE!"},
      {"=WRAPROWS({1,2},0)", "#NUM!"},
      {"=TAKE({1;2;3},-2)", "{2;3}"},
      {"=TAKE({1;2;3},9)", "{1;2;3}"},
      {"=TAKE({1;2;3},0)", "#CALC!"},
      {"=DROP({1;2;3},3)", "#CALC!"},
      {"=DROP({1;2;3},-1)", "{1;2}"},
      {"=TAKE({1,2;3,4},,1)", "{1;3}"},
      {"=DROP({1,2;3,4},1,-1)", "{3}"},
      {"=TAKE({1,2;3,4},2E+15)", "#NUM!"},
      {"=CHOOSEROWS({1;2;3},-1,{1,1})", "{3;1;1}"},
      {"=CHOOSEROWS({1;2;3},4)", "#VALUE!"},
      {"=CHOOSEROWS({1;2;3},0)", "#VALUE!"},
      {"=CHOOSEROWS({1;2;3},-4)", "#VALUE!"},
      {"=CHOOSECOLS({1,2,3;4,5,6},3,1)", "{3,1;6,4}"},
      {"=CHOOSECOLS({1,2,3;4,5,6},-1)", "{3;6}"},
      {"=CHOOSEROWS({1;2;3},\"x\")", "#VALUE!"},
      {"=EXPAND({1,2},2)", "{1,2;#N/A,#N/A}"},
      {"=EXPAND({1,2},2,3,0)", "{1,2,0;0,0,0}"},
      {"=EXPAND({1,2},,3,{5,6})", "{1,2,5}"},
      {"=EXPAND({1,2},1,1)", "#VALUE!"},
      {"=EXPAND({1,2},1048577)", "#NUM!"},
      {"=EXPAND({1,2},1,16385)", "#NUM!"},
      {"=EXPAND({1,2},5000,5000)", "#NUM!"},
      {"=EXPAND({1,2},-1)", "#VALUE!"},
  });
}

// A negative size outranks a zero one, so SEQUENCE(0,-1) is #VALUE! and not #CALC!. Overflow is
// judged per cell: 1E+308 fits in a double, 2E+308 does not, so only the second cell becomes
// #NUM!.
TEST(DynamicFormulaTest, SequenceAndRandarray) {
  // Random output can be pinned only where the bounds are equal, hence 5 to 5. Between 1.2 and 1.8
  // there is no whole number to draw, so integer mode fails.
  run_cases({
      {"=SEQUENCE(2,3)", "{1,2,3;4,5,6}"},
      {"=SEQUENCE(3,1,10,-5)", "{10;5;0}"},
      {"=SEQUENCE(1,4,0,0.25)", "{0,0.25,0.5,0.75}"},
      {"=SEQUENCE(2.9)", "{1;2}"},
      {"=SEQUENCE(0)", "#CALC!"},
      {"=SEQUENCE(-1)", "#VALUE!"},
      {"=SEQUENCE(0,-1)", "#VALUE!"},
      {"=SEQUENCE(1048577)", "#NUM!"},
      {"=SEQUENCE(1,16385)", "#NUM!"},
      {"=SEQUENCE(5000,5000)", "#NUM!"},
      {"=SEQUENCE(\"x\")", "#VALUE!"},
      {"=SEQUENCE(1,,5)", "{5}"},
      {"=SEQUENCE(2,1,1E+308,1E+308)", "{1E+308;#NUM!}"},
      {"=RANDARRAY(2,2,5,5)", "{5,5;5,5}"},
      {"=RANDARRAY(1,1,1.2,1.8,TRUE)", "#VALUE!"},
      {"=RANDARRAY(1,1,3,1)", "#VALUE!"},
      {"=RANDARRAY(0)", "#CALC!"},
      {"=RANDARRAY(1,1,#N/A)", "#N/A"},
      {"=RANDARRAY(0,1,3,1)", "#CALC!"},  // the size is checked first
  });
}

// The sixth argument picks the sort column, its sign the direction: 2 orders by the sums 4, 5, 12
// and -2 reverses that, while 0 and 5 give the default key order. An error in one group, as in
// {1;#N/A;3}, spoils that group and the Total but leaves b at 3.
TEST(DynamicFormulaTest, GroupBy) {
  // The filter B1:B6>2 keeps b, A, c, a with 3, 4, 5, 6, so A gets 4+6 = 10 and the total is 18.
  // With no rows kept, the Total still shows what the function gives for no data: 0 for 9, #DIV/0!
  // for 1, #CALC! for a LAMBDA. Without a Total nothing is left, so the result itself is #CALC!.
  run_cases({
      {"=GROUPBY(A1:A6,B1:B6,9)", "{\"a\",12;\"b\",4;\"c\",5;\"Total\",21}"},
      {"=GROUPBY(A1:A6,B1:B6,SUM)", "{\"a\",12;\"b\",4;\"c\",5;\"Total\",21}"},
      {"=GROUPBY(A1:A6,B1:B6,LAMBDA(x,ROWS(x)))", "{\"a\",3;\"b\",2;\"c\",1;\"Total\",6}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,-1)", "{\"c\",5;\"b\",4;\"a\",12;\"Total\",21}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,2)", "{\"b\",4;\"c\",5;\"a\",12;\"Total\",21}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,-2)", "{\"a\",12;\"c\",5;\"b\",4;\"Total\",21}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,5)", "{\"a\",12;\"b\",4;\"c\",5;\"Total\",21}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,0)", "{\"a\",12;\"b\",4;\"c\",5;\"Total\",21}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,0)", "{\"a\",12;\"b\",4;\"c\",5}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,-1)", "{\"Total\",21;\"a\",12;\"b\",4;\"c\",5}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,2)", "{\"a\",12;\"b\",4;\"c\",5;\"Total\",21}"},
      // The filter keeps rows 3 to 6; the group of a and A shows the form met first.
      {"=GROUPBY(A1:A6,B1:B6,9,,,,B1:B6>2)", "{\"A\",10;\"b\",3;\"c\",5;\"Total\",18}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,,B1:B6>100)", "{\"Total\",0}"},
      {"=GROUPBY(A1:A6,B1:B6,1,,,,B1:B6>100)", "{\"Total\",#DIV/0!}"},
      {"=GROUPBY(A1:A6,B1:B6,9,,0,,B1:B6>100)", "#CALC!"},
      {"=GROUPBY(A1:A6,B1:B6,LAMBDA(x,SUM(x)),,,,B1:B6>100)", "{\"Total\",#CALC!}"},
      {"=GROUPBY(A1:A6,B1:B6,LAMBDA(x,SUM(x)),,0,,B1:B6>100)", "#CALC!"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,,A1:A6)", "#VALUE!"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,,{1;#N/A;1;1;1;1})", "#N/A"},
      {"=GROUPBY(A1:A6,B1:B6,9,,,,{1;1})", "{\"a\",2;\"b\",1;\"Total\",3}"},  // missing flags are FALSE
      // Headers: detected (text over numbers), used but hidden, generated and shown.
      {"=GROUPBY(H1:H5,I1:I5,9)", "{\"Region\",\"Amount\";\"x\",40;\"y\",60;\"Total\",100}"},
      {"=GROUPBY(H1:H5,I1:I5,9,1)", "{\"x\",40;\"y\",60;\"Total\",100}"},
      {"=GROUPBY(H2:H5,I2:I5,9,2)", "{\"Field 1\",\"Value 1\";\"x\",40;\"y\",60;\"Total\",100}"},
      {"=GROUPBY(H1:H5,I1:I5,9,0)", "{\"Region\",0;\"x\",40;\"y\",60;\"Total\",100}"},
      {"=GROUPBY(H1:H5,I1:I5,9,4)", "#VALUE!"},
      {"=GROUPBY({\"x\",\"p\";\"y\",\"q\";\"x\",\"p\";\"x\",\"q\"},{1;2;3;4},9)",
       "{\"x\",\"p\",4;\"x\",\"q\",4;\"y\",\"q\",2;\"Total\",<empty>,10}"},
      {"=GROUPBY({\"a\";\"b\";\"a\"},{1,10;2,20;3,30},9)", "{\"a\",4,40;\"b\",2,20;\"Total\",6,60}"},
      {"=GROUPBY({\"a\";\"a\";\"b\"},{1;#N/A;3},9)", "{\"a\",#N/A;\"b\",3;\"Total\",#N/A}"},
      {"=GROUPBY({\"a\";\"a\";\"b\"},{1;#N/A;3},2)", "{\"a\",1;\"b\",1;\"Total\",2}"},
      {"=GROUPBY({\"a\";\"b\"},{1;2;3},9)", "#VALUE!"},
      {"=GROUPBY({\"a\";\"b\"},{1;2},9,,,,,#N/A)", "{\"a\",1;\"b\",2;\"Total\",3}"},
      {"=GROUPBY({\"a\";\"b\"},{1;2},#DIV/0!)", "#DIV/0!"},
      {"=GROUPBY(#N/A,{1;2},9)", "#N/A"},
  });
}

TEST(DynamicFormulaTest, GroupByFunctionArgument) {
  // Spellings that must all mean SUM: names ignore case, outer spaces and one _xlfn. prefix,
  // numbers lose their fraction, and a one-cell array counts as its value.
  const char* sum_forms[] = {"\"sum\"", "\" Sum \"", "\"_xlfn.SUM\"", "9", "109", "{9}", "9.9"};
  for (const char* form : sum_forms) {
    // The form is pasted in as is, so text forms carry their own quotes while 9 stays a number.
    const std::string formula = std::string("=GROUPBY({\"a\";\"b\"},{1;2},") + form + ")";
    EXPECT_EQ(show(evaluate_formula_text(sheet(), 0, 99, 20, formula)), "{\"a\",1;\"b\",2;\"Total\",3}") << form;
  }
  // Near misses of the accepted forms: a doubled prefix, numbers outside the known codes, a
  // logical, and names that match no function.
  const char* refused[] = {"\"_XLFN._XLFN.SUM\"", "112", "0", "-9", "TRUE", "\"TOTAL\"", "\"\""};
  for (const char* form : refused) {
    const std::string formula = std::string("=GROUPBY({\"a\";\"b\"},{1;2},") + form + ")";
    EXPECT_EQ(show(evaluate_formula_text(sheet(), 0, 99, 20, formula)), "#VALUE!") << form;
  }
}

TEST(DynamicFormulaTest, PivotBy) {
  // The pair r2, c2 never occurs, which gives one empty crossing to check, while r2, c1 occurs
  // twice and sums to 2+4 = 6.
  const std::string keys = "{\"r1\";\"r2\";\"r1\";\"r2\"},{\"c1\";\"c1\";\"c2\";\"c1\"},{1;2;3;4}";
  auto pivot = [&](const std::string& rest) { return "=PIVOTBY(" + keys + rest + ")"; };
  const std::string p1 = pivot(",9");
  const std::string p2 = pivot(",2");
  // Arguments after the function are positional, so the number of commas decides the meaning. Here
  // -1 lands on the column total and moves it to the front; in `p5` the two -1 values put the
  // Total row first and sort the row keys descending.
  const std::string p3 = pivot(",9,,,,-1");
  const std::string p4 = pivot(",9,,0,,0");
  const std::string p5 = pivot(",9,,-1,-1");
  const std::string p6 = pivot(",9,,,,,,,#N/A");
  // Dropping the second row removes r2, c1, 2, so r2 falls from 6 to 4 and the grand total from 10
  // to 8.
  const std::string p7 = pivot(",9,,,,,,{1;0;1;1}");
  // Empty crossings are filled without calling the function: the ROWS lambda leaves them as empty
  // texts. In the last case 5000 distinct keys on each axis would need over 25,000,000 cells from
  // only 15,000 inputs.
  run_cases({
      {p1.c_str(), "{\"\",\"c1\",\"c2\",\"Total\";\"r1\",1,3,4;\"r2\",6,\"\",6;\"Total\",7,3,10}"},
      // A pair that never occurs is an empty text, also for COUNT.
      {p2.c_str(), "{\"\",\"c1\",\"c2\",\"Total\";\"r1\",1,1,2;\"r2\",2,\"\",2;\"Total\",3,1,4}"},
      {p3.c_str(), "{\"\",\"Total\",\"c1\",\"c2\";\"r1\",4,1,3;\"r2\",6,6,\"\";\"Total\",10,7,3}"},
      {p4.c_str(), "{\"\",\"c1\",\"c2\";\"r1\",1,3;\"r2\",6,\"\"}"},
      {p5.c_str(), "{\"\",\"c1\",\"c2\",\"Total\";\"Total\",7,3,10;\"r2\",6,\"\",6;\"r1\",1,3,4}"},
      {p6.c_str(), "{\"\",\"c1\",\"c2\",\"Total\";\"r1\",1,3,4;\"r2\",6,\"\",6;\"Total\",7,3,10}"},
      {p7.c_str(), "{\"\",\"c1\",\"c2\",\"Total\";\"r1\",1,3,4;\"r2\",4,\"\",4;\"Total\",5,3,8}"},
      // Two value columns always bring the value-name row.
      {"=PIVOTBY({\"r1\";\"r2\"},{\"c1\";\"c1\"},{1,10;2,20},9)",
       "{\"\",\"c1\",\"c1\",\"Total\",\"Total\";\"\",\"Value 1\",\"Value 2\",\"Value 1\",\"Value 2\";"
       "\"r1\",1,10,1,10;\"r2\",2,20,2,20;\"Total\",3,30,3,30}"},
      {"=PIVOTBY({\"R\";\"x\";\"y\"},{\"C\";\"p\";\"p\"},{\"V\";1;2},9,3)",
       "{\"\",\"p\",\"Total\";\"R\",\"V\",\"V\";\"x\",1,1;\"y\",2,2;\"Total\",3,3}"},
      // Every row filtered out: the header rows and a Total row of empty texts.
      {"=PIVOTBY({\"r1\";\"r2\"},{\"c1\";\"c2\"},{1;2},9,,,,,,{0;0})", "{\"\",\"Total\";\"Total\",\"\"}"},
      {"=PIVOTBY({\"r1\";\"r2\"},{\"c1\";\"c2\"},{1;2},LAMBDA(x,SUM(x)),,,,,,{0;0})",
       "{\"\",\"Total\";\"Total\",\"\"}"},
      {"=PIVOTBY({\"r1\";\"r2\"},{\"c1\";\"c2\"},{1;2},LAMBDA(x,ROWS(x)))",
       "{\"\",\"c1\",\"c2\",\"Total\";\"r1\",1,\"\",1;\"r2\",\"\",1,1;\"Total\",1,1,2}"},
      {"=PIVOTBY({\"r1\";\"r2\"},{\"c1\"},{1;2},9)", "#VALUE!"},
      {"=PIVOTBY({\"r1\";\"r2\"},{\"c1\";\"c2\"},{1;2},\"nope\")", "#VALUE!"},
      // The size is checked before anything is built.
      {"=PIVOTBY(SEQUENCE(5000),SEQUENCE(5000),SEQUENCE(5000),9)", "#NUM!"},
  });
}

}  // namespace
}  // namespace dynamic_formula_test
}  // namespace tabloom::calc
