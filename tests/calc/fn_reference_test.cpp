// INDEX's broadcast against the array cell budget, the R1C1 reference-text
// reader and the whole-line clipping (INDEX, OFFSET and INDIRECT as formula ->
// reference or value tables are cases in cases/fn_reference.txt).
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

// Checks how reference functions size arrays, read R1C1 text, convert numbers and cut whole
// columns or rows to the cells in use. The pure helpers run over tables of inputs and expected
// results. The rest needs a workbook, so each evaluation builds a random state, a RecalcContext
// over the workbook and then an Evaluator on that context. Anything a test adjusts, such as the
// cell budget or the spilled arrays, is set before the call it should affect.
class ReferenceFunctionsTest : public CalcTest {};

TEST_F(ReferenceFunctionsTest, IndexBroadcastTestsTheArrayCellBudget) {
  const model::Workbook wb = *case_workbook("reference");
  auto parsed = formula::parse_formula("=INDEX(A1:C3,{1;2},{1,3})");
  ASSERT_TRUE(parsed.ok());
  // The two literals charge 4 cells; the 2x2 result needs 4 more.
  for (const auto& [budget, expected] :
       {std::pair<std::uint64_t, const char*>{8, "{1,3;4,6}"}, {7, "#CALC!"}}) {
    // State, context and evaluator are new for each budget, so cells charged in one run cannot
    // count against the next.
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, 45000.0);
    Evaluator ev(context, 0, 99, 25);
    // A budget of 8 is used up exactly and still passes, since 4 + 4 = 8; 7 is one cell short and
    // gives #CALC!.
    ev.cell_budget = budget;
    EXPECT_EQ(describe_result(ev.evaluate(parsed.value())), expected) << budget;
  }
}

// The row and col of a case are the zero-based position that relative parts count from, while
// numbers without brackets are one-based. From row 4, column 2 (C5), "R[1]C[-1]" gives row 5,
// column 1, which is B6.
TEST(ReferenceTextTest, ParseReferenceText) {
  using Kind = ReferenceTextResult::Kind;
  struct TextCase {
    const char* text;
    std::uint32_t row;
    std::uint32_t col;
    Kind kind;
    const char* converted;
  };
  // OutOfSheet means the text reads as R1C1 but points off the sheet; NotR1C1 means it does not
  // read as R1C1. The largest 64-bit offset is tried from row 5, where a plain addition would
  // overflow. In a range, a part off the sheet outweighs an A1 part on either side.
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
    // The text is compared only for converted cases; the empty strings in the other rows are
    // fillers.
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
  // With a line length of 10 the valid indexes are 0 to 9. From base 5, "[5]" reaches 10 and
  // "[-6]" reaches -1, both out of range, while the absolute "10" becomes index 9.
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
  // The whole part is compared, so the index must be 0 whenever the state is OutOfRange or
  // Invalid.
  for (const PartCase& c : cases) EXPECT_EQ(parse_r1c1_part(c.text, c.base, 10), c.expected) << c.text;
}

TEST(ReferenceNumbersTest, TruncateToI64) {
  EXPECT_EQ(truncate_to_i64(2.9), 2);
  // Truncation goes toward zero; rounding down would give -3.
  EXPECT_EQ(truncate_to_i64(-2.9), -2);
  EXPECT_EQ(truncate_to_i64(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(truncate_to_i64(-1e300), std::numeric_limits<std::int64_t>::min());
  // As a double this literal rounds up to 2^63, one more than the type can hold, so the result
  // must be clamped rather than cast.
  EXPECT_EQ(truncate_to_i64(9223372036854775807.0), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(truncate_to_i64(std::nan("")), 0);
}

// A missing operand becomes a 1x1 array holding 0, but an empty value stays empty inside its 1x1
// array. An array passes through unchanged.
TEST(ReferenceNumbersTest, BroadcastOperand) {
  EXPECT_EQ(broadcast_operand(std::nullopt), arr({{num(0)}}));
  EXPECT_EQ(broadcast_operand(Value()), arr({{Value()}}));
  EXPECT_EQ(broadcast_operand(txt("a")), arr({{txt("a")}}));
  EXPECT_EQ(broadcast_operand(arr({{num(1), num(2)}})), arr({{num(1), num(2)}}));
}

class ClipWholeLinesTest : public CalcTest {
 protected:
  // The sheet is a zero-based index and need not exist in the workbook.
  std::string clip(const model::Workbook& wb, const char* a1, std::uint64_t sheet = 0) {
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, 45000.0);
    Evaluator ev(context, 0, 0, 0);
    return clip_whole_lines(ev, SheetRange{*core::RangeRef::parse_a1(a1), sheet}).to_a1();
  }
};

TEST_F(ClipWholeLinesTest, OnlyWholeLinesAreCutToTheUsedRange) {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Empty"});
  // These two cells put the end of the used range at D10: the row comes from B10 and the column
  // from D3. The range still starts at A1, so "A:F" becomes A1:D10.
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
  // A sheet with no cells leaves just the first cell of the range.
  EXPECT_EQ(clip(wb, "A:A", 1), "A1");
  EXPECT_EQ(clip(wb, "A:A", 7), "A:A");  // no such sheet: nothing to cut against
}

TEST_F(ClipWholeLinesTest, ArraysSpilledInThisRecalculationCountAsUsed) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  // The key is sheet 0, row 2, column 1, so the 3x2 array covers B3:C5. The workbook itself stores
  // only A1, so the expected C5 corner can come only from this spill.
  context.run.spills[CellKey{0, 2, 1}] = arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), num(6)}});
  Evaluator ev(context, 0, 0, 0);
  EXPECT_EQ(clip_whole_lines(ev, SheetRange{core::RangeRef::whole_columns(0, 5), 0}).to_a1(), "A1:C5");
  // Rows 1 and 2 end above the spill's first row, yet the columns are still cut at C, because the
  // used range is taken for the whole sheet.
  EXPECT_EQ(clip_whole_lines(ev, SheetRange{core::RangeRef::whole_rows(0, 1), 0}).to_a1(), "A1:C2");
}

}  // namespace
}  // namespace fn_reference_test
}  // namespace tabloom::calc
