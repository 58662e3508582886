// What the sheet view paints, recorded without a window: headers with the
// selection's highlight, overflow from a cell scrolled out of view, a merged
// area scrolled half away, right to left, audit marks, the Page Break
// Preview overlay, accessibility nodes and the in-cell editor's box.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/grid/internal/audit_marks.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "model/cond_format.h"
#include "model/workbook.h"
#include "painted_view_fixture.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using grid::GridViewport;
using view::PaintedShape;

// Helpers that search a recorded list of shapes. The tests compare them with geometry read through
// `last`, so they paint first and take `last` afterwards.
class GridPaintTest : public test::PaintedViewFixture {
 protected:
  // Matches the whole string, so "1" does not find "10". The pointers lead into the caller's
  // vector, which must outlive them; callers therefore keep the painted shapes in a named variable
  // before they use an element.
  static std::vector<const PaintedShape*> texts(const std::vector<PaintedShape>& shapes, const std::string& text) {
    std::vector<const PaintedShape*> out;
    for (const PaintedShape& s : shapes)
      if (s.kind == PaintedShape::Kind::Text && s.text == text) out.push_back(&s);
    return out;
  }
  // Compares left, right and top within 0.01 and the colour exactly. The tolerance absorbs float
  // rounding in the painted geometry.
  static bool has_fill(const std::vector<PaintedShape>& shapes, const view::RectF& r, view::Rgba c) {
    return std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
      return s.kind == PaintedShape::Kind::Rect && s.color == c && std::abs(s.rect.left - r.left) < 0.01f &&
             std::abs(s.rect.right - r.right) < 0.01f && std::abs(s.rect.top - r.top) < 0.01f;
    });
  }
};

// The same header is checked under two selections: B2:C3 touches part of column B and gives a grey
// fill, B:B takes the whole column and gives a green one.
TEST_F(GridPaintTest, HeadersShowTheSelectionAndWholeColumnsDifferently) {
  run("selection.set", R"({"range":"B2:C3","active":"B2"})");
  const std::vector<PaintedShape> partly = paint();
  const GridViewport& v = *last;
  // Columns count from zero, so 1 is B, and the left edge of column 2 (C) serves as B's right
  // edge.
  const view::RectF b_header{v.column_left(1), v.column_header_top(), v.column_left(2), v.cells_rect.top};
  EXPECT_TRUE(has_fill(partly, b_header, view::Rgba{225, 225, 225, 255}));
  EXPECT_FALSE(has_fill(partly, b_header, view::Rgba{200, 230, 211, 255}));
  // Column letters and row numbers centred in their header cells, highlighted green.
  const std::vector<const PaintedShape*> b = texts(partly, "B");
  // An ASSERT, because the next line indexes the result. No cell holds the text "B", so the one
  // match is the column letter.
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0]->color, (view::Rgba{16, 124, 65, 255}));
  // D lies outside B2:C3, so its letter keeps the plain dark grey.
  EXPECT_EQ(texts(partly, "D")[0]->color, (view::Rgba{66, 66, 66, 255}));
  run("selection.set", R"({"range":"B:B","active":"B1"})");
  const std::vector<PaintedShape> whole = paint();
  EXPECT_TRUE(has_fill(whole, b_header, view::Rgba{200, 230, 211, 255}));
  ASSERT_FALSE(texts(whole, "1").empty());
}

// Freezing at C3 keeps rows 1 and 2 and columns A and B in place, so the boundaries run along the
// left edge of C and the top edge of 3.
TEST_F(GridPaintTest, FreezeHandlesAndSplitLinesMarkTheFrozenBoundaries) {
  run("view.freezePanes", R"({"cell":"C3"})");
  const std::vector<PaintedShape> shapes = paint();
  const GridViewport& v = *last;
  // The frozen sizes are measured from the cell area's corner, so the headers' own size has to be
  // added through cells_rect.
  const float x = v.cells_rect.left + v.frozen_width;
  const float y = v.cells_rect.top + v.frozen_height;
  const view::Rgba grey{176, 176, 176, 255};  // the light interface's faint grey
  // Each handle a 3-point bar with rounded corners: a polygon filling the bar's box, its corners cut.
  const view::RectF column_bar{x - 1.5f, v.column_header_top(), x + 1.5f, v.column_header_top() + 0.4f * v.column_header_height};
  // The row handle mirrors the column one: 1.5 points to either side of the boundary and 40 % of
  // the header's width long.
  const view::RectF row_bar{v.row_header_left(), y - 1.5f, v.row_header_left() + 0.4f * v.row_header_width, y + 1.5f};
  // Looks for a polygon whose bounding box equals the bar while the shape itself leaves out the
  // corner.
  auto rounded_bar = [&](const view::RectF& bar) {
    return std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
      const bool box = std::abs(s.rect.left - bar.left) < 0.01f && std::abs(s.rect.right - bar.right) < 0.01f &&
                       std::abs(s.rect.top - bar.top) < 0.01f && std::abs(s.rect.bottom - bar.bottom) < 0.01f;
      // A plain four-cornered polygon would have a point exactly at the top left of its box. A
      // rounded one has none there, which tells the two apart.
      const bool corner_cut = std::none_of(s.points.begin(), s.points.end(), [&](const view::PointF& q) {
        return std::abs(q.x - bar.left) < 0.01f && std::abs(q.y - bar.top) < 0.01f;
      });
      return s.kind == PaintedShape::Kind::Polygon && s.color == grey && box && corner_cut;
    });
  };
  EXPECT_TRUE(rounded_bar(column_bar));
  bool row_handle = rounded_bar(row_bar), vertical_split = false, horizontal_split = false;
  for (const PaintedShape& s : shapes) {
    // The kind is tested before the points are indexed, since the two end points are read just for
    // lines.
    if (s.kind != PaintedShape::Kind::Line || s.color != grey) continue;
    // Both ends must lie on the boundary, which makes the line vertical as well as correctly
    // placed. The flag is kept once set, as other grey lines may follow.
    vertical_split = vertical_split || (s.points[0].x == x && s.points[1].x == x);
    horizontal_split = horizontal_split || (s.points[0].y == y && s.points[1].y == y);
  }
  EXPECT_TRUE(row_handle);
  EXPECT_TRUE(vertical_split);
  EXPECT_TRUE(horizontal_split);
}

// The shades of a reference colour: fills of its colour at 12 % strength.
std::vector<const PaintedShape*> reference_shades(const std::vector<PaintedShape>& shapes, std::uint8_t index) {
  // The colour is packed with red in the highest byte, then green, then blue. For example
  // 0x1F5FC9FF unpacks to 31, 95, 201. The lowest byte is dropped and the shade's own alpha takes
  // its place.
  const std::uint32_t c = reference_colour(index);
  const view::Rgba shade{static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                         static_cast<std::uint8_t>(c >> 8), kReferenceShade};
  std::vector<const PaintedShape*> out;
  for (const PaintedShape& s : shapes)
    if (s.kind == PaintedShape::Kind::Rect && s.color == shade) out.push_back(&s);
  return out;
}

// The formula names B2 twice, a range, and a cell on another sheet, so one text covers repeated,
// multi-cell and foreign references.
TEST_F(GridPaintTest, AFormulaBeingTypedShadesAndFramesItsReferencesInTheirColours) {
  run("home.insertSheet", R"({"name":"Other"})");
  // Makes Sheet1 the active sheet whatever the insertion left active; the edit and the painted
  // frame must both belong to it.
  run("sheet.activate", R"({"sheet":"Sheet1"})");
  run("selection.set", R"({"cell":"H10"})");
  // The text goes straight into the editor without being committed, so the shades come from the
  // unfinished input and not from a stored formula.
  h.app.begin_cell_edit(std::string("=B2+D4:E5+Other!A1+B2"), false);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  const std::vector<PaintedShape> shapes = paint();
  const GridViewport& v = *last;
  // B2 in the first colour (both times), D4:E5 in the second; Other's A1 is not on this sheet.
  const std::vector<const PaintedShape*> first = reference_shades(shapes, 0), second = reference_shades(shapes, 1);
  // One shade per mention: B2 occurs twice and both take colour 0. Were colours given by
  // occurrence, the second B2 would not be found here.
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  // A third colour on this sheet would mean that Other!A1 had been shaded as if it were Sheet1's
  // A1.
  EXPECT_TRUE(reference_shades(shapes, 2).empty());
  // The arguments are first row, first column, last row, last column, counted from zero, so 1, 1,
  // 1, 1 is B2 and 3, 3, 4, 4 is D4:E5.
  const view::RectF b2 = v.range_rect(core::RangeRef::make(1, 1, 1, 1));
  const view::RectF d4e5 = v.range_rect(core::RangeRef::make(3, 3, 4, 4));
  EXPECT_EQ(first[0]->rect, b2);
  EXPECT_EQ(second[0]->rect, d4e5);
  // Outlined 1.5 points wide inside the range in the full colour.
  const std::uint32_t c = reference_colour(1);
  const view::Rgba full{static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                        static_cast<std::uint8_t>(c >> 8), 255};
  // Checks the top strip of the frame. Its colour is opaque, which separates it from the
  // translucent shade over the same range.
  EXPECT_TRUE(has_fill(shapes, view::RectF{d4e5.left, d4e5.top, d4e5.right, d4e5.top + kReferenceFrameWidth}, full));
  // Not while the text is not a formula, nor once the edit ends.
  h.app.editing.cell_editor->text = "B2+D4";
  EXPECT_TRUE(reference_shades(paint(), 0).empty());
}

// B2:D8 straddles both boundaries: column B is frozen while C and D are not, and row 2 is frozen
// while rows 3 to 8 scroll.
TEST_F(GridPaintTest, AReferenceAcrossFrozenPanesIsFramedInEachPaneItShowsIn) {
  run("view.freezePanes", R"({"cell":"C3"})");
  h.app.active_sheet_scroll_mut() = {0.0f, 40.0f};  // two rows under the frozen ones
  // The edited cell lies outside both referenced ranges, so it does not coincide with what is
  // measured.
  run("selection.set", R"({"cell":"H20"})");
  h.app.begin_cell_edit(std::string("=B2:D8+F30"), false);
  const std::vector<PaintedShape> shapes = paint();
  const GridViewport& v = *last;
  // Frozen rows and frozen columns together divide the cell area into four panes; the checks below
  // rest on that.
  ASSERT_EQ(v.panes().size(), 4u);
  // B2:D8 meets all four panes: a shade in each, cut at that pane.
  const std::vector<const PaintedShape*> split = reference_shades(shapes, 0);
  // Four shades, together with the loop finding one clipped to each of the four panes, means
  // exactly one shade per pane.
  ASSERT_EQ(split.size(), 4u);
  for (const view::GridPane& pane : v.panes()) {
    const bool cut_there = std::any_of(split.begin(), split.end(), [&](const PaintedShape* s) { return s->clip == pane.rect; });
    EXPECT_TRUE(cut_there) << pane.rect.left << "," << pane.rect.top;
  }
  // The rows scrolled under the frozen ones are not drawn over them: in the
  // frozen rows' band only the frozen rows of the range show.
  const view::RectF band{v.cells_rect.left, v.cells_rect.top, v.cells_rect.right, v.cells_rect.top + v.frozen_height};
  for (const PaintedShape* s : split) {
    // A shade's rectangle may reach beyond its pane. What is seen is the part inside the clip, so
    // that part is compared.
    const view::RectF seen = s->rect.intersect(s->clip);
    // Picks the shades belonging to the panes of the frozen rows, whose clip starts above the
    // band's lower edge.
    if (s->clip.top < band.bottom) {
      EXPECT_LE(seen.bottom, band.bottom + 0.01f);
    }
  }
  // F30 lies in the scrolled pane only.
  const std::vector<const PaintedShape*> f30 = reference_shades(shapes, 1);
  ASSERT_EQ(f30.size(), 1u);
  // Relies on the scrolled pane being last in panes(). F30 is neither in rows 1 and 2 nor in
  // columns A and B, so no frozen pane may show it.
  EXPECT_EQ(f30[0]->clip, v.panes().back().rect);
  EXPECT_EQ(f30[0]->rect, v.range_rect(core::RangeRef::make(29, 5, 29, 5)));
}

// A text wider than its cell must still be drawn when that cell is out of view, as long as its
// overflow reaches a visible column.
TEST_F(GridPaintTest, TextOverflowsIntoViewFromACellScrolledAway) {
  run("cell.set", R"({"cell":"A1","input":"A long heading that runs across many columns"})");
  run("cell.set", R"({"cell":"A2","input":"short"})");
  // Scroll so that column A is out of view and B is the first column shown.
  h.app.active_sheet_scroll_mut() = {64.0f, 0.0f};
  const std::vector<PaintedShape> shapes = paint();
  // Confirms that the scroll of 64 points really hid column A; otherwise the heading would be
  // painted as an ordinary visible cell.
  EXPECT_EQ(last->visible_columns().first, 1u);
  const std::vector<const PaintedShape*> heading = texts(shapes, "A long heading that runs across many columns");
  ASSERT_EQ(heading.size(), 1u);
  // It starts left of the cell area (in column A) and is clipped by the pane.
  EXPECT_LT(heading[0]->points.front().x, last->cells_rect.left);
  EXPECT_GT(h.app.grid->paint_stats.overflow_cells, 0u);
  // A short text does not reach the view: nothing of it is drawn there.
  EXPECT_TRUE(texts(shapes, "short").empty() ||
              texts(shapes, "short")[0]->points.front().x + 30 < last->cells_rect.left);
}

// The merge's top-left cell B2 is itself scrolled away, so both fill and text must be fetched from
// a cell that is not in view.
TEST_F(GridPaintTest, AHalfScrolledMergeIsPaintedOnceWithItsTopLeftValue) {
  run("cell.set", R"({"cell":"B2","input":"Merged"})");
  run("home.mergeCells", R"({"range":"B2:D6"})");
  // The fill is set on B2 alone, the cell that speaks for the whole merge. #FFC000 is the 255,
  // 192, 0 counted below.
  run("home.fillColor", R"({"range":"B2","color":"#FFC000"})");
  h.app.active_sheet_scroll_mut() = {0.0f, 40.0f};  // rows 1 and 2 scrolled away
  const std::vector<PaintedShape> shapes = paint();
  const view::RectF merge = last->range_rect(*core::RangeRef::parse_a1("B2:D6"));
  // Establishes that the merge really begins above the visible area before the painting is
  // counted.
  EXPECT_LT(merge.top, last->cells_rect.top);
  std::size_t fills = 0;
  for (const PaintedShape& s : shapes) fills += s.kind == PaintedShape::Kind::Rect && s.color == view::Rgba{255, 192, 0, 255};
  // Painting cell by cell would give several fills, and painting once per visible row would give
  // four, for rows 3 to 6.
  EXPECT_EQ(fills, 1u);
  EXPECT_EQ(texts(shapes, "Merged").size(), 1u);
}

TEST_F(GridPaintTest, RightToLeftPutsA1AtTheRightReadingLeftToRight) {
  run("cell.set", R"({"cell":"A1","input":"abc"})");
  run("view.rightToLeft", R"({"on":true})");
  const std::vector<PaintedShape> shapes = paint();
  const GridViewport& v = *last;
  // The screen rectangle is the mirrored one, where column A sits furthest to the right.
  const view::RectF a1 = v.screen_cell_rect(0, 0);
  // The row headers move to the right edge as well, so A ends one header's width before the view
  // does.
  EXPECT_NEAR(a1.right, v.view_rect.right - v.row_header_width, 0.01);
  const std::vector<const PaintedShape*> t = texts(shapes, "abc");
  ASSERT_EQ(t.size(), 1u);
  // Start and start plus width both fall inside the cell. The text is moved with its cell but is
  // not itself reversed.
  EXPECT_GE(t[0]->points.front().x, a1.left);
  EXPECT_LE(t[0]->points.front().x + t[0]->width, a1.right + 0.01f);
  // The row numbers stand at the right edge.
  const std::vector<const PaintedShape*> one = texts(shapes, "1");
  ASSERT_FALSE(one.empty());
  EXPECT_GT(one[0]->points.front().x, a1.right);
  // A click on the mirrored A1 finds A1.
  EXPECT_EQ(h.app.cell_at(a1.right - 3, a1.top + 3), std::optional<core::CellRef>(core::CellRef{0, 0}));
}

TEST_F(GridPaintTest, CirclesGoOnceTheirCellIsValid) {
  // Whole numbers from 1 to 10 are valid, so of the three values below 50 and 70 get circles and 5
  // does not.
  run("data.validation", R"({"range":"A1:A3","type":"whole","operator":"between","formula1":"1","formula2":"10"})");
  run("cell.set", R"({"cell":"A1","input":"50"})");
  run("cell.set", R"({"cell":"A2","input":"5"})");
  run("cell.set", R"({"cell":"A3","input":"70"})");
  ASSERT_TRUE(h.app.run_action("data.circleInvalid", core::json::JsonValue::object()).ok());
  // Must hold before the edit, as the later counts compare two circles with one.
  ASSERT_EQ(h.app.sheet_view.validation_circles->cells.size(), 2u);
  auto red_lines = [](const std::vector<PaintedShape>& shapes) {
    std::size_t n = 0;
    // Each comparison adds 1 or 0, so n ends as the number of red lines.
    for (const PaintedShape& s : shapes) n += s.kind == PaintedShape::Kind::Line && s.color == view::Rgba{216, 36, 36, 255};
    return n;
  };
  const std::size_t two = red_lines(paint());
  // Needed for the comparison below: with no lines at all, 0 * 2 == 0 would pass.
  EXPECT_GT(two, 0u);
  // 7 lies within 1 to 10, so A1 becomes valid. The circle goes on the next frame without the
  // circling command being run again.
  run("cell.set", R"({"cell":"A1","input":"7"})");
  const std::size_t one = red_lines(paint());
  // A circle is drawn with the same number of lines whichever cell it surrounds, so one circle
  // less halves the count.
  EXPECT_EQ(one * 2, two);
  EXPECT_EQ(h.app.sheet_view.validation_circles->cells.size(), 1u);
  EXPECT_EQ(h.app.sheet_view.validation_circles->cells.front().to_a1(), "A3");
}

TEST_F(GridPaintTest, TraceArrowsStayWithTheTracedCell) {
  run("cell.set", R"({"cell":"A1","input":"1"})");
  run("cell.set", R"({"cell":"C5","input":"=A1*2"})");
  run("selection.set", R"({"range":"C5"})");
  ASSERT_TRUE(h.app.run_action("formulas.tracePrecedents", core::json::JsonValue::object()).ok());
  // Returns a copy, because it is called on the temporary vector from paint(); a pointer into that
  // vector would dangle once the statement ends.
  auto arrow_line = [](const std::vector<PaintedShape>& shapes) -> std::optional<PaintedShape> {
    for (const PaintedShape& s : shapes)
      if (s.kind == PaintedShape::Kind::Line && s.color == view::Rgba{31, 95, 201, 255}) return s;
    return std::nullopt;
  };
  const std::optional<PaintedShape> before = arrow_line(paint());
  ASSERT_TRUE(before.has_value());
  const view::RectF c5 = last->cell_rect(4, 2);
  // The second point is the arrow's end at the formula cell, here the middle of C5 (row 4, column
  // 2 from zero).
  EXPECT_NEAR(before->points[1].x, (c5.left + c5.right) / 2, 0.01);
  // Another active cell does not move the arrow.
  run("selection.set", R"({"range":"F9"})");
  const std::optional<PaintedShape> after = arrow_line(paint());
  ASSERT_TRUE(after.has_value());
  // Nothing was scrolled in between, so the points must be identical, not merely close. Arrows
  // tied to the active cell would have changed with F9.
  EXPECT_EQ(after->points, before->points);
  ASSERT_TRUE(h.app.run_action("formulas.removeArrows", core::json::JsonValue::object()).ok());
  EXPECT_FALSE(arrow_line(paint()).has_value());
}

TEST_F(GridPaintTest, PageBreakPreviewOutlinesThePagesFromTheWorker) {
  // The raw strings join around the row number, giving {"cell":"A1","input":"x"} up to A120,
  // enough rows for a second page.
  for (int r = 1; r <= 120; ++r) run("cell.set", R"({"cell":"A)" + std::to_string(r) + R"(","input":"x"})");
  run("view.pageBreakPreview", "{}");
  (void)paint();  // the first frame starts the worker and waits for nothing
  // Lets the worker finish before painting again; without it the second frame might still have no
  // pages and the test would depend on timing.
  h.app.grid->page_breaks.wait();
  const std::vector<PaintedShape> shapes = paint();
  EXPECT_FALSE(texts(shapes, "Page 1").empty());
  EXPECT_FALSE(texts(shapes, "Page 2").empty());
  // The translucent black rectangle is the overlay's shading.
  EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Rect && s.color == view::Rgba{0, 0, 0, 70};
  }));
  // Two frames have been painted by now, yet they share one layout: the second took the first
  // one's result.
  EXPECT_EQ(h.app.grid->page_breaks.layouts_started(), 1u);
  (void)paint();
  EXPECT_EQ(h.app.grid->page_breaks.layouts_started(), 1u);  // cached for the revision
}

// Cost is checked by counters rather than by time: cells visited, overflow layouts, rule
// evaluations and cache builds must follow the visible area and not the sheet's size.
TEST_F(GridPaintTest, AScrolledFrameOfAMillionRowsVisitsOnlyWhatShows) {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet("Big");
  // The model is filled directly instead of through commands. Odd rows counted from zero hold a
  // long text and even rows a short one, so the number beside each is a neighbour that overflow
  // has to consider.
  for (std::uint32_t r = 0; r < 1000000; ++r) {
    sheet.set_cell(r, 0, model::Cell::from_value(core::Value::text(r % 2 ? "A text that overflows" : "x")));
    sheet.set_cell(r, 1, model::Cell::from_value(core::Value::number(r % 97)));
  }
  model::CondFormat bar;
  // Column B from the first to the last row, so a rule evaluated over its whole range would show
  // up in the evaluation count.
  bar.ranges = {core::RangeRef::make(0, 1, 999999, 1)};
  bar.rule = model::cf::DataBar{};
  sheet.cond_formats = {bar};
  // One frozen row and one frozen column, so the frame has four panes and the frozen ones add to
  // the count below.
  sheet.freeze = std::make_pair(1u, 1u);
  wb.push_sheet(std::move(sheet));
  h.app.engine.add_document(engine::Document::make_new(std::move(wb), std::nullopt, "Big"));
  // 600000 rows of 20 points are 12,000,000, which a float still holds exactly, being below 2^24.
  h.app.active_sheet_scroll_mut() = {0.0f, 20.0f * 600000};
  (void)paint();
  const GridViewport& v = *last;
  const auto [r0, r1] = v.visible_rows();
  const auto [c0, c1] = v.visible_columns();
  EXPECT_GE(r0, 600000u);
  // The scrolled pane, the frozen row, the frozen column and the corner.
  const std::uint64_t rows = r1 - r0 + 1, columns = c1 - c0 + 1;
  // With 30 rows and 10 columns this would be 300 + 10 + 30 + 1 = 341 cells.
  const std::uint64_t shown = rows * columns + columns + rows + 1;
  EXPECT_EQ(h.app.grid->paint_stats.cells, shown);
  // Beside each pane's rows at most one cell is laid out for its overflow.
  EXPECT_LE(h.app.grid->paint_stats.overflow_cells, 2 * (rows + 1));
  // The data bar covers a million cells, but at most the cells shown may have been evaluated.
  EXPECT_LE(h.app.grid->visuals.evaluations(), shown);
  // The same frame again builds nothing and evaluates nothing new.
  const std::uint64_t builds = h.app.grid->cache.builds();
  const std::size_t evaluations = h.app.grid->visuals.evaluations();
  (void)paint();
  EXPECT_EQ(h.app.grid->cache.builds(), builds);
  EXPECT_EQ(h.app.grid->visuals.evaluations(), evaluations);
}

TEST(PageBreakCacheTest, AFailingPageListIsToldOnce) {
  // A workbook without sheets has nothing to lay out, which makes the page list fail on purpose.
  const auto wb = std::make_shared<const model::Workbook>(model::Workbook::without_sheets());
  grid::PageBreakCache cache;
  const grid::PageListKey key{1, 1, wb.get(), 3};
  // A null result means the list is not ready yet; this first request is what starts the layout.
  EXPECT_EQ(cache.pages(key, wb), nullptr);  // laid out on the worker
  cache.wait();
  const std::vector<grid::PageBox>* pages = cache.pages(key, wb);
  ASSERT_NE(pages, nullptr);
  // After a failure the list is present but empty, so a caller can tell "finished with nothing"
  // from "still working", which is null.
  EXPECT_TRUE(pages->empty());
  // Taking the error also clears it, so a message shown from it does not return with each frame.
  const std::optional<std::string> error = cache.take_error();
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());
  EXPECT_FALSE(cache.take_error().has_value());  // once
  EXPECT_NE(cache.pages(key, wb), nullptr);
  // The failed result stays cached under its key. Asking again must not start another layout, or
  // each repaint would retry it.
  EXPECT_EQ(cache.layouts_started(), 1u);
}

TEST_F(GridPaintTest, AccessibilityNodesNameTheActiveCellAndSelection) {
  run("cell.set", R"({"cell":"B2","input":"42"})");
  run("selection.set", R"({"range":"A1:C3","active":"B2"})");
  (void)paint();
  const grid::AccessibilityTree& tree = h.app.grid->access;
  EXPECT_EQ(tree.view_label, "Worksheet Sheet1, cell B2, value 42, selection A1:C3");
  // The active cell's node is the one marked selected, although the selection covers nine cells.
  const auto active = std::find_if(tree.nodes.begin(), tree.nodes.end(), [](const grid::AccessNode& n) { return n.selected; });
  ASSERT_NE(active, tree.nodes.end());
  EXPECT_EQ(active->label, "B2: 42, active cell, selection A1:C3");
  EXPECT_TRUE(std::any_of(tree.nodes.begin(), tree.nodes.end(), [](const grid::AccessNode& n) { return n.label == "Column B"; }));
  EXPECT_TRUE(std::any_of(tree.nodes.begin(), tree.nodes.end(), [](const grid::AccessNode& n) { return n.label == "Row 2"; }));
  run("selection.set", R"({"range":"D4"})");
  (void)paint();
  const auto empty = std::find_if(h.app.grid->access.nodes.begin(), h.app.grid->access.nodes.end(),
                                  [](const grid::AccessNode& n) { return n.selected; });
  ASSERT_NE(empty, h.app.grid->access.nodes.end());
  // An empty cell reads "blank", and with a single cell selected the selection part is left out
  // because it would repeat the address.
  EXPECT_EQ(empty->label, "D4: blank, active cell");
  // Longer texts are cut to their first 256 characters, and the ellipsis comes on top of those.
  EXPECT_EQ(grid::accessible_cell_text(std::string(300, 'x')), std::string(256, 'x') + "\u2026");
}

// Nobody reads the nodes without a control channel or a desktop reader, so
// a frame builds none; either reader brings them back on its next frame.
TEST_F(GridPaintTest, AccessibilityNodesAreBuiltOnlyWhileSomeoneReadsThem) {
  run("cell.set", R"({"cell":"B2","input":"42"})");
  // Counts from the current tree at each call, so it reflects the latest paint().
  auto cell_nodes = [&] {
    return std::count_if(h.app.grid->access.nodes.begin(), h.app.grid->access.nodes.end(),
                         [](const grid::AccessNode& n) { return n.kind == grid::AccessNode::Kind::Cell; });
  };
  (void)paint();
  EXPECT_GT(cell_nodes(), 0) << "the control channel reads them";
  // Takes the channel out and leaves null in its place, which is how a frame sees that no one
  // reads through it. The pointer is kept to be put back below.
  const std::shared_ptr<ControlQueue> channel = std::exchange(h.app.control.requests, nullptr);
  (void)paint();
  EXPECT_EQ(cell_nodes(), 0);
  // The view's own label goes too, not just the nodes, so nothing stale is left from the earlier
  // frame.
  EXPECT_TRUE(h.app.grid->access.view_label.empty());
  h.app.display.accessibility_read = true;
  (void)paint();
  EXPECT_GT(cell_nodes(), 0) << "a desktop reader reads them";
  // The reader is switched off as the channel returns, so the last count shows that the channel
  // alone is enough.
  h.app.display.accessibility_read = false;
  h.app.control.requests = channel;
  (void)paint();
  EXPECT_GT(cell_nodes(), 0);
}

// Each node as one line: kind, identity, label, text, place, spans, rectangle, selected.
std::vector<std::string> access_lines(const grid::AccessibilityTree& tree) {
  // The view's label comes first, so comparing two lists also compares it.
  std::vector<std::string> out{tree.view_label};
  for (const grid::AccessNode& n : tree.nodes) {
    char rect[96];
    // Two decimals keep the comparison of rectangles free of tiny float differences.
    std::snprintf(rect, sizeof rect, "%.2f,%.2f,%.2f,%.2f", n.rect.left, n.rect.top, n.rect.right, n.rect.bottom);
    // A present text is written after "=" and a missing one as "-", so an empty text and no text
    // give different lines.
    out.push_back(std::to_string(static_cast<int>(n.kind)) + "|" + n.id + "|" + n.label + "|" +
                  (n.text ? "=" + *n.text : std::string("-")) + "|" + std::to_string(n.row) + "," +
                  std::to_string(n.column) + "|" + std::to_string(n.row_span) + "x" + std::to_string(n.column_span) +
                  "|" + rect + (n.selected ? "|selected" : ""));
  }
  return out;
}

TEST_F(GridPaintTest, CellsAndHeadersKnowTheirPlaceTextAndMergedSpan) {
  run("cell.set", R"({"cell":"A1","input":"Top"})");
  run("home.mergeCells", R"({"range":"A1:B2"})");
  run("cell.set", R"({"cell":"C3","input":"0.5"})");
  run("selection.set", R"({"range":"C3"})");
  // Stores nothing new in C3: 0.5 stays the value and 50% becomes the shown text, which the node
  // must carry.
  run("home.numberFormat", R"({"code":"0%"})");
  run("selection.set", R"({"range":"C3"})");
  (void)paint();
  const grid::AccessibilityTree& tree = h.app.grid->access;
  // Finds by the start of the label, since the active cell's label goes on after its text. The
  // colon and space in "A1: " keep it from matching A10.
  auto node = [&](std::string_view label_start) -> const grid::AccessNode* {
    for (const grid::AccessNode& n : tree.nodes)
      if (n.label.rfind(label_start, 0) == 0) return &n;
    return nullptr;
  };
  const grid::AccessNode* a1 = node("A1: ");
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a1->text, std::optional<std::string>("Top"));
  EXPECT_EQ(std::make_pair(a1->row, a1->column), std::make_pair(0, 0));
  // The merged A1:B2 is one node at its top-left cell, spanning two rows and two columns.
  EXPECT_EQ(std::make_pair(a1->row_span, a1->column_span), std::make_pair(2, 2));
  // The shown text, not the stored value; the active cell's label says more.
  const grid::AccessNode* c3 = node("C3: ");
  ASSERT_NE(c3, nullptr);
  EXPECT_EQ(c3->text, std::optional<std::string>("50%"));
  EXPECT_EQ(c3->label, "C3: 50%, active cell");
  EXPECT_EQ(std::make_pair(c3->row, c3->column), std::make_pair(2, 2));
  EXPECT_EQ(std::make_pair(c3->row_span, c3->column_span), std::make_pair(1, 1));
  const grid::AccessNode* column_c = node("Column C");
  ASSERT_NE(column_c, nullptr);
  // A header has no place on the other axis and gives -1 there: a column header has no row, a row
  // header no column.
  EXPECT_EQ(std::make_pair(column_c->row, column_c->column), std::make_pair(-1, 2));
  const grid::AccessNode* row_3 = node("Row 3");
  ASSERT_NE(row_3, nullptr);
  EXPECT_EQ(std::make_pair(row_3->row, row_3->column), std::make_pair(2, -1));
  // Identities: the kind, the document, the sheet and the place.
  const std::string doc = std::to_string(h.app.engine.active_document()->id);
  // The numbers after the document are the sheet, the row and the column, from zero, so C3 on the
  // first sheet ends in 0:2:2. Headers carry a single index.
  EXPECT_EQ(c3->id, "accessible-cell:" + doc + ":0:2:2");
  EXPECT_EQ(a1->id, "accessible-cell:" + doc + ":0:0:0");
  EXPECT_EQ(column_c->id, "accessible-column-header:" + doc + ":0:2");
  EXPECT_EQ(row_3->id, "accessible-row-header:" + doc + ":0:2");
}

// Through the cache a frame gives exactly the nodes a fresh build gives,
// an unchanged frame builds nothing, and a scroll formats only the cells
// that came into view.
TEST_F(GridPaintTest, CachedNodesAreTheNodesAFreshBuildGives) {
  run("range.fill", R"({"range":"A1:H300","input":"7"})");
  run("cell.set", R"({"cell":"B2","input":"=A1*6"})");
  run("home.mergeCells", R"({"range":"D5:E6"})");
  run("selection.set", R"({"range":"B2:C4","active":"B2"})");
  // Builds the tree anew, without the cache, from the last painted viewport and the document's
  // current state. Call it after paint(), or the viewport would belong to an earlier state.
  auto fresh = [&] {
    const engine::Document& doc = *h.app.engine.active_document();
    const model::Workbook& wb = *doc.workbook;
    // A selection of one cell is passed as none, a larger one as its A1 text. The argument must
    // match what the frame used, or the labels would differ.
    const std::optional<std::string> selection =
        doc.selection.ranges.size() == 1 && doc.selection.ranges.front().start == doc.selection.ranges.front().end
            ? std::nullopt
            : std::optional<std::string>(doc.selection.to_a1_text());
    return access_lines(grid::build_grid_accessibility(*last, wb, *wb.active(), doc.id, wb.active_sheet,
                                                       doc.selection.active, selection));
  };
  (void)paint();
  EXPECT_EQ(access_lines(h.app.grid->access), fresh());
  const std::uint64_t builds = h.app.grid->access_cache.builds;
  const std::uint64_t formatted = h.app.grid->access_cache.formatted;
  // Makes sure the first frame formatted many cells; otherwise the small increase after the scroll
  // would prove little.
  EXPECT_GT(formatted, 100u);
  (void)paint();
  EXPECT_EQ(h.app.grid->access_cache.builds, builds) << "the same frame again builds nothing";
  // Three rows down: only the rows that came into view are formatted.
  h.app.active_sheet_scroll_mut().second += 3 * 20.0f;
  (void)paint();
  EXPECT_EQ(h.app.grid->access_cache.builds, builds + 1);
  EXPECT_EQ(access_lines(h.app.grid->access), fresh());
  // Three new rows of the eight filled columns A to H are 24 cells, and 8 more are allowed as
  // slack. Formatting the whole view again would exceed 32.
  EXPECT_LE(h.app.grid->access_cache.formatted - formatted, 3u * 8u + 8u);
  EXPECT_GT(h.app.grid->access_cache.formatted, formatted);
  // Each kind of change shows at once: the active cell, the selection, an
  // edit (a new revision), a hidden row.
  const std::vector<std::pair<const char*, const char*>> changes = {
      {"selection.set", R"({"range":"C8"})"},
      {"selection.set", R"({"range":"A7:C9","active":"B8"})"},
      {"cell.set", R"({"cell":"A7","input":"8"})"},
      {"home.hideRows", R"({"rows":"10:11"})"},
  };
  // The changes build on one another, so the cache goes through them in turn and is compared with
  // a fresh build after each. A change missing from the cache's key would leave old nodes here.
  for (const auto& [command, params] : changes) {
    run(command, params);
    (void)paint();
    EXPECT_EQ(access_lines(h.app.grid->access), fresh()) << command << " " << params;
  }
  const std::vector<std::string> lines = access_lines(h.app.grid->access);
  // Searches for label and text with their separators, so "A7: 8" cannot match a longer value such
  // as 80.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("|A7: 8|=8|") != std::string::npos; }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("|B8: 7, active cell, selection A7:C9|") != std::string::npos; }));
}

TEST_F(GridPaintTest, AtMost2048CellNodesAndTheActiveCellAmongThem) {
  run("view.zoom", R"({"percent":25})");
  // 52 columns by 120 rows are 6240 filled cells, and at 25 % zoom far more of them show than the
  // limit allows.
  run("range.fill", R"({"range":"A1:AZ120","input":"1"})");
  // Counted row by row, AZ100 is cell 99 * 52 + 52 = 5200, so simply taking the first 2048 would
  // leave it out.
  run("selection.set", R"({"range":"AZ100"})");
  (void)paint();
  std::size_t cells = 0;
  bool active = false;
  for (const grid::AccessNode& n : h.app.grid->access.nodes) {
    if (n.kind != grid::AccessNode::Kind::Cell) continue;
    ++cells;
    active = active || (n.selected && n.label.rfind("AZ100: ", 0) == 0);
  }
  // Exactly the limit: the active cell takes one of the places and does not come on top of them.
  EXPECT_EQ(cells, grid::kMaxAccessibleCells);
  EXPECT_TRUE(active);
}

TEST_F(GridPaintTest, TheEditorCoversAMergedCellAndGrowsWithItsText) {
  run("home.mergeCells", R"({"range":"B2:C4"})");
  // Selects the merge's top-left cell; the editor must still cover the whole merge.
  run("selection.set", R"({"range":"B2"})");
  (void)paint();
  h.app.begin_cell_edit(std::string("x"), false);
  const std::optional<grid::InCellEditorBox> box =
      grid::in_cell_editor_box(grid_parts_of(h.app), *last, measure);
  ASSERT_TRUE(box.has_value());
  const view::RectF merge = last->range_rect(*core::RangeRef::parse_a1("B2:C4"));
  // One letter fits, so the merged area is the smallest box the editor takes.
  EXPECT_EQ(box->box, merge);
  h.app.editing.cell_editor->text = std::string(80, 'w');
  const std::optional<grid::InCellEditorBox> wide =
      grid::in_cell_editor_box(grid_parts_of(h.app), *last, measure);
  EXPECT_GT(wide->box.width(), merge.width());
  // Past the merge's width the box follows the text: its measured advance in the editor's font
  // plus 14 points.
  EXPECT_NEAR(wide->box.width(), measure.advance(h.app.editing.cell_editor->text, wide->font) + 14, 0.01);
  h.app.editing.cell_editor->text = std::string(4000, 'w');
  const std::optional<grid::InCellEditorBox> capped =
      grid::in_cell_editor_box(grid_parts_of(h.app), *last, measure);
  // 4000 letters would run far past the sheet view, so growth stops at the right edge of the cell
  // area.
  EXPECT_FLOAT_EQ(capped->box.right, last->cells_rect.right);
  h.app.editing.cell_editor->text = "a\n";
  const std::optional<grid::InCellEditorBox> two =
      grid::in_cell_editor_box(grid_parts_of(h.app), *last, measure);
  // The trailing line break counts as a second, empty line. At font size 11 two lines need 11 *
  // 1.3 * 2 + 4 = 32.6 points; if the merge is taller than that, its height stays.
  EXPECT_NEAR(two->box.height(), std::max(two->font.size * 1.3f * 2 + 4, merge.height()), 0.01);
}

}  // namespace
}  // namespace tabloom::gui
