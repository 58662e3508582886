// LAMBDA, LET, ISOMITTED and the array builders: formula-to-value tables,
// named and tail-recursive lambdas, the evaluation budgets, bindings kept
// intact across failures, and the release of long lambda chains.
#include <gtest/gtest.h>

#include <functional>

#include "calc/fn_lambda.h"
#include "calc/special.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace fn_lambda_test {
namespace {

using namespace testing;

struct Case {
  const char* formula;
  const char* expected;  // show() of the value
};

model::Workbook lambda_workbook() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A2", num(2));
  put(wb, 0, "A3", num(3));
  put(wb, 0, "B1", num(1));
  put(wb, 0, "C1", num(2));
  put(wb, 0, "B2", num(3));
  put(wb, 0, "C2", num(4));
  define(wb, "K", std::nullopt, "=100");
  define(wb, "COUNTDOWN", std::nullopt, "=LAMBDA(n, IF(n = 0, 0, COUNTDOWN(n - 1)))");
  define(wb, "FACT", std::nullopt, "=LAMBDA(n, IF(n <= 1, 1, n * FACT(n - 1)))");
  define(wb, "SUMTO", std::nullopt, "=LAMBDA(n, IF(n = 0, 0, n + SUMTO(n - 1)))");
  define(wb, "PINGPONG", std::nullopt, "=LAMBDA(n, IF(n = 0, \"done\", (PONG(n - 1))))");
  define(wb, "PONG", std::nullopt, "=LAMBDA(n, PINGPONG(n))");
  define(wb, "TWICE", std::nullopt, "=LAMBDA(f, x, f(f(x)))");
  return wb;
}

class LambdaTest : public CalcTest {
 protected:
  void check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      EXPECT_EQ(show(eval_at(wb_, c.formula)), c.expected) << c.formula;
    }
  }
  model::Workbook wb_ = lambda_workbook();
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

TEST_F(LambdaTest, LambdaLiteralsAndInvocation) {
  check({
      {"=LAMBDA(x, x + 1)(2)", "3"},
      {"=LAMBDA(x, x + 1)", "#CALC!"},
      {"=LAMBDA()", "#VALUE!"},
      {"=LAMBDA(5)()", "5"},
      {"=LAMBDA([x], x)(7)", "7"},
      {"=LAMBDA(x, y, x * 10 + y)(1, 2)", "12"},
      {"=LAMBDA(x, y, x)(1)", "#VALUE!"},
      {"=LAMBDA(x, x)(1, 2)", "#VALUE!"},
      {"=LAMBDA(5)(1)", "#VALUE!"},
      {"=LAMBDA(x1, x1)(1)", "#VALUE!"},
      {"=LAMBDA(SUM(1), 2)(1)", "#VALUE!"},
      {"=LAMBDA(\"x\", 2)(1)", "#VALUE!"},
      {"=LAMBDA(x, LAMBDA(y, x * 10 + y))(1)(2)", "12"},
      {"=LAMBDA(x, x)(A1:A3)", "{1;2;3}"},
      {"=LAMBDA(r, SUM(r))(A1:A3)", "6"},
      {"=LAMBDA(r, ISREFARG(r))(A1:A3)", "TRUE"},
      {"=(1)(2)", "#VALUE!"},
      {"=(1/0)(2)", "#DIV/0!"},
      {"=LAMBDA(x, y, x)(1/0, 1)", "#DIV/0!"},
  });
}

TEST_F(LambdaTest, IsOmitted) {
  check({
      {"=LAMBDA(x, ISOMITTED(x))()", "TRUE"},
      {"=LAMBDA(x, y, ISOMITTED(y))(1,)", "TRUE"},
      {"=LAMBDA(x, y, ISOMITTED(x))(1,)", "FALSE"},
      {"=LAMBDA(x, ISOMITTED(x))(1)", "FALSE"},
      // A reference to an empty cell is a reference, not an omitted value.
      {"=LAMBDA(x, ISOMITTED(x))(Z1)", "FALSE"},
      {"=LAMBDA(x, ISOMITTED(x))(LAMBDA(y, y))", "FALSE"},
      {"=ISOMITTED(A1)", "FALSE"},
      {"=ISOMITTED(unbound)", "FALSE"},
      {"=ISOMITTED()", "FALSE"},
  });
}

TEST_F(LambdaTest, Let) {
  check({
      {"=LET(x, 1, y, x + 1, y * 10)", "20"},
      {"=LET(x, 1, X, 2, x)", "#VALUE!"},
      {"=LET(x, 1)", "#VALUE!"},
      {"=LET(x, 1, y, 2)", "#VALUE!"},
      {"=LET(x1, 5, x1 * 2)", "10"},
      {"=LET(x1, 5, X1 * 2)", "10"},
      {"=LET(x1, 5, $X$1)", "<empty>"},
      {"=LET(c1, 5, c1)", "#VALUE!"},
      {"=LET($A$1, 5, 1)", "#VALUE!"},
      {"=LET(1, 5, 1)", "#VALUE!"},
      {"=LET(r, A1:A3, SUM(r))", "6"},
      {"=LET(r, A1:A3, ISREFARG(r))", "TRUE"},
      {"=LET(x, 1, LET(x, 2, x) + x)", "3"},
      {"=LET(K, 1, K)", "1"},
      {"=K", "100"},
      {"=LET(f, LAMBDA(x, x * 2), f(f(3)))", "12"},
      {"=LET(x, 1/0, 5)", "5"},
      {"=LET(x, 1/0, x)", "#DIV/0!"},
  });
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

TEST_F(LambdaTest, LambdasCaptureBindingsWhereTheyAreMade) {
  check({
      {"=LET(a, 10, f, LAMBDA(x, x + a), f(1))", "11"},
      // Rebinding a at the call does not change the captured a.
      {"=LET(a, 1, f, LAMBDA(x, x + a), LET(a, 100, f(0)))", "1"},
      // Names bound only where the lambda is called are invisible in its body.
      {"=LET(f, LAMBDA(x, x + b), LET(b, 5, f(1)))", "#NAME?"},
      // A LET-bound lambda does not see its own name...
      {"=LET(f, LAMBDA(n, f(n)), f(1))", "#NAME?"},
      // ...but can recurse through a lambda it receives.
      {"=LET(f, LAMBDA(self, n, IF(n = 0, \"end\", self(self, n - 1))), f(f, 1000))", "\"end\""},
      // A parameter named like an evaluator-handled function is called in tail position.
      {"=LAMBDA(map, map(2))(LAMBDA(x, x * 3))", "6"},
      {"=LAMBDA(f, f(4))(LAMBDA(x, x + 1))", "5"},
      {"=TWICE(LAMBDA(x, x * 3), 2)", "18"},
  });
}

TEST_F(LambdaTest, IfInTailPosition) {
  check({
      {"=LAMBDA(c, IF(c, 1))(FALSE)", "FALSE"},
      {"=LAMBDA(c, IF(c, , 2))(TRUE)", "0"},
      {"=LAMBDA(c, IF(c))(TRUE)", "TRUE"},
      {"=LAMBDA(c, IF(c, 1, 2))(1/0)", "#DIV/0!"},
      {"=LAMBDA(c, IF(c, 1, 2))(\"x\")", "#VALUE!"},
      {"=LAMBDA(c, (IF(c, (\"a\"), \"b\")))(0)", "\"b\""},
      {"=LAMBDA(c, IF(c, IF(c > 1, \"big\", \"small\"), \"none\"))(2)", "\"big\""},
      // An array condition goes element by element.
      {"=LAMBDA(c, IF(c, \"y\", \"n\"))({TRUE,FALSE})", "{\"y\",\"n\"}"},
  });
}

TEST_F(LambdaTest, NamedLambdasAndTailCalls) {
  check({
      {"=COUNTDOWN(5000)", "0"},
      // 5,460 body evaluations are allowed in one chain; one more is not.
      {"=COUNTDOWN(5459)", "0"},
      {"=COUNTDOWN(5460)", "#NUM!"},
      {"=COUNTDOWN(100000)", "#NUM!"},
      {"=PINGPONG(2000)", "\"done\""},
      {"=PINGPONG(3000)", "#NUM!"},
      {"=FACT(5)", "120"},
      {"=SUMTO(100)", "5050"},
      // Recursion outside tail position is stopped by the nesting guards.
      {"=SUMTO(100000)", "#NUM!"},
      {"=FACT(1000000)", "#NUM!"},
      {"=COUNTDOWN(1, 2)", "#VALUE!"},
      // A tail chain inside a builder: each element is its own chain.
      {"=MAP({10,5000}, LAMBDA(v, COUNTDOWN(v)))", "{0,0}"},
  });
}

TEST_F(LambdaTest, Map) {
  check({
      {"=MAP(A1:A3, LAMBDA(v, v * 2))", "{2;4;6}"},
      {"=MAP({1,2,3}, {10;20}, LAMBDA(a, b, a + b))", "{11,12,13;21,22,23}"},
      {"=MAP({1,2}, {1,2,3}, LAMBDA(a, b, a + b))", "{2,4,#N/A}"},
      {"=MAP(B1:C2, LAMBDA(v, {1,2}))", "{1,1;1,1}"},
      {"=MAP({1,2}, LAMBDA(v, LAMBDA(w, w)))", "{#CALC!,#CALC!}"},
      {"=MAP({1,2}, LAMBDA(v, A1:A3))", "{1,1}"},
      {"=MAP({1,2}, LAMBDA(v, 1 / (v - 1)))", "{#DIV/0!,1}"},
      {"=MAP({1,2}, {3,4}, LAMBDA(a, a))", "{1,2}"},
      {"=MAP({1,2}, LAMBDA(a, b, a))", "{1,2}"},
      {"=MAP({1,2}, LAMBDA(a, b, b))", "{#NAME?,#NAME?}"},
      {"=MAP(5, LAMBDA(v, v + 1))", "{6}"},
      {"=MAP(1/0, LAMBDA(v, 7))", "{7}"},
      {"=MAP({1,2}, {3,4}, SUM)", "{4,6}"},
      {"=MAP({1,2}, 3)", "#VALUE!"},
      {"=MAP({1,2})", "#VALUE!"},
      {"=MAP({1,2}, NOSUCHFUNCTION)", "#VALUE!"},
      // 16,000 x 1,024 broadcast cells: refused before any call.
      {"=MAP(A1:A16000, A1:AMJ1, LAMBDA(a, b, a))", "#NUM!"},
  });
}

TEST_F(LambdaTest, ByRowAndByCol) {
  check({
      {"=BYROW({1,2;3,4}, LAMBDA(r, SUM(r)))", "{3;7}"},
      {"=BYCOL({1,2;3,4}, LAMBDA(c, SUM(c)))", "{4,6}"},
      {"=BYROW({1,2;3,4}, SUM)", "{3;7}"},
      {"=BYCOL({1,2;3,4}, sum)", "{4,6}"},
      {"=BYROW(B1:C2, LAMBDA(r, r))", "{1;3}"},
      {"=BYCOL(B1:C2, LAMBDA(c, c))", "{1,2}"},
      {"=BYROW({1,2;3,4}, LAMBDA(r, unused, SUM(r)))", "{3;7}"},
      {"=BYROW(5, LAMBDA(r, SUM(r) * 2))", "{10}"},
      {"=BYROW({1,2}, LAMBDA(1))", "#VALUE!"},
      {"=BYROW({1,2})", "#VALUE!"},
      {"=BYCOL({1,2}, 3, 4)", "#VALUE!"},
  });
}

TEST_F(LambdaTest, ScanAndReduce) {
  check({
      {"=SCAN(0, {1,2,3}, LAMBDA(a, b, a + b))", "{1,3,6}"},
      {"=SCAN(0, {1,2;3,4}, LAMBDA(a, b, a + b))", "{1,3;6,10}"},
      {"=REDUCE(0, {1,2,3}, LAMBDA(a, b, a + b))", "6"},
      {"=REDUCE(0, {1,2,3}, LAMBDA(a, b, c, a))", "#VALUE!"},
      {"=REDUCE(0, {1,2,3}, LAMBDA(a, a))", "#VALUE!"},
      {"=REDUCE(, {1,2}, LAMBDA(a, b, a + b))", "3"},
      {"=REDUCE(, {1}, LAMBDA(a, b, ISOMITTED(a)))", "TRUE"},
      // The accumulator stays whole in REDUCE; SCAN stores its first element.
      {"=REDUCE({1,2}, {1,1}, LAMBDA(a, b, a + b))", "{3,4}"},
      {"=SCAN({1,2}, {1,1}, LAMBDA(a, b, a + b))", "{2,3}"},
      {"=REDUCE(0, A1:A3, SUM)", "6"},
      {"=REDUCE(0, {1,2}, LAMBDA(a, b, a / 0))", "#DIV/0!"},
      {"=SCAN(1, {1,2}, LAMBDA(a, b, IF(b = 1, 1/0, a)))", "{#DIV/0!,#DIV/0!}"},
      {"=REDUCE(0, {1,2})", "#VALUE!"},
      {"=SCAN(0, {1,2}, 5)", "#VALUE!"},
  });
}

TEST_F(LambdaTest, MakeArray) {
  check({
      {"=MAKEARRAY(2, 3, LAMBDA(r, c, r * 10 + c))", "{11,12,13;21,22,23}"},
      {"=MAKEARRAY(2.9, 1, LAMBDA(r, c, r))", "{1;2}"},
      {"=MAKEARRAY(\"2\", TRUE, LAMBDA(r, c, r))", "{1;2}"},
      {"=MAKEARRAY(1, 2, SUM)", "{2,3}"},
      {"=MAKEARRAY(0, 5, LAMBDA(r, c, r))", "#VALUE!"},
      {"=MAKEARRAY(-1.5, 5, LAMBDA(r, c, r))", "#VALUE!"},
      {"=MAKEARRAY(, 5, LAMBDA(r, c, r))", "#VALUE!"},
      {"=MAKEARRAY(4001, 4000, LAMBDA(r, c, r))", "#VALUE!"},
      {"=MAKEARRAY(1E300, 1E300, LAMBDA(r, c, r))", "#VALUE!"},
      {"=MAKEARRAY(1/0, 2, LAMBDA(r, c, r))", "#DIV/0!"},
      {"=MAKEARRAY(1/0, NA(), 5)", "#DIV/0!"},
      {"=MAKEARRAY(2, \"x\", LAMBDA(r, c, r))", "#VALUE!"},
      {"=MAKEARRAY(2, 2, LAMBDA(r, r))", "#VALUE!"},
      {"=MAKEARRAY(2, 2, 5)", "#VALUE!"},
      {"=MAKEARRAY(2, 2)", "#VALUE!"},
  });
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
  EXPECT_EQ(show(eval_with(wb_, "COUNTDOWN(10)", [](RecalcContext&, Evaluator& ev) { ev.lambda_calls_left = 10; })),
            "#CALC!");
  EXPECT_EQ(show(eval_with(wb_, "COUNTDOWN(10)", [](RecalcContext&, Evaluator& ev) { ev.lambda_calls_left = 11; })),
            "0");
  EXPECT_EQ(show(eval_with(wb_, "MAP({1,2,3}, LAMBDA(v, v))",
                           [](RecalcContext& ctx, Evaluator&) { ctx.run.lambda_budget = 2; })),
            "{1,2,#CALC!}");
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
  for (const char* text : {"LET(x, 1, X, 2, x)", "LET(a, 1, b, 1/0, c)", "LAMBDA(x, y, x)(1)", "LAMBDA(x, 1/0)(1)",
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
  auto resolve = [&](const char* text) { return resolve_function_name_arg(ev, formula::parse_formula(text).value()); };
  EXPECT_EQ(resolve("sum"), std::optional<std::string>("SUM"));
  EXPECT_EQ(resolve("Len"), std::optional<std::string>("LEN"));
  EXPECT_EQ(resolve("NOSUCH"), std::nullopt);
  EXPECT_EQ(resolve("SUM(1)"), std::nullopt);
  EXPECT_EQ(resolve("LAMBDA"), std::nullopt);  // evaluator-only names are not registered
  EXPECT_EQ(resolve("A1"), std::nullopt);
  ev.bindings.push_back(Binding{"SUM", Value::number(1)});
  EXPECT_EQ(resolve("SUM"), std::nullopt);  // a bound name is the binding
  ev.bindings.clear();
  model::Workbook named = lambda_workbook();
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
  for (int i = 0; i < 20; ++i) large.bindings.push_back(Binding{"V" + std::to_string(i), Value::number(100 + i)});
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
