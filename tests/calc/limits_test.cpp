// The limits of one formula evaluation: nesting depth, the native stack left,
// array-cell budget, range reads, the 255-argument limit, long operator
// chains and the release of deep structures.
#include <gtest/gtest.h>

#include "calc/dispatch.h"
#include "calc_test_util.h"
#include "platform/thread.h"

namespace tabloom::calc {
namespace limits_test {
namespace {

using namespace testing;
using formula::BinaryOp;
using formula::Expr;

Expr nested_parens(std::size_t n) {
  Expr e = Expr::number(1);
  for (std::size_t i = 0; i < n; ++i) e = Expr::paren(std::move(e));
  return e;
}

Expr nested_calls(std::string_view name, std::size_t n) {
  Expr e = Expr::number(1);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Expr> args;
    args.push_back(std::move(e));
    e = Expr::function(std::string(name), std::move(args));
  }
  return e;
}

Value once(const model::Workbook& wb, const Expr& e) { return evaluate_formula_once(wb, 0, 0, 0, e); }

class LimitsTest : public CalcTest {
 protected:
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
};

TEST_F(LimitsTest, NestingDepthIs400Evaluations) {
  EXPECT_EQ(once(wb, nested_parens(399)), num(1));
  EXPECT_EQ(once(wb, nested_parens(400)), err(CellError::Num));
  EXPECT_EQ(once(wb, nested_parens(100000)), err(CellError::Num));
}

TEST_F(LimitsTest, NestedCallsStayWithinTheStackUpToTheDepthLimit) {
  // 399 nested registered calls need 400 nested evaluations: the stack guard
  // measures the room a thread has, so in every build it is the depth limit
  // that stops them.
  EXPECT_EQ(once(wb, nested_calls("ECHO", 399)), num(1));
  EXPECT_EQ(once(wb, nested_calls("SUM", 399)), num(1));
  EXPECT_EQ(once(wb, nested_calls("ECHO", 100)), num(1));
  EXPECT_EQ(once(wb, nested_calls("ECHO", 400)), err(CellError::Num));
  EXPECT_EQ(once(wb, nested_calls("ECHO", 50000)), err(CellError::Num));
}

TEST_F(LimitsTest, StackGuardMeasuresTheStackLeftOnTheThread) {
  // The same formula on a thread whose stack leaves too little room below
  // the reserve gives #NUM! and says why; on the evaluation thread's stack
  // it gives its value.
  const Expr deep = nested_calls("ECHO", 300);
  const auto evaluate_on = [&](std::size_t stack_bytes, Value& out, bool& exhausted) {
    ASSERT_TRUE(platform::run_with_stack(stack_bytes, [&] {
                  const functions::ScopedRegistryOverride registry(test_registry());
                  std::uint64_t state = kOneOffRandomState;
                  RecalcContext context(wb, state, 0);
                  Evaluator ev(context, 0, 0, 0);
                  out = ev.evaluate_value(deep);
                  exhausted = context.run.stack_exhausted;
                }).ok());
  };
  Value small;
  bool small_exhausted = false;
  evaluate_on(kStackReserveBytes + (std::size_t{64} << 10), small, small_exhausted);
  EXPECT_EQ(small, err(CellError::Num));
  EXPECT_TRUE(small_exhausted);
  Value large;
  bool large_exhausted = true;
  evaluate_on(platform::kEvaluationStackBytes, large, large_exhausted);
  EXPECT_EQ(large, num(1));
  EXPECT_FALSE(large_exhausted);
}

TEST_F(LimitsTest, LongLeftChainsNeedNoNesting) {
  Expr sum = Expr::number(1);
  for (int i = 1; i < 100000; ++i) sum = Expr::binary(BinaryOp::Add, std::move(sum), Expr::number(1));
  EXPECT_EQ(once(wb, sum), num(100000));
  // Parentheses on the left spine are looked through: ((1+1)*3)-1 style chains.
  Expr mixed = Expr::number(1);
  for (int i = 0; i < 5000; ++i) {
    mixed = Expr::paren(Expr::binary(BinaryOp::Mul, Expr::binary(BinaryOp::Add, std::move(mixed), Expr::number(1)),
                                     Expr::number(1)));
  }
  EXPECT_EQ(once(wb, mixed), num(5001));
}

TEST_F(LimitsTest, RightNestedChainsHitTheDepthLimit) {
  Expr e = Expr::number(1);
  for (int i = 0; i < 1000; ++i) e = Expr::binary(BinaryOp::Add, Expr::number(1), std::move(e));
  EXPECT_EQ(once(wb, e), err(CellError::Num));
}

TEST_F(LimitsTest, LongUnionChainsAreNotBoundByTheDepthLimit) {
  put(wb, 0, "A1", num(1));
  auto a1 = formula::parse_formula("A1");
  ASSERT_TRUE(a1.ok());
  Expr u = a1.value();
  for (int i = 1; i < 2000; ++i) u = Expr::binary(BinaryOp::Union, std::move(u), a1.value());
  std::vector<Expr> args;
  args.push_back(Expr::paren(std::move(u)));
  EXPECT_EQ(once(wb, Expr::function("SUM", std::move(args))), num(2000));
}

TEST_F(LimitsTest, ArrayCellBudget) {
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A2", num(2));
  put(wb, 0, "A3", num(3));
  const auto with_budget = [&](std::string_view text, std::uint64_t budget) {
    auto parsed = formula::parse_formula(text);
    EXPECT_TRUE(parsed.ok()) << text;
    std::uint64_t state = kOneOffRandomState;
    RecalcContext context(wb, state, 0);
    Evaluator ev(context, 0, 5, 5);
    ev.cell_budget = budget;
    return ev.evaluate_value(parsed.value());
  };
  EXPECT_EQ(with_budget("={1,2,3}", 3), arr({{num(1), num(2), num(3)}}));
  EXPECT_EQ(with_budget("={1,2,3}", 2), err(CellError::Calc));
  EXPECT_EQ(with_budget("=A1:A3", 3), arr({{num(1)}, {num(2)}, {num(3)}}));
  EXPECT_EQ(with_budget("=A1:A3", 2), err(CellError::Calc));
  EXPECT_EQ(with_budget("={1,2,3}+1", 6), arr({{num(2), num(3), num(4)}}));
  EXPECT_EQ(with_budget("={1,2,3}+1", 5), err(CellError::Calc));
  EXPECT_EQ(with_budget("=-{1,2,3}", 5), err(CellError::Calc));
  // A function's array result is charged too: the literal 3, ECHO's result 3.
  EXPECT_EQ(with_budget("=ECHO({1,2,3})", 6), arr({{num(1), num(2), num(3)}}));
  EXPECT_EQ(with_budget("=ECHO({1,2,3})", 5), err(CellError::Calc));
  // The error flows on through later operators.
  EXPECT_EQ(with_budget("={1,2,3}+1&\"x\"", 5), err(CellError::Calc));
}

TEST_F(LimitsTest, ArrayLiteralOfMoreThan16MillionCellsIsRefusedBeforeEvaluation) {
  // The shape is rows x the first row's length: 4,001 x 4,000 > 16,000,000.
  const auto literal = [](std::size_t rows, std::size_t cols) {
    std::vector<std::vector<Expr>> data(rows);
    for (std::size_t c = 0; c < cols; ++c) data.front().push_back(Expr::error(CellError::NA));
    return Expr::array(std::move(data));
  };
  EXPECT_EQ(once(wb, literal(4001, 4000)), err(CellError::Calc));
  // At the limit the shape passes and the unequal rows are refused.
  EXPECT_EQ(once(wb, literal(4000, 4000)), err(CellError::Value));
}

TEST_F(LimitsTest, RangeReadLimits) {
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 0);
  Evaluator ev(context, 0, 0, 0);
  const SheetRange big{core::RangeRef::make(0, 0, 999999, 25), 0};  // 26,000,000 cells
  EXPECT_EQ(ev.read_area(big, true), err(CellError::Num));
  // Read as a value it keeps its shape but holds only what lies within the
  // (empty) used range: one cell, the only one charged.
  const Value value = ev.read_area(big, false);
  ASSERT_TRUE(value.is_array());
  EXPECT_EQ(value.array_value().rows(), 1'000'000u);
  EXPECT_EQ(value.array_value().cols(), 26u);
  EXPECT_EQ(value.array_value().stored().size(), 1u);
  EXPECT_TRUE(value.array_value().get(999'999, 25)->is_empty());
  EXPECT_EQ(ev.cells_charged(), 1u);
  const SheetRange sheet_wide{core::RangeRef::whole_sheet(), 0};
  EXPECT_EQ(ev.read_area(sheet_wide, true), err(CellError::Num));
  const Value sheet_value = ev.read_area(sheet_wide, false);
  ASSERT_TRUE(sheet_value.is_array());
  EXPECT_EQ(sheet_value.array_value().cell_count(), 1'048'576ull * 16'384);
}

TEST_F(LimitsTest, TwoHundredFiftyFiveArgumentsOnEveryPath) {
  for (std::string_view name : {"SUM", "COUNT", "AVERAGE", "NARGS", "LEN"}) {
    for (std::size_t n : {255u, 256u, 300u}) {
      std::vector<Expr> args;
      for (std::size_t i = 0; i < n; ++i) args.push_back(Expr::number(1));
      const Value got = once(wb, Expr::function(std::string(name), std::move(args)));
      if (n == 255 && name != "LEN") {
        EXPECT_TRUE(got.is_number()) << name << " with " << n << ": " << show(got);
      } else {
        EXPECT_EQ(got, err(CellError::Value)) << name << " with " << n;
      }
    }
  }
  // Argument errors are not even evaluated past the limit.
  std::vector<Expr> args;
  for (int i = 0; i < 256; ++i) args.push_back(Expr::error(CellError::NA));
  EXPECT_EQ(once(wb, Expr::function("SUM", std::move(args))), err(CellError::Value));
}

TEST_F(LimitsTest, LambdaChainsReleaseWithoutRecursion) {
  LambdaRef chain = make_lambda({"x"}, {}, Expr::number(1));
  for (int i = 0; i < 200000; ++i) {
    std::vector<Binding> captured;
    captured.push_back(Binding{"f", EvalResult(chain)});
    chain = make_lambda({"x"}, std::move(captured), Expr::number(1));
  }
  LambdaRef shared = chain;
  chain.reset();
  EXPECT_EQ(shared.use_count(), 1);
  shared.reset();  // must not overflow the stack
  SUCCEED();
}

TEST_F(LimitsTest, LambdaAsAValueIsCalc) {
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 0);
  Evaluator ev(context, 0, 0, 0);
  ev.bindings.push_back(Binding{"f", EvalResult(make_lambda({"x"}, {}, Expr::number(1)))});
  EXPECT_EQ(ev.evaluate_value(Expr::name("f")), err(CellError::Calc));
  EXPECT_EQ(ev.evaluate_value(Expr::binary(BinaryOp::Add, Expr::name("f"), Expr::number(1))), err(CellError::Calc));
  EXPECT_TRUE(ev.evaluate(Expr::unary(formula::UnaryOp::ImplicitIntersection, Expr::name("f"))).is_lambda());
}

TEST_F(LimitsTest, BindingsNameCellLikeReferences) {
  put(wb, 0, "X1", num(99));
  put(wb, 0, "C1", num(3));
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 0);
  Evaluator ev(context, 0, 5, 5);
  ev.bindings.push_back(Binding{"x1", EvalResult(num(5))});
  ev.bindings.push_back(Binding{"c1", EvalResult(num(6))});
  const auto value_of = [&](std::string_view text) {
    auto parsed = formula::parse_formula(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return ev.evaluate_value(parsed.value());
  };
  EXPECT_EQ(value_of("=x1+1"), num(6));
  EXPECT_EQ(value_of("=X1+1"), num(6));
  EXPECT_EQ(value_of("=$X$1+1"), num(100));
  EXPECT_EQ(value_of("=Sheet1!X1+1"), num(100));
  EXPECT_EQ(value_of("=c1"), num(3));
}

TEST_F(LimitsTest, InvocationOfANonLambda) {
  EXPECT_EQ(once(wb, Expr::invoke(Expr::number(1), {})), err(CellError::Value));
  EXPECT_EQ(once(wb, Expr::invoke(Expr::error(CellError::NA), {})), err(CellError::NA));
}

struct BudgetCase {
  const char* formula;
  Value expected;
};

// The formula evaluated once, with the program's own functions and the
// array-cell budget given.
Value with_cell_budget(const model::Workbook& wb, std::string_view text, std::uint64_t cells) {
  auto parsed = formula::parse_formula(text);
  EXPECT_TRUE(parsed.ok()) << text;
  if (!parsed.ok()) return Value();
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 0);
  Evaluator ev(context, 0, 5, 5);
  ev.cell_budget = cells;
  return ev.evaluate_value(parsed.value());
}

// Texts held in arrays count their bytes against the array budget, in cells
// of the size of a value (a text of 32,767 bytes is about 2,047 cells), so
// no formula builds more text than the budget, however it builds it; a
// budget of a million cells.
TEST(ArrayTextBudgetTest, TextsInArraysChargeTheirBytes) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const BudgetCase cases[] = {
      // 100 long texts fit; 10,000 do not, built by each kind of builder.
      {"=ROWS(MAKEARRAY(10,10,LAMBDA(r,c,REPT(\"x\",32767))))", num(10)},
      {"=ROWS(MAKEARRAY(100,100,LAMBDA(r,c,REPT(\"x\",32767))))", err(CellError::Calc)},
      {"=ROWS(MAP(SEQUENCE(10000),LAMBDA(v,REPT(\"x\",32767))))", err(CellError::Calc)},
      {"=ROWS(BYROW(SEQUENCE(10000),LAMBDA(v,REPT(\"x\",32767))))", err(CellError::Calc)},
      {"=ROWS(SCAN(\"\",SEQUENCE(10000),LAMBDA(a,v,REPT(\"x\",32767))))", err(CellError::Calc)},
      // a function lifted over an array, and "&" over an array
      {"=ROWS(REPT(\"x\",SEQUENCE(100,1,32767,0)))", num(100)},
      {"=ROWS(REPT(\"x\",SEQUENCE(10000,1,32767,0)))", err(CellError::Calc)},
      {"=ROWS(SEQUENCE(10000)&REPT(\"x\",32760))", err(CellError::Calc)},
      {"=ROWS(REPT(\"x\",32760)&SEQUENCE(100))", num(100)},
      // Short texts cost what their cells cost.
      {"=ROWS(MAKEARRAY(1000,100,LAMBDA(r,c,\"abc\")))", num(1000)},
      {"=ROWS(SEQUENCE(100000)&\"abc\")", num(100000)},
  };
  for (const BudgetCase& c : cases) EXPECT_EQ(with_cell_budget(wb, c.formula, 1'000'000), c.expected) << c.formula;
}

// Besides their cells, texts in arrays are bounded by a budget of their own
// bytes, 256 MiB per formula evaluation, so a formula is refused once it has
// built that much text, long before the cell budget would stop it.
TEST(ArrayTextBudgetTest, TextsInArraysAreBoundByTheirBytes) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const BudgetCase cases[] = {
      // 4,000 texts of 32,767 bytes (131 MB) fit.
      {"=ROWS(MAKEARRAY(1000,4,LAMBDA(r,c,REPT(\"x\",32767))))", num(1000)},
      // 10,000 (328 MB, about 20 million cells of the 128 million) do not,
      // nor do 90,000 (2.9 GB), which are refused after the first 256 MiB.
      {"=ROWS(MAKEARRAY(1000,10,LAMBDA(r,c,REPT(\"x\",32767))))", err(CellError::Calc)},
      {"=ROWS(MAKEARRAY(300,300,LAMBDA(r,c,REPT(\"x\",32767))))", err(CellError::Calc)},
  };
  for (const BudgetCase& c : cases) {
    EXPECT_EQ(with_cell_budget(wb, c.formula, kArrayCellBudget), c.expected) << c.formula;
  }
}

}  // namespace
}  // namespace limits_test
}  // namespace tabloom::calc
