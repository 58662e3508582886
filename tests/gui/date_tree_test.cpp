// The AutoFilter drop-down's date tree through the application's input:
// years, months and days (down to seconds when a date carries a time),
// nodes that open by their button and by themselves during a search, a
// node's box choosing only the dates the search shows, the mixed state and
// its spoken label, and the dates Apply sends.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/date_tree.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/app/internal/accessibility_tree.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using grid::popups::MenuEntry;
using test::Harness;

// Goes straight to the engine, past the interface, so a test can set up cells and filters without
// relying on input handling. The ASSERT returns from this helper only: a failed command is
// reported, but the calling test runs on.
void dt_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, test::object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// Move, press and release go in as one batch and are followed by one frame, so callers can read
// the popup right after the call.
void dt_click(Harness& h, float x, float y) {
  h.app.control.injected_input.push_back({InputEvent::moved(x, y),
                                          InputEvent::button_event(x, y, PointerButton::Primary, true, {}),
                                          InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
  h.frame();
}

// The tree's rows as "<depth>:<label>[ box]" with the box "[x]", "[ ]" or "[-]",
// and "+" or "-" for a closed or open node.
std::vector<std::string> dt_tree(const Harness& h) {
  std::vector<std::string> out;
  // The entries are asked for afresh on each call, so the result follows the current popup state,
  // including a change made directly to it.
  for (const MenuEntry& e : grid::popups::open_popup_entries(popup_scene_of(h.app))) {
    // rfind with position 0 is a starts-with test. It drops the drop-down's other rows, such as
    // (Select All) and Apply, so expected lists hold tree rows alone.
    if (e.action.rfind("filter:node:", 0) != 0 && e.action.rfind("filter:date:", 0) != 0) continue;
    std::string row = std::to_string(e.depth) + ":" + e.label;
    // A leaf has no expanded value and gets no mark, which is how "2:05 [x]" differs from "1:March
    // (03) + [x]".
    if (e.expanded) row += *e.expanded ? " -" : " +";
    // Mixed is tested first, so it wins over whatever checked holds; a row without a checked value
    // prints as "[ ]".
    row += e.mixed ? " [-]" : (e.checked.value_or(false) ? " [x]" : " [ ]");
    out.push_back(row);
  }
  return out;
}

// A press on the row of a label: on its expand button, or on its box.
void dt_press(Harness& h, std::string_view label, bool button, int nth = 0) {
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(popup_scene_of(h.app));
  ASSERT_TRUE(layout.has_value());
  const std::vector<MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  for (const grid::popups::PopupRow& row : layout->rows) {
    // The order of the tests matters: nth is counted down only on rows whose label matches. With
    // nth = 1 the first match sees 1 > 0 and is skipped, the second sees 0 > 0 and is pressed; the
    // default 0 takes the first match.
    if (row.index >= entries.size() || entries[row.index].label != label || nth-- > 0) continue;
    const float y = (row.rect.top + row.rect.bottom) / 2;
    if (button) {
      const std::optional<view::RectF> b = grid::popups::expand_button_rect(row, entries[row.index]);
      ASSERT_TRUE(b.has_value()) << label << " has no button";
      dt_click(h, (b->left + b->right) / 2, y);
    } else {
      dt_click(h, grid::popups::row_content_left(row, entries[row.index]) + 30, y);
    }
    return;
  }
  // Reached when no laid-out row has the label, or fewer than nth + 1 rows do.
  ADD_FAILURE() << "no row " << label;
}

// The pointer refers into the caller's vector, so the vector has to be a named local that outlives
// it. The first match wins where a label repeats, and a missing label gives nullptr.
const MenuEntry* dt_entry(const std::vector<MenuEntry>& entries, std::string_view label) {
  for (const MenuEntry& e : entries) {
    if (e.label == label) return &e;
  }
  return nullptr;
}

// The menu is always opened on cell A1, so the range has to have its header there.
void dt_open(Harness& h, std::string_view range) {
  dt_run(h, "data.filter", R"({"range":")" + std::string(range) + R"("})");
  h.frame();
  // Read after the frame above, so the cell rectangle that anchors the menu comes from a grid that
  // already has the filter.
  const grid::GridViewport v = *grid::current_viewport(h.app);
  const view::RectF a1 = v.cell_rect(0, 0);
  grid::popups::open_filter_menu(popup_parts_of(h.app), core::CellRef{0, 0}, view::PointF{a1.right, a1.bottom});
  h.frame();
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
}

// Nothing is clicked first: with the drop-down open, typed text lands in its search.
void dt_type(Harness& h, std::string_view text) {
  h.app.control.injected_input.push_back({InputEvent::text_event(std::string(text))});
  h.frame();
}

// Header in A1 and four dates in A2 to A5, as i = 0 writes A2. Two dates share March 2024, one is
// in November 2024 and one in January 2025, which gives the tests both a month with siblings and a
// second year.
void dt_dates_column(Harness& h) {
  dt_run(h, "cell.set", R"({"cell":"A1","input":"When"})");
  const char* dates[] = {"3/5/2024", "3/20/2024", "11/20/2024", "1/2/2025"};
  for (int i = 0; i < 4; ++i) {
    dt_run(h, "cell.set", R"({"cell":"A)" + std::to_string(i + 2) + R"(","input":")" + dates[i] + R"("})");
  }
  dt_open(h, "A1:A5");
}

TEST(DateTree, YearsOpenToMonthsAndDaysAndAYearsBoxTakesOnlyWhatTheSearchShows) {
  Harness h;
  dt_dates_column(h);
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 + [x]", "0:2025 + [x]"}));
  dt_press(h, "2024", true);
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [x]", "1:March (03) + [x]", "1:November (11) + [x]",
                                                  "0:2025 + [x]"}));
  dt_press(h, "March (03)", true);
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [x]", "1:March (03) - [x]", "2:05 [x]", "2:20 [x]",
                                                  "1:November (11) + [x]", "0:2025 + [x]"}));
  // One day cleared: its month and year are mixed and say so.
  dt_press(h, "05", false);
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [-]", "1:March (03) - [-]", "2:05 [ ]", "2:20 [x]",
                                                  "1:November (11) + [x]", "0:2025 + [x]"}));
  const std::vector<MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  ASSERT_NE(dt_entry(entries, "2024"), nullptr);
  EXPECT_EQ(dt_entry(entries, "2024")->spoken, "Year 2024, partially selected");
  EXPECT_EQ(dt_entry(entries, "March (03)")->spoken, "Month March (03), partially selected");
  EXPECT_EQ(dt_entry(entries, "20")->spoken, "Day 20");
  // One click on a mixed box chooses all of its dates.
  dt_press(h, "2024", false);
  // 2024 and March are still open, so row 0 is the year and row 2 is day 05, the one cleared
  // before.
  EXPECT_EQ(dt_tree(h)[0], "0:2024 - [x]");
  EXPECT_EQ(dt_tree(h)[2], "2:05 [x]");
  // Everything off, then the search "mar": 2024's box takes the March days only.
  dt_press(h, "(Select All)", false);
  dt_type(h, "mar");
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [ ]", "1:March (03) - [ ]", "2:05 [ ]", "2:20 [ ]"}));
  dt_press(h, "2024", false);
  // One Backspace for each letter of "mar".
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Backspace, true, {}),
                                          InputEvent::key_event(Key::Backspace, true, {}),
                                          InputEvent::key_event(Key::Backspace, true, {})});
  h.frame();
  // The search gone, the nodes the user opened stay open; November is not chosen.
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [-]", "1:March (03) - [x]", "2:05 [x]", "2:20 [x]",
                                                  "1:November (11) + [ ]", "0:2025 + [ ]"}));
  // Taken before Apply, so the check below proves that back() is a new entry and not one left by
  // the setup commands.
  const std::size_t journal = h.app.engine.journal.size();
  dt_press(h, "Apply", false);
  ASSERT_GT(h.app.engine.journal.size(), journal);
  const engine::JournalEntry& sent = h.app.engine.journal.back();
  // The comparison is on serialized text, so the order of keys and of dates counts as well as
  // their values.
  EXPECT_EQ(sent.id + " " + core::json::to_string(sent.args),
            R"(data.filterBy {"blanks":false,"column":"A","dates":[{"day":5,"month":3,"year":2024},{"day":20,"month":3,"year":2024}],"values":[]})");
  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  // Rows count from 0 with the header as row 0: rows 1 and 2 are the March dates, 3 is November
  // and 4 is January 2025.
  EXPECT_FALSE(sheet.row_hidden(1));
  EXPECT_FALSE(sheet.row_hidden(2));
  EXPECT_TRUE(sheet.row_hidden(3));
  EXPECT_TRUE(sheet.row_hidden(4));
}

TEST(DateTree, AssistiveToolsHearEachNodesLevelItsMixedStateAndWhetherItIsOpen) {
  Harness h;
  dt_dates_column(h);
  dt_press(h, "2024", true);
  dt_press(h, "November (11)", true);
  // March is closed, so the only row labelled "20" is November's; with March open the press would
  // hit March 20 first.
  dt_press(h, "20", false);
  const platform::AccessibleFrame f = build_accessible_frame(accessible_scene_of(h.app));
  // Matches the whole name, so a lookup without ", partially selected" also proves that the node
  // is not announced as mixed. The pointer refers into f.
  auto named = [&f](std::string_view name) -> const platform::AccessibleNode* {
    for (const platform::AccessibleNode& n : f.nodes) {
      if (n.name == name) return &n;
    }
    return nullptr;
  };
  const platform::AccessibleNode* year = named("Year 2024, partially selected");
  ASSERT_NE(year, nullptr);
  EXPECT_TRUE(year->states.expandable && year->states.expanded);
  // A mixed node is not reported as checked; its state is carried by the name.
  EXPECT_FALSE(year->states.checked);
  const platform::AccessibleNode* march = named("Month March (03)");
  ASSERT_NE(march, nullptr);
  EXPECT_TRUE(march->states.expandable);
  EXPECT_FALSE(march->states.expanded);
  EXPECT_TRUE(march->states.checked);
  const platform::AccessibleNode* day = named("Day 20");
  ASSERT_NE(day, nullptr);
  EXPECT_FALSE(day->states.expandable);
  // The select-all box speaks for dates under closed nodes too.
  EXPECT_NE(named("(Select All), partially selected"), nullptr);
}

TEST(DateTree, ASearchOpensTheMatchingNodesAndClearingItFoldsThemAgain) {
  Harness h;
  dt_dates_column(h);
  // The user closed nothing and opened 2025 only.
  dt_press(h, "2025", true);
  dt_type(h, "2024-03");
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [x]", "1:March (03) - [x]", "2:05 [x]", "2:20 [x]"}));
  // A node closed during the search stays closed after it.
  dt_press(h, "March (03)", true);
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [x]", "1:March (03) + [x]"}));
  // Seven Backspaces, one for each character of "2024-03".
  h.app.control.injected_input.push_back(InputBatch(7, InputEvent::key_event(Key::Backspace, true, {})));
  h.frame();
  // 2024 was open only because of the search and folds again, while 2025, opened by the user, is
  // still open after being hidden by it.
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 + [x]", "0:2025 - [x]", "1:January (01) + [x]"}));
  // Kept when the drop-down is closed and opened again.
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(h.app);
  // Opened directly and not through dt_open, which would run data.filter a second time.
  grid::popups::open_filter_menu(popup_parts_of(h.app), core::CellRef{0, 0}, view::PointF{v.cell_rect(0, 0).right, 40});
  h.frame();
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 + [x]", "0:2025 - [x]", "1:January (01) + [x]"}));
  // The keyboard: Down to a node, Right opens it, Left closes it.
  h.app.grid->popups.open->highlighted.reset();
  const std::vector<MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  std::size_t year = 0;
  while (year < entries.size() && entries[year].label != "2024") ++year;
  // The loop stops at size() when the label is absent, and that must not become the highlight.
  ASSERT_LT(year, entries.size());
  // The highlight is an index into all entries of the popup, not just the tree's rows, hence the
  // lookup by label.
  h.app.grid->popups.open->highlighted = year;
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::ArrowRight, true, {})});
  h.frame();
  EXPECT_EQ(dt_tree(h)[0], "0:2024 - [x]");
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::ArrowLeft, true, {})});
  h.frame();
  EXPECT_EQ(dt_tree(h)[0], "0:2024 + [x]");
}

TEST(DateTree, OneTimeInTheColumnGivesSixLevelsForEveryDate) {
  Harness h;
  dt_run(h, "cell.set", R"({"cell":"A1","input":"When"})");
  dt_run(h, "cell.set", R"({"cell":"A2","input":"3/5/2024 14:07:09"})");
  // A date without a time: once another date in the column has one, it is shown as 00:00:00 on the
  // same levels.
  dt_run(h, "cell.set", R"({"cell":"A3","input":"3/6/2024"})");
  dt_open(h, "A1:A3");
  dt_type(h, "2024");  // a search opens every node
  // Ten rows: year and month are shared, then each date has its own day, hour, minute and second.
  EXPECT_EQ(dt_tree(h), (std::vector<std::string>{"0:2024 - [x]", "1:March (03) - [x]", "2:05 - [x]", "3:14 - [x]",
                                                  "4:07 - [x]", "5:09 [x]", "2:06 - [x]", "3:00 - [x]", "4:00 - [x]",
                                                  "5:00 [x]"}));
  const std::vector<MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  EXPECT_EQ(dt_entry(entries, "09")->spoken, "Second 09");
  // The hour of a timed date is found by the search too.
  h.app.grid->popups.open->filter->search = "14:07";
  // One chain from year to second is left, since March 6 at 00:00:00 does not contain "14:07".
  EXPECT_EQ(dt_tree(h).size(), 6u);
}

TEST(DateTree, TheSearchLooksAtTheDateTheTimeAndTheMonthsName) {
  using model::DateGrouping;
  auto item = [](std::int32_t y, std::uint32_t m, std::uint32_t d, std::uint32_t hh, std::uint32_t mm, std::uint32_t ss) {
    model::DateGroupItem i;
    i.grouping = DateGrouping::Second;
    i.year = y, i.month = m, i.day = d, i.hour = hh, i.minute = mm, i.second = ss;
    return i;
  };
  struct Case {
    model::DateGroupItem item;
    std::string_view query;
    bool matches;
  };
  // An empty query matches everything. May 3 must not match "mar" through its day number, 987 is
  // padded to "0987", and "ember" is found inside "December".
  const Case cases[] = {
      {item(2024, 3, 5, 14, 7, 9), "", true},
      {item(2024, 3, 5, 14, 7, 9), "2024-03-05 14:07:09", true},
      {item(2024, 3, 5, 14, 7, 9), "mar", true},
      {item(2024, 5, 3, 0, 0, 0), "mar", false},
      {item(2024, 5, 3, 0, 0, 0), "00:00:00", true},
      {item(987, 1, 1, 0, 0, 0), "0987-01", true},
      {item(2024, 12, 1, 0, 0, 0), "ember", true},
      {item(2024, 12, 1, 0, 0, 0), "2024-12-02", false},
  };
  for (const Case& c : cases) {
    // Month names depend on the language, so it is fixed to English for "mar" and "ember".
    EXPECT_EQ(grid::popups::date_search_matches(c.item, c.query, i18n::Language::en), c.matches) << c.query;
  }
  EXPECT_EQ(grid::popups::month_name(13), "");
  // The second argument is the deepest level of the tree: a day has no child when days are
  // deepest, and hours below it when seconds are.
  EXPECT_EQ(grid::popups::child_date_level(DateGrouping::Day, DateGrouping::Day), std::nullopt);
  EXPECT_EQ(grid::popups::child_date_level(DateGrouping::Day, DateGrouping::Second), DateGrouping::Hour);
}

}  // namespace
}  // namespace tabloom::gui
