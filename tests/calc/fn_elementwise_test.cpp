// IF over an array condition (shapes, broadcasting, per-element errors) and
// TO_TEXT and ISDATE under row and column formats and at their limits (their
// formula -> value tables are cases in cases/to_text.txt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/internal/special.h"
#include "calc_test_util.h"
#include "case_registries.h"
#include "case_workbooks.h"
#include "model/style.h"

namespace tabloom::calc {
namespace fn_elementwise_test {
namespace {

using namespace testing;

// ---- IF over an array condition ----

// Evaluates IF(...) the way the IF handler does for an array condition: the
// condition first, then the element-wise routine with all the arguments.
Value array_if(const model::Workbook& wb, std::string_view formula, std::uint64_t budget = kArrayCellBudget) {
  auto parsed = formula::parse_formula(formula);
  EXPECT_TRUE(parsed.ok()) << formula;
  if (!parsed.ok()) return err(CellError::Name);
  const auto* call = parsed.value().get_if<formula::FunctionNode>();
  EXPECT_NE(call, nullptr) << formula;
  if (call == nullptr) return err(CellError::Name);
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, 0, 99, 25);
  ev.cell_budget = budget;
  const Value condition = ev.evaluate_value(call->args[0]);
  EXPECT_TRUE(condition.is_array()) << formula;
  return ev.to_value(evaluate_array_if(ev, condition, call->args));
}

struct Case {
  const char* formula;
  Value expected;
};

TEST(ArrayIfTest, ShapesBroadcastingAndElementErrors) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", boolean(true));
  put(wb, 0, "A2", num(0));
  put(wb, 0, "A3", txt("yes"));
  put(wb, 0, "B1", num(7));
  const Value f = boolean(false);
  const Value t = boolean(true);
  const Case cases[] = {
      {"=IF({TRUE,FALSE},1,2)", arr({{num(1), num(2)}})},
      {"=IF({1;0},{10,20},0)", arr({{num(10), num(20)}, {num(0), num(0)}})},
      // The true array has no third column: #N/A there; a FALSE element
      // without an else argument gives FALSE.
      {"=IF({TRUE,FALSE,TRUE},{1,2})", arr({{num(1), f, err(CellError::NA)}})},
      {"=IF({FALSE,TRUE})", arr({{f, t}})},
      // Texts other than TRUE/FALSE and error elements fail that element only.
      {"=IF({TRUE,\"x\",#DIV/0!,\"false\"},1,2)",
       arr({{num(1), err(CellError::Value), err(CellError::Div0), num(2)}})},
      // A written but empty argument is the Empty value.
      {"=IF({TRUE,FALSE},,5)", arr({{Value(), num(5)}})},
      {"=IF({TRUE,FALSE},5,)", arr({{num(5), Value()}})},
      // A one-column condition repeats across the true row, which repeats down.
      {"=IF({TRUE;FALSE},{1,2,3},{7;8})", arr({{num(1), num(2), num(3)}, {num(8), num(8), num(8)}})},
      // The else branch is evaluated and sets the shape even when every
      // condition element is TRUE.
      {"=IF({TRUE,TRUE},1,{7;8})", arr({{num(1), num(1)}, {num(1), num(1)}})},
      // A 2x2 condition against a 3x1 value: positions outside either are #N/A.
      {"=IF({TRUE,TRUE;TRUE,FALSE},{1;2;3},0)",
       arr({{num(1), num(1)}, {num(2), num(0)}, {err(CellError::NA), err(CellError::NA)}})},
      // The condition and branches may be references.
      {"=IF(A1:A3,B1,\"n\")", arr({{num(7)}, {txt("n")}, {err(CellError::Value)}})},
      {"=IF({TRUE},A1:A2,0)", arr({{t}, {num(0)}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(array_if(wb, c.formula)), show(c.expected)) << c.formula;
  }
}

TEST(ArrayIfTest, ShapeBeyondTheArrayBudgetIsValueError) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // 3 x 4 = 12 cells after the condition literal (4) and the branch (3)
  // were charged.
  EXPECT_EQ(array_if(wb, "=IF({TRUE,FALSE,TRUE,FALSE},{1;2;3},0)", 18), err(CellError::Value));
  EXPECT_TRUE(array_if(wb, "=IF({TRUE,FALSE,TRUE,FALSE},{1;2;3},0)", 19).is_array());
}

// ---- TO_TEXT and ISDATE ----

// The "to_text" workbook of the formula cases under the "elementwise"
// registry (DATE and the large-row makers TO_DOLLARS and TEXTS).
class ToTextTest : public ::testing::Test {
 protected:
  void style(std::size_t sheet, std::string_view a1, std::string_view code) {
    model::Style s;
    s.num_fmt = model::NumFmt(code);
    const core::CellRef c = cell(a1);
    wb.sheet_mut(sheet)->set_style_at(c.row, c.col, wb.styles.intern(std::move(s)));
  }

  Value eval(std::string_view formula) { return eval_at(wb, formula); }

  functions::ScopedRegistryOverride registry_override_{*case_registry("elementwise")};
  model::Workbook wb = *case_workbook("to_text");
};

TEST_F(ToTextTest, CellFormatsFollowRowAndColumnStyles) {
  // A column style applies to cells without a style of their own.
  model::Style s;
  s.num_fmt = model::NumFmt("0.0");
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.cols[5].style = wb.styles.intern(s);  // column F
  s.num_fmt = model::NumFmt("0.000");
  sheet.rows[2].style = wb.styles.intern(s);  // row 3
  sheet.set_cell_keep_style(0, 5, model::Cell::from_value(num(2)));
  sheet.set_cell_keep_style(1, 5, model::Cell::from_value(num(3.25)));
  sheet.set_cell_keep_style(2, 6, model::Cell::from_value(num(1)));
  put(wb, 0, "F4", num(4));  // a stored cell's own style wins, even the default
  EXPECT_EQ(
      show(eval("=TO_TEXT(F1:G4)")),
      show(
          arr({{txt("2.0"), Value()}, {txt("3.3"), Value()}, {Value(), txt("1.000")}, {txt("4"), Value()}})));
}

TEST_F(ToTextTest, FormatCodeLengthLimit) {
  const std::string at_limit = "0\"" + std::string(32'764, 'a') + "\"";
  ASSERT_EQ(at_limit.size(), 32'767u);
  put(wb, 0, "E1", num(1));
  put(wb, 0, "E2", num(1));
  style(0, "E1", at_limit);
  style(0, "E2", at_limit + "b");
  EXPECT_TRUE(eval("=TO_TEXT(E1)").is_text());
  EXPECT_EQ(eval("=ISDATE(E1)"), boolean(false));
  EXPECT_EQ(eval("=TO_TEXT(E2)"), err(CellError::Value));
  EXPECT_EQ(eval("=ISDATE(E2)"), err(CellError::Value));
}

TEST_F(ToTextTest, ElementCountLimit) {
  put(wb, 0, "G1000001", num(1));
  EXPECT_EQ(eval("=TO_TEXT(G1:G1000001)"), err(CellError::Num));
  EXPECT_EQ(eval("=ISDATE(G1:G1000001)"), err(CellError::Num));
  const Value v = eval("=TO_TEXT(G2:G1000001)");
  ASSERT_TRUE(v.is_array());
  EXPECT_EQ(v.array_value().rows(), 1'000'000u);
  EXPECT_EQ(*v.array_value().get(999'999, 0), txt("1"));
}

TEST_F(ToTextTest, FormatBytesLimit) {
  // 1,000,000 elements: codes of 33 bytes fit in 33,554,432, of 34 do not.
  put(wb, 0, "H1000000", num(1));
  model::Style s;
  s.num_fmt = model::NumFmt("0" + std::string(32, '0'));
  wb.sheet_mut(0)->cols[7].style = wb.styles.intern(s);
  EXPECT_TRUE(eval("=TO_TEXT(H1:H1000000)").is_array());
  s.num_fmt = model::NumFmt("0" + std::string(33, '0'));
  wb.sheet_mut(0)->cols[7].style = wb.styles.intern(s);
  EXPECT_EQ(eval("=TO_TEXT(H1:H1000000)"), err(CellError::Num));
}

TEST_F(ToTextTest, IsDateCountsTheTextsItExamines) {
  // 1,100 texts of 32,000 bytes pass 33,554,432 bytes with their codes.
  EXPECT_EQ(eval("=ISDATE(TEXTS(1100,32000))"), err(CellError::Num));
  EXPECT_TRUE(eval("=ISDATE(TEXTS(1000,32000))").is_array());
  // TO_TEXT does not examine texts, but the texts it keeps count as result bytes.
  EXPECT_TRUE(eval("=TO_TEXT(TEXTS(524,32000))").is_array());
  EXPECT_EQ(eval("=TO_TEXT(TEXTS(525,32000))"), err(CellError::Num));
}

TEST_F(ToTextTest, ResultBytesLimit) {
  // 1e300 under the implied currency format renders as about 400 bytes.
  const Value one = eval("=TO_TEXT(TO_DOLLARS(1))");
  ASSERT_TRUE(one.is_text());
  const std::size_t each = one.text_value().size();
  ASSERT_GT(each, 300u);
  const std::size_t fit = 16'777'216 / each;
  EXPECT_TRUE(eval("=TO_TEXT(TO_DOLLARS(" + std::to_string(fit) + "))").is_array());
  EXPECT_EQ(eval("=TO_TEXT(TO_DOLLARS(" + std::to_string(fit + 1) + "))"), err(CellError::Num));
}

}  // namespace
}  // namespace fn_elementwise_test
}  // namespace tabloom::calc
