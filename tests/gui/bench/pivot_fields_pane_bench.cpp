// The PivotTable Fields pane over a source of 1,000,000 records: building
// its description once for a new revision (the engine's `pivot.fields` and
// the pane's model), and a frame after that, which only reads what is kept.
#include <benchmark/benchmark.h>

#include <string>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/panes/pivot_fields/internal/pivot_fields.h"

namespace {

using tabloom::core::json::JsonValue;

constexpr int kPaneRows = 1'000'000;

JsonValue pane_bench_params(const std::string& text) { return tabloom::core::json::parse(text).value(); }

// Region (text), Month (text) and Qty (number) in A:C, a PivotTable of it in E1.
tabloom::gui::GuiApp& pane_bench_app() {
  static tabloom::gui::GuiApp* app = [] {
    tabloom::engine::Engine e;
    e.new_workbook();
    auto* made = new tabloom::gui::GuiApp(std::move(e));
    JsonValue values = JsonValue::array();
    JsonValue header = JsonValue::array();
    for (const char* h : {"Region", "Month", "Qty"}) header.push_back(h);
    values.push_back(std::move(header));
    const char* regions[] = {"North", "South", "East", "West"};
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    for (int i = 0; i < kPaneRows; ++i) {
      JsonValue row = JsonValue::array();
      row.push_back(regions[i % 4]);
      row.push_back(months[i % 6]);
      row.push_back(static_cast<double>(i % 97));
      values.push_back(std::move(row));
    }
    JsonValue p = JsonValue::object();
    p.set("range", "A1:C" + std::to_string(kPaneRows + 1));
    p.set("values", std::move(values));
    (void)tabloom::engine::execute(made->engine, "range.setValues", p);
    (void)tabloom::engine::execute(
        made->engine, "insert.pivotTable",
        pane_bench_params(R"({"range":"A1:C1000001","destination":"Sheet1!E1","rows":["Region"],"values":["Qty"]})"));
    return made;
  }();
  return *app;
}

// A new revision each time (a value outside the source), then the model.
void BM_PivotFieldsPaneNewRevision(benchmark::State& state) {
  tabloom::gui::GuiApp& app = pane_bench_app();
  const std::string pivot = "PivotTable1";
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    JsonValue p = JsonValue::object();
    p.set("range", "Z1");
    p.set("values", pane_bench_params("[[" + std::to_string(++n) + "]]"));
    (void)tabloom::engine::execute(app.engine, "range.setValues", p);
    state.ResumeTiming();
    benchmark::DoNotOptimize(tabloom::gui::pivot_pane_model(app, app.engine, pivot));
  }
}
BENCHMARK(BM_PivotFieldsPaneNewRevision)->Unit(benchmark::kMillisecond)->Iterations(5);

// A frame with nothing changed: the kept model, no engine command.
void BM_PivotFieldsPaneIdleFrame(benchmark::State& state) {
  tabloom::gui::GuiApp& app = pane_bench_app();
  (void)tabloom::gui::pivot_pane_model(app, app.engine, "PivotTable1");
  const std::uint64_t commands = app.clock.engine_commands_run;
  for (auto _ : state) benchmark::DoNotOptimize(tabloom::gui::pivot_pane_model(app, app.engine, "PivotTable1"));
  state.counters["engine_commands"] = static_cast<double>(app.clock.engine_commands_run - commands);
}
BENCHMARK(BM_PivotFieldsPaneIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
