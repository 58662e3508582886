// What the sheet view paints, in the reader's terms and order: numbers in
// the interface's regional format, shown formulas in its formula language,
// and the marks that lie over the floating objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "model/workbook.h"
#include "painted_view_fixture.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using grid::GridViewport;
using view::PaintedShape;

class GridPaintRules : public test::PaintedViewFixture {
 protected:
  // Compares the whole text of a shape, so "Page 1" is not found in "Page 10". A text counts
  // wherever it stands in the view, headers and floating objects included.
  static bool drawn(const std::vector<PaintedShape>& shapes, const std::string& text) {
    return std::any_of(shapes.begin(), shapes.end(),
                       [&](const PaintedShape& s) { return s.kind == PaintedShape::Kind::Text && s.text == text; });
  }
};

TEST_F(GridPaintRules, NumbersFollowTheInterfacesRegionalFormat) {
  run("cell.set", R"({"cell":"A1","input":"1.5"})");
  run("cell.set", R"({"cell":"A2","input":"1234.5"})");
  // A1 keeps its default format and shows only the decimal separator. A2's code asks for grouping
  // and two decimals, so 1234.5 shows both separators and a padded zero.
  run("home.numberFormat", R"({"range":"A2","code":"#,##0.00"})");
  struct Case {
    core::Region region;
    const char* general;
    const char* grouped;
  };
  const Case cases[] = {{core::Region::EnUS, "1.5", "1,234.50"},
                        {core::Region::DeDE, "1,5", "1.234,50"},
                        {core::Region::FrFR, "1,5", "1\u202f234,50"}};
  for (const Case& c : cases) {
    // Only the interface's region changes between the cases. The cells are not entered again, so
    // the same stored numbers have to come out differently in each frame.
    h.app.ui_state.format_region = c.region;
    const std::vector<PaintedShape> shapes = paint();
    EXPECT_TRUE(drawn(shapes, c.general)) << core::tag(c.region);
    EXPECT_TRUE(drawn(shapes, c.grouped)) << core::tag(c.region);
  }
}

TEST_F(GridPaintRules, ShownFormulasAreInTheInterfacesFormulaLanguageAndTranslatedOnce) {
  run("cell.set", R"({"cell":"A1","input":"1"})");
  // The raw string needs a delimiter of its own here: the formula ends in a parenthesis followed
  // by a quote, which would close a plain raw string too early.
  run("cell.set", R"j({"cell":"A2","input":"=SUM(A1:A1)"})j");
  run("cell.set", R"j({"cell":"A3","input":"=IF(A1>0,TRUE,1.5)"})j");
  run("formulas.showFormulas", R"({"on":true})");
  // Wide enough for the formulas: a number's text too wide for its cell becomes "#"s.
  run("home.columnWidth", R"({"cols":"A:A","width":200})");
  EXPECT_TRUE(drawn(paint(), "=SUM(A1:A1)"));
  h.app.ui_state.language = "de";
  const std::vector<PaintedShape> german = paint();
  EXPECT_TRUE(drawn(german, "=SUMME(A1:A1)"));
  // One formula covers four differences at once: the function's name, the semicolon between
  // arguments, the logical constant and the decimal comma.
  EXPECT_TRUE(drawn(german, "=WENN(A1>0;WAHR;1,5)"));
  EXPECT_FALSE(drawn(german, "=SUM(A1:A1)"));
  // An unchanged frame reuses the translations.
  const std::size_t translated = h.app.grid->shown_formulas.translations();
  // A2 and A3 hold formulas and account for the two translations; A1 holds a plain 1 and needs
  // none. The English frame painted before is not in this figure.
  EXPECT_EQ(translated, 2u);
  paint();
  EXPECT_EQ(h.app.grid->shown_formulas.translations(), translated);
  h.app.ui_state.language = "es";
  // A change of language has to replace the kept German texts; reusing them would still draw SUMME
  // here.
  EXPECT_TRUE(drawn(paint(), "=SUMA(A1:A1)"));
  // Without show formulas the value is shown, in the interface's region.
  run("formulas.showFormulas", R"({"on":false})");
  EXPECT_TRUE(drawn(paint(), "1"));
}

// Index of the first recorded shape that satisfies the test; shapes.size() when none does.
template <typename Test>
std::size_t gpr_first(const std::vector<PaintedShape>& shapes, Test test) {
  // A shape that is not found gives an index past every real one, which would pass a "painted
  // later" comparison. Callers therefore check the index against shapes.size() first.
  return static_cast<std::size_t>(std::find_if(shapes.begin(), shapes.end(), test) - shapes.begin());
}

TEST_F(GridPaintRules, CirclesArrowsAndPageOutlinesLieOverACoveringChart) {
  run("cell.set", R"({"cell":"A1","input":"Region"})");
  run("cell.set", R"({"cell":"B1","input":"Sales"})");
  run("cell.set", R"({"cell":"B2","input":"10"})");
  run("cell.set", R"({"cell":"B3","input":"40"})");
  run("insert.chart", R"({"range":"A1:B3","type":"column","at":"D2","width":320,"height":220,"title":"Sales"})");
  // E4 lies under the chart: a circled value and a trace arrow into it.
  run("data.validation", R"({"range":"E4","type":"whole","operator":"between","formula1":"1","formula2":"10"})");
  // B3 is 40, so E4 is 80 and breaks the rule of 1 to 10, which gets it circled. The same
  // reference to B3 gives the trace arrow its source.
  run("cell.set", R"({"cell":"E4","input":"=B3*2"})");
  ASSERT_TRUE(h.app.run_action("data.circleInvalid", core::json::JsonValue::object()).ok());
  // The trace command is given no cell in its arguments, so E4 has to be selected before it runs.
  run("selection.set", R"({"range":"E4"})");
  ASSERT_TRUE(h.app.run_action("formulas.tracePrecedents", core::json::JsonValue::object()).ok());
  run("view.pageBreakPreview", "{}");
  (void)paint();
  // The page layout is not ready within the frame that first needs it. One paint asks for it,
  // wait() lets it finish, and the next paint can draw the page labels.
  h.app.grid->page_breaks.wait();
  const std::vector<PaintedShape> shapes = paint();
  const view::RectF e4 = last->cell_rect(3, 4);
  // "Sales" is also the text of B1. Asking for a start no further than 64 points left of E4 leaves
  // that cell out and finds the text inside the chart.
  const std::size_t title = gpr_first(shapes, [&](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Text && s.text == "Sales" && s.points.front().x > e4.left - 64;
  });
  const std::size_t circle = gpr_first(shapes, [](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Line && s.color == view::Rgba{216, 36, 36, 255};
  });
  const std::size_t arrow = gpr_first(shapes, [](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Line && s.color == view::Rgba{31, 95, 201, 255};
  });
  const std::size_t page = gpr_first(shapes, [](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Text && s.text == "Page 1";
  });
  // These checks have to be fatal and come first: a missing circle would have the index
  // shapes.size(), which is greater than the title's and would pass as lying over it.
  ASSERT_LT(title, shapes.size());
  ASSERT_LT(circle, shapes.size());
  ASSERT_LT(arrow, shapes.size());
  ASSERT_LT(page, shapes.size());
  // Shapes are recorded in the order they are painted, so a greater index means painted later and
  // lying on top.
  EXPECT_GT(circle, title);
  EXPECT_GT(arrow, title);
  EXPECT_GT(page, title);
}

TEST_F(GridPaintRules, SparklinesAreEvaluatedOncePerSnapshotAndDrawnInsideTheirCell) {
  const char* values[] = {"1", "3", "2", "4"};
  // Adding c to 'B' walks the columns, so B2, C2, D2 and E2 receive 1, 3, 2 and 4.
  for (int c = 0; c < 4; ++c)
    run("cell.set", std::string(R"({"cell":")") + static_cast<char>('B' + c) + R"(2","input":")" + values[c] + "\"}");
  run("insert.sparkline", R"({"range":"B2:E2","location":"F2"})");
  objects::ObjectLayer& layer = objects::object_layer(h.app.objects);
  (void)paint();
  EXPECT_EQ(layer.counters.sparklines_painted, 1u);
  EXPECT_EQ(layer.counters.sparklines_evaluated, 1u);
  (void)paint();
  // The counters tell of one frame, not of a running total: after two paints the painted count is
  // still 1, and the evaluated count has gone back to 0.
  EXPECT_EQ(layer.counters.sparklines_painted, 1u);
  EXPECT_EQ(layer.counters.sparklines_evaluated, 0u) << "an unchanged frame evaluates nothing";
  run("cell.set", R"({"cell":"C2","input":"9"})");
  (void)paint();
  EXPECT_EQ(layer.counters.sparklines_evaluated, 1u) << "a new revision evaluates again";

  // Without a colour of its own the line is drawn in the default blue, 3 points inside its cell.
  engine::Document& doc = *h.app.engine.active_document_mut();
  // The document's workbook is not edited in place. A copy is changed and put in as a new
  // reference, so the next paint meets a new workbook and not a changed old one.
  model::Workbook wb = doc.workbook->duplicate();
  wb.sheet_mut(0)->sparklines.at(0).color = model::Color::automatic();
  doc.workbook = engine::make_workbook_ref(std::move(wb));
  const std::vector<PaintedShape> shapes = paint();
  // Row 1 and column 5, counted from zero, are F2, where the sparkline was placed.
  const view::RectF cell = last->cell_rect(1, 5);
  const view::RectF box{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
  std::size_t lines = 0;
  // The extent starts inside out, left at the cell's right edge and right at its left edge, so the
  // first point found sets both. Without any point, the span check at the end fails.
  float left = cell.right, right = cell.left;
  for (const PaintedShape& s : shapes) {
    if (s.kind != PaintedShape::Kind::Line || s.color != view::Rgba{43, 124, 211, 255}) continue;
    ++lines;
    // The clip has to be the inset box itself, not the whole cell. The points are checked as well,
    // since a clip would only hide a line that runs out of the box.
    EXPECT_EQ(s.clip, box);
    for (const view::PointF& q : s.points) {
      EXPECT_GE(q.x, box.left - 0.01f);
      EXPECT_LE(q.x, box.right + 0.01f);
      EXPECT_GE(q.y, box.top - 0.01f);
      EXPECT_LE(q.y, box.bottom + 0.01f);
      left = std::min(left, q.x);
      right = std::max(right, q.x);
    }
  }
  EXPECT_EQ(lines, 3u) << "four values, three segments";
  EXPECT_GT(right - left, box.width() / 2) << "the line spans the box";
}

TEST_F(GridPaintRules, TheRecordedCellAreaIsMirroredOnARightToLeftSheet) {
  for (const bool rtl : {false, true}) {
    run("view.rightToLeft", rtl ? R"({"on":true})" : R"({"on":false})");
    (void)paint();
    const GridViewport& v = *last;
    ASSERT_TRUE(h.app.sheet_view.grid_rect.has_value());
    const Rect g = *h.app.sheet_view.grid_rect;
    // The row headers stand at the left on a normal sheet and at the right on a mirrored one. The
    // cell area gives up their width on that side and reaches the view's edge on the other.
    const float left = rtl ? v.view_rect.left : v.view_rect.left + v.row_header_width;
    const float right = rtl ? v.view_rect.right - v.row_header_width : v.view_rect.right;
    EXPECT_NEAR(g.x, left, 0.01) << rtl;
    EXPECT_NEAR(g.x + g.w, right, 0.01) << rtl;
    EXPECT_NEAR(g.y, v.cells_rect.top, 0.01);
    // The control channel reports the same rectangle.
    const core::json::JsonValue report = h.call("ui.inspect");
    // The reply may hold its values under "result" or carry them directly; both forms are read.
    const core::json::JsonValue* result = report.find("result") != nullptr ? report.find("result") : &report;
    const core::json::JsonValue* grid = result->find("grid");
    // The reported array holds x, y, width and height in that order, so item 2 is compared with
    // right - left and not with the right edge.
    ASSERT_TRUE(grid != nullptr && grid->is_array() && grid->items().size() == 4u);
    EXPECT_NEAR(grid->items()[0].as_number().as_f64(), left, 0.01);
    EXPECT_NEAR(grid->items()[2].as_number().as_f64(), right - left, 0.01);
  }
}

// The wheel over a scrollbar: where, which deltas, the direction, and the scroll after it.
struct BarWheelCase {
  const char* name;
  bool right_to_left;
  bool over_vertical;  // else over the horizontal bar beside the tabs
  // A negative dy scrolls forward and a positive dx scrolls back, except that dx is turned round
  // on a right-to-left sheet.
  float dx, dy;
  bool shift;
  std::pair<float, float> start, after;  // sheet units
};

TEST_F(GridPaintRules, TheWheelOverAScrollbarScrollsAlongIt) {
  const float z = 0.8f;  // points per sheet unit at 100 %
  // A delta of 40 points is 40 / 0.8 = 50 sheet units. With both deltas given, the horizontal one
  // counts over the horizontal bar: 100 becomes 50 and the 80 is ignored. From 10, scrolling back
  // by 50 would give -40 and stops at 0.
  const BarWheelCase cases[] = {
      {"vertical wheel over the horizontal bar", false, false, 0, -40, false, {0, 0}, {40 / z, 0}},
      {"horizontal delta over the horizontal bar", false, false, 40, -80, false, {100, 0}, {100 - 40 / z, 0}},
      {"reversed on a right-to-left sheet", true, false, 40, 0, false, {0, 0}, {40 / z, 0}},
      {"a vertical delta is not reversed", true, false, 0, -40, false, {0, 0}, {40 / z, 0}},
      {"never before the first column", false, false, 0, 40, false, {10, 0}, {0, 0}},
      {"over the vertical bar only vertically", false, true, 0, -40, true, {30, 0}, {30, 40 / z}},
  };
  for (const BarWheelCase& c : cases) {
    run("view.rightToLeft", c.right_to_left ? R"({"on":true})" : R"({"on":false})");
    // The bottom strip's slot for the bar, below the sheet's area.
    TabStripLayout tabs;
    tabs.scrollbar_slot = Rect{300, 880, 700, 14};
    h.app.chrome.sheet_tabs.layout = tabs;
    // Each case sets its own start, because the scroll position reached by the case before would
    // otherwise carry over into it.
    h.app.active_sheet_scroll_mut() = c.start;
    (void)paint();
    // The bars are laid out for the case's own sheet direction, so that the pointer is aimed at
    // the middle of the bar where that direction puts it.
    const grid::SheetViewLayout layout = grid::lay_out_sheet_view(
        *h.app.sheet_view.grid_area, c.right_to_left, true, true, tabs.scrollbar_slot);
    const view::RectF bar = c.over_vertical ? *layout.vertical_bar : *layout.horizontal_bar;
    const float x = (bar.left + bar.right) / 2, y = (bar.top + bar.bottom) / 2;
    Modifiers m;
    m.shift = c.shift;
    h.app.control.injected_input.push_back({InputEvent::wheel_event(x, y, c.dx, c.dy, m)});
    h.frame();
    // Both parts of the position are compared, so a scroll that also leaks into the other
    // direction fails too.
    const std::pair<float, float> got = h.app.active_sheet_scroll();
    EXPECT_NEAR(got.first, c.after.first, 0.01) << c.name;
    EXPECT_NEAR(got.second, c.after.second, 0.01) << c.name;
  }
}

TEST_F(GridPaintRules, AThumbTakesTheActiveColourWhileItsBarIsPointedAt) {
  TabStripLayout tabs;
  tabs.scrollbar_slot = Rect{300, 880, 700, 14};
  h.app.chrome.sheet_tabs.layout = tabs;
  const view::Rgba idle{176, 176, 176, 255}, active{97, 97, 97, 255};
  // Counts the filled rectangles of one colour whose centre lies in the track. The centre is
  // enough to tell the two bars apart, without knowing how far a thumb is inset.
  auto thumbs = [&](const std::vector<PaintedShape>& shapes, view::Rgba c, const view::RectF& track) {
    return std::count_if(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
      return s.kind == PaintedShape::Kind::Rect && s.color == c && track.contains(view::PointF{(s.rect.left + s.rect.right) / 2, (s.rect.top + s.rect.bottom) / 2});
    });
  };
  const grid::SheetViewLayout layout =
      grid::lay_out_sheet_view(*h.app.sheet_view.grid_area, false, true, true, tabs.scrollbar_slot);
  for (const bool vertical : {true, false}) {
    const view::RectF track = vertical ? *layout.vertical_bar : *layout.horizontal_bar;
    const view::RectF other = vertical ? *layout.horizontal_bar : *layout.vertical_bar;
    // The pointer over the cells: both thumbs idle.
    h.app.control.injected_input.push_back({InputEvent::moved(400, 300)});
    // Painting runs a frame that takes in the injected pointer move. On the second pass this also
    // shows that the first bar's thumb has gone back to idle.
    std::vector<PaintedShape> shapes = paint();
    EXPECT_GT(thumbs(shapes, idle, track), 0) << vertical;
    EXPECT_EQ(thumbs(shapes, active, track), 0) << vertical;
    // Over the bar: this thumb active, the other not.
    h.app.control.injected_input.push_back(
        {InputEvent::moved(vertical ? (track.left + track.right) / 2 : track.right - 4,
                           vertical ? track.bottom - 4 : (track.top + track.bottom) / 2)});
    // The pointer was put 4 points from the bar's far end and not aimed at the thumb: pointing
    // anywhere at the bar is what should colour it.
    shapes = paint();
    EXPECT_GT(thumbs(shapes, active, track), 0) << vertical;
    EXPECT_EQ(thumbs(shapes, idle, track), 0) << vertical;
    // The other bar must not light up along with this one, which one shared "pointed at" state for
    // both bars would cause.
    EXPECT_EQ(thumbs(shapes, active, other), 0) << vertical;
  }
}

TEST_F(GridPaintRules, AZoomChangedElsewhereDuringTheAnimationStands) {
  (void)paint();
  h.app.ui_state.animations = true;
  h.app.control.requests.reset();  // no control work waiting: the animation runs
  Modifiers ctrl;
  ctrl.ctrl = true;
  h.app.control.injected_input.push_back({InputEvent::wheel_event(400, 300, 0, 48, ctrl)});
  (void)paint();
  // One frame must not finish the animation. Were the target already gone, the zoom command below
  // would interrupt nothing and the test would prove nothing.
  ASSERT_TRUE(h.app.grid->zoom.target.has_value()) << "still animating toward 120 %";
  // The zoom slider (or an undo) sets another level meanwhile.
  run("view.zoom", R"({"percent":50})");
  // Many frames are painted so that an animation still running would have time to reach its end
  // and overwrite the 50 % with its own level.
  for (int i = 0; i < 50; ++i) (void)paint();
  EXPECT_FALSE(h.app.grid->zoom.target.has_value());
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 50);
  // The view.zoom sent through run() is not in this count, so anything above zero would come from
  // the gesture.
  EXPECT_EQ(h.app.clock.engine_commands_run, 0u) << "no view.zoom of the dropped gesture";
  // The viewport's zoom is in points per sheet unit: 0.8 at 100 %, so 0.4 at 50 %.
  EXPECT_NEAR(last->zoom, 0.8f * 0.5f, 0.001f);
  // A new gesture starts from the level that stood.
  h.app.control.injected_input.push_back({InputEvent::wheel_event(400, 300, 0, 48, ctrl)});
  // The first pass has to run whatever the target says, since the wheel event is only taken in by
  // that paint. After it, the loop stops as soon as the animation is over.
  for (int i = 0; i < 50 && (i == 0 || h.app.grid->zoom.target); ++i) (void)paint();
  // The same wheel step that aimed from 100 % at 120 % multiplies by 1.2 again: 50 % becomes 60 %.
  // Starting from the dropped gesture's level would give another result.
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 60);
  // However many frames the animation took, the finished gesture ends in a single command.
  EXPECT_EQ(h.app.clock.engine_commands_run, 1u);
}

// A press opens the AutoFilter drop-down on the button's square as drawn,
// at every zoom, and not beside it.
TEST_F(GridPaintRules, APressOpensTheFilterDropDownOnTheButtonAsDrawnAndNotBesideIt) {
  run("range.setValues", R"({"range":"A1:A4","values":[["Fruit"],["apple"],["pear"],["fig"]]})");
  run("data.filter", R"({"range":"A1:A4"})");
  // The button's square does not shrink and grow just as the cell does, so its place is read from
  // the painted shapes at each level and not worked out from the cell.
  for (const int percent : {100, 60, 250}) {
    SCOPED_TRACE(percent);
    run("view.zoom", R"({"percent":)" + std::to_string(percent) + "}");
    const std::vector<PaintedShape> shapes = paint();
    const view::RectF a1 = last->cell_rect(0, 0);
    // The button's face: the grey 250 square in A1's corner (taller than
    // the cell at a small zoom).
    std::optional<view::RectF> face;
    // The centre is tested and not the whole rectangle, because at 60 % the square reaches beyond
    // the cell and would fail a containment test. Should several match, the last one painted is
    // kept.
    for (const PaintedShape& s : shapes)
      if (s.kind == PaintedShape::Kind::Rect && s.color == (view::Rgba{250, 250, 250, 255}) &&
          a1.contains({(s.rect.left + s.rect.right) / 2, (s.rect.top + s.rect.bottom) / 2}))
        face = s.rect;
    ASSERT_TRUE(face.has_value());
    // Closes any open drop-down before the click, so the result speaks for this press alone;
    // otherwise the popup from the press before would make a miss look like a hit.
    auto press = [&](float x, float y) {
      h.app.grid->popups.open.reset();
      h.app.control.injected_input.push_back(
          {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, {}),
           InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
      h.frame();
      h.now += 600;
      return h.app.grid->popups.open.has_value();
    };
    const float mid_y = (face->top + face->bottom) / 2;
    EXPECT_TRUE(press(face->left + 1, mid_y)) << "just inside the drawn square";
    EXPECT_TRUE(press(face->right - 1, face->bottom - 1));
    // The presses beside the square still fall close to it, so a press area wider than what is
    // drawn would be noticed.
    EXPECT_FALSE(press(face->left - 1.5f, mid_y)) << "left of the drawn square";
    EXPECT_FALSE(press(face->right + 1, mid_y)) << "right of the drawn square";
  }
}

TEST_F(GridPaintRules, TheInCellEditorShowsTheCellsGradient) {
  engine::Document& doc = *h.app.engine.active_document_mut();
  model::Workbook wb = doc.workbook->duplicate();
  // The two stops are the gradient's ends, pure red and pure blue, so that the left and right
  // edges can be told apart by their colour channels.
  const model::GradientStop stops[] = {{0, model::Color::rgb(255, 0, 0)}, {100000, model::Color::rgb(0, 0, 255)}};
  model::Style style;
  style.fill = model::Fill::with_gradient(*model::LinearGradient::linear(0, stops));
  // The style is interned in the copy's own table before the copy becomes the document's workbook:
  // the id given to the cell has to belong to the workbook that holds it.
  wb.sheet_mut(0)->set_style_at(1, 1, wb.styles.intern(style));
  doc.workbook = engine::make_workbook_ref(std::move(wb));
  run("selection.set", R"({"range":"B2"})");
  (void)paint();
  // Editing starts on the selected cell, so B2, which has the gradient, is selected and painted
  // first. The viewport of that paint then places the editor's box.
  h.app.begin_cell_edit(std::string("x"), false);
  const std::optional<grid::InCellEditorBox> box =
      grid::in_cell_editor_box(grid_parts_of(h.app), *last, measure);
  ASSERT_TRUE(box.has_value());
  ASSERT_TRUE(box->gradient.has_value());
  // A recorder of its own receives only the editor's frame, so neither the sheet's white areas nor
  // the cell's own gradient below can be taken for the editor's.
  view::RecordingPainter recorder;
  grid::paint_in_cell_editor_frame(recorder, *box);
  // Bands from red at the left to blue at the right, no white box under the text.
  const view::PaintedShape* leftmost = nullptr;
  const view::PaintedShape* rightmost = nullptr;
  for (const PaintedShape& s : recorder.shapes) {
    EXPECT_FALSE(s.kind == PaintedShape::Kind::Rect && s.color == view::kWhite);
    // Polygons, meshes and rectangles are all accepted as bands, so the test does not depend on
    // which of them the gradient is painted with.
    if (s.kind != PaintedShape::Kind::Polygon && s.kind != PaintedShape::Kind::Mesh && s.kind != PaintedShape::Kind::Rect) continue;
    // The frame runs along the box's edge, so it could be taken for the outermost band and its
    // green compared instead of the gradient's ends.
    if (s.color == view::Rgba{16, 124, 65, 255}) continue;  // the frame
    if (leftmost == nullptr || s.rect.left < leftmost->rect.left) leftmost = &s;
    if (rightmost == nullptr || s.rect.right > rightmost->rect.right) rightmost = &s;
  }
  ASSERT_NE(leftmost, nullptr);
  ASSERT_NE(rightmost, nullptr);
  EXPECT_NEAR(leftmost->rect.left, box->box.left, 0.5);
  EXPECT_NEAR(rightmost->rect.right, box->box.right, 0.5);
  // The limits are loose because a band has one colour for a stretch of the gradient, so the
  // outermost bands need not be pure red and pure blue.
  EXPECT_GT(leftmost->color.r, 200);
  EXPECT_LT(leftmost->color.b, 60);
  EXPECT_GT(rightmost->color.b, 200);
  EXPECT_LT(rightmost->color.r, 60);
}

TEST_F(GridPaintRules, TheMiddleButtonPansUnderAClosedHand) {
  // Reads the cursor as the control channel reports it, so each call tells the state after the
  // latest frame.
  auto cursor = [&] {
    const core::json::JsonValue report = h.call("ui.inspect");
    const core::json::JsonValue* result = report.find("result") != nullptr ? report.find("result") : &report;
    return result->find("sheetView")->find("cursor")->as_string();
  };
  (void)paint();
  h.app.control.injected_input.push_back({InputEvent::moved(400, 300)});
  h.frame();
  EXPECT_EQ(cursor(), "cell");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(400, 300, PointerButton::Middle, true, {})});
  // The button goes down without any movement, and the hand has to show already in this frame.
  h.frame();
  EXPECT_EQ(cursor(), "grab");
  // The hand stays while the pan goes on, even past the sheet's edge.
  h.app.control.injected_input.push_back({InputEvent::moved(300, 200), InputEvent::moved(300, 10)});
  h.frame();
  EXPECT_EQ(cursor(), "grab");
  // The pointer went from x 400 to 300 and the sheet follows the hand: its contents move left, so
  // the horizontal scroll grows above zero.
  EXPECT_GT(h.app.active_sheet_scroll().first, 0.0f);
  h.app.control.injected_input.push_back(
      {InputEvent::moved(300, 250), InputEvent::button_event(300, 250, PointerButton::Middle, false, {})});
  // The button is let go over the cells again, so the cursor expected next is the cells' own, not
  // one belonging to the edge of the sheet.
  h.frame();
  EXPECT_EQ(cursor(), "cell");
}

TEST_F(GridPaintRules, AFailingPageLayoutIsToldOnceInTheNoticeBar) {
  struct FailCase {
    const char* name;
    grid::PageLayoutFn layout;
    const char* told;
  };
  // One layout returns its error in the page list and the other throws. Both have to end in the
  // same sentence, with the reason after the colon.
  const FailCase cases[] = {
      {"a reported failure", [](const model::Workbook&, std::uint64_t) { return grid::PageList{{}, "no printer paper"}; },
       "The page breaks could not be shown: no printer paper"},
      {"a thrown one", [](const model::Workbook&, std::uint64_t) -> grid::PageList { throw std::runtime_error("out of memory"); },
       "The page breaks could not be shown: out of memory"},
  };
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.pageBreakPreview", "{}");
  for (const FailCase& c : cases) {
    h.app.grid->page_breaks.set_layout(c.layout);
    // The edit makes a new revision, so the layout just set is really asked. Without it, the
    // second case could be answered from the first one's result.
    run("cell.set", R"({"cell":"A2","input":"new revision"})");
    h.app.messages.notice.reset();
    (void)paint();
    h.app.grid->page_breaks.wait();
    // The failure is known only once the layout has finished, so this second paint is the one that
    // can put up the notice.
    const std::vector<PaintedShape> shapes = paint();
    ASSERT_TRUE(h.app.messages.notice.has_value()) << c.name;
    EXPECT_EQ(h.app.messages.notice->text, c.told) << c.name;
    EXPECT_TRUE(h.app.messages.notice->warning) << c.name;
    EXPECT_FALSE(drawn(shapes, "Page 1")) << c.name;
    // Once: a later frame of the same revision does not tell it again.
    h.app.messages.notice.reset();
    (void)paint();
    EXPECT_FALSE(h.app.messages.notice.has_value()) << c.name;
  }
}

// A cell's text in the display list: how it is aligned as drawn.
struct AlignCase {
  const char* cell;
  const char* input;
  // Null runs no command, which leaves the alignment to the kind of value: text at the start,
  // numbers at the end, logical values in the centre.
  const char* command;  // an alignment command on the cell, or none
  bool right_to_left;
  const char* align;
  const char* vertical;
};

TEST_F(GridPaintRules, TheDisplayListTellsHowEachCellTextIsAligned) {
  // On a mirrored sheet the default sides swap, so a plain word reads "right" and a number "left",
  // while an explicit align-right stays right on the screen.
  const AlignCase cases[] = {
      {"A1", "words", nullptr, false, "left", "bottom"},
      {"A2", "42", nullptr, false, "right", "bottom"},
      {"A3", "TRUE", nullptr, false, "center", "bottom"},
      {"A4", "mid", "home.alignCenter", false, "center", "bottom"},
      {"A5", "up", "home.alignTop", false, "left", "top"},
      {"A6", "end", "home.alignRight", false, "right", "bottom"},
      // Mirrored: the text at the cell's left edge on the screen reads as left.
      {"A7", "words", nullptr, true, "right", "bottom"},
      {"A8", "42", nullptr, true, "left", "bottom"},
      {"A9", "end", "home.alignRight", true, "right", "bottom"},
  };
  // Recording has to be on before the paint, as the display list asked for below is made from what
  // a frame has recorded.
  h.app.grid->record = true;
  for (const AlignCase& c : cases) {
    run("view.rightToLeft", c.right_to_left ? R"({"on":true})" : R"({"on":false})");
    run("cell.set", std::string(R"({"cell":")") + c.cell + R"(","input":")" + c.input + "\"}");
    if (c.command != nullptr) run(c.command, std::string(R"({"range":")") + c.cell + "\"}");
    (void)paint();
    core::json::JsonValue params = core::json::JsonValue::object();
    params.set("range", std::string(c.cell));
    // The range limits the report to the case's cell. That matters because "words", "42" and "end"
    // each stand in two cells by the end of the table.
    const core::json::JsonValue report = h.call("ui.inspect", std::move(params));
    const core::json::JsonValue* result = report.find("result") != nullptr ? report.find("result") : &report;
    const core::json::JsonValue* list = result->find("sheetView")->find("displayList");
    ASSERT_TRUE(list != nullptr && list->is_array()) << c.cell;
    // The pointer refers into the report, which lives until the end of this pass. It stays null
    // when no shape has the text, and the fatal check below stops before it is used.
    const core::json::JsonValue* run_json = nullptr;
    for (const core::json::JsonValue& shape : list->items()) {
      const core::json::JsonValue* text = shape.find("text");
      if (text != nullptr && text->as_string() == c.input) run_json = &shape;
    }
    ASSERT_NE(run_json, nullptr) << c.cell;
    ASSERT_NE(run_json->find("align"), nullptr) << c.cell;
    EXPECT_EQ(run_json->find("align")->as_string(), c.align) << c.cell << " " << c.input;
    EXPECT_EQ(run_json->find("verticalAlign")->as_string(), c.vertical) << c.cell;
    // Where the text stands agrees with what is said.
    const view::RectF cell = last->mirror_rect(last->cell_rect(
        static_cast<std::uint32_t>(std::stoi(c.cell + 1) - 1), 0));
    const double x = run_json->find("x")->as_number().as_f64();
    const double advance = run_json->find("advance")->as_number().as_f64();
    // The middle of the text is compared with the middle of the cell, which tells the sides apart
    // without knowing the cell's padding. Centred texts are left out of this check.
    const double middle = x + advance / 2;
    const double centre = (cell.left + cell.right) / 2;
    if (std::string(c.align) == "left") {
      EXPECT_LT(middle, centre) << c.cell;
    } else if (std::string(c.align) == "right") {
      EXPECT_GT(middle, centre) << c.cell;
    }
  }
  // Header labels are no cell texts: they carry no alignment.
  const std::vector<PaintedShape> shapes = paint();
  // No cell in this test holds "B", so the text found is the column header's.
  const auto header = std::find_if(shapes.begin(), shapes.end(), [](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Text && s.text == "B";
  });
  ASSERT_NE(header, shapes.end());
  EXPECT_FALSE(header->halign.has_value());
}

TEST_F(GridPaintRules, HeaderLabelsFollowTheZoomBetweenTheirSmallestAndLargestSize) {
  struct Case {
    std::uint16_t percent;
    float size;  // points
  };
  // The size grows with the zoom from 11.5 at 100 %: 120 % gives 13.8. At 140 % it would be 16.1
  // and stops at 16; at 50 % it would be 5.75 and is held at 8.625, which 75 % reaches exactly.
  for (const Case c : {Case{50, 8.625f}, Case{75, 8.625f}, Case{100, 11.5f}, Case{120, 11.5f * 0.96f / 0.8f},
                       Case{140, 16.0f}, Case{400, 16.0f}}) {
    run("view.zoom", "{\"percent\":" + std::to_string(c.percent) + "}");
    const std::vector<PaintedShape> shapes = paint();
    const auto label = std::find_if(shapes.begin(), shapes.end(), [](const PaintedShape& s) {
      return s.kind == PaintedShape::Kind::Text && s.text == "B";
    });
    ASSERT_NE(label, shapes.end()) << c.percent;
    EXPECT_NEAR(label->font.size, c.size, 0.001) << c.percent;
    // The sheet is empty, so a "2" can only be a row header. Row and column labels have to keep
    // the same size.
    const auto row = std::find_if(shapes.begin(), shapes.end(), [](const PaintedShape& s) {
      return s.kind == PaintedShape::Kind::Text && s.text == "2";
    });
    ASSERT_NE(row, shapes.end()) << c.percent;
    EXPECT_NEAR(row->font.size, c.size, 0.001) << c.percent;
  }
}

TEST_F(GridPaintRules, CirclesStayWithTheirSheetAndNeverShowUnderFrozenRows) {
  run("data.validation", R"({"range":"A1:A40","type":"whole","operator":"between","formula1":"1","formula2":"10"})");
  // 99 breaks the rule in each of the three rows, while the empty cells of the range are not
  // circled, as the count of three below shows.
  for (const char* cell : {"A2", "A8", "A30"}) run("cell.set", std::string(R"({"cell":")") + cell + R"(","input":"99"})");
  ASSERT_TRUE(h.app.run_action("data.circleInvalid", core::json::JsonValue::object()).ok());
  ASSERT_EQ(h.app.sheet_view.validation_circles->cells.size(), 3u);
  auto red_strokes = [](const std::vector<PaintedShape>& shapes) {
    return std::count_if(shapes.begin(), shapes.end(), [](const PaintedShape& s) {
      return s.kind == PaintedShape::Kind::Line && s.color == view::Rgba{216, 36, 36, 255};
    });
  };
  // How many strokes make up a circle is not fixed here. It is measured with all three in view and
  // divided by three, and the remainder check makes sure that the division is fair.
  const auto three = red_strokes(paint());
  ASSERT_GT(three, 0);
  ASSERT_EQ(three % 3, 0);
  const auto one = three / 3;  // the strokes of one circle

  // Another sheet shows none of them; back on the first they return.
  run("home.insertSheet", R"({"name":"Other"})");
  run("sheet.activate", R"({"sheet":"Other"})");
  EXPECT_EQ(red_strokes(paint()), 0);
  run("sheet.activate", R"({"sheet":"Sheet1"})");
  EXPECT_EQ(red_strokes(paint()), three);
  // Three rows frozen and the sheet scrolled so that A8 lies behind them: its circle is not drawn over the frozen A2.
  run("view.freezePanes", R"({"cell":"A4"})");
  // Six rows of 20 sheet units bring row 8 behind the three frozen rows. The check of row 7,
  // counted from zero, makes sure of that, or the stroke count would prove nothing.
  h.app.active_sheet_scroll_mut() = {0.0f, 6 * 20.0f};
  const std::vector<PaintedShape> frozen = paint();
  ASSERT_TRUE(last->geometry().is_under_frozen_panes(7, 0));
  EXPECT_EQ(red_strokes(frozen), 2 * one) << "A2 in the frozen rows and A30 below, not A8 behind them";
}

TEST_F(GridPaintRules, PageLabelsAreCentredOnTheirPages) {
  for (int r = 1; r <= 120; ++r) run("cell.set", R"({"cell":"A)" + std::to_string(r) + R"(","input":"x"})");
  run("view.pageBreakPreview", "{}");
  (void)paint();
  h.app.grid->page_breaks.wait();
  const std::vector<PaintedShape> shapes = paint();
  // The pages are laid out a second time, directly for sheet 0, so the label is compared with the
  // page's own range and not with anything taken from the painting.
  const grid::PageList pages = grid::lay_out_page_boxes(*h.app.engine.active_document()->workbook, 0);
  ASSERT_FALSE(pages.pages.empty());
  const view::RectF page = last->range_rect(pages.pages.front().range);
  const auto label = std::find_if(shapes.begin(), shapes.end(), [](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Text && s.text == "Page 1";
  });
  ASSERT_NE(label, shapes.end());
  // Its measured width, centred across; its ascent and descent centred down.
  EXPECT_NEAR(label->width, measure.advance("Page 1", label->font), 0.01);
  // The text's point is its left end on the baseline, so half the width is added to reach its
  // middle.
  EXPECT_NEAR(label->points.front().x + label->width / 2, (page.left + page.right) / 2, 0.01);
  const view::FontMetrics m = measure.metrics(label->font);
  // Measured from the baseline, the ascent goes up and the descent down. Centring the baseline
  // itself would leave the label too high.
  const float top = label->points.front().y - m.ascent, bottom = label->points.front().y + m.descent;
  EXPECT_NEAR((top + bottom) / 2, (page.top + page.bottom) / 2, 0.01);
}

TEST_F(GridPaintRules, TheFreezeDragLineIsInTheAccentColour) {
  // The drag state is set directly, without pointer events. Column 3 from zero is D, so the line
  // has to stand at D's left edge.
  h.app.grid->gesture.drag = grid::input::Freeze{true, 3u};
  const std::vector<PaintedShape> shapes = paint();
  const float x = last->column_left(3);
  const bool accent_line = std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
    // Both ends at the same x make the line vertical, and the width is asked for too, so another
    // stroke in the accent colour does not pass for it.
    return s.kind == PaintedShape::Kind::Line && s.color == view::Rgba{16, 124, 65, 255} && s.width == 2.0f &&
           s.points[0].x == x && s.points[1].x == x;
  });
  EXPECT_TRUE(accent_line);
  // Puts the empty drag back, so that nothing run afterwards on this harness finds a freeze still
  // in progress.
  h.app.grid->gesture.drag = grid::input::GridDrag{};
}

// The marks' own geometry: a circle rings its cell two points outside it,
// 2 points wide; the printed area has a 3-point border outside its edge and
// each page a dashed 2-point outline in the pages' blue.
TEST_F(GridPaintRules, ACircleRingsItsCellAndThePrintedAreaIsBorderedOutside) {
  run("home.columnWidth", R"({"cols":"C:C","width":80})");  // 64 points at 100 %
  run("home.rowHeight", R"({"rows":"3:3","height":25})");   // 20 points
  run("data.validation", R"({"range":"C3","type":"whole","operator":"between","formula1":"1","formula2":"10"})");
  run("cell.set", R"({"cell":"C3","input":"50"})");
  ASSERT_TRUE(h.app.run_action("data.circleInvalid", core::json::JsonValue::object()).ok());
  run("view.pageBreakPreview", "{}");
  (void)paint();
  h.app.grid->page_breaks.wait();
  const std::vector<PaintedShape> shapes = paint();
  const view::RectF c3 = last->cell_rect(2, 2);
  // Sizes convert at 0.8 points per unit: 80 gives 64 and 25 gives 20. The checks are fatal, since
  // the radii expected below rest on these two numbers.
  ASSERT_NEAR(c3.width(), 64, 0.01);
  ASSERT_NEAR(c3.height(), 20, 0.01);
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  std::size_t strokes = 0;
  for (const PaintedShape& s : shapes) {
    if (s.kind != PaintedShape::Kind::Line || s.color != view::Rgba{216, 36, 36, 255}) continue;
    ++strokes;
    EXPECT_EQ(s.width, 2.0f);
    for (const view::PointF& q : s.points) {
      left = std::min(left, q.x);
      right = std::max(right, q.x);
      top = std::min(top, q.y);
      bottom = std::max(bottom, q.y);
    }
  }
  // The ring is made of many short lines. More than eight of them rules out a plain box, which
  // would reach the same four extremes.
  ASSERT_GT(strokes, 8u);
  // Radii 34 and 12 around the cell's centre.
  EXPECT_NEAR(left, c3.left - 2, 0.05);
  // Half of 64 plus 2 gives the radius 34, and half of 20 plus 2 gives 12. The tolerance is wider
  // than elsewhere because the ring is measured at the ends of its strokes.
  EXPECT_NEAR(right, c3.right + 2, 0.05);
  EXPECT_NEAR(top, c3.top - 2, 0.05);
  EXPECT_NEAR(bottom, c3.bottom + 2, 0.05);

  const grid::PageList pages = grid::lay_out_page_boxes(*h.app.engine.active_document()->workbook, 0);
  // With a single page, its range is the whole printed area, so the same rectangle serves for the
  // page's outline and for the border.
  ASSERT_EQ(pages.pages.size(), 1u);
  const view::RectF area = last->range_rect(pages.pages.front().range);
  const view::Rgba blue{46, 111, 216, 255};
  std::size_t dashes = 0;
  bool border_right = false, border_bottom = false;
  for (const PaintedShape& s : shapes) {
    if (s.color != blue) continue;
    // The outline's dashes are lines and the border's sides are filled rectangles, so the two can
    // share a colour and still be counted apart.
    if (s.kind == PaintedShape::Kind::Line && s.width == 2.0f) ++dashes;
    // The border: 3 points wide, wholly outside the area.
    if (s.kind == PaintedShape::Kind::Rect && std::abs(s.rect.left - area.right) < 0.01f &&
        std::abs(s.rect.width() - 3) < 0.01f)
      border_right = true;
    // The strip's top equals the area's bottom and it is 3 points high, so it covers none of the
    // area. The right side is tested the same way.
    if (s.kind == PaintedShape::Kind::Rect && std::abs(s.rect.top - area.bottom) < 0.01f &&
        std::abs(s.rect.height() - 3) < 0.01f)
      border_bottom = true;
  }
  // An undashed outline would take four lines, one a side, so more than four shows the dashes.
  EXPECT_GT(dashes, 4u) << "the page's outline is dashed";
  EXPECT_TRUE(border_right);
  EXPECT_TRUE(border_bottom);
}

// Headers: a column's header once when the frozen rows' pane and the
// scrolled pane share its left edge; no header nodes with the headings
// hidden, the cells' nodes still there; the vertical track below frozen rows.
TEST_F(GridPaintRules, HeadersOncePerColumnAndNoneWhenHidden) {
  run("cell.set", R"({"cell":"B5","input":"kept"})");
  // Freezing at A4 holds rows 1 to 3 and no columns. B5 then lies in the scrolled part, so its
  // node is tested there.
  run("view.freezePanes", R"({"cell":"A4"})");
  // The nodes are built during a paint and only when asked for, so this has to be set before the
  // first one.
  h.app.grid->build_accessibility = true;
  const std::vector<PaintedShape> frozen = paint();
  for (const char* letter : {"A", "B", "C"}) {
    // Exactly one is asked for: two would mean that each pane painted its own copy of the label
    // over the other.
    EXPECT_EQ(std::count_if(frozen.begin(), frozen.end(), [&](const PaintedShape& s) {
                return s.kind == PaintedShape::Kind::Text && s.text == letter;
              }), 1) << letter;
  }
  // The vertical bar's track, beside the scrolled rows only.
  const GridViewport& v = *last;
  // The track is told from other rectangles of its grey by starting at or beyond the right edge of
  // the sheet's view.
  const auto track = std::find_if(frozen.begin(), frozen.end(), [&](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Rect && s.color == view::Rgba{243, 243, 243, 255} &&
           s.rect.left >= v.view_rect.right - 0.01f;
  });
  ASSERT_NE(track, frozen.end());
  // The frozen rows do not scroll, so the track begins below them and ends with the cells.
  EXPECT_NEAR(track->rect.top, v.cells_rect.top + v.frozen_height, 0.01);
  EXPECT_NEAR(track->rect.bottom, v.cells_rect.bottom, 0.01);
  // Reads the node list anew on each call, because every paint may rebuild it; a copy taken before
  // the headings were hidden would still hold the headers.
  auto kinds = [&](grid::AccessNode::Kind kind) {
    const std::vector<grid::AccessNode>& nodes = h.app.grid->access.nodes;
    return std::count_if(nodes.begin(), nodes.end(), [&](const grid::AccessNode& n) { return n.kind == kind; });
  };
  EXPECT_GT(kinds(grid::AccessNode::Kind::ColumnHeader), 0);
  EXPECT_GT(kinds(grid::AccessNode::Kind::RowHeader), 0);
  run("view.headings", R"({"on":false})");
  const std::vector<PaintedShape> hidden = paint();
  EXPECT_FALSE(drawn(hidden, "B"));
  EXPECT_EQ(kinds(grid::AccessNode::Kind::ColumnHeader), 0);
  EXPECT_EQ(kinds(grid::AccessNode::Kind::RowHeader), 0);
  const std::vector<grid::AccessNode>& nodes = h.app.grid->access.nodes;
  // A cell's node is labelled with its address and its text, and must survive the removal of the
  // header nodes.
  EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const grid::AccessNode& n) { return n.label == "B5: kept"; }));
}

}  // namespace
}  // namespace tabloom::gui
