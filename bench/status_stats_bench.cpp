// The status bar's statistics of a whole column on a sheet of 1,000,000
// numbers: the "selection.stats" query the bar sends once per revision and
// selection (goal under 200 ms; later frames read the bar's cache, which
// the gui tests count).
#include <benchmark/benchmark.h>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/cell.h"
#include "model/workbook.h"

namespace {

using tabloom::core::json::JsonValue;

void BM_SelectionStatsWholeColumnOfAMillionNumbers(benchmark::State& state) {
  tabloom::model::Workbook wb;
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < 1'000'000; ++row) {
    sheet.set_cell(row, 0, tabloom::model::Cell::from_value(tabloom::core::Value::number(row % 1000)));
  }
  tabloom::engine::Engine e;
  e.add_document(tabloom::engine::Document::open(std::move(wb), std::nullopt, "Million"));
  JsonValue p = JsonValue::object();
  p.set("range", "A:A");
  (void)tabloom::engine::execute(e, "selection.set", std::move(p));
  for (auto _ : state) {
    auto r = tabloom::engine::execute(e, "selection.stats", JsonValue::object());
    if (!r.ok()) state.SkipWithError("selection.stats failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SelectionStatsWholeColumnOfAMillionNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
