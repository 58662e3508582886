// The grid's key table, one case per key.
#include "gui/grid/input/internal/key_table.h"

#include <algorithm>
#include <cmath>

namespace tabloom::gui::grid::input {

namespace {

using core::json::JsonValue;

// Turns one key press into a KeyOutcome, a list of commands plus flags for editing, revealing and
// dialogs, and leaves carrying it out to the caller. grid_key first settles the keys that a
// selected object takes over, then switches on the key; the helpers build the outcomes several
// keys share. Selection moves and dropping the copy go out as Quiet commands, edits, sheet changes
// and recalculation as Report.
GridCommand quiet(std::string id, JsonValue params) {
  return GridCommand{std::move(id), std::move(params), CommandRoute::Quiet};
}
GridCommand reported(std::string id, JsonValue params = JsonValue::object()) {
  return GridCommand{std::move(id), std::move(params), CommandRoute::Report};
}

// dc counts columns by number, not by screen side, so the arrow keys flip its sign on a
// right-to-left sheet before calling. An extension also asks for the far corner, since the end
// that moves may lie away from the active cell.
KeyOutcome move_by(std::int64_t dr, std::int64_t dc, bool extend, bool jump) {
  JsonValue p = JsonValue::object();
  p.set("dc", dc);
  p.set("dr", dr);
  if (extend) p.set("extend", true);
  if (jump) p.set("jump", true);
  KeyOutcome out;
  out.handled = true;
  out.commands.push_back(quiet("selection.move", std::move(p)));
  out.reveal = true;
  out.reveal_far_corner = extend;
  return out;
}

KeyOutcome select_cell(core::CellRef cell) {
  KeyOutcome out;
  out.handled = true;
  JsonValue p = JsonValue::object();
  p.set("cell", cell.to_a1());
  out.commands.push_back(quiet("selection.set", std::move(p)));
  out.reveal = true;
  return out;
}

// Enter and Tab: inside a selection of several cells they step through it.
KeyOutcome step(bool by_row, bool forward, const KeyContext& ctx) {
  // A single cell leaves nothing to step through, so Tab becomes a move of one column and Enter of
  // one row; Shift+Tab gives dc = -1.
  if (ctx.single_cell) return by_row ? move_by(0, forward ? 1 : -1, false, false) : move_by(forward ? 1 : -1, 0, false, false);
  JsonValue p = JsonValue::object();
  p.set("byRow", by_row);
  p.set("forward", forward);
  KeyOutcome out;
  out.handled = true;
  out.commands.push_back(quiet("selection.next", std::move(p)));
  out.reveal = true;
  return out;
}

// A selected object takes the key before the cells do, and then_edit is ignored for it: Backspace
// deletes the object and opens no editor.
KeyOutcome clear(const KeyContext& ctx, bool then_edit) {
  KeyOutcome out;
  out.handled = true;
  if (ctx.selected_object) {
    JsonValue p = JsonValue::object();
    if (ctx.also_selected_objects.empty()) {
      p.set("id", static_cast<std::uint64_t>(ctx.selected_object->second));
      p.set("kind", ctx.selected_object->first);
    } else {
      // Several objects go in one command, one step of undo.
      JsonValue ids = JsonValue::array();
      ids.push_back(JsonValue(static_cast<std::uint64_t>(ctx.selected_object->second)));
      for (const std::uint32_t id : ctx.also_selected_objects) ids.push_back(JsonValue(static_cast<std::uint64_t>(id)));
      p.set("ids", std::move(ids));
    }
    out.commands.push_back(reported("object.delete", std::move(p)));
    out.object_deleted = true;
    return out;
  }
  out.commands.push_back(reported("edit.clearContents"));
  // An empty string, unlike no value, starts an edit with blank content. Over several cells
  // Backspace only clears.
  if (then_edit && ctx.single_cell) out.edit_with_text = std::string();
  return out;
}

}  // namespace

std::uint32_t rows_per_page(float cells_height, float zoom, float default_row_height) {
  // The negated comparisons catch NaN as well as zero and negative sizes before the division.
  if (!(zoom > 0.0f) || !(default_row_height > 0.0f)) return 1;
  const double rows = std::floor(static_cast<double>(cells_height) / zoom / default_row_height);
  // Clamped before the cast so the result stays in range: a height of 610 at zoom 1.5 with rows of
  // 20 gives 20.33, floored to 20; a height of 10 gives 0, raised to 1.
  return static_cast<std::uint32_t>(std::clamp(rows, 1.0, static_cast<double>(core::kLastRow)));
}

KeyOutcome grid_key(Key key, const Modifiers& mods, const KeyContext& ctx) {
  const bool ctrl = mods.ctrl || mods.command;
  const int ahead = ctx.right_to_left ? -1 : 1;
  // While an object is selected the active cell is hidden: Enter (with or
  // without a modifier) and Tab neither move it, nor paste, nor edit it.
  if (ctx.selected_object && (key == Key::Enter || (key == Key::Tab && !ctrl && !mods.alt))) {
    KeyOutcome out;
    out.handled = true;
    return out;
  }
  // The arrows move a selected object, by a pixel or (Ctrl) by a cell, and
  // never the hidden active cell.
  if (ctx.selected_object &&
      (key == Key::ArrowDown || key == Key::ArrowUp || key == Key::ArrowLeft || key == Key::ArrowRight)) {
    KeyOutcome out;
    out.handled = true;
    const int dr = key == Key::ArrowDown ? 1 : key == Key::ArrowUp ? -1 : 0;
    const int dc = key == Key::ArrowRight ? ahead : key == Key::ArrowLeft ? -ahead : 0;
    // handled is already set, so when the objects cannot move the key is used up without a command
    // and never reaches the cell moves below.
    if (ctx.move_objects) {
      if (std::optional<GridCommand> move = ctx.move_objects(dc, dr, ctrl)) out.commands.push_back(std::move(*move));
    }
    return out;
  }
  switch (key) {
    case Key::ArrowDown:
      return move_by(1, 0, mods.shift, ctrl);
    case Key::ArrowUp:
      return move_by(-1, 0, mods.shift, ctrl);
    case Key::ArrowLeft:
      return move_by(0, -ahead, mods.shift, ctrl);
    case Key::ArrowRight:
      return move_by(0, ahead, mods.shift, ctrl);
    case Key::PageDown:
    case Key::PageUp: {
      const bool down = key == Key::PageDown;
      if (ctrl) {
        KeyOutcome out;
        out.handled = true;
        out.commands.push_back(reported(down ? "sheet.next" : "sheet.previous"));
        return out;
      }
      // Widened to a signed type before the negation: negating the unsigned count would wrap,
      // turning a page up into a huge move down.
      const std::int64_t n = ctx.rows_per_page;
      return move_by(down ? n : -n, 0, mods.shift, false);
    }
    case Key::Home:
      // Rows and columns count from zero, so with 2 frozen rows and 1 frozen column this selects
      // B3, the first cell past the frozen panes.
      if (ctrl) return select_cell(core::CellRef{ctx.frozen_rows, ctx.frozen_columns});
      return select_cell(core::CellRef{ctx.active.row, 0});
    case Key::End:
      if (ctrl) return select_cell((ctx.last_used ? ctx.last_used() : std::nullopt).value_or(core::CellRef{0, 0}));
      break;
    case Key::Escape: {
      KeyOutcome out;
      out.handled = true;
      out.commands.push_back(quiet("edit.clearClipboard", JsonValue::object()));
      return out;
    }
    case Key::Tab:
      if (ctrl || mods.alt) break;
      return step(true, !mods.shift, ctx);
    case Key::Enter: {
      if (mods.alt || ctrl) {
        KeyOutcome out;
        out.handled = true;
        out.edit_content = true;
        return out;
      }
      if (ctx.holds_copy && !mods.shift) {
        KeyOutcome out;
        out.handled = true;
        // The paste has to come before the clear, which drops the copied cells it needs.
        // Shift+Enter skips both and steps backwards.
        out.commands.push_back(reported("edit.paste"));
        out.commands.push_back(quiet("edit.clearClipboard", JsonValue::object()));
        out.reveal = true;
        return out;
      }
      return step(false, !mods.shift, ctx);
    }
    case Key::Delete:
      return clear(ctx, false);
    case Key::Backspace:
      return clear(ctx, true);
    case Key::Space:
      if (!ctrl && !mods.shift && ctx.checkbox) {
        KeyOutcome out;
        out.handled = true;
        out.commands.push_back(reported("cell.toggleCheckbox"));
        return out;
      }
      break;
    case Key::F2: {
      KeyOutcome out;
      out.handled = true;
      out.edit_content = true;
      return out;
    }
    case Key::F8:
      if (mods.alt) {
        KeyOutcome out;
        out.handled = true;
        out.open_view = "macros";
        return out;
      }
      break;
    case Key::F9: {
      KeyOutcome out;
      out.handled = true;
      out.commands.push_back(reported("formulas.calculateNow"));
      return out;
    }
    default:
      break;
  }
  // Reached by keys without a case and by cases that break, such as plain End; without Ctrl,
  // handled stays false.
  KeyOutcome out;
  if (ctrl) {
    out.handled = true;
    out.ribbon_shortcut = true;
  }
  return out;
}

}  // namespace tabloom::gui::grid::input
