// A turn of the wheel far down a large sheet moves what was drawn: the
// frame a notch later is the last one moved by the notch, its rectangles of
// one colour to the bit in the toolkit's draw data (so that a kept frame
// can move them rather than draw them again); rows a million down stand as
// tall as their heights; a frozen band's gridlines reach its boundary
// however far the sheet is scrolled; and a wrapped row is drawn at its
// fitted height the first time it shows.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "../painted_view_fixture.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/recording_painter.h"

namespace tabloom::gui {
namespace grid_scroll_shift_test {
namespace {

using view::PaintedShape;

// Rows of the grid benchmarks' kinds of cells (numbers with formats, fills,
// borders, wrapped and turned text, a data bar, a colour scale, red text by
// a rule, merged notes every 50 rows) from row `first` on, under a frozen
// first row and column. Every row is 95 units high, as the wrapped notes
// make a million rows of that sheet.
model::Workbook far_rows_book(std::uint32_t first, std::uint32_t count) {
  engine::Engine e;
  e.new_workbook();
  auto run = [&e](std::string_view id, const std::string& params) {
    const core::Result<core::json::JsonValue> r = engine::execute(e, id, test::object_of(params));
    EXPECT_TRUE(r.ok()) << id << ": " << r.error();
  };
  const std::string a = std::to_string(first + 1), b = std::to_string(first + count);
  auto column = [&](char c) { return std::string(1, c) + a + ":" + std::string(1, c) + b; };
  run("range.fill", R"({"range":")" + column('A') + R"(","input":"Widget"})");
  int i = 0;
  for (char c : std::string("BCDEFG"))
    run("range.fill", R"({"range":")" + column(c) + R"(","input":")" + std::to_string(1000 + i++) +
                          R"(.25","numberFormat":"#,##0.00"})");
  run("range.fill", R"({"range":")" + column('H') + R"(","input":"A note long enough to wrap in its cell"})");
  run("range.fill", R"({"range":")" + column('I') + R"(","input":"Turned"})");
  run("range.fill", R"({"range":")" + column('J') + R"(","input":"0.25","numberFormat":"0.0%"})");
  run("range.fill", R"({"range":")" + column('K') + R"(","input":"17"})");
  run("home.borders", R"({"range":"B:G","preset":"bottom","style":"thin","color":"#A0A0A0"})");
  run("home.borders", R"({"range":"J:J","preset":"left","style":"dashed","color":"#C85050"})");
  run("home.fillColor", R"({"range":"D:E","color":"#F2F2F2"})");
  run("home.wrapText", R"({"range":"H:H","on":true})");
  run("home.orientation", R"({"range":"I:I","angle":45})");
  run("home.conditionalFormat", R"({"range":")" + column('B') + R"(","rule":{"type":"dataBar"}})");
  run("home.conditionalFormat", R"({"range":")" + column('K') + R"(","rule":{"type":"colorScale"}})");
  run("home.conditionalFormat", R"({"range":")" + column('C') +
                                    R"(","rule":{"type":"expression","formula":"=$K)" + a + R"(>10","preset":"redText"}})");
  for (std::uint32_t r = first + 1; r + 1 < first + count; r += 50) {
    run("cell.set", R"({"cell":"L)" + std::to_string(r) + R"(","input":"Merged note"})");
    run("home.mergeCells", R"({"range":"L)" + std::to_string(r) + ":L" + std::to_string(r + 1) + R"("})");
  }
  run("view.freezePanes", R"({"cell":"B2"})");
  model::Workbook wb = *e.active_document()->workbook;
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.default_row_height = 95;
  sheet.rows = model::LineMap{};
  return wb;
}

// Row 500,000 of such a sheet, a little into the row, as a jump there leaves it.
constexpr std::uint32_t kFarRow = 499990;
constexpr double kFarScroll = 95.0 * kFarRow + 13.75;

class GridScrollShiftTest : public test::PaintedViewFixture {
 protected:
  void SetUp() override {
    h.app.sheet_view.grid_area = Rect{0, 0, 1920, 1000};
    h.app.engine.add_document(engine::Document::make_new(far_rows_book(kFarRow - 20, 100), std::nullopt, "Far"));
    h.app.ui_state.animations = false;
  }
  // A turn of the wheel over the cells, as the control channel sends one.
  void wheel(float dy) {
    h.app.control.injected_input.push_back({InputEvent::wheel_event(900, 600, 0, dy, Modifiers{})});
  }
  ImGuiTextMeasure imgui_measure;
};

struct NotchCase {
  const char* name;
  double scroll;  // sheet units
  float dy;       // points a frame; negative scrolls down
};

// The corners of one colour (no texture) of the scrolled pane's commands.
struct Corner {
  float x, y;
  ImU32 colour;
  bool operator<(const Corner& o) const {
    return x != o.x ? x < o.x : y != o.y ? y < o.y : colour < o.colour;
  }
};

TEST_F(GridScrollShiftTest, ANotchOfTheWheelMovesTheCellsOfOneColourToTheBit) {
  const NotchCase cases[] = {
      {"a million rows down, down", kFarScroll, -120.0f},
      {"a million rows down, up", kFarScroll + 2000.0, 120.0f},
      {"a million rows down, by a part of a row", kFarScroll, -50.0f},
  };
  for (const NotchCase& c : cases) {
    HeadlessToolkit toolkit(1920, 1000, false);
    h.app.active_sheet_scroll_mut() = {0.0, c.scroll};
    std::set<Corner> before;
    for (int notch = 0; notch <= 6; ++notch) {
      if (notch > 0) wheel(c.dy);
      h.frame();
      last = grid::update_sheet_view(grid_parts_of(h.app), h.now);
      const float top = last->cells_rect.top + last->frozen_height;
      const float left = last->cells_rect.left + last->frozen_width;
      const float bottom = last->cells_rect.bottom;
      std::set<Corner> now;
      std::size_t compared = 0, moved = 0;
      toolkit.frame(InputBatch{}, [&] {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
        const int first_command = list->CmdBuffer.Size;
        {
          ImGuiPainter painter(list);
          grid::paint_sheet_view(grid_parts_of(h.app), painter, imgui_measure, *last,
                                 grid::SheetPaintOptions{false});
        }
        for (int i = std::max(first_command - 1, 0); i < list->CmdBuffer.Size; ++i) {
          const ImDrawCmd& cmd = list->CmdBuffer[i];
          if (cmd.ClipRect.x < left - 0.5f || cmd.ClipRect.y < top - 0.5f) continue;  // the scrolled pane's
          for (unsigned k = 0; k < cmd.ElemCount; ++k) {
            const ImDrawVert& v = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + k]];
            if (v.uv.x != white.x || v.uv.y != white.y) continue;
            now.insert(Corner{v.pos.x, v.pos.y, v.col});
          }
        }
      });
      // Each corner away from the pane's edges and from the rows brought
      // in was drawn the frame before, moved by exactly the notch.
      for (const Corner& k : now) {
        const float margin = std::abs(c.dy) + 24;
        if (notch == 0 || k.y < top + margin || k.y > bottom - margin) continue;
        ++compared;
        moved += before.count(Corner{k.x, k.y - c.dy, k.colour});
      }
      if (notch > 0) {
        EXPECT_GT(compared, 500u) << c.name << ", notch " << notch;
        EXPECT_EQ(moved, compared) << c.name << ", notch " << notch;
      }
      before = std::move(now);
    }
  }
}

TEST_F(GridScrollShiftTest, AFrameANotchLaterIsTheLastMovedByTheNotch) {
  h.app.active_sheet_scroll_mut() = {0.0, kFarScroll};
  const std::vector<PaintedShape> before = paint();
  const float pane_top = last->cells_rect.top + last->frozen_height;
  const float pane_bottom = last->cells_rect.bottom;
  wheel(-120.0f);
  const std::vector<PaintedShape> after = paint();
  EXPECT_NEAR((last->scroll_y - kFarScroll) * last->zoom, 120.0, 1e-3) << "the cells move by the notch";
  // Every shape of the scrolled pane below the pane's first row and above
  // the rows brought in was drawn before, 120 points lower.
  std::size_t compared = 0;
  for (const PaintedShape& s : after) {
    if (!(s.clip.top >= pane_top - 0.01f) || s.rect.top < pane_top + 80 || s.rect.bottom > pane_bottom - 200) continue;
    ++compared;
    const bool moved = std::any_of(before.begin(), before.end(), [&](const PaintedShape& b) {
      if (b.kind != s.kind || b.text != s.text || b.color != s.color || b.points.size() != s.points.size()) return false;
      auto near = [](float p, float q) { return std::abs(p - q) < 1.0f / 256; };
      for (std::size_t k = 0; k < s.points.size(); ++k)
        if (!near(b.points[k].x, s.points[k].x) || !near(b.points[k].y - 120, s.points[k].y)) return false;
      return near(b.rect.left, s.rect.left) && near(b.rect.right, s.rect.right) && near(b.rect.top - 120, s.rect.top) &&
             near(b.rect.bottom - 120, s.rect.bottom);
    });
    EXPECT_TRUE(moved) << "a shape at (" << s.rect.left << ", " << s.rect.top << ") " << s.text;
  }
  EXPECT_GT(compared, 100u);
}

TEST_F(GridScrollShiftTest, RowsAMillionDownStandAsTallAsTheirHeights) {
  h.app.active_sheet_scroll_mut() = {0.0, kFarScroll};
  (void)paint();
  const grid::GridViewport& v = *last;
  const auto [r0, r1] = v.visible_rows();
  ASSERT_GT(r1, r0 + 5);
  for (std::uint32_t r = r0; r < r1; ++r)
    EXPECT_NEAR(v.row_top(r + 1) - v.row_top(r), 95 * v.zoom, 1e-3) << "row " << r + 1;
  // The first row under the frozen band lies where the scroll puts it.
  EXPECT_NEAR(v.row_top(r0), v.cells_rect.top + v.frozen_height + (95.0 * r0 - 95.0 - kFarScroll) * v.zoom, 1e-3);
}

TEST_F(GridScrollShiftTest, AFrozenBandsGridlinesReachItsBoundaryFarDown) {
  h.app.active_sheet_scroll_mut() = {0.0, kFarScroll};
  const std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  const float boundary = v.cells_rect.top + v.frozen_height;
  // The lines down the frozen first row, between its columns, from the
  // cells' top to the boundary; none reaching far off the pane.
  int down = 0;
  for (const PaintedShape& s : shapes) {
    if (s.kind != PaintedShape::Kind::Line || s.clip.bottom > boundary + 0.01f || s.clip.top < v.cells_rect.top - 0.01f)
      continue;
    EXPECT_GT(s.rect.top, v.cells_rect.top - 2) << "a line at " << s.rect.left;
    EXPECT_LT(s.rect.bottom, boundary + 2) << "a line at " << s.rect.left;
    if (s.points[0].x == s.points[1].x && s.rect.top <= v.cells_rect.top && s.rect.bottom >= boundary) ++down;
  }
  EXPECT_GE(down, 12);
}

TEST_F(GridScrollShiftTest, AWrappedRowIsDrawnAtItsFittedHeightTheFirstTimeItShows) {
  // A long text wrapped in a row below the view: the edit fits the row.
  const std::uint32_t row = kFarRow + 60;
  run("cell.set", R"({"cell":"M)" + std::to_string(row + 1) +
                      R"(","input":"A text long enough to take many lines of a narrow cell, wrapped"})");
  run("home.wrapText", R"({"range":"M)" + std::to_string(row + 1) + R"(","on":true})");
  const float fitted = h.app.engine.active_document()->workbook->active()->row_height(row);
  ASSERT_GT(fitted, 95.0f);
  h.app.active_sheet_scroll_mut() = {0.0, kFarScroll};
  (void)paint();
  ASSERT_LT(last->visible_rows().second, row) << "not in view yet";
  // Down a notch at a time until it comes into view: its first frame shows it at its height.
  for (int notch = 0; notch < 40 && last->visible_rows().second < row; ++notch) {
    wheel(-120.0f);
    (void)paint();
    if (last->visible_rows().second >= row) {
      EXPECT_NEAR(last->row_top(row + 1) - last->row_top(row), fitted * last->zoom, 1e-3);
    }
  }
  EXPECT_GE(last->visible_rows().second, row) << "the row came into view";
}

}  // namespace
}  // namespace grid_scroll_shift_test
}  // namespace tabloom::gui
