// INDEX, OFFSET and INDIRECT as formula -> reference or value tables (their
// results used as ranges and values are cases in cases/fn_reference.txt),
// the R1C1 reference-text reader and the whole-line clipping.
#include "calc/internal/fn_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/internal/special.h"
#include "calc_test_util.h"
#include "case_workbooks.h"
#include "model/table.h"

namespace tabloom::calc {
namespace fn_reference_test {
namespace {

using namespace testing;

// A reference as "A1:B2" (areas off the first sheet as "n!A1", several areas
// joined by ","), any value as `show` writes it.
std::string describe(const EvalResult& r) {
  if (r.is_lambda()) return "<lambda>";
  if (r.is_value()) return show(r.value());
  std::string out;
  for (const SheetRange& a : r.reference()) {
    if (!out.empty()) out += ",";
    if (a.sheet != 0) out += std::to_string(a.sheet) + "!";
    out += a.range.to_a1();
  }
  return out;
}

std::string evaluate_full(const model::Workbook& wb, std::string_view formula, std::string_view at = "Z100") {
  auto parsed = formula::parse_formula(formula);
  if (!parsed.ok()) return "<no parse>";
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  const core::CellRef c = cell(at);
  Evaluator ev(context, 0, c.row, c.col);
  return describe(ev.evaluate(parsed.value()));
}

struct RefCase {
  const char* formula;
  const char* expected;  // describe() of the full result
  const char* at = "Z100";
};

void run_cases(std::span<const RefCase> cases) {
  static const model::Workbook wb = *case_workbook("reference");
  for (const RefCase& c : cases) {
    EXPECT_EQ(evaluate_full(wb, c.formula, c.at), c.expected) << c.formula << " at " << c.at;
  }
}

class ReferenceFunctionsTest : public CalcTest {};

TEST_F(ReferenceFunctionsTest, IndexOfReferences) {
  const RefCase cases[] = {
      {"=INDEX(A1:C3,2,3)", "C2"},
      {"=INDEX(A1:C3,0,2)", "B1:B3"},
      {"=INDEX(A1:C3,,2)", "B1:B3"},
      {"=INDEX(A1:C3,2,0)", "A2:C2"},
      {"=INDEX(A1:C3,0,0)", "A1:C3"},
      {"=INDEX(A1:C3)", "A1:C3"},
      {"=INDEX(A1:C3,2)", "#REF!"},
      {"=INDEX(A1:A5,3)", "A3"},
      {"=INDEX(A1:E1,3)", "C1"},
      {"=INDEX(A1:E1,0)", "A1:E1"},
      {"=INDEX(A1,1)", "A1"},
      {"=INDEX(A1,2)", "#REF!"},
      {"=INDEX(A1:C3,1.9,1)", "A1"},
      {"=INDEX(A1:C3,3,3)", "C3"},
      {"=INDEX(A1:C3,4,1)", "#REF!"},
      {"=INDEX(A1:C3,1,4)", "#REF!"},
      {"=INDEX(A1:C3,1E+300,1)", "#REF!"},
      {"=INDEX(A1:C3,-1,1)", "#VALUE!"},
      {"=INDEX(A1:C3,1,-0.5)", "A1:C1"},  // truncated toward zero: column 0
      {"=INDEX(A1:C3,\"2\",\"1\")", "A2"},
      {"=INDEX(A1:C3,\"x\",1)", "#VALUE!"},
      {"=INDEX(A:A,5)", "A5"},
      {"=INDEX(A:A,0,1)", "A:A"},
      {"=INDEX(3:3,0,2)", "B3"},
      {"=INDEX(Sheet2!B2:C3,2,1)", "1!B3"},
      // Areas: 0 and 1 pick the first, a negative number or one past the end none.
      {"=INDEX((A1:B2,D1:E2),1,1,2)", "D1"},
      {"=INDEX((A1:B2,D1:E2),2,2,2)", "E2"},
      {"=INDEX((A1:B2,D1:E2),1,1,1)", "A1"},
      {"=INDEX((A1:B2,D1:E2),1,1,0)", "A1"},
      {"=INDEX((A1:B2,D1:E2),1,1,3)", "#REF!"},
      {"=INDEX((A1:B2,D1:E2),1,1,-1)", "#REF!"},
      {"=INDEX((A1:B2,D1:E2),,,2)", "D1:E2"},
      {"=INDEX(Sheet1:Sheet3!B2,1,1,3)", "2!B2"},
      // Errors: the area number first, then the row, then the column.
      {"=INDEX(A1:C3,#DIV/0!,#N/A)", "#DIV/0!"},
      {"=INDEX(A1:C3,1,#N/A)", "#N/A"},
      {"=INDEX(A1:C3,#N/A,1,#DIV/0!)", "#DIV/0!"},
      {"=INDEX(A1:C3,1,1,\"x\")", "#VALUE!"},
      {"=INDEX(#N/A,1)", "#N/A"},
      {"=INDEX(NoSheet!A1,1)", "#REF!"},
      {"=INDEX()", "#VALUE!"},
      {"=INDEX(A1:C3,1,1,1,1)", "#VALUE!"},
  };
  run_cases(cases);
}

TEST_F(ReferenceFunctionsTest, IndexOfValues) {
  const RefCase cases[] = {
      {"=INDEX({1,2;3,4},2,0)", "{3,4}"},
      {"=INDEX({1,2;3,4},0,2)", "{2;4}"},
      {"=INDEX({1,2;3,4},2,2)", "4"},
      {"=INDEX({1,2;3,4},0,0)", "{1,2;3,4}"},
      {"=INDEX({1,2;3,4},1)", "{1,2}"},  // two arguments on a 2-D array: a row
      {"=INDEX({1,2;3,4},3,1)", "#REF!"},
      {"=INDEX({1,2;3,4},1,3)", "#REF!"},
      {"=INDEX({1,2,3},2)", "2"},
      {"=INDEX({1,2,3},4)", "#REF!"},
      {"=INDEX({1;2;3},2)", "{2}"},
      {"=INDEX({1,2;3,4},1,1,5)", "1"},  // the area number plays no part for arrays
      {"=INDEX(5,1,1)", "5"},
      {"=INDEX(5,0,0)", "5"},
      {"=INDEX(\"t\",1)", "\"t\""},
      {"=INDEX(5,2)", "#REF!"},
      {"=INDEX(5,1,2)", "#REF!"},
      {"=INDEX(5,-1)", "#VALUE!"},
      {"=INDEX(#N/A,-1)", "#VALUE!"},
  };
  run_cases(cases);
}

TEST_F(ReferenceFunctionsTest, IndexBroadcastsArrayNumbers) {
  const RefCase cases[] = {
      {"=INDEX(A1:C3,{1;2},{1,3})", "{1,3;4,6}"},
      {"=INDEX({1,2;3,4},{1,2},1)", "{1,3}"},
      {"=INDEX(A1:C3,{1,\"x\",#N/A},1)", "{1,#VALUE!,#N/A}"},
      {"=INDEX(A1:C3,#DIV/0!,{1,2})", "{#DIV/0!,#DIV/0!}"},
      {"=INDEX(A1:C3,{1,5},1)", "{1,#REF!}"},
      {"=INDEX(A1:A3,{3,1})", "{7,1}"},
      // Row numbers 2x2 against a shape of 2x3: positions outside read #N/A.
      {"=INDEX(A1:C3,{1,2;3,1},{1,2,3})", "{1,5,#N/A;7,2,#N/A}"},
      // An element that selects several cells cannot be held.
      {"=INDEX(A1:C3,{1;2},0)", "{#CALC!;#CALC!}"},
      {"=INDEX({1,2;3,4},{1,2})", "{#CALC!,#CALC!}"},
      {"=INDEX(A1:C3,{1,2},1,2)", "{#REF!,#REF!}"},
  };
  run_cases(cases);
}

TEST_F(ReferenceFunctionsTest, IndexBroadcastSelectingAWholeColumnIsRefusedWhateverTheUsedRange) {
  // The used range ends at A1; the whole column is still more than one cell.
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(5));
  EXPECT_EQ(evaluate_full(wb, "=INDEX(A:A,{0},1)"), "{#CALC!}");
  EXPECT_EQ(evaluate_full(wb, "=INDEX(A:A,{1},1)"), "{5}");
}

TEST_F(ReferenceFunctionsTest, IndexBroadcastTestsTheArrayCellBudget) {
  const model::Workbook wb = *case_workbook("reference");
  auto parsed = formula::parse_formula("=INDEX(A1:C3,{1;2},{1,3})");
  ASSERT_TRUE(parsed.ok());
  // The two literals charge 4 cells; the 2x2 result needs 4 more.
  for (const auto& [budget, expected] :
       {std::pair<std::uint64_t, const char*>{8, "{1,3;4,6}"}, {7, "#CALC!"}}) {
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, 45000.0);
    Evaluator ev(context, 0, 99, 25);
    ev.cell_budget = budget;
    EXPECT_EQ(describe(ev.evaluate(parsed.value())), expected) << budget;
  }
}

TEST_F(ReferenceFunctionsTest, Offset) {
  const RefCase cases[] = {
      {"=OFFSET(B2,1,1)", "C3"},
      {"=OFFSET(B2,-1,-1)", "A1"},
      {"=OFFSET(B2,0,0,-2,-2)", "A1:B2"},
      {"=OFFSET(C3,0,0,-3)", "C1:C3"},
      {"=OFFSET(C3,0,0,-4)", "#REF!"},
      {"=OFFSET(A1:B2,1,1)", "B2:C3"},
      {"=OFFSET(A1:A3,0,1,,2)", "B1:C3"},
      {"=OFFSET(A1,,,2,3)", "A1:C2"},
      {"=OFFSET(A1,2.9,1.9)", "B3"},
      {"=OFFSET(A1,-1,0)", "#REF!"},
      {"=OFFSET(A1,0,-1)", "#REF!"},
      {"=OFFSET(A1,0,0,0)", "#REF!"},
      {"=OFFSET(A1,0,0,1,0)", "#REF!"},
      {"=OFFSET(A1,0,0,0.5)", "#REF!"},
      {"=OFFSET(XFD1,0,1)", "#REF!"},
      {"=OFFSET(A1048576,1,0)", "#REF!"},
      {"=OFFSET(A1,1048575,16383)", "XFD1048576"},
      {"=OFFSET(A1,0,0,1048576,16384)", "A1:XFD1048576"},
      {"=OFFSET(A1,0,0,1048577)", "#REF!"},
      {"=OFFSET(A1,1E+300,0)", "#REF!"},
      {"=OFFSET(A1,-1E+300,0,-1E+300)", "#REF!"},
      {"=OFFSET(A1,0,0,1E+300,1E+300)", "#REF!"},
      {"=OFFSET(Sheet2!B2,1,1)", "1!C3"},
      {"=OFFSET(INDEX(A1:C3,2,2),1,-1)", "A3"},
      {"=OFFSET((A1,B1),1,1)", "#VALUE!"},
      {"=OFFSET(5,1,1)", "#VALUE!"},
      {"=OFFSET({1,2},0,0)", "#VALUE!"},
      {"=OFFSET(#N/A,1,1)", "#N/A"},
      {"=OFFSET(A1,\"x\",1)", "#VALUE!"},
      {"=OFFSET(A1,#NUM!,#DIV/0!)", "#NUM!"},
      {"=OFFSET(A1,1,#DIV/0!)", "#DIV/0!"},
      {"=OFFSET(A1,1)", "#VALUE!"},
      {"=OFFSET(A1,1,1,1,1,1)", "#VALUE!"},
  };
  run_cases(cases);
}

TEST_F(ReferenceFunctionsTest, Indirect) {
  const RefCase cases[] = {
      {"=INDIRECT(\"A1\")", "A1"},
      {"=INDIRECT(\"=A1\")", "A1"},
      {"=INDIRECT(\"$B$2:c3\")", "B2:C3"},
      {"=INDIRECT(\"A:A\")", "A:A"},
      {"=INDIRECT(\"2:3\")", "2:3"},
      {"=INDIRECT(\"Sheet2!B3\")", "1!B3"},
      {"=INDIRECT(\"'My Sheet'!A1:B2\")", "3!A1:B2"},
      {"=INDIRECT(\"Sheet1:Sheet3!A1\")", "A1,1!A1,2!A1"},
      {"=INDIRECT(E1)", "C2"},
      {"=INDIRECT(\"A1\",TRUE)", "A1"},
      {"=INDIRECT(\"A1\",)", "A1"},
      {"=INDIRECT(\"A1\",#N/A)", "A1"},  // an unreadable notation flag means A1
      {"=INDIRECT(\"A1\",\"x\")", "A1"},
      // R1C1 notation, relative to the formula's cell (Z100 unless given).
      {"=INDIRECT(\"R2C3\",FALSE)", "C2"},
      {"=INDIRECT(\"r2c3\",0)", "C2"},
      {"=INDIRECT(\"RC\",FALSE)", "Z100"},
      {"=INDIRECT(\"R[-1]C[1]\",FALSE)", "AA99"},
      {"=INDIRECT(\"R[-1]C\",FALSE)", "#REF!", "B1"},
      {"=INDIRECT(\"R1C1:R2C2\",FALSE)", "A1:B2"},
      {"=INDIRECT(\"'My Sheet'!R1C1:R2C2\",FALSE)", "3!A1:B2"},
      {"=INDIRECT(E3,FALSE)", "B1"},
      {"=INDIRECT(\"R0C1\",FALSE)", "#REF!"},
      {"=INDIRECT(\"A1\",FALSE)", "#REF!"},  // not R1C1: only names and tables remain
      {"=INDIRECT(\"Block\",FALSE)", "A1:B2"},
      // Names and table references.
      {"=INDIRECT(\"Block\")", "A1:B2"},
      {"=INDIRECT(\"block\")", "A1:B2"},
      {"=INDIRECT(\"Konst\")", "#REF!"},
      {"=INDIRECT(\"Nothing\")", "#REF!"},
      {"=INDIRECT(\"Loop\")", "#REF!"},  // ends at the evaluator's depth limit
      {"=INDIRECT(\"Sales[Amount]\")", "H2:H3"},
      {"=INDIRECT(\"Sales\")", "G2:H3"},
      // Texts that are not references.
      {"=INDIRECT(5)", "#REF!"},
      {"=INDIRECT(TRUE)", "#REF!"},
      {"=INDIRECT(\"\")", "#REF!"},
      {"=INDIRECT(\"1+2\")", "#REF!"},
      {"=INDIRECT(\"SUM(A1)\")", "#REF!"},
      {"=INDIRECT(\"(A1)\")", "#REF!"},
      {"=INDIRECT(\"A1+1\")", "#REF!"},
      {"=INDIRECT(\"A1:\")", "#REF!"},
      {"=INDIRECT(\"NoSheet!A1\")", "#REF!"},
      {"=INDIRECT(\"#N/A\")", "#REF!"},
      {"=INDIRECT(#N/A)", "#N/A"},
      {"=INDIRECT(E2)", "#N/A"},
      {"=INDIRECT()", "#VALUE!"},
      {"=INDIRECT(\"A1\",TRUE,1)", "#VALUE!"},
  };
  run_cases(cases);
}

TEST(ReferenceTextTest, ParseReferenceText) {
  using Kind = ReferenceTextResult::Kind;
  struct TextCase {
    const char* text;
    std::uint32_t row;
    std::uint32_t col;
    Kind kind;
    const char* converted;
  };
  const TextCase cases[] = {
      {"R1C1", 0, 0, Kind::Converted, "$A$1"},
      {"RC", 4, 2, Kind::Converted, "C5"},
      {"rc", 4, 2, Kind::Converted, "C5"},
      {"R[1]C[-1]", 4, 2, Kind::Converted, "B6"},
      {"R1C", 4, 2, Kind::Converted, "C$1"},
      {"RC1", 4, 2, Kind::Converted, "$A5"},
      {"R[+2]C+3", 0, 0, Kind::Converted, "$C3"},
      {"R1048576C16384", 0, 0, Kind::Converted, "$XFD$1048576"},
      {"R[1048575]C[16383]", 0, 0, Kind::Converted, "XFD1048576"},
      {"R0C1", 0, 0, Kind::OutOfSheet, ""},
      {"R1C0", 0, 0, Kind::OutOfSheet, ""},
      {"R1048577C1", 0, 0, Kind::OutOfSheet, ""},
      {"R1C16385", 0, 0, Kind::OutOfSheet, ""},
      {"R[-1]C", 0, 0, Kind::OutOfSheet, ""},
      {"RC[-3]", 0, 2, Kind::OutOfSheet, ""},
      {"R[2147483648]C1", 0, 0, Kind::OutOfSheet, ""},
      {"R[9223372036854775807]C1", 5, 0, Kind::OutOfSheet, ""},
      {"R[-9223372036854775808]C1", 5, 0, Kind::OutOfSheet, ""},
      {"R1", 0, 0, Kind::NotR1C1, ""},
      {"C1", 0, 0, Kind::NotR1C1, ""},
      {"A1", 0, 0, Kind::NotR1C1, ""},
      {"", 0, 0, Kind::NotR1C1, ""},
      {"R1C1X", 0, 0, Kind::NotR1C1, ""},
      {"R-1C1", 0, 0, Kind::NotR1C1, ""},
      {"R[ 1]C1", 0, 0, Kind::NotR1C1, ""},
      {"R[]C1", 0, 0, Kind::NotR1C1, ""},
      {"R[1C1", 0, 0, Kind::NotR1C1, ""},
      {"R[+-1]C1", 5, 0, Kind::NotR1C1, ""},
      {"R[99999999999999999999]C1", 0, 0, Kind::NotR1C1, ""},
      {"R4294967296C1", 0, 0, Kind::NotR1C1, ""},  // beyond 32 bits: unreadable
      {"R4294967295C1", 0, 0, Kind::OutOfSheet, ""},
      // Ranges and sheet prefixes.
      {"R1C1:R2C2", 0, 0, Kind::Converted, "$A$1:$B$2"},
      {"'My Sheet'!R1C1:R2C2", 0, 0, Kind::Converted, "'My Sheet'!$A$1:$B$2"},
      {"Sheet2!RC[1]", 2, 2, Kind::Converted, "Sheet2!D3"},
      {"a!b!R1C1", 0, 0, Kind::Converted, "a!b!$A$1"},
      {"R1C1:A1", 0, 0, Kind::NotR1C1, ""},
      {"A1:R0C1", 0, 0, Kind::OutOfSheet, ""},
      {"R0C1:A1", 0, 0, Kind::OutOfSheet, ""},
      {"R1C1:R2C2:R3C3", 0, 0, Kind::NotR1C1, ""},
      {"Sheet2!A1", 0, 0, Kind::NotR1C1, ""},
  };
  for (const TextCase& c : cases) {
    const ReferenceTextResult got = parse_reference_text(c.text, c.row, c.col);
    EXPECT_EQ(got.kind, c.kind) << c.text;
    if (c.kind == Kind::Converted) {
      EXPECT_EQ(got.text, c.converted) << c.text;
    }
  }
}

TEST(ReferenceTextTest, ParseR1C1Part) {
  using State = R1C1Part::State;
  struct PartCase {
    const char* text;
    std::uint32_t base;
    R1C1Part expected;
  };
  const PartCase cases[] = {
      {"", 5, {5, State::Relative}},
      {"", 10, {0, State::OutOfRange}},  // a base off the sheet is still checked
      {"[2]", 5, {7, State::Relative}},
      {"[-5]", 5, {0, State::Relative}},
      {"[-6]", 5, {0, State::OutOfRange}},
      {"[5]", 5, {0, State::OutOfRange}},
      {"3", 5, {2, State::Absolute}},
      {"10", 5, {9, State::Absolute}},
      {"11", 5, {0, State::OutOfRange}},
      {"0", 5, {0, State::OutOfRange}},
      {"x", 5, {0, State::Invalid}},
      {"[x]", 5, {0, State::Invalid}},
      {"[1", 5, {0, State::Invalid}},
      {"-1", 5, {0, State::Invalid}},
  };
  for (const PartCase& c : cases) EXPECT_EQ(parse_r1c1_part(c.text, c.base, 10), c.expected) << c.text;
}

TEST(ReferenceNumbersTest, TruncateToI64) {
  EXPECT_EQ(truncate_to_i64(2.9), 2);
  EXPECT_EQ(truncate_to_i64(-2.9), -2);
  EXPECT_EQ(truncate_to_i64(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(truncate_to_i64(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(truncate_to_i64(9223372036854775807.0), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(truncate_to_i64(std::nan("")), 0);
}

TEST(ReferenceNumbersTest, BroadcastOperand) {
  EXPECT_EQ(broadcast_operand(std::nullopt), arr({{num(0)}}));
  EXPECT_EQ(broadcast_operand(Value()), arr({{Value()}}));
  EXPECT_EQ(broadcast_operand(txt("a")), arr({{txt("a")}}));
  EXPECT_EQ(broadcast_operand(arr({{num(1), num(2)}})), arr({{num(1), num(2)}}));
}

class ClipWholeLinesTest : public CalcTest {
 protected:
  std::string clip(const model::Workbook& wb, const char* a1, std::uint64_t sheet = 0) {
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, 45000.0);
    Evaluator ev(context, 0, 0, 0);
    return clip_whole_lines(ev, SheetRange{*core::RangeRef::parse_a1(a1), sheet}).to_a1();
  }
};

TEST_F(ClipWholeLinesTest, OnlyWholeLinesAreCutToTheUsedRange) {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Empty"});
  put(wb, 0, "B10", num(1));
  put(wb, 0, "D3", num(1));
  const std::pair<const char*, const char*> cases[] = {
      {"A:A", "A1:A10"},
      {"A:F", "A1:D10"},
      {"E:F", "E1:E10"},  // never left of its own start
      {"3:5", "A3:D5"},
      {"20:30", "A20:D20"},  // never above its own start
      {"A1:XFD1048576", "A1:D10"},
      {"A1:C3", "A1:C3"},
      {"A2:A1048576", "A2:A1048576"},  // not whole: kept as it is
      {"B1:XFC1", "B1:XFC1"},
  };
  for (const auto& [range, expected] : cases) EXPECT_EQ(clip(wb, range), expected) << range;
  EXPECT_EQ(clip(wb, "A:A", 1), "A1");
  EXPECT_EQ(clip(wb, "A:A", 7), "A:A");  // no such sheet: nothing to cut against
}

TEST_F(ClipWholeLinesTest, ArraysSpilledInThisRecalculationCountAsUsed) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  context.run.spills[CellKey{0, 2, 1}] = arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), num(6)}});
  Evaluator ev(context, 0, 0, 0);
  EXPECT_EQ(clip_whole_lines(ev, SheetRange{core::RangeRef::whole_columns(0, 5), 0}).to_a1(), "A1:C5");
  EXPECT_EQ(clip_whole_lines(ev, SheetRange{core::RangeRef::whole_rows(0, 1), 0}).to_a1(), "A1:C2");
}

}  // namespace
}  // namespace fn_reference_test
}  // namespace tabloom::calc
