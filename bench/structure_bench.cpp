// Structural edits on a large sheet: a row inserted at the top of 1,000,000
// values and 100,000 formulas (every formula rewritten, every cell moved),
// and the same sheet at a tenth and a hundredth of the size, so the report
// shows the time growing with the cells moved, not with their square.
#include <benchmark/benchmark.h>

#include <string>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace structure_bench {

namespace {

using tabloom::core::Value;
using namespace tabloom::engine;

// `rows` rows of ten numbers in A:J and, in K, a formula over its row: one
// formula for every ten values (100,000 rows: 1,000,000 values).
tabloom::model::Workbook sheet_of(std::uint32_t rows) {
  tabloom::model::Workbook wb;
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < 10; ++c)
      sheet.set_cell(r, c, tabloom::model::Cell::from_value(Value::number(r + c)));
    const std::string row = std::to_string(r + 1);
    sheet.set_cell(r, 10,
                   tabloom::model::Cell::with_formula(
                       tabloom::model::SavedFormula::from_text("SUM(A" + row + ":J" + row + ")*$A$1")));
  }
  return wb;
}

void BM_InsertRowAtTop(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  Engine engine;
  engine.add_document(Document::make_new(sheet_of(rows), std::nullopt, "Book1"));
  const tabloom::core::json::JsonValue params = tabloom::core::json::parse(R"({"rows":"1"})").value();
  for (auto _ : state) {
    auto result = dispatch_command(engine, "home.insertRows", params);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    engine.active_document_mut()->undo.clear();
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(rows) * 11;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows) * 11);
}

}  // namespace

BENCHMARK(BM_InsertRowAtTop)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace structure_bench
