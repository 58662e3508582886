// The desktop grid's frame on a 3840 × 2160 viewport painted into the
// toolkit's draw list (headless, no renderer): a screen of cells whose texts
// run past their cells and are cut there, painted as the window paints it.
// The counters say how many draw commands (one per clip change or texture)
// and vertices the frame hands the renderer. A second screen is the grid
// painting benchmarks' formatted million rows (`grid_fixture.h`), scrolled
// a row a frame, with and without the display list recorded (as the window
// records it while a control channel is open).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "grid_fixture.h"
#include "gui/sheet/offscreen_sheet_view.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace grid_draw_list_bench {
namespace {

model::Workbook cut_texts_fixture() {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet("Texts");
  model::Style wrapped;
  wrapped.align.wrap = true;
  model::Style turned;
  turned.align.rotation = 30;
  model::Style money;
  money.num_fmt = model::NumFmt("#,##0.00");
  const auto w = wb.styles.intern(wrapped);
  const auto t = wb.styles.intern(turned);
  const auto m = wb.styles.intern(money);
  for (std::uint32_t r = 0; r < 200; ++r) {
    for (std::uint32_t c = 0; c < 70; ++c) {
      model::Cell cell = c % 5 == 3 ? model::Cell::from_value(core::Value::number(r * 1000.25 + c))
                                    : model::Cell::from_value(core::Value::text("Item " + std::to_string(r) + "-" +
                                                                                std::to_string(c) + " runs on"));
      if (c % 5 == 3) cell.style = m;
      if (c % 7 == 6) cell.style = w;
      if (c % 11 == 10) cell.style = t;
      sheet.set_cell(r, c, std::move(cell));
    }
  }
  wb.push_sheet(std::move(sheet));
  return wb;
}

void BM_GridDrawList4KCutTexts(benchmark::State& state) {
  static grid::OffscreenSheetView view(cut_texts_fixture(), view::RectF{0, 0, 3840, 2160});
  HeadlessToolkit toolkit(3840, 2160);
  std::size_t commands = 0;
  std::size_t vertices = 0;
  const ImGuiTextMeasure measure;
  for (auto _ : state) {
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int first_command = list->CmdBuffer.Size;
      const int first_vertex = list->VtxBuffer.Size;
      {
        ImGuiPainter painter(list);
        view.paint(painter, measure, 0.0f, 0.0f);
      }
      commands = 0;
      for (int i = std::max(first_command - 1, 0); i < list->CmdBuffer.Size; ++i)
        commands += list->CmdBuffer[i].ElemCount > 0;
      vertices = static_cast<std::size_t>(list->VtxBuffer.Size - first_vertex);
    });
  }
  state.counters["cells"] = static_cast<double>(view.last_stats().cells);
  state.counters["draw_commands"] = static_cast<double>(commands);
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_GridDrawList4KCutTexts)->Unit(benchmark::kMillisecond);

// Argument: 1 records the display list as well.
void BM_GridDrawList4KFormattedScroll(benchmark::State& state) {
  static grid::OffscreenSheetView view(tabloom::bench::grid_fixture(false), view::RectF{0, 0, 3840, 2160});
  view.set_recording(state.range(0) != 0);
  HeadlessToolkit toolkit(3840, 2160);
  const ImGuiTextMeasure measure;
  float at = 20.0f * 500000;
  auto frame = [&] {
    toolkit.frame(InputBatch{}, [&] {
      ImGuiPainter painter(ImGui::GetWindowDrawList());
      view.paint(painter, measure, 0.0f, at);
    });
  };
  frame();
  for (auto _ : state) {
    at += 20.0f;
    frame();
  }
  view.set_recording(false);
  state.counters["cells"] = static_cast<double>(view.last_stats().cells);
}
BENCHMARK(BM_GridDrawList4KFormattedScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grid_draw_list_bench
}  // namespace tabloom::gui
