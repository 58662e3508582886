// The status bar's statistics of a whole column on a sheet of 1,000,000
// numbers: asked of the engine once per revision (goal under 200 ms), and
// every later frame with the same revision and selection only reads the
// cache (no engine command).
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/internal/app.h"
#include "model/cell.h"
#include "model/workbook.h"

namespace {

using tabloom::core::json::JsonValue;

tabloom::engine::Engine million_row_engine() {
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
  return e;
}

// Each iteration is a new revision: the statistics are asked again.
void BM_StatusStatsWholeColumnNewRevision(benchmark::State& state) {
  tabloom::gui::GuiApp app(million_row_engine());
  for (auto _ : state) {
    app.engine.active_document_mut()->revision += 1;
    benchmark::DoNotOptimize(tabloom::gui::status_stat_items_of(app));
  }
}
BENCHMARK(BM_StatusStatsWholeColumnNewRevision)->Unit(benchmark::kMillisecond);

// A frame with nothing changed: the cached figures only.
void BM_StatusStatsWholeColumnIdleFrame(benchmark::State& state) {
  tabloom::gui::GuiApp app(million_row_engine());
  (void)tabloom::gui::status_stat_items_of(app);
  const std::uint64_t asked = app.engine_commands_run;
  for (auto _ : state) benchmark::DoNotOptimize(tabloom::gui::status_stat_items_of(app));
  if (app.engine_commands_run != asked) state.SkipWithError("an idle frame asked the engine");
}
BENCHMARK(BM_StatusStatsWholeColumnIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
