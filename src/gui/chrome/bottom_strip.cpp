// Presses and keys on the sheet tabs, their menu and list, and the status
// bar, turned into commands; the status bar's texts of each frame.
#include "gui/chrome/internal/bottom_strip.h"

#include <algorithm>
#include <cmath>

#include "calc/state.h"
#include "core/json.h"
#include "engine/copied_cells.h"
#include "engine/document.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/grid/input/internal/grid_drag.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/internal/ui_state.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/window_state.h"
#include "model/display.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The longest gap between the two presses of a double press, the limit included: presses at 1000
// and 1500 ms form a pair, at 1000 and 1501 ms they do not.
constexpr double kDoublePressMs = 500;
// The horizontal distance a held tab must exceed to be dragged: pressed at x 100, it is still a
// click at 104 and a drag at 104.5.
constexpr float kDragStart = 4.0f;

// The base of the commands that name a sheet by its index; callers add keys such as "name" or
// "to".
JsonValue sheet_params(std::uint64_t index) {
  JsonValue p = JsonValue::object();
  p.set("sheet", index);
  return p;
}

// Null when no document is open. The workbook stays the document's, so the pointer is for use
// within one call and not for keeping.
const model::Workbook* active_workbook(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  return doc != nullptr ? doc->workbook.get() : nullptr;
}

// Read anew from the workbook at each call, because indexes shift when sheets move or go. State
// kept between events holds a sheet's identity instead and looks up the index here.
std::vector<SheetTab> current_tabs(const engine::Engine& engine) {
  const model::Workbook* wb = active_workbook(engine);
  return wb != nullptr ? sheet_tab_list(*wb) : std::vector<SheetTab>{};
}

// Ends the rename: sends "sheet.rename" when the text differs from the name
// of the sheet it follows (wherever that sheet now stands).
void end_rename(const SheetTabParts& ctx, bool commit) {
  // Moving from an optional leaves it engaged, so the reset is needed to close the field. It
  // closes before any command runs, and on a cancel as well.
  std::optional<TabRename> rename = std::move(ctx.tabs.rename);
  ctx.tabs.rename.reset();
  if (!commit || !rename) return;
  const std::vector<SheetTab> tabs = current_tabs(ctx.engine);
  const std::optional<SheetTab> tab = rename_target(tabs, *rename);
  // A sheet that has gone, or a text equal to the present name, ends the rename without a command.
  if (!tab || tab->name == rename->buffer) return;
  JsonValue p = sheet_params(tab->index);
  p.set("name", rename->buffer);
  ctx.commands.execute_and_report("sheet.rename", std::move(p));
}

// Carries out a menu entry's action by its route. Callers close the menu before they call, so the
// steps here do not touch it. The index must be current, as it is not checked against the tab list
// again.
void run_menu_action(const SheetTabParts& ctx, const TabMenuAction& action, std::uint64_t index) {
  switch (action.route) {
    case TabMenuAction::Route::Command:
      ctx.commands.execute_and_report(action.id, action.params);
      break;
    case TabMenuAction::Route::Dialog:
      ctx.commands.run_command(action.id, action.params);
      break;
    case TabMenuAction::Route::Rename:
      begin_tab_rename(ctx, index);
      break;
    case TabMenuAction::Route::Close:
      // Nothing is left to do, since the callers have closed the menu already.
      break;
  }
}

// A strip button clicked or activated from the keyboard; with the command
// modifier the navigator's arrows go to the first or last visible sheet.
void press_tab_button(const SheetTabParts& ctx, TabButton button, bool command) {
  const std::vector<SheetTab> tabs = current_tabs(ctx.engine);
  switch (button) {
    case TabButton::Previous:
    case TabButton::Next: {
      const bool previous = button == TabButton::Previous;
      if (!command) {
        // The plain arrows leave the choice of the sheet to the engine's command, while the jump
        // to an end goes through activate_sheet and so deals with an open cell edit first.
        ctx.commands.execute_and_report(previous ? "sheet.previous" : "sheet.next", JsonValue::object());
      } else if (!tabs.empty()) {
        activate_sheet(ctx, (previous ? tabs.front() : tabs.back()).index);
      }
      break;
    }
    case TabButton::AllSheets:
      // With no tabs there is nothing to list, so it stays closed. A pointer press while the list
      // is open does not get here: sheet_tabs_pointer takes it to close the list, so the button
      // does not open it again at once.
      ctx.tabs.sheet_list_open = !tabs.empty();
      break;
    case TabButton::NewSheet:
      ctx.commands.execute_and_report("home.insertSheet", JsonValue::object());
      break;
  }
}

// Keys while an item of the strip holds the keyboard: the arrows, Tab,
// Home and End walk the items, Enter and Space activate the one held as a
// click would, Escape and F6 give the keyboard back to the sheet. Other
// keys give it back too and go on to the sheet.
bool focused_strip_key(const SheetTabParts& ctx, const InputEvent& e) {
  SheetTabsState& s = ctx.tabs;
  // Without a layout there are no items to walk, so the focus is dropped and the key goes on to
  // the sheet.
  if (!s.layout) {
    s.focus.reset();
    return false;
  }
  // The text of the keys the strip takes (Space's) is the strip's too; a key
  // it does not take has given the keyboard back before its text comes.
  if (e.kind == InputEvent::Kind::Text) return true;
  if (e.kind != InputEvent::Kind::Key) return false;
  // Releases are taken without acting, so that one key stroke acts once.
  if (!e.pressed) return true;
  const std::size_t items = tab_focus_order(*s.layout).size();
  // Home and End ask for a step as long as the whole order, enough to reach either end from any
  // item: with 9 items, -9 or 9. This counts on tab_focus_step stopping at the ends.
  const int far = static_cast<int>(items);
  switch (e.key) {
    case Key::ArrowLeft:
      s.focus = tab_focus_step(*s.layout, s.focus, -1);
      return true;
    case Key::ArrowRight:
      s.focus = tab_focus_step(*s.layout, s.focus, 1);
      return true;
    case Key::Tab:
      s.focus = tab_focus_step(*s.layout, s.focus, e.modifiers.shift ? -1 : 1);
      return true;
    case Key::Home:
      s.focus = tab_focus_step(*s.layout, s.focus, -far);
      return true;
    case Key::End:
      s.focus = tab_focus_step(*s.layout, s.focus, far);
      return true;
    case Key::Enter:
    case Key::Space: {
      // Copied before acting, because the steps below may change the focus. It is set here, as
      // sheet_tabs_keyboard sends keys this way only while an item is held.
      const TabFocus held = *s.focus;
      if (held.button) {
        press_tab_button(ctx, *held.button, e.modifiers.command);
        return true;
      }
      for (const SheetTab& tab : current_tabs(ctx.engine)) {
        // The held tab is known by identity and looked up for its present index. If its sheet has
        // gone, nothing is activated, but the key is still taken.
        if (tab.identity == held.identity) activate_sheet(ctx, tab.index);
      }
      return true;
    }
    case Key::Escape:
    case Key::F6:
      s.focus.reset();
      return true;
    default:
      s.focus.reset();
      return false;
  }
}

std::vector<TabSubmenuItem> submenu_items(const engine::Engine& engine, const TabMenu& menu) {
  const model::Workbook* wb = active_workbook(engine);
  if (wb == nullptr || !menu.submenu) return {};
  // Tab Color is the one entry with items here; any other submenu, or no open document, gives an
  // empty list.
  if (*menu.submenu == TabMenuEntry::TabColor) return tab_color_items(*wb);
  return {};
}

}  // namespace

TabMenuGeometry current_tab_menu_geometry(const SheetTabsState& tabs, const engine::Engine& engine,
                                          const DisplayState& display) {
  // The menu must be open, since the optional is read unchecked. Pointer, wheel and report all
  // take their rectangles from this function, so they agree on where each row lies; a change to
  // the layout of the menu belongs here and not in one of them.
  const TabMenu& menu = *tabs.menu;
  const model::Workbook* wb = active_workbook(engine);
  const model::Sheet* active = wb != nullptr ? wb->active() : nullptr;
  // Without a workbook the rows are made as for an unprotected sheet with no hidden ones.
  bool any_hidden = false;
  if (wb != nullptr) any_hidden = any_sheet_hidden(*wb);
  return tab_menu_geometry(menu,
                           tab_menu_rows(active != nullptr && active->protection.has_value(), any_hidden),
                           submenu_items(engine, menu), display.window_size, tabs.menu_metrics);
}

void activate_sheet(const SheetTabParts& ctx, std::uint64_t index) {
  // A formula that can take a reference at this point stays open while the sheet changes, so that
  // cells of the other sheet can be picked for it. Committing first, as below, would end the
  // formula. The command's result is dropped here.
  if (ctx.editing.cell_editor && can_insert_reference(*ctx.editing.cell_editor)) {
    (void)ctx.commands.run_engine_command("sheet.activate", sheet_params(index));
    return;
  }
  // Any other edit is stored first; if that fails, the user stays on the sheet with the edit still
  // open.
  if (ctx.editing.cell_editor && !ctx.commands.commit_cell_edit(0, 0, false, false)) return;
  ctx.commands.execute_and_report("sheet.activate", sheet_params(index));
}

void begin_tab_rename(const SheetTabParts& ctx, std::uint64_t index) {
  const model::Workbook* wb = active_workbook(ctx.engine);
  const model::Sheet* sheet = wb != nullptr ? wb->sheet(index) : nullptr;
  // An index without a sheet starts no rename and leaves one already running alone.
  if (sheet == nullptr) return;
  // The sheet is kept by identity, so the field follows it if it moves. The buffer starts as the
  // present name, and ending the rename unchanged therefore sends nothing.
  ctx.tabs.rename = TabRename{sheet->identity, sheet->name, sheet->name.size()};
}

void sheet_tabs_frame(const SheetTabParts& ctx) {
  if (!ctx.tabs.rename) return;
  const std::vector<SheetTab> tabs = current_tabs(ctx.engine);
  // The sheet being renamed can vanish in the meantime, by a deletion or a change of document. The
  // field is then dropped without storing its text, as there is no sheet left to take it.
  if (!rename_target(tabs, *ctx.tabs.rename)) ctx.tabs.rename.reset();
}

// The keys of the open tab menu: in the Tab Color palette the arrows walk
// the swatches and Enter colours the tab with the held one; Escape closes
// the menu with its palette. The menu holds the keyboard while it is open.
bool tab_menu_key(const SheetTabParts& ctx, const InputEvent& e) {
  TabMenu& menu = *ctx.tabs.menu;
  // Pointer events are not the keyboard's and go on to others. The menu must be open when this is
  // called.
  if (e.kind != InputEvent::Kind::Key && e.kind != InputEvent::Kind::Text) return false;
  // Typed text and key releases are taken without effect, so that nothing typed over an open menu
  // lands in the sheet.
  if (e.kind != InputEvent::Kind::Key || !e.pressed) return true;
  if (e.key == Key::Escape) {
    ctx.tabs.menu.reset();
    // Escape clears the sheet list along with the menu, so one stroke leaves neither open.
    ctx.tabs.sheet_list_open = false;
    return true;
  }
  const bool palette = menu.submenu == TabMenuEntry::TabColor;
  const model::Workbook* wb = active_workbook(ctx.engine);
  // Without the palette the menu's rows have no keys of their own, yet the key is still taken.
  if (!palette || wb == nullptr) return true;
  PaletteKeys keys;
  keys.left = e.key == Key::ArrowLeft;
  keys.right = e.key == Key::ArrowRight;
  keys.up = e.key == Key::ArrowUp;
  keys.down = e.key == Key::ArrowDown;
  keys.enter = e.key == Key::Enter;
  // The step gives back the swatch now held and, after Enter, a colour if one was chosen. The held
  // swatch is stored either way, so the next arrow goes on from it.
  const PaletteStep step = palette_keyboard_step(wb->theme, menu.palette_focus, keys);
  menu.palette_focus = step.focus;
  if (!step.chosen) return true;
  // Copied before the reset, because `menu` refers into the optional and is gone once that is
  // emptied.
  const std::uint64_t identity = menu.identity;
  ctx.tabs.menu.reset();
  for (const SheetTab& tab : current_tabs(ctx.engine)) {
    if (tab.identity != identity) continue;
    // Only the colour is filled in. The item then takes the same road as a clicked swatch, so
    // keyboard and pointer end in the same command.
    TabSubmenuItem item;
    item.color = JsonValue(*step.chosen);
    // The loop acts on the tab with the kept identity, at its present index; a sheet that has gone
    // gets no command.
    run_menu_action(ctx, tab_submenu_action(item, tab.index), tab.index);
  }
  return true;
}

// The order of the tests decides who gets a key: the open menu, then Escape for the sheet list,
// then a held item of the strip, then F6, and last the rename field. A running rename shuts out
// the held item and F6. False lets the event go on to the sheet.
bool sheet_tabs_keyboard(const SheetTabParts& ctx, const InputEvent& e) {
  if (ctx.tabs.menu) return tab_menu_key(ctx, e);
  if (ctx.tabs.sheet_list_open && e.kind == InputEvent::Kind::Key && e.pressed &&
      e.key == Key::Escape) {
    ctx.tabs.sheet_list_open = false;
    return true;
  }
  if (!ctx.tabs.rename && ctx.tabs.focus) return focused_strip_key(ctx, e);
  // F6 hands the keyboard from the sheet to the strip, at the active tab.
  if (!ctx.tabs.rename && !ctx.editing.cell_editor && ctx.tabs.layout &&
      e.kind == InputEvent::Kind::Key && e.pressed && e.key == Key::F6 && !e.modifiers.command &&
      !e.modifiers.alt) {
    ctx.tabs.focus = tab_focus_step(*ctx.tabs.layout, std::nullopt, 0);
    // F6 counts as taken only if an item received the focus; otherwise it goes on.
    return ctx.tabs.focus.has_value();
  }
  if (!ctx.tabs.rename) return false;
  TabRename& rename = *ctx.tabs.rename;
  if (e.kind == InputEvent::Kind::Text) {
    rename_insert(rename, e.text);
    return true;
  }
  if (e.kind != InputEvent::Kind::Key) return true;  // the field holds the keyboard
  if (!e.pressed) return true;
  // Commit and Cancel both close the field through end_rename, after which the `rename` reference
  // must not be used. A key the field has no use for is still taken, so it cannot act on the sheet
  // behind.
  switch (rename_key(rename, e.key)) {
    case RenameKey::Commit:
      end_rename(ctx, true);
      break;
    case RenameKey::Cancel:
      end_rename(ctx, false);
      break;
    case RenameKey::Edited:
    case RenameKey::Ignored:
      break;
  }
  return true;
}

bool sheet_tab_menu_wheel(const SheetTabParts& ctx, const InputEvent& e) {
  SheetTabsState& s = ctx.tabs;
  if (!s.menu) return false;
  const TabMenuGeometry g = current_tab_menu_geometry(s, ctx.engine, ctx.display);
  const bool on_frame = g.menu.contains(e.x, e.y) || (g.submenu && g.submenu->contains(e.x, e.y));
  // Only a wheel turn over the menu or its submenu is the menu's. There it is taken even when
  // nothing can scroll, so the sheet underneath stays still.
  if (!on_frame) return false;
  // The stored scroll is clamped before the notch is applied and once more after it, since the
  // limit may have shrunk, say after the window grew. With 60 stored, a limit of 40 and a notch of
  // 10, the rows go to 30; without the first clamp they would stay at 40 and the notch would seem
  // lost.
  if (g.max_scroll > 0 && g.menu.contains(e.x, e.y)) {
    // A notch moves the rows by its points, as the grid's menus do; an open
    // submenu stays beside its row, so it closes.
    const float scroll = std::clamp(std::clamp(s.menu->scroll, 0.0f, g.max_scroll) - e.dy, 0.0f, g.max_scroll);
    if (scroll != s.menu->scroll) s.menu->submenu.reset();
    s.menu->scroll = scroll;
  }
  return true;
}

// Offers a pointer event to one owner after another: the open menu, the open sheet list, a held
// tab, and at last the strip itself. True means taken; false lets it go on, to the grid for
// example. The order matters, because the menu and the list can lie over other things and must see
// a press before these do.
bool sheet_tabs_pointer(const SheetTabParts& ctx, const InputEvent& e) {
  SheetTabsState& s = ctx.tabs;
  const bool press = e.kind == InputEvent::Kind::PointerButton && e.pressed;
  const bool release = e.kind == InputEvent::Kind::PointerButton && !e.pressed;
  if (press) s.focus.reset();  // the pointer takes the keyboard back from the strip's items

  // The open menu takes every press: a row does its part, anywhere else closes it.
  if (s.menu && press) {
    const TabMenuGeometry g = current_tab_menu_geometry(ctx.tabs, ctx.engine, ctx.display);
    const std::vector<SheetTab> tabs = current_tabs(ctx.engine);
    // Stays empty when the menu's sheet has gone. A press on an enabled row then closes the menu
    // without acting.
    std::optional<std::uint64_t> index;
    for (const SheetTab& tab : tabs) {
      if (tab.identity == s.menu->identity) index = tab.index;
    }
    // The submenu's entries are tried before the rows, so where the two overlap the submenu gets
    // the press.
    for (const auto& [item, r] : g.items) {
      if (!r.contains(e.x, e.y) || !index) continue;
      // Closed before the action runs. The item belongs to the geometry computed above, so it
      // outlives the menu.
      s.menu.reset();
      run_menu_action(ctx, tab_submenu_action(item, *index), *index);
      return true;
    }
    for (const auto& [row, r] : g.rows) {
      // A row scrolled partly out of the frame takes presses on its shown part only.
      if (!r.contains(e.x, e.y) || !g.shown.contains(e.x, e.y)) continue;
      // A disabled row takes the press and leaves the menu open.
      if (!row.enabled) return true;
      if (row.submenu) {
        // A second press on the same row closes its submenu again; a press on another such row
        // switches to that one. The held swatch is forgotten in both cases, so a palette opens
        // with none held.
        s.menu->submenu = s.menu->submenu == row.entry ? std::nullopt : std::optional<TabMenuEntry>(row.entry);
        s.menu->palette_focus.reset();
        return true;
      }
      s.menu.reset();
      if (index) run_menu_action(ctx, tab_menu_action(row.entry, *index), *index);
      return true;
    }
    // A press on a menu's frame between its entries keeps it open; one elsewhere closes it.
    const bool on_frame = g.menu.contains(e.x, e.y) || (g.submenu && g.submenu->contains(e.x, e.y));
    if (!on_frame) s.menu.reset();
    return true;
  }
  if (s.sheet_list_open && press) {
    // Any press closes the list, wherever it falls; one on a row also goes to that sheet.
    s.sheet_list_open = false;
    if (!s.layout) return true;
    // The list hangs from the All Sheets button, so that button's rectangle is needed to work out
    // where the rows lie.
    for (const auto& [b, r] : s.layout->buttons) {
      if (b != TabButton::AllSheets) continue;
      for (const auto& [tab, row] : sheet_list_geometry(r, current_tabs(ctx.engine), ctx.display.window_size, s.menu_metrics)) {
        if (row.contains(e.x, e.y)) activate_sheet(ctx, tab.index);
      }
    }
    return true;
  }

  // A drag of a tab: moved far enough, then dropped.
  if (s.press && e.kind == InputEvent::Kind::PointerMoved) {
    // Only sideways movement counts. Once begun, the drag lasts until the release, even if the
    // pointer comes back to where it started.
    if (std::abs(e.x - s.press->x) > kDragStart) s.press->dragging = true;
    return true;
  }
  if (s.press && release) {
    // Copied and cleared first, so that the hold ends with the release whichever way the code
    // below goes out.
    const SheetTabsState::Press held = *s.press;
    s.press.reset();
    // A release without a drag has nothing to do, because the press itself already activated the
    // sheet.
    if (!held.dragging || !s.layout) return true;
    for (std::size_t i = 0; i < s.layout->tabs.size(); ++i) {
      // The tab is found again by identity, as the strip may have been laid out anew during the
      // drag.
      if (s.layout->tabs[i].tab.identity != held.identity) continue;
      if (const std::optional<std::uint64_t> to = tab_drag_target(*s.layout, i, e.x)) {
        // The loop counts slots in the strip, the command needs the workbook's index, and hidden
        // sheets make them differ: with the second of three sheets hidden, slot 1 holds the sheet
        // with index 2.
        JsonValue p = sheet_params(s.layout->tabs[i].tab.index);
        p.set("to", *to);
        ctx.commands.execute_and_report("sheet.move", std::move(p));
      }
    }
    return true;
  }

  if (!press || !s.layout || !s.layout->panel.contains(e.x, e.y)) {
    // A press anywhere else takes the focus from the rename field, which stores it.
    if (press && s.rename) end_rename(ctx, true);
    return false;
  }
  const TabStripLayout& layout = *s.layout;
  // The grid's horizontal bar lies in the slot beside the tabs: its presses are the grid's.
  if (layout.scrollbar_slot && layout.scrollbar_slot->contains(e.x, e.y)) {
    // The press goes on to the grid, but the rename is stored first, as for a press anywhere
    // outside its field.
    if (s.rename) end_rename(ctx, true);
    return false;
  }
  const std::optional<std::size_t> slot = tab_slot_at(layout, e.x, e.y);
  // A press on another tab, a button or the bare strip stores the name. Only one on the tab being
  // renamed leaves the field open, which the next line relies on.
  if (s.rename && !(slot && layout.tabs[*slot].tab.identity == s.rename->identity)) end_rename(ctx, true);
  if (s.rename) return true;  // a press inside the field being renamed
  if (slot) {
    // A copy, so that it holds whatever the commands below do to the layout.
    const SheetTab tab = layout.tabs[*slot].tab;
    // A secondary press opens the menu without activating the sheet. The menu keeps the identity,
    // so its action finds the right sheet even if the order changes before a row is chosen.
    if (e.button == PointerButton::Secondary) {
      // Above the tab, else beside it, so the tabs stay readable under the open menu.
      s.menu = TabMenu{tab.identity, e.x, layout.tabs[*slot].rect.y, std::nullopt, std::nullopt, 0.0f,
                       layout.tabs[*slot].rect};
      return true;
    }
    if (e.button != PointerButton::Primary) return true;
    // Both presses must fall on the same sheet, not just at the same place, so two quick presses
    // on different tabs stay single ones.
    const bool double_press = s.last_press_identity == tab.identity &&
                              ctx.now_ms - s.last_press_at <= kDoublePressMs;
    // Clearing the identity after a double press uses the pair up, so its second press cannot also
    // count as the first of another.
    s.last_press_identity = double_press ? 0 : tab.identity;
    s.last_press_at = ctx.now_ms;
    if (double_press) {
      begin_tab_rename(ctx, tab.index);
      return true;
    }
    activate_sheet(ctx, tab.index);
    // Set after activation, so the next movement can turn the press into a drag. The start
    // position is kept as the point from which the distance is measured.
    s.press = SheetTabsState::Press{tab.identity, e.x, false};
    return true;
  }
  if (e.button != PointerButton::Primary) return true;
  for (const auto& [button, r] : layout.buttons) {
    if (r.contains(e.x, e.y)) press_tab_button(ctx, button, e.modifiers.command);
  }
  // A primary press on a bare part of the strip is taken too, so it does not reach what lies
  // behind.
  return true;
}

// These ids share the five-character prefix "tabs:", which bottom_strip_report cuts off by its
// length. A new button needs the same prefix.
std::string_view tab_button_node_id(TabButton b) {
  return b == TabButton::Previous    ? "tabs:previous"
         : b == TabButton::Next      ? "tabs:next"
         : b == TabButton::AllSheets ? "tabs:all"
                                     : "tabs:new";
}

std::optional<std::string> tab_strip_focus_node(const SheetTabsState& tabs) {
  const std::optional<TabFocus>& f = tabs.focus;
  if (!f) return std::nullopt;
  if (f->button) return std::string(tab_button_node_id(*f->button));
  // The ids must stay the same as those tab_strip_access_nodes builds, or the focus would name a
  // node that is not in its list. Tabs use "tab:" and the identity, so the id survives a move or a
  // rename.
  return "tab:" + std::to_string(f->identity);
}

std::vector<grid::AccessNode> tab_strip_access_nodes(const SheetTabsState& tabs) {
  std::vector<grid::AccessNode> out;
  // Before the first layout there are no rectangles, so there are no nodes either.
  if (!tabs.layout) return out;
  const TabStripLayout& layout = *tabs.layout;
  auto node = [](std::string id, std::string label, const Rect& r, bool selected) {
    grid::AccessNode n;
    n.kind = grid::AccessNode::Kind::Button;
    n.id = std::move(id);
    n.label = std::move(label);
    // The node wants edges, not a size: x 10 with width 80 gives the right edge 90.
    n.rect = view::RectF{r.x, r.y, r.x + r.w, r.y + r.h};
    n.selected = selected;
    return n;
  };
  for (const auto& [b, r] : layout.buttons) {
    const std::string_view label = b == TabButton::Previous ? "Previous sheet"
                                   : b == TabButton::Next   ? "Next sheet"
                                   : b == TabButton::AllSheets ? "All sheets"
                                                               : "New sheet";
    out.push_back(node(std::string(tab_button_node_id(b)), std::string(label), r, false));
  }
  for (const TabSlot& slot : layout.tabs) {
    // Tabs scrolled out of the strip are still there for a screen reader; their rectangles say where.
    out.push_back(node("tab:" + std::to_string(slot.tab.identity), slot.tab.name, slot.rect, slot.tab.active));
  }
  return out;
}

// Describes the strip and the status bar as one JSON object, from the same layouts the pointer
// code tests against. What has not been laid out is reported as an empty list or null, or its keys
// are left out.
JsonValue bottom_strip_report(const SheetTabsState& sheet_tabs, const StatusBarState& status_bar,
                              const engine::Engine& engine, const DisplayState& display) {
  auto rect = [](const Rect& r) {
    // Rectangles are sent as x, y, width and height, unlike the edges given to the accessibility
    // nodes.
    JsonValue a = JsonValue::array();
    for (float v : {r.x, r.y, r.w, r.h}) a.push_back(static_cast<double>(v));
    return a;
  };
  JsonValue out = JsonValue::object();
  JsonValue tabs = JsonValue::array();
  if (sheet_tabs.layout) {
    for (const TabSlot& slot : sheet_tabs.layout->tabs) {
      JsonValue t = JsonValue::object();
      t.set("active", slot.tab.active);
      t.set("index", slot.tab.index);
      t.set("label", "Sheet " + slot.tab.name);
      t.set("name", slot.tab.name);
      t.set("rect", rect(slot.rect));
      tabs.push_back(std::move(t));
    }
  }
  out.set("tabs", std::move(tabs));
  // The bar's buttons (the scroll arrows, the sheet list, the new sheet)
  // and the strip the tabs scroll in, clipped to it.
  JsonValue buttons = JsonValue::array();
  if (sheet_tabs.layout) {
    for (const auto& [b, r] : sheet_tabs.layout->buttons) {
      JsonValue one = JsonValue::object();
      // Cuts the five characters of "tabs:", so "tabs:next" is reported as "next".
      one.set("button", std::string(tab_button_node_id(b).substr(5)));
      one.set("rect", rect(r));
      buttons.push_back(std::move(one));
    }
  }
  out.set("tabButtons", std::move(buttons));
  out.set("tabStrip", sheet_tabs.layout ? rect(sheet_tabs.layout->strip) : JsonValue());
  // The text in the field so far, which is not yet the sheet's name; null when no rename runs.
  out.set("renaming",
          sheet_tabs.rename ? JsonValue(sheet_tabs.rename->buffer) : JsonValue());
  const std::optional<std::string> focus = tab_strip_focus_node(sheet_tabs);
  out.set("focus", focus ? JsonValue(*focus) : JsonValue());
  JsonValue menu = JsonValue::array();
  if (sheet_tabs.menu) {
    // The frame and scroll keys exist only while the menu is open; "menu" itself is present either
    // way and empty when closed.
    const TabMenuGeometry g = current_tab_menu_geometry(sheet_tabs, engine, display);
    out.set("menuFrame", rect(g.menu));
    // Clamped as the wheel code does, so a stored scroll past the present limit is reported as the
    // limit.
    out.set("menuScroll", static_cast<double>(std::clamp(sheet_tabs.menu->scroll, 0.0f, g.max_scroll)));
    out.set("menuMaxScroll", static_cast<double>(g.max_scroll));
    for (const auto& [row, r] : g.rows) {
      JsonValue m = JsonValue::object();
      m.set("enabled", row.enabled);
      m.set("label", std::string(row.label));
      m.set("rect", rect(r));
      menu.push_back(std::move(m));
    }
    // Entries of an open submenu follow the rows in the same list.
    for (const auto& [item, r] : g.items) {
      JsonValue m = JsonValue::object();
      m.set("enabled", true);
      // A palette swatch the arrow keys hold (drawn ringed).
      if (item.cell) m.set("held", sheet_tabs.menu->palette_focus == item.cell);
      m.set("label", item.label);
      m.set("rect", rect(r));
      menu.push_back(std::move(m));
    }
  }
  out.set("menu", std::move(menu));
  JsonValue status = JsonValue::object();
  if (status_bar.layout) {
    JsonValue stats = JsonValue::array();
    for (const auto& [item, r] : status_bar.layout->stats) {
      JsonValue one = JsonValue::object();
      one.set("rect", rect(r));
      one.set("text", item.text);
      one.set("value", item.value);
      stats.push_back(std::move(one));
    }
    status.set("stats", std::move(stats));
    JsonValue notices = JsonValue::array();
    for (const auto& [text, r] : status_bar.layout->notices) {
      JsonValue one = JsonValue::object();
      one.set("rect", rect(r));
      one.set("text", text);
      notices.push_back(std::move(one));
    }
    status.set("notices", std::move(notices));
    status.set("bar", rect(status_bar.layout->bar));
    status.set("zoomIn", rect(status_bar.layout->zoom_in));
    status.set("zoomOut", rect(status_bar.layout->zoom_out));
    status.set("percent", rect(status_bar.layout->percent));
    status.set("slider", rect(status_bar.layout->slider));
    JsonValue views = JsonValue::array();
    // The view rectangles carry no name of their own: each belongs to the row of view_button_rows
    // at the same position. status_bar_pointer relies on the same order, so the two lists must
    // stay in step.
    for (std::size_t i = 0; i < status_bar.layout->views.size(); ++i) {
      JsonValue one = JsonValue::object();
      one.set("view", std::string(view_button_rows()[i].view));
      one.set("rect", rect(status_bar.layout->views[i]));
      views.push_back(std::move(one));
    }
    status.set("views", std::move(views));
  }
  // View and zoom are reported even without a layout. The zoom is the previewed one while the
  // slider is dragged.
  status.set("view", std::string(status_view_text(engine)));
  status.set("zoom", static_cast<std::int64_t>(status_zoom(status_bar, engine)));
  out.set("statusBar", std::move(status));
  return out;
}

// ---- the status bar ----

std::vector<StatusNotice> status_left_texts(const engine::Engine& engine, const UiState& ui,
                                           const EditSession& editing) {
  const i18n::Language language = i18n::language_or_english(ui.language);
  std::vector<StatusNotice> out;
  // The editing mode comes first and is the only notice when no document is open. Where a third
  // value is given, it is the English text before translation, so the notice can be recognised in
  // any language.
  const std::string_view mode = edit_mode_name(editing.edit_mode);
  out.push_back({std::string(i18n::translate(language, mode)), false, mode});
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return out;
  const model::Workbook& wb = *doc->workbook;
  if (wb.vba_project) out.push_back({"Macros preserved (not executed)", true});
  if (wb.calc.mode == model::CalcMode::Manual) out.push_back({std::string(i18n::translate(language, "Calculate")), false, "Calculate"});
  // Only the first cell of the list is named, even if several are circular.
  if (!doc->calc->circular_cells.empty()) {
    const calc::CellKey& c = doc->calc->circular_cells.front();
    const model::Sheet* sheet = wb.sheet(c.sheet);
    // Gives a text such as "Sheet1!B3"; if the sheet cannot be found, its name is left empty and
    // the text starts with "!".
    const std::string cell = (sheet != nullptr ? sheet->name : std::string()) + "!" + core::CellRef{c.row, c.col}.to_a1();
    out.push_back({i18n::translate_with_args(language, "Circular References: {cell}", {{"cell", cell}}), true});
  }
  if (editing.typing_dropped_at && !editing.cell_editor) {
    constexpr std::string_view kDropped = "An object is selected: click a cell to type.";
    out.push_back({std::string(i18n::translate(language, kDropped)), false, kDropped});
  }
  // The prompt of copy mode, for as long as the copied cells are marked
  // (Escape or a paste by Enter ends it), hidden while a cell is edited.
  if (engine::copied_cells(engine) && !editing.cell_editor) {
    out.push_back(
        {std::string(i18n::translate(language, "Select destination and press Enter or choose Paste")), false,
         "Select destination and press Enter or choose Paste"});
  }
  return out;
}

// Works in three steps: choose the selection to count, refresh the stored numbers if the key
// changed, then turn them into texts. The texts are made at each call, so a change of language
// shows without a new count.
std::vector<StatItem> status_stat_items_of(const StatusBarParts& ctx) {
  const engine::Document* doc = ctx.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return {};
  // A selecting drag's cells count before its release, read from the sheet
  // itself: no engine command runs while the pointer moves.
  const std::optional<engine::Selection> pending = grid::input::shown_pending_selection(ctx.grid);
  // A reference into `pending` or the document, both of which outlive its use in this call.
  const engine::Selection& sel = pending ? *pending : doc->selection;
  // One cell shows nothing, also when the areas repeat it (an opened file
  // may list its active cell twice).
  const bool one_cell = std::all_of(sel.ranges.begin(), sel.ranges.end(), [&](const core::RangeRef& r) {
    return r.start == r.end && r.start == sel.ranges.front().start;
  });
  if (one_cell) return {};
  // The key does not say whether the selection is pending. If a drag ends on the ranges and active
  // cell last shown, the release therefore finds the numbers already there.
  StatsKey key{doc->id, doc->revision, doc->workbook->active_sheet, sel.ranges, sel.active};
  StatusBarState& s = ctx.bar;
  if (s.stats_key != key) {
    // Asked again only when the document, its revision or the selection changed.
    s.stats_key = key;
    // Cleared after the key is stored. If the command then fails, the numbers stay empty and the
    // same question is not asked again until the key changes.
    s.stats.reset();
    if (pending) {
      const model::SelectionStats counted = model::selection_stats(*sheet, sel.ranges);
      s.stats = StatusStatistics{counted.count, counted.numeric, counted.sum, counted.average};
    } else if (const core::Result<JsonValue> r =
                   ctx.commands.run_engine_command("selection.stats", JsonValue::object());
               r.ok()) {
      StatusStatistics stats;
      auto number = [&](std::string_view k) {
        const JsonValue* v = r.value().find(k);
        // A missing or non-numeric member gives an empty optional. Count, numeric and sum then
        // fall back to zero, but the average stays empty, so it can be told from an average of 0.
        return v != nullptr && v->is_number() ? std::optional<double>(v->as_number().as_f64()) : std::nullopt;
      };
      stats.count = static_cast<std::uint64_t>(number("count").value_or(0));
      stats.numeric = static_cast<std::uint64_t>(number("numeric").value_or(0));
      stats.sum = number("sum").value_or(0);
      stats.average = number("average");
      s.stats = stats;
    }
  }
  if (!s.stats) return {};
  const model::Workbook& wb = *doc->workbook;
  const core::CellRef active = sel.active;
  return status_stat_items(i18n::language_or_english(ctx.ui.language), *s.stats,
                           [&](double v) { return format_stat_value(wb, *sheet, active, v); });
}

int status_zoom(const StatusBarState& bar, const engine::Engine& engine) {
  // The preview comes first, so the percentage follows the slider before the sheet's own zoom has
  // changed.
  if (bar.zoom_preview) return *bar.zoom_preview;
  const model::Workbook* wb = active_workbook(engine);
  const model::Sheet* sheet = wb != nullptr ? wb->active() : nullptr;
  return sheet != nullptr ? sheet->zoom : 100;
}

std::string_view status_view_text(const engine::Engine& engine) {
  const model::Workbook* wb = active_workbook(engine);
  const model::Sheet* sheet = wb != nullptr ? wb->active() : nullptr;
  return sheet != nullptr ? model::as_str(sheet->view) : "normal";
}

// A held slider is served before the position is tested, so the drag goes on when the pointer
// leaves the bar. After that only presses inside the bar are taken; other events return false.
bool status_bar_pointer(const StatusBarParts& ctx, const InputEvent& e) {
  StatusBarState& s = ctx.bar;
  if (!s.layout) return false;
  const StatusBarLayout& l = *s.layout;
  // The place along the slider as a fraction: with the slider at x 800 and 100 wide, 850 gives
  // 0.5. During a drag the pointer may be outside, and 920 gives 1.2, so values below 0 and above
  // 1 are left to zoom_at_slider_fraction.
  auto slider_zoom = [&](float x) { return zoom_at_slider_fraction((x - l.slider.x) / l.slider.w); };
  if (s.slider_held) {
    if (e.kind == InputEvent::Kind::PointerMoved) {
      s.zoom_preview = slider_zoom(e.x);
      return true;
    }
    if (e.kind == InputEvent::Kind::PointerButton && !e.pressed) {
      // One command for the whole drag, straight to the engine.
      const int z = slider_zoom(e.x);
      // The final zoom has been worked out above, so the preview can go; from here status_zoom
      // reads the sheet again.
      s.slider_held = false;
      s.zoom_preview.reset();
      JsonValue p = JsonValue::object();
      p.set("percent", static_cast<double>(static_cast<float>(z)));
      (void)ctx.commands.run_engine_command("view.zoom", std::move(p));
      return true;
    }
  }
  if (e.kind != InputEvent::Kind::PointerButton || !e.pressed || !l.bar.contains(e.x, e.y)) return false;
  // Other buttons do nothing on the bar, but their presses are taken.
  if (e.button != PointerButton::Primary) return true;
  const int z = status_zoom(ctx.bar, ctx.engine);
  auto zoom_to = [&](int p) {
    JsonValue params = JsonValue::object();
    params.set("percent", static_cast<double>(static_cast<float>(p)));
    ctx.commands.execute_and_report("view.zoom", std::move(params));
  };
  if (l.zoom_in.contains(e.x, e.y)) {
    zoom_to(zoom_in_percent(z));
  } else if (l.zoom_out.contains(e.x, e.y)) {
    zoom_to(zoom_out_percent(z));
  } else if (l.slider.contains(e.x, e.y)) {
    // Only the preview is set here. The command waits for the release, so a plain click on the
    // slider also changes the zoom when the button comes up.
    s.slider_held = true;
    s.zoom_preview = slider_zoom(e.x);
  } else if (l.percent.contains(e.x, e.y)) {
    // The percentage opens the zoom dialog, so it goes through run_command and not to the engine.
    ctx.commands.run_command("zoom", JsonValue::object());
  }
  for (std::size_t i = 0; i < l.views.size(); ++i) {
    if (l.views[i].contains(e.x, e.y))
      ctx.commands.execute_and_report(view_button_rows()[i].command, JsonValue::object());
  }
  for (const auto& [item, r] : l.stats) {
    // Puts the statistic's value on the clipboard, not the text shown with it. The host may not
    // offer a clipboard function, in which case the press does nothing but is still taken.
    if (r.contains(e.x, e.y) && ctx.host.set_clipboard_plain) ctx.host.set_clipboard_plain(item.value);
  }
  return true;
}

}  // namespace tabloom::gui
