// The desktop grid's frame on a 3840 × 2160 viewport painted into the
// toolkit's draw list (headless, no renderer): a screen of cells whose texts
// run past their cells and are cut there, painted as the window paints it.
// The counters say how many draw commands (one per clip change or texture)
// and vertices the frame hands the renderer. A second screen is the grid
// painting benchmarks' formatted million rows (`grid_fixture.h`), scrolled
// a row a frame, with and without the display list recorded (as the window
// records it while a control channel is open). And the same rows at
// 1920 × 1080, each scrolled frame compared with the last one as a kept
// frame is, and what it draws outside the sheet's area recorded.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "gui/sheet/offscreen_sheet_view.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/kept_frame.h"
#include "gui/shell/internal/opaque_fills.h"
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

// A toolkit frame of `view` scrolled `at` pixels down.
void paint_frame(HeadlessToolkit& toolkit, grid::OffscreenSheetView& view, float at) {
  const ImGuiTextMeasure measure;
  toolkit.frame(InputBatch{}, [&] {
    ImGuiPainter painter(ImGui::GetWindowDrawList());
    view.paint(painter, measure, 0.0f, at);
  });
}

// Argument: 1 records the display list as well.
void BM_GridDrawList4KFormattedScroll(benchmark::State& state) {
  static grid::OffscreenSheetView view(tabloom::bench::grid_fixture(false), view::RectF{0, 0, 3840, 2160});
  view.set_recording(state.range(0) != 0);
  HeadlessToolkit toolkit(3840, 2160);
  float at = 20.0f * 500000;
  paint_frame(toolkit, view, at);
  for (auto _ : state) {
    at += 20.0f;
    paint_frame(toolkit, view, at);
  }
  view.set_recording(false);
  state.counters["cells"] = static_cast<double>(view.last_stats().cells);
}
BENCHMARK(BM_GridDrawList4KFormattedScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Comparing a scrolled frame with the last one, as the window does before
// it draws a kept frame: the same rows at 1920 × 1080 scrolled a notch of
// the wheel (three rows) a frame, each frame planned against the one
// before. Argument: the threads the comparing is spread over. The counters
// say how many areas each plan moved and what share of the screen it drew
// again: a plan that found no move would cost less and be worth nothing.
void BM_KeptFramePlan1080pScroll(benchmark::State& state) {
  constexpr int kWidth = 1920, kHeight = 1080;
  static grid::OffscreenSheetView view(tabloom::bench::grid_fixture(false), view::RectF{0, 0, kWidth, kHeight});
  HeadlessToolkit toolkit(kWidth, kHeight);
  FrameDamage damage(static_cast<int>(state.range(0)));
  float at = 20.0f * 500000;
  paint_frame(toolkit, view, at);
  (void)damage.plan(*ImGui::GetDrawData(), kWidth, kHeight);
  std::uint64_t moves = 0, redrawn = 0, plans = 0;
  for (auto _ : state) {
    state.PauseTiming();
    at += 60.0f;
    paint_frame(toolkit, view, at);
    state.ResumeTiming();
    const FramePlan plan = damage.plan(*ImGui::GetDrawData(), kWidth, kHeight);
    moves += plan.moves.size();
    for (const PixelRect& r : plan.redraw)
      redrawn += static_cast<std::uint64_t>(r.x1 - r.x0) * static_cast<std::uint64_t>(r.y1 - r.y0);
    ++plans;
  }
  state.counters["moves"] = plans ? static_cast<double>(moves) / static_cast<double>(plans) : 0.0;
  state.counters["redrawn"] =
      plans ? static_cast<double>(redrawn) / static_cast<double>(plans) / (double{kWidth} * kHeight) : 0.0;
}
BENCHMARK(BM_KeptFramePlan1080pScroll)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// What the window does for each frame of the same scroll that it would
// draw whole, to keep the window around the sheet: argument 0 records what
// the frame draws outside the sheet's area (the rows above 144 pixels
// stand for the ribbon and formula bar, so the pass records their
// triangles and skips the others), 1 cuts the frame down to the area, as
// it is drawn when nothing outside changed, 2 finds what of the area its
// unblended fills leave to clear first; 3 records what the frame draws
// outside the area and, apart, outside it and the horizontal scroll bar's
// strip at its foot, as two passes, and 4 as the window does, in one. The
// counters say how many bytes the record took, how many triangles the cut
// kept and how many rectangles were left to clear.
void BM_SheetArea1080pScroll(benchmark::State& state) {
  constexpr int kWidth = 1920, kHeight = 1080;
  static grid::OffscreenSheetView view(tabloom::bench::grid_fixture(false), view::RectF{0, 0, kWidth, kHeight});
  HeadlessToolkit toolkit(kWidth, kHeight);
  const PixelRect sheet{0, 144, kWidth, kHeight};
  const std::vector<PixelRect> wider{sheet, PixelRect{0, kHeight - 32, kWidth, kHeight + 32}};
  std::vector<std::uint8_t> outside, outside_wider;
  std::size_t triangles = 0;
  std::size_t cleared = 0;
  float at = 20.0f * 500000;
  for (auto _ : state) {
    state.PauseTiming();
    at += 60.0f;
    paint_frame(toolkit, view, at);
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    std::optional<OpaqueFills> opaque;
    if (state.range(0) == 2) opaque.emplace(ImGui::GetDrawData(), ImGui::GetIO().Fonts->TexID, white.x, white.y);
    state.ResumeTiming();
    if (state.range(0) == 0) {
      drawn_outside(*ImGui::GetDrawData(), {sheet}, kWidth, kHeight, outside);
      benchmark::DoNotOptimize(outside.data());
    } else if (state.range(0) == 3) {
      drawn_outside(*ImGui::GetDrawData(), {sheet}, kWidth, kHeight, outside);
      drawn_outside(*ImGui::GetDrawData(), wider, kWidth, kHeight, outside_wider);
      benchmark::DoNotOptimize(outside_wider.data());
    } else if (state.range(0) == 4) {
      drawn_outside(*ImGui::GetDrawData(), {sheet}, wider, kWidth, kHeight, outside, outside_wider);
      benchmark::DoNotOptimize(outside_wider.data());
    } else if (state.range(0) == 2) {
      cleared = uncovered_by_fills(*opaque->get(), {sheet}, kWidth, kHeight).size();
    } else {
      const ClippedDrawData cut(*ImGui::GetDrawData(), {sheet}, kWidth, kHeight);
      triangles = cut.triangles();
    }
  }
  state.counters["bytes"] = static_cast<double>(outside.size());
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["cleared"] = static_cast<double>(cleared);
}
BENCHMARK(BM_SheetArea1080pScroll)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grid_draw_list_bench
}  // namespace tabloom::gui
