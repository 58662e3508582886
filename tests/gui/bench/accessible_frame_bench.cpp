// What the accessibility layer adds to a drawn frame while a bridge is
// connected: gathering the window's nodes from a sheet view with its full
// 2,048 cell nodes and 100 headers (plus the tabs and ribbon of a frame).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/app/internal/accessibility_tree.h"

namespace tabloom::gui {
namespace accessible_frame_bench {
namespace {

GuiApp& full_screen_app() {
  static GuiApp* app = [] {
    engine::Engine e;
    e.new_workbook();
    auto* a = new GuiApp(std::move(e));
    a->sheet_view.grid_rect = Rect{28, 200, 1400, 640};
    grid::AccessibilityTree& tree = a->grid->access;
    tree.view_label = "Worksheet Sheet1, cell A1, value 1";
    for (int i = 0; i < 100; ++i) {
      grid::AccessNode n;
      n.kind = i < 40 ? grid::AccessNode::Kind::ColumnHeader : grid::AccessNode::Kind::RowHeader;
      n.id = "accessible-header:1:0:" + std::to_string(i);
      n.label = (i < 40 ? "Column " : "Row ") + std::to_string(i);
      n.rect = view::RectF{28.0f + i, 200, 80.0f + i, 220};
      tree.nodes.push_back(std::move(n));
    }
    for (int i = 0; i < 2048; ++i) {
      grid::AccessNode n;
      n.id = "accessible-cell:1:0:" + std::to_string(i / 32) + ":" + std::to_string(i % 32);
      n.label = "R" + std::to_string(i / 32) + "C" + std::to_string(i % 32) + ": 12345.67";
      n.rect = view::RectF{28.0f + 64 * (i % 32), 220.0f + 20 * (i / 32), 92.0f + 64 * (i % 32), 240.0f + 20 * (i / 32)};
      n.selected = i == 0;
      tree.nodes.push_back(std::move(n));
    }
    return a;
  }();
  return *app;
}

void BM_BuildAccessibleFrameFullSheetView(benchmark::State& state) {
  GuiApp& app = full_screen_app();
  for (auto _ : state) benchmark::DoNotOptimize(build_accessible_frame(accessible_scene_of(app)));
}
BENCHMARK(BM_BuildAccessibleFrameFullSheetView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace accessible_frame_bench
}  // namespace tabloom::gui
