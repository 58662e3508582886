// The grid's pointer gestures and keys, driven without a window through the
// application's input: each gesture ends in exactly its command with its
// parameters (read from the engine's journal), one undo step for the
// undoable ones, nothing while the pointer moves; the hit tolerances; the
// double-click time edge; the key table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "grid_test_steps.h"
#include "gui/app/internal/app.h"
#include "gui/grid/input/internal/drag_preview.h"
#include "gui/grid/input/internal/key_table.h"
#include "gui/grid/internal/grid_hits.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/grid_input.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "gui/widgets/internal/interface_palette.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

void gesture_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

grid::GridViewport gesture_viewport(const Harness& h) {
  std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(h.app));
  EXPECT_TRUE(v.has_value());
  return *v;
}

view::RectF gesture_cell(const Harness& h, std::string_view a1) {
  const core::CellRef c = core::CellRef::parse_a1(a1).value();
  return gesture_viewport(h).cell_rect(c.row, c.col);
}
view::PointF gesture_centre(const Harness& h, std::string_view a1) {
  const view::RectF r = gesture_cell(h, a1);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The journal's entries from `from` on, as "id params" texts.
std::vector<std::string> gesture_journal_since(const Harness& h, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < h.app.engine.journal.size(); ++i) {
    const engine::JournalEntry& e = h.app.engine.journal[i];
    out.push_back(e.id + " " + core::json::to_string(e.args));
  }
  return out;
}

std::string gesture_input_at(const Harness& h, std::string_view a1) {
  const core::CellRef c = core::CellRef::parse_a1(a1).value();
  return h.app.engine.active_document()->workbook->active()->input_text_at(c.row, c.col);
}

std::size_t gesture_undo_count(const Harness& h) { return h.app.engine.active_document()->undo.size(); }

Modifiers gesture_mods(bool shift, bool ctrl) { return Modifiers{false, ctrl, shift, false, ctrl}; }

// A press at `from`, moves in steps to `to`, the release there; the journal
// after each step but the release is checked to be unchanged.
void gesture_drag(Harness& h, view::PointF from, view::PointF to, Modifiers mods = {}, bool* quiet_mid_drag = nullptr) {
  const bool quiet = test::drag_in_six_steps(h, from, to, mods);
  if (quiet_mid_drag != nullptr) *quiet_mid_drag = quiet;
}

void gesture_click(Harness& h, view::PointF at, Modifiers mods = {}) {
  h.app.control.injected_input.push_back(
      {InputEvent::moved(at.x, at.y),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, mods),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, mods)});
  h.frame();
}

struct GestureCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> setup;  // commands run first
  // Where the drag starts and ends, from the viewport.
  std::function<std::pair<view::PointF, view::PointF>(const grid::GridViewport&)> path;
  Modifiers mods;
  std::string expected;  // the one journal entry the gesture leaves
  std::size_t undo_steps = 1;
};

TEST(GridGestures, EachGestureSendsExactlyItsCommandAtTheRelease) {
  auto cell_centre = [](const grid::GridViewport& v, std::uint32_t row, std::uint32_t col) {
    const view::RectF r = v.cell_rect(row, col);
    return view::PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  auto column_edge = [](const grid::GridViewport& v, std::uint32_t col) {
    return v.column_left(col) + v.tables().geometry.column_width(col) * v.zoom;
  };
  auto header_y = [](const grid::GridViewport& v) { return v.cells_rect.top - v.column_header_height / 2; };
  auto row_header_x = [](const grid::GridViewport& v) { return v.cells_rect.left - v.row_header_width / 2; };
  const std::vector<GestureCase> cases = {
      {"column resize at zoom 0.8 widens by 37.5 sheet units",
       {},
       [&](const grid::GridViewport& v) {
         const float x = column_edge(v, 1);
         return std::make_pair(view::PointF{x + 1, header_y(v)}, view::PointF{x + 31, header_y(v)});
       },
       {},
       R"(home.columnWidth {"cols":"B:B","width":102})"},
      {"resize of a column inside selected whole columns resizes them all",
       {{"selection.set", R"({"range":"B:D"})"}},
       [&](const grid::GridViewport& v) {
         const float x = column_edge(v, 2);
         return std::make_pair(view::PointF{x, header_y(v)}, view::PointF{x - 16, header_y(v)});
       },
       {},
       R"(home.columnWidth {"cols":"B:D","width":44})"},
      {"row resize never below zero",
       {},
       [&](const grid::GridViewport& v) {
         const float y = v.row_top(2) + v.tables().geometry.row_height(2) * v.zoom;
         return std::make_pair(view::PointF{row_header_x(v), y + 2}, view::PointF{row_header_x(v), y - 80});
       },
       {},
       R"(home.rowHeight {"height":0,"rows":"3:3"})"},
      {"fill drag sideways extends the columns",
       {{"range.setValues", R"({"range":"B2:C3","values":[[1,2],[3,4]]})"}, {"selection.set", R"({"range":"B2:C3"})"}},
       [&](const grid::GridViewport& v) {
         const view::RectF r = v.range_rect(core::RangeRef::parse_a1("B2:C3").value());
         return std::make_pair(view::PointF{r.right + 1, r.bottom + 1}, cell_centre(v, 3, 4));
       },
       {},
       R"(edit.autoFill {"mode":"series","source":"B2:C3","target":"B2:E3"})"},
      {"fill drag on a diagonal tie extends the rows; Ctrl at the release alternates",
       {{"range.setValues", R"({"range":"B2:C3","values":[[1,2],[3,4]]})"}, {"selection.set", R"({"range":"B2:C3"})"}},
       [&](const grid::GridViewport& v) {
         const view::RectF r = v.range_rect(core::RangeRef::parse_a1("B2:C3").value());
         return std::make_pair(view::PointF{r.right - 1, r.bottom - 1}, cell_centre(v, 3, 3));
       },
       gesture_mods(false, true),
       R"(edit.autoFill {"mode":"alternate","source":"B2:C3","target":"B2:C4"})"},
      {"fill drag upward",
       {{"range.setValues", R"({"range":"B5:B6","values":[[1],[2]]})"}, {"selection.set", R"({"range":"B5:B6"})"}},
       [&](const grid::GridViewport& v) {
         const view::RectF r = v.range_rect(core::RangeRef::parse_a1("B5:B6").value());
         return std::make_pair(view::PointF{r.right, r.bottom}, cell_centre(v, 1, 1));
       },
       {},
       R"(edit.autoFill {"mode":"series","source":"B5:B6","target":"B2:B6"})"},
      {"cells moved by their border are one move command",
       {{"range.setValues", R"({"range":"B2:C3","values":[[1,2],[3,4]]})"}, {"selection.set", R"({"range":"B2:C3"})"}},
       [&](const grid::GridViewport& v) {
         const view::RectF r = v.range_rect(core::RangeRef::parse_a1("B2:C3").value());
         const float y = (r.top + r.bottom) / 2;
         const float x = r.left - 1;
         return std::make_pair(view::PointF{x, y}, view::PointF{x + 2 * v.tables().geometry.column_width(1) * v.zoom, y + 3 * 20 * v.zoom});
       },
       {},
       R"(edit.moveCells {"range":"B2:C3","to":"D5"})"},
      {"selected columns dragged by their header move",
       {{"selection.set", R"({"range":"B:D"})"}},
       [&](const grid::GridViewport& v) {
         const float left_half_f = v.column_left(5) + 5;
         return std::make_pair(view::PointF{cell_centre(v, 0, 2).x, header_y(v)}, view::PointF{left_half_f, header_y(v)});
       },
       {},
       R"(sheet.moveColumns {"before":5,"cols":"B:D"})"},
      {"the column freeze handle dragged into C's right half freezes A:C",
       {},
       [&](const grid::GridViewport& v) {
         const float top = v.column_header_top() + 2;
         return std::make_pair(view::PointF{v.cells_rect.left + 1, top}, view::PointF{column_edge(v, 2) - 5, top});
       },
       {},
       R"(view.freezePanes {"cell":"D1"})"},
      {"a selection drag is one selection at the release",
       {},
       [&](const grid::GridViewport& v) { return std::make_pair(cell_centre(v, 1, 1), cell_centre(v, 3, 3)); },
       {},
       R"(selection.set {"active":"B2","range":"B2:D4"})",
       0},
      {"a row header drag selects whole rows",
       {},
       [&](const grid::GridViewport& v) {
         return std::make_pair(view::PointF{row_header_x(v), cell_centre(v, 2, 0).y},
                               view::PointF{row_header_x(v), cell_centre(v, 6, 0).y});
       },
       {},
       R"(selection.set {"active":"A3","range":"3:7"})",
       0},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    for (const auto& [id, params] : c.setup) gesture_run(h, id, params);
    // The macro recorder is on: the gesture is one recorded step.
    gesture_run(h, "automate.recordActions", R"({"name":"Gesture"})");
    h.frame();
    const std::size_t journal = h.app.engine.journal.size();
    const std::size_t undo = gesture_undo_count(h);
    const std::uint64_t recorded = h.app.engine.recorded_steps;
    const auto [from, to] = c.path(gesture_viewport(h));
    bool quiet = false;
    gesture_drag(h, from, to, c.mods, &quiet);
    EXPECT_TRUE(quiet) << "a command ran before the release";
    EXPECT_EQ(gesture_journal_since(h, journal), std::vector<std::string>{c.expected});
    EXPECT_EQ(gesture_undo_count(h), undo + c.undo_steps);
    EXPECT_EQ(h.app.engine.recorded_steps, recorded + 1);
    EXPECT_FALSE(h.app.messages.message_box.has_value())
        << (h.app.messages.message_box ? h.app.messages.message_box->text : "");
  }
}

TEST(GridGestures, TwoResizeDragsAreTwoUndoSteps) {
  Harness h;
  h.frame();
  const grid::GridViewport v = gesture_viewport(h);
  const float x = v.column_left(1) + v.tables().geometry.column_width(1) * v.zoom;
  const float y = v.cells_rect.top - 5;
  gesture_drag(h, {x, y}, {x + 16, y});
  const float x2 = x + 16;
  gesture_drag(h, {x2, y}, {x2 + 16, y});
  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  EXPECT_FLOAT_EQ(sheet.col_width(1), 104.0f);
  EXPECT_EQ(gesture_undo_count(h), 2u);
  gesture_run(h, "edit.undo", "{}");
  EXPECT_FLOAT_EQ(h.app.engine.active_document()->workbook->active()->col_width(1), 84.0f);
  // A click on the edge, without moving, sends nothing.
  const std::size_t journal = h.app.engine.journal.size();
  const float edge = gesture_viewport(h).column_left(1) + 84.0f * v.zoom;
  h.now += 500;  // not the second press of a double-click on the edge
  gesture_click(h, {edge, y});
  EXPECT_EQ(gesture_journal_since(h, journal), std::vector<std::string>{});
}

TEST(GridGestures, ResizeShowsItsSizeWhileDragging) {
  Harness h;
  h.frame();
  const grid::GridViewport v = gesture_viewport(h);
  const float x = v.column_left(0) + v.tables().geometry.column_width(0) * v.zoom;
  const float y = v.cells_rect.top - 5;
  h.app.control.injected_input.push_back({InputEvent::button_event(x, y, PointerButton::Primary, true, {})});
  h.app.control.injected_input.push_back({InputEvent::moved(x - 200, y)});
  h.frames(2);
  ASSERT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.messages.toast->first, "Width: 0.00 (0 pixels)");
  h.app.control.injected_input.push_back({InputEvent::moved(x, y)});
  h.frame();
  EXPECT_EQ(h.app.messages.toast->first, "Width: 8.43 (64 pixels)");
  // In the interface's language.
  h.app.ui_state.language = "de";
  h.app.control.injected_input.push_back({InputEvent::moved(x + 16, y)});
  h.frame();
  EXPECT_EQ(h.app.messages.toast->first, "Breite: 11.29 (84 Pixel)");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(x + 16, y, PointerButton::Primary, false, {})});
  h.frame();
  // A row's height likewise.
  const float row_edge = v.row_top(0) + v.tables().geometry.row_height(0) * v.zoom;
  const float header_x = v.cells_rect.left - 5;
  h.now += 1000;
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(header_x, row_edge, PointerButton::Primary, true, {})});
  h.app.control.injected_input.push_back({InputEvent::moved(header_x, row_edge + 4)});
  h.frames(2);
  ASSERT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.messages.toast->first.rfind("H\xC3\xB6he: ", 0), 0u) << h.app.messages.toast->first;
  EXPECT_NE(h.app.messages.toast->first.find(" Pixel)"), std::string::npos);
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(header_x, row_edge + 4, PointerButton::Primary, false, {})});
  h.frame();
}

TEST(GridGestures, DoubleClickEdgeIs450Milliseconds) {
  for (const double gap : {449.0, 450.0}) {
    SCOPED_TRACE(gap);
    Harness h;
    h.frame();
    const view::PointF at = gesture_centre(h, "C3");
    gesture_click(h, at);
    h.now += gap - 20;  // the next frame adds 20
    gesture_click(h, at);
    EXPECT_EQ(h.app.editing.cell_editor.has_value(), gap < 450.0);
    EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "C3");
  }
  // A Shift-click is never the second click of a double-click.
  Harness h;
  h.frame();
  const view::PointF at = gesture_centre(h, "C3");
  gesture_click(h, at);
  gesture_click(h, at, gesture_mods(true, false));
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
}

TEST(GridGestures, DoubleClicksOnEdgesAndTheFillHandle) {
  Harness h;
  gesture_run(h, "range.setValues", R"({"range":"A1:A10","values":[[1],[2],[3],[4],[5],[6],[7],[8],[9],[10]]})");
  gesture_run(h, "cell.set", R"({"cell":"B1","input":"7"})");
  gesture_run(h, "selection.set", R"({"cell":"B1"})");
  h.frame();
  const grid::GridViewport v = gesture_viewport(h);
  const view::RectF b1 = v.cell_rect(0, 1);
  std::size_t journal = h.app.engine.journal.size();
  std::size_t undo = gesture_undo_count(h);
  const view::PointF handle{b1.right + 1, b1.bottom + 1};
  gesture_click(h, handle);
  h.now += 100;
  gesture_click(h, handle);
  EXPECT_EQ(gesture_journal_since(h, journal), std::vector<std::string>{R"(edit.autoFill {"source":"B1","target":"B1:B10"})"});
  EXPECT_EQ(gesture_input_at(h, "B10"), "7");
  EXPECT_EQ(gesture_input_at(h, "B11"), "");
  EXPECT_EQ(gesture_undo_count(h), undo + 1);
  journal = h.app.engine.journal.size();
  undo = gesture_undo_count(h);
  const float edge = v.column_left(2) + v.tables().geometry.column_width(2) * v.zoom;
  const view::PointF on_edge{edge - 2, v.cells_rect.top - 5};
  gesture_click(h, on_edge);
  gesture_click(h, on_edge);
  EXPECT_EQ(gesture_journal_since(h, journal), std::vector<std::string>{R"(home.autofitColumnWidth {"cols":"C:C"})"});
  EXPECT_EQ(gesture_undo_count(h), undo + 1);
}

struct KeyRowCase {
  Key key;
  Modifiers mods;
  std::string expected;  // the commands, "id params" joined by "; ", or what else happens
};

std::string key_outcome_text(const grid::input::KeyOutcome& out) {
  std::string text;
  for (const grid::input::GridCommand& c : out.commands) {
    if (!text.empty()) text += "; ";
    text += c.id + " " + core::json::to_string(c.params);
  }
  if (out.edit_content) text += text.empty() ? "edit" : "; edit";
  if (out.edit_with_text) text += (text.empty() ? "edit with \"" : "; edit with \"") + *out.edit_with_text + "\"";
  if (out.ribbon_shortcut) text += "ribbon";
  if (out.open_view) text += "open " + *out.open_view;
  if (!out.handled) text += "nothing";
  return text;
}

TEST(GridKeys, TheKeyTable) {
  grid::input::KeyContext ctx;
  ctx.rows_per_page = grid::input::rows_per_page(400.0f, 1.0f, 20.0f);
  ctx.frozen_rows = 2;
  ctx.frozen_columns = 1;
  ctx.active = core::CellRef{4, 3};
  int used_range_asked = 0;
  ctx.last_used = [&used_range_asked] {
    ++used_range_asked;
    return std::optional<core::CellRef>(core::CellRef{9, 5});
  };
  const Modifiers none{};
  const Modifiers shift = gesture_mods(true, false);
  const Modifiers ctrl = gesture_mods(false, true);
  const Modifiers alt{true, false, false, false, false};
  const std::vector<KeyRowCase> cases = {
      {Key::ArrowDown, shift, R"(selection.move {"dc":0,"dr":1,"extend":true})"},
      {Key::ArrowRight, ctrl, R"(selection.move {"dc":1,"dr":0,"jump":true})"},
      {Key::ArrowLeft, none, R"(selection.move {"dc":-1,"dr":0})"},
      {Key::PageDown, none, R"(selection.move {"dc":0,"dr":20})"},
      {Key::PageUp, shift, R"(selection.move {"dc":0,"dr":-20,"extend":true})"},
      {Key::PageDown, ctrl, "sheet.next {}"},
      {Key::PageUp, ctrl, "sheet.previous {}"},
      {Key::Home, none, R"(selection.set {"cell":"A5"})"},
      {Key::Home, ctrl, R"(selection.set {"cell":"B3"})"},
      {Key::End, ctrl, R"(selection.set {"cell":"F10"})"},
      {Key::Delete, none, "edit.clearContents {}"},
      {Key::Backspace, none, "edit.clearContents {}; edit with \"\""},
      {Key::Enter, none, R"(selection.move {"dc":0,"dr":1})"},
      {Key::Enter, shift, R"(selection.move {"dc":0,"dr":-1})"},
      {Key::Enter, alt, "edit"},
      {Key::Tab, shift, R"(selection.move {"dc":-1,"dr":0})"},
      {Key::F2, none, "edit"},
      {Key::Escape, none, "edit.clearClipboard {}"},
      {Key::F9, none, "formulas.calculateNow {}"},
      {Key::F8, alt, "open macros"},
      {Key::Q, ctrl, "ribbon"},
      {Key::Q, none, "nothing"},
  };
  for (const KeyRowCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    EXPECT_EQ(key_outcome_text(grid::input::grid_key(c.key, c.mods, ctx)), c.expected);
  }
  // Finding the used range reads every stored cell: only Ctrl+End asks for it.
  EXPECT_EQ(used_range_asked, 1);
  // Inside a selection Enter and Tab step through it; a held copy is pasted by Enter.
  grid::input::KeyContext many = ctx;
  many.single_cell = false;
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::Tab, none, many)), R"(selection.next {"byRow":true,"forward":true})");
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::Backspace, none, many)), "edit.clearContents {}");
  many.holds_copy = true;
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::Enter, none, many)), "edit.paste {}; edit.clearClipboard {}");
  // Right to left the arrows swap; a selected object is what Delete deletes.
  grid::input::KeyContext mirrored = ctx;
  mirrored.right_to_left = true;
  mirrored.selected_object = std::make_pair(std::string("chart"), 7u);
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::Delete, none, mirrored)), R"(object.delete {"id":7,"kind":"chart"})");
  // The arrows move the selected object, never the hidden active cell:
  // nothing happens when it cannot move.
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::ArrowRight, none, mirrored)), "");
  mirrored.move_objects = [](int dc, int dr, bool by_cell) -> std::optional<grid::input::GridCommand> {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("dc", dc);
    p.set("dr", dr);
    p.set("byCell", by_cell);
    return grid::input::GridCommand{"object.move", std::move(p), grid::input::CommandRoute::Report};
  };
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::ArrowRight, none, mirrored)),
            R"(object.move {"dc":-1,"dr":0,"byCell":false})");
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::ArrowUp, ctrl, mirrored)),
            R"(object.move {"dc":0,"dr":-1,"byCell":true})");
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::ArrowDown, shift, mirrored)),
            R"(object.move {"dc":0,"dr":1,"byCell":false})");
  // Enter and Tab leave the hidden active cell where it is, even with a copy held to paste.
  mirrored.holds_copy = true;
  for (const auto& [key, mods] : {std::pair{Key::Enter, none}, {Key::Enter, shift}, {Key::Enter, alt}, {Key::Tab, none},
                                  {Key::Tab, shift}}) {
    EXPECT_EQ(key_outcome_text(grid::input::grid_key(key, mods, mirrored)), "") << static_cast<int>(key);
  }
  // A cell area lower than one row still moves one row; Ctrl+End on an empty sheet goes to A1.
  EXPECT_EQ(grid::input::rows_per_page(10.0f, 0.8f, 20.0f), 1u);
  grid::input::KeyContext empty;
  EXPECT_EQ(key_outcome_text(grid::input::grid_key(Key::End, ctrl, empty)), R"(selection.set {"cell":"A1"})");
}

TEST(GridKeys, KeysReachTheWorkbookThroughTheApplication) {
  Harness h;
  gesture_run(h, "cell.set", R"({"cell":"B2","input":"x"})");
  gesture_run(h, "cell.set", R"({"cell":"D5","input":"y"})");
  gesture_run(h, "selection.set", R"({"cell":"B2"})");
  h.frame();
  auto press = [&h](Key k, Modifiers m) {
    h.app.control.injected_input.push_back(
        {InputEvent::key_event(k, true, m), InputEvent::key_event(k, false, m)});
    h.frame();
  };
  press(Key::ArrowDown, gesture_mods(true, false));
  press(Key::ArrowRight, gesture_mods(true, false));
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "B2:C3");
  press(Key::Delete, {});
  EXPECT_EQ(gesture_input_at(h, "B2"), "");
  press(Key::Home, gesture_mods(false, true));
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "A1");
  // Page Down moves by the rows the cell area shows.
  const grid::GridViewport v = gesture_viewport(h);
  const std::uint32_t page = grid::input::rows_per_page(v.cells_rect.height(), v.zoom, 20.0f);
  press(Key::PageDown, {});
  EXPECT_EQ(h.app.engine.active_document()->selection.active.row, page);
  // Ctrl+End goes to the used range's last cell.
  press(Key::End, gesture_mods(false, true));
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "D5");
  gesture_run(h, "home.insertSheet", "{}");
  gesture_run(h, "sheet.activate", R"({"sheet":0})");
  press(Key::PageDown, gesture_mods(false, true));
  EXPECT_EQ(h.app.engine.active_document()->workbook->active_sheet, 1u);
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

TEST(GridKeys, CompositionStartsAnEditOfTheActiveCell) {
  Harness h;
  gesture_run(h, "cell.set", R"({"cell":"C3","input":"old"})");
  gesture_run(h, "selection.set", R"({"cell":"C3"})");
  h.frame();
  h.app.control.injected_input.push_back({InputEvent::preedit_event("\xE3\x81\x8B")});  // か, composing
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->row, 2u);
  EXPECT_EQ(h.app.editing.cell_editor->col, 2u);
  EXPECT_EQ(h.app.editing.cell_editor->composition, std::optional<std::string>("\xE3\x81\x8B"));
  // The committed text replaces the cell's content, as typing does.
  h.app.control.injected_input.push_back(
      {InputEvent::preedit_event(""), InputEvent::text_event("\xE6\x9B\xB8")});  // 書
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "\xE6\x9B\xB8");
  ASSERT_TRUE(h.app.commit_cell_edit(0, 0, false, false));
  EXPECT_EQ(gesture_input_at(h, "C3"), "\xE6\x9B\xB8");
}

// A composition cancelled before anything is committed ends the edit only
// when the composition began it: the cell keeps its content; an edit
// opened with F2 stays open.
TEST(GridKeys, ACancelledCompositionEndsOnlyTheEditItBegan) {
  for (const bool by_f2 : {false, true}) {
    SCOPED_TRACE(by_f2 ? "opened with F2" : "begun by the composition");
    Harness h;
    gesture_run(h, "selection.set", R"({"cell":"C3"})");
    h.frame();
    if (by_f2) {
      h.app.control.injected_input.push_back(
          {InputEvent::key_event(Key::F2, true, {}), InputEvent::key_event(Key::F2, false, {})});
      h.frame();
      ASSERT_TRUE(h.app.editing.cell_editor.has_value());
    }
    h.app.control.injected_input.push_back(
        {InputEvent::preedit_event("\xE3\x81\x8B"), InputEvent::preedit_event("")});
    h.frame();
    EXPECT_EQ(h.app.editing.cell_editor.has_value(), by_f2);
    EXPECT_EQ(gesture_input_at(h, "C3"), "");
  }
}

// Before an edit, the input method's cursor stands at the active cell's
// leading edge (its right edge on a right-to-left sheet), over a merged
// area's whole height; it is left alone while anything else has the keys.
TEST(GridKeys, TheInputMethodCursorStandsAtTheActiveCellsLeadingEdge) {
  struct ImeCase {
    const char* name;
    bool right_to_left;
    const char* merge;  // merged before C3 is made active, or empty
    bool editing;
  };
  const ImeCase cases[] = {{"left to right", false, "", false},
                           {"right to left", true, "", false},
                           {"a merged area", false, "C3:D5", false},
                           {"an open editor's own caret", false, "", true}};
  for (const ImeCase& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    if (k.right_to_left) gesture_run(h, "view.rightToLeft", R"({"on":true})");
    if (*k.merge != 0) gesture_run(h, "home.mergeCells", std::string(R"({"range":")") + k.merge + R"("})");
    gesture_run(h, "selection.set", R"({"cell":"C3"})");
    h.frame();
    if (k.editing) h.app.begin_cell_edit(std::string("x"), false);
    h.app.window = WindowRequests{};
    if (grid_holds_keyboard(h.app)) grid::input::place_ime_cursor(grid_parts_of(h.app));
    if (k.editing) {
      EXPECT_FALSE(h.app.window.text_input_caret.has_value());
      continue;
    }
    ASSERT_TRUE(h.app.window.text_input_caret.has_value());
    const grid::GridViewport v = gesture_viewport(h);
    const view::RectF area =
        v.mirror_rect(*k.merge != 0 ? v.range_rect(core::RangeRef::make(2, 2, 4, 3)) : v.cell_rect(2, 2));
    const Rect& c = *h.app.window.text_input_caret;
    EXPECT_FLOAT_EQ(c.x, k.right_to_left ? area.right - 1.0f : area.left);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
    EXPECT_FLOAT_EQ(c.y, area.top);
    EXPECT_FLOAT_EQ(c.h, area.height());
    // The cell lies at the other side of the view on a mirrored sheet.
    EXPECT_EQ(area.left > v.view_rect.left + v.view_rect.width() / 2, k.right_to_left);
  }
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// The marks a held drag paints over the cells, as the painter receives them.
std::vector<view::PaintedShape> held_preview(Harness& h) {
  const grid::GridViewport v = gesture_viewport(h);
  view::RecordingPainter rec;
  view::FixedAdvanceMeasure measure;
  rec.push_clip(v.cells_rect);
  const engine::Selection shown =
      grid::input::shown_pending_selection(*h.app.grid).value_or(h.app.engine.active_document()->selection);
  grid::input::paint_gesture_preview(grid_parts_of(h.app), rec, measure, v, shown, Palette::light());
  rec.pop_clip();
  return rec.shapes;
}

// A press at `from` and moves to `to` with the keys held, the button kept down.
void press_and_hold(Harness& h, view::PointF from, view::PointF to, Modifiers mods) {
  h.app.control.injected_input.push_back({InputEvent::moved(from.x, from.y)});
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(from.x, from.y, PointerButton::Primary, true, mods)});
  for (int i = 1; i <= 4; ++i) {
    InputEvent e = InputEvent::moved(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
    e.modifiers = mods;
    h.app.control.injected_input.push_back({e});
  }
  h.frames(6);
}

bool near_rect(const view::RectF& a, const view::RectF& b) {
  return std::abs(a.left - b.left) < 0.01f && std::abs(a.top - b.top) < 0.01f && std::abs(a.right - b.right) < 0.01f &&
         std::abs(a.bottom - b.bottom) < 0.01f;
}

// Dragging the fill handle of A1:A2 (1, 2) to A5: a dashed grey target, the
// 6-point handle, and a tip of 15 points above and right of A5 with the
// value the release puts there: 5 for a series, 1 while Ctrl alternates.
TEST(GridGestures, AFillDragPreviewsWhatItsReleaseFillsWithTheKeysHeld) {
  struct FillTipCase {
    const char* name;
    Modifiers mods;
    const char* tip;
    const char* a5;
  };
  // A5 repeats A1 (its format 0.0), not A2 (0.00).
  const FillTipCase cases[] = {{"a series", {}, "Preview: 5.0", "5"}, {"Ctrl alternates", gesture_mods(false, true), "Preview: 1.0", "1"}};
  for (const FillTipCase& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    gesture_run(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
    gesture_run(h, "home.numberFormat", R"({"range":"A1","code":"0.0"})");
    gesture_run(h, "home.numberFormat", R"({"range":"A2","code":"0.00"})");
    gesture_run(h, "selection.set", R"({"range":"A1:A2"})");
    h.frame();
    const grid::GridViewport v = gesture_viewport(h);
    const view::RectF a2 = v.cell_rect(1, 0), a5 = v.cell_rect(4, 0);
    press_and_hold(h, {a2.right, a2.bottom}, {a5.left + 10, (a5.top + a5.bottom) / 2}, k.mods);
    const std::vector<view::PaintedShape> shapes = held_preview(h);
    const view::PaintedShape* tip = nullptr;
    int dashes = 0;
    bool handle = false, ring = false;
    const view::RectF target = v.range_rect(core::RangeRef::make(0, 0, 4, 0));
    for (const view::PaintedShape& s : shapes) {
      if (s.kind == view::PaintedShape::Kind::Text && s.text == k.tip) tip = &s;
      if (s.kind == view::PaintedShape::Kind::Line && s.color == view::Rgba{90, 90, 90, 255} && s.width == 1.5f &&
          std::abs(s.points[0].x - target.left) < 0.01f && std::abs(s.points[1].x - target.left) < 0.01f) {
        const float length = std::abs(s.points[1].y - s.points[0].y);
        EXPECT_LE(length, 4.01f);  // 4-point dashes, the last one cut at the corner
        dashes += length > 3.99f;
      }
      const view::RectF corner{a2.right - 3, a2.bottom - 3, a2.right + 3, a2.bottom + 3};
      handle = handle || (s.kind == view::PaintedShape::Kind::Rect && near_rect(s.rect, corner) && s.color == view::Rgba{16, 124, 65, 255});
      ring = ring || (s.kind == view::PaintedShape::Kind::Rect && s.color == view::kWhite &&
                      near_rect(s.rect, view::RectF{corner.left - 1, corner.top - 1, corner.right + 1, corner.bottom + 1}));
    }
    // Down the left side, 4 on and 3 off.
    EXPECT_EQ(dashes, static_cast<int>(std::floor((target.height() + 3.0f) / 7.0f)));
    EXPECT_TRUE(handle && ring);
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->font.size, 15.0f);
    view::FixedAdvanceMeasure measure;
    const view::FontMetrics m = measure.metrics(tip->font);
    const float w = measure.advance(k.tip, tip->font) + 14, hgt = m.ascent + m.descent + 8;
    EXPECT_FLOAT_EQ(tip->points[0].x, a5.right + 6 + 7);
    EXPECT_FLOAT_EQ(tip->points[0].y, a5.top - hgt - 5 + 4 + m.ascent);
    EXPECT_GT(w, 14.0f);
    // Released with the same keys: the cell gets what the tip said.
    h.app.control.injected_input.push_back({InputEvent::button_event(a5.left + 10, (a5.top + a5.bottom) / 2,
                                                                     PointerButton::Primary, false, k.mods)});
    h.frame();
    EXPECT_EQ(gesture_input_at(h, "A5"), k.a5);
  }
}

// A fill drag the sheet refuses (it is protected) says why in the
// program's message box and fills nothing.
TEST(GridGestures, ARefusedFillDragIsShown) {
  Harness h;
  gesture_run(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  gesture_run(h, "selection.set", R"({"range":"A1:A2"})");
  gesture_run(h, "review.protectSheet", "{}");
  h.frame();
  const grid::GridViewport v = gesture_viewport(h);
  const view::RectF a2 = v.cell_rect(1, 0), a5 = v.cell_rect(4, 0);
  const std::size_t undo = gesture_undo_count(h);
  gesture_drag(h, {a2.right, a2.bottom}, {a5.left + 10, (a5.top + a5.bottom) / 2});
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "YXO Sheets");
  EXPECT_NE(h.app.messages.message_box->text.find("protect"), std::string::npos)
      << h.app.messages.message_box->text;
  EXPECT_EQ(gesture_input_at(h, "A5"), "");
  EXPECT_EQ(gesture_undo_count(h), undo);
  EXPECT_FALSE(h.app.grid->popups.auto_fill.has_value());  // no options for a fill not made
}

// A checkbox cell toggles on a click and on Space, one undo step each; a
// drag that starts on it selects and toggles nothing, and a click on a
// plain cell beside it toggles nothing.
TEST(GridGestures, ACheckboxCellTogglesOnAClickAndSpaceButNotOnADrag) {
  Harness h;
  gesture_run(h, "insert.checkbox", R"({"range":"B2:B3"})");
  h.frame();
  const std::string unchecked = gesture_input_at(h, "B2");
  auto value = [&h] { return h.app.engine.active_document()->workbook->active()->value_at(1, 1); };
  ASSERT_TRUE(value().is_bool());
  EXPECT_FALSE(value().bool_value());
  const std::size_t undo = gesture_undo_count(h);
  gesture_click(h, gesture_centre(h, "B2"));
  EXPECT_TRUE(value().bool_value());
  EXPECT_EQ(gesture_undo_count(h), undo + 1);
  h.now += 600;  // no double click
  gesture_drag(h, gesture_centre(h, "B2"), gesture_centre(h, "B3"));
  EXPECT_TRUE(value().bool_value());
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "B2:B3");
  h.now += 600;
  gesture_click(h, gesture_centre(h, "C2"));
  EXPECT_TRUE(value().bool_value());
  gesture_run(h, "selection.set", R"({"cell":"B2"})");
  h.frame();
  // The window sends the key and then its text, as a typed space.
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Space, true, {}),
                                          InputEvent::text_event(" "),
                                          InputEvent::key_event(Key::Space, false, {})});
  h.frame();
  EXPECT_FALSE(value().bool_value());
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());  // Space toggled; it typed nothing
  EXPECT_EQ(gesture_undo_count(h), undo + 2);
  EXPECT_EQ(gesture_input_at(h, "B2"), unchecked);
}

// The tip's place by the previewed cell and the clip shrunk by 4 points.
TEST(GridGestures, TheFillTipFlipsAtTheClipsEdgesAndStaysInside) {
  const view::RectF clip{0, 0, 400, 300};
  struct TipPlace {
    const char* name;
    view::RectF cell;
    float left, top;
  };
  const TipPlace cases[] = {
      {"room right and above", {100, 100, 150, 116}, 156, 100 - 28 - 5},
      {"at the right edge it goes left", {330, 100, 380, 116}, 330 - 114 - 6, 100 - 28 - 5},
      {"at the top it goes below", {100, 10, 150, 26}, 156, 31},
      {"wider than the room on both sides it is held inside", {20, 100, 390, 116}, 4, 100 - 28 - 5},
  };
  for (const TipPlace& k : cases) {
    SCOPED_TRACE(k.name);
    const grid::input::FillTipBox b = grid::input::fill_tip_box(100, 20, k.cell, clip);
    EXPECT_FLOAT_EQ(b.box.left, k.left);
    EXPECT_FLOAT_EQ(b.box.top, k.top);
    EXPECT_FLOAT_EQ(b.box.width(), 114);
    EXPECT_FLOAT_EQ(b.box.height(), 28);
    EXPECT_FLOAT_EQ(b.label.x, b.box.left + 7);
    EXPECT_FLOAT_EQ(b.label.y, b.box.top + 4);
    EXPECT_GE(b.box.left, 4);
    EXPECT_LE(b.box.right, 396);
  }
}

// A cells move shows its landing block stroked 2 points wide centred on
// its outline; a column move its insertion line 3 points wide down the view.
TEST(GridGestures, MoveTargetsAreDrawnAtTheirPlaces) {
  Harness h;
  gesture_run(h, "range.setValues", R"({"range":"B2:C3","values":[[1,2],[3,4]]})");
  gesture_run(h, "selection.set", R"({"range":"B2:C3"})");
  h.frame();
  grid::GridViewport v = gesture_viewport(h);
  const view::RectF b2 = v.cell_rect(1, 1), e5 = v.cell_rect(4, 4);
  press_and_hold(h, {b2.left + 1, (b2.top + b2.bottom) / 2}, {e5.left + 3, (e5.top + e5.bottom) / 2}, {});
  ASSERT_TRUE(std::holds_alternative<grid::input::MoveCells>(h.app.grid->gesture.drag));
  std::vector<view::PaintedShape> shapes = held_preview(h);
  const view::RectF landing = v.range_rect(core::RangeRef::make(4, 4, 5, 5));
  bool top = false;
  for (const view::PaintedShape& s : shapes) {
    top = top || (s.kind == view::PaintedShape::Kind::Rect && s.color == view::Rgba{110, 110, 110, 255} &&
                  near_rect(s.rect, view::RectF{landing.left - 1, landing.top - 1, landing.right + 1, landing.top + 1}));
  }
  EXPECT_TRUE(top);
  const std::size_t journal = h.app.engine.journal.size();
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(e5.left + 2, e5.top + 2, PointerButton::Primary, false, {})});
  h.frame();
  EXPECT_EQ(gesture_input_at(h, "E5"), "1") << testing::PrintToString(gesture_journal_since(h, journal));

  gesture_run(h, "selection.set", R"({"range":"B:C"})");
  h.frame();
  v = gesture_viewport(h);
  const float header_y = v.column_header_top() + v.column_header_height / 2;
  const view::RectF b1 = v.cell_rect(0, 1), f1 = v.cell_rect(0, 5);
  press_and_hold(h, {b1.left + 10, header_y}, {f1.left + 4, header_y}, {});
  ASSERT_TRUE(std::holds_alternative<grid::input::MoveColumns>(h.app.grid->gesture.drag));
  shapes = held_preview(h);
  bool line = false;
  for (const view::PaintedShape& s : shapes) {
    line = line || (s.kind == view::PaintedShape::Kind::Rect &&
                    near_rect(s.rect, view::RectF{f1.left - 1.5f, v.view_rect.top, f1.left + 1.5f, v.view_rect.bottom}));
  }
  EXPECT_TRUE(line);
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(f1.left + 4, header_y, PointerButton::Primary, false, {})});
  h.frame();
}

// The active cell's own outline: 1 point inside it when the selection has
// several ranges; none inside a single range, whose frame is the range's;
// a one-cell selection's frame is the cell's, 2 points on its edges.
TEST(GridGestures, TheActiveCellIsOutlinedOnlyAmongSeveralRanges) {
  struct OutlineCase {
    const char* selection;
    bool thin;   // the 1-point outline inside B2
    bool thick;  // the 2-point frame round B2
  };
  const OutlineCase cases[] = {{R"({"cell":"B2"})", false, true},
                               {R"({"range":"B2:D4","active":"B2"})", false, false},
                               {R"({"range":"F6:G7,B2:D4","active":"B2"})", true, false}};
  for (const OutlineCase& k : cases) {
    SCOPED_TRACE(k.selection);
    Harness h;
    gesture_run(h, "selection.set", k.selection);
    h.frame();
    const std::optional<grid::GridViewport> v = grid::update_sheet_view(grid_parts_of(h.app), h.now);
    ASSERT_TRUE(v.has_value());
    view::RecordingPainter rec;
    view::FixedAdvanceMeasure measure;
    grid::paint_sheet_view(grid_parts_of(h.app), rec, measure, *v, {});
    const view::RectF b2 = v->cell_rect(1, 1);
    bool thin = false, thick = false;
    for (const view::PaintedShape& s : rec.shapes) {
      if (s.kind != view::PaintedShape::Kind::Rect || s.color != view::Rgba{16, 124, 65, 255}) continue;
      thin = thin || near_rect(s.rect, view::RectF{b2.left, b2.top, b2.right, b2.top + 1});
      // 2 points wide, centred half a point outside the cell's edge.
      thick = thick || near_rect(s.rect, view::RectF{b2.left - 1.5f, b2.top - 1.5f, b2.right + 1.5f, b2.top + 0.5f});
    }
    EXPECT_EQ(thin, k.thin);
    EXPECT_EQ(thick, k.thick);
  }
}

// When the window loses the focus mid-gesture (Alt+Tab with the button
// down) no release may come: the gesture ends at once as its release would,
// where it last was and with the keys it showed, in one step; a press not
// yet dragged is no click (a checkbox stays, a link is not followed); the
// next move with no button does nothing more.
TEST(GridGestures, LosingTheFocusEndsAGestureAsItsReleaseWouldButNeverAsAClick) {
  struct FocusCase {
    const char* name;
    const char* from;
    const char* to;   // null: pressed and not moved
    bool fill_handle;  // the press is on the selection's fill handle
    Modifiers mods;
    std::vector<std::string> sent;
    const char* selection;
  };
  const FocusCase cases[] = {
      {"selecting", "B2", "D5", false, {}, {R"(selection.set {"active":"B2","range":"B2:D5"})"}, "B2:D5"},
      {"filling with Ctrl", "A2", "A5", true, gesture_mods(false, true),
       {R"(edit.autoFill {"mode":"alternate","source":"A1:A2","target":"A1:A5"})"}, "A1:A5"},
      {"a press on a checkbox", "F2", nullptr, false, {}, {R"(selection.set {"cell":"F2"})"}, "F2"},
      {"a press on a link", "G2", nullptr, false, {}, {R"(selection.set {"cell":"G2"})"}, "G2"},
  };
  for (const FocusCase& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    gesture_run(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
    gesture_run(h, "insert.checkbox", R"({"range":"F2"})");
    gesture_run(h, "cell.set", R"({"cell":"G2","input":"go"})");
    gesture_run(h, "insert.link", R"({"cell":"G2","target":"#Z50"})");
    gesture_run(h, "selection.set", R"({"range":"A1:A2"})");
    h.frame();
    const std::string checkbox = gesture_input_at(h, "F2");
    const view::RectF from_cell = gesture_cell(h, k.from);
    const view::PointF from = k.fill_handle ? view::PointF{from_cell.right, from_cell.bottom} : gesture_centre(h, k.from);
    const view::PointF to = k.to != nullptr ? gesture_centre(h, k.to) : from;
    const std::size_t journal = h.app.engine.journal.size();
    const std::size_t undo = gesture_undo_count(h);
    press_and_hold(h, from, to, k.mods);
    ASSERT_NE(h.app.grid->gesture.drag, grid::input::GridDrag{});
    EXPECT_EQ(h.app.engine.journal.size(), journal);  // nothing before the end
    h.app.display.focus_lost = true;                  // the keys come up with the focus gone
    h.frame();
    EXPECT_EQ(h.app.grid->gesture.drag, grid::input::GridDrag{});
    EXPECT_EQ(gesture_journal_since(h, journal), k.sent);
    EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), k.selection);
    EXPECT_EQ(gesture_input_at(h, "F2"), checkbox);
    EXPECT_EQ(gesture_undo_count(h), undo + (k.fill_handle ? 1 : 0));
    h.app.control.injected_input.push_back({InputEvent::moved(to.x + 60, to.y + 60)});
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(to.x + 60, to.y + 60, PointerButton::Primary, false, {})});
    h.frames(2);
    EXPECT_EQ(gesture_journal_since(h, journal), k.sent);
    EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), k.selection);
  }
}

// Holding a selection drag near the cell area's edges scrolls the sheet on
// every frame, by the raw pointer: 20 sheet units up within 12 points of
// the top (never below 0), 30 across within 24 points of the right side,
// and nothing once the pointer is back inside.
TEST(GridGestures, AHeldSelectionDragScrollsNearTheEdgesEachFrame) {
  Harness h;
  h.frame();
  h.app.active_sheet_scroll_mut() = {0.0f, 1000.0f};
  h.frame();
  const view::RectF cells = gesture_viewport(h).cells_rect;
  const float x = cells.left + 150;
  press_and_hold(h, {x, cells.top + 200}, {x, cells.top + 10}, {});
  ASSERT_TRUE(std::holds_alternative<grid::input::SelectCells>(h.app.grid->gesture.drag));
  const float held = h.app.active_sheet_scroll_mut().second;
  ASSERT_GT(held, 100.0f);
  ASSERT_LT(held, 1000.0f);
  for (int i = 1; i <= 3; ++i) {
    h.frame();
    EXPECT_FLOAT_EQ(h.app.active_sheet_scroll_mut().second, held - 20.0f * static_cast<float>(i));
  }
  h.app.active_sheet_scroll_mut().second = 30.0f;
  h.frames(3);
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll_mut().second, 0.0f);
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll_mut().first, 0.0f);
  // Back inside: still; then near the right side, across.
  h.app.control.injected_input.push_back({InputEvent::moved(x, cells.top + 100)});
  h.frames(2);
  EXPECT_EQ(h.app.active_sheet_scroll_mut(), (std::pair<double, double>{0.0, 0.0}));
  h.app.control.injected_input.push_back({InputEvent::moved(cells.right - 10, cells.top + 100)});
  h.frame();
  const float across = h.app.active_sheet_scroll_mut().first;
  h.frame();
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll_mut().first, across + 30.0f);
  EXPECT_FLOAT_EQ(h.app.active_sheet_scroll_mut().second, 0.0f);
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(cells.right - 10, cells.top + 100, PointerButton::Primary, false, {})});
  h.frame();
  EXPECT_EQ(h.app.grid->gesture.drag, grid::input::GridDrag{});
}

// The selection's frame: four strips of the given width centred on the
// rectangle's outline, overlapping at the corners, each cut to the clip
// grown by twice the width, and none for a rectangle that is not finite.
TEST(GridGestures, TheSelectionFramesStripsAreCentredOnTheOutlineAndCutToTheClip) {
  struct StripCase {
    const char* name;
    view::RectF rect;
    view::RectF clip;
    std::vector<view::RectF> strips;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const StripCase cases[] = {
      {"inside the clip",
       {10, 20, 50, 40},
       {0, 0, 100, 100},
       {{9, 19, 11, 41}, {49, 19, 51, 41}, {9, 19, 51, 21}, {9, 39, 51, 41}}},
      {"a whole column reaching far below the pane",
       {10, 20, 50, 5000},
       {0, 0, 100, 100},
       {{9, 19, 11, 104}, {49, 19, 51, 104}, {9, 19, 51, 21}}},
      {"left of the pane, its right edge in it",
       {-300, 20, 2, 40},
       {0, 0, 100, 100},
       {{1, 19, 3, 41}, {-4, 19, 3, 21}, {-4, 39, 3, 41}}},
      {"not finite", {10, 20, inf, 40}, {0, 0, 100, 100}, {}},
  };
  for (const StripCase& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<view::RectF> got = grid::input::border_strips(k.rect, 2.0f, k.clip);
    ASSERT_EQ(got.size(), k.strips.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(near_rect(got[i], k.strips[i]))
          << i << ": " << got[i].left << "," << got[i].top << "," << got[i].right << "," << got[i].bottom;
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
