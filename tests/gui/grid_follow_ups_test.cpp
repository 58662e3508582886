// What follows the grid's gestures and keys, driven without a window
// through the application's input: the options button after a fill drag
// and the refill its menu sends in place of the fill; the Format Painter
// applied by navigation keys; whole rows and columns pointed at by their
// headers while a formula is edited; touch pans, taps and pinches; the
// status bar counting a selection drag's cells before its release.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "grid_test_steps.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/grid/internal/grid_hits.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

view::RectF fu_cell(const Harness& h, std::string_view a1) {
  const core::CellRef c = core::CellRef::parse_a1(a1).value();
  return grid::current_viewport(sheet_view_parts_of(h.app))->cell_rect(c.row, c.col);
}

std::string fu_input(const Harness& h, std::string_view a1) {
  const core::CellRef c = core::CellRef::parse_a1(a1).value();
  return h.app.engine.active_document()->workbook->active()->input_text_at(c.row, c.col);
}

bool fu_bold(const Harness& h, std::string_view a1) {
  const core::CellRef c = core::CellRef::parse_a1(a1).value();
  const model::Workbook& wb = *h.app.engine.active_document()->workbook;
  return wb.styles.get(wb.active()->style_at(c.row, c.col)).font.bold;
}

std::string fu_last(const Harness& h) {
  const engine::JournalEntry& e = h.app.engine.journal.back();
  return e.id + " " + core::json::to_string(e.args);
}

void fu_click(Harness& h, float x, float y, Modifiers m = {}) {
  h.app.control.injected_input.push_back({InputEvent::moved(x, y),
                                          InputEvent::button_event(x, y, PointerButton::Primary, true, m),
                                          InputEvent::button_event(x, y, PointerButton::Primary, false, m)});
  h.frame();
}

void fu_drag(Harness& h, view::PointF from, view::PointF to, bool release = true) {
  h.app.control.injected_input.push_back({InputEvent::moved(from.x, from.y)});
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(from.x, from.y, PointerButton::Primary, true, {})});
  for (int i = 1; i <= 6; ++i) {
    const float f = static_cast<float>(i) / 6.0f;
    h.app.control.injected_input.push_back(
        {InputEvent::moved(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f)});
  }
  if (release)
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(to.x, to.y, PointerButton::Primary, false, {})});
  h.frames(9);
}

void fu_key(Harness& h, Key k, Modifiers m = {}) {
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(k, true, m), InputEvent::key_event(k, false, m)});
  h.frame();
}

// A1:A2 (1, 2; A1 bold) filled down to A10 with the fill handle.
void fu_fill_a10(Harness& h) {
  test::run_command_ok(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  test::run_command_ok(h, "home.bold", R"({"range":"A1","on":true})");
  test::run_command_ok(h, "selection.set", R"({"range":"A1:A2"})");
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF handle = grid::input::fill_handle_rect(v, core::RangeRef::parse_a1("A1:A2").value());
  const view::RectF a10 = fu_cell(h, "A10");
  fu_drag(h, {(handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2}, {a10.left + 10, a10.top + a10.height() / 2});
  ASSERT_EQ(fu_input(h, "A10"), "10");
}

view::RectF fu_fill_button(const Harness& h) {
  const std::optional<view::RectF> b = grid::popups::auto_fill_button_rect(
      *grid::current_viewport(sheet_view_parts_of(h.app)), h.app.grid->popups.auto_fill->target);
  EXPECT_TRUE(b.has_value());
  return b.value_or(view::RectF{});
}

void fu_choose_fill(Harness& h, std::string_view label) {
  const view::RectF b = fu_fill_button(h);
  if (!h.app.grid->popups.auto_fill->menu_open) fu_click(h, b.left + 5, b.top + 5);
  ASSERT_TRUE(h.app.grid->popups.auto_fill->menu_open);
  const view::RectF menu =
      grid::popups::auto_fill_menu_rect(b, grid::current_viewport(sheet_view_parts_of(h.app))->cells_rect);
  const std::vector<view::RectF> rows = grid::popups::auto_fill_entry_rects(menu);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (grid::popups::auto_fill_choices()[i].label == label) {
      fu_click(h, rows[i].left + 20, (rows[i].top + rows[i].bottom) / 2);
      return;
    }
  }
  ADD_FAILURE() << "no entry " << label;
}

TEST(AutoFillOptions, TheButtonSitsPastTheFilledCornerAndItsMenuOpensAndCloses) {
  Harness h;
  fu_fill_a10(h);
  ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
  EXPECT_EQ(h.app.grid->popups.auto_fill->source.to_a1(), "A1:A2");
  EXPECT_EQ(h.app.grid->popups.auto_fill->target.to_a1(), "A1:A10");
  const view::RectF a10 = fu_cell(h, "A10");
  const view::RectF b = fu_fill_button(h);
  EXPECT_FLOAT_EQ(b.left, a10.right + 2);
  EXPECT_FLOAT_EQ(b.top, a10.bottom + 2);
  EXPECT_FLOAT_EQ(b.width(), 24);
  EXPECT_FLOAT_EQ(b.height(), 22);
  // Two clicks open and close the menu and send nothing.
  const std::size_t journal = h.app.engine.journal.size();
  fu_click(h, b.left + 5, b.top + 5);
  EXPECT_TRUE(h.app.grid->popups.auto_fill->menu_open);
  fu_click(h, b.left + 5, b.top + 5);
  EXPECT_FALSE(h.app.grid->popups.auto_fill->menu_open);
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  // Escape and a press elsewhere leave a closed menu's button; with the
  // menu open, a press outside it closes both.
  fu_key(h, Key::Escape);
  ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
  fu_click(h, b.left + 5, b.top + 5);
  fu_key(h, Key::Escape);
  EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());
}

TEST(AutoFillOptions, TheOpenMenuTakesTheArrowsAndEnter) {
  Harness h;
  fu_fill_a10(h);
  const view::RectF b = fu_fill_button(h);
  fu_click(h, b.left + 5, b.top + 5);
  // Up from nothing is the last entry; Down twice wraps round to the first, then the second.
  fu_key(h, Key::ArrowUp);
  EXPECT_EQ(h.app.grid->popups.auto_fill->highlighted, 3u);
  fu_key(h, Key::ArrowDown);
  fu_key(h, Key::ArrowDown);
  EXPECT_EQ(h.app.grid->popups.auto_fill->highlighted, 1u);
  // The selection stayed: the arrows were the menu's.
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "A1:A10");
  fu_key(h, Key::ArrowUp);
  fu_key(h, Key::Enter);
  EXPECT_EQ(fu_last(h), R"(edit.autoFill {"mode":"copy","source":"A1:A2","target":"A1:A10"})");
  EXPECT_EQ(fu_input(h, "A4"), "2");
  EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());
}

TEST(AutoFillOptions, ItGoesWithTheSelectionAndHidesWhileScrolledAway) {
  Harness h;
  fu_fill_a10(h);
  // Scrolled far down: not drawn, still kept; back: drawn again.
  h.app.active_sheet_scroll_mut() = {0.0f, 2000.0f};
  h.frame();
  EXPECT_FALSE(grid::popups::auto_fill_button_rect(*grid::current_viewport(sheet_view_parts_of(h.app)),
                                                   h.app.grid->popups.auto_fill->target));
  ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
  h.app.active_sheet_scroll_mut() = {0.0f, 0.0f};
  h.frame();
  EXPECT_TRUE(grid::popups::auto_fill_button_rect(*grid::current_viewport(sheet_view_parts_of(h.app)),
                                                  h.app.grid->popups.auto_fill->target));
  // Another cell selected: gone.
  const view::RectF c3 = fu_cell(h, "C3");
  fu_click(h, c3.left + 10, c3.top + 5);
  EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());
  // So too after a switch of sheets.
  fu_fill_a10(h);
  ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
  test::run_command_ok(h, "home.insertSheet", "{}");
  h.frame();
  EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());
}

TEST(AutoFillOptions, EachChoiceRefillsInPlaceOfTheFillAsOneUndoStep) {
  struct ChoiceCase {
    std::string_view label;
    std::string_view mode;
    std::string a3;  // what A3 holds after the choice
    bool a3_bold;
  };
  const ChoiceCase cases[] = {
      {"Copy Cells", "copy", "1", true},
      {"Fill Series", "explicitSeries", "3", true},
      {"Fill Formatting Only", "formats", "", true},
      {"Fill Without Formatting", "seriesNoFormats", "3", false},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    Harness h;
    const std::size_t undo_before = h.app.engine.active_document()->undo.size();
    fu_fill_a10(h);
    EXPECT_TRUE(fu_bold(h, "A3"));  // the fill drag copied A1's bold
    const std::size_t undo_after_fill = h.app.engine.active_document()->undo.size();
    fu_choose_fill(h, c.label);
    EXPECT_EQ(fu_last(h), R"(edit.autoFill {"mode":")" + std::string(c.mode) + R"(","source":"A1:A2","target":"A1:A10"})");
    EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());
    EXPECT_EQ(fu_input(h, "A3"), c.a3);
    EXPECT_EQ(fu_bold(h, "A3"), c.a3_bold);
    EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_after_fill);
    // One undo takes the sheet back to before the fill.
    test::run_command_ok(h, "edit.undo", "{}");
    EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before + 2);  // the values and the bold
    EXPECT_EQ(fu_input(h, "A3"), "");
    EXPECT_FALSE(fu_bold(h, "A3"));
  }
}

TEST(AutoFillOptions, TheMenuOpensAboveAtTheBottomAndStaysInsideTheCells) {
  const view::RectF cells{100, 50, 700, 450};
  // Room below: under the button.
  view::RectF m = grid::popups::auto_fill_menu_rect(view::RectF{200, 100, 224, 122}, cells);
  EXPECT_FLOAT_EQ(m.top, 124);
  EXPECT_FLOAT_EQ(m.left, 200);
  // At the bottom: above it.
  m = grid::popups::auto_fill_menu_rect(view::RectF{200, 400, 224, 422}, cells);
  EXPECT_FLOAT_EQ(m.bottom, 398);
  // Near the right edge: pulled back inside.
  m = grid::popups::auto_fill_menu_rect(view::RectF{676, 100, 700, 122}, cells);
  EXPECT_FLOAT_EQ(m.right, 700);
  // A mirrored sheet's menu hangs leftwards from the button.
  m = grid::popups::auto_fill_menu_rect(view::RectF{400, 100, 424, 122}, cells, true);
  EXPECT_FLOAT_EQ(m.right, 424);
}

TEST(FormatPainterByKeys, NavigationKeysPaintWhereTheSelectionGoes) {
  Harness h;
  test::run_command_ok(h, "home.bold", R"({"range":"A1","on":true})");
  test::run_command_ok(h, "selection.set", R"({"cell":"A1"})");
  test::run_command_ok(h, "edit.formatPainter", R"({"sticky":true})");
  h.frame();
  const std::size_t journal = h.app.engine.journal.size();
  fu_key(h, Key::ArrowDown);
  EXPECT_EQ(fu_last(h), R"(edit.formatPainter {"apply":"A2"})");
  EXPECT_TRUE(fu_bold(h, "A2"));
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "A2");
  fu_key(h, Key::ArrowDown, Modifiers{false, false, true, false, false});
  EXPECT_EQ(fu_last(h), R"(edit.formatPainter {"apply":"A2:A3"})");
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "A2:A3");
  EXPECT_EQ(h.app.engine.active_document()->selection.anchor.to_a1(), "A2");
  // Up at the top row moves nothing and paints nothing; nor does a sheet switch.
  test::run_command_ok(h, "selection.set", R"({"cell":"B1"})");
  const std::size_t after_set = h.app.engine.journal.size();
  fu_key(h, Key::ArrowUp);
  EXPECT_EQ(h.app.engine.journal.size(), after_set + 1);  // the move only
  test::run_command_ok(h, "home.insertSheet", "{}");
  test::run_command_ok(h, "sheet.activate", R"({"sheet":0})");
  const std::size_t before_switch = h.app.engine.journal.size();
  fu_key(h, Key::PageDown, Modifiers{false, true, false, false, true});
  EXPECT_EQ(h.app.engine.journal.size(), before_switch + 1);  // sheet.next only
  test::run_command_ok(h, "sheet.activate", R"({"sheet":0})");
  // A whole column A to A:B is more than 2,000,000 cells: a message, no paint.
  test::run_command_ok(h, "selection.set", R"({"range":"A:A","active":"A1"})");
  const std::size_t before_wide = h.app.engine.journal.size();
  fu_key(h, Key::ArrowRight, Modifiers{false, false, true, false, false});
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Format Painter cannot apply to more than 2,000,000 cells.");
  EXPECT_EQ(h.app.engine.journal.size(), before_wide + 1);
  EXPECT_GT(h.app.engine.journal.size(), journal);
  // Not armed: keys paint nothing.
  h.app.messages.message_box.reset();
  fu_key(h, Key::Escape);
  EXPECT_FALSE(h.app.engine.format_painter.has_value());
  const std::size_t disarmed = h.app.engine.journal.size();
  fu_key(h, Key::ArrowDown);
  EXPECT_EQ(h.app.engine.journal.size(), disarmed + 1);
}

TEST(HeaderPointing, HeadersPutWholeLinesIntoAFormula) {
  Harness h;
  test::run_command_ok(h, "selection.set", R"({"cell":"E2"})");
  h.frame();
  h.app.begin_cell_edit(std::string("=SUM("), false);
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF b1 = fu_cell(h, "B1"), d1 = fu_cell(h, "D1"), a3 = fu_cell(h, "A3"), a5 = fu_cell(h, "A5");
  const float column_band = (v.column_header_top() + v.cells_rect.top) / 2;
  const float row_band = (v.row_header_left() + v.cells_rect.left) / 2;
  // A column header, then dragged across to D.
  fu_drag(h, {b1.left + 10, column_band}, {d1.left + 10, column_band});
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(B:D");
  // A row header replaces it; Shift stretches it.
  fu_click(h, row_band, a3.top + 5);
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(3:3");
  fu_click(h, row_band, a5.top + 5, Modifiers{false, false, true, false, false});
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(3:5");
  // Nothing was selected or committed on the way.
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "E2");
  EXPECT_EQ(fu_input(h, "E2"), "");
}

void fu_touch(Harness& h, std::vector<std::pair<view::PointF, view::PointF>> fingers, int steps = 6) {
  using Phase = InputEvent::TouchPhase;
  InputBatch down;
  for (std::size_t i = 0; i < fingers.size(); ++i) {
    down.push_back(InputEvent::touch_event(Phase::Down, static_cast<std::int64_t>(i), fingers[i].first.x, fingers[i].first.y));
  }
  h.app.control.injected_input.push_back(down);
  for (int s = 1; s <= steps; ++s) {
    const float f = static_cast<float>(s) / static_cast<float>(steps);
    InputBatch moved;
    for (std::size_t i = 0; i < fingers.size(); ++i) {
      const auto& [a, b] = fingers[i];
      moved.push_back(InputEvent::touch_event(Phase::Move, static_cast<std::int64_t>(i), a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f));
    }
    h.app.control.injected_input.push_back(moved);
  }
  InputBatch up;
  for (std::size_t i = 0; i < fingers.size(); ++i) {
    up.push_back(InputEvent::touch_event(Phase::Up, static_cast<std::int64_t>(i), fingers[i].second.x, fingers[i].second.y));
  }
  h.app.control.injected_input.push_back(up);
  h.frames(steps + 4);
}

TEST(TouchOnTheSheet, AFingerPansTwoPinchAndATapSelects) {
  Harness h;
  h.app.ui_state.animations = false;
  h.frame();
  const view::RectF c = grid::current_viewport(sheet_view_parts_of(h.app))->cells_rect;
  const std::size_t journal = h.app.engine.journal.size();
  // Up and left by 200 and 150 points at zoom 1: the sheet scrolls by as much.
  const float zoom = grid::current_viewport(sheet_view_parts_of(h.app))->zoom;
  fu_touch(h, {{{c.left + 400, c.top + 300}, {c.left + 200, c.top + 150}}});
  EXPECT_NEAR(h.app.active_sheet_scroll_mut().first, 200 / zoom, 0.5f);
  EXPECT_NEAR(h.app.active_sheet_scroll_mut().second, 150 / zoom, 0.5f);
  EXPECT_EQ(h.app.engine.journal.size(), journal);  // a pan sends nothing
  // Back past the start: held at the sheet's top-left.
  fu_touch(h, {{{c.left + 100, c.top + 100}, {c.left + 500, c.top + 400}}});
  EXPECT_EQ(h.app.active_sheet_scroll_mut(), std::make_pair(0.0, 0.0));
  // Two fingers spread apart: one zoom, sent once the fingers are lifted.
  fu_touch(h, {{{c.left + 300, c.top + 200}, {c.left + 200, c.top + 200}}, {{c.left + 340, c.top + 200}, {c.left + 440, c.top + 200}}});
  EXPECT_TRUE(h.app.grid->zoom.target.has_value());
  // The window's frames carry the zoom to its level (no animation here).
  for (int i = 0; i < 3; ++i) (void)grid::update_sheet_view(grid_parts_of(h.app), h.now += 20);
  std::vector<std::string> zooms;
  for (std::size_t i = journal; i < h.app.engine.journal.size(); ++i) {
    const engine::JournalEntry& e = h.app.engine.journal[i];
    if (e.id == "view.zoom") zooms.push_back(core::json::to_string(e.args));
  }
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_GT(h.app.engine.active_document()->workbook->active()->zoom, 100);
  EXPECT_EQ(h.app.active_sheet_scroll_mut(), std::make_pair(0.0, 0.0));  // a pinch does not pan
  // A finger lifted where it went down is a click.
  const view::RectF c4 = fu_cell(h, "C4");
  fu_touch(h, {{{c4.left + 5, c4.top + 5}, {c4.left + 6, c4.top + 6}}}, 1);
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "C4");
}

// While two fingers pinch, the view shows the zoom their spread makes and
// the sheet's zoom stays; lifting them sends the one `view.zoom`, and a
// pinch let go where it began sends none.
TEST(TouchOnTheSheet, APinchShowsItsZoomLiveAndSendsOneZoomAtTheRelease) {
  using Phase = InputEvent::TouchPhase;
  Harness h;
  h.app.ui_state.animations = false;
  h.frame();
  const view::RectF c = grid::current_viewport(sheet_view_parts_of(h.app))->cells_rect;
  const float x = c.left + 300, y = c.top + 200;
  const std::size_t journal = h.app.engine.journal.size();
  auto zooms_sent = [&] {
    std::vector<std::string> out;
    for (std::size_t i = journal; i < h.app.engine.journal.size(); ++i)
      if (h.app.engine.journal[i].id == "view.zoom") out.push_back(core::json::to_string(h.app.engine.journal[i].args));
    return out;
  };
  auto fingers_at = [&](Phase phase, float half_spread) {
    h.app.control.injected_input.push_back({InputEvent::touch_event(phase, 0, x - half_spread, y),
                                            InputEvent::touch_event(phase, 1, x + half_spread, y)});
    h.frames(2);
  };
  auto shown_scale = [&] { return grid::current_viewport(sheet_view_parts_of(h.app))->scale; };
  const float base = shown_scale();
  fingers_at(Phase::Down, 50);
  // Spread to one and a half times: the view at 150 %, nothing sent.
  const struct {
    float half_spread;
    float percent;
  } steps[] = {{60, 120}, {75, 150}, {40, 80}, {250, 400}, {75, 150}};
  for (const auto& s : steps) {
    fingers_at(Phase::Move, s.half_spread);
    EXPECT_NEAR(shown_scale() / base, s.percent / 100.0f, 0.011f) << s.half_spread;
    EXPECT_TRUE(zooms_sent().empty());
    EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 100);
  }
  fingers_at(Phase::Up, 75);
  for (int i = 0; i < 3; ++i) (void)grid::update_sheet_view(grid_parts_of(h.app), h.now += 20);
  h.frames(2);
  ASSERT_EQ(zooms_sent().size(), 1u);
  const std::uint16_t level = h.app.engine.active_document()->workbook->active()->zoom;
  EXPECT_EQ(level, 140);  // 1.5 is two ladder steps of the pinch's 1.25: 100, 120, 140
  EXPECT_NEAR(shown_scale() / base, 1.4f, 0.011f);
  // Out and back in to where it began: shown live, nothing sent at the release.
  fingers_at(Phase::Down, 50);
  fingers_at(Phase::Move, 80);
  EXPECT_GT(shown_scale() / base, 1.4f * 1.5f);
  fingers_at(Phase::Move, 50);
  fingers_at(Phase::Up, 50);
  for (int i = 0; i < 3; ++i) (void)grid::update_sheet_view(grid_parts_of(h.app), h.now += 20);
  h.frames(2);
  EXPECT_EQ(zooms_sent().size(), 1u);
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, level);
  EXPECT_NEAR(shown_scale() / base, 1.4f, 0.011f);
}

TEST(TouchOnTheSheet, AMirroredSheetPansTheOtherWayAcross) {
  Harness h;
  test::run_command_ok(h, "view.rightToLeft", R"({"on":true})");
  h.frame();
  ASSERT_TRUE(h.app.engine.active_document()->workbook->active()->right_to_left);
  const view::RectF c = grid::current_viewport(sheet_view_parts_of(h.app))->cells_rect;
  const float zoom = grid::current_viewport(sheet_view_parts_of(h.app))->zoom;
  fu_touch(h, {{{c.left + 200, c.top + 300}, {c.left + 400, c.top + 300}}});
  EXPECT_NEAR(h.app.active_sheet_scroll_mut().first, 200 / zoom, 0.5f);
}

TEST(ReferencePicks, HeadersAndArrowsFeedTheWaitingField) {
  Harness h;
  h.frame();
  h.app.run_command("dataTable", JsonValue::object());
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_TRUE(begin_reference_edit(h.app.engine, *h.app.dialog, "rowInput"));
  h.app.dialog->window_area = std::array<float, 4>{1100, 600, 300, 200};
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const float column_band = (v.column_header_top() + v.cells_rect.top) / 2;
  const float row_band = (v.row_header_left() + v.cells_rect.left) / 2;
  auto field = [&h] {
    offer_grid_selection(h.app.engine, *h.app.dialog);
    const JsonValue* value = h.app.dialog->values.find("rowInput");
    return value != nullptr && value->is_string() ? value->as_string() : std::string();
  };
  // A column header dragged across to D: the field holds the columns.
  const view::RectF b1 = fu_cell(h, "B1"), d1 = fu_cell(h, "D1"), a3 = fu_cell(h, "A3");
  fu_drag(h, {b1.left + 10, column_band}, {d1.left + 10, column_band + 200});
  EXPECT_EQ(field(), "B:D");
  fu_click(h, row_band, a3.top + 5);
  EXPECT_EQ(field(), "3:3");
  // With the field's bar collapsed, arrows move the selection and the field follows.
  fu_click(h, fu_cell(h, "C5").left + 5, fu_cell(h, "C5").top + 5);
  EXPECT_EQ(field(), "C5");
  h.app.dialog->pick.collapsed = "rowInput";
  fu_key(h, Key::ArrowDown);
  EXPECT_EQ(field(), "C6");
  fu_key(h, Key::ArrowRight, Modifiers{false, false, true, false, false});
  EXPECT_EQ(field(), "C6:D6");
  // Without the collapsed bar the arrows are the dialog's.
  h.app.dialog->pick.collapsed.reset();
  fu_key(h, Key::ArrowDown);
  EXPECT_EQ(field(), "C6:D6");
}

TEST(MirroredPopups, MenusHangLeftwardsFromThePointAndStayOnScreen) {
  Harness h;
  h.app.display.window_size = {1440, 900};
  h.frame();
  auto menu_at = [&h](float x, float y) {
    h.app.control.injected_input.push_back(
        {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Secondary, true, {}),
         InputEvent::button_event(x, y, PointerButton::Secondary, false, {})});
    h.frame();
    const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(popup_scene_of(h.app));
    EXPECT_TRUE(layout.has_value());
    grid::popups::close_popup(popup_parts_of(h.app));
    return layout ? layout->frame : view::RectF{};
  };
  const view::RectF c = grid::current_viewport(sheet_view_parts_of(h.app))->cells_rect;
  // Left to right: from the point rightwards.
  view::RectF f = menu_at(c.left + 600, c.top + 40);
  EXPECT_FLOAT_EQ(f.left, c.left + 600);
  test::run_command_ok(h, "view.rightToLeft", R"({"on":true})");
  h.frame();
  f = menu_at(c.left + 600, c.top + 40);
  EXPECT_FLOAT_EQ(f.right, c.left + 600);
  // Near the window's left edge the menu is pulled back inside it.
  f = menu_at(c.left + 30, c.top + 40);
  EXPECT_FLOAT_EQ(f.left, 0.0f);
  EXPECT_GT(f.right, c.left + 30);
  // Near the bottom, where it does not fit below the point, it opens above it.
  f = menu_at(c.left + 600, c.bottom - 5);
  EXPECT_FLOAT_EQ(f.bottom, c.bottom - 5);
  EXPECT_GE(f.top, 0.0f);
  // In a window too low for either side it moves up just enough to end inside the window.
  const float tall = f.height();
  h.app.display.window_size = {1440, tall * 1.5f};
  f = menu_at(c.left + 600, tall * 0.75f);
  EXPECT_LE(f.bottom, tall * 1.5f);
  EXPECT_GT(f.bottom, tall * 1.5f - 4.0f);
  EXPECT_LT(f.top, tall * 0.75f);
}

TEST(StatusBarDuringADrag, ItCountsThePendingCellsWithoutAnEngineCommand) {
  Harness h;
  test::run_command_ok(h, "range.setValues", R"({"range":"B2:B4","values":[[1],[2],[4]]})");
  test::run_command_ok(h, "selection.set", R"({"cell":"A1"})");
  h.frame();
  const view::RectF b2 = fu_cell(h, "B2"), b4 = fu_cell(h, "B4");
  fu_drag(h, {b2.left + 10, b2.top + 5}, {b4.left + 10, b4.top + 5}, false);
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  std::vector<std::string> shown;
  for (const StatItem& s : status_stat_items_of(status_bar_parts_of(h.app))) shown.push_back(s.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"Average: 2.3333333333", "Count: 3", "Sum: 7"}));
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "A1");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(b4.left + 10, b4.top + 5, PointerButton::Primary, false, {})});
  h.frame();
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "B2:B4");
}

}  // namespace
}  // namespace tabloom::gui
