// Speed of the AutoFilter drop-down on a column of a million rows: opening
// it (the column's distinct values gathered once) and typing into its
// search (the shown rows narrowed; nothing gathered again).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/addr.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "model/autofilter.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace filter_menu_bench {
namespace {

constexpr std::uint32_t kRows = 1'000'000;

// A header and a million rows of 5,000 distinct texts under an AutoFilter.
GuiApp& million_row_app() {
  static GuiApp* app = [] {
    engine::Engine e;
    e.new_workbook();
    model::Workbook workbook = e.active_document()->workbook->duplicate();
    model::Sheet& sheet = *workbook.sheet_mut(0);
    sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("Item")));
    std::uint32_t seed = 12345;
    for (std::uint32_t row = 1; row <= kRows; ++row) {
      seed = seed * 1103515245u + 12345u;
      sheet.set_cell(row, 0, model::Cell::from_value(core::Value::text("Item " + std::to_string((seed >> 8) % 5000))));
    }
    sheet.autofilter = model::AutoFilter{core::RangeRef::make(0, 0, kRows, 0), {}};
    e.active_document_mut()->workbook = engine::make_workbook_ref(std::move(workbook));
    return new GuiApp(std::move(e));
  }();
  return *app;
}

void BM_OpenFilterDropDownMillionRows(benchmark::State& state) {
  GuiApp& app = million_row_app();
  for (auto _ : state) {
    grid::popups::open_filter_menu(popup_parts_of(app), core::CellRef{0, 0}, view::PointF{400, 100});
    benchmark::DoNotOptimize(app.grid->popups.open);
  }
  state.counters["entries"] = static_cast<double>(app.grid->popups.open->filter->values.size());
}
BENCHMARK(BM_OpenFilterDropDownMillionRows)->Unit(benchmark::kMillisecond);

void BM_TypeIntoFilterSearch(benchmark::State& state) {
  GuiApp& app = million_row_app();
  grid::popups::open_filter_menu(popup_parts_of(app), core::CellRef{0, 0}, view::PointF{400, 100});
  for (auto _ : state) {
    app.grid->popups.open->filter->search.clear();
    (void)grid::popups::filter_text(popup_parts_of(app), "42");
    benchmark::DoNotOptimize(grid::popups::open_popup_entries(popup_scene_of(app)));
  }
}
BENCHMARK(BM_TypeIntoFilterSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace filter_menu_bench
}  // namespace tabloom::gui
