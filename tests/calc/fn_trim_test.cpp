// TRIMRANGE and the trim-range operators over references and arrays, the
// mode arguments, and the bounds of the non-blank values.
#include "calc/internal/fn_trim.h"

#include <gtest/gtest.h>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace fn_trim_test {
namespace {

using namespace testing;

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

std::string evaluate_full(const model::Workbook& wb, std::string_view formula, std::uint64_t sheet = 0) {
  auto parsed = formula::parse_formula(formula);
  if (!parsed.ok()) return "<no parse>";
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, sheet, 199, 25);  // Z200
  return describe(ev.evaluate(parsed.value()));
}

// Sheet1: A3:A7 numbers; C2 and E4 around an empty block; G10 an empty
// text. Sheet2: nothing. Sheet3: one value in the last cell of the sheet.
model::Workbook trim_workbook() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2", "Sheet3"});
  for (const char* a1 : {"A3", "A4", "A5", "A6", "A7"}) put(wb, 0, a1, num(1));
  put(wb, 0, "C2", num(2));
  put(wb, 0, "E4", txt("e"));
  put(wb, 0, "G10", txt(""));
  put(wb, 2, "XFD1048576", num(1));
  put(wb, 2, "B2", num(1));
  return wb;
}

struct TrimCase {
  const char* formula;
  const char* expected;
};

class TrimRangeTest : public CalcTest {};

TEST_F(TrimRangeTest, ReferencesAreNarrowedToTheirNonBlankCells) {
  const model::Workbook wb = trim_workbook();
  const TrimCase cases[] = {
      // A:A holds values in A3:A7 only; trailing rows stop at the last value,
      // an untrimmed end stays where the given range ends.
      {"=TRIMRANGE(A:A)", "A3:A7"},
      {"=TRIMRANGE(A:A,2)", "A1:A7"},
      {"=TRIMRANGE(A:A,1)", "A3:A1048576"},
      {"=TRIMRANGE(A:A,3,0)", "A3:A7"},
      {"=TRIMRANGE(A:A,0)", "A:A"},
      {"=TRIMRANGE(A1:A100,2.7)", "A1:A7"},
      {"=TRIMRANGE(A1:A100,\"1\")", "A3:A100"},
      {"=TRIMRANGE(A1:A100,TRUE)", "A3:A100"},
      {"=TRIMRANGE(A1:A100,,)", "A3:A7"},
      // Columns: C2 and E4 in B1:F5.
      {"=TRIMRANGE(B1:F5)", "C2:E4"},
      {"=TRIMRANGE(B1:F5,0,1)", "C1:F5"},
      {"=TRIMRANGE(B1:F5,0,2)", "B1:E5"},
      {"=TRIMRANGE(B1:F5,3,2)", "B2:E4"},
      {"=TRIMRANGE(B1:F5,1,0)", "B2:F5"},
      {"=TRIMRANGE(B1:F5,0,0)", "B1:F5"},
      {"=TRIMRANGE(D3:D3)", "#REF!"},
      {"=TRIMRANGE(C2)", "C2"},
      {"=TRIMRANGE(D1)", "#REF!"},  // one empty cell: a reference whose cells are all blank
      // An empty text is a value, not a blank cell.
      {"=TRIMRANGE(F8:H12)", "G10"},
      {"=TRIMRANGE(Sheet2!A1:C3)", "#REF!"},
      {"=TRIMRANGE(Sheet2!A:A,0)", "#REF!"},
      {"=TRIMRANGE(Sheet2!A:A,0,0)", "1!A:A"},
      {"=TRIMRANGE(A1:E7)", "A2:E7"},
      {"=TRIMRANGE(A:XFD)", "A2:G10"},
      {"=TRIMRANGE(1:1048576,0,3)", "A:G"},
  };
  for (const TrimCase& c : cases) EXPECT_EQ(evaluate_full(wb, c.formula), c.expected) << c.formula;
}

TEST_F(TrimRangeTest, TrimOperators) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (const char* a1 : {"A5", "A6", "A7", "A8", "A9"}) put(wb, 0, a1, num(1));
  put(wb, 0, "C6", num(1));
  const TrimCase cases[] = {
      {"=A1.:A100", "A5:A100"}, {"=A1:.A100", "A1:A9"},  {"=A1.:.A100", "A5:A9"}, {"=A:.A", "A1:A9"},
      {"=A.:.A", "A5:A9"},      {"=A1.:.D100", "A5:C9"}, {"=B1.:.B100", "#REF!"},
  };
  for (const TrimCase& c : cases) EXPECT_EQ(evaluate_full(wb, c.formula), c.expected) << c.formula;
  EXPECT_EQ(eval_at(wb, "=SUM(A.:.A)"), num(5));
  EXPECT_EQ(eval_at(wb, "=SUM(TRIMRANGE(A1:C100))"), num(6));
}

TEST_F(TrimRangeTest, ModeArgumentsAndOperands) {
  const model::Workbook wb = trim_workbook();
  const TrimCase cases[] = {
      {"=TRIMRANGE(A1:C3,4)", "#VALUE!"},
      {"=TRIMRANGE(A1:C3,-1)", "#VALUE!"},
      {"=TRIMRANGE(A1:C3,-0.5)", "A1:C3"},  // truncates to 0
      {"=TRIMRANGE(A1:C3,3.99)", "A2:C3"},
      {"=TRIMRANGE(A1:C3,\"x\")", "#VALUE!"},
      {"=TRIMRANGE(A1:C3,#N/A)", "#N/A"},
      {"=TRIMRANGE(A1:C3,1,#DIV/0!)", "#DIV/0!"},
      {"=TRIMRANGE(A1:C3,#NUM!,#DIV/0!)", "#NUM!"},
      {"=TRIMRANGE(A1:C3,{0,3})", "A1:C3"},  // the first element decides
      // The mode error wins over the operand's own error.
      {"=TRIMRANGE(#N/A,5)", "#VALUE!"},
      {"=TRIMRANGE(#N/A)", "#N/A"},
      {"=TRIMRANGE((A1:A5,C1:C5))", "#VALUE!"},
      {"=TRIMRANGE((A1:A5,C1:C5),0,0)", "#VALUE!"},
      {"=TRIMRANGE(Sheet1:Sheet2!A1)", "#VALUE!"},
      {"=TRIMRANGE(5)", "5"},
      {"=TRIMRANGE(\"x\")", "\"x\""},
      {"=TRIMRANGE(,1)", "#CALC!"},  // the Empty value itself, not a reference
      {"=TRIMRANGE(,0,0)", "<empty>"},
      {"=TRIMRANGE({\"\",1})", "{\"\",1}"},
      {"=TRIMRANGE({1,2;3,4})", "{1,2;3,4}"},
      {"=TRIMRANGE()", "#VALUE!"},
      {"=TRIMRANGE(A1,1,1,1)", "#VALUE!"},
  };
  for (const TrimCase& c : cases) EXPECT_EQ(evaluate_full(wb, c.formula), c.expected) << c.formula;
}

TEST_F(TrimRangeTest, LargeAreasAreClippedBeforeTheLimit) {
  const model::Workbook wb = trim_workbook();
  // Sheet3's used range is the whole sheet: nothing to clip, too many cells.
  EXPECT_EQ(evaluate_full(wb, "=TRIMRANGE(A:XFD)", 2), "#NUM!");
  EXPECT_EQ(evaluate_full(wb, "=TRIMRANGE(A:XFD,0,0)", 2), "2!A1:XFD1048576");
  EXPECT_EQ(evaluate_full(wb, "=TRIMRANGE(A1:B1048576)", 2), "2!B2");
  EXPECT_EQ(evaluate_full(wb, "=TRIMRANGE(A:A)", 2), "#REF!");  // within the limit, all blank
}

TEST_F(TrimRangeTest, ArraysLoseTheirEmptyOuterRowsAndColumns) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, 0, 0, 0);
  const Value e;
  const Value only = arr({{e, e, e}, {e, e, num(7)}});
  const Value spread = arr({{e, e, e, e}, {e, num(1), e, e}, {e, e, txt("z"), e}, {e, e, e, e}});
  struct ArrayCase {
    Value input;
    bool flags[4];  // rows leading, rows trailing, columns leading, columns trailing
    Value expected;
  };
  const ArrayCase cases[] = {
      {only, {true, true, true, true}, arr({{num(7)}})},
      {only, {false, false, false, false}, only},
      {only, {true, false, false, false}, arr({{e, e, num(7)}})},
      {only, {false, false, true, true}, arr({{e}, {num(7)}})},
      {spread, {true, true, true, true}, arr({{num(1), e}, {e, txt("z")}})},
      {spread, {false, true, false, true}, arr({{e, e, e}, {e, num(1), e}, {e, e, txt("z")}})},
      {spread, {true, false, true, false}, arr({{num(1), e, e}, {e, txt("z"), e}, {e, e, e}})},
      {arr({{e, e}, {e, e}}), {true, false, false, false}, err(CellError::Calc)},
      {arr({{e, e}, {e, e}}), {false, false, false, false}, arr({{e, e}, {e, e}})},
      {Value(), {false, true, false, false}, err(CellError::Calc)},
      {err(CellError::NA), {true, true, true, true}, err(CellError::NA)},
      {num(3), {true, true, true, true}, num(3)},
  };
  for (const ArrayCase& c : cases) {
    const EvalResult got = apply_trim(ev, c.input, c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
    ASSERT_TRUE(got.is_value()) << show(c.input);
    EXPECT_EQ(got.value(), c.expected) << show(c.input) << " gave " << show(got.value());
  }
  const LambdaRef lambda = make_lambda({"x"}, {}, formula::Expr::number(1));
  EXPECT_EQ(describe(apply_trim(ev, lambda, true, true, true, true)), "#VALUE!");
  EXPECT_EQ(describe(apply_trim(ev, lambda, false, false, false, false)), "#VALUE!");
}

TEST_F(TrimRangeTest, ArraysSpilledInThisRecalculationAreSeen) {
  // The stored used range ends at A1; an array of this run spills from B2 to C6
  // (the anchor cell itself is not part of the stored sheet here).
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  const CellKey anchor{0, 1, 1};
  context.run.spills[anchor] =
      arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), num(6)}, {num(7), num(8)}, {num(9), num(10)}});
  context.run.new_spills.insert_array(anchor, 5, 2);
  Evaluator ev(context, 0, 99, 25);
  auto parsed = formula::parse_formula("=TRIMRANGE(B:C)");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(describe(ev.evaluate(parsed.value())), "B2:C6");
}

TEST(NonBlankBoundsTest, Bounds) {
  const Value e;
  const Value x = num(1);
  struct BoundsCase {
    std::vector<Value> values;
    std::uint64_t width;
    std::optional<NonBlankBounds> expected;
  };
  const BoundsCase cases[] = {
      {{}, 3, std::nullopt},
      {{e, e, e}, 3, std::nullopt},
      {{e, x, e, e, e, e}, 3, NonBlankBounds{0, 0, 1, 1}},
      {{e, e, x, x, e, e}, 3, NonBlankBounds{0, 1, 0, 2}},
      {{e, e, e, e, txt(""), e, e, e, e}, 3, NonBlankBounds{1, 1, 1, 1}},
      {{e, x, e, x}, 0, NonBlankBounds{1, 3, 0, 0}},  // width 0 is taken as 1
      {{num(0), e, boolean(false)}, 1, NonBlankBounds{0, 2, 0, 0}},
  };
  for (const BoundsCase& c : cases) {
    EXPECT_EQ(nonblank_bounds(c.values, c.width), c.expected) << c.values.size() << " by " << c.width;
  }
}

}  // namespace
}  // namespace fn_trim_test
}  // namespace tabloom::calc
