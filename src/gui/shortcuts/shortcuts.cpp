// The worksheet's shortcut map, a view of the action table, and carrying
// its actions out.
#include "gui/shortcuts/internal/shortcuts.h"

#include <algorithm>
#include <cmath>

#include "calc/once.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/script_shortcuts.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/validation.h"
#include "platform/local_clock.h"
#include "view/sheet_geometry.h"

namespace tabloom::gui {

namespace {

// Arrows and the navigation keys as the layout gives them; every other key
// by its place when the window system reports one.
Key shortcut_table_key(Key key, std::optional<Key> physical) {
  // On a French layout the key in the US Q place types A: it arrives as key A with physical Q and
  // is looked up as Q.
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
      // Without a reported place the layout's key is used, which is also what the overload without
      // `physical` relies on.
      return physical.value_or(key);
  }
}

core::json::JsonValue args_of(std::string_view text) {
  core::Result<core::json::JsonValue> v = core::json::parse(text);
  // Text that does not parse gives an empty object, so the action still runs, only without
  // arguments.
  return v.ok() ? std::move(v).value() : core::json::JsonValue::object();
}

// The saved script bound to the chord, from a fresh listing of the scripts.
std::optional<std::string> find_script_for_chord(engine::Engine& engine, const std::string& chord) {
  core::Result<core::json::JsonValue> listing =
      engine::execute(engine, "view.macros", core::json::JsonValue::object());
  // A failed or malformed listing counts as no script, which leaves the press to the built-in map.
  if (!listing.ok() || !listing.value().is_array()) return std::nullopt;
  for (const core::json::JsonValue& entry : listing.value().items()) {
    // The first match in listing order wins if several scripts carry the same chord.
    if (std::optional<std::string> name = engine::script_name_for_chord(chord, entry)) return name;
  }
  return std::nullopt;
}

}  // namespace

// Fixed when the program is built; the map functions take the layout as a parameter instead, so
// either map can be looked up on any platform.
bool mac_keyboard_layout() {
#if defined(__APPLE__)
  return true;
#else
  return false;
#endif
}

namespace {

// The one shortcut of the scope that holds for the press: no two of one
// scope claim the same press, so the first found is the only one.
std::optional<KeyAction> scope_action(ShortcutScope scope, Key key, const Modifiers& modifiers,
                                      bool mac_layout) {
  // Walks the whole action table on each lookup; the scope test keeps worksheet and ribbon
  // shortcuts apart even where they use the same key.
  for (const UiAction& action : ui_actions()) {
    for (const Shortcut& shortcut : action.shortcuts) {
      if (shortcut.scope == scope && shortcut.holds(key, modifiers, mac_layout)) return key_action_of(action);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyAction> shortcut_action(Key key, std::optional<Key> physical, Modifiers modifiers,
                                         bool mac_layout) {
  const Key k = shortcut_table_key(key, physical);
  // Keys above F12 up to F35 are turned away before the table is searched, while F12 itself still
  // goes through. The test depends on the function keys standing in order in the Key enum.
  if (k > Key::F12 && k <= Key::F35) return std::nullopt;
  return scope_action(ShortcutScope::Worksheet, k, modifiers, mac_layout);
}

std::optional<KeyAction> ribbon_shortcut_action(Key key, Modifiers modifiers, bool mac_layout) {
  // The key is looked up as given, with no step from layout to physical place.
  return scope_action(ShortcutScope::Ribbon, key, modifiers, mac_layout);
}

namespace {

// The workbook script whose shortcut is Ctrl+Shift and the letter: run it
// atomically (failures reported as any command's) and claim the press.
bool run_script_shortcut(const ShortcutParts& parts, Key k) {
  // Needs a key from A to Z, which `perform_key_action` checks before calling, and letters that
  // follow one another in the enum: Key::D lies 3 past Key::A and gives 'D'.
  const char letter = static_cast<char>('A' + (static_cast<int>(k) - static_cast<int>(Key::A)));
  const std::optional<std::string> script =
      find_script_for_chord(parts.engine, engine::script_chord_text(std::string(1, letter)));
  if (!script) return false;
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("atomic", true);
  p.set("name", *script);
  parts.commands.execute_and_report("automate.runScript", std::move(p));
  // The press is claimed whether or not the script succeeded, so a failing script does not also
  // set off the built-in shortcut.
  return true;
}

}  // namespace

core::Result<std::string> stamp_text(const model::Workbook& wb, core::Region region, bool date,
                                     const core::Result<double>& local_serial) {
  if (!local_serial.ok())
    return core::make_error("The date and time could not be read: " + local_serial.error());
  double serial = *local_serial;
  // Day 0 of the 1904 system lies 1462 days after that of the 1900 system, in which the clock's
  // serial is counted: 45000.75 becomes 43538.75.
  if (wb.date_system == core::DateSystem::D1904) serial -= 1462;
  // The date keeps the whole days and the time the fraction: 43538.75 gives 43538 for the date, or
  // 0.75, which is 6:00 PM.
  const double value = date ? std::floor(serial) : serial - std::trunc(serial);
  return model::format_with_code_for_region(core::Value::number(value), date ? "m/d/yyyy" : "h:mm AM/PM", wb,
                                            region)
      .text;
}

namespace {

// Default-width columns that fit in the scrolling part of the cell area.
std::int64_t shortcut_page_columns(const ShortcutParts& parts, const model::Sheet& sheet) {
  const float zoom = view::view_zoom(sheet.zoom, static_cast<float>(parts.ui_state.grid_scale) / 100.0f);
  // Before the grid has a rectangle the width is 0, and the lower bounds below turn that into a
  // page of one column.
  float width = parts.sheet_view.grid_rect ? parts.sheet_view.grid_rect->w : 0.0f;
  // Frozen columns do not scroll, so their width, scaled to the screen, is taken off the page.
  if (sheet.freeze) width -= static_cast<float>(sheet.col_offset(sheet.freeze->second)) * zoom;
  // Dividing by the zoom brings the width back to the unscaled units of the column width. With
  // 1000 on screen, zoom 2 and 100 frozen, (1000 - 200) / 2 = 400 remains; columns of 64 then give
  // 6.25, so a page of 6.
  const double fit = std::max(1.0, static_cast<double>(width) / zoom);
  // The lower bound of 1 keeps a zero default width from dividing by zero.
  const double col_width = std::max(1.0, static_cast<double>(sheet.default_col_width));
  // A width that holds a whole number of columns up to float rounding holds them all.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(fit / col_width + 1e-4)));
}

enum class SelectionLines : std::uint8_t { Rows, Columns, Cells };

// Whole rows when every range spans all columns but not all rows; else
// whole columns when every range spans all rows but not all columns; else cells.
SelectionLines selection_lines(const engine::Document* doc) {
  // The empty case needs its own test: `all_of` is true for an empty list and would report whole
  // rows.
  if (doc == nullptr || doc->selection.ranges.empty()) return SelectionLines::Cells;
  const auto& ranges = doc->selection.ranges;
  // A range covering the entire sheet spans both ways and fails both tests, so it counts as cells,
  // as does a mix of rows and columns.
  if (std::all_of(ranges.begin(), ranges.end(),
                  [](const core::RangeRef& r) { return r.is_whole_rows() && !r.is_whole_columns(); })) {
    return SelectionLines::Rows;
  }
  if (std::all_of(ranges.begin(), ranges.end(),
                  [](const core::RangeRef& r) { return r.is_whole_columns() && !r.is_whole_rows(); })) {
    return SelectionLines::Columns;
  }
  return SelectionLines::Cells;
}

}  // namespace

bool perform_key_action(const ShortcutParts& parts, Key key, Modifiers modifiers, std::optional<Key> physical,
                        bool text_this_frame) {
  const bool mac = mac_keyboard_layout();
  // Ctrl+Alt with typed text is AltGr producing a character.
  if (!mac && modifiers.alt && modifiers.ctrl && text_this_frame) return false;
  const Key table_key = shortcut_table_key(key, physical);
  // Scripts come before the map, so a workbook script on Ctrl+Shift and a letter wins over a
  // built-in shortcut on the same press. The letter is the one after the physical mapping, and a
  // press with Alt held skips the scripts.
  if (modifiers.shift && (modifiers.ctrl || modifiers.command) && !modifiers.alt && table_key >= Key::A &&
      table_key <= Key::Z && run_script_shortcut(parts, table_key)) {
    return true;
  }
  // Gets the unmapped key and its place, since `shortcut_action` does the same mapping itself.
  const std::optional<KeyAction> action = shortcut_action(key, physical, modifiers, mac);
  if (!action) return false;
  carry_out_key_action(parts, *action, modifiers);
  return true;
}

bool perform_ribbon_shortcut(const ShortcutParts& parts, Key key, Modifiers modifiers) {
  const std::optional<KeyAction> action = ribbon_shortcut_action(key, modifiers, mac_keyboard_layout());
  if (!action) return false;
  carry_out_key_action(parts, *action, modifiers);
  return true;
}

void carry_out_key_action(const ShortcutParts& parts, const KeyAction& key_action, const Modifiers& modifiers) {
  using K = KeyAction::Kind;
  const KeyAction* action = &key_action;
  const engine::Document* doc = parts.engine.active_document();
  // Null without an open document, so the cases that need a sheet test it and otherwise do
  // nothing.
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const core::CellRef active = doc != nullptr ? doc->selection.active : core::CellRef{};
  const core::CellRef anchor = doc != nullptr ? doc->selection.anchor : core::CellRef{};
  // Selects from the anchor to the target while the active cell stays put. Both cells are captured
  // by value, so they are the ones from before the command.
  auto extend_to = [&parts, active, anchor](core::CellRef target) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("active", active.to_a1());
    p.set("range", core::RangeRef::make(anchor.row, anchor.col, target.row, target.col).to_a1());
    (void)parts.commands.run_engine_command("selection.set", std::move(p));
    // Puts the anchor back after the command, so the next extension starts from the same corner.
    if (engine::Document* d = parts.engine.active_document_mut()) d->selection.anchor = anchor;
    parts.sheet_view.scroll_to_active = true;
    parts.sheet_view.reveal_far_corner = true;
  };
  switch (action->kind) {
    case K::Command: {
      core::json::JsonValue params = args_of(action->args);
      // A hook may act in the command's place; then neither the command nor the scroll to the
      // active cell follows.
      if (parts.commands.gesture_taken(action->id, HookStage::Instead, params, ActionSurface::Keyboard)) break;
      parts.commands.execute_and_report(action->id, std::move(params));
      parts.sheet_view.scroll_to_active = true;
      break;
    }
    case K::Dialog:
      parts.commands.run_command(action->id, args_of(action->args));
      break;
    case K::EditActiveCell:
      // Passes no text, unlike the stamp and copy cases, which hand over the text to start with.
      parts.commands.begin_cell_edit(std::nullopt, false);
      break;
    case K::InsertDate:
    case K::InsertTime:
      if (doc != nullptr) {
        // The stamp is the user's local date or time; without a readable clock nothing is typed.
        core::Result<std::string> stamp =
            stamp_text(*doc->workbook, parts.ui_state.format_region, action->kind == K::InsertDate,
                       platform::local_now_serial());
        if (stamp.ok()) {
          parts.commands.begin_cell_edit(std::move(stamp).value(), false);
        } else {
          parts.messages.notice = Notice{stamp.error(), true, std::nullopt};
        }
      }
      break;
    case K::ExtendToSheetStart:
      extend_to(core::CellRef{0, 0});
      break;
    case K::ExtendToRowStart:
      extend_to(core::CellRef{active.row, 0});
      break;
    case K::ExtendToLastCell: {
      // A sheet with nothing used, or no sheet, makes A1 the target.
      const std::optional<core::RangeRef> used = sheet != nullptr ? sheet->used_range() : std::nullopt;
      extend_to(used ? used->end : core::CellRef{0, 0});
      break;
    }
    case K::CopyTextFromAbove:
    case K::CopyValueFromAbove: {
      // The first row has no cell above it to copy from.
      if (sheet == nullptr || active.row == 0) break;
      // For a 0.5 shown as 50% above, the text copy types 50% and the value copy 0.5.
      const std::string text =
          action->kind == K::CopyTextFromAbove
              ? model::display_text(*doc->workbook, *sheet, active.row - 1, active.col)
              : model::format_cell_value(*doc->workbook, sheet->value_at(active.row - 1, active.col),
                                         "General");
      parts.commands.begin_cell_edit(text, false);
      break;
    }
    case K::PageRight:
    case K::PageLeft: {
      if (sheet == nullptr) break;
      const std::int64_t n = shortcut_page_columns(parts, *sheet);
      core::json::JsonValue p = core::json::JsonValue::object();
      // Columns to move, negative to the left: with a page of 6, PageLeft sends -6.
      p.set("dc", action->kind == K::PageRight ? n : -n);
      p.set("dr", 0);
      p.set("extend", modifiers.shift);
      (void)parts.commands.run_engine_command("selection.move", std::move(p));
      parts.sheet_view.scroll_to_active = true;
      // Only an extended selection has a far corner to bring into view; a plain move leaves just
      // the active cell.
      parts.sheet_view.reveal_far_corner = modifiers.shift;
      break;
    }
    case K::OpenContextMenu:
      // The menu opens at the middle of the active cell; when the cell has no rectangle on screen,
      // no menu is asked for.
      if (const std::optional<Rect> cell = parts.commands.cell_screen_rect(active.row, active.col)) {
        parts.sheet_view.context_menu_at = std::make_pair(cell->x + cell->w / 2, cell->y + cell->h / 2);
      }
      break;
    case K::OpenDropDown: {
      if (sheet == nullptr) break;
      bool listed = false;
      for (const model::Validation& v : sheet->validations) {
        // A validation that shows no drop-down in the cell does not count as a list.
        if (!v.in_cell_dropdown) continue;
        for (const core::RangeRef& r : v.ranges) listed = listed || r.contains(active);
      }
      // A validation list takes precedence: the filter menu opens only when no list covers the
      // active cell, and with neither the press does nothing more.
      if (listed) {
        parts.sheet_view.open_cell_list = active;
      } else if (sheet->has_filter_button(active.row, active.col)) {
        parts.sheet_view.open_filter_menu = active;
      }
      break;
    }
    case K::Zoom: {
      if (sheet == nullptr) break;
      const std::int64_t wanted = static_cast<std::int64_t>(sheet->zoom) + action->delta;
      core::json::JsonValue p = core::json::JsonValue::object();
      // Steps past either end stop at the limit: a zoom of 395 with a delta of 10 asks for 400,
      // not 405.
      p.set("percent", std::clamp<std::int64_t>(wanted, 10, 400));
      parts.commands.execute_and_report("view.zoom", std::move(p));
      break;
    }
    case K::DeleteBySelection:
    case K::InsertBySelection: {
      const bool remove = action->kind == K::DeleteBySelection;
      const SelectionLines lines = selection_lines(doc);
      // Inserting whole rows or columns takes one range; deleting takes them all.
      const bool whole = remove || (doc != nullptr && doc->selection.ranges.size() == 1);
      // With rows 2:3 and 7:7 selected, deleting removes them all at once, while inserting goes to
      // the `insertCells` command below, as does any selection of plain cells.
      if (whole && lines != SelectionLines::Cells) {
        const bool rows = lines == SelectionLines::Rows;
        parts.commands.execute_and_report(remove ? (rows ? "home.deleteRows" : "home.deleteColumns")
                                      : (rows ? "home.insertRows" : "home.insertColumns"),
                               core::json::JsonValue::object());
        parts.sheet_view.scroll_to_active = true;
      } else {
        parts.commands.run_command(remove ? "deleteCells" : "insertCells", core::json::JsonValue::object());
      }
      break;
    }
  }
}

}  // namespace tabloom::gui
