// The open popup's place, rows, pointer presses and keys: one close rule
// for every popup of the grid.
#include <algorithm>

#include "engine/document.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app_commands.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::popups {

namespace {

// Works out where the open popup lies and turns the wheel, presses and keys into scrolling,
// highlighting, choosing or closing. The popup in `view.grid.popups.open` is the shared state;
// entries and layout are computed from it anew on each call. `lay_out_popup` places every row, and
// `popup_layout` drops those out of sight, for hit tests and the report. A row refers to its entry
// by index, so rows and entries must come from the same state. Anchors and rectangles are in
// pixels, while the size constants are in points and are multiplied by the popup's pixels per
// point.
constexpr float kMenuWidth = 240.0f;

bool is_list(const GridPopup& p) { return p.kind == PopupKind::ValidationList; }
// These two kinds have a scrolling part of their own. The other menus scroll only when they are
// taller than the window.
bool scrolls(const GridPopup& p) { return p.kind == PopupKind::ValidationList || p.kind == PopupKind::FilterMenu; }

}  // namespace

// An empty list when nothing is open. The order has to be the same for the same state, since
// layout, presses and keys each build the list and meet by index.
std::vector<MenuEntry> open_popup_entries(const PopupScene& scene) {
  const auto& open = scene.view.grid.popups.open;
  if (!open) return {};
  switch (open->kind) {
    case PopupKind::RowMenu:
      return header_menu_entries(scene, true);
    case PopupKind::ColumnMenu:
      return header_menu_entries(scene, false);
    case PopupKind::CellMenu: {
      const engine::Document* doc = scene.view.engine.active_document();
      return cell_menu_entries(scene, open->cell.value_or(doc != nullptr ? doc->selection.active : core::CellRef{}));
    }
    case PopupKind::FilterMenu:
      return filter_menu_entries(*open, scene.view.grid.popups.date_expansion);
    case PopupKind::ValidationList: {
      std::vector<MenuEntry> items;
      // A list item has no action; it is chosen by its index through `choose_list_item`.
      for (const std::string& item : open->items) items.push_back(MenuEntry{item, ""});
      return items;
    }
  }
  return {};
}

namespace {

// The drop-down's entries from the first value or date row to the last,
// between its fixed top and its foot (a separator, Clear Filter, Apply).
std::pair<std::size_t, std::size_t> filter_list_span(const std::vector<MenuEntry>& entries) {
  // Returns a half-open span. With 20 entries and "filter:all" at 6 it is 7 to 17, or 8 to 17 when
  // a caption follows. Without a "filter:all" entry it starts at 0.
  std::size_t begin = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].action != "filter:all") continue;
    begin = i + 1;
    if (begin < entries.size() && entries[begin].action == "filter:caption") ++begin;  // the truncation notice
    break;
  }
  const std::size_t end = entries.size() >= 3 ? entries.size() - 3 : entries.size();
  // The `min` keeps the span from running backwards when few entries stand before the foot; it is
  // then empty and nothing scrolls.
  return {std::min(begin, end), end};
}

// Every row of the open popup where it lies at the popup's scroll, hidden
// ones too (for keeping a highlighted row in view).
std::optional<PopupLayout> lay_out_popup(const PopupScene& scene) {
  const auto& open = scene.view.grid.popups.open;
  if (!open) return std::nullopt;
  const std::vector<MenuEntry> entries = open_popup_entries(scene);
  const bool list = is_list(*open);
  const float pt = open->pixels_per_point;
  // The 4 points are the 2 left free on each side of the rows. At 2 pixels per point a label room
  // of 500 gives max(480, 508) = 508 pixels.
  float width = std::max(kMenuWidth * pt, open->label_room + 4.0f * pt);
  if (list && open->cell) {
    const std::optional<Rect> cell = scene.commands.cell_screen_rect(open->cell->row, open->cell->col);
    // A validation list is as wide as its cell, though at least 100 points and wide enough for its
    // longest label. A cell off the screen adds nothing.
    width = std::max({cell ? cell->w : 0.0f, 100.0f * pt, open->label_room + 4.0f * pt});
  }
  // Rows grow with the text line, so large type is not cut off. A list's entries are the sheet's
  // own values, so they are never given a separator's height.
  auto row_height = [&](const MenuEntry& e) {
    return list ? std::max(kListRowHeight * pt, open->line_height + 2.0f * pt)
                : (e.separator() ? kSeparatorHeight * pt : std::max(kMenuRowHeight * pt, open->line_height + 4.0f * pt));
  };
  // The rows before, in and after the scrolling part.
  std::pair<std::size_t, std::size_t> span{entries.size(), entries.size()};
  if (list) span = {0, entries.size()};
  if (open->kind == PopupKind::FilterMenu) span = filter_list_span(entries);
  // A window size not yet known (zero) is taken as a million pixels, so that no limit below takes
  // effect.
  const float window_w = scene.display.window_size.first > 0 ? scene.display.window_size.first : 1e6f;
  const float window_h = scene.display.window_size.second > 0 ? scene.display.window_size.second : 1e6f;
  const float margin = kMenuWindowMargin * pt;
  const float room = std::max(window_h - 2.0f * margin, 0.0f);
  bool scrolling = span.first < span.second && scrolls(*open);
  float head = 0.0f, body = 0.0f, foot = 0.0f;
  // Has to run again whenever `span` changes, as the three sums depend on it.
  const auto measure = [&] {
    head = body = foot = 0.0f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      (i < span.first ? head : (i < span.second ? body : foot)) += row_height(entries[i]);
    }
  };
  measure();
  // The list's limit covers its 4 points of padding, hence the subtraction; the filter's limit
  // applies to the scrolling part alone, with head and foot on top of it.
  float body_shown = list ? std::min(body, (kListMaxHeight - 4.0f) * pt)
                          : (open->kind == PopupKind::FilterMenu ? std::min(body, kFilterListMaxHeight * pt) : body);
  if (4.0f * pt + head + body_shown + foot > room) {
    // Taller than the window: a menu scrolls whole, a list's scrolling part shrinks.
    if (!scrolling) {
      // With the span over all entries, head and foot measure zero and everything lies in the
      // scrolling part.
      span = {0, entries.size()};
      scrolling = !entries.empty();
      measure();
    }
    // At least one menu row stays visible, even if the popup then exceeds the window. Taking the
    // smaller of the two also keeps the clamp's lower bound from passing its upper one. With 1
    // pixel per point, room 300, head 100, foot 60 and body 500, the part shown is 300 - 4 - 160 =
    // 136.
    const float smallest = std::min(body, kMenuRowHeight * pt);
    body_shown = std::clamp(room - 4.0f * pt - head - foot, smallest, body);
  }
  const float height = 4.0f * pt + head + body_shown + foot;
  const bool right_to_left = [&] {
    const engine::Document* doc = scene.view.engine.active_document();
    const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
    return s != nullptr && s->right_to_left;
  }();
  // A mirrored sheet's popups hang leftwards from their point.
  const float from_x = open->anchor.x + open->offset.x * pt;
  float x = right_to_left ? from_x - width : from_x;
  float y = open->anchor.y + open->offset.y * pt;
  // Near the window's edges the popup moves back inside. One that does not
  // fit below opens above, as the desktop's menus do: a menu above its
  // point, the validation list and the AutoFilter drop-down above their
  // cell, which they would otherwise cover. Where it fits on neither side it
  // moves up just enough, and one taller than the window starts at its top
  // and scrolls.
  x = std::clamp(x, 0.0f, std::max(window_w - width, 0.0f));
  // With a window 600 high, a margin of 8 and no offset: a menu 300 high at 500 would end at 800,
  // so it opens above, at 200. One 400 high at 250 fits on neither side and moves up to 600 - 8 -
  // 400 = 192.
  if (y + height > window_h - margin) {
    float above = open->anchor.y;
    if ((list || open->kind == PopupKind::FilterMenu) && open->cell) {
      const std::optional<Rect> cell = scene.commands.cell_screen_rect(open->cell->row, open->cell->col);
      // The higher of the cell's top and the anchor, so the popup clears the cell even when its
      // anchor is the cell's bottom edge.
      above = cell ? std::min(cell->y, open->anchor.y) : open->anchor.y;
    }
    y = above - height >= margin ? above - height : std::max(window_h - margin - height, 0.0f);
  }
  PopupLayout out;
  out.frame = view::RectF{x, y, x + width, y + height};
  const bool has_region = scrolling;
  if (has_region) {
    // The strip between head and foot; the 2 points are the frame's padding above the first row.
    out.region = view::RectF{x, y + 2.0f * pt + head, x + width, y + 2.0f * pt + head + body_shown};
    out.max_scroll = std::max(body - body_shown, 0.0f);
  }
  // The stored scroll may be out of range after the entries or the window changed. It is limited
  // for this layout and left as stored.
  const float scroll = std::clamp(open->scroll, 0.0f, out.max_scroll);
  float row_y = y + 2.0f * pt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool separator = !list && entries[i].separator();
    const bool scrolled = has_region && i >= span.first && i < span.second;
    // The first scrolling row starts higher by the scroll, and the first foot row goes back to the
    // region's end. With a region from 100 to 200 and a scroll of 30, the scrolling rows start at
    // 70 and the foot still starts at 200.
    if (has_region && i == span.first) row_y -= scroll;
    if (has_region && i == span.second) row_y = out.region->bottom;
    const float h = row_height(entries[i]);
    out.rows.push_back(PopupRow{view::RectF{x + 2.0f * pt, row_y, x + width - 2.0f * pt, row_y + h}, i, separator, scrolled, pt});
    row_y += h;
  }
  return out;
}

}  // namespace

// A row partly in view stays, with its full rectangle reaching out of the region. Whoever tests a
// point against a scrolled row must test the region as well.
std::optional<PopupLayout> popup_layout(const PopupScene& scene) {
  std::optional<PopupLayout> out = lay_out_popup(scene);
  if (!out) return out;
  // Rows of the scrolling part show only inside it, the rest inside the frame.
  std::erase_if(out->rows, [&](const PopupRow& row) {
    const view::RectF& bounds = row.scrolled ? *out->region : out->frame;
    return row.rect.bottom <= bounds.top || row.rect.top >= bounds.bottom;
  });
  return out;
}

// True whenever the pointer is over the popup, even if nothing in it scrolls, so the wheel does
// not go on to the sheet beneath.
bool popup_wheel(const PopupParts& ctx, const InputEvent& e) {
  PopupTable& t = ctx.view.grid.popups;
  if (!t.open) return false;
  const std::optional<PopupLayout> layout = lay_out_popup(ctx.scene());
  if (!layout || !layout->frame.contains(view::PointF{e.x, e.y})) return false;
  // The stored scroll is brought into range before the notch is applied, or the first notches back
  // could seem dead. Stored 300, limit 200 and a notch of 40 give 160; without the inner clamp 260
  // would be cut to 200.
  if (layout->region) {
    // A notch moves the rows by its points, as the sheet's wheel does.
    t.open->scroll = std::clamp(std::clamp(t.open->scroll, 0.0f, layout->max_scroll) - e.dy, 0.0f, layout->max_scroll);
    ctx.window.repaint = true;
  }
  return true;
}

float row_content_left(const PopupRow& row, const MenuEntry& entry) {
  const float pt = row.pixels_per_point;
  float x = row.rect.left + (10.0f + kTreeIndent * static_cast<float>(entry.depth)) * pt;
  // A tree's rows line up whether or not they have a button.
  if (entry.depth > 0 || entry.expanded || !entry.expand_action.empty()) x += (kExpandButton + 2.0f) * pt;
  return x;
}

// Only entries with an open or closed state have a button. It starts 6 points in, against the
// label's 10 plus the button and 2 more, which leaves 6 points between button and label.
std::optional<view::RectF> expand_button_rect(const PopupRow& row, const MenuEntry& entry) {
  if (!entry.expanded) return std::nullopt;
  const float pt = row.pixels_per_point;
  const float left = row.rect.left + (6.0f + kTreeIndent * static_cast<float>(entry.depth)) * pt;
  const float mid = (row.rect.top + row.rect.bottom) / 2;
  const float half = kExpandButton * pt / 2;
  return view::RectF{left, mid - half, left + 2 * half, mid + half};
}

// True when the press fell on the popup, whether or not it chose something. A press outside
// returns false even when it closes the popup, so it can still act on what it hit.
bool popup_pointer_press(const PopupParts& ctx, float x, float y) {
  PopupTable& t = ctx.view.grid.popups;
  if (!t.open) return false;
  const std::optional<PopupLayout> layout = popup_layout(ctx.scene());
  const view::PointF p{x, y};
  if (layout && layout->frame.contains(p)) {
    for (const PopupRow& row : layout->rows) {
      if (row.separator || !row.rect.contains(p)) continue;
      if (row.scrolled && !layout->region->contains(p)) continue;  // the part scrolled out of the list
      if (is_list(*t.open)) {
        choose_list_item(ctx, row.index);
      } else {
        const std::vector<MenuEntry> entries = open_popup_entries(ctx.scene());
        // The entries are built separately from the layout, so the index is checked before it is
        // used.
        if (row.index >= entries.size()) return true;
        const std::optional<view::RectF> button = expand_button_rect(row, entries[row.index]);
        // Only the right edge is tested, so the indent left of the button toggles the node too;
        // the rest of the row chooses the entry.
        if (button && x < button->right + 1.0f) {
          (void)run_filter_entry(ctx, entries[row.index].expand_action);
          ctx.window.repaint = true;
        } else {
          choose_menu_entry(ctx, entries[row.index]);
        }
      }
      return true;
    }
    return true;  // on the frame, between rows
  }
  // The press that opened the popup does not close it.
  if (t.open->opened_frame != t.frame) close_popup(ctx);
  return false;
}

bool popup_key(const PopupParts& ctx, Key key) {
  PopupTable& t = ctx.view.grid.popups;
  if (!t.open) return false;
  // The filter drop-down gets the key first; what it does not use falls to the common handling.
  if (filter_key(ctx, key)) return true;
  const std::vector<MenuEntry> entries = open_popup_entries(ctx.scene());
  const bool list = is_list(*t.open);
  // Every item of a validation list can be highlighted, whatever its text; menus skip separators
  // and greyed entries.
  auto selectable = [&](std::size_t i) { return list || (!entries[i].separator() && !entries[i].disabled); };
  switch (key) {
    case Key::Escape:
      close_popup(ctx);
      return true;
    case Key::ArrowDown:
    case Key::ArrowUp: {
      if (entries.empty()) return true;
      const bool down = key == Key::ArrowDown;
      // With nothing highlighted the start is one step before the wanted end. Of 5 entries, Down
      // goes from 4 to (4 + 1) % 5 = 0, and Up from 0 to (0 + 4) % 5 = 4.
      std::size_t i = t.open->highlighted.value_or(down ? entries.size() - 1 : 0);
      // At most one round, so the search ends even if no entry can be selected. Adding the size
      // before subtracting 1 keeps the unsigned index from wrapping.
      for (std::size_t n = 0; n < entries.size(); ++n) {
        i = down ? (i + 1) % entries.size() : (i + entries.size() - 1) % entries.size();
        if (selectable(i)) break;
      }
      t.open->highlighted = i;
      // Keep the highlighted row in view.
      if (const std::optional<PopupLayout> all = lay_out_popup(ctx.scene()); all && all->region) {
        // This needs the layout with the hidden rows, because the row to be shown may lie outside
        // the region.
        for (const PopupRow& row : all->rows) {
          if (row.index != i || !row.scrolled) continue;
          float scroll = std::clamp(t.open->scroll, 0.0f, all->max_scroll);
          // Scrolls by just the part that sticks out: with a region from 100 to 200, a row from
          // 210 to 230 adds 30, and one starting at 80 takes off 20.
          if (row.rect.top < all->region->top) scroll -= all->region->top - row.rect.top;
          if (row.rect.bottom > all->region->bottom) scroll += row.rect.bottom - all->region->bottom;
          t.open->scroll = std::clamp(scroll, 0.0f, all->max_scroll);
        }
      }
      ctx.window.repaint = true;
      return true;
    }
    case Key::ArrowRight:
    case Key::ArrowLeft: {
      // On a tree node: Right opens it, Left closes it.
      if (!t.open->highlighted || *t.open->highlighted >= entries.size()) return true;
      const MenuEntry& e = entries[*t.open->highlighted];
      // Acts only when the key asks for the other state, so Right on an open node and Left on a
      // closed one change nothing. Entries that are no tree nodes have no `expanded` and are
      // passed over.
      if (e.expanded && *e.expanded != (key == Key::ArrowRight)) {
        (void)run_filter_entry(ctx, e.expand_action);
        ctx.window.repaint = true;
      }
      return true;
    }
    case Key::Enter:
      // Enter without a highlighted entry closes the popup, as Escape does.
      if (!t.open->highlighted || *t.open->highlighted >= entries.size()) {
        close_popup(ctx);
      } else if (list) {
        choose_list_item(ctx, *t.open->highlighted);
      } else {
        choose_menu_entry(ctx, entries[*t.open->highlighted]);
      }
      return true;
    default:
      return true;  // the popup holds the keyboard while it is open
  }
}

bool popup_text(const PopupParts& ctx, std::string_view text) { return filter_text(ctx, text); }

void window_focus_lost(const PopupParts& ctx) {
  PopupTable& t = ctx.view.grid.popups;
  if (t.open) close_popup(ctx);
  // The fill options go only when their menu is open; the button on its own outlasts the loss of
  // focus.
  if (t.auto_fill && t.auto_fill->menu_open) t.auto_fill.reset();
  ctx.window.repaint = true;
}

bool list_button_press(const PopupParts& ctx, float x, float y) {
  const engine::Document* doc = ctx.view.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  // While a cell is being edited there is no list button to press, and `popup_report` leaves it
  // out under the same condition.
  if (sheet == nullptr || ctx.editing.cell_editor) return false;
  const std::optional<GridViewport> v = current_viewport(ctx.view);
  if (!v) return false;
  const core::CellRef active = doc->selection.active;
  const std::optional<view::RectF> button = list_button_rect(*sheet, *v, active);
  // The button's rectangle is in unmirrored coordinates, so the point is mirrored instead. Only
  // the part of the button inside the clip can be pressed.
  if (!button || !button->intersect(list_button_clip(*v, active)).contains(v->mirror_point(view::PointF{x, y})))
    return false;
  const auto& open = ctx.view.grid.popups.open;
  // Closes the list only if it belongs to the active cell; with another popup open the press goes
  // on to open this cell's list.
  if (open && open->kind == PopupKind::ValidationList && open->cell == active) {
    close_popup(ctx);  // a second press on the button closes its list
    return true;
  }
  open_validation_list(ctx, active);
  return true;
}

namespace {

core::json::JsonValue rect_json(const view::RectF& r) {
  core::json::JsonValue o = core::json::JsonValue::object();
  o.set("h", static_cast<double>(r.height()));
  o.set("w", static_cast<double>(r.width()));
  o.set("x", static_cast<double>(r.left));
  o.set("y", static_cast<double>(r.top));
  return o;
}

// These names are values in the report, so changing one changes what its readers see.
std::string_view kind_name(PopupKind k) {
  switch (k) {
    case PopupKind::CellMenu:
      return "cellMenu";
    case PopupKind::RowMenu:
      return "rowMenu";
    case PopupKind::ColumnMenu:
      return "columnMenu";
    case PopupKind::ValidationList:
      return "validationList";
    case PopupKind::FilterMenu:
      return "filterMenu";
  }
  return "";
}

}  // namespace

// Describes the popups as JSON for a reader outside the painting code. The keys are all present at
// the top level, and hold an empty value where there is nothing to show.
core::json::JsonValue popup_report(const PopupScene& scene) {
  using core::json::JsonValue;
  JsonValue out = JsonValue::object();
  JsonValue open = JsonValue();
  if (const std::optional<PopupLayout> layout = popup_layout(scene)) {
    open = JsonValue::object();
    open.set("kind", std::string(kind_name(scene.view.grid.popups.open->kind)));
    open.set("frame", rect_json(layout->frame));
    const std::vector<MenuEntry> entries = open_popup_entries(scene);
    JsonValue rows = JsonValue::array();
    // These are just the rows in view, while "count" below covers all entries. "index" ties a row
    // to its place in the full list.
    for (const PopupRow& row : layout->rows) {
      JsonValue r = rect_json(row.rect);
      r.set("action", row.index < entries.size() ? JsonValue(entries[row.index].action) : JsonValue());
      r.set("label", row.index < entries.size() ? JsonValue(entries[row.index].label) : JsonValue());
      r.set("separator", row.separator);
      r.set("index", static_cast<std::uint64_t>(row.index));
      if (row.index < entries.size()) {
        const MenuEntry& e = entries[row.index];
        // These keys are written only where they apply, so a missing "disabled" or "mixed" means
        // false and a missing "checked" means the entry has no tick state.
        if (e.checked) r.set("checked", *e.checked);
        if (e.disabled) r.set("disabled", true);
        if (e.mixed) r.set("mixed", true);
        if (e.depth > 0) r.set("depth", static_cast<std::uint64_t>(e.depth));
        if (e.expanded) {
          r.set("expanded", *e.expanded);
          // Can be dereferenced because `expand_button_rect` returns a rectangle whenever
          // `expanded` is set, as it is here.
          r.set("expandButton", rect_json(*expand_button_rect(row, e)));
          // What a screen reader says for the button: "Collapse 2024", "Expand March (03)".
          const std::string_view verb = i18n::translate(i18n::frame_language(), *e.expanded ? "Collapse" : "Expand");
          r.set("expandSpoken", std::string(verb) + " " + e.label);
        }
        if (!e.spoken.empty()) r.set("spoken", e.spoken);
      }
      rows.push_back(std::move(r));
    }
    open.set("rows", std::move(rows));
    open.set("region", layout->region ? rect_json(*layout->region) : JsonValue());
    // Limited as in the layout, so the number agrees with the rows reported above even when the
    // stored scroll is out of range.
    open.set("scroll", static_cast<double>(std::clamp(scene.view.grid.popups.open->scroll, 0.0f, layout->max_scroll)));
    open.set("maxScroll", static_cast<double>(layout->max_scroll));
    open.set("count", static_cast<std::uint64_t>(entries.size()));
  }
  out.set("open", std::move(open));
  JsonValue button = JsonValue();
  const engine::Document* doc = scene.view.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  // A sheet comes from a document, so the test for the sheet also covers the uses of `doc` inside.
  if (const std::optional<GridViewport> v = current_viewport(scene.view);
      v && sheet != nullptr && !scene.editing.cell_editor) {
    if (const std::optional<view::RectF> b = list_button_rect(*sheet, *v, doc->selection.active)) {
      // The part in view.
      button = rect_json(v->mirror_rect(b->intersect(list_button_clip(*v, doc->selection.active))));
    }
  }
  out.set("listButton", std::move(button));
  JsonValue message = JsonValue();
  if (const std::optional<InputMessage> m = input_message(scene.view, scene.editing)) {
    message = JsonValue::object();
    message.set("text", m->text);
    message.set("title", m->title);
  }
  out.set("inputMessage", std::move(message));
  JsonValue fill = JsonValue();
  if (const auto& s = scene.view.grid.popups.auto_fill) {
    fill = JsonValue::object();
    fill.set("source", s->source.to_a1());
    fill.set("target", s->target.to_a1());
    fill.set("menuOpen", s->menu_open);
    fill.set("highlighted", s->highlighted ? JsonValue(static_cast<std::uint64_t>(*s->highlighted)) : JsonValue());
    // The button is looked for in the viewport that shows the end cell of the target. If none
    // does, "button" is empty and the menu is left out too, as its place derives from the button.
    const std::optional<GridViewport> v = page_layout::viewport_showing(scene.view, s->target.end);
    const std::optional<view::RectF> b = v ? auto_fill_button_rect(*v, s->target) : std::nullopt;
    fill.set("button", b ? rect_json(*b) : JsonValue());
    if (b && s->menu_open) {
      const view::RectF menu = auto_fill_menu_rect(*b, v->mirror_rect(v->cells_rect), v->right_to_left);
      fill.set("menu", rect_json(menu));
      JsonValue rows = JsonValue::array();
      const std::vector<view::RectF> rects = auto_fill_entry_rects(menu);
      // The rectangles and `auto_fill_choices` run in parallel: the entry at one index is drawn in
      // the rectangle at the same index.
      for (std::size_t i = 0; i < rects.size(); ++i) {
        JsonValue r = rect_json(rects[i]);
        r.set("label", std::string(auto_fill_choices()[i].label));
        r.set("mode", std::string(auto_fill_choices()[i].mode));
        rows.push_back(std::move(r));
      }
      fill.set("rows", std::move(rows));
    }
  }
  out.set("autoFill", std::move(fill));
  return out;
}

}  // namespace tabloom::gui::grid::popups
