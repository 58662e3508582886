// LAMBDA, LET and the array builders beyond the cases of cases/fn_lambda.txt:
// long and deep LET chains, the evaluation budgets, bindings kept intact
// across failures, function-name arguments, captures and the release of long
// lambda chains.
#include "calc/internal/fn_lambda.h"

#include <gtest/gtest.h>

#include <functional>

#include "calc/internal/special.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace fn_lambda_test {
namespace {

using namespace testing;

class LambdaTest : public CalcTest {
 protected:
  model::Workbook wb_ = *case_workbook("lambda");
};

// Evaluates a formula with an evaluator the caller adjusts first.
Value eval_with(const model::Workbook& wb, std::string_view text,
                const std::function<void(RecalcContext&, Evaluator&)>& setup) {
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return err(CellError::Name);
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, 0, 99, 25);
  setup(context, ev);
  return ev.evaluate_value(parsed.value());
}

TEST_F(LambdaTest, LongAndDeepLetChains) {
  // 127 names in one LET, each built from the one before.
  std::string wide = "=LET(n1, 1";
  for (int i = 2; i <= 127; ++i) wide += ", n" + std::to_string(i) + ", n" + std::to_string(i - 1) + " + 1";
  wide += ", n127 * 2)";
  EXPECT_EQ(show(eval_at(wb_, wide)), "254");
  // LETs nested 150 deep, each shadowing x.
  std::string deep = "=";
  for (int i = 0; i < 150; ++i) deep += "LET(x, " + std::string(i == 0 ? "0" : "x") + " + 1, ";
  deep += "x" + std::string(150, ')');
  EXPECT_EQ(show(eval_at(wb_, deep)), "150");
}

TEST_F(LambdaTest, UnknownBuilderNameGivesNameError) {
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb_, state, 45000.0);
  Evaluator ev(context, 0, 0, 0);
  const std::vector<formula::Expr> args;
  for (std::string_view name : {"MAQ", "SCAM", "BYROX", "REDUCF", "MAKEARRAZ", "MAPPINGS"}) {
    EXPECT_EQ(show(ev.to_value(evaluate_array_builder(ev, name, name.size(), args))), "#NAME?") << name;
  }
}

TEST_F(LambdaTest, LambdaCallBudgetAndContextStepsGiveCalc) {
  // Each body evaluation takes one call from the budget: the fourth element fails.
  const Value limited = eval_with(wb_, "MAKEARRAY(1, 5, LAMBDA(r, c, c))",
                                  [](RecalcContext&, Evaluator& ev) { ev.lambda_calls_left = 3; });
  EXPECT_EQ(show(limited), "{1,2,3,#CALC!,#CALC!}");
  // A tail chain is charged per body evaluation too.
  EXPECT_EQ(
      show(eval_with(wb_, "COUNTDOWN(10)", [](RecalcContext&, Evaluator& ev) { ev.lambda_calls_left = 10; })),
      "#CALC!");
  EXPECT_EQ(
      show(eval_with(wb_, "COUNTDOWN(10)", [](RecalcContext&, Evaluator& ev) { ev.lambda_calls_left = 11; })),
      "0");
  EXPECT_EQ(show(eval_with(wb_, "MAP({1,2,3}, LAMBDA(v, v))",
                           [](RecalcContext& ctx, Evaluator&) { ctx.run.lambda_budget = 2; })),
            "{1,2,#CALC!}");
}

// A1:A20000 holds three numbers and 19,997 blanks past the used range.
TEST_F(LambdaTest, FoldsOverLargeAreasCallTillTheBlanksSettle) {
  auto calls10 = [](RecalcContext&, Evaluator& ev) { ev.lambda_calls_left = 10; };
  // Three calls for the numbers and one for all the blanks: a + b stops changing.
  EXPECT_EQ(show(eval_with(wb_, "REDUCE(0, A1:A20000, LAMBDA(a, b, a + b))", calls10)), "6");
  const std::string sums = "SCAN(0, A1:A20000, LAMBDA(a, b, a + b))";
  EXPECT_EQ(show(eval_with(wb_, "INDEX(" + sums + ", 3, 1) + INDEX(" + sums + ", 20000, 1) * 10", calls10)), "66");
  // Counting takes a call per cell: the calls run out at the eleventh.
  EXPECT_EQ(show(eval_with(wb_, "REDUCE(0, A1:A20000, LAMBDA(a, b, a + 1))", calls10)), "#CALC!");
  const std::string counts = "SCAN(0, A1:A20000, LAMBDA(a, b, a + 1))";
  EXPECT_EQ(show(eval_with(wb_, "INDEX(" + counts + ", 10, 1)", calls10)), "10");
  EXPECT_EQ(show(eval_with(wb_, "INDEX(" + counts + ", 11, 1)", calls10)), "#CALC!");
  EXPECT_EQ(show(eval_with(wb_, "INDEX(" + counts + ", 20000, 1)", calls10)), "#CALC!");
  EXPECT_EQ(show(eval_with(wb_, "ROWS(" + counts + ")", calls10)), "20000");
  // A fill that settles only after a few calls.
  EXPECT_EQ(show(eval_with(wb_, "REDUCE(0, A1:A20000, LAMBDA(a, b, IF(a < 8, a + 1, a)))", calls10)), "8");
}

TEST_F(LambdaTest, ArrayCellBudgetRefusesBuildersBeforeTheFirstCall) {
  // The literals take 6 of 10 cells; a 3 x 3 result would pass the budget.
  auto budget10 = [](RecalcContext&, Evaluator& ev) { ev.cell_budget = 10; };
  EXPECT_EQ(show(eval_with(wb_, "MAP({1;2;3}, {1,2,3}, LAMBDA(a, b, a))", budget10)), "#CALC!");
  EXPECT_EQ(show(eval_with(wb_, "MAKEARRAY(3, 4, LAMBDA(r, c, r))", budget10)), "#CALC!");
  EXPECT_EQ(show(eval_with(wb_, "MAKEARRAY(2, 4, LAMBDA(r, c, r))", budget10)), "{1,1,1,1;2,2,2,2}");
  auto budget6 = [](RecalcContext&, Evaluator& ev) { ev.cell_budget = 6; };
  EXPECT_EQ(show(eval_with(wb_, "SCAN(0, {1,2,3,4}, LAMBDA(a, b, a + b))", budget6)), "#CALC!");
  EXPECT_EQ(show(eval_with(wb_, "REDUCE(0, {1,2,3,4}, LAMBDA(a, b, a + b))", budget6)), "10");
  // Reading B1:C2 takes 4 of 5 cells; its two rows would pass the budget.
  auto budget5 = [](RecalcContext&, Evaluator& ev) { ev.cell_budget = 5; };
  EXPECT_EQ(show(eval_with(wb_, "BYROW(B1:C2, LAMBDA(r, 1))", budget5)), "#CALC!");
  EXPECT_EQ(show(eval_with(wb_, "BYROW(B1:C1, LAMBDA(r, 1))", budget5)), "{1}");
  // No call is made once refused.
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb_, state, 45000.0);
  Evaluator ev(context, 0, 0, 0);
  ev.cell_budget = 10;
  auto parsed = formula::parse_formula("MAKEARRAY(3, 4, LAMBDA(r, c, r))");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(show(ev.evaluate_value(parsed.value())), "#CALC!");
  EXPECT_EQ(ev.lambda_calls_left, kLambdaCallBudget);
}

TEST_F(LambdaTest, CallerBindingsSurviveEveryOutcome) {
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb_, state, 45000.0);
  Evaluator ev(context, 0, 0, 0);
  ev.bindings.push_back(Binding{"outer", Value::number(5)});
  for (const char* text :
       {"LET(x, 1, X, 2, x)", "LET(a, 1, b, 1/0, c)", "LAMBDA(x, y, x)(1)", "LAMBDA(x, 1/0)(1)",
        "COUNTDOWN(6000)", "MAP({1,2}, LAMBDA(v, v))", "LET(a, 2, LAMBDA(x, x + a)(1))"}) {
    auto parsed = formula::parse_formula(text);
    ASSERT_TRUE(parsed.ok()) << text;
    ev.evaluate(parsed.value());
    ASSERT_EQ(ev.bindings.size(), 1u) << text;
    EXPECT_EQ(ev.bindings.front().name, "outer") << text;
  }
  // The outer binding is captured by a lambda made in its scope.
  auto parsed = formula::parse_formula("LAMBDA(x, x + outer)(1)");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(show(ev.evaluate_value(parsed.value())), "6");
}

TEST_F(LambdaTest, InvokeLambdaHidesTheCallersBindings) {
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb_, state, 45000.0);
  Evaluator ev(context, 0, 0, 0);
  ev.bindings.push_back(Binding{"hidden", Value::number(1)});
  LambdaRef lambda = make_lambda({"x"}, {}, formula::parse_formula("x + hidden").value());
  std::vector<Binding> params{Binding{"x", Value::number(1)}};
  EXPECT_EQ(show(ev.to_value(invoke_lambda(ev, lambda, std::move(params)))), "#NAME?");
  ASSERT_EQ(ev.bindings.size(), 1u);
  EXPECT_EQ(ev.bindings.front().name, "hidden");
}

TEST_F(LambdaTest, FunctionNameArguments) {
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb_, state, 45000.0);
  Evaluator ev(context, 0, 0, 0);
  auto resolve = [&](const char* text) {
    return resolve_function_name_arg(ev, formula::parse_formula(text).value());
  };
  EXPECT_EQ(resolve("sum"), std::optional<std::string>("SUM"));
  EXPECT_EQ(resolve("Len"), std::optional<std::string>("LEN"));
  EXPECT_EQ(resolve("NOSUCH"), std::nullopt);
  EXPECT_EQ(resolve("SUM(1)"), std::nullopt);
  EXPECT_EQ(resolve("LAMBDA"), std::nullopt);  // evaluator-only names are not registered
  EXPECT_EQ(resolve("A1"), std::nullopt);
  ev.bindings.push_back(Binding{"SUM", Value::number(1)});
  EXPECT_EQ(resolve("SUM"), std::nullopt);  // a bound name is the binding
  ev.bindings.clear();
  model::Workbook named = *case_workbook("lambda");
  define(named, "Count", std::nullopt, "=3");
  RecalcContext context2(named, state, 45000.0);
  Evaluator ev2(context2, 0, 0, 0);
  EXPECT_EQ(resolve_function_name_arg(ev2, formula::parse_formula("COUNT").value()), std::nullopt);

  // The synthesized lambda has the asked arity and captures nothing.
  const formula::Expr arg = formula::parse_formula("SUM").value();
  std::optional<LambdaRef> fn = resolve_lambda_arg(ev, &arg, 3);
  ASSERT_TRUE(fn.has_value());
  EXPECT_EQ((*fn)->params.size(), 3u);
  EXPECT_TRUE((*fn)->captured.empty());
  EXPECT_FALSE(resolve_lambda_arg(ev, nullptr, 1).has_value());
}

TEST_F(LambdaTest, LambdasCaptureOnlyTheBindingsTheyCanSee) {
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb_, state, 45000.0);
  auto make = [](Evaluator& ev, const char* text) {
    EvalResult r = ev.evaluate(formula::parse_formula(text).value());
    EXPECT_TRUE(r.is_lambda()) << text;
    return r.is_lambda() ? r.lambda() : nullptr;
  };
  auto call = [](Evaluator& ev, const LambdaRef& f, double x) {
    return show(ev.to_value(invoke_lambda(ev, f, {Binding{f->params.front(), Value::number(x)}})));
  };

  Evaluator small(context, 0, 0, 0);
  LambdaRef f = make(small, "LET(a, 1, LET(A, 2, b, 3, LAMBDA(y, a * 10 + b + y)))");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->captured.size(), 2u);
  EXPECT_EQ(call(small, f, 0.5), "23.5");

  // Many bindings, each name bound twice in other letter cases.
  Evaluator large(context, 0, 0, 0);
  for (int i = 0; i < 20; ++i) large.bindings.push_back(Binding{"v" + std::to_string(i), Value::number(i)});
  large.bindings.push_back(Binding{"\xC3\x84pfel", Value::number(1)});
  for (int i = 0; i < 20; ++i)
    large.bindings.push_back(Binding{"V" + std::to_string(i), Value::number(100 + i)});
  large.bindings.push_back(Binding{"\xC3\xA4PFEL", Value::number(1000)});
  LambdaRef g = make(large, "LAMBDA(x, x + v3 + \xC3\x84PFEL)");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->captured.size(), 21u);
  EXPECT_EQ(call(large, g, 1), "1104");
  EXPECT_EQ(large.bindings.size(), 42u);
}

TEST(LambdaReleaseTest, LongCaptureChainReleasesWithoutRecursion) {
  LambdaRef chain = make_lambda({}, {}, formula::Expr());
  const std::weak_ptr<const Lambda> first_link = chain;
  for (int i = 0; i < 1'000'000; ++i) {
    std::vector<Binding> captured;
    captured.push_back(Binding{"prev", std::move(chain)});
    chain = make_lambda({}, std::move(captured), formula::Expr());
  }
  ASSERT_FALSE(first_link.expired());
  chain.reset();  // a release recursing per link would overflow the stack here
  EXPECT_TRUE(first_link.expired());
}

}  // namespace
}  // namespace fn_lambda_test
}  // namespace tabloom::calc
