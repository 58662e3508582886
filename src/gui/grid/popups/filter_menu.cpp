// The AutoFilter drop-down of a column: its list gathered once when it
// opens (and again only on a new revision of the document), the search
// that narrows the rows shown without gathering anything, the check
// boxes that keep the user's unsaved choices, and the sort, clear and
// apply entries that send the data commands.
#include "engine/data/filter_menu.h"

#include <algorithm>

#include "core/unicode.h"
#include "engine/document.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/refusal_text.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/date_tree.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/shown_text.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::popups {

namespace {

using core::json::JsonValue;

// Stops at the entry's own grouping, relying on DateGrouping rising from year to second. A Minute
// entry for 5 March 2024, 14:07 becomes "2024-03-05 14:07", while a Month entry gives "2024-03".
std::string date_label(const model::DateGroupItem& d) {
  std::string out = std::to_string(d.year);
  // Pads to two digits, so 7 becomes "07" and 14 stays "14".
  auto two = [](std::uint32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (d.grouping >= model::DateGrouping::Month) out += "-" + two(d.month);
  if (d.grouping >= model::DateGrouping::Day) out += "-" + two(d.day);
  if (d.grouping >= model::DateGrouping::Hour) out += " " + two(d.hour);
  if (d.grouping >= model::DateGrouping::Minute) out += ":" + two(d.minute);
  if (d.grouping >= model::DateGrouping::Second) out += ":" + two(d.second);
  return out;
}

// Builds one element of the "dates" list that Apply sends. Fields finer than the grouping are left
// out instead of being sent as zero, so a Month entry carries just year and month and stands for
// the whole month. The numbers are not padded.
JsonValue date_json(const model::DateGroupItem& d) {
  JsonValue o = JsonValue::object();
  o.set("year", static_cast<std::int64_t>(d.year));
  if (d.grouping >= model::DateGrouping::Month) o.set("month", static_cast<std::uint64_t>(d.month));
  if (d.grouping >= model::DateGrouping::Day) o.set("day", static_cast<std::uint64_t>(d.day));
  if (d.grouping >= model::DateGrouping::Hour) o.set("hour", static_cast<std::uint64_t>(d.hour));
  if (d.grouping >= model::DateGrouping::Minute) o.set("minute", static_cast<std::uint64_t>(d.minute));
  if (d.grouping >= model::DateGrouping::Second) o.set("second", static_cast<std::uint64_t>(d.second));
  return o;
}

// Builds a new FilterChoices from the engine and stores it in the popup, with check marks as the
// engine reports them. Whatever the old one held, the typed search included, is replaced, so a
// caller that wants to keep something must copy it first. With no document or no cell the popup is
// left as it was.
void gather(const engine::Engine& engine, GridPopup& popup) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || !popup.cell) return;
  engine::FilterMenuItems items =
      engine::filter_menu_items(*doc->workbook, doc->workbook->active_sheet, popup.cell->col, popup.cell->row);
  // Without the sheet's AutoFilter the list is the table's, and so is the filtering.
  popup.table_range.reset();
  // table_range does more than describe the list: run_filter_entry reads it to pick the sort
  // command and to name the range of a table's filter. The reset above matters on a second gather,
  // when the sheet may have gained an AutoFilter of its own.
  if (const model::Sheet* sheet = doc->workbook->active(); sheet != nullptr && !sheet->autofilter) {
    if (const std::optional<model::AutoFilter> f = engine::drop_down_filter(*sheet, popup.cell->col, popup.cell->row))
      popup.table_range = f->range;
  }
  popup.filter = FilterChoices{};
  popup.filter->truncated = items.truncated;
  for (auto& [date, selected] : items.dates) popup.filter->dates.push_back({date, selected, date_label(date), ""});
  for (auto& [text, selected] : items.values) {
    // Taken before the label is moved from on the next line. The search compares against this
    // lower-cased copy, while the label keeps its spelling for display and for the command.
    const std::string lower = core::to_lower_full(text);
    popup.filter->values.push_back({model::DateGroupItem{}, selected, std::move(text), lower});
  }
  // The search text of a date is not its label, so it is filled in here over the empty string
  // pushed above.
  for (FilterChoice& d : popup.filter->dates) d.lower = date_search_text(d.date);
  // refresh_filter_items compares this with the document's revision to decide whether the list is
  // still current.
  popup.items_revision = doc->revision;
  ++popup.gathers;
}

// The query must already have been through query_of; a capital letter in it would find nothing in
// the lower-cased text. An empty query matches every entry.
bool matches(const FilterChoice& c, const std::string& query) {
  return query.empty() || c.lower.find(query) != std::string::npos;
}

// The typed text itself stays untouched in f.search, so " Ab " is still shown as typed while the
// rows are matched against "ab".
std::string query_of(const FilterChoices& f) { return core::to_lower_full(std::string(core::trim_white_space(f.search))); }

// Which dates the search shows: their dates or their months' names hold it.
std::vector<bool> dates_shown(const FilterChoices& f, const std::string& query) {
  std::vector<bool> shown(f.dates.size(), false);
  for (const std::size_t i : matching_date_indices(f.dates, query, i18n::frame_language())) shown[i] = true;
  return shown;
}

// `dates` must come from dates_shown for the same f, since it is indexed in step with f.dates.
// Entries hidden by the search have no say, and when the search shows nothing the answer is true.
bool all_shown_chosen(const FilterChoices& f, const std::string& query, const std::vector<bool>& dates) {
  for (std::size_t i = 0; i < f.dates.size(); ++i) {
    if (dates[i] && !f.dates[i].selected) return false;
  }
  for (const FilterChoice& c : f.values) {
    if (matches(c, query) && !c.selected) return false;
  }
  return true;
}

void send(const PopupParts& ctx, std::string_view id, JsonValue params) {
  // The drop-down closes whatever the answer; a refusal is shown.
  const engine::CommandResult<JsonValue> done = ctx.commands.run_action(id, std::move(params));
  if (!done.ok()) ctx.messages.message_box = MessageBox{"YXO Sheets", user_error_text(done.error())};
}

}  // namespace

// A press is tested against the square the cell painter draws.
std::optional<view::RectF> filter_button_rect(const model::Sheet& sheet, const GridViewport& v, core::CellRef cell) {
  return view::filter_button_rect(v.geometry(), sheet, cell.row, cell.col);
}

void open_filter_menu(const PopupParts& ctx, core::CellRef cell, view::PointF anchor) {
  const engine::Document* doc = ctx.view.engine.active_document();
  if (doc == nullptr) return;
  GridPopup popup;
  popup.kind = PopupKind::FilterMenu;
  popup.cell = cell;
  popup.document = doc->id;
  popup.opened_frame = ctx.view.grid.popups.frame;
  // The drop-down lies mostly toward the cell from its button: leftwards,
  // or rightwards on a mirrored sheet (whose popups hang from their right edge).
  const model::Sheet* sheet = doc->workbook->active();
  // Picks the sign of the horizontal offset: minus kFilterMenuReach on an ordinary sheet, plus on
  // a mirrored one. A missing sheet counts as not mirrored.
  const bool mirrored = sheet != nullptr && sheet->right_to_left;
  popup.anchor = anchor;
  popup.offset = view::PointF{mirrored ? kFilterMenuReach : -kFilterMenuReach, kFilterMenuDrop};
  // Needs the cell set above, and runs before the popup is moved into the shared state, so the
  // drop-down is first seen with its list filled.
  gather(ctx.view.engine, popup);
  ctx.view.grid.popups.open = std::move(popup);
  ctx.window.repaint = true;
}

bool filter_button_press(const PopupParts& ctx, float x, float y) {
  const engine::Document* doc = ctx.view.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const std::optional<GridViewport> v = current_viewport(ctx.view);
  if (sheet == nullptr || !v) return false;
  // Cell geometry is in unmirrored coordinates, so the press is mirrored back for the hit tests.
  // The menu's anchor further down takes the original x and y, because popups are placed on the
  // screen.
  const view::PointF p = v->mirror_point(view::PointF{x, y});
  if (!v->cells_rect.contains(p)) return false;
  const core::CellRef cell = v->geometry().cell_at(p);
  const std::optional<view::RectF> button = filter_button_rect(*sheet, *v, cell);
  if (!button || !button->contains(p)) return false;
  open_filter_menu(ctx, cell, view::PointF{x, y});
  return true;
}

void refresh_filter_items(const PopupParts& ctx) {
  auto& open = ctx.view.grid.popups.open;
  const engine::Document* doc = ctx.view.engine.active_document();
  if (!open || open->kind != PopupKind::FilterMenu || !open->filter || doc == nullptr) return;
  // The usual case: as long as the revision stands, the gathered list and the user's unapplied
  // check marks are left alone.
  if (open->items_revision == doc->revision) return;
  // A new revision: the list again, the search kept.
  const std::string search = open->filter->search;
  gather(ctx.view.engine, *open);
  open->filter->search = search;
}

std::vector<MenuEntry> filter_menu_entries(const GridPopup& popup, const DateTreeExpansion& expansion) {
  std::vector<MenuEntry> out;
  if (!popup.filter) return out;
  const FilterChoices& f = *popup.filter;
  const std::string query = query_of(f);
  // The shell draws an arrow ahead of the sorting labels.
  out.push_back({"Sort A to Z", "filter:sortAscending"});
  out.push_back({"Sort Z to A", "filter:sortDescending"});
  out.push_back({"-", ""});
  out.push_back({"Filter", "filter:caption"});
  out.push_back({f.search, "filter:search"});
  const std::vector<std::size_t> dates = matching_date_indices(f.dates, query, i18n::frame_language());
  // The same rule as all_shown_chosen, worked out here from the index list that the date tree
  // needs anyway. The box therefore shows the state that "filter:all" will act on.
  bool all = true;
  for (const std::size_t i : dates) all = all && f.dates[i].selected;
  for (const FilterChoice& c : f.values) all = all && (!matches(c, query) || c.selected);
  MenuEntry select_all{query.empty() ? "(Select All)" : "(Select All Search Results)", "filter:all"};
  select_all.checked = all;
  out.push_back(select_all);
  if (f.truncated) out.push_back({"Some filter items are omitted because the list reached its limit.", "filter:caption"});
  append_date_tree(out, popup.cell ? popup.cell->col : 0, f.dates, dates, query, i18n::frame_language(), expansion);
  // The action carries the position in f.values, not the row on screen. If the search leaves just
  // the fourth value showing, its action is still "filter:value:3", which is what run_filter_entry
  // looks up.
  for (std::size_t i = 0; i < f.values.size(); ++i) {
    if (!matches(f.values[i], query)) continue;
    // "(Blanks)" is the label that marks the empty cells. It is shown as "Blanks" and not flagged
    // as_is, unlike the values that come from cells; Apply tests for the same label.
    MenuEntry e{f.values[i].label == "(Blanks)" ? "Blanks" : f.values[i].label, "filter:value:" + std::to_string(i)};
    e.checked = f.values[i].selected;
    e.as_is = f.values[i].label != "(Blanks)";
    out.push_back(std::move(e));
  }
  out.push_back({"-", ""});
  out.push_back({"Clear Filter", "filter:clear"});
  out.push_back({"Apply", "filter:apply"});
  return out;
}

// True when the entry keeps the drop-down open (a check box, the search field).
bool run_filter_entry(const PopupParts& ctx, std::string_view action) {
  auto& open = ctx.view.grid.popups.open;
  if (!open || !open->filter || !open->cell) return false;
  FilterChoices& f = *open->filter;
  const std::string letters = core::column_letters(open->cell->col);
  const std::string query = query_of(f);
  auto index_after = [&action](std::string_view prefix) {
    return static_cast<std::size_t>(std::stoull(std::string(action.substr(prefix.size()))));
  };
  if (action == "filter:caption" || action == "filter:search") return true;
  if (action == "filter:all") {
    const std::vector<bool> dates = dates_shown(f, query);
    const bool all = all_shown_chosen(f, query, dates);
    // Shown entries take the opposite of "all chosen" and hidden ones keep their mark. With A
    // chosen and B not, the first click chooses both and the next clears both.
    for (std::size_t i = 0; i < f.dates.size(); ++i) f.dates[i].selected = dates[i] ? !all : f.dates[i].selected;
    for (FilterChoice& c : f.values) c.selected = matches(c, query) ? !all : c.selected;
    return true;
  }
  // A node of the date tree: its box, or its button; "<level>:<first entry>".
  auto level_and_entry = [&action](std::string_view prefix) {
    const std::string rest(action.substr(prefix.size()));
    const std::size_t colon = rest.find(':');
    const auto level = static_cast<model::DateGrouping>(std::min(std::stoi(rest.substr(0, colon)), 5));
    return std::make_pair(level, static_cast<std::size_t>(std::stoull(rest.substr(colon + 1))));
  };
  if (action.rfind("filter:node:", 0) == 0) {
    const auto [level, entry] = level_and_entry("filter:node:");
    // The indices are matched with the current search, so dates that the search hides are not
    // handed over for toggling.
    toggle_date_node(f.dates, matching_date_indices(f.dates, query, i18n::frame_language()), level, entry);
    return true;
  }
  if (action.rfind("filter:expand:", 0) == 0) {
    const auto [level, entry] = level_and_entry("filter:expand:");
    // The expansion state sits beside the open popup, not inside its filter, so gathering the list
    // again does not reset which nodes are open.
    toggle_date_expansion(ctx.view.grid.popups.date_expansion, open->cell->col, f.dates, level, entry, query.empty());
    return true;
  }
  if (action.rfind("filter:date:", 0) == 0) {
    const std::size_t i = index_after("filter:date:");
    if (i < f.dates.size()) f.dates[i].selected = !f.dates[i].selected;
    return true;
  }
  if (action.rfind("filter:value:", 0) == 0) {
    const std::size_t i = index_after("filter:value:");
    if (i < f.values.size()) f.values[i].selected = !f.values[i].selected;
    return true;
  }
  JsonValue p = JsonValue::object();
  p.set("column", letters);
  std::string id = "data.filterBy";
  const bool sorting = action == "filter:sortAscending" || action == "filter:sortDescending";
  if (sorting && open->table_range) {
    // No AutoFilter to sort: the table's rows under their header, by this column.
    id = "data.sort";
    JsonValue key = JsonValue::object();
    key.set("column", letters);
    key.set("order", action == "filter:sortAscending" ? "asc" : "desc");
    JsonValue keys = JsonValue::array();
    keys.push_back(std::move(key));
    // Starts the parameters over: data.sort gets the column inside its key, not at the top level.
    p = JsonValue::object();
    p.set("header", true);
    p.set("keys", std::move(keys));
    p.set("range", open->table_range->to_a1());
  } else if (sorting) {
    id = action == "filter:sortAscending" ? "data.sortAscending" : "data.sortDescending";
    p.set("filter", true);
  } else if (action == "filter:clear") {
    p.set("clear", true);
  } else if (action == "filter:apply") {
    // A truncated list cannot count as "everything chosen", because the omitted items have no box.
    // It is sent as explicit lists even when all its boxes are checked.
    bool every = !f.truncated;
    for (const FilterChoice& c : f.dates) every = every && c.selected;
    for (const FilterChoice& c : f.values) every = every && c.selected;
    if (every) {
      p.set("clear", true);
    } else {
      bool blanks = false;
      JsonValue values = JsonValue::array();
      JsonValue dates = JsonValue::array();
      // Runs over all values, not just those matching the search, so choices made before the
      // search was typed are sent too.
      for (const FilterChoice& c : f.values) {
        if (!c.selected) continue;
        if (c.label == "(Blanks)") {
          blanks = true;
        } else {
          values.push_back(c.label);
        }
      }
      for (const FilterChoice& c : f.dates) {
        if (c.selected) dates.push_back(date_json(c.date));
      }
      p.set("blanks", blanks);
      p.set("dates", std::move(dates));
      p.set("values", std::move(values));
    }
  } else {
    // An unknown action sends nothing and leaves the drop-down open.
    return true;
  }
  // A filter of a table's column names the table's range.
  if (!sorting && open->table_range) p.set("range", open->table_range->to_a1());
  // By now id and p hold all that the command needs. Nothing below may use f or open, which belong
  // to the popup being closed.
  close_popup(ctx);
  send(ctx, id, std::move(p));
  return false;
}

bool filter_text(const PopupParts& ctx, std::string_view text) {
  auto& open = ctx.view.grid.popups.open;
  if (!open || open->kind != PopupKind::FilterMenu || !open->filter) return false;
  for (const char c : text) {
    // One control character discards the whole text, yet the input still counts as taken.
    if (static_cast<unsigned char>(c) < 0x20) return true;  // control characters are not typed
  }
  open->filter->search += text;
  // A longer search changes which rows are shown, so the list goes back to its top.
  open->scroll = 0;
  ctx.window.repaint = true;
  return true;
}

bool filter_key(const PopupParts& ctx, Key key) {
  auto& open = ctx.view.grid.popups.open;
  if (!open || open->kind != PopupKind::FilterMenu || !open->filter) return false;
  FilterChoices& f = *open->filter;
  if (key == Key::Backspace) {
    std::size_t cut = f.search.size();
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so one press removes a
    // whole code point: for "aé", of three bytes, cut ends at 1 and "a" remains. On an empty
    // search nothing is erased.
    while (cut > 0) {
      --cut;
      if ((static_cast<unsigned char>(f.search[cut]) & 0xC0) != 0x80) break;
    }
    f.search.erase(cut);
    ctx.window.repaint = true;
    return true;
  }
  // With a row highlighted, Enter is not taken here and the function returns false, leaving the
  // key to the caller.
  if (key == Key::Enter && !open->highlighted) {
    // Enter applies when something is chosen, and is taken either way.
    bool any = false;
    for (const FilterChoice& c : f.dates) any = any || c.selected;
    for (const FilterChoice& c : f.values) any = any || c.selected;
    if (any) (void)run_filter_entry(ctx, "filter:apply");
    return true;
  }
  return false;
}

}  // namespace tabloom::gui::grid::popups
