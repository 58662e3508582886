// The header and cell menus: their entries, the right-click that opens
// them, and carrying out the chosen entry.
#include <algorithm>

#include "engine/copied_cells.h"
#include "engine/document.h"
#include "engine/links/link_target.h"
#include "gui/actions/internal/actions.h"
#include "gui/grid/input/internal/pivot_press.h"
#include "gui/grid/internal/grid_hits.h"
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
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::popups {

namespace {

using core::json::JsonValue;

// Builds the header and cell menus from the document's present state, opens them on a right press
// or a request, and carries out the chosen entry. The one open popup lives in
// `view.grid.popups.open`; it holds no menu entries, which are worked out again from the
// selection, links and copied cells when asked for. A right press settles the selection first and
// then stores the popup. A choice reads the popup's cell, closes the popup and only then runs the
// action, sorted by its prefix. Some entries are inserted at fixed positions, so the entry tables
// and those positions must change together.
const MenuEntry kSeparator{"-", ""};

// The header menus' Insert and Delete, which some languages name apart
// from Paste and from the ribbon's Insert tab, and for columns apart from
// rows ("Spalten einfügen", "Zeilen einfügen").
MenuEntry header_entry(bool rows, std::string label, std::string action) {
  // The label is copied here, not moved, because the key below is built from it: rows with
  // "Insert" give the key "Row menu|Insert".
  MenuEntry e{label, std::move(action)};
  e.key = (rows ? "Row menu|" : "Column menu|") + label;
  return e;
}

// Whether a line of the selection, or one next to it, is hidden: what
// Unhide would show.
bool hidden_near_selection(const engine::Engine& engine, bool rows) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return false;
  const model::LineMap& lines = rows ? sheet->rows : sheet->cols;
  const std::uint32_t last_line = rows ? core::kLastRow : core::kLastCol;
  for (const core::RangeRef& r : doc->selection.ranges) {
    const std::uint32_t first = rows ? r.start.row : r.start.col;
    const std::uint32_t last = rows ? r.end.row : r.end.col;
    const std::uint32_t from = first == 0 ? 0 : first - 1;
    const std::uint32_t to = std::min(last + 1, last_line);
    // Walks just the lines that have an entry in the map, so a selection of the whole sheet costs
    // no more than the entries stored. A line without an entry counts as shown.
    for (auto it = lines.lower_bound(from); it != lines.end() && it->first <= to; ++it) {
      // A line of size zero is as invisible as one marked hidden, so both count.
      if (it->second.hidden || it->second.size == 0.0f) return true;
    }
  }
  return false;
}

// `header_menu_entries` inserts the copied-cells entry at position 5, between Insert (4) and
// Delete (5), and finds Unhide by its action. An entry added or removed above Delete moves that
// place.
std::vector<MenuEntry> column_menu() {
  return {{"Cut", "edit.cut"},
          {"Copy", "edit.copy"},
          {"Paste", "edit.paste"},
          kSeparator,
          header_entry(false, "Insert", "home.insertColumns"),
          header_entry(false, "Delete", "home.deleteColumns"),
          {"Clear Contents", "edit.clearContents"},
          kSeparator,
          {"Column Width\u2026", "dialog:columnWidth"},
          {"AutoFit Column Width", "home.autofitColumnWidth"},
          {"Hide", "home.hideColumns"},
          {"Unhide", "home.unhideColumns"},
          {"Sort A to Z", "data.sortAscending"},
          {"Group", "data.group"}};
}

// The first six entries stand in the same positions as in the column menu, since both menus share
// the insert at position 5.
std::vector<MenuEntry> row_menu() {
  return {{"Cut", "edit.cut"},
          {"Copy", "edit.copy"},
          {"Paste", "edit.paste"},
          kSeparator,
          header_entry(true, "Insert", "home.insertRows"),
          header_entry(true, "Delete", "home.deleteRows"),
          {"Clear Contents", "edit.clearContents"},
          kSeparator,
          {"Row Height\u2026", "dialog:rowHeight"},
          {"AutoFit Row Height", "home.autofitRowHeight"},
          {"Hide", "home.hideRows"},
          {"Unhide", "home.unhideRows"},
          {"Group", "data.group"}};
}

// Positions count here: `cell_menu_entries` inserts at 6 (after "Insert…") and then at 9. The list
// ends with a separator because the link entries are appended behind it.
std::vector<MenuEntry> cell_menu_base() {
  return {{"Cut", "edit.cut"},
          {"Copy", "edit.copy"},
          {"Paste", "edit.paste"},
          {"Paste Special\u2026", "dialog:pasteSpecial"},
          kSeparator,
          {"Insert\u2026", "dialog:insertCells"},
          {"Delete\u2026", "dialog:deleteCells"},
          {"Clear Contents", "edit.clearContents"},
          kSeparator,
          {"Filter by Selected Cell's Value", "cell:filterValue"},
          {"Sort A to Z", "data.sortAscending"},
          {"Sort Z to A", "data.sortDescending"},
          kSeparator,
          {"New Comment", "dialog:newComment"},
          {"New Note", "dialog:newNote"},
          kSeparator,
          {"Format Cells\u2026", "dialog:formatCells"},
          {"Pick From Drop-down List\u2026", "dialog:pickList"},
          {"Define Name\u2026", "dialog:defineName"},
          kSeparator};
}

// Null without a document, a sheet or a link at exactly this cell. The pointer leads into the
// sheet's own map, so it must not be kept past a change to the hyperlinks.
const model::Hyperlink* link_at(const engine::Engine& engine, core::CellRef cell) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return nullptr;
  const auto it = sheet->hyperlinks.find(cell);
  return it == sheet->hyperlinks.end() ? nullptr : &it->second;
}

// Reads the cell out of the open popup, so it has to be called before the popup closes. A menu
// opened away from the cells has none, and the active cell stands in.
core::CellRef menu_target(const engine::Engine& engine, const PopupTable& popups) {
  const engine::Document* doc = engine.active_document();
  const auto& open = popups.open;
  if (open && open->cell) return *open->cell;
  return doc != nullptr ? doc->selection.active : core::CellRef{};
}

// The cell menu's own entries, bound to the clicked cell.
void run_cell_entry(const PopupParts& ctx, std::string_view action, core::CellRef target) {
  const engine::Document* doc = ctx.view.engine.active_document();
  if (doc == nullptr) return;
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  const std::uint64_t sheet_index = wb.active_sheet;
  // Looked up again at the time of the choice: the link branches below test it and do nothing when
  // the cell has no link.
  const model::Hyperlink* link = link_at(ctx.view.engine, target);
  if (action == "cell:filterValue") {
    const core::CellRef active = doc->selection.active;
    const std::string value = sheet != nullptr ? model::display_text_with_formulas(wb, *sheet, active.row, active.col)
                                               : std::string();
    if (sheet == nullptr || !sheet->autofilter) {
      // The filter goes on first; a refusal shows when the filter by value is refused too.
      (void)ctx.commands.run_action("data.filter", JsonValue::object());
    }
    // With C5 active and showing "Paris", the parameters are column "C" and values ["Paris"]: the
    // filter matches by displayed text, not by the stored value.
    JsonValue p = JsonValue::object();
    p.set("column", core::column_letters(active.col));
    JsonValue values = JsonValue::array();
    values.push_back(value);
    p.set("values", std::move(values));
    ctx.commands.execute_and_report("data.filterBy", std::move(p));
  } else if (action == "cell:editLink" && link != nullptr && sheet != nullptr) {
    JsonValue p = JsonValue::object();
    p.set("cell", target.to_a1());
    p.set("sheet", sheet_index);
    p.set("target", link->target);
    p.set("text", model::display_text_with_formulas(wb, *sheet, target.row, target.col));
    // An empty JsonValue stands for a link without a tooltip, which keeps it apart from a tooltip
    // whose text is empty.
    p.set("tooltip", link->tooltip ? JsonValue(*link->tooltip) : JsonValue());
    ctx.commands.run_command("editLink", p);
  } else if (action == "cell:showDetails") {
    JsonValue p = JsonValue::object();
    p.set("cell", target.to_a1());
    ctx.commands.execute_and_report("pivot.showDetails", std::move(p));
  } else if (action == "cell:openLink" && link != nullptr) {
    follow_link(ctx, link->target);
  } else if (action == "cell:removeLink" && link != nullptr) {
    JsonValue p = JsonValue::object();
    p.set("range", target.to_a1());
    p.set("sheet", sheet_index);
    ctx.commands.execute_and_report("edit.clearHyperlinks", std::move(p));
  }
}

}  // namespace

// Sorts the target by what `validate_link_target` makes of it, and nothing is opened before that.
// For a refused target `link.text` is the message to show, not an address.
void follow_link(const PopupParts& ctx, const std::string& target) {
  const engine::LinkTarget link = engine::validate_link_target(target);
  switch (link.kind) {
    case engine::LinkTarget::Kind::Reference: {
      // A place in this workbook: gone to, and a refusal (a missing sheet or name) shown.
      std::string place = link.text;
      // Drops all leading '#' characters: "#Sheet2!A1" becomes "Sheet2!A1". A text that is empty
      // or nothing but '#' finds no other character, and is erased whole.
      place.erase(0, place.find_first_not_of('#') == std::string::npos ? place.size() : place.find_first_not_of('#'));
      JsonValue p = JsonValue::object();
      p.set("reference", place);
      const engine::CommandResult<JsonValue> done = ctx.commands.run_action("edit.goTo", std::move(p));
      if (!done.ok()) ctx.messages.message_box = MessageBox{"Hyperlink", user_error_text(done.error())};
      // Asked for on both outcomes, so after a refusal the view returns to the cell that is still
      // active.
      ctx.sheet_view.scroll_to_active = true;
      return;
    }
    case engine::LinkTarget::Kind::Url: {
      JsonValue p = JsonValue::object();
      p.set("url", link.text);
      ctx.commands.run_command("openLink", p);
      return;
    }
    case engine::LinkTarget::Kind::Refused:
      ctx.messages.message_box = MessageBox{"Hyperlink", link.text};
      return;
  }
}

// Both menus take their copied-cells entry from here. No copied range gives no entry; otherwise
// whole lines are inserted directly, while a block of cells needs the dialog.
std::optional<MenuEntry> copied_cells_entry(const PopupScene& scene) {
  const std::optional<engine::CopiedCells> copied = engine::copied_cells(scene.view.engine);
  if (!copied || copied->ranges.empty()) return std::nullopt;
  const core::RangeRef& r = copied->ranges.front();
  // True for a single range that is whole rows or whole columns but not both. Rows 3:5 pass; A1:B2
  // is neither and the entire sheet is both, so these two compare equal and fail.
  const bool lines = copied->ranges.size() == 1 && (r.is_whole_rows() != r.is_whole_columns());
  const engine::Document* doc = scene.view.engine.active_document();
  // The cut wording applies just within the document the cells were cut from. Cells cut in another
  // document fall through to the "Copied" entries below.
  if (copied->cut && doc != nullptr && copied->document == doc->id) {
    if (lines) return MenuEntry{"Insert Cut Cells", "home.insertCopiedCells"};
    // A block of cells cut in this document gets no insert entry at all; only cut whole lines do.
    return std::nullopt;
  }
  if (lines) return MenuEntry{"Insert Copied Cells", "home.insertCopiedCells"};
  return MenuEntry{"Insert Copied Cells\u2026", "dialog:insertPaste"};
}

std::vector<MenuEntry> header_menu_entries(const PopupScene& scene, bool rows) {
  std::vector<MenuEntry> entries = rows ? row_menu() : column_menu();
  const bool can_unhide = hidden_near_selection(scene.view.engine, rows);
  for (MenuEntry& e : entries) {
    // Found by action rather than by position, so reordering the table does not break the greying.
    if (e.action == (rows ? "home.unhideRows" : "home.unhideColumns")) e.disabled = !can_unhide;
  }
  // Position 5 puts it directly under Insert, giving Insert, Insert Copied Cells, Delete. The base
  // tables are longer than five entries, so the iterator stays in range.
  if (std::optional<MenuEntry> copied = copied_cells_entry(scene)) entries.insert(entries.begin() + 5, *copied);
  return entries;
}

std::vector<MenuEntry> cell_menu_entries(const PopupScene& scene, core::CellRef target) {
  std::vector<MenuEntry> entries = cell_menu_base();
  // These go at the end, so they leave the counted positions of the two inserts below untouched.
  if (link_at(scene.view.engine, target) != nullptr) {
    entries.push_back({"Edit Hyperlink", "cell:editLink"});
    entries.push_back({"Open Hyperlink", "cell:openLink"});
    entries.push_back({"Remove Hyperlink", "cell:removeLink"});
  } else {
    entries.push_back({"Link\u2026", "dialog:insertLink"});
  }
  // Must come before the "Show Details" insert, whose position 9 is counted with this entry
  // already in the list.
  if (std::optional<MenuEntry> copied = copied_cells_entry(scene)) entries.insert(entries.begin() + 6, *copied);
  // A PivotTable's value cell offers the records behind it: tenth in the
  // list, after "Clear Contents" and its separator (before the separator
  // when a copied-cells entry stands above).
  const engine::Document* doc = scene.view.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet != nullptr && input::is_pivot_value_cell(*sheet, target)) {
    entries.insert(entries.begin() + 9, MenuEntry{"Show Details", "cell:showDetails"});
  }
  return entries;
}

// Returns true when a menu was opened, and false when there is no document or the point lies on no
// part of the grid.
bool secondary_press(const PopupParts& ctx, float x, float y) {
  const engine::Document* doc = ctx.view.engine.active_document();
  const std::optional<input::GesturePoint> at =
      page_layout::gesture_point(ctx.view, view::PointF{x, y}, true);
  if (doc == nullptr || !at) return false;
  // Points into `at`, which therefore has to stay alive to the end of the function.
  const GridViewport* v = &at->viewport;
  const view::PointF p = input::logical_point(*v, at->point);
  const input::GridRegion region = input::region_at(*v, p);
  if (region == input::GridRegion::None) return false;
  const engine::Selection& s = doc->selection;
  GridPopup popup;
  // The anchor keeps the window's own coordinates, while `p` above is the viewport's logical point
  // and serves only to find what was hit.
  popup.anchor = view::PointF{x, y};
  popup.document = doc->id;
  // Lets the closing code tell the press that opened the popup from a later one.
  popup.opened_frame = ctx.view.grid.popups.frame;
  if (region == input::GridRegion::ColumnHeader || region == input::GridRegion::RowHeader) {
    const bool rows = region == input::GridRegion::RowHeader;
    const std::uint32_t index = rows ? v->geometry().row_at(p.y) : v->geometry().column_at(p.x);
    // A header inside the selection keeps it, so with columns B:D selected a right press on C acts
    // on all three. The range must be whole lines: selecting B2:B9 does not hold column B, and the
    // press then selects the whole column.
    const bool held = std::any_of(s.ranges.begin(), s.ranges.end(), [&](const core::RangeRef& r) {
      return rows ? r.is_whole_rows() && r.contains(index, 0) : r.is_whole_columns() && r.contains(0, index);
    });
    if (!held) {
      JsonValue params = JsonValue::object();
      params.set("range", (rows ? core::RangeRef::whole_rows(index, index) : core::RangeRef::whole_columns(index, index)).to_a1());
      (void)ctx.commands.run_engine_command("selection.set", std::move(params));
    }
    popup.kind = rows ? PopupKind::RowMenu : PopupKind::ColumnMenu;
  } else {
    if (region == input::GridRegion::Cells) {
      const core::CellRef cell = v->geometry().cell_at(p);
      // A cell inside the selection leaves it as it is, so the menu's commands still apply to the
      // whole selected block.
      if (!s.contains(cell.row, cell.col)) {
        JsonValue params = JsonValue::object();
        params.set("cell", cell.to_a1());
        (void)ctx.commands.run_engine_command("selection.set", std::move(params));
      }
      // Kept apart from the active cell: after a press inside a larger selection the link entries
      // concern the pressed cell, not the active one.
      popup.cell = cell;
    }
    popup.kind = PopupKind::CellMenu;
  }
  ctx.view.grid.popups.open = std::move(popup);
  ctx.window.repaint = true;
  return true;
}

void take_popup_requests(const PopupParts& ctx) {
  PopupTable& t = ctx.view.grid.popups;
  const engine::Document* doc = ctx.view.engine.active_document();
  // The frame's count moves on: a press in a later frame may close what opened now.
  struct NextFrame {
    // Counting in the destructor covers the early return too, and comes after everything below has
    // stored the old count in what it opened.
    PopupTable& table;
    ~NextFrame() { ++table.frame; }
  } next{t};
  auto_fill_guard(ctx);
  if (doc == nullptr) return;
  if (ctx.sheet_view.context_menu_at) {
    GridPopup popup;
    popup.anchor =
        view::PointF{ctx.sheet_view.context_menu_at->first, ctx.sheet_view.context_menu_at->second};
    popup.document = doc->id;
    popup.opened_frame = t.frame;
    // A request carries a point but no cell, so the menu is bound to the active cell.
    popup.cell = doc->selection.active;
    t.open = std::move(popup);
    ctx.sheet_view.context_menu_at.reset();
  }
  if (ctx.sheet_view.open_cell_list) {
    open_validation_list(ctx, *ctx.sheet_view.open_cell_list);
    ctx.sheet_view.open_cell_list.reset();
  }
  if (ctx.sheet_view.open_filter_menu) {
    const core::CellRef cell = *ctx.sheet_view.open_filter_menu;
    // Cleared before the cell's place is looked up, so a request for a cell that is not on the
    // screen is dropped instead of waiting.
    ctx.sheet_view.open_filter_menu.reset();
    if (const std::optional<Rect> r = ctx.commands.cell_screen_rect(cell.row, cell.col)) {
      open_filter_menu(ctx, cell, view::PointF{r->x + r->w, r->y + r->h});
    }
  }
  // A popup belongs to the document it was opened in; switching to another one closes it.
  if (t.open && t.open->document != doc->id) t.open.reset();
}

void choose_menu_entry(const PopupParts& ctx, const MenuEntry& entry) {
  if (entry.disabled) return;  // the menu stays open, as over a greyed entry
  // `rfind` from position 0 is a test for the prefix. Filter entries are handled before
  // `close_popup`, because ticking a value must not shut the drop-down.
  if (entry.action.rfind("filter:", 0) == 0) {
    (void)run_filter_entry(ctx, entry.action);
    ctx.window.repaint = true;
    return;
  }
  // Taken before `close_popup`, which discards the popup together with its cell.
  const core::CellRef target = menu_target(ctx.view.engine, ctx.view.grid.popups);
  close_popup(ctx);
  if (entry.action.rfind("cell:", 0) == 0) {
    run_cell_entry(ctx, entry.action, target);
    return;
  }
  // An action nobody registered does nothing, though the menu has closed by now.
  const UiAction* action = find_ui_action(entry.action);
  if (action == nullptr) return;
  core::Result<JsonValue> parsed = core::json::parse(action->args);
  // The arguments are stored as JSON text; text that does not parse becomes an empty object, so
  // the action still runs, without arguments.
  JsonValue args = parsed.ok() ? std::move(parsed).value() : JsonValue::object();
  if (action->kind == ActionKind::Dialog) {
    ctx.commands.run_command(action->target, args);
    return;
  }
  ctx.commands.run_menu_command(action->target, std::move(args));
}

void close_popup(const PopupParts& ctx) {
  ctx.view.grid.popups.open.reset();
  ctx.window.repaint = true;
}

// True means the press lies on the popup and belongs to it. A press outside gives false even when
// it closes the popup, so the caller can go on to what lies beneath. A popup opened in frame 7
// outlives presses of frame 7 and closes from frame 8 on.
bool press_closes_popup(const PopupParts& ctx, float x, float y, const std::optional<view::RectF>& popup_rect) {
  PopupTable& t = ctx.view.grid.popups;
  if (!t.open) return false;
  if (popup_rect && popup_rect->contains(view::PointF{x, y})) return true;
  if (t.open->opened_frame == t.frame) return false;
  close_popup(ctx);
  return false;
}

}  // namespace tabloom::gui::grid::popups
