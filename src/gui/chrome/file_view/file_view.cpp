// The File view's pages, its navigation column and the end of its frames.
#include "gui/chrome/file_view/internal/file_view.h"

#include <algorithm>
#include <array>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/internal/app_commands.h"
#include "gui/chrome/file_view/print/internal/print_page.h"

namespace tabloom::gui {

namespace {

using core::json::JsonValue;

// Maps pages to their keys, labels and icons, lays out the navigation column and turns keys and
// commands into changes of the File view's state. Actions don't switch pages or close the view
// themselves: they record the wish in a FileViewNav, which finish_file_view_frame applies at the
// end of the frame. Keyboard handling, accessibility nodes and the report read the item list in
// the shared FileViewState, so they describe what was last listed there. An empty backstage value
// means the view is closed.
struct PageRow {
  BackstagePage page;
  std::string_view key;
  std::string_view label;
  Icon icon;
};
// Rows must stand in the order of the enum's values, since row_of indexes by value instead of
// searching.
constexpr std::array<PageRow, kBackstagePageCount> kPages{{
    {BackstagePage::Home, "home", "Home", Icon::Home},
    {BackstagePage::New, "new", "New", Icon::NewDocument},
    {BackstagePage::Open, "open", "Open", Icon::Open},
    {BackstagePage::Info, "info", "Info", Icon::Info},
    {BackstagePage::SaveAs, "saveAs", "Save As", Icon::Save},
    {BackstagePage::Print, "print", "Print", Icon::Print},
    {BackstagePage::Export, "export", "Export", Icon::Share},
    {BackstagePage::Options, "options", "Options", Icon::Settings},
}};

const PageRow& row_of(BackstagePage page) { return kPages[static_cast<std::size_t>(page)]; }

JsonValue rect_json(const Rect& r) {
  JsonValue a = JsonValue::array();
  for (float v : {r.x, r.y, r.w, r.h}) a.push_back(static_cast<double>(v));
  return a;
}

}  // namespace

std::string_view page_key(BackstagePage page) { return row_of(page).key; }
std::string_view page_label(BackstagePage page) { return row_of(page).label; }
Icon page_icon(BackstagePage page) { return row_of(page).icon; }

// The inverse of page_key: an exact, case-sensitive match, empty for an unknown key.
std::optional<BackstagePage> page_from_key(std::string_view key) {
  for (const PageRow& r : kPages) {
    if (r.key == key) return r.page;
  }
  return std::nullopt;
}

std::vector<NavEntry> nav_entries() {
  using K = NavEntry::Kind;
  using P = BackstagePage;
  return {{K::Back},           {K::Page, P::Home},   {K::Page, P::New},    {K::Page, P::Open},
          {K::Separator},      {K::Page, P::Info},   {K::Save},            {K::Page, P::SaveAs},
          {K::Page, P::Print}, {K::Page, P::Export}, {K::Close},           {K::Page, P::Options}};
}

// Shares the column height left after the fixed gaps among the rows that aren't separators. With
// 11 such rows, one separator and a scale of 1, the gaps take 47, so a height of 400 gives 353 /
// 11, about 32.1. Below a height of 333 the rows stay at 26 and no longer fit; above 465 they stay
// at 38.
float nav_row_height(float column_height, float pixels_per_point) {
  float rows = 0, separators = 0;
  // The conditional picks which counter is incremented.
  for (const NavEntry& e : nav_entries()) (e.kind == NavEntry::Kind::Separator ? separators : rows) += 1;
  const float fits = (column_height - pixels_per_point * (10 + 10 + 10 + 17 * separators)) / rows;
  return std::clamp(fits, 26 * pixels_per_point, 38 * pixels_per_point);
}

// The "nav:" prefix matters: file_view_key uses it to tell column entries from page items.
std::string_view nav_entry_id(const NavEntry& e) {
  switch (e.kind) {
    case NavEntry::Kind::Back: return "nav:back";
    case NavEntry::Kind::Separator: return "nav:separator";
    case NavEntry::Kind::Save: return "nav:save";
    case NavEntry::Kind::Close: return "nav:close";
    case NavEntry::Kind::Page: break;
  }
  // Indexed by the page's enum value, so the order must match kPages.
  static constexpr std::array<std::string_view, kBackstagePageCount> kIds{
      "nav:home", "nav:new", "nav:open", "nav:info", "nav:saveAs", "nav:print", "nav:export", "nav:options"};
  return kIds[static_cast<std::size_t>(e.page)];
}

std::string_view nav_entry_label(const NavEntry& e) {
  switch (e.kind) {
    case NavEntry::Kind::Back: return "Back";
    case NavEntry::Kind::Separator: return "";
    case NavEntry::Kind::Save: return "Save";
    case NavEntry::Kind::Close: return "Close";
    case NavEntry::Kind::Page: break;
  }
  return page_label(e.page);
}

Icon nav_entry_icon(const NavEntry& e) {
  switch (e.kind) {
    case NavEntry::Kind::Back: return Icon::Back;
    case NavEntry::Kind::Separator: return Icon::Minus;
    case NavEntry::Kind::Save: return Icon::Save;
    case NavEntry::Kind::Close: return Icon::Close;
    case NavEntry::Kind::Page: break;
  }
  return page_icon(e.page);
}

// Falls back to Home for a closed view as well as for an unknown key, so callers that must know
// whether the view is open check backstage themselves.
BackstagePage current_page(const FileViewHost& host) {
  if (!host.backstage) return BackstagePage::Home;
  return page_from_key(*host.backstage).value_or(BackstagePage::Home);
}

// True when no cell editor is open or its text was committed. On false the callers here give up,
// leaving the edit open to be corrected.
bool store_open_cell_edit(const FileViewContext& c) {
  return !c.editing.cell_editor || c.commands.commit_cell_edit(0, 0, false, false);
}

bool run_file_view_command(AppCommands& commands, std::string_view id, JsonValue params) {
  engine::CommandResult<JsonValue> done = commands.run_action(id, std::move(params));
  if (!done.ok()) {
    commands.report_command_error(done.error());
    return false;
  }
  return true;
}

void save_from_file_view(FileViewContext& c, FileViewNav& nav) {
  if (!store_open_cell_edit(c)) return;
  const engine::Document* doc = c.engine.active_document();
  // Without a file path there is nowhere to save to, so the user is taken to Save As and the view
  // stays open.
  if (doc == nullptr || !doc->path) {
    nav.go_to = BackstagePage::SaveAs;
    return;
  }
  // A failed save has been reported by now and keeps the view open.
  if (run_file_view_command(c.commands, "file.save", JsonValue::object())) nav.close = true;
}

void close_from_file_view(FileViewContext& c, FileViewNav& nav) {
  if (!store_open_cell_edit(c)) return;
  const engine::Document* doc = c.engine.active_document();
  if (doc != nullptr && doc->is_dirty()) {
    // Unsaved changes are never dropped without asking; the prompt saves,
    // closes without saving or cancels, over the File view.
    JsonValue p = JsonValue::object();
    p.set("title", doc->display_name());
    c.commands.run_command("saveChanges", p);
    // The id lets finish_file_view_frame find out, once the prompt is gone, whether this workbook
    // was closed.
    c.file_host.file_view.closing_document = doc->id;
    return;
  }
  if (run_file_view_command(c.commands, "file.close", JsonValue::object())) nav.close = true;
}

// Runs after the frame's actions. The answered prompt is handled before the navigation wishes, and
// a wish to close wins over a page change because it is applied last.
void finish_file_view_frame(FileViewHost& host, const engine::Engine& engine, bool dialog_open,
                            const FileViewNav& nav) {
  if (!host.backstage) return;  // closed by what the frame ran (a workbook opened ...)
  if (const std::optional<std::uint64_t> closing = host.file_view.closing_document; closing && !dialog_open) {
    // The Save Changes prompt has been answered: closed, or cancelled.
    host.file_view.closing_document.reset();
    bool still_open = false;
    for (const engine::Document& d : engine.documents()) still_open = still_open || d.id == *closing;
    // The workbook is gone, so the view closes too. After a cancel it is still listed, and the
    // frame's navigation applies as usual.
    if (!still_open) {
      host.backstage.reset();
      return;
    }
  }
  if (nav.go_to) host.backstage = std::string(page_key(*nav.go_to));
  if (nav.close) host.backstage.reset();
}

// Keeps fields, properties and the preview out of the keyboard order, as well as items without an
// id.
bool file_view_focusable(std::string_view id) {
  for (std::string_view prefix : {"field:", "property:", "preview:"}) {
    if (id.starts_with(prefix)) return false;
  }
  return !id.empty();
}

// Returns true when the key was used up, even if the focus didn't move. Focus is held as an id
// rather than an index, so it survives a rebuilt item list.
bool file_view_key(FileViewState& state, Key key, bool shift) {
  if (key == Key::Enter || key == Key::Space) {
    if (!state.focused) return false;
    // Only marks the item; nothing is run here.
    state.activated = state.focused;
    return true;
  }
  if (key != Key::Tab && key != Key::ArrowDown && key != Key::ArrowUp && key != Key::ArrowLeft &&
      key != Key::ArrowRight) {
    return false;
  }
  // The items in drawing order: the column's entries, then the page's.
  std::vector<const FileViewItem*> order;
  for (const FileViewItem& item : state.items) {
    if (file_view_focusable(item.id)) order.push_back(&item);
  }
  if (order.empty()) return true;
  const auto in_column = [](const FileViewItem* item) { return item->id.starts_with("nav:"); };
  // Stays empty when nothing is focused or the focused id is no longer among the items.
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (state.focused && order[i]->id == *state.focused) at = i;
  }
  // The current page's entry: where the keyboard starts and where Left returns.
  std::size_t current = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (in_column(order[i]) && order[i]->selected) current = i;
  }
  std::size_t next = current;
  if (key == Key::Tab) {
    // Without a focus, Tab starts at the first item and Shift+Tab at the last. Otherwise it wraps:
    // adding the size before subtracting keeps the unsigned index from underflowing, so with 5
    // items Shift+Tab from 0 gives (0 + 5 - 1) % 5 = 4.
    if (!at) next = shift ? order.size() - 1 : 0;
    else next = shift ? (*at + order.size() - 1) % order.size() : (*at + 1) % order.size();
  } else if (!at) {
    // The first arrow key only places the focus on the current page's entry.
    next = current;
  } else if (key == Key::ArrowDown || key == Key::ArrowUp) {
    // Within the item's own group, stopping at its ends.
    next = *at;
    const bool column = in_column(order[*at]);
    if (key == Key::ArrowDown) {
      for (std::size_t i = *at + 1; i < order.size(); ++i) {
        if (in_column(order[i]) == column) {
          next = i;
          break;
        }
      }
    } else {
      // The test decrements before the body runs, so the search starts just above the focused item
      // and ends after index 0.
      for (std::size_t i = *at; i-- > 0;) {
        if (in_column(order[i]) == column) {
          next = i;
          break;
        }
      }
    }
  } else if (key == Key::ArrowRight) {
    // Moves from the column to the page's first item. On a page without focusable items, or from a
    // page item, the focus stays.
    next = *at;
    if (in_column(order[*at])) {
      for (std::size_t i = 0; i < order.size(); ++i) {
        if (!in_column(order[i])) {
          next = i;
          break;
        }
      }
    }
  } else {  // Left
    next = in_column(order[*at]) ? *at : current;
  }
  state.focused = order[next]->id;
  return true;
}

std::vector<grid::AccessNode> file_view_access_nodes(const FileViewHost& host) {
  std::vector<grid::AccessNode> out;
  if (!host.backstage) return out;
  for (const FileViewItem& item : host.file_view.items) {
    grid::AccessNode n;
    n.kind = grid::AccessNode::Kind::Button;
    n.id = item.id;
    n.label = item.label;
    // Position and size become edges: x 10, y 20, w 30, h 40 gives 10, 20, 40, 60.
    n.rect = view::RectF{item.rect.x, item.rect.y, item.rect.x + item.rect.w, item.rect.y + item.rect.h};
    n.selected = item.selected;
    out.push_back(std::move(n));
  }
  return out;
}

grid::AccessibilityTree file_view_accessibility(const FileViewHost& host) {
  grid::AccessibilityTree tree;
  tree.view_label = "File: " + std::string(page_label(current_page(host)));
  tree.nodes = file_view_access_nodes(host);
  return tree;
}

JsonValue file_view_report(const FileViewHost& host) {
  JsonValue out = JsonValue::object();
  // A closed view reports an empty object, not the Home page that current_page would name.
  if (!host.backstage) return out;
  const FileViewState& s = host.file_view;
  out.set("page", std::string(page_key(current_page(host))));
  JsonValue items = JsonValue::array();
  for (const FileViewItem& item : s.items) {
    JsonValue o = JsonValue::object();
    o.set("id", item.id);
    o.set("label", item.label);
    o.set("rect", rect_json(item.rect));
    o.set("selected", item.selected);
    items.push_back(std::move(o));
  }
  out.set("items", std::move(items));
  out.set("focused", s.focused ? JsonValue(*s.focused) : JsonValue());
  out.set("saveAsType", s.save_as_type);
  JsonValue print = JsonValue::object();
  print.set("entireWorkbook", s.print_entire_workbook);
  print.set("fitToPage", s.print_fit_to_page);
  print.set("previewPage", static_cast<std::uint64_t>(s.preview_page));
  // True while a preview job exists and after a result is cached.
  print.set("previewAsked", s.preview_cache.has_value() || s.preview_job != nullptr);
  print.set("previewBusy", print_preview_busy(s));
  out.set("print", std::move(print));
  JsonValue drafts = JsonValue::array();
  for (const std::string& d : s.property_drafts) drafts.push_back(d);
  out.set("propertyDrafts", std::move(drafts));
  return out;
}

}  // namespace tabloom::gui
