// The shortcut table and its actions.
#include "gui/internal/shortcuts.h"

#include <algorithm>
#include <cmath>

#include "calc/once.h"
#include "core/json.h"
#include "engine/executor.h"
#include "engine/script_shortcuts.h"
#include "gui/internal/app.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/validation.h"

namespace tabloom::gui {

namespace {

// Modifier classes of the table; shift is tested apart.
enum class Mods : std::uint8_t { Cmd, Ctrl, Alt, CtrlAlt, Plain, CmdOrCtrl, CtrlWithoutCmd, CtrlAndCmd };
// A condition on a yes-or-no fact, used both for the shift key and for the Mac layout; Any accepts
// either state.
enum class Tri : std::uint8_t { Any, Yes, No };

// Cmd and Ctrl each test their own flag and refuse alt, but do not look at the other flag. A press
// with both ctrl and command therefore satisfies both classes, and the order of the rows decides
// between them. Where that matters, a row uses CtrlWithoutCmd or CtrlAndCmd.
bool class_holds(Mods c, const Modifiers& m) {
  switch (c) {
    case Mods::Cmd:
      return m.command && !m.alt;
    case Mods::Ctrl:
      return m.ctrl && !m.alt;
    case Mods::Alt:
      return m.alt && !m.ctrl && !m.command;
    case Mods::CtrlAlt:
      return m.alt && (m.ctrl || m.command);
    case Mods::Plain:
      return !m.ctrl && !m.command && !m.alt;
    case Mods::CmdOrCtrl:
      return (m.command || m.ctrl) && !m.alt;
    case Mods::CtrlWithoutCmd:
      return m.ctrl && !m.command && !m.alt;
    // Alt is not tested here, unlike in the other classes, so the class holds with or without it.
    case Mods::CtrlAndCmd:
      return m.ctrl && m.command;
  }
  return false;
}

// For No the comparison gives false, which must equal the value: No holds when the value is false,
// and Yes when it is true.
bool tri_holds(Tri t, bool v) { return t == Tri::Any || (t == Tri::Yes) == v; }

// A row holds when its key, modifier class, shift condition and layout condition all hold. A row
// with a narrow condition must stand before a broader one for the same key, or it is never
// reached.
struct Row {
  Key key;
  Mods mods;
  Tri shift;
  Tri mac;
  KeyAction action;
};

using K = KeyAction::Kind;
// The id and the arguments are views, not copies. The rows pass string literals, which live as
// long as the program, so an action copied out of the table stays valid.
constexpr KeyAction cmd(std::string_view id, std::string_view args = "{}") {
  return {K::Command, id, args, 0};
}
// The id names a dialog here, which perform_key_action opens through run_command instead of
// execute_and_report.
constexpr KeyAction dlg(std::string_view id, std::string_view args = "{}") {
  return {K::Dialog, id, args, 0};
}
// For actions without an id; the delta has a meaning only for Zoom.
constexpr KeyAction act(K kind, std::int32_t delta = 0) { return {kind, {}, "{}", delta}; }

// Short names that keep a row on one line. In a row the first of the two is the shift condition
// and the second the Mac layout condition.
constexpr Tri A = Tri::Any, Y = Tri::Yes, N = Tri::No;

// In the order the rows are tried; the first that holds decides.
constexpr Row kRows[] = {
    {Key::ArrowDown, Mods::CtrlAlt, A, Y, cmd("home.borders", R"({"preset":"bottom"})")},
    {Key::ArrowDown, Mods::Alt, N, A, act(K::OpenDropDown)},
    {Key::ArrowLeft, Mods::CtrlAlt, A, Y, cmd("home.borders", R"({"preset":"left"})")},
    {Key::ArrowLeft, Mods::Alt, Y, N, cmd("data.ungroup")},
    {Key::ArrowLeft, Mods::Alt, N, Y, cmd("sheet.previous")},
    {Key::ArrowRight, Mods::CtrlAlt, A, Y, cmd("home.borders", R"({"preset":"right"})")},
    {Key::ArrowRight, Mods::Alt, Y, N, cmd("data.group")},
    {Key::ArrowRight, Mods::Alt, N, Y, cmd("sheet.next")},
    {Key::ArrowUp, Mods::CtrlAlt, A, Y, cmd("home.borders", R"({"preset":"top"})")},
    {Key::Space, Mods::Cmd, Y, A, cmd("edit.selectAll")},
    {Key::Space, Mods::Plain, Y, A, cmd("selection.row")},
    {Key::Space, Mods::Cmd, N, N, cmd("selection.column")},
    {Key::Space, Mods::CtrlWithoutCmd, N, Y, cmd("selection.column")},
    {Key::Home, Mods::Cmd, Y, A, act(K::ExtendToSheetStart)},
    {Key::Home, Mods::Plain, Y, A, act(K::ExtendToRowStart)},
    {Key::End, Mods::Cmd, Y, A, act(K::ExtendToLastCell)},
    {Key::PageUp, Mods::Alt, A, A, act(K::PageLeft)},
    {Key::PageDown, Mods::Alt, A, A, act(K::PageRight)},
    {Key::Comma, Mods::Cmd, Y, A, cmd("home.decreaseFontSize")},
    {Key::Backtick, Mods::Ctrl, Y, A, cmd("home.numberFormat", R"({"format":"General"})")},
    {Key::Minus, Mods::Ctrl, Y, A, cmd("home.borders", R"({"preset":"none"})")},
    {Key::Minus, Mods::CtrlAlt, A, N, act(K::Zoom, -10)},
    {Key::Minus, Mods::CtrlAlt, A, Y, cmd("home.borders", R"({"preset":"none"})")},
    {Key::Period, Mods::Cmd, Y, A, cmd("home.increaseFontSize")},
    {Key::Plus, Mods::CtrlAlt, A, A, act(K::Zoom, 10)},
    {Key::Equals, Mods::CtrlAlt, A, A, act(K::Zoom, 10)},
    {Key::Equals, Mods::Alt, N, N, cmd("formulas.autoSum")},
    {Key::Semicolon, Mods::Ctrl, Y, A, act(K::InsertTime)},
    {Key::Semicolon, Mods::Ctrl, A, Y, act(K::InsertDate)},
    {Key::Semicolon, Mods::Cmd, N, Y, act(K::InsertTime)},
    {Key::Quote, Mods::Ctrl, Y, A, act(K::CopyValueFromAbove)},
    {Key::Quote, Mods::Ctrl, A, A, act(K::CopyTextFromAbove)},
    {Key::Num0, Mods::CtrlAlt, A, Y, cmd("home.borders", R"({"preset":"outside"})")},
    {Key::Num1, Mods::Ctrl, Y, A, cmd("home.numberFormat", R"({"code":"#,##0.00"})")},
    {Key::Num2, Mods::Ctrl, Y, A, cmd("home.numberFormat", R"({"code":"h:mm AM/PM"})")},
    {Key::Num2, Mods::Ctrl, A, N, cmd("home.bold")},
    {Key::Num3, Mods::Ctrl, Y, A, cmd("home.numberFormat", R"({"code":"d-mmm-yy"})")},
    {Key::Num3, Mods::Ctrl, A, N, cmd("home.italic")},
    {Key::Num4, Mods::Ctrl, Y, A, cmd("home.numberFormat", R"x({"code":"$#,##0.00_);($#,##0.00)"})x")},
    {Key::Num4, Mods::Ctrl, A, N, cmd("home.underline")},
    {Key::Num5, Mods::Ctrl, Y, A, cmd("home.numberFormat", R"({"code":"0%"})")},
    {Key::Num5, Mods::Ctrl, A, N, cmd("home.strikethrough")},
    {Key::Num6, Mods::Ctrl, Y, A, cmd("home.numberFormat", R"({"code":"0.00E+00"})")},
    {Key::Num7, Mods::Ctrl, Y, A, cmd("home.borders", R"({"preset":"outside"})")},
    {Key::Num8, Mods::Ctrl, Y, A, cmd("selection.currentRegion")},
    {Key::Num8, Mods::Ctrl, A, A, cmd("view.showOutlineSymbols")},
    {Key::E, Mods::Cmd, N, Y, cmd("home.alignCenter")},
    {Key::E, Mods::Ctrl, N, Y, cmd("edit.flashFill")},
    {Key::F, Mods::Cmd, Y, N, dlg("formatCells", R"({"tab":"Font"})")},
    {Key::G, Mods::Cmd, Y, N, dlg("statistics")},
    {Key::H, Mods::Cmd, Y, Y, dlg("find", R"({"replace":true})")},
    {Key::J, Mods::Cmd, Y, Y, cmd("data.ungroup")},
    {Key::K, Mods::Cmd, Y, Y, cmd("data.group")},
    {Key::L, Mods::CmdOrCtrl, Y, A, cmd("data.filter")},
    {Key::L, Mods::Cmd, A, Y, cmd("home.alignLeft")},
    {Key::L, Mods::Ctrl, A, Y, dlg("defineName")},
    {Key::L, Mods::Cmd, A, A, cmd("insert.table")},
    {Key::P, Mods::Cmd, N, A, cmd("file.print")},
    {Key::R, Mods::Cmd, Y, Y, dlg("sort")},
    {Key::R, Mods::CtrlAlt, A, Y, cmd("view.collapseRibbon")},
    {Key::U, Mods::Ctrl, Y, A, cmd("view.expandFormulaBar")},
    {Key::U, Mods::Ctrl, N, Y, act(K::EditActiveCell)},
    {Key::V, Mods::CtrlAlt, A, A, dlg("pasteSpecial")},
    {Key::V, Mods::CtrlAndCmd, A, Y, dlg("pasteSpecial")},
    {Key::F1, Mods::Alt, Y, A, cmd("home.insertSheet")},
    {Key::F1, Mods::Alt, A, A, cmd("insert.chart")},
    {Key::F1, Mods::Cmd, N, A, cmd("view.collapseRibbon")},
    {Key::F2, Mods::CmdOrCtrl, Y, A, dlg("comment", R"({"threaded":true})")},
    {Key::F2, Mods::Plain, Y, A, dlg("comment", R"({"threaded":false})")},
    {Key::F3, Mods::Cmd, Y, A, cmd("formulas.createFromSelection")},
    {Key::F3, Mods::Cmd, A, Y, dlg("defineName")},
    {Key::F3, Mods::Cmd, A, A, dlg("nameManager")},
    {Key::F3, Mods::Plain, Y, A, dlg("insertFunction")},
    {Key::F3, Mods::Plain, A, A, dlg("pasteName")},
    {Key::F4, Mods::Cmd, N, A, cmd("file.close")},
    {Key::F5, Mods::Plain, Y, A, dlg("find")},
    {Key::F5, Mods::Plain, A, A, dlg("goTo")},
    {Key::F7, Mods::Plain, N, A, dlg("spelling")},
    {Key::F9, Mods::CtrlAlt, A, A, cmd("formulas.calculateNow")},
    {Key::F9, Mods::Plain, Y, A, cmd("formulas.calculateSheet")},
    {Key::F10, Mods::Alt, Y, A, dlg("errorChecking")},
    {Key::F10, Mods::Plain, Y, A, act(K::OpenContextMenu)},
    {Key::F11, Mods::Plain, Y, A, cmd("home.insertSheet")},
    {Key::F12, Mods::Plain, N, A, cmd("file.saveAs")},
};

// Arrows and the navigation keys as the layout gives them; every other key
// by its place when the window system reports one.
Key shortcut_table_key(Key key, std::optional<Key> physical) {
  switch (key) {
    case Key::ArrowDown:
    case Key::ArrowLeft:
    case Key::ArrowRight:
    case Key::ArrowUp:
    case Key::Insert:
    case Key::Delete:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
      return key;
    default:
      return physical.value_or(key);
  }
}

// Text that does not parse gives an empty object, so the command still runs, without arguments.
core::json::JsonValue args_of(std::string_view text) {
  core::Result<core::json::JsonValue> v = core::json::parse(text);
  return v.ok() ? std::move(v).value() : core::json::JsonValue::object();
}

// The saved script bound to the chord, from a fresh listing of the scripts.
std::optional<std::string> find_script_for_chord(GuiApp& app, const std::string& chord) {
  // Goes straight to the engine's executor and not through execute_with_draft_guard, so merely
  // looking up a chord stores no open text box.
  core::Result<core::json::JsonValue> listing =
      engine::execute(app.engine, "view.macros", core::json::JsonValue::object());
  // Without a usable listing the chord counts as unbound, and the press goes on to the shortcut
  // table.
  if (!listing.ok() || !listing.value().is_array()) return std::nullopt;
  for (const core::json::JsonValue& entry : listing.value().items()) {
    // When two scripts claim the same chord, the first in the listing is taken.
    if (std::optional<std::string> name = engine::script_name_for_chord(chord, entry)) return name;
  }
  return std::nullopt;
}

}  // namespace

// Settled when the program is built. shortcut_action takes the layout as a parameter instead of
// asking here, so both layouts of the table can be looked up on any platform.
bool mac_keyboard_layout() {
#if defined(__APPLE__)
  return true;
#else
  return false;
#endif
}

// Reads nothing but its parameters and the table, so it can be called without an app and has no
// effect on one.
std::optional<KeyAction> shortcut_action(Key key, std::optional<Key> physical, Modifiers modifiers,
                                         bool mac_layout) {
  const Key k = shortcut_table_key(key, physical);
  // Function keys above F12 are turned away before the search. The range test relies on Key
  // listing them one after another, from F12 up to F35.
  if (k > Key::F12 && k <= Key::F35) return std::nullopt;
  // F3 shows why the order counts. Cmd+Shift+F3 stops at formulas.createFromSelection. Without
  // shift that row fails, and the Mac layout stops at the next one, defineName. Any other layout
  // falls through to nameManager, whose row accepts every shift and layout state.
  for (const Row& row : kRows) {
    if (row.key == k && class_holds(row.mods, modifiers) && tri_holds(row.shift, modifiers.shift) &&
        tri_holds(row.mac, mac_layout)) {
      return row.action;
    }
  }
  return std::nullopt;
}

namespace {

// The workbook script whose shortcut is Ctrl+Shift and the letter: run it
// atomically (failures reported as any command's) and claim the press.
bool run_script_shortcut(GuiApp& app, Key k) {
  // The offset from A gives the letter: Key::C is 2 after Key::A, so 'A' + 2 is 'C'. This needs
  // the letters to follow each other in Key and the caller to pass only A to Z.
  const char letter = static_cast<char>('A' + (static_cast<int>(k) - static_cast<int>(Key::A)));
  const std::optional<std::string> script =
      find_script_for_chord(app, engine::script_chord_text(std::string(1, letter)));
  // False lets perform_key_action go on to the built-in table.
  if (!script) return false;
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("atomic", true);
  p.set("name", *script);
  // The outcome is not passed on: the press is claimed even when the script fails, so that the
  // same chord does not also run a built-in command.
  app.execute_and_report("automate.runScript", std::move(p));
  return true;
}

// Today's date or the time now, as the regional format writes it.
std::string shortcut_now_text(const model::Workbook& wb, core::Region region, bool date) {
  double serial = calc::current_datetime_serial();
  // The 1904 date system counts its days from 1462 days later, so the same day has a smaller
  // number there: 45292 (1 January 2024) becomes 43830. Without the step the formatted date would
  // be about four years off.
  if (wb.date_system == core::DateSystem::D1904) serial -= 1462;
  // The whole part of a serial is the day and the fraction is the time. From 45292.75 the date
  // takes 45292, and the time takes 0.75, which is 6:00 PM.
  const double value = date ? std::floor(serial) : serial - std::trunc(serial);
  return model::format_with_code_for_region(core::Value::number(value), date ? "m/d/yyyy" : "h:mm AM/PM", wb,
                                            region)
      .text;
}

// Default-width columns that fit in the scrolling part of the cell area.
std::int64_t shortcut_page_columns(const GuiApp& app, const model::Sheet& sheet) {
  // A zoom that is not above zero is replaced by 1, because the width is divided by it below.
  const float zoom = app.grid_zoom() > 0 ? app.grid_zoom() : 1.0f;
  float width = app.grid_rect ? app.grid_rect->w : 0.0f;
  // Frozen columns do not scroll, so their width comes off the page. The column offset is in
  // unzoomed units and must be scaled to match the grid's width.
  if (sheet.freeze) width -= static_cast<float>(sheet.col_offset(sheet.freeze->second)) * zoom;
  // Back to unzoomed units, and at least 1 even when there is no grid yet or the frozen part is
  // wider than the grid.
  const double fit = std::max(1.0, static_cast<double>(width) / zoom);
  const double col_width = std::max(1.0, static_cast<double>(sheet.default_col_width));
  // A width of 1000 at zoom 2 gives 500, and with a default column width of 64 that is 7.8, so 7
  // columns. The lower limit of 1 keeps a page move from standing still.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(fit / col_width)));
}

}  // namespace

// The order of the checks decides who gets a press: typed AltGr text first, then a workbook script
// bound to the chord, then the built-in table. False is returned only when none of this claims the
// press.
bool perform_key_action(GuiApp& app, Key key, Modifiers modifiers, std::optional<Key> physical,
                        bool text_this_frame) {
  const bool mac = mac_keyboard_layout();
  // Ctrl+Alt with typed text is AltGr producing a character.
  if (!mac && modifiers.alt && modifiers.ctrl && text_this_frame) return false;
  const Key table_key = shortcut_table_key(key, physical);
  // Scripts come before the table, so a script bound to Ctrl+Shift+L runs in place of data.filter.
  // The A to Z limit is what run_script_shortcut needs to work out its letter.
  if (modifiers.shift && (modifiers.ctrl || modifiers.command) && !modifiers.alt && table_key >= Key::A &&
      table_key <= Key::Z && run_script_shortcut(app, table_key)) {
    return true;
  }
  const std::optional<KeyAction> action = shortcut_action(key, physical, modifiers, mac);
  if (!action) return false;
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  // Copies, not references: the commands run below may change the selection, while the extending
  // actions still need the cells as they were at the press.
  const core::CellRef active = doc != nullptr ? doc->selection.active : core::CellRef{};
  const core::CellRef anchor = doc != nullptr ? doc->selection.anchor : core::CellRef{};
  // Selects from the anchor to the target and leaves the active cell where it is. With the anchor
  // and the active cell at C5, extending to the row start covers A5 to C5.
  auto extend_to = [&app, active, anchor](core::CellRef target) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("active", active.to_a1());
    p.set("range", core::RangeRef::make(anchor.row, anchor.col, target.row, target.col).to_a1());
    (void)app.run_engine_command("selection.set", std::move(p));
    // The command was given no anchor, so it is put back by hand; the next extension then starts
    // from the same cell. The document is fetched again because the pointer above is read-only.
    if (engine::Document* d = app.engine.active_document_mut()) d->selection.anchor = anchor;
    app.scroll_to_active = true;
    app.reveal_far_corner = true;
  };
  switch (action->kind) {
    case K::Command:
      app.execute_and_report(action->id, args_of(action->args));
      app.scroll_to_active = true;
      break;
    case K::Dialog:
      app.run_command(action->id, args_of(action->args));
      break;
    case K::EditActiveCell:
      app.begin_cell_edit(std::nullopt, false);
      break;
    case K::InsertDate:
    case K::InsertTime:
      // The text goes into a cell edit and is not written to the sheet, so the user can still
      // change or cancel it. Without a document the press is claimed and nothing happens.
      if (doc != nullptr) {
        app.begin_cell_edit(
            shortcut_now_text(*doc->workbook, app.ui_state.format_region, action->kind == K::InsertDate),
            false);
      }
      break;
    case K::ExtendToSheetStart:
      extend_to(core::CellRef{0, 0});
      break;
    case K::ExtendToRowStart:
      extend_to(core::CellRef{active.row, 0});
      break;
    case K::ExtendToLastCell: {
      const std::optional<core::RangeRef> used = sheet != nullptr ? sheet->used_range() : std::nullopt;
      // A sheet with no used range has no last cell, so the selection extends to A1 instead.
      extend_to(used ? used->end : core::CellRef{0, 0});
      break;
    }
    case K::CopyTextFromAbove:
    case K::CopyValueFromAbove: {
      // The first row has no cell above it. A sheet also implies a document, which is why doc is
      // used below without a test of its own.
      if (sheet == nullptr || active.row == 0) break;
      // The text is what the cell above shows, and the value is its content in the General format:
      // a 0.5 formatted as a percentage gives "50%" for the one and "0.5" for the other.
      const std::string text =
          action->kind == K::CopyTextFromAbove
              ? model::display_text(*doc->workbook, *sheet, active.row - 1, active.col)
              : model::format_cell_value(*doc->workbook, sheet->value_at(active.row - 1, active.col),
                                         "General");
      app.begin_cell_edit(text, false);
      break;
    }
    case K::PageRight:
    case K::PageLeft: {
      if (sheet == nullptr) break;
      const std::int64_t n = shortcut_page_columns(app, *sheet);
      core::json::JsonValue p = core::json::JsonValue::object();
      // Only the column changes, and leftward moves are negative. With shift held the move extends
      // the selection, and the view then follows its far corner.
      p.set("dc", action->kind == K::PageRight ? n : -n);
      p.set("dr", 0);
      p.set("extend", modifiers.shift);
      (void)app.run_engine_command("selection.move", std::move(p));
      app.scroll_to_active = true;
      app.reveal_far_corner = modifiers.shift;
      break;
    }
    case K::OpenContextMenu:
      if (app.grid_area) {
        // The menu opens at the middle of the active cell: a cell at x 100 with width 64 gives x
        // 132.
        const Rect r = app.cell_rect(*app.grid_area, active.row, active.col);
        app.context_menu_at = std::make_pair(r.x + r.w / 2, r.y + r.h / 2);
      }
      break;
    case K::OpenDropDown: {
      if (sheet == nullptr) break;
      // A validation counts only when it shows a drop-down and one of its ranges contains the
      // active cell. The validation list goes before the filter menu when a cell has both.
      bool listed = false;
      for (const model::Validation& v : sheet->validations) {
        if (!v.in_cell_dropdown) continue;
        for (const core::RangeRef& r : v.ranges) listed = listed || r.contains(active);
      }
      if (listed) {
        app.open_cell_list = active;
      } else if (sheet->has_filter_button(active.row, active.col)) {
        app.open_filter_menu = active;
      }
      break;
    }
    case K::Zoom: {
      if (sheet == nullptr) break;
      // Widened before the sum, so that a step down cannot wrap around. At 10 percent a step of
      // -10 gives 0, which is raised to 10 below; at 400 a step up stays at 400.
      const std::int64_t wanted = static_cast<std::int64_t>(sheet->zoom) + action->delta;
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("percent", std::clamp<std::int64_t>(wanted, 10, 400));
      app.execute_and_report("view.zoom", std::move(p));
      break;
    }
  }
  // A claimed press stays claimed even when its action found nothing to do, so the grid does not
  // act on it as well.
  return true;
}

}  // namespace tabloom::gui
