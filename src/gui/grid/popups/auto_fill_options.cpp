// The options button and menu after a fill-handle drag: where they sit,
// when they go, and the refill a choice sends in place of the fill made.
#include <algorithm>

#include "engine/document.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/refusal_text.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::popups {

namespace {

// Keeps one offer to redo the last fill in another way, from the moment the fill is recorded until
// a choice, Escape, an outside press or a changed selection ends it. The offer lives in the grid's
// popup state, and presses and keys both work on it and end in the same refill step. Button, menu
// and entry rectangles are computed afresh from the viewport each time, so hit tests follow
// scrolling. The refill undoes the recorded fill if the document is unchanged since, then runs the
// fill again with the chosen mode.
constexpr float kEntryHeight = 22.0f;

// The offer stands only while its document and sheet are active and the selection is exactly
// source plus target. After filling A4:A10 from A1:A3 that is A1:A10, and selecting anything else
// ends it. The revision is not compared here but in choose_auto_fill.
bool auto_fill_applies(const engine::Engine& engine, const AutoFillOptions& s) {
  const engine::Document* doc = engine.active_document();
  return doc != nullptr && doc->id == s.document && doc->workbook->active_sheet == s.sheet &&
         doc->selection.primary_range() == s.source.union_with(s.target);
}

// Empty when there is no offer, when no viewport shows the target's last cell, or when the
// target's corner is out of sight.
std::optional<view::RectF> shown_button(const SheetViewParts& parts) {
  const auto& s = parts.grid.popups.auto_fill;
  if (!s) return std::nullopt;
  const std::optional<GridViewport> v = page_layout::viewport_showing(parts, s->target.end);
  if (!v) return std::nullopt;
  return auto_fill_button_rect(*v, s->target);
}

}  // namespace

// The order matters: a position in this list is also the entry's row in the menu, its highlight
// index and the argument of choose_auto_fill. The second string is sent as the fill command's
// mode.
const std::vector<AutoFillChoice>& auto_fill_choices() {
  static const std::vector<AutoFillChoice> choices = {{"Copy Cells", "copy"},
                                                      {"Fill Series", "explicitSeries"},
                                                      {"Fill Formatting Only", "formats"},
                                                      {"Fill Without Formatting", "seriesNoFormats"}};
  return choices;
}

// Works in unmirrored coordinates throughout and mirrors only the finished rectangle, so a
// right-to-left sheet needs no cases of its own.
std::optional<view::RectF> auto_fill_button_rect(const GridViewport& v, const core::RangeRef& target) {
  const view::RectF r = v.range_rect(target);
  const view::RectF& c = v.cells_rect;
  // The button hangs on the corner of the visible part, so a target running past the cell area
  // still has it in view.
  const float right = std::min(r.right, c.right), bottom = std::min(r.bottom, c.bottom);
  if (right <= std::max(r.left, c.left) || bottom <= std::max(r.top, c.top)) return std::nullopt;
  // The far corner scrolled under the frozen rows or columns: not over them.
  const view::RectF pane = v.pane_rect_of(target.end.row, target.end.col);
  if (right <= pane.left || bottom <= pane.top) return std::nullopt;
  // The inner max keeps the upper bound from falling below the lower one when the cell area is
  // narrower than the button; std::clamp is undefined for bounds in the wrong order.
  const float left = std::clamp(right + 2.0f, c.left, std::max(c.right - kAutoFillButtonW, c.left));
  const float top = std::clamp(bottom + 2.0f, c.top, std::max(c.bottom - kAutoFillButtonH, c.top));
  return v.mirror_rect(view::RectF{left, top, left + kAutoFillButtonW, top + kAutoFillButtonH});
}

// Both rectangles must already be mirrored as on screen, since nothing is mirrored here.
view::RectF auto_fill_menu_rect(const view::RectF& button, const view::RectF& cells, bool right_to_left) {
  // A mirrored sheet's menu hangs leftwards from the button's right edge.
  const float from = right_to_left ? button.right - kAutoFillMenuW : button.left;
  const float left = std::clamp(from, cells.left, std::max(cells.right - kAutoFillMenuW, cells.left));
  // Opens below the button if the whole menu fits there, otherwise above it, but no higher than
  // the top of the cells.
  const float top = cells.bottom >= button.bottom + 2.0f + kAutoFillMenuH
                        ? button.bottom + 2.0f
                        : std::max(button.top - kAutoFillMenuH - 2.0f, cells.top);
  return view::RectF{left, top, left + kAutoFillMenuW, top + kAutoFillMenuH};
}

std::vector<view::RectF> auto_fill_entry_rects(const view::RectF& menu) {
  std::vector<view::RectF> out;
  // Centres the block of rows in the menu: four rows of 22 take 88, so a menu 100 high starts them
  // 6 below its top.
  float y = menu.top + (menu.height() - kEntryHeight * static_cast<float>(auto_fill_choices().size())) / 2;
  for (std::size_t i = 0; i < auto_fill_choices().size(); ++i, y += kEntryHeight) {
    out.push_back(view::RectF{menu.left + 6.0f, y, menu.right - 6.0f, y + kEntryHeight});
  }
  return out;
}

// Call this once the fill is in the document, because the revision read here is how
// choose_auto_fill later tells whether anything has changed since. An earlier offer is
// overwritten.
void record_auto_fill(const PopupParts& ctx, const core::RangeRef& source, const core::RangeRef& target) {
  const engine::Document* doc = ctx.view.engine.active_document();
  if (doc == nullptr) return;
  AutoFillOptions made;
  made.document = doc->id;
  made.sheet = doc->workbook->active_sheet;
  made.source = source;
  made.target = target;
  made.revision = doc->revision;
  ctx.view.grid.popups.auto_fill = made;
  ctx.window.repaint = true;
}

void auto_fill_guard(const PopupParts& ctx) {
  auto& s = ctx.view.grid.popups.auto_fill;
  if (s && !auto_fill_applies(ctx.view.engine, *s)) {
    s.reset();
    ctx.window.repaint = true;
  }
}

// Returns true when the press was used up by the button or the menu, and false when the caller
// should still handle it.
bool auto_fill_press(const PopupParts& ctx, float x, float y) {
  // Drops an outdated offer first, so a press cannot hit a button that no longer applies.
  auto_fill_guard(ctx);
  auto& s = ctx.view.grid.popups.auto_fill;
  if (!s) return false;
  const std::optional<view::RectF> button = shown_button(ctx.view);
  const view::PointF p{x, y};
  if (button && button->contains(p)) {
    s->menu_open = !s->menu_open;
    ctx.window.repaint = true;
    return true;
  }
  if (!s->menu_open) return false;  // a closed menu's button stays through presses elsewhere
  const std::optional<GridViewport> v = page_layout::viewport_showing(ctx.view, s->target.end);
  if (button && v) {
    const view::RectF menu = auto_fill_menu_rect(*button, v->mirror_rect(v->cells_rect), v->right_to_left);
    const std::vector<view::RectF> rows = auto_fill_entry_rects(menu);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].contains(p)) {
        // This empties the offer that s refers to, so the function has to return without touching
        // it again.
        choose_auto_fill(ctx, i);
        return true;
      }
    }
    // A press on the menu's margin between or beside the entries is swallowed and leaves the menu
    // open.
    if (menu.contains(p)) return true;
  }
  s.reset();  // a press outside the open menu closes it and its button
  ctx.window.repaint = true;
  return false;
}

bool auto_fill_key(const PopupParts& ctx, Key key, const Modifiers& mods) {
  auto& s = ctx.view.grid.popups.auto_fill;
  if (key == Key::F10 && mods.alt && mods.shift && !mods.ctrl && !mods.command) {
    auto_fill_guard(ctx);
    // The key acts on the button only while it shows.
    if (!s || !shown_button(ctx.view)) return false;
    s->menu_open = !s->menu_open;
    // Opening by key highlights the first entry, so Enter works at once; closing clears the
    // highlight.
    s->highlighted = s->menu_open ? std::optional<std::size_t>(0) : std::nullopt;
    ctx.window.repaint = true;
    return true;
  }
  if (!s || !s->menu_open) return false;
  const std::size_t n = auto_fill_choices().size();
  switch (key) {
    case Key::Escape:
      s.reset();
      break;
    case Key::ArrowDown:
      s->highlighted = s->highlighted ? (*s->highlighted + 1) % n : 0;
      break;
    case Key::ArrowUp:
      // Adding n before subtracting keeps the unsigned index from wrapping below zero: with four
      // entries, up from 0 gives (0 + 4 - 1) % 4 = 3.
      s->highlighted = s->highlighted ? (*s->highlighted + n - 1) % n : n - 1;
      break;
    case Key::Enter:
      // With nothing highlighted Enter is still taken, and the menu stays open.
      if (!s->highlighted) return true;
      choose_auto_fill(ctx, *s->highlighted);
      break;
    default:
      return false;
  }
  ctx.window.repaint = true;
  return true;
}

void choose_auto_fill(const PopupParts& ctx, std::size_t choice) {
  auto& s = ctx.view.grid.popups.auto_fill;
  if (!s || choice >= auto_fill_choices().size()) return;
  // Copied because the reset on the next line destroys the offer, while its ranges and revision
  // are needed below.
  const AutoFillOptions made = *s;
  s.reset();
  ctx.window.repaint = true;
  const engine::Document* doc = nullptr;
  for (const engine::Document& d : ctx.view.engine.documents()) {
    if (d.id == made.document) {
      doc = &d;
      break;
    }
  }
  if (doc == nullptr) return;
  // The fill made is taken back first when nothing changed the document
  // since, so the choice replaces it and the two leave one step of undo.
  if (doc->revision == made.revision && !doc->undo.empty()) {
    const core::Result<core::json::JsonValue> undone =
        ctx.commands.run_engine_command("edit.undo", core::json::JsonValue::object());
    if (!undone.ok()) {
      ctx.messages.message_box = MessageBox{"YXO Sheets", user_error_text(undone.error())};
      // The offer is already gone here, so a failed undo leaves the first fill in place and sends
      // no second one.
      return;
    }
  }
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("source", made.source.to_a1());
  p.set("target", made.target.to_a1());
  p.set("mode", std::string(auto_fill_choices()[choice].mode));
  const engine::CommandResult<core::json::JsonValue> done = ctx.commands.run_action("edit.autoFill", std::move(p));
  if (!done.ok()) ctx.messages.message_box = MessageBox{"YXO Sheets", user_error_text(done.error())};
}

}  // namespace tabloom::gui::grid::popups
