// Formula-to-value cases of the evaluator: literals, operators, every
// reference form, defined names, table references, implicit intersection
// and calls through the registry.
#include <gtest/gtest.h>

#include "calc/dispatch.h"
#include "calc_test_util.h"
#include "model/table.h"

namespace tabloom::calc {
namespace eval_test {
namespace {

using namespace testing;

model::TableColumn column(std::string name) {
  model::TableColumn c;
  c.name = std::move(name);
  return c;
}

model::Workbook standard_workbook() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2", "Sheet3", "My Sheet"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A2", num(2));
  put(wb, 0, "A3", num(3));
  put(wb, 0, "A4", txt("x"));
  put(wb, 0, "A5", boolean(true));
  put(wb, 0, "B1", num(10));
  put(wb, 0, "B2", num(20));
  put(wb, 0, "B3", num(30));
  put(wb, 0, "C1", txt("abc"));
  put(wb, 0, "C2", txt("3"));
  put(wb, 0, "D1", err(CellError::Div0));
  put(wb, 0, "E1", num(1));
  put(wb, 0, "E2", err(CellError::NA));
  put(wb, 0, "E3", num(5));
  put(wb, 1, "A1", num(100));
  put(wb, 1, "C5", num(500));
  put(wb, 2, "A1", num(1000));
  put(wb, 3, "A1", num(7));

  // Table1: header H1:I1, data H2:I3, totals H4:I4.
  put(wb, 0, "H1", txt("Name"));
  put(wb, 0, "I1", txt("Amount"));
  put(wb, 0, "H2", txt("a"));
  put(wb, 0, "I2", num(5));
  put(wb, 0, "H3", txt("b"));
  put(wb, 0, "I3", num(7));
  put(wb, 0, "I4", num(12));
  model::Table t1;
  t1.name = "Table1";
  t1.range = core::RangeRef::make(0, 7, 3, 8);
  t1.header_row = true;
  t1.totals_row = true;
  t1.columns = {column("Name"), column("Amount")};
  wb.sheet_mut(0)->tables.push_back(t1);
  // Table2 on Sheet2: K1:K3, header and data, no totals row.
  put(wb, 1, "K1", txt("Qty"));
  put(wb, 1, "K2", num(4));
  put(wb, 1, "K3", num(6));
  model::Table t2;
  t2.name = "Table2";
  t2.range = core::RangeRef::make(0, 10, 2, 10);
  t2.columns = {column("Qty")};
  wb.sheet_mut(1)->tables.push_back(t2);

  define(wb, "Ten", std::nullopt, "=10");
  define(wb, "Rel", std::nullopt, "=A1");
  define(wb, "Self", std::nullopt, "=Self+1");
  define(wb, "Loc", 1, "=$A$1");
  define(wb, "Broken", std::nullopt, "=1+");
  define(wb, "Fails", std::nullopt, "=1/0");
  return wb;
}

struct Case {
  const char* formula;
  const char* at;
  Value expected;
};

class EvalCases : public CalcTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EvalCases, Evaluates) {
  static const model::Workbook wb = standard_workbook();
  const Case& c = GetParam();
  const Value got = eval_at(wb, c.formula, c.at);
  EXPECT_EQ(got, c.expected) << c.formula << " in " << c.at << " gave " << show(got) << ", expected "
                             << show(c.expected);
}

const Case kOperatorCases[] = {
    {"=1+2*3", "Z1", num(7)},
    {"=(1+2)*3", "Z1", num(9)},
    {"==1+2", "Z1", num(3)},
    {"=7-10", "Z1", num(-3)},
    {"=1/0", "Z1", err(CellError::Div0)},
    {"=0^0", "Z1", err(CellError::Num)},
    {"=0^-1", "Z1", err(CellError::Div0)},
    {"=(-8)^(1/3)", "Z1", err(CellError::Num)},
    {"=1E308*10", "Z1", err(CellError::Num)},
    {"=#N/A+1/0", "Z1", err(CellError::NA)},
    {"=1/0+#N/A", "Z1", err(CellError::Div0)},
    {"=#REF!=#N/A", "Z1", err(CellError::Ref)},
    {"=#N/A&\"x\"", "Z1", err(CellError::NA)},
    {"=+\"abc\"", "Z1", txt("abc")},
    {"=-\"abc\"", "Z1", err(CellError::Value)},
    {"=-TRUE", "Z1", num(-1)},
    {"=50%", "Z1", num(0.5)},
    {"=\"2\"*\"3\"", "Z1", num(6)},
    {"=\"1,000\"+1", "Z1", num(1001)},
    {"=\"a\"&1/3", "Z1", txt("a0.333333333333333")},
    {"=TRUE&1", "Z1", txt("TRUE1")},
    {"={1,2}+{1,2,3}", "Z1", arr({{num(2), num(4), err(CellError::NA)}})},
    {"={1,2,3}*{10;20}", "Z1", arr({{num(10), num(20), num(30)}, {num(20), num(40), num(60)}})},
    {"={1;2}+{10,20;30,40;50,60}", "Z1",
     arr({{num(11), num(21)}, {num(32), num(42)}, {err(CellError::NA), err(CellError::NA)}})},
    {"=-{1,\"a\",#N/A}", "Z1", arr({{num(-1), err(CellError::Value), err(CellError::NA)}})},
    {"=+{\"a\",1}", "Z1", arr({{txt("a"), num(1)}})},
    {"={1,2}&\"x\"", "Z1", arr({{txt("1x"), txt("2x")}})},
    {"=C3=0", "Z1", boolean(true)},
    {"=C3=FALSE", "Z1", boolean(true)},
    {"=C3=\"\"", "Z1", boolean(true)},
    {"=C3<1", "Z1", boolean(true)},
    {"=C3&\"x\"", "Z1", txt("x")},
    {"=\"ABC\"=\"abc\"", "Z1", boolean(true)},
    {"=\"STRASSE\"=\"strasse\"", "Z1", boolean(true)},
    {"=\"a\"<>\"A\"", "Z1", boolean(false)},
    {"=1=TRUE", "Z1", boolean(false)},
    {"=\"1\"=1", "Z1", boolean(false)},
    {"=1<\"a\"", "Z1", boolean(true)},
    {"=\"z\"<TRUE", "Z1", boolean(true)},
    {"=FALSE<TRUE", "Z1", boolean(true)},
    {"=0.1+0.2=0.3", "Z1", boolean(true)},
    {"=2>=2", "Z1", boolean(true)},
    {"=2<=1", "Z1", boolean(false)},
    {"=A4+1", "Z1", err(CellError::Value)},
    {"=C2+1", "Z1", num(4)},
    {"=D1+1", "Z1", err(CellError::Div0)},
    {"=A1+A5", "Z1", num(2)},
};
INSTANTIATE_TEST_SUITE_P(Operators, EvalCases, ::testing::ValuesIn(kOperatorCases));

const Case kReferenceCases[] = {
    {"=A1", "Z1", num(1)},
    {"=C3", "Z1", num(0)},  // one cell over an empty cell reads 0 in one-off evaluation
    {"=A1:A3", "F2", arr({{num(1)}, {num(2)}, {num(3)}})},
    {"=A1:A3+1", "F2", arr({{num(2)}, {num(3)}, {num(4)}})},
    {"=-A1:A2", "F2", arr({{num(-1)}, {num(-2)}})},
    {"=$A$1:$B$2", "F2", arr({{num(1), num(10)}, {num(2), num(20)}})},
    {"=@A1:A3", "F2", num(2)},
    {"=@A1:C1", "B9", num(10)},
    {"=@A1:B2", "E9", err(CellError::Value)},
    {"=@(A1,B1)", "E9", err(CellError::Value)},
    {"=@{5,6}", "E9", num(5)},
    {"=A1:B2 C3:D4", "Z1", err(CellError::Null)},
    {"=A1:B2 B2:C3", "Z1", num(20)},
    {"=(A1:A3,B1:B3) A2:B2", "Z1", err(CellError::Value)},
    {"=(A1:A2,C1):B3", "Z1", arr({{num(1), num(10), txt("abc")}, {num(2), num(20), txt("3")},
                                  {num(3), num(30), Value()}})},
    {"=(A1,B1)", "Z1", err(CellError::Value)},
    {"=(A1,Sheet2!A1)", "Z1", err(CellError::Value)},
    {"=A1:(Sheet2!A1)", "Z1", err(CellError::Value)},
    {"=(A1,Sheet2!A1):B2", "Z1", err(CellError::Value)},
    {"=A1:Sheet2!A1", "Z1", err(CellError::Ref)},  // a 3-D span from a sheet named A1
    {"=Sheet2!A1", "Z1", num(100)},
    {"=sheet2!a1", "Z1", num(100)},
    {"='My Sheet'!A1", "Z1", num(7)},
    {"=Sheet9!A1", "Z1", err(CellError::Ref)},
    {"='[Book2]Sheet1'!A1", "Z1", err(CellError::Ref)},
    {"=Sheet1:Sheet3!A1", "Z1", err(CellError::Value)},
    {"=SUM(Sheet1:Sheet3!A1)", "Z1", num(1101)},
    {"=SUM(Sheet3:Sheet1!A1)", "Z1", num(1101)},
    {"=SUM(Sheet1:Sheet9!A1)", "Z1", err(CellError::Ref)},
    {"=3:3", "C5", Value()},
    {"=5:5", "C5", Value()},
    {"=Sheet2!5:5", "C5", num(500)},
    {"=Sheet2!4:6", "C5", num(500)},
    {"=SUM(3:3)", "Z9", num(45)},
    {"=SUM(B:B)", "Z9", num(60)},
    {"=SUM(A:A 2:3)", "Z9", num(5)},
};
INSTANTIATE_TEST_SUITE_P(References, EvalCases, ::testing::ValuesIn(kReferenceCases));

const Case kNameCases[] = {
    {"=Ten*2", "Z1", num(20)},
    {"=ten", "Z1", num(10)},
    {"=Rel", "C3", Value()},
    {"=Rel", "B2", num(20)},
    {"=Rel", "A3", num(3)},
    {"=Self", "Z1", err(CellError::Num)},
    {"=Broken", "Z1", err(CellError::Name)},
    {"=Fails", "Z1", err(CellError::Div0)},
    {"=Nope", "Z1", err(CellError::Name)},
    {"=Loc", "Z1", err(CellError::Name)},
    {"=Sheet2!Loc", "Z1", num(100)},
    {"=Sheet2!Ten", "Z1", num(10)},
    {"=Sheet9!Total", "Z1", err(CellError::Name)},
    {"=NOPE(1)", "Z1", err(CellError::Name)},
    {"=Fails(1)", "Z1", err(CellError::Div0)},
    {"=Ten(1)", "Z1", err(CellError::Name)},
};
INSTANTIATE_TEST_SUITE_P(Names, EvalCases, ::testing::ValuesIn(kNameCases));

const Case kTableCases[] = {
    {"=Table1[Amount]", "Z1", arr({{num(5)}, {num(7)}})},
    {"=SUM(Table1[Amount])", "Z1", num(12)},
    {"=Table1", "Z1", arr({{txt("a"), num(5)}, {txt("b"), num(7)}})},
    {"=Table1[[#Headers],[Amount]]", "Z1", txt("Amount")},
    {"=Table1[[#Totals],[Amount]]", "Z1", num(12)},
    {"=Table1[[#Headers],[#Totals]]", "Z1", err(CellError::Ref)},
    {"=SUM(Table1[[#Data],[#Totals],[Amount]])", "Z1", num(24)},
    {"=SUM(Table1[[#All],[Amount]])", "Z1", num(24)},
    {"=Table1[[Name]:[Amount]]", "Z1", arr({{txt("a"), num(5)}, {txt("b"), num(7)}})},
    {"=Table1[@Amount]", "J3", num(7)},
    {"=Table1[@Amount]", "J9", err(CellError::Value)},
    {"=Table1[Nope]", "Z1", err(CellError::Ref)},
    {"=Nope[Amount]", "Z1", err(CellError::Ref)},
    {"=Table2[#Totals]", "Z1", err(CellError::Ref)},
    {"=SUM(Table2[Qty])", "Z1", num(10)},
    {"=[@Amount]", "I3", num(7)},
    {"=[@Amount]", "Z1", err(CellError::Ref)},
};
INSTANTIATE_TEST_SUITE_P(Tables, EvalCases, ::testing::ValuesIn(kTableCases));

const Case kLiteralAndCallCases[] = {
    {"={1,2,3}", "Z1", arr({{num(1), num(2), num(3)}})},
    {"=\"text\"", "Z1", txt("text")},
    {"=#N/A", "Z1", err(CellError::NA)},
    {"=LEN(\"abc\")", "Z1", num(3)},
    {"=LEN(A1:A3)", "Z1", arr({{num(1)}, {num(1)}, {num(1)}})},
    {"=LEN({\"ab\"})", "Z1", num(2)},
    {"=ADD2({1;2;3},{10,20})",
     "Z1", arr({{num(11), num(21)}, {num(12), num(22)}, {num(13), num(23)}})},
    {"=PI()", "Z1", num(3.141592653589793)},
    {"=PI(1)", "Z1", err(CellError::Value)},
    {"=ADD2(1)", "Z1", err(CellError::Value)},
    {"=ECHO(A1:A2)", "Z1", arr({{num(1)}, {num(2)}})},
    {"=ECHO((A1:A2,B1))", "Z1", arr({{num(1), num(2), num(10)}})},
    {"=ISREFARG(A1)", "Z1", boolean(true)},
    {"=ISREFARG(1)", "Z1", boolean(false)},
    {"=NARGS(1,,3)", "Z1", num(3)},
    {"=SUM(1/0,A1:A3)", "Z1", err(CellError::Div0)},
    {"=SUM(E1:E3,1/0)", "Z1", err(CellError::NA)},
    {"=SUM(\"3\",C2)", "Z1", num(3)},
    {"=SUM(A1:A5)", "Z1", num(6)},
    {"=SUM(TRUE,A5)", "Z1", num(1)},
    {"=COUNT(A1:E3)", "Z1", num(8)},
    {"=COUNT(1,\"x\",\"2\")", "Z1", num(2)},
    {"=AVERAGE(A1:A3)", "Z1", num(2)},
    {"=AVERAGE(A4:A5)", "Z1", err(CellError::Div0)},
    {"=SUM(TAKE(A1:A3,2))", "Z1", num(3)},
    {"=TAKE(A1:A3,-1)", "Z1", num(3)},
    {"=TAKE(A1:A3,0)", "Z1", err(CellError::Calc)},
    {"=SUM(DROP(A1:B3,1,1))", "Z1", num(50)},
    {"=TAKE(A1:A3,{1,2})", "Z1", arr({{num(1)}})},
    {"=SUMIF(A1:A3,\">1\",B1)", "Z1", num(50)},
    {"=SUMIF(A1:A3,\">1\",B1:B2)", "Z1", num(50)},
    {"=COUNTIF(A1:A3,\">1\")", "Z1", num(2)},
    {"=COUNTIF(A1:A5,\"X\")", "Z1", num(1)},             // served by the criteria cache
    {"=SUMIF(C1:C2,\"abc\",B1:B2)", "Z1", num(10)},       // served by the criteria cache
    {"=SUMIF(C1:C2,\"abc\",B1)", "Z1", num(10)},          // stretched, then the ordinary path
    {"=SUMIF(H1:H3,\"b\",I1:I3)", "Z1", num(7)},          // inside a table: the ordinary path
    {"=COUNTIF(C:C,\"\")", "Z1", num(1048574)},
    {"=COUNTIF(1:1,\"\")", "Z1", num(16384 - 7)},
    {"=COUNTBLANK(A1:Z1000000)", "Z1", num(26000000.0 - 21)},
    {"=COUNTBLANK(A1:C3)", "Z1", num(1)},
    {"=DCRIT(A1:B1,1,E1:F2)", "Z1", num(4)},
    {"=QUERY(C1:F20)", "Z1", num(2)},
    {"=QUERY({1})", "Z1", num(0)},
};
INSTANTIATE_TEST_SUITE_P(LiteralsAndCalls, EvalCases, ::testing::ValuesIn(kLiteralAndCallCases));

TEST_F(CalcTest, ImplicitIntersectionModeReadsTheCellInLine) {
  const model::Workbook wb = standard_workbook();
  EXPECT_EQ(eval_at(wb, "=A1:A3", "B2", 0, true), num(2));
  EXPECT_EQ(eval_at(wb, "=A1:A3", "D7", 0, true), err(CellError::Value));
  EXPECT_EQ(eval_at(wb, "={1,2,3}", "D7", 0, true), num(1));
  EXPECT_EQ(eval_at(wb, "=B1:B3*2", "D3", 0, true), num(60));
  EXPECT_EQ(eval_at(wb, "=Table1[Amount]", "D3", 0, true), num(7));
  EXPECT_EQ(eval_at(wb, "=SUM(A1:A3)", "D9", 0, true), num(6));
  EXPECT_EQ(eval_at(wb, "=LEN(A1:A3)", "D2", 0, true), num(1));
}

TEST_F(CalcTest, ExternalSheetRaisesTheFlag) {
  const model::Workbook wb = standard_workbook();
  auto parsed = formula::parse_formula("='[Book2]Sheet1'!A1+1");
  ASSERT_TRUE(parsed.ok());
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 0);
  Evaluator ev(context, 0, 0, 0);
  EXPECT_EQ(ev.evaluate_value(parsed.value()), err(CellError::Ref));
  EXPECT_TRUE(ev.external_seen());
}

TEST_F(CalcTest, WholeColumnReadsOnlyTheUsedRangeButKeepsItsShape) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int r = 1; r <= 120; ++r) put(wb, 0, "A" + std::to_string(r), num(r));
  // Only the 120 stored rows are read; the rest of the column comes back
  // blank, so the result has the shape of the range as written.
  const Value column = eval_at(wb, "=A:A", "B1");
  ASSERT_TRUE(column.is_array());
  EXPECT_EQ(column.array_value().rows(), 1048576u);
  EXPECT_EQ(column.array_value().cols(), 1u);
  EXPECT_EQ(*column.array_value().get(119, 0), num(120));
  EXPECT_TRUE(column.array_value().get(120, 0)->is_empty());
  const Value below = eval_at(wb, "=A200:A300000", "B1");
  ASSERT_TRUE(below.is_array());
  EXPECT_EQ(below.array_value().rows(), 299801u);
  EXPECT_TRUE(below.array_value().get(0, 0)->is_empty());
  EXPECT_EQ(eval_at(wb, "=SUM(A:A)", "B1"), num(7260));
}

TEST_F(CalcTest, SpillReferenceUsesTheStoredSpillRectangle) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put_formula(wb, 0, "A1", "=ECHO({1;2;3})", num(1));
  model::Sheet* s = wb.sheet_mut(0);
  s->spill_ranges[cell("A1")] = core::RangeRef::make(0, 0, 2, 0);
  s->spill_values[cell("A2")] = num(2);
  s->spill_values[cell("A3")] = num(3);
  EXPECT_EQ(eval_at(wb, "=A1#", "C1"), arr({{num(1)}, {num(2)}, {num(3)}}));
  EXPECT_EQ(eval_at(wb, "=SUM(A1#)", "C1"), num(6));
  EXPECT_EQ(eval_at(wb, "=A2#", "C1"), err(CellError::Ref));
  using formula::Expr;
  const auto spill_of = [&](Expr operand) {
    return evaluate_formula_once(wb, 0, 0, 2, Expr::unary(formula::UnaryOp::SpillRef, std::move(operand)));
  };
  EXPECT_EQ(spill_of(Expr::error(CellError::Div0)), err(CellError::Div0));
  EXPECT_EQ(spill_of(Expr::number(1)), err(CellError::Ref));
  auto range = formula::parse_formula("A1:A2");
  ASSERT_TRUE(range.ok());
  EXPECT_EQ(spill_of(std::move(range.value())), err(CellError::Ref));
}

TEST_F(CalcTest, RaggedArrayLiteralIsRefused) {
  using formula::Expr;
  std::vector<std::vector<Expr>> rows;
  rows.emplace_back();
  rows.back().push_back(Expr::number(1));
  rows.back().push_back(Expr::number(2));
  rows.emplace_back();
  rows.back().push_back(Expr::number(3));
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  EXPECT_EQ(evaluate_formula_once(wb, 0, 0, 0, Expr::array(std::move(rows))), err(CellError::Value));
  EXPECT_EQ(evaluate_formula_once(wb, 0, 0, 0, Expr::array({})), err(CellError::Value));
}

TEST_F(CalcTest, NamePredicates) {
  EXPECT_TRUE(is_evaluator_special("LET"));
  EXPECT_TRUE(is_evaluator_special("WEBSERVICE"));
  EXPECT_FALSE(is_evaluator_special("let"));
  EXPECT_FALSE(is_evaluator_special("SUM"));
  EXPECT_TRUE(is_external_function("webservice"));
  EXPECT_TRUE(is_external_function("REGISTER.ID"));
  EXPECT_FALSE(is_external_function("SUM"));
  EXPECT_TRUE(is_known_function("len"));
  EXPECT_TRUE(is_known_function("lambda"));
  EXPECT_FALSE(is_known_function("NOSUCH"));
}

}  // namespace
}  // namespace eval_test
}  // namespace tabloom::calc
