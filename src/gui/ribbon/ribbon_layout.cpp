// Queries over the ribbon's rows and menus, and the frame's rules: tab
// strip sizes, scroll arrows, tab presses, badge texts, tooltips and the
// borderless window's hit test.
#include "gui/ribbon/internal/ribbon_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>

#include "core/unicode.h"

namespace tabloom::gui {

namespace {

constexpr std::string_view kFixedTabs[] = {"Home",    "Insert", "Draw", "Page Layout", "Formulas",
                                           "Data",    "Review", "View", "Automate",    "Developer"};

// A new group starts whenever a row's group differs from the one before it, so the rows of a group
// have to stand together in the table: rows of groups A, B, A would give three groups. Groups
// appear in the order of their first rows.
std::vector<RibbonGroup> build_groups(std::string_view tab) {
  std::vector<RibbonGroup> groups;
  for (const RibbonRow& r : all_ribbon_rows()) {
    if (r.tab != tab) continue;
    if (groups.empty() || groups.back().name != r.group) {
      groups.push_back(RibbonGroup{r.group, {}});
      for (const RibbonGroupWidth& g : fixed_width_ribbon_groups()) {
        if (g.tab == tab && g.group == r.group) groups.back().width = g.width;
      }
    }
    // Column and row numbers are positions, and gaps are filled with empty entries: a first row
    // with column 2 creates columns 0, 1 and 2. Controls with the same column and row share that
    // place, in table order.
    std::vector<RibbonColumn>& columns = groups.back().columns;
    while (columns.size() <= r.column) columns.emplace_back();
    RibbonColumn& column = columns[r.column];
    while (column.rows.size() <= r.row) column.rows.emplace_back();
    // The pointer goes into the static vector of `all_ribbon_rows`, which is not changed once
    // built and so stays valid.
    column.rows[r.row].push_back(&r);
    // One large control marks its whole column and one cell marks its whole group;
    // `with_small_controls` relies on both flags to choose what it may rearrange.
    if (r.size == RibbonSize::Large) column.large = true;
    if (r.size == RibbonSize::Cell) groups.back().cells = true;
    for (const RibbonColumnHeading& h : ribbon_column_headings()) {
      if (h.tab == tab && h.group == r.group && h.column == r.column) column.heading = h.heading;
    }
  }
  return groups;
}

// The sequence of a shortcut's key as written in tooltips.
std::string key_text(Key key) {
  // The ranges below count from their first key, so letters, digits and function keys have to be
  // consecutive in `Key`. F5 lies 4 after F1 and gives "F5" by the added 1.
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return std::string(1, static_cast<char>('A' + (k - static_cast<int>(Key::A))));
  if (key >= Key::Num0 && key <= Key::Num9)
    return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Num0))));
  if (key >= Key::F1 && key <= Key::F35) return "F" + std::to_string(k - static_cast<int>(Key::F1) + 1);
  switch (key) {
    case Key::Backtick: return "`";
    case Key::Minus: return "-";
    case Key::Plus: return "+";
    case Key::Equals: return "=";
    case Key::Semicolon: return ";";
    case Key::Space: return "Space";
    case Key::Enter: return "Enter";
    case Key::Delete: return "Delete";
    case Key::Tab: return "Tab";
    case Key::Home: return "Home";
    case Key::End: return "End";
    case Key::PageUp: return "PageUp";
    case Key::PageDown: return "PageDown";
    // A key without a case here shows as a question mark in tooltips, so a shortcut on a new key
    // needs a case.
    default: return "?";
  }
}

}  // namespace

std::span<const RibbonRow> all_ribbon_rows() {
  // Joined once, on first use. The order of the three sources decides which row `find_ribbon_row`
  // meets first and the order of groups. The vector must not change afterwards, because the groups
  // hold pointers to its elements.
  static const std::vector<RibbonRow> rows = [] {
    std::vector<RibbonRow> all;
    for (auto source : {home_ribbon_rows(), tab_ribbon_rows(), contextual_ribbon_rows()})
      all.insert(all.end(), source.begin(), source.end());
    return all;
  }();
  return rows;
}

const RibbonMenu* find_ribbon_menu(std::string_view id) {
  for (const RibbonMenu& m : ribbon_menus()) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

std::span<const std::string_view> fixed_ribbon_tabs() { return kFixedTabs; }

std::vector<std::string_view> contextual_tabs(const ContextualScene& scene) {
  std::vector<std::string_view> shown;
  for (const ContextualTab& t : contextual_tab_rows()) {
    if (t.shown(scene)) shown.push_back(t.caption);
  }
  return shown;
}

std::vector<std::string_view> strip_tabs(const ContextualScene& scene) {
  std::vector<std::string_view> tabs(std::begin(kFixedTabs), std::end(kFixedTabs));
  for (std::string_view t : contextual_tabs(scene)) tabs.push_back(t);
  return tabs;
}

// Returns the row's own tab text, not the argument, so the result does not depend on the
// argument's lifetime. A tab without rows shows Home.
std::string_view body_tab(std::string_view ribbon_tab) {
  for (const RibbonRow& r : all_ribbon_rows()) {
    if (r.tab == ribbon_tab) return r.tab;
  }
  return "Home";
}

const std::vector<RibbonGroup>& ribbon_groups(std::string_view tab) {
  // Built on first use per tab; the layout never changes while the program runs.
  static std::mutex lock;
  // References handed out stay valid while other tabs are added, because a map does not move its
  // elements. `std::less<>` lets the view be looked up without making a string first.
  static std::map<std::string, std::vector<RibbonGroup>, std::less<>> built;
  std::lock_guard<std::mutex> guard(lock);
  auto it = built.find(tab);
  if (it == built.end()) it = built.emplace(std::string(tab), build_groups(tab)).first;
  return it->second;
}

std::string_view group_fit_name(GroupFit fit) {
  switch (fit) {
    case GroupFit::Full: return "full";
    case GroupFit::Small: return "small";
    case GroupFit::Icons: return "icons";
    case GroupFit::Collapsed: return "collapsed";
  }
  return "full";
}

namespace {

// Drop-downs drawn as a large opener by their custom control, which draws
// any size of control as the row says.
constexpr std::string_view kOpenerDrawers[] = {"tableStyles",       "cellStyles",        "iconGallery",
                                               "symbolGallery",     "themes",            "functions:Recent",
                                               "functions:Financial", "functions:Logical", "functions:Text",
                                               "functions:DateTime", "functions:Lookup",  "functions:MathTrig",
                                               "functions:More"};

// Decides which controls may be resized. A kind other than the four below qualifies only when its
// menu is listed in `kOpenerDrawers`.
bool drawn_as_standard(const RibbonRow& r) {
  switch (r.kind) {
    case RibbonKind::Button:
    case RibbonKind::Toggle:
    case RibbonKind::Split:
    case RibbonKind::Menu:
      return true;
    default:
      return std::find(std::begin(kOpenerDrawers), std::end(kOpenerDrawers), r.menu) != std::end(kOpenerDrawers);
  }
}

// The rows of narrowed groups, for as long as the program runs: the groups
// point into them.
std::deque<RibbonRow>& fitted_rows() {
  // A deque, because adding at its end leaves pointers to earlier elements valid; a growing vector
  // would move them.
  static std::deque<RibbonRow> rows;
  return rows;
}

// The table's row is shared with the full layout, so a copy takes the new size. The copies are
// made under the lock of `fitted_ribbon_group` and its cache keeps the groups built from them, so
// the deque does not grow with each frame.
const RibbonRow* resized(const RibbonRow& r, RibbonSize size) {
  RibbonRow copy = r;
  copy.size = size;
  fitted_rows().push_back(copy);
  return &fitted_rows().back();
}

// Large controls become small rows with captions, three to a column, in
// their order; the other columns stay as they are. Groups of a width of
// their own and groups of cells keep their layout.
RibbonGroup with_small_controls(const RibbonGroup& g) {
  if (g.width > 0 || g.cells) return g;
  RibbonGroup out{g.name, {}, g.width, g.cells};
  RibbonColumn gathered;
  // Ends the column being gathered. An empty one is skipped so that no blank column appears, and
  // `gathered` is set anew because it was moved from.
  const auto flush = [&] {
    if (gathered.rows.empty()) return;
    out.columns.push_back(std::move(gathered));
    gathered = RibbonColumn{};
  };
  for (const RibbonColumn& c : g.columns) {
    // One control that cannot be drawn in another size keeps its whole column as it is.
    const bool convertible = std::all_of(c.rows.begin(), c.rows.end(), [](const std::vector<const RibbonRow*>& row) {
      return std::all_of(row.begin(), row.end(), [](const RibbonRow* r) { return drawn_as_standard(*r); });
    });
    if (!c.large || !c.heading.empty() || !convertible) {
      // What has been gathered so far goes out first, so it stays to the left of the column that
      // is kept.
      flush();
      out.columns.push_back(c);
      continue;
    }
    // Gathering runs on across neighbouring large columns: four columns of one large button each
    // become a column of three and a column of one. Each control gets a row of its own, even if it
    // shared one before; controls that were not large keep their size.
    for (const auto& row : c.rows) {
      for (const RibbonRow* r : row) {
        gathered.rows.push_back({r->size == RibbonSize::Large ? resized(*r, RibbonSize::Small) : r});
        if (gathered.rows.size() == 3) flush();
      }
    }
  }
  flush();
  return out;
}

// Small controls with an icon of their own show the icon alone; check
// boxes, boxes and pickers keep their captions.
RibbonGroup with_icons(const RibbonGroup& g) {
  // Starts from the small form, so a large control that was converted there can go on to an icon
  // in the loop below.
  RibbonGroup out = with_small_controls(g);
  if (out.width > 0 || out.cells) return out;
  for (RibbonColumn& c : out.columns) {
    if (!c.heading.empty()) continue;
    for (auto& row : c.rows) {
      // `r` refers to the pointer held in `out`, so the assignment changes this copy of the group
      // and not the one it was made from.
      for (const RibbonRow*& r : row) {
        const UiAction* a = find_ui_action(r->action);
        if (r->size == RibbonSize::Small && drawn_as_standard(*r) && a != nullptr && a->icon) r = resized(*r, RibbonSize::Icon);
      }
    }
    c.large = std::any_of(c.rows.begin(), c.rows.end(), [](const std::vector<const RibbonRow*>& row) {
      return std::any_of(row.begin(), row.end(), [](const RibbonRow* r) { return r->size == RibbonSize::Large; });
    });
  }
  return out;
}

}  // namespace

const RibbonGroup& fitted_ribbon_group(std::string_view tab, std::size_t index, GroupFit fit) {
  const std::vector<RibbonGroup>& groups = ribbon_groups(tab);
  // Full and Collapsed both give the group as built. An index past the end also comes here, where
  // `at` throws `std::out_of_range`.
  if (fit == GroupFit::Full || fit == GroupFit::Collapsed || index >= groups.size()) return groups.at(index);
  static std::mutex lock;
  static std::map<std::tuple<std::string, std::size_t, GroupFit>, RibbonGroup, std::less<>> built;
  // The lock covers the building as well as the map, because building adds to the shared deque of
  // resized rows. `ribbon_groups` has already released its own lock by now.
  std::lock_guard<std::mutex> guard(lock);
  const auto key = std::make_tuple(std::string(tab), index, fit);
  auto it = built.find(key);
  if (it == built.end()) {
    it = built.emplace(key, fit == GroupFit::Small ? with_small_controls(groups[index]) : with_icons(groups[index])).first;
  }
  return it->second;
}

float fitted_groups_width(std::span<const std::array<float, kGroupFits>> widths, std::span<const GroupFit> fits,
                          float gap) {
  // Widths of 100 and 80 at the chosen fits with a gap of 4 give 184. The gaps are counted from
  // `widths`, so `fits` should have the same length.
  float total = 0;
  for (std::size_t i = 0; i < widths.size() && i < fits.size(); ++i) total += widths[i][static_cast<std::size_t>(fits[i])];
  if (!widths.empty()) total += gap * static_cast<float>(widths.size() - 1);
  return total;
}

// Narrows groups from the right, one fit at a time, until the total fits, then undoes steps that
// were not needed. Take no gap, 350 available and two groups, 300 full or 150 small and 100 full
// or 80 small. The total goes from 400 to 380 and then 230; undoing the second group's step gives
// 250, so the result is Small, Full.
std::vector<GroupFit> choose_group_fits(std::span<const std::array<float, kGroupFits>> widths, float gap,
                                        float available) {
  std::vector<GroupFit> fits(widths.size(), GroupFit::Full);
  const auto width = [&](std::size_t i, GroupFit f) { return widths[i][static_cast<std::size_t>(f)]; };
  float total = fitted_groups_width(widths, fits, gap);
  struct Step {
    std::size_t group;
    GroupFit from;
  };
  std::vector<Step> steps;
  for (GroupFit step : {GroupFit::Small, GroupFit::Icons, GroupFit::Collapsed}) {
    // The total is tested before each group, so narrowing stops as soon as the row fits. A further
    // fit is tried only after the whole row has been through the one before.
    for (std::size_t i = widths.size(); i-- > 0 && total > available;) {
      // Compared with the group's current fit, which may still be Full when an earlier step gained
      // nothing. A gain of half a unit or less does not count as a step.
      if (width(i, step) < width(i, fits[i]) - 0.5f) {
        total -= width(i, fits[i]) - width(i, step);
        steps.push_back({i, fits[i]});
        fits[i] = step;
      }
    }
    if (total <= available) break;
  }
  // When even the narrowest fits are too wide, they are returned as they are and the caller has to
  // deal with the excess.
  if (total > available || steps.empty()) return fits;
  // The last step may free more room than was wanted: the steps before it
  // are taken back, latest first, where the room allows.
  std::vector<bool> kept(widths.size(), false);  // a later step of the group stays
  // Starts at the step before the last. The last one has to stay, since the total was above the
  // available width until it was taken.
  for (std::size_t k = steps.size() - 1; k-- > 0;) {
    const Step& s = steps[k];
    // A group's steps can only be undone from its latest backwards, because `back` is measured
    // from its current fit. Once a later step stays, the earlier ones stay too.
    if (kept[s.group]) continue;
    const float back = width(s.group, s.from) - width(s.group, fits[s.group]);
    if (total + back <= available) {
      total += back;
      fits[s.group] = s.from;
    } else {
      kept[s.group] = true;
    }
  }
  return fits;
}

TabStripFit fit_tab_strip(std::span<const float> caption_widths, float lead, float spacing, float available,
                          float overflow_button, std::optional<std::size_t> selected, float zoom) {
  TabStripFit fit;
  const std::size_t n = caption_widths.size();
  fit.shown.assign(n, true);
  fit.padding = 12 * zoom;
  if (n == 0) return fit;
  float captions = 0;
  for (float c : caption_widths) captions += c;
  const float gaps = spacing * static_cast<float>(n - 1);
  const float room = available - lead - captions - gaps;
  // At zoom 1 with ten tabs, a room of 80 gives 8 each and a room of 200 is held at 12. A room of
  // 20 is raised to 4, which needs 40 in all, so the tabs overflow below.
  fit.padding = std::clamp(room / static_cast<float>(n), 4 * zoom, 12 * zoom);
  if (room >= 4 * zoom * static_cast<float>(n)) return fit;
  // Tabs from the left while they and the overflow button fit; the
  // selected one takes the place of those before it where it would not.
  const auto tab_w = [&](std::size_t i) { return caption_widths[i] + fit.padding + spacing; };
  const float limit = available - lead - overflow_button;
  float used = 0;
  // A tab that does not fit does not end the loop: a narrower one after it can still take the room
  // left. Each tab is counted with its spacing, the last one included.
  for (std::size_t i = 0; i < n; ++i) {
    fit.shown[i] = used + tab_w(i) <= limit;
    if (fit.shown[i]) used += tab_w(i);
  }
  // The selected tab is added even though it passes the limit, then others are hidden from the
  // right until the width fits. It is never hidden itself, so it stays even when it alone is wider
  // than the limit.
  if (selected && *selected < n && !fit.shown[*selected]) {
    used += tab_w(*selected);
    fit.shown[*selected] = true;
    for (std::size_t i = n; i-- > 0 && used > limit;) {
      if (i == *selected || !fit.shown[i]) continue;
      fit.shown[i] = false;
      used -= tab_w(i);
    }
  }
  fit.overflow = true;
  return fit;
}

// The tab is a preference and not a condition: without a row there, the first row of the action in
// table order is returned. An empty tab asks for that first row directly.
const RibbonRow* find_ribbon_row(std::string_view action, std::string_view tab) {
  const RibbonRow* any = nullptr;
  for (const RibbonRow& r : all_ribbon_rows()) {
    if (r.action != action) continue;
    if (tab.empty() || r.tab == tab) return &r;
    if (any == nullptr) any = &r;
  }
  return any;
}

// A sub-menu's actions come after its parent's, the last sub-menu first, because `pending` is used
// as a stack: entries a, menu:x, b, menu:y give a, b, then those of y, then those of x. An action
// listed in two menus appears twice.
std::vector<std::string_view> menu_actions(std::string_view menu_id) {
  std::vector<std::string_view> out;
  std::vector<std::string_view> pending{menu_id};
  // Sub-menus are walked with a list, and each menu once.
  std::vector<std::string_view> seen;
  while (!pending.empty()) {
    const std::string_view id = pending.back();
    pending.pop_back();
    // Without this check a menu that leads back to itself would never finish.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    const RibbonMenu* menu = find_ribbon_menu(id);
    if (menu == nullptr) continue;
    for (std::string_view e : menu->entries) {
      if (e == "-") continue;
      if (e.starts_with("menu:")) {
        // 5 is the length of "menu:"; the rest is the sub-menu's id.
        pending.push_back(e.substr(5));
      } else {
        out.push_back(e);
      }
    }
  }
  return out;
}

float tab_strip_width(std::span<const float> caption_widths, bool file_button) {
  // Captions of 30 and 40 give 8 + 42 + 52 + 2 = 104, and 158 with the file button.
  float w = 8;
  for (float c : caption_widths) w += c + 12;
  if (!caption_widths.empty()) w += 2 * static_cast<float>(caption_widths.size() - 1);
  return w + (file_button ? 54.0f : 0.0f);
}

float tab_font_size(float width14, float width15, float available) {
  if (width15 <= available) return 15;
  if (width14 >= available) return 14;
  // The tests above leave `width14 < available < width15`, so the divisor is positive and the size
  // lies between 14 and 15. Widths of 200 and 214 with 207 available give 14.5.
  return 14 + (available - width14) / (width15 - width14);
}

TabPress press_tab(std::string_view current, bool collapsed_at_start, std::string_view pressed, bool double_click) {
  TabPress p{std::string(current), collapsed_at_start};
  if (pressed == current && !collapsed_at_start) {
    p.collapsed = true;
  } else {
    p.tab = std::string(pressed);
    p.collapsed = false;
  }
  // Counted from the state at the start and not from what was just chosen: a ribbon open at the
  // start ends folded and a folded one ends open, whichever tab was pressed.
  if (double_click) p.collapsed = !collapsed_at_start;
  return p;
}

std::vector<std::size_t> filter_combo_rows(std::span<const std::string> labels, std::string_view filter) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    // The characters are taken as unsigned because `std::tolower` is undefined for negative
    // values, which bytes above 127 can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
  };
  const std::string needle = lower(filter);
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The result holds positions in `labels`, not in the filtered list. An empty filter is found
    // in every label and so keeps all rows.
    if (lower(labels[i]).find(needle) != std::string::npos) rows.push_back(i);
  }
  return rows;
}

std::int32_t filter_combo_step(std::int32_t highlight, std::int32_t step, std::size_t count) {
  if (count == 0) return highlight;
  const auto n = static_cast<std::int64_t>(count);
  // The remainder of a negative number is negative, so the count is added before the second
  // remainder: highlight 0 and step -1 with 5 rows give -1, then 4. The 64-bit sum keeps large
  // values from overflowing.
  return static_cast<std::int32_t>(((static_cast<std::int64_t>(highlight) + step) % n + n) % n);
}

FilterComboEnter filter_combo_enter(std::span<const std::size_t> rows, std::int32_t highlight, std::string_view filter) {
  FilterComboEnter out;
  // While a row matches, Enter takes the highlighted one, held within the list, and ignores the
  // typed text. `item` is a position in the labels, read out of `rows`.
  if (!rows.empty()) {
    const auto last = static_cast<std::int32_t>(rows.size()) - 1;
    out.item = rows[static_cast<std::size_t>(std::clamp(highlight, 0, last))];
    return out;
  }
  // With no match the typed text itself is the answer, without the spaces around it. Blank text
  // leaves `out` as constructed.
  std::size_t a = 0, b = filter.size();
  while (a < b && std::isspace(static_cast<unsigned char>(filter[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(filter[b - 1]))) --b;
  if (b > a) out.typed = std::string(filter.substr(a, b - a));
  return out;
}

std::optional<std::string> keytip_badge_text(std::string_view keys, std::optional<std::string_view> typed) {
  // With "HBA" as the keys, typing "H" leaves "BA" on the badge. Keys that no longer match, or are
  // typed in full, have none; an empty `typed` shows them all.
  if (!typed || !keys.starts_with(*typed) || keys.size() == typed->size()) return std::nullopt;
  return std::string(keys.substr(typed->size()));
}

std::string shortcut_text(const Shortcut& s) {
  std::string out;
  switch (s.mods) {
    case ShortcutMods::Alt:
      out = "Alt+";
      break;
    case ShortcutMods::CtrlAlt:
      out = "Ctrl+Alt+";
      break;
    case ShortcutMods::Plain:
      break;
    // Every modifier setting without a case of its own reads as Ctrl, so a new one needs a case
    // here.
    default:
      out = "Ctrl+";
      break;
  }
  if (s.shift == Tri::Yes) out += "Shift+";
  return out + key_text(s.key);
}

std::string ribbon_caption(const UiAction& action) { return action_label(action); }

// Every other tab is its own key, and the result then views the argument and lives only as long as
// its text.
std::string_view ribbon_tab_key(std::string_view tab) { return tab == "Insert" ? "Tab|Insert" : tab; }

std::string_view ribbon_group_key(std::string_view group) { return group == "Number" ? "Group|Number" : group; }

namespace {

// Chinese and Japanese write their words without spaces: a line break
// between two of their letters (ideographs, kana, their punctuation) joins
// with nothing between them.
bool written_without_spaces(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

char32_t last_letter(std::string_view text) {
  // Steps back over UTF-8 continuation bytes, those of the form 10xxxxxx, until the byte before
  // `start` is the letter's first. Empty text counts as a space, so a line break at the beginning
  // of a caption turns into a space.
  std::size_t start = text.size();
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return U' ';
  std::size_t at = 0;
  return core::decode_utf8(text.substr(start - 1), at);
}

}  // namespace

std::string caption_on_one_line(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '\n') {
      out += caption[i];
      continue;
    }
    // Without a hyphen before it the break becomes a space, so "Page\nLayout" reads "Page Layout".
    // Only when the letters on both sides are written without spaces is nothing put in.
    if (out.empty() || out.back() != '-') {
      std::size_t at = 0;
      const std::string_view rest = caption.substr(i + 1);
      const char32_t next = rest.empty() ? U' ' : core::decode_utf8(rest, at);
      if (!(written_without_spaces(last_letter(out)) && written_without_spaces(next))) out += ' ';
      continue;
    }
    // A small letter goes on the broken word; a capital or anything else
    // starts the second part of a hyphened compound.
    const std::string_view rest = caption.substr(i + 1);
    std::size_t at = 0;
    const char32_t next = rest.empty() ? U' ' : core::decode_utf8(rest, at);
    const std::string_view letter = rest.substr(0, at);
    // A letter that changes when raised to upper case is a small one, and the hyphen goes:
    // "Condi-\ntional" gives "Conditional", while "X-\nAxis" keeps "X-Axis". `at` is the letter's
    // length in bytes after decoding.
    if (core::is_alphabetic(next) && core::to_upper_full(letter) != letter) out.pop_back();
  }
  return out;
}

std::string ribbon_tooltip(const UiAction& action) {
  std::string text = caption_on_one_line(action.tooltip.empty() ? action_label(action) : action.tooltip);
  // The shortcut this platform's layout offers (not the Mac-only ones).
  const Shortcut* chosen = nullptr;
  for (const Shortcut& s : action.shortcuts) {
    if (s.mac == Tri::Yes) continue;
    // The first shortcut not marked for the Mac is taken, and replaced only by the first one of
    // Ribbon scope, wherever it stands in the list.
    if (chosen == nullptr || (s.scope == ShortcutScope::Ribbon && chosen->scope != ShortcutScope::Ribbon)) chosen = &s;
  }
  if (chosen != nullptr) text += " (" + shortcut_text(*chosen) + ")";
  return text;
}

WindowHit window_hit_test(float x, float y, float width, float height, float title_bar_height,
                          std::span<const Rect> title_controls) {
  const bool left = x < kResizeBorder, right = x >= width - kResizeBorder;
  const bool top = y < kResizeBorder, bottom = y >= height - kResizeBorder;
  // Corners are tested before edges, since a point in a corner lies on two edges. All borders come
  // before the title bar's controls, so a button that reaches the window's edge gives up that
  // strip to resizing.
  if (top && left) return WindowHit::ResizeTopLeft;
  if (top && right) return WindowHit::ResizeTopRight;
  if (bottom && left) return WindowHit::ResizeBottomLeft;
  if (bottom && right) return WindowHit::ResizeBottomRight;
  if (top) return WindowHit::ResizeTop;
  if (bottom) return WindowHit::ResizeBottom;
  if (left) return WindowHit::ResizeLeft;
  if (right) return WindowHit::ResizeRight;
  if (y >= title_bar_height) return WindowHit::Normal;
  for (const Rect& r : title_controls) {
    if (r.contains(x, y)) return WindowHit::Normal;
  }
  return WindowHit::Draggable;
}

bool title_bar_double_click(TitleBarPresses& presses, double now_ms, float x, float y) {
  // Both presses have to be close in time and place. The test that time has not gone backwards
  // keeps an earlier `now_ms` from counting as a quick second press.
  const bool second = presses.last_ms && now_ms >= *presses.last_ms && now_ms - *presses.last_ms <= kTitleDoubleClickMs &&
                      std::abs(x - presses.x) <= kTitleDoubleClickSlop && std::abs(y - presses.y) <= kTitleDoubleClickSlop;
  if (second) {
    // Forgetting the press makes a third quick one start a new pair instead of counting as another
    // double-click.
    presses.last_ms.reset();
    return true;
  }
  // A press that is too late or too far away becomes the first of the next pair.
  presses.last_ms = now_ms;
  presses.x = x;
  presses.y = y;
  return false;
}

RibbonMetrics ribbon_metrics(float zoom, bool collapsed) {
  // Everything grows with the interface size, so larger text keeps its room.
  const float z = std::clamp(zoom, 0.75f, 2.0f);
  RibbonMetrics m;
  m.z = z;
  m.title_bar = 38 * z;
  m.strip = 32 * z;
  m.body = collapsed ? 0 : 96 * z;
  // The panel is set on its own and not summed: at z = 1 the strip of 32 and the body of 96 leave
  // 6 of its 134, and folded the strip leaves 2 of 34. A change to the strip or body has to be
  // carried over here.
  m.panel = collapsed ? 34 * z : 134 * z;
  return m;
}

}  // namespace tabloom::gui
