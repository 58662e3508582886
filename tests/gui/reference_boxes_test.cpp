// The boxes over the cells that a formula being edited refers to: whole
// columns and whole rows (3:5 as well as A:A) among the references, and a
// column header clicked while a formula is typed boxing the whole column it
// inserts: its sides down the whole cell area, the top edge and corner
// squares on row 1; a cell's box with a square on each corner.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using test::Harness;

std::vector<std::string> rb_frames(std::string_view text) {
  std::vector<std::string> out;
  for (const ReferenceFrame& f : formula_reference_frames(text, formula::FormulaLanguage::English, "Sheet1", "Sheet1")) {
    out.push_back(f.range.to_a1());
  }
  return out;
}

TEST(ReferenceBoxes, WholeColumnsAndRowsAreReferences) {
  EXPECT_EQ(rb_frames("=SUM(A:A)"), (std::vector<std::string>{"A:A"}));
  EXPECT_EQ(rb_frames("=SUM(3:5)+B2"), (std::vector<std::string>{"3:5", "B2"}));
  EXPECT_EQ(rb_frames("=SUM(3:B)"), (std::vector<std::string>{}));
  EXPECT_EQ(rb_frames("=3+5"), (std::vector<std::string>{}));
  EXPECT_EQ(rb_frames("=SUM(0:5)"), (std::vector<std::string>{}));
}

const view::PaintedShape* rb_rect(const std::vector<view::PaintedShape>& shapes, view::Rgba colour, float left,
                                  float width) {
  for (const view::PaintedShape& s : shapes) {
    if (s.kind == view::PaintedShape::Kind::Rect && s.color == colour && std::abs(s.rect.left - left) < 0.01f &&
        std::abs(s.rect.width() - width) < 0.01f) {
      return &s;
    }
  }
  return nullptr;
}

TEST(ReferenceBoxes, AColumnHeaderPointedAtWhileTypingAFormulaBoxesTheWholeColumn) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", test::object_of(R"({"cell":"E2"})")).ok());
  h.frame();
  h.app.begin_cell_edit(std::string("=SUM("), false);
  h.frame();
  grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF b = v.range_rect(core::RangeRef::parse_a1("B1").value());
  const float band = (v.column_header_top() + v.cells_rect.top) / 2;
  h.app.control.injected_input.push_back(
      {InputEvent::moved(b.left + 10, band),
       InputEvent::button_event(b.left + 10, band, PointerButton::Primary, true, {}),
       InputEvent::button_event(b.left + 10, band, PointerButton::Primary, false, {})});
  h.frame();
  ASSERT_EQ(h.app.editing.cell_editor->text, "=SUM(B:B");
  v = *grid::update_sheet_view(grid_parts_of(h.app), h.now);
  view::RecordingPainter p;
  view::FixedAdvanceMeasure measure;
  grid::paint_sheet_view(grid_parts_of(h.app), p, measure, v, {});
  const view::Rgba blue{46, 111, 216, 255};
  const view::PaintedShape* left = rb_rect(p.shapes, blue, b.left, 1.5f);
  ASSERT_NE(left, nullptr);
  EXPECT_LE(left->rect.top, v.cells_rect.top + 1.5f);
  EXPECT_GE(left->rect.bottom, v.cells_rect.bottom);
  EXPECT_NE(rb_rect(p.shapes, blue, b.right - 1.5f, 1.5f), nullptr);
  // The top edge and its two corner squares on row 1; the bottom ones far below.
  int top = 0, bottom = 0;
  for (const view::PaintedShape& s : p.shapes) {
    if (s.kind != view::PaintedShape::Kind::Rect || s.color != blue || s.rect.height() > 4.01f) continue;
    top += s.rect.top <= b.top && s.rect.bottom >= b.top;
    bottom += s.rect.top > v.cells_rect.bottom;
  }
  EXPECT_EQ(top, 3);
  EXPECT_EQ(bottom, 3);
  // A cell pointed at next gets a square centred on each corner.
  h.app.editing.cell_editor->text = "=SUM(B:B,C3";
  view::RecordingPainter cell;
  grid::paint_sheet_view(grid_parts_of(h.app), cell, measure,
                         *grid::update_sheet_view(grid_parts_of(h.app), h.now), {});
  const view::RectF c3 = v.range_rect(core::RangeRef::parse_a1("C3").value());
  const view::Rgba red{208, 60, 60, 255};
  EXPECT_NE(rb_rect(cell.shapes, red, c3.left, c3.width()), nullptr);
  int corners = 0;
  for (const view::PaintedShape& s : cell.shapes) {
    if (s.color != red || std::abs(s.rect.width() - 4.0f) > 0.01f || std::abs(s.rect.height() - 4.0f) > 0.01f) continue;
    const float cx = (s.rect.left + s.rect.right) / 2, cy = (s.rect.top + s.rect.bottom) / 2;
    corners += (std::abs(cx - c3.left) < 0.01f || std::abs(cx - c3.right) < 0.01f) &&
               (std::abs(cy - c3.top) < 0.01f || std::abs(cy - c3.bottom) < 0.01f);
  }
  EXPECT_EQ(corners, 4);
  // Once the edit ends no box is left.
  h.app.cancel_cell_edit();
  view::RecordingPainter after;
  grid::paint_sheet_view(grid_parts_of(h.app), after, measure,
                         *grid::update_sheet_view(grid_parts_of(h.app), h.now), {});
  EXPECT_EQ(rb_rect(after.shapes, blue, b.left, 1.5f), nullptr);
}

}  // namespace
}  // namespace tabloom::gui
