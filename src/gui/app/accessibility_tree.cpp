// The window's accessible nodes, gathered from what the last frame drew,
// the announcements made between frames, and the hand-over to the bridge.
#include <algorithm>
#include <unordered_map>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/actions/internal/actions.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/chrome/sheet_tabs/internal/sheet_tabs.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/sheet/internal/grid_input.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/message_text.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/app/internal/accessibility_tree.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/state/internal/pane_host.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "model/workbook.h"
#include "view/text_measure.h"

namespace tabloom::gui {

namespace {

using platform::AccessibleFrame;
using platform::AccessibleNode;
using platform::AccessRole;

// The frame's nodes with identities kept unique: a second node of one
// identity (the same action shown twice) gets its ordinal appended.
class NodeList {
 public:
  // The list writes straight into the caller's frame and keeps a reference to it, so the frame
  // must outlive the list. One list has to serve the whole frame: the counts that keep identities
  // apart live in the list, and a second list would start them from zero.
  explicit NodeList(AccessibleFrame& frame) : frame_(frame) {}
  // The returned reference points into the frame's node vector, and the next add may move that
  // vector. Callers therefore fill in states and text at once and let go of the reference before
  // adding another node.
  AccessibleNode& add(std::string id, std::string parent, AccessRole role, std::string name, float x, float y, float w,
                      float h) {
    // The count is kept under the identity as asked for, before any suffix. Asking three times for
    // "ribbon:copy" gives "ribbon:copy", "ribbon:copy#1" and "ribbon:copy#2". The order of adding
    // decides which node gets the plain identity, so it should stay steady from frame to frame.
    const std::size_t n = seen_[id]++;
    if (n > 0) id += "#" + std::to_string(n);
    return add_unique(std::move(id), std::move(parent), role, std::move(name), x, y, w, h);
  }
  // A node whose identity is unique by construction (the grid's).
  AccessibleNode& add_unique(std::string id, std::string parent, AccessRole role, std::string name, float x, float y,
                             float w, float h) {
    // This path neither looks at nor updates the counts, so the caller vouches that the identity
    // is not used elsewhere in the frame.
    AccessibleNode node;
    node.id = std::move(id);
    node.parent = std::move(parent);
    node.role = role;
    node.name = std::move(name);
    // A negative width or height becomes zero. A node without area can still be read, but
    // act_on_accessible_request refuses to click it.
    node.x = x, node.y = y, node.w = std::max(w, 0.0f), node.h = std::max(h, 0.0f);
    frame_.nodes.push_back(std::move(node));
    return frame_.nodes.back();
  }
  AccessibleNode& add(std::string id, std::string parent, AccessRole role, std::string name, const Rect& r) {
    return add(std::move(id), std::move(parent), role, std::move(name), r.x, r.y, r.w, r.h);
  }
  AccessibleNode& add(std::string id, std::string parent, AccessRole role, std::string name, const view::RectF& r) {
    return add(std::move(id), std::move(parent), role, std::move(name), r.left, r.top, r.width(), r.height());
  }

  // The number is the capacity for the whole frame, counted with the nodes already in it, not on
  // top of them. Reserving may move the vector, so references from earlier adds are no longer
  // valid afterwards.
  void reserve(std::size_t n) { frame_.nodes.reserve(n); }

 private:
  AccessibleFrame& frame_;
  // How often each identity was asked for so far; a missing entry starts at zero.
  std::unordered_map<std::string, std::size_t> seen_;
};

i18n::Language language_of(const AccessibleScene& scene) { return i18n::language_or_english(scene.ui_state.language); }
std::string tr(const AccessibleScene& scene, std::string_view english) { return std::string(i18n::translate(language_of(scene), english)); }
// A label and what follows it, joined as the language joins them ("タイトル：本文").
std::string joined(const AccessibleScene& scene, const std::string& label, const std::string& value) {
  // The pattern itself goes through the catalogue, so a language can change the colon or the
  // spacing; label and value are expected to be in the interface language already.
  return i18n::translate_with_args(language_of(scene), "{label}: {value}", {{"label", label}, {"value", value}});
}
// A notice or a message box's text as the window draws it: in the
// interface language where the catalogue knows it, a notice on its one row.
std::string notice_text(const AccessibleScene& scene, const Notice& notice) {
  const i18n::Language language = language_of(scene);
  return i18n::on_one_line(i18n::as_sentences(language, i18n::translate_message(language, notice.text).text));
}
// A message box's text, as the box shows it.
std::string message_box_text(const AccessibleScene& scene, std::string_view text) {
  const i18n::Language language = language_of(scene);
  return i18n::as_sentences(language, i18n::translate_message(language, text).text);
}
// The plain translation, without the sentence shaping that notices and message boxes get. It
// serves titles and passing notices.
std::string message_text(const AccessibleScene& scene, std::string_view text) {
  return i18n::translate_message(language_of(scene), text).text;
}

void ribbon_nodes(const AccessibleScene& scene, NodeList& out) {
  const RibbonState& r = scene.ribbon;
  // The extent starts from the first tab's corner and not from zero, since a zero start would pull
  // the minimum to the window's origin. Tabs at x 10 (width 50) and x 60 (width 40) give left 10
  // and right 100, a tab list 90 wide.
  float left = r.tabs.empty() ? 0 : r.tabs.front().second.x, top = r.tabs.empty() ? 0 : r.tabs.front().second.y;
  float right = left, bottom = top;
  for (const auto& [caption, rect] : r.tabs) {
    left = std::min(left, rect.x), top = std::min(top, rect.y);
    right = std::max(right, rect.x + rect.w), bottom = std::max(bottom, rect.y + rect.h);
  }
  if (!r.tabs.empty())
    out.add("ribbon-tabs", "", AccessRole::PageTabList, tr(scene, "Ribbon"), left, top, right - left, bottom - top);
  for (const auto& [caption, rect] : r.tabs) {
    // The tab's caption as drawn, with its selected state.
    AccessibleNode& t = out.add("ribbon-tab:" + caption, "ribbon-tabs", AccessRole::PageTab, tr(scene, ribbon_tab_key(caption)), rect);
    // While the ribbon is collapsed no tab reads as selected, even though the state still
    // remembers which one was last in use.
    t.states.selected = caption == scene.ui_state.ribbon_tab && !scene.ui_state.ribbon_collapsed;
  }
  // The title bar's controls (recorded first, before the ribbon's) go
  // under a panel of their own; the entries of its open drop-down under a
  // menu named as its opener.
  if (r.title_bar) out.add("title-bar", "", AccessRole::Panel, tr(scene, "Title bar"), *r.title_bar);
  if (r.panel) out.add("ribbon-body", "", AccessRole::Panel, tr(scene, r.body), *r.panel);
  // Controls below this index belong to the title bar and the rest to the ribbon's body. The
  // minimum keeps the index inside the list should the recorded count be larger than the number of
  // controls.
  const std::size_t title_count = std::min(r.title_control_count, r.controls.size());
  std::unordered_map<std::string, Rect> menus;  // opener -> the entries' extent
  // A first pass over the title bar's controls, because an opener comes to need its menu's full
  // extent in the main loop below, possibly before its entries are reached. An entry's action
  // reads "opener/entry", and the part before the slash is the key.
  for (std::size_t i = 0; i < title_count; ++i) {
    const DrawnControl& c = r.controls[i];
    const std::size_t slash = c.action.find('/');
    if (c.kind != "menuEntry" || slash == std::string::npos) continue;
    const std::string opener = c.action.substr(0, slash);
    auto [it, fresh] = menus.emplace(opener, c.rect);
    if (!fresh) {
      Rect& m = it->second;
      // Right and bottom are worked out before x and y change, as they depend on the old ones. A
      // menu at x 10, width 100, joined by an entry at x 5, width 120, gives right 125, then x 5
      // and width 120.
      const float right = std::max(m.x + m.w, c.rect.x + c.rect.w), bottom = std::max(m.y + m.h, c.rect.y + c.rect.h);
      m.x = std::min(m.x, c.rect.x), m.y = std::min(m.y, c.rect.y);
      m.w = right - m.x, m.h = bottom - m.y;
    }
  }
  // The name the control was drawn with comes first, then the translated label of its action, and
  // last the action's identifier itself, so a control unknown to the action table still has
  // something to be read by.
  const auto control_name = [&](const DrawnControl& c) {
    if (!c.name.empty()) return c.name;
    const UiAction* action = find_ui_action(c.action);
    return action != nullptr ? tr(scene, action_label(*action)) : c.action;
  };
  for (std::size_t i = 0; i < r.controls.size(); ++i) {
    const DrawnControl& c = r.controls[i];
    const bool title = i < title_count;
    // A control whose panel was not added above is left out, as its node would name a parent that
    // is not in the frame.
    if ((title && !r.title_bar) || (!title && !r.panel)) continue;
    const std::string name = caption_on_one_line(control_name(c));
    const UiAction* action = find_ui_action(c.action);
    // Some actions ask to be read as check boxes whatever kind they were drawn as. They count as
    // toggles below, which makes them checkable.
    const bool check_box = action != nullptr && action->reads_as_check_box;
    const bool toggle = c.kind == "toggle" || check_box;
    const AccessRole role = check_box           ? AccessRole::CheckBox
                            : toggle            ? AccessRole::ToggleButton
                            : c.kind == "menuEntry" ? AccessRole::MenuItem
                                                : AccessRole::Button;
    std::string parent = title ? "title-bar" : "ribbon-body";
    if (title && c.kind == "menuEntry") {
      const std::string opener = c.action.substr(0, c.action.find('/'));
      parent = "title-menu:" + opener;
    }
    AccessibleNode& n = out.add("ribbon:" + c.action, std::move(parent), role, std::move(name), c.rect);
    n.states.enabled = c.enabled;
    n.states.checkable = toggle;
    // A check box asks its action for the present state, and one without such a question reads as
    // unchecked. Other controls use the flag recorded when they were drawn.
    n.states.checked = check_box ? action->checked != nullptr && action->checked(scene.actions) : c.checked;
    // The map has an entry just when drop-down entries were drawn for this opener. Being in it
    // thus means both that the control opens a menu and that the menu is open now, which is why it
    // sets expandable and expanded alike.
    const bool opens_title_menu = title && menus.contains(c.action);
    n.states.expandable = c.kind == "menu" || c.kind == "split" || c.kind == "gallery" || c.kind == "combo" ||
                          opens_title_menu || c.opens_menu;
    n.states.expanded = n.states.expandable && ((r.open_menu && *r.open_menu == c.action) || opens_title_menu);
    if (opens_title_menu) {
      // The open drop-down right after its opener.
      const Rect& m = menus.at(c.action);
      // This add may move the nodes, so n must not be used after it; all its states are set above.
      out.add("title-menu:" + c.action, "title-bar", AccessRole::Menu, control_name(c), m);
    }
  }
}

void grid_nodes(const AccessibleScene& scene, NodeList& out) {
  if (!scene.grid) return;
  const grid::AccessibilityTree& tree = scene.grid->access;
  const bool keys = scene.grid_has_keyboard;
  // The table takes the grid's own rectangle, or the grid's area when there is none, or an empty
  // rectangle when neither is known.
  const Rect view_rect = scene.sheet_view.grid_rect.value_or(scene.sheet_view.grid_area.value_or(Rect{}));
  // The sheet is a table of its whole grid; its visible cells and headers
  // are the table's children, each at its row and column.
  AccessibleNode& table = out.add("sheet-view", "", AccessRole::Table, tree.view_label, view_rect);
  // The size told is that of the whole sheet, not of the part on screen, so that the row and
  // column given on each child node make sense. These fields must be filled before the reserve
  // below, which may move the node that table refers to.
  table.table_rows = static_cast<std::int32_t>(core::kMaxRows);
  table.table_columns = static_cast<std::int32_t>(core::kMaxCols);
  table.selection = tree.selection;
  table.cells = tree.cells;
  // Room for the cells and headers in one step, with 256 to spare for the window's other nodes.
  // This saves regrowth only; going beyond it does no harm.
  out.reserve(tree.nodes.size() + 256);
  for (const grid::AccessNode& n : tree.nodes) {
    // Cells and headers can be many and bring identities of their own, so they skip the counting
    // that add does for each node.
    AccessibleNode& node = out.add_unique(n.id, "sheet-view", AccessRole::Label, n.label, n.rect.left, n.rect.top,
                                          n.rect.width(), n.rect.height());
    node.states.selected = n.selected;
    // Selection is told at any time, focus just while the grid has the keyboard. Otherwise a
    // selected cell would compete with the control that is really being typed in.
    node.states.focused = n.selected && keys;
    node.text = n.text;
    node.row = n.row, node.column = n.column;
    node.row_span = n.row_span, node.column_span = n.column_span;
  }
  if (scene.editing.cell_editor) {
    // Editing in the formula bar uses the bar's layout when there is one. Failing that, the cell
    // editor's layout is taken, and with no layout at all the whole grid view, so the editor has a
    // place even before it was laid out.
    const Rect area = scene.editing.cell_editor->formula_bar && scene.editing.bar_editor_layout
                          ? scene.editing.bar_editor_layout->area
                      : scene.editing.cell_editor_layout ? scene.editing.cell_editor_layout->area
                                                       : view_rect;
    AccessibleNode& e =
        out.add("editor", "", AccessRole::Text,
                tr(scene, scene.editing.cell_editor->formula_bar ? "Formula bar" : "Cell editor"), area);
    // A dialog or a message box takes the keyboard, so the editor stays in the tree beneath it but
    // gives up the focus. The sheet tabs follow the same rule.
    e.states.focused = !scene.dialog && !scene.messages.message_box;
  }
}

void sheet_tab_nodes(const AccessibleScene& scene, NodeList& out) {
  const std::vector<grid::AccessNode> tabs = tab_strip_access_nodes(scene.sheet_tabs);
  if (tabs.empty()) return;
  // The strip's extent is the union of its nodes, started from the first one. The early return
  // above is what makes front() valid here.
  float left = tabs.front().rect.left, top = tabs.front().rect.top, right = left, bottom = top;
  for (const grid::AccessNode& n : tabs) {
    left = std::min(left, n.rect.left), top = std::min(top, n.rect.top);
    right = std::max(right, n.rect.right), bottom = std::max(bottom, n.rect.bottom);
  }
  out.add("sheet-tabs", "", AccessRole::PageTabList, tr(scene, "Sheet tabs"), left, top, right - left, bottom - top);
  // May be empty, and then the comparison with a node's identity below is false for each of them,
  // so no tab gets the focus.
  const std::optional<std::string> focus = tab_strip_focus_node(scene.sheet_tabs);
  const std::optional<TabRename>& rename = scene.sheet_tabs.rename;
  for (const grid::AccessNode& n : tabs) {
    // The strip's buttons keep their names; each tab is "Sheet " and its name.
    const bool tab = n.id.rfind("tab:", 0) == 0;
    // Tabs are matched by the sheet's identity number and not by name, since the name is just what
    // is being edited.
    if (tab && rename && n.id == "tab:" + std::to_string(rename->identity)) {
      // The tab being renamed is its text field, named by the sheet's current name.
      const view::RectF& r = n.rect;
      // The field lies 6 inside the tab on each side: a tab of 100 by 30 gives a field of 88 by
      // 18. On a tab narrower than 12 the width stops at zero. The field stands in place of the
      // tab's button, hence the continue below.
      AccessibleNode& field = out.add("rename:" + std::to_string(rename->identity), "sheet-tabs", AccessRole::Text,
                                      tr(scene, "Rename sheet") + " " + n.label, r.left + 6, r.top + 6,
                                      std::max(r.width() - 12, 0.0f), std::max(r.height() - 12, 0.0f));
      field.text = rename->buffer;
      field.states.focused = !scene.dialog && !scene.messages.message_box;
      continue;
    }
    // A sheet's name is the user's own and stays untranslated behind the translated word "Sheet";
    // the labels of the strip's other buttons go through the catalogue.
    AccessibleNode& node = out.add(n.id, "sheet-tabs", AccessRole::Button,
                                   tab ? tr(scene, "Sheet") + " " + n.label : tr(scene, n.label), n.rect);
    node.states.selected = n.selected;
    node.states.focused = focus == n.id && !scene.dialog && !scene.messages.message_box;
  }
}

std::string_view popup_name(grid::popups::PopupKind k) {
  using grid::popups::PopupKind;
  // The names are English catalogue keys, and popup_nodes translates them. A kind without a case
  // reads as plain "Menu".
  switch (k) {
    case PopupKind::CellMenu: return "Cell menu";
    case PopupKind::RowMenu: return "Row menu";
    case PopupKind::ColumnMenu: return "Column menu";
    case PopupKind::ValidationList: return "Validation list";
    case PopupKind::FilterMenu: return "AutoFilter";
  }
  return "Menu";
}

// Of the AutoFilter drop-down's choices shown now: some chosen, not all.
bool filter_partly_chosen(const std::vector<grid::popups::MenuEntry>& entries) {
  // One value chosen and one not gives some true and all false, so partly chosen. With both
  // chosen, all stays true and the answer is no; with none chosen, some stays false.
  bool some = false, all = true, any = false;
  for (const grid::popups::MenuEntry& e : entries) {
    // The date tree's nodes stand for the dates under them, shown or not.
    const bool node = e.action.rfind("filter:node:", 0) == 0;
    // Entries without a check state, and checkable ones that are no node, date or value, do not
    // count. That leaves out the "filter:all" entry, whose own state is what the answer is meant
    // to describe.
    if (!e.checked || (!node && e.action.rfind("filter:date:", 0) != 0 && e.action.rfind("filter:value:", 0) != 0)) continue;
    any = true;
    // A mixed node counts as some even when it is not checked itself, because something beneath it
    // is chosen.
    some = some || *e.checked || e.mixed;
    all = all && *e.checked;
  }
  return any && some && !all;
}

// A tip's node at the box the window drew for it, or where it will stand
// when it has not been drawn yet.
void add_tip(const AccessibleScene& scene, NodeList& out, std::string id, std::string text, const view::RectF& expected) {
  // The caller must have made sure that the scene has a grid, as popup_nodes does at its start.
  // The identity is compared with the drawn tips here before it is moved into the node below.
  view::RectF box = expected;
  for (const grid::PointerHover::DrawnTip& drawn : scene.grid->hovering.drawn_tips) {
    if (drawn.id == id) box = drawn.box;
  }
  out.add(std::move(id), "", AccessRole::ToolTip, std::move(text), box);
}

// Where the link tip will be drawn before it is: beside the pointer (the
// hovered cell's centre when no pointer was seen), laid out by the same
// rule with text of an estimated width.
view::RectF expected_link_tip(const AccessibleScene& scene, const std::string& text, core::CellRef hovered) {
  // Without a pointer the hovered cell's centre stands in: a cell from 100 to 180 across gives
  // 140. When there is no viewport to place the cell in, the box is empty, and the tip is still
  // announced with its text.
  std::optional<view::PointF> at = scene.grid->hovering.pointer;
  if (!at) {
    const std::optional<grid::GridViewport> v = grid::current_viewport(scene.popups->view);
    if (!v) return view::RectF{};
    const view::RectF cell = v->screen_cell_rect(hovered.row, hovered.col);
    at = view::PointF{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  }
  // No font family is named, because the fixed-advance measure estimates widths without a real
  // font. The box may thus differ a little from the drawn one, which add_tip prefers as soon as it
  // exists.
  view::FontSpec font;
  font.family.clear();
  font.size = 14.0f;
  const view::FixedAdvanceMeasure measure;
  const view::RectF window{0, 0, scene.display.window_size.first, scene.display.window_size.second};
  return grid::popups::link_tip_layout(text, *at, window, font, measure).box;
}

// The fill's options button, which says whether its menu is open, and the
// menu's four choices while it is, the one the arrows are on focused.
void auto_fill_nodes(const AccessibleScene& scene, NodeList& out) {
  namespace pp = grid::popups;
  // The scene's grid and popups are used unchecked here; popup_nodes has returned early if either
  // is missing.
  const std::optional<pp::AutoFillOptions>& fill = scene.grid->popups.auto_fill;
  if (!fill || scene.dialog) return;
  // The button belongs to the end of the filled range, so the viewport is the one showing that
  // cell. If none shows it, or the button has no place there, neither button nor menu gets a node.
  const std::optional<grid::GridViewport> v =
      page_layout::viewport_showing(scene.popups->view, fill->target.end);
  const std::optional<view::RectF> b = v ? pp::auto_fill_button_rect(*v, fill->target) : std::nullopt;
  if (!b) return;
  const std::string name = tr(scene, "Auto Fill Options");
  AccessibleNode& button = out.add("auto-fill", "", AccessRole::Button, name, *b);
  // Both states are set before the menu's node is added, since that add may end the life of this
  // reference.
  button.states.expandable = true;
  button.states.expanded = fill->menu_open;
  if (!fill->menu_open) return;
  const view::RectF menu = pp::auto_fill_menu_rect(*b, v->mirror_rect(v->cells_rect), v->right_to_left);
  out.add("auto-fill-menu", "", AccessRole::Menu, name, menu);
  const std::vector<view::RectF> rows = pp::auto_fill_entry_rects(menu);
  // Rectangles and choices come from two separate lists, so the loop stops at the shorter one. The
  // identity is built from the choice's mode, not from its translated label, and so stays the same
  // in another language.
  for (std::size_t i = 0; i < rows.size() && i < pp::auto_fill_choices().size(); ++i) {
    const pp::AutoFillChoice& c = pp::auto_fill_choices()[i];
    AccessibleNode& item = out.add("auto-fill-menu:" + std::string(c.mode), "auto-fill-menu", AccessRole::MenuItem,
                                   tr(scene, c.label), rows[i]);
    // The highlight is optional; when the arrows are on no row, the comparison is false for each
    // of them.
    item.states.selected = fill->highlighted == i;
    item.states.focused = item.states.selected;
  }
}

void popup_nodes(const AccessibleScene& scene, NodeList& out) {
  namespace pp = grid::popups;
  // Past this line the grid and the popups are known to be there, and the helpers called from here
  // rely on it.
  if (!scene.grid || !scene.popups) return;
  if (const std::optional<pp::PopupLayout> layout = pp::popup_layout(*scene.popups);
      layout && scene.grid->popups.open) {
    const pp::GridPopup& open = *scene.grid->popups.open;
    const bool list = open.kind == pp::PopupKind::ValidationList;
    out.add("popup", "", list ? AccessRole::List : AccessRole::Menu, tr(scene, popup_name(open.kind)), layout->frame);
    // The layout's rows hold places and an index, while the entries hold the content. Separators
    // and rows whose index lies beyond the entries are skipped below.
    const std::vector<pp::MenuEntry> entries = pp::open_popup_entries(*scene.popups);
    const bool partly = open.kind == pp::PopupKind::FilterMenu && filter_partly_chosen(entries);
    for (const pp::PopupRow& row : layout->rows) {
      if (row.separator || row.index >= entries.size()) continue;
      const pp::MenuEntry& e = entries[row.index];
      // A date-tree node says its level and whether it is partly chosen.
      std::string name = !e.spoken.empty() ? e.spoken : e.as_is || list ? e.label : tr(scene, e.key.empty() ? e.label : e.key);
      // In a validation list each row is a list item, even one with a check state. Elsewhere the
      // presence of a check state, on or off, makes it a check item. The filter's caption and
      // search box then override the role.
      AccessRole role = list ? AccessRole::ListItem : e.checked ? AccessRole::CheckMenuItem : AccessRole::MenuItem;
      if (e.action == "filter:caption") role = AccessRole::Label;
      if (e.action == "filter:search") {
        role = AccessRole::Text;
        name = tr(scene, "Search");
      }
      // A check box standing for chosen and unchosen entries alike.
      if (e.action == "filter:all" && partly) name += tr(scene, ", partially selected");
      // The row's index ends the identity, so entries sharing an action stay apart: "filter:all"
      // in row 3 becomes "popup:filter:all:3", and an entry without an action in row 4 becomes
      // "popup:4:4".
      AccessibleNode& n = out.add("popup:" + (e.action.empty() ? std::to_string(row.index) : e.action) + ":" +
                                      std::to_string(row.index),
                                  "popup", role, std::move(name), row.rect);
      // Having a value and the value itself say different things: an entry that is unchecked can
      // be checked, one without a value cannot. Expandable and expanded below work in the same
      // way.
      n.states.checkable = e.checked.has_value();
      n.states.checked = e.checked.value_or(false);
      n.states.enabled = !e.disabled;
      n.states.expandable = e.expanded.has_value();
      n.states.expanded = e.expanded.value_or(false);
      n.states.selected = open.highlighted && *open.highlighted == row.index;
      n.states.focused = n.states.selected && !scene.dialog;
    }
  }
  // Added whether or not a popup is open, as the button has conditions of its own.
  auto_fill_nodes(scene, out);
  if (const std::optional<pp::InputMessage> m = pp::input_message(scene.popups->view, scene.editing);
      m && !scene.dialog) {
    const std::string text = m->title.empty() ? m->text : joined(scene, m->title, m->text);
    // An estimated box for a tip not yet drawn, 232 wide and 26 high, or 42 with a title. The
    // anchor is the left edge, or the right edge on a right-to-left sheet: an anchor at x 500
    // gives 500 to 732, or 268 to 500.
    const float w = 232.0f;
    add_tip(scene, out, "tip:input-message", text,
            view::RectF{m->right_to_left ? m->anchor.x - w : m->anchor.x, m->anchor.y,
                        m->right_to_left ? m->anchor.x : m->anchor.x + w,
                        m->anchor.y + (m->title.empty() ? 26.0f : 42.0f)});
  }
  // Notes and link tips give way to an open popup or a dialog. The input message above yields to a
  // dialog alone.
  if (scene.grid->popups.open || scene.dialog) return;
  const std::optional<core::CellRef> hovered = scene.grid->hovering.cell;
  for (const pp::NoteTip& tip : pp::note_tips(scene.popups->view, hovered)) {
    std::string text;
    for (const pp::TipParagraph& p : tip.paragraphs) text += (text.empty() ? "" : " ") + p.text;
    // Each paragraph is reckoned as one row of 16 with 10 for the margins, so two paragraphs make
    // a height of 42.
    const float w = 252.0f, h = 16.0f * static_cast<float>(tip.paragraphs.size()) + 10.0f;
    const float left = tip.right_to_left ? tip.anchor.x - w : tip.anchor.x;
    add_tip(scene, out, "tip:note:" + tip.cell.to_a1(), std::move(text),
            view::RectF{left, tip.anchor.y, left + w, tip.anchor.y + h});
  }
  if (const std::optional<std::string> link = pp::link_tip(scene.engine, scene.editing, hovered); link && hovered) {
    std::string text = *link;
    // The name is read as one line, but the expected box below is laid out from the link text with
    // its line breaks, as they change its size.
    std::replace(text.begin(), text.end(), '\n', ' ');
    add_tip(scene, out, "tip:link:" + hovered->to_a1(), std::move(text), expected_link_tip(scene, *link, *hovered));
  }
}

void pane_nodes(const AccessibleScene& scene, NodeList& out) {
  // Each pane's title row names it; its controls follow it.
  std::string parent;
  // The order of the controls carries the structure: parent holds the last title row met, and what
  // follows belongs to it. Controls recorded ahead of any title row get no parent and stand at the
  // window's top level.
  for (const PaneControl& c : scene.panes.pane_controls) {
    const std::size_t dot = c.name.rfind(".title");
    // The suffix counts at the very end of the name, and ".title" is 6 long. In "notes.title" the
    // dot is at 5, and 5 + 6 equals the length 11, so the pane becomes "pane:notes".
    if (dot != std::string::npos && dot + 6 == c.name.size()) {
      parent = "pane:" + c.name.substr(0, dot);
      out.add(parent, "", AccessRole::Panel, c.label, c.rect);
      continue;
    }
    if (c.label.empty()) continue;  // the resize grip
    out.add("pane-control:" + c.name, parent, AccessRole::Button, c.label, c.rect);
  }
}

void dialog_nodes(const AccessibleScene& scene, NodeList& out) {
  if (scene.dialog) {
    const std::vector<DialogControl>& controls = last_dialog_controls();
    // The dialog's box is the union of its controls, started from the first one so that the origin
    // is not drawn in. With no controls it stays at zero size, and the dialog can still be read by
    // its title.
    float left = 0, top = 0, right = 0, bottom = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const DialogControl& c = controls[i];
      if (i == 0) left = c.x, top = c.y, right = c.x + c.width, bottom = c.y + c.height;
      left = std::min(left, c.x), top = std::min(top, c.y);
      right = std::max(right, c.x + c.width), bottom = std::max(bottom, c.y + c.height);
    }
    // The window is read by its title as drawn, in the interface language.
    AccessibleNode& d = out.add("dialog:" + scene.dialog->kind, "", AccessRole::Dialog,
                                message_text(scene, scene.dialog->title), left, top, right - left, bottom - top);
    // A copy, because adding the controls may move the nodes and leave d pointing at nothing.
    const std::string parent = d.id;
    for (const DialogControl& c : controls) {
      // What follows "###" in a caption is not part of the spoken name. Without that mark, find
      // returns npos and the whole caption is kept.
      std::string name = c.caption.substr(0, c.caption.find("###"));
      // Buttons pad their captions to a width; one showing only a symbol
      // (the arrow of a reference field) is named by its tip.
      name.erase(0, name.find_first_not_of(' '));
      // A caption of blanks alone was emptied by the erase above; here find returns npos, npos + 1
      // wraps to 0, and erasing from 0 on the empty string is valid.
      name.erase(name.find_last_not_of(' ') + 1);
      // (Letters of other scripts start at U+00C0; U+2000 to U+2FFF are
      // punctuation, arrows and other symbols.)
      const bool symbol = std::none_of(name.begin(), name.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || (u >= 0xC3 && u != 0xE2);
      });
      if (symbol && !c.tip.empty()) name = c.tip;
      // With neither caption nor tip there is nothing to read, so the control gets no node, though
      // its rectangle has already counted towards the dialog's extent.
      if (name.empty()) continue;
      using K = DialogControl::Kind;
      // Kinds not listed, sections and combo boxes among them, become buttons. That also gives
      // them the click action in build_accessible_frame, which is how a reader opens them.
      const AccessRole role = c.kind == K::CheckBox      ? AccessRole::CheckBox
                              : c.kind == K::RadioButton ? AccessRole::RadioButton
                              : c.kind == K::Row         ? AccessRole::ListItem
                              : c.kind == K::Text        ? AccessRole::Label
                              : c.kind == K::TextField   ? AccessRole::Text
                              : c.kind == K::DragBox     ? AccessRole::SpinButton
                              : c.kind == K::Slider      ? AccessRole::Slider
                                                         : AccessRole::Button;
      // (A text's node is kept apart from the control of the same name.)
      const std::string prefix = c.kind == K::Text ? "dialog-text:" : "dialog-control:";
      AccessibleNode& n = out.add(prefix + name, parent, role, name, c.x, c.y, c.width, c.height);
      // A field's text is what a reader reads in it, its label its name.
      if (c.kind == K::TextField || c.kind == K::DragBox || c.kind == K::Slider) n.text = c.value;
      n.states.checkable = c.kind == K::CheckBox || c.kind == K::RadioButton;
      // The one flag on means something different by kind: checked for check boxes and radio
      // buttons, selected for rows, open for sections and combo boxes, and for a text that it is
      // shown as disabled.
      n.states.checked = n.states.checkable && c.on;
      n.states.selected = c.kind == K::Row && c.on;
      n.states.expandable = c.kind == K::Section || c.kind == K::ComboBox;
      n.states.expanded = n.states.expandable && c.on;
      // A message box lies above the dialog and takes the focus from its controls.
      n.states.focused = c.focused && !scene.messages.message_box;
      n.states.enabled = c.kind != K::Text || !c.on;
    }
  }
  if (scene.messages.message_box) {
    // The box is placed by a nominal size of 400 by 160 about the window's centre, not by what was
    // drawn. In a window of 1000 by 700 it starts at 300, 270, and its text at 310, 310.
    const float w = scene.display.window_size.first, h = scene.display.window_size.second;
    out.add("message", "", AccessRole::Dialog, message_text(scene, scene.messages.message_box->title), w / 2 - 200,
            h / 2 - 80, 400, 160);
    out.add("message:text", "message", AccessRole::Label, message_box_text(scene, scene.messages.message_box->text),
            w / 2 - 190, h / 2 - 40, 380, 60);
  }
}

void file_view_nodes(const AccessibleScene& scene, NodeList& out) {
  const grid::AccessibilityTree tree = file_view_accessibility(scene.file_host);
  // The file view fills the window, so its panel starts at the origin with the window's full size.
  out.add("file-view", "", AccessRole::Panel, tree.view_label, 0, 0, scene.display.window_size.first,
          scene.display.window_size.second);
  for (const grid::AccessNode& n : tree.nodes) {
    AccessibleNode& node = out.add(n.id, "file-view", AccessRole::Button, n.label, n.rect);
    node.states.selected = n.selected;
    node.states.focused = scene.file_host.file_view.focused && *scene.file_host.file_view.focused == n.id &&
                          !scene.dialog && !scene.messages.message_box;
  }
}

void remember(AccessibilityLayer& layer, std::string text) {
  // The text goes to two lists with different lives: recent keeps the last kRecentAnnouncements
  // for the report, while pending waits for the next publish, which empties it. The copy has to
  // come first, as the second push moves the text away.
  layer.recent.push_back(text);
  while (layer.recent.size() > kRecentAnnouncements) layer.recent.pop_front();
  layer.pending.push_back(std::move(text));
}

// What changed since the last frame that is said aloud: a new notice, a
// message box, another sheet of the same workbook, another ribbon tab.
void watch_for_announcements(AccessibilityLayer& layer, const AccessibleScene& scene) {
  const std::optional<std::string> notice = scene.messages.notice && !scene.messages.notice->text.empty()
                                                ? std::optional<std::string>(notice_text(scene, *scene.messages.notice))
                                                : std::nullopt;
  // The comparison is with the text as translated, so the same notice is said once however many
  // frames it stays up.
  if (notice && notice != layer.notice) remember(layer, *notice);
  // Stored on each frame, also when there is none. A notice that goes away and later returns with
  // the same words is therefore said again. The message box below works alike.
  layer.notice = notice;
  const std::optional<std::string> message =
      scene.messages.message_box ? std::optional<std::string>(joined(scene, message_text(scene, scene.messages.message_box->title),
                                                                     message_box_text(scene, scene.messages.message_box->text)))
                               : std::nullopt;
  if (message && message != layer.message) remember(layer, *message);
  layer.message = message;
  // A passing notice is said as it is drawn, again when shown anew.
  if (scene.messages.toast && !scene.messages.toast->first.empty() && scene.messages.toast != layer.toast)
    remember(layer, message_text(scene, scene.messages.toast->first));
  // The whole pair is compared and kept, not just the text, so the same words with another second
  // half count as a new showing.
  layer.toast = scene.messages.toast;
  std::optional<std::pair<std::uint64_t, std::string>> sheet;
  if (const engine::Document* doc = scene.engine.active_document(); doc != nullptr && doc->workbook->active() != nullptr) {
    sheet = std::make_pair(doc->id, doc->workbook->active()->name);
  }
  // Within one workbook a changed name is said, whether another sheet became active or the active
  // one was renamed. Going to another workbook, or the first frame, where nothing is stored yet,
  // stays silent and just records the sheet.
  if (sheet && layer.sheet && sheet->first == layer.sheet->first && sheet->second != layer.sheet->second) {
    remember(layer, tr(scene, "Sheet") + " " + sheet->second);
  }
  layer.sheet = sheet;
  // Stays empty while the file view is open or the ribbon is collapsed, since no tab is in use
  // then.
  std::optional<std::string> tab;
  if (!scene.file_host.backstage && !scene.ui_state.ribbon_collapsed && !scene.ui_state.ribbon_tab.empty())
    tab = scene.ui_state.ribbon_tab;
  // A collapsed ribbon opened again on another tab says that tab too.
  if (tab && layer.ribbon_tab && *tab != *layer.ribbon_tab) {
    remember(layer, i18n::translate_with_args(language_of(scene), "{tab} tab", {{"tab", tr(scene, ribbon_tab_key(*tab))}}));
  }
  // The last tab is kept through such a pause, not cleared. Collapsing on Home and opening on
  // Insert is thus heard as a change, while opening on Home again says nothing.
  if (tab) layer.ribbon_tab = tab;
}

core::json::JsonValue rect_json(const AccessibleNode& n) {
  core::json::JsonValue a = core::json::JsonValue::array();
  // The order is x, y, width, height, with each value widened to a double for the number type.
  for (float v : {n.x, n.y, n.w, n.h}) a.push_back(static_cast<double>(v));
  return a;
}

std::string_view role_name(AccessRole r) {
  switch (r) {
    case AccessRole::Panel: return "panel";
    case AccessRole::Label: return "label";
    case AccessRole::Button: return "button";
    case AccessRole::ToggleButton: return "toggleButton";
    case AccessRole::CheckBox: return "checkBox";
    case AccessRole::PageTabList: return "pageTabList";
    case AccessRole::PageTab: return "pageTab";
    case AccessRole::Menu: return "menu";
    case AccessRole::MenuItem: return "menuItem";
    case AccessRole::CheckMenuItem: return "checkMenuItem";
    case AccessRole::List: return "list";
    case AccessRole::ListItem: return "listItem";
    case AccessRole::ToolTip: return "toolTip";
    case AccessRole::Text: return "text";
    case AccessRole::Dialog: return "dialog";
    case AccessRole::Table: return "table";
    case AccessRole::RadioButton: return "radioButton";
    case AccessRole::SpinButton: return "spinButton";
    case AccessRole::Slider: return "slider";
  }
  return "unknown";
}

}  // namespace

void announce(AccessibilityLayer& layer, std::string text) {
  // The text waits in the layer and goes out with the next published frame; an empty one is
  // dropped, so nothing blank reaches a reader.
  if (!text.empty()) remember(layer, std::move(text));
}

platform::AccessibleFrame build_accessible_frame(const AccessibleScene& scene) {
  AccessibleFrame frame;
  frame.window_name = scene.display.window_title.empty() ? std::string("YXO Sheets") : scene.display.window_title;
  NodeList out(frame);
  // The file view replaces the ribbon, grid, tabs, popups and panes as a whole. Dialogs and
  // message boxes can lie over either, so they are added last in both cases.
  if (scene.file_host.backstage) {
    file_view_nodes(scene, out);
  } else {
    ribbon_nodes(scene, out);
    if (scene.messages.notice && !scene.messages.notice->text.empty())
      out.add("notice", "", AccessRole::Label, notice_text(scene, *scene.messages.notice), 0, 0, 0, 0);
    if (scene.messages.toast && !scene.messages.toast->first.empty())
      out.add("toast", "", AccessRole::Label, message_text(scene, scene.messages.toast->first), 0, 0, 0, 0);
    grid_nodes(scene, out);
    sheet_tab_nodes(scene, out);
    popup_nodes(scene, out);
    pane_nodes(scene, out);
  }
  dialog_nodes(scene, out);
  // What takes a click offers it as its action.
  for (AccessibleNode& n : frame.nodes) {
    switch (n.role) {
      case AccessRole::Button:
      case AccessRole::ToggleButton:
      case AccessRole::CheckBox:
      case AccessRole::RadioButton:
      case AccessRole::PageTab:
      case AccessRole::MenuItem:
      case AccessRole::CheckMenuItem:
      case AccessRole::ListItem:
        n.action = "click";
        break;
      default:
        break;
    }
  }
  return frame;
}

// Set this before the first publish_accessibility: that call hands the function over as it starts
// the bridge, and the start is tried once.
void set_accessibility_wake(AccessibilityLayer& layer, std::function<void()> wake) { layer.wake = std::move(wake); }

void act_on_accessible_request(const AccessRequestParts& parts, const AccessibleFrame& frame,
                               const platform::AccessRequest& request) {
  // A node of the frame the reader saw; one gone since does nothing.
  const auto it = std::find_if(frame.nodes.begin(), frame.nodes.end(),
                               [&](const AccessibleNode& n) { return n.id == request.id; });
  // The identity may come from an older frame, so a miss is an ordinary case and ends quietly,
  // without counting as served.
  if (it == frame.nodes.end()) return;
  if (it->role == AccessRole::Table && parts.has_grid) {
    // The sheet's rows, columns and cells selected by a reader, as the selection's command.
    const engine::Document* doc = parts.engine.active_document();
    if (doc == nullptr) return;
    // The new selection is worked out from the present ranges, the active cell and the request. An
    // empty result means that there is nothing to change, and the request ends uncounted.
    const std::optional<grid::ReaderSelection> next =
        grid::selection_after_reader(doc->selection.ranges, doc->selection.active, request.action, request.index,
                                     request.column);
    if (!next) return;
    core::json::JsonValue params = core::json::JsonValue::object();
    // The selection goes through the engine's command, with the active cell written in A1 form,
    // and is not set on the document directly.
    params.set("range", next->range);
    params.set("active", next->active.to_a1());
    (void)parts.commands.run_engine_command("selection.set", params);
    AccessibilityLayer& layer = parts.layer;
    ++layer.requests_served;
    layer.last_request = request.id + " " + request.action + " " + std::to_string(request.index);
    return;
  }
  // Nodes without an action hold an empty string, which the second test turns away even when the
  // request's action is empty as well.
  if (it->action != request.action || request.action != "click") return;
  if (!(it->w > 0 && it->h > 0)) return;
  // A click at the node's middle, through the input a pointer's click makes.
  const float x = std::clamp(it->x + it->w / 2, 0.0f, std::max(parts.window_size.first - 1, 0.0f));
  // The upper bound is the window's last row, and at least zero so that clamp's bounds stay in
  // order. In a window 600 high, a node at y 590 with height 40 has its middle at 610, and the
  // click lands at 599.
  const float y = std::clamp(it->y + it->h / 2, 0.0f, std::max(parts.window_size.second - 1, 0.0f));
  // Two batches are queued: the move alone, so that the pointer is at the spot first, then press
  // and release together. Nothing is clicked during this call; the input waits in the queue.
  parts.injected_input.push_back({InputEvent::moved(x, y)});
  parts.injected_input.push_back({InputEvent::button_event(x, y, PointerButton::Primary, true, {}),
                                InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
  AccessibilityLayer& layer = parts.layer;
  ++layer.requests_served;
  layer.last_request = request.id;
}

bool publish_accessibility(const AccessibleScene& scene, const AccessRequestParts& parts, float window_x,
                           float window_y, bool active) {
  AccessibilityLayer& layer = parts.layer;
  // Comes before the bridge is looked at, so the recent announcements in the report are kept up
  // even when there is no bridge.
  watch_for_announcements(layer, scene);
  if (!layer.bridge_tried) {
    // Marked before the attempt, so a start that fails is not tried again on each frame.
    layer.bridge_tried = true;
    layer.bridge = platform::start_accessibility_bridge("YXO Sheets", layer.wake);
  }
  if (!layer.bridge) {
    // With no bridge nobody collects the pending texts, and dropping them here keeps the list from
    // growing frame by frame.
    layer.pending.clear();
    return false;
  }
  AccessibleFrame frame = build_accessible_frame(scene);
  frame.window_x = window_x;
  frame.window_y = window_y;
  frame.window_active = active;
  frame.announcements = std::move(layer.pending);
  // A moved-from container is valid but its content is unspecified, so the clear makes sure that
  // nothing is said twice.
  layer.pending.clear();
  // What readers asked for acts on the nodes of this frame, as clicks the
  // next frame takes.
  for (const platform::AccessRequest& r : layer.bridge->take_requests()) act_on_accessible_request(parts, frame, r);
  // The frame is moved away here, so the requests above, which look up their nodes in it, have to
  // be handled first.
  layer.bridge->publish(std::move(frame));
  ++layer.frames_published;
  return true;
}

core::json::JsonValue accessibility_report(const AccessibilityLayer* layer, const AccessibleScene& scene) {
  using core::json::JsonValue;
  JsonValue out = JsonValue::object();
  // The layer may be null, and its bridge may have failed to start or not been tried; all these
  // read as "off".
  out.set("bridge", layer != nullptr && layer->bridge ? JsonValue(layer->bridge->status()) : JsonValue("off"));
  if (layer != nullptr && layer->bridge) {
    out.set("framesApplied", layer->bridge->frames_applied());
    out.set("eventsSent", layer->bridge->events_sent());
    out.set("boundsTold", layer->bridge->bounds_told());
    out.set("connections", layer->bridge->connections());
  }
  if (layer != nullptr) {
    out.set("requestsServed", layer->requests_served);
    out.set("lastRequest", layer->last_request);
  }
  // The report builds a frame of its own from the scene, so it works without a bridge, and it
  // takes neither pending announcements nor requests from the layer.
  const AccessibleFrame frame = build_accessible_frame(scene);
  JsonValue nodes = JsonValue::array();
  std::size_t grid = 0;
  for (const AccessibleNode& n : frame.nodes) {
    // The sheet view's cells and headers are in the sheet view's own report.
    if (n.parent == "sheet-view") {
      // Cells and headers are counted here and told as one number. The table itself has an empty
      // parent and so is still listed among the nodes.
      ++grid;
      continue;
    }
    JsonValue o = JsonValue::object();
    o.set("id", n.id);
    o.set("parent", n.parent);
    o.set("role", std::string(role_name(n.role)));
    o.set("name", n.name);
    o.set("rect", rect_json(n));
    if (n.text) o.set("text", *n.text);
    JsonValue states = JsonValue::array();
    if (n.states.selected) states.push_back("selected");
    if (n.states.focused) states.push_back("focused");
    // States are listed when they hold, with two exceptions: being enabled is the silent default
    // and just "disabled" is written, and an expandable node says "expanded" or "collapsed" in
    // either case.
    if (n.states.checkable && n.states.checked) states.push_back("checked");
    if (!n.states.enabled) states.push_back("disabled");
    if (n.states.expandable) states.push_back(n.states.expanded ? "expanded" : "collapsed");
    o.set("states", std::move(states));
    nodes.push_back(std::move(o));
  }
  out.set("nodes", std::move(nodes));
  out.set("sheetViewNodes", static_cast<std::uint64_t>(grid));
  JsonValue said = JsonValue::array();
  // Without a layer the list is written empty, so the key is there in both cases.
  if (layer != nullptr)
    for (const std::string& s : layer->recent) said.push_back(s);
  out.set("announcements", std::move(said));
  return out;
}

}  // namespace tabloom::gui
