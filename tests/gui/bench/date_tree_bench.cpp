// The AutoFilter drop-down's date tree over a column of 10,000 distinct
// dates (the most the list gathers): the rows of one frame with the years
// closed, and with a search that opens every node it matches.
#include <benchmark/benchmark.h>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "model/autofilter.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace date_tree_bench {
namespace {

constexpr std::uint32_t kDates = 10'000;

GuiApp& dated_app() {
  static GuiApp* app = [] {
    engine::Engine e;
    e.new_workbook();
    model::Workbook workbook = e.active_document()->workbook->duplicate();
    model::Sheet& sheet = *workbook.sheet_mut(0);
    sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("When")));
    // Consecutive days from 1 January 2000 (serial 36526), about 27 years.
    for (std::uint32_t row = 1; row <= kDates; ++row) {
      sheet.set_cell(row, 0, model::Cell::from_value(core::Value::number(36526.0 + row)));
    }
    sheet.autofilter = model::AutoFilter{core::RangeRef::make(0, 0, kDates, 0), {}};
    e.active_document_mut()->workbook = engine::make_workbook_ref(std::move(workbook));
    auto* made = new GuiApp(std::move(e));
    // Dates are told from numbers by their format.
    (void)made->run_engine_command("home.numberFormat", core::json::parse(R"({"range":"A2:A10001","format":"m/d/yyyy"})").value());
    return made;
  }();
  return *app;
}

void BM_DateTreeRowsClosed(benchmark::State& state) {
  GuiApp& app = dated_app();
  grid::popups::open_filter_menu(popup_parts_of(app), core::CellRef{0, 0}, view::PointF{400, 100});
  std::size_t rows = 0;
  for (auto _ : state) {
    const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(app));
    rows = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["dates"] = static_cast<double>(app.grid->popups.open->filter->dates.size());
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DateTreeRowsClosed)->Unit(benchmark::kMillisecond);

void BM_DateTreeSearchOpensMatches(benchmark::State& state) {
  GuiApp& app = dated_app();
  grid::popups::open_filter_menu(popup_parts_of(app), core::CellRef{0, 0}, view::PointF{400, 100});
  std::size_t rows = 0;
  for (auto _ : state) {
    app.grid->popups.open->filter->search.clear();
    (void)grid::popups::filter_text(popup_parts_of(app), "201");
    const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(app));
    rows = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DateTreeSearchOpensMatches)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace date_tree_bench
}  // namespace tabloom::gui
