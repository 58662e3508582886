// Trial evaluation and the Solver. Trials per second on a 10,000-formula
// model where (a) every formula depends on the ten variable cells and (b)
// ten of them do: the trial context against the old path that copied the
// workbook and the calculation state for every trial, and against a plain
// recalculation of the same formulas. Also a 200-variable linear program
// solved end to end through data.solver. Items are trials (or solves).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/format/what_if.h"
#include "engine/trial/trial_context.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace solver_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kFormulas = 10'000;
constexpr std::uint32_t kVariables = 10;

std::string a1(std::uint32_t row, std::uint32_t col) { return core::column_letters(col) + std::to_string(row + 1); }

// Variables in A1:A10, formulas in B1:B10000; `dependent` of them read a
// variable, the others only their own row number.
engine::Document make_model(std::uint32_t dependent) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kVariables; ++r) s.set_cell(r, 0, model::Cell::from_value(Value::number(r + 1)));
  for (std::uint32_t r = 0; r < kFormulas; ++r) {
    const std::string text = r < dependent ? "=" + a1(r % kVariables, 0) + "*1.5+" + std::to_string(r) : "=ROW()*2";
    s.set_cell(r, 1, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  }
  engine::Document doc = engine::Document::make_new(std::move(wb), std::nullopt, "bench");
  doc.calc->evaluation_thread = calc::EvaluationThread::Caller;
  return doc;
}

const engine::Document& model_of(std::uint32_t dependent) {
  static const engine::Document all = make_model(kFormulas);
  static const engine::Document few = make_model(10);
  return dependent == kFormulas ? all : few;
}

std::vector<engine::TrialCell> inputs() {
  std::vector<engine::TrialCell> cells;
  for (std::uint32_t r = 0; r < kVariables; ++r) cells.push_back({0, r, 0});
  return cells;
}

// Arguments: the dependent formulas, and 1 to run each trial on its own
// large-stack thread (as when a host's progress sink keeps the solve on the
// command's thread) rather than in place.
void BM_TrialContext(benchmark::State& state) {
  const engine::Document& doc = model_of(static_cast<std::uint32_t>(state.range(0)));
  engine::TrialContext ctx(doc, inputs());
  ctx.set_evaluation_thread(state.range(1) != 0 ? calc::EvaluationThread::LargeStack : calc::EvaluationThread::Caller);
  const std::vector<engine::TrialCell> out = {{0, 0, 1}, {0, 9, 1}};
  std::vector<Value> values(kVariables);
  std::vector<Value> read;
  double x = 0;
  for (auto _ : state) {
    x += 1;
    for (std::uint32_t i = 0; i < kVariables; ++i) values[i] = Value::number(x + i);
    ctx.evaluate_into(values, out, read);
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrialContext)->Args({kFormulas, 0})->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMicrosecond);



// The old path: a fresh copy of the workbook and of the calculation state per trial.
void BM_FreshCopyPerTrial(benchmark::State& state) {
  const engine::Document& doc = model_of(static_cast<std::uint32_t>(state.range(0)));
  const engine::WhatIfContext ctx = engine::WhatIfContext::from_document(doc);
  const std::vector<engine::WhatIfOutput> out = {{0, 0, 1}, {0, 9, 1}};
  std::vector<engine::WhatIfInput> in(kVariables);
  double x = 0;
  for (auto _ : state) {
    x += 1;
    for (std::uint32_t i = 0; i < kVariables; ++i) in[i] = {0, i, 0, Value::number(x + i)};
    benchmark::DoNotOptimize(engine::evaluate_with_inputs(ctx, in, out));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreshCopyPerTrial)->Arg(kFormulas)->Arg(10)->Unit(benchmark::kMicrosecond);

// A plain recalculation of the same formulas on one workbook, for scale.
void BM_PlainRecalc(benchmark::State& state) {
  const engine::Document& doc = model_of(static_cast<std::uint32_t>(state.range(0)));
  model::Workbook wb = doc.workbook->duplicate();
  calc::CalcState calc = *doc.calc;
  std::vector<calc::CellKey> changed;
  for (std::uint32_t r = 0; r < kVariables; ++r) changed.push_back({0, r, 0});
  double x = 0;
  for (auto _ : state) {
    x += 1;
    model::Sheet& s = *wb.sheet_mut(0);
    for (std::uint32_t i = 0; i < kVariables; ++i) s.set_cell(i, 0, model::Cell::from_value(Value::number(x + i)));
    calc.recalc_changed(wb, changed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainRecalc)->Arg(kFormulas)->Arg(10)->Unit(benchmark::kMicrosecond);

// max Σ c_j x_j with x_j <= 10 + j, one row Σ x_j <= 1000 and one row per
// ten variables, all through the sheet: 200 variables, 21 formula rows.
void BM_Lp200EndToEnd(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine eng;
    eng.new_workbook();
    model::Workbook wb = eng.active_document()->workbook->duplicate();
    model::Sheet& s = *wb.sheet_mut(0);
    std::string objective = "=0";
    for (std::uint32_t j = 0; j < 200; ++j) {
      s.set_cell(j, 0, model::Cell::from_value(Value::number(0)));
      objective += "+" + std::to_string(1 + (j * 7) % 13) + "*A" + std::to_string(j + 1);
    }
    s.set_cell(0, 2, model::Cell::with_formula(model::SavedFormula::from_text(objective)));
    s.set_cell(1, 2, model::Cell::with_formula(model::SavedFormula::from_text("=SUM(A1:A200)")));
    for (std::uint32_t g = 0; g < 20; ++g) {
      s.set_cell(2 + g, 2, model::Cell::with_formula(model::SavedFormula::from_text(
                               "=SUM(A" + std::to_string(g * 10 + 1) + ":A" + std::to_string(g * 10 + 10) + ")")));
    }
    engine::Document& doc = *eng.active_document_mut();
    doc.calc->recalc_all(wb);
    doc.workbook = engine::make_workbook_ref(std::move(wb));
    std::string params =
        R"({"objective":"C1","variables":"A1:A200","method":"simplex","saveModel":false,"constraints":["C2 <= 1000","C3:C22 <= 60")";
    params += R"(,"A1:A200 <= 20"]})";
    state.ResumeTiming();
    auto r = engine::dispatch_command(eng, "data.solver", core::json::parse(params).value());
    benchmark::DoNotOptimize(r);
    if (!r.ok()) state.SkipWithError(r.error().text().c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lp200EndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace solver_bench
