// Formula auditing benchmarks: Trace Dependents of one cell that feeds
// 200,000 formulas (half through a single-cell reference, half through a
// small range), through the command and through the graph query alone.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "calc/state.h"
#include "core/json.h"
#include "engine/audit/trace.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace audit_bench {

namespace {

using tabloom::core::Value;
using tabloom::core::json::JsonValue;
using namespace tabloom::engine;

constexpr std::uint32_t kFormulas = 200'000;

Engine engine_with_dependents() {
  tabloom::model::Workbook wb;
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.set_cell(0, 0, tabloom::model::Cell::from_value(Value::number(1)));
  // Each formula object is shared by 100,000 cells, which keeps the setup small. The absolute
  // references make one text read the same cells wherever it stands.
  const auto single = std::make_shared<const tabloom::model::SavedFormula>(
      tabloom::model::SavedFormula::from_text("$A$1*2"));
  const auto ranged = std::make_shared<const tabloom::model::SavedFormula>(
      tabloom::model::SavedFormula::from_text("SUM($A$1:$A$2)"));
  for (std::uint32_t i = 0; i < kFormulas; ++i) {
    tabloom::model::Cell cell;
    cell.formula = i % 2 == 0 ? single : ranged;
    // Fills B and C row by row: i = 0 is B1, 1 is C1, 2 is B2, and 199,999 is C100000. Column A
    // stays free, so A1 keeps its number and no formula reads itself.
    sheet.set_cell(i / 2, 1 + i % 2, cell);
  }
  Engine engine;
  // The workbook is moved away here; the sheet reference above must not be used after this.
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

void BM_TraceDependentsCommand(benchmark::State& state) {
  Engine engine = engine_with_dependents();
  JsonValue params = JsonValue::object();
  params.set_ordered("cell", "A1");
  for (auto _ : state) {
    CommandResult<JsonValue> r = dispatch_command(engine, "formulas.traceDependents", params);
    // Checks the size of the answer in each iteration, so that a failed or incomplete trace is
    // reported as an error and not as a fast time.
    if (!r.ok() || r.value().items().size() != kFormulas) state.SkipWithError("unexpected dependents");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TraceDependentsCommand)->Unit(benchmark::kMillisecond);

void BM_TraceDependentsGraph(benchmark::State& state) {
  Engine engine = engine_with_dependents();
  // The reference points into the engine, which therefore has to live as long as the loop.
  const Document& doc = *engine.active_document();
  for (auto _ : state) {
    // The key is sheet 0, row 0, column 0, the same A1 as in the command benchmark; the difference
    // between the two times is the cost of going through the command.
    JsonValue r = trace_dependents_json(*doc.workbook, doc.calc->graph, tabloom::calc::CellKey{0, 0, 0});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TraceDependentsGraph)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace audit_bench
