// Which lambdas the array builders may call once for many cells that read
// alike: a volatile function anywhere the body can reach (its own tree, a
// captured lambda, a defined name's formula, a function given by name)
// makes every call count.
#include "calc/internal/lambda_purity.h"

#include <gtest/gtest.h>

#include "calc/internal/fn_lambda.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace lambda_purity_test {
namespace {

using namespace testing;

model::Workbook names_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  define(wb, "NOISE", std::nullopt, "=RAND()");
  define(wb, "RATE", std::nullopt, "=0.5");
  define(wb, "DOUBLE", std::nullopt, "=LAMBDA(x, x * 2)");
  define(wb, "NOISY", std::nullopt, "=LAMBDA(x, x + NOISE)");
  define(wb, "SPIN", std::nullopt, "=LAMBDA(n, IF(n = 0, 0, SPIN(n - 1)))");
  define(wb, "SPINNOISE", std::nullopt, "=LAMBDA(n, IF(n = 0, NOW(), SPINNOISE(n - 1)))");
  define(wb, "HERE", std::nullopt, "=Sheet1!$A$1");
  return wb;
}

// Evaluates `text` on a fresh evaluator and hands the evaluator and the
// result to `check`.
template <class Check>
void evaluate_then(const model::Workbook& wb, const char* text, Check&& check) {
  auto parsed = formula::parse_formula(text);
  ASSERT_TRUE(parsed.ok()) << text;
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, 0, 99, 25);
  EvalResult result = ev.evaluate(parsed.value());
  check(ev, result);
}

struct PurityCase {
  const char* lambda;
  bool repeats;
};

TEST(LambdaPurity, VolatileCallsAnywhereTheBodyReaches) {
  const model::Workbook wb = names_book();
  const PurityCase cases[] = {
      {"LAMBDA(x, x * 2 + SUM(A1:B2))", true},
      {"LAMBDA(x, x + RAND())", false},
      {"LAMBDA(x, x + rand())", false},
      {"LAMBDA(x, IF(x, 1, TODAY()))", false},
      {"LAMBDA(x, OFFSET(A1, x, 0))", false},
      {"LAMBDA(x, INDIRECT(\"A\" & x))", false},
      {"LAMBDA(x, CELL(\"row\", A1))", false},
      // Defined names: plain values, lambdas, recursion, volatile formulas.
      {"LAMBDA(x, x * RATE)", true},
      {"LAMBDA(x, DOUBLE(x))", true},
      {"LAMBDA(x, SPIN(x))", true},
      {"LAMBDA(x, x + NOISE)", false},
      {"LAMBDA(x, NOISY(x))", false},
      {"LAMBDA(x, SPINNOISE(x))", false},
      {"LAMBDA(x, HERE + x)", true},
      // Lambdas made inside the body and captured from outside.
      {"LAMBDA(x, LAMBDA(y, y + RAND())(x))", false},
      {"LET(f, LAMBDA(y, y * 3), LAMBDA(x, f(x)))", true},
      {"LET(f, LAMBDA(y, y + NOW()), LAMBDA(x, f(x)))", false},
      {"LET(f, LAMBDA(y, y + NOW()), g, LAMBDA(y, f(y)), LAMBDA(x, g(x)))", false},
      // A function handed to a builder by name.
      {"LAMBDA(x, MAP(x, ABS))", true},
      {"LAMBDA(x, MAP(x, RANDBETWEEN))", false},
      // A call of no function the walk knows (a macro's function, a lambda
      // bound at run time) may answer anew each time.
      {"LAMBDA(x, MYMACRO(x))", false},
      {"LAMBDA(x, LET(f, x, f(1)))", false},
  };
  for (const PurityCase& c : cases) {
    evaluate_then(wb, c.lambda, [&](Evaluator& ev, const EvalResult& made) {
      ASSERT_TRUE(made.is_lambda()) << c.lambda;
      EXPECT_EQ(calls_repeat_alike(ev, *made.lambda()), c.repeats) << c.lambda;
    });
  }
}

// A builder over a large area of few stored cells calls a volatile lambda
// for every cell: the lambda-call budget shows how many calls were made.
TEST(LambdaPurity, BuildersCallVolatileLambdasForEveryCell) {
  model::Workbook wb = names_book();
  put(wb, 0, "A1", num(5));
  struct Count {
    const char* formula;
    const char* value;
    std::uint64_t calls;
  };
  const Count counts[] = {
      {"=SUM(MAP(A1:A20000, LAMBDA(x, x * 2)))", "10", 2},
      {"=SUM(MAP(A1:A20000, LAMBDA(x, x * 2 + 0 * NOISE)))", "10", 20000},
      {"=REDUCE(0, A1:A20000, LAMBDA(a, b, a + b))", "5", 2},
      {"=REDUCE(0, A1:A20000, LAMBDA(a, b, a + b + 0 * NOISE))", "5", 20000},
      {"=SUM(SCAN(0, A1:A20000, LAMBDA(a, b, a + b)))", "100000", 2},
      {"=SUM(BYROW(A1:B20000, LAMBDA(r, SUM(r))))", "5", 2},
      {"=SUM(BYROW(A1:B20000, LAMBDA(r, SUM(r) + 0 * NOW())))", "5", 20000},
  };
  for (const Count& c : counts) {
    evaluate_then(wb, c.formula, [&](Evaluator& ev, const EvalResult& result) {
      EXPECT_EQ(show(ev.to_value(result)), c.value) << c.formula;
      EXPECT_EQ(kLambdaCallBudget - ev.lambda_calls_left, c.calls) << c.formula;
    });
  }
}

}  // namespace
}  // namespace lambda_purity_test
}  // namespace tabloom::calc
