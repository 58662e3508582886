// Trial evaluation: every trial of one context gives exactly what a fresh
// copy of the document gives for the same inputs (volatile functions,
// spills that grow and shrink, replaced formulas and cleared inputs
// included), the document never changes, and the work per trial follows the
// dependents of the inputs.
#include "engine/trial/trial_context.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../format/format_fixture.h"
#include "calc/eval_stack.h"
#include "engine/format/what_if.h"

namespace tabloom::engine::format_test {
namespace {

using core::Value;

class TrialContextTest : public FormatFixture {
 protected:
  void set(const std::string& cell, const std::string& input) {
    std::string escaped;
    for (char c : input) {
      if (c == '"') escaped += '\\';
      escaped += c;
    }
    ASSERT_TRUE(run("cell.set", R"({"cell":")" + cell + R"(","input":")" + escaped + "\"}").ok()) << cell;
  }
  static std::string a1(std::uint32_t row, std::uint32_t col) {
    return std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
  }
  // The old answer: a fresh copy of the document per question.
  std::vector<Value> fresh(const std::vector<TrialCell>& inputs, const std::vector<Value>& values,
                           const std::vector<TrialCell>& outputs) {
    const WhatIfContext ctx = WhatIfContext::from_document(doc());
    std::vector<WhatIfInput> in;
    for (std::size_t i = 0; i < inputs.size(); ++i) in.push_back({inputs[i].sheet, inputs[i].row, inputs[i].col, values[i]});
    std::vector<WhatIfOutput> out;
    for (const TrialCell& c : outputs) out.push_back({c.sheet, c.row, c.col});
    return evaluate_with_inputs(ctx, in, out);
  }
};

TEST_F(TrialContextTest, AnswersLikeAFreshCopyWithoutChangingTheDocument) {
  set("A1", "2");
  set("B1", "=A1*10");
  set("C1", "=B1+1");
  set("D1", "=SEQUENCE(A1)");
  set("E1", "=SUM(D1:D9)");
  const WorkbookRef before = doc().workbook;
  TrialContext ctx(doc(), {{0, 0, 0}});
  const std::vector<TrialCell> out = {{0, 0, 2}, {0, 2, 3}, {0, 3, 3}, {0, 0, 4}, {9, 0, 0}};
  for (double x : {3.0, 5.0, 1.0, 4.0, 2.0}) {
    const std::vector<Value> got = ctx.evaluate(std::vector<Value>{Value::number(x)}, out);
    EXPECT_EQ(got, fresh({{0, 0, 0}}, {Value::number(x)}, out)) << x;
    EXPECT_EQ(got[0], Value::number(10 * x + 1));
    EXPECT_EQ(got[3], Value::number(x * (x + 1) / 2));
  }
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(ctx.trials(), 5u);
}

TEST_F(TrialContextTest, ReplacedFormulaAndUnrelatedCellsStayOutOfTheRun) {
  set("A1", "2");
  set("B1", "=A1*10");
  set("C1", "=B1+1");
  for (int r = 1; r <= 50; ++r) set(a1(static_cast<std::uint32_t>(r), 5), "=ROW()*2");
  TrialContext ctx(doc(), {{0, 0, 1}});
  const std::vector<Value> v = ctx.evaluate(std::vector<Value>{Value::number(100)}, std::vector<TrialCell>{{0, 0, 2}});
  EXPECT_EQ(ctx.dependent_count(), 1u);  // C1 alone
  EXPECT_EQ(v[0], Value::number(101));
  ASSERT_TRUE(sheet().cell(at("B1"))->has_formula());
}

// Random workbooks of constants and formulas over them (sums, products,
// conditions, lookups, random numbers, spills whose size follows an
// input), questioned in random order with numbers, texts and empty inputs:
// each answer must equal the fresh copy's.
TEST_F(TrialContextTest, RandomWorkbooksAnswerExactlyLikeFreshCopies) {
  std::mt19937_64 rng(20261218);
  int compared = 0;
  for (int model = 0; model < 12; ++model) {
    engine.new_workbook();
    const std::uint32_t n_in = 2 + static_cast<std::uint32_t>(rng() % 4);
    for (std::uint32_t r = 0; r < n_in; ++r) set(a1(r, 0), std::to_string(static_cast<int>(rng() % 9) + 1));
    const std::uint32_t n_f = 8 + static_cast<std::uint32_t>(rng() % 16);
    auto ref = [&](std::uint32_t below) {
      // An input, or a formula cell above `below` in column B.
      if (below == 0 || rng() % 2 == 0) return a1(static_cast<std::uint32_t>(rng() % n_in), 0);
      return a1(static_cast<std::uint32_t>(rng() % below), 1);
    };
    for (std::uint32_t r = 0; r < n_f; ++r) {
      std::string f;
      switch (rng() % 8) {
        case 0: f = "=" + ref(r) + "+" + ref(r) + "*2"; break;
        case 1: f = "=" + ref(r) + "*" + ref(r); break;
        case 2: f = "=IF(" + ref(r) + ">4," + ref(r) + ",-" + ref(r) + ")"; break;
        case 3: f = "=SUM(A1:A" + std::to_string(n_in) + ")/" + ref(r); break;
        case 4: f = "=RAND()+" + ref(r); break;
        case 5: f = "=RANDBETWEEN(1,100)*" + ref(r); break;
        case 6: f = "=ROUND(" + ref(r) + "/3,2)&\"x\""; break;
        default: f = "=SUM(D1:D12)+" + ref(r); break;
      }
      set(a1(r, 1), f);
    }
    set("D1", "=SEQUENCE(MAX(1,MIN(10,ROUND(ABS(A1),0))))");
    set("E1", "=COUNT(D1:D12)*A2");
    std::vector<TrialCell> inputs;
    for (std::uint32_t r = 0; r < n_in; ++r) inputs.push_back({0, r, 0});
    if (rng() % 2 == 0) inputs.push_back({0, 1, 1});  // a formula cell replaced by the trials
    std::vector<TrialCell> outputs;
    for (std::uint32_t r = 0; r < n_f; ++r) outputs.push_back({0, r, 1});
    for (std::uint32_t r = 0; r < 12; ++r) outputs.push_back({0, r, 3});
    outputs.push_back({0, 0, 4});
    const WorkbookRef before = doc().workbook;
    TrialContext ctx(doc(), inputs);
    for (int trial = 0; trial < 25; ++trial) {
      std::vector<Value> values;
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto pick = rng() % 10;
        if (pick == 0) {
          values.push_back(Value());
        } else if (pick == 1) {
          values.push_back(Value::text("t"));
        } else {
          values.push_back(Value::number(static_cast<double>(static_cast<int>(rng() % 25) - 5) / 2.0));
        }
      }
      const std::vector<Value> expected = fresh(inputs, values, outputs);
      const std::vector<Value> got = ctx.evaluate(values, outputs);
      ASSERT_EQ(got, expected) << "model " << model << " trial " << trial;
      ++compared;
    }
    EXPECT_EQ(doc().workbook, before);
  }
  EXPECT_EQ(compared, 12 * 25);
}

TEST_F(TrialContextTest, RunsInPlaceOnTheEvaluationStack) {
  set("A1", "1");
  set("B1", "=A1+RAND()*0");
  TrialContext ctx(doc(), {{0, 0, 0}});
  ctx.set_evaluation_thread(calc::EvaluationThread::Caller);
  Value got;
  calc::run_on_evaluation_stack(
      [&] { got = ctx.evaluate(std::vector<Value>{Value::number(41)}, std::vector<TrialCell>{{0, 0, 1}})[0]; });
  EXPECT_EQ(got, Value::number(41));
}

}  // namespace
}  // namespace tabloom::engine::format_test
