// Telling two frames of accessible nodes apart: what an assistive tool is
// told when nodes come, go, change their names, rectangles or states, and
// that a frame like the last one tells it nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/accessibility.h"

namespace tabloom::platform {
namespace {

using Kind = AccessChange::Kind;

// Builds small frames of accessible nodes and checks what the platform layer derives from them:
// the ordered list of changes between two frames, the interfaces a node offers, the cleaned tree,
// and selection answers for a table's children. Most tests start from the same sample frame, alter
// a copy through a function in a case table, and compare whole results, so an extra or misplaced
// event fails too. Nodes are matched by their id and linked by their parent's id. The bridge test
// stands apart, as it works on the process environment.
AccessibleNode access_node(std::string id, std::string name, std::string parent = "") {
  AccessibleNode n;
  n.id = std::move(id);
  n.parent = std::move(parent);
  n.name = std::move(name);
  n.w = 64, n.h = 20;
  return n;
}

// A sheet view with two cells and a tab strip with two tabs, A1 active.
AccessibleFrame sample_access_frame() {
  // The order of the nodes matters to the tests that index them: 0 is the sheet view, 1 and 2 are
  // A1 and A2, 3 is the tab strip, 4 and 5 are its tabs. Parents come before their children, as
  // make_accessible_tree requires.
  AccessibleFrame f;
  f.window_name = "Book1 - YXO Sheets";
  f.nodes.push_back(access_node("sheet-view", "Worksheet Sheet1, cell A1, value 1"));
  f.nodes.push_back(access_node("cell:1:0:0:0", "A1: 1, active cell", "sheet-view"));
  f.nodes.back().states.selected = true;
  f.nodes.back().states.focused = true;
  f.nodes.push_back(access_node("cell:1:0:1:0", "A2: 2", "sheet-view"));
  // Differs from the 40 that the scroll case sets later, so that case really is a move.
  f.nodes.back().y = 20;
  f.nodes.push_back(access_node("sheet-tabs", "Sheet tabs"));
  f.nodes.push_back(access_node("tab:1", "Sheet Sheet1", "sheet-tabs"));
  f.nodes.back().states.selected = true;
  f.nodes.push_back(access_node("tab:2", "Sheet Sheet2", "sheet-tabs"));
  return f;
}

// Finds a node by a linear search. An unknown id records a test failure and falls back to the
// first node so that a reference can still be returned, which needs a frame with at least one
// node. The reference lasts only until the node vector is resized or reordered.
AccessibleNode& access_node_of(AccessibleFrame& f, const std::string& id) {
  for (AccessibleNode& n : f.nodes)
    if (n.id == id) return n;
  ADD_FAILURE() << "no node " << id;
  return f.nodes.front();
}

TEST(AccessibilityDiff, EachKindOfChangeGivesItsEventsAndNoOthers) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each works only on
    // the frame it is handed.
    void (*change)(AccessibleFrame&);
    // Compared as a whole vector, so the order of events is part of the expectation.
    std::vector<AccessChange> expected;
  };
  // Changes to a surviving node are reported in place, but a new parent, role or set of interfaces
  // gives Removed followed by Added under the same id. Swapped siblings give one Reordered event
  // that names their parent, not the tabs. Removing the strip lists the strip and both tabs
  // separately. Announcements are not part of the diff.
  const Case cases[] = {
      {"unchanged", [](AccessibleFrame&) {}, {}},
      {"a cell added after A2",
       [](AccessibleFrame& f) { f.nodes.insert(f.nodes.begin() + 3, access_node("cell:1:0:2:0", "A3: 3", "sheet-view")); },
       {{Kind::Added, "cell:1:0:2:0"}}},
      {"a cell scrolled out",
       [](AccessibleFrame& f) { f.nodes.erase(f.nodes.begin() + 2); },
       {{Kind::Removed, "cell:1:0:1:0"}}},
      // A label reads its name as its text: a new name is new text as well.
      {"a cell's text changed", [](AccessibleFrame& f) { access_node_of(f, "cell:1:0:1:0").name = "A2: 20"; },
       {{Kind::Renamed, "cell:1:0:1:0"}, {Kind::Retexted, "cell:1:0:1:0"}}},
      {"a tab's label changed", [](AccessibleFrame& f) { access_node_of(f, "tab:1").name = "Sheet Rates"; },
       {{Kind::Renamed, "tab:1"}, {Kind::Retexted, "tab:1"}}},
      {"a table's selection changed",
       [](AccessibleFrame& f) { f.nodes.front().selection = {AccessRange{0, 0, 1, 0}}; },
       {{Kind::Selection, "sheet-view"}}},
      {"a cell moved by a scroll", [](AccessibleFrame& f) { access_node_of(f, "cell:1:0:1:0").y = 40; },
       {{Kind::Moved, "cell:1:0:1:0"}}},
      {"the active cell moved to A2",
       [](AccessibleFrame& f) {
         // Both states go off here and on for A2 below, so each cell yields two State events after
         // its Renamed and Retexted.
         AccessibleNode& a1 = access_node_of(f, "cell:1:0:0:0");
         a1.name = "A1: 1";
         a1.states.selected = a1.states.focused = false;
         AccessibleNode& a2 = access_node_of(f, "cell:1:0:1:0");
         a2.name = "A2: 2, active cell";
         a2.states.selected = a2.states.focused = true;
         // Edited last but reported first: events follow the order of nodes in the frame, not the
         // order of the edits.
         f.nodes.front().name = "Worksheet Sheet1, cell A2, value 2";
       },
       {{Kind::Renamed, "sheet-view"},
        {Kind::Retexted, "sheet-view"},
        {Kind::Renamed, "cell:1:0:0:0"},
        {Kind::Retexted, "cell:1:0:0:0"},
        {Kind::State, "cell:1:0:0:0", AccessState::Selected, false},
        {Kind::State, "cell:1:0:0:0", AccessState::Focused, false},
        {Kind::Renamed, "cell:1:0:1:0"},
        {Kind::Retexted, "cell:1:0:1:0"},
        {Kind::State, "cell:1:0:1:0", AccessState::Selected, true},
        {Kind::State, "cell:1:0:1:0", AccessState::Focused, true}}},
      {"a button disabled and checked",
       [](AccessibleFrame& f) {
         // Enabled is set before checked here, yet the expected events list Checked first. The
         // state order is fixed by the diff and does not depend on how the states were assigned.
         AccessibleNode& t = access_node_of(f, "tab:2");
         t.states.enabled = false;
         t.states.checked = true;
         t.states.expanded = true;
       },
       {{Kind::State, "tab:2", AccessState::Checked, true},
        {Kind::State, "tab:2", AccessState::Enabled, false},
        {Kind::State, "tab:2", AccessState::Expanded, true}}},
      {"the tabs swapped",
       [](AccessibleFrame& f) { std::swap(f.nodes[4], f.nodes[5]); },
       {{Kind::Reordered, "sheet-tabs"}}},
      {"the strip gone with its tabs",
       [](AccessibleFrame& f) { f.nodes.resize(3); },
       {{Kind::Removed, "sheet-tabs"}, {Kind::Removed, "tab:1"}, {Kind::Removed, "tab:2"}}},
      {"a tab moved under the sheet view",
       [](AccessibleFrame& f) { access_node_of(f, "tab:2").parent = "sheet-view"; },
       {{Kind::Removed, "tab:2"}, {Kind::Added, "tab:2"}}},
      {"a node's role changed",
       [](AccessibleFrame& f) { access_node_of(f, "tab:2").role = AccessRole::PageTab; },
       {{Kind::Removed, "tab:2"}, {Kind::Added, "tab:2"}}},
      {"the window renamed", [](AccessibleFrame& f) { f.window_name = "Book2 - YXO Sheets"; }, {{Kind::Window, ""}}},
      {"the window got the keyboard", [](AccessibleFrame& f) { f.window_active = true; }, {{Kind::Window, ""}}},
      {"an announcement alone", [](AccessibleFrame& f) { f.announcements.push_back("Sheet Sheet2"); }, {}},
      {"a cell's shown text changed with its name",
       [](AccessibleFrame& f) {
         // Name and text both change, but only one Retexted is expected. Gaining a text of its own
         // does not recreate the node, since its name was already being read as text.
         AccessibleNode& a2 = access_node_of(f, "cell:1:0:1:0");
         a2.name = "A2: 3";
         a2.text = "3";
       },
       {{Kind::Renamed, "cell:1:0:1:0"}, {Kind::Retexted, "cell:1:0:1:0"}}},
      // A reader learns an object's interfaces once: a node that starts
      // offering an action (or stops being a table cell) is a new object.
      {"a tab that takes a click", [](AccessibleFrame& f) { access_node_of(f, "tab:2").action = "click"; },
       {{Kind::Removed, "tab:2"}, {Kind::Added, "tab:2"}}},
      {"a cell given its place in a table",
       [](AccessibleFrame& f) {
         // Indexes count from 0, so A2 is row 1, column 0. Having both makes the node a table
         // cell, which adds an interface and so replaces the object; the span case below changes
         // no interface and gives no event.
         AccessibleNode& a2 = access_node_of(f, "cell:1:0:1:0");
         a2.row = 1, a2.column = 0;
       },
       {{Kind::Removed, "cell:1:0:1:0"}, {Kind::Added, "cell:1:0:1:0"}}},
      {"a merged cell's span grew (same interfaces)",
       [](AccessibleFrame& f) { access_node_of(f, "cell:1:0:1:0").row_span = 2; }, {}},
  };
  const AccessibleFrame before = sample_access_frame();
  for (const Case& c : cases) {
    // A fresh frame for each case keeps one case's edits out of the next, while the unchanged
    // frame before the loop can be shared.
    AccessibleFrame after = sample_access_frame();
    c.change(after);
    EXPECT_EQ(diff_accessible_frames(before, after), c.expected) << c.what;
  }
}

TEST(AccessibilityInterfaces, WhatANodeAnswersFollowsItsRoleActionTextAndPlace) {
  struct Case {
    const char* what;
    void (*make)(AccessibleNode&);
    // A bit mask of the kAccess flags, compared exactly, so a surplus interface fails as well as a
    // missing one.
    std::uint8_t expected;
  };
  // A role alone is not always enough. A button needs an action to offer kAccessAction, and a
  // table needs rows as well as columns: 0 rows with 4 columns gives nothing. A panel offers text
  // once its text is set, even to an empty string, so set and unset must stay distinct.
  const Case cases[] = {
      {"a panel", [](AccessibleNode& n) { n.role = AccessRole::Panel; }, 0},
      {"a label reads its name", [](AccessibleNode& n) { n.role = AccessRole::Label; }, kAccessText},
      {"a tool tip", [](AccessibleNode& n) { n.role = AccessRole::ToolTip; }, kAccessText},
      {"a button with its click",
       [](AccessibleNode& n) {
         n.role = AccessRole::Button;
         n.action = "click";
       },
       kAccessAction},
      {"a button without an action", [](AccessibleNode& n) { n.role = AccessRole::Button; }, 0},
      {"a panel with a text", [](AccessibleNode& n) { n.role = AccessRole::Panel, n.text = ""; }, kAccessText},
      {"a table",
       [](AccessibleNode& n) {
         n.role = AccessRole::Table;
         n.table_rows = 1048576, n.table_columns = 16384;
       },
       kAccessTable | kAccessSelection},
      {"a table of no rows", [](AccessibleNode& n) { n.role = AccessRole::Table, n.table_columns = 4; }, 0},
      {"a cell of a table",
       [](AccessibleNode& n) {
         n.role = AccessRole::Label;
         // Row 0 is a real place, so the check must not treat zero as missing. The column header
         // below sets only its column and is therefore no table cell.
         n.row = 0, n.column = 3;
       },
       kAccessText | kAccessTableCell},
      {"a column header (no row)",
       [](AccessibleNode& n) {
         n.role = AccessRole::Label;
         n.column = 3;
       },
       kAccessText},
  };
  for (const Case& c : cases) {
    AccessibleNode n;
    c.make(n);
    EXPECT_EQ(interfaces_of(n), c.expected) << c.what;
  }
}

TEST(AccessibilityDiff, FromNothingEveryNodeIsAddedInOrderAndBackToNothingRemoved) {
  const AccessibleFrame full = sample_access_frame();
  AccessibleFrame empty;
  // With equal window names, no Window event joins the node events and the counts below match the
  // number of nodes.
  empty.window_name = full.window_name;
  const std::vector<AccessChange> up = diff_accessible_frames(empty, full);
  // Stops the test on a wrong count, since the loop below indexes both vectors with the same
  // position.
  ASSERT_EQ(up.size(), full.nodes.size());
  for (std::size_t i = 0; i < up.size(); ++i) {
    EXPECT_EQ(up[i].kind, Kind::Added);
    EXPECT_EQ(up[i].id, full.nodes[i].id);
  }
  const std::vector<AccessChange> down = diff_accessible_frames(full, empty);
  ASSERT_EQ(down.size(), full.nodes.size());
  for (const AccessChange& c : down) EXPECT_EQ(c.kind, Kind::Removed);
}

TEST(AccessibilityDiff, ATreeKeepsTheFirstOfEachIdentityAndOnlyChildrenOfEarlierNodes) {
  AccessibleFrame f = sample_access_frame();
  f.nodes.push_back(access_node("tab:1", "Sheet Copy"));                  // a second tab:1
  f.nodes.push_back(access_node("orphan", "Lost", "no-such-parent"));     // its parent is missing
  // Placed at the front, ahead of the strip it names as parent. The parent does exist in the
  // frame, so this case is about order alone.
  f.nodes.insert(f.nodes.begin(), access_node("early", "Early", "sheet-tabs"));  // parent comes later
  f.nodes.push_back(access_node("", "No identity"));
  // The result is the number of nodes dropped: the repeated tab:1, the orphan, the early child and
  // the one with an empty id.
  EXPECT_EQ(make_accessible_tree(f), 4u);
  const AccessibleFrame expected = sample_access_frame();
  // The survivors equal the sample exactly, which also shows that the first tab:1 was kept and not
  // "Sheet Copy".
  EXPECT_EQ(f.nodes, expected.nodes);
}

TEST(AccessibilityBridgeStart, WithoutABusNothingStarts) {
  // The program's own tests and a desktop without accessibility run with
  // no bus named: the bridge is never made and nothing connects.
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* atspi = std::getenv("AT_SPI_BUS_ADDRESS");
  // Copied before the environment changes, because the pointer from getenv may stop being valid
  // after a later setenv or unsetenv. Afterwards the pointers serve only to tell whether the
  // variable was set.
  const std::string saved_session = session != nullptr ? session : "";
  const std::string saved_atspi = atspi != nullptr ? atspi : "";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  EXPECT_FALSE(accessibility_bus_named());
  ::setenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  // The path leads to no socket, so naming a bus is what counts here, not reaching it.
  EXPECT_TRUE(accessibility_bus_named());
  ::setenv("NO_AT_BRIDGE", "1", 1);
  // The bus address is still set at this point, so NO_AT_BRIDGE takes precedence over it.
  EXPECT_FALSE(accessibility_bus_named());
  ::unsetenv("NO_AT_BRIDGE");
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  if (session != nullptr) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_session.c_str(), 1);
  if (atspi != nullptr) ::setenv("AT_SPI_BUS_ADDRESS", saved_atspi.c_str(), 1);
}

// A panel has no text to read: a new name is only a new name, while a
// button's text (its name) changes with it.
TEST(AccessibilityDiff, ANewNameIsNewTextOnlyWhereTheNameIsRead) {
  // Pairs each role with whether its name is also read as text; the rename itself is the same for
  // both.
  for (const auto& [role, retexted] : {std::pair{AccessRole::Panel, false}, std::pair{AccessRole::ToolTip, true}}) {
    AccessibleFrame before;
    before.nodes.push_back(access_node("strip", "Sheets"));
    before.nodes.back().role = role;
    // Copied after the role is set, so the name is the only difference and no Removed and Added
    // pair can arise.
    AccessibleFrame after = before;
    after.nodes.back().name = "Sheets of Book2";
    std::vector<AccessChange> expected{{Kind::Renamed, "strip"}};
    if (retexted) expected.push_back({Kind::Retexted, "strip"});
    EXPECT_EQ(diff_accessible_frames(before, after), expected) << static_cast<int>(role);
  }
}

// A table's children as its selection holds them, and the request that
// adds or takes out each kind of child.
TEST(AccessibilitySelection, ChildrenAreSelectedAsTheTableSelectionCoversThem) {
  AccessibleNode table = access_node("sheet-view", "Worksheet");
  table.role = AccessRole::Table;
  table.table_rows = 1048576, table.table_columns = 16384;
  // Each range is first row, first column, last row, last column, with both ends included: a block
  // of rows 1 to 2 and columns 1 to 3, then the whole of row 5, then the whole of column 7.
  table.selection = {AccessRange{1, 1, 2, 3}, AccessRange{5, 0, 5, 16383}, AccessRange{0, 7, 1048575, 7}};
  struct Case {
    const char* what;
    // A column of -1 marks a row's header and a row of -1 marks a column's header.
    std::int32_t row, column;
    bool selected;
    AccessRequest add, remove;
  };
  // Cell (2, 3) is the block's last corner and counts as covered, while (2, 4) is one past it. A
  // header is selected only if one range spans its full line: the block covers 3 of the 16384
  // columns in row 1, so that row is not selected. Row and column requests carry their index in
  // the first number and -1 in the second.
  const Case cases[] = {
      {"a cell in a block", 2, 3, true, {"sheet-view", "add-cell-selection", 2, 3}, {"sheet-view", "remove-cell-selection", 2, 3}},
      {"a cell beside it", 2, 4, false, {"sheet-view", "add-cell-selection", 2, 4}, {"sheet-view", "remove-cell-selection", 2, 4}},
      {"a whole row's header", 5, -1, true, {"sheet-view", "add-row-selection", 5, -1}, {"sheet-view", "remove-row-selection", 5, -1}},
      {"a row crossed by a block only", 1, -1, false, {"sheet-view", "add-row-selection", 1, -1}, {"sheet-view", "remove-row-selection", 1, -1}},
      {"a whole column's header", -1, 7, true, {"sheet-view", "add-column-selection", 7, -1}, {"sheet-view", "remove-column-selection", 7, -1}},
      {"a column crossed by a block only", -1, 2, false, {"sheet-view", "add-column-selection", 2, -1}, {"sheet-view", "remove-column-selection", 2, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AccessibleNode child = access_node("child", "Child", "sheet-view");
    child.row = c.row, child.column = c.column;
    EXPECT_EQ(access_child_selected(table, child), c.selected);
    // The request names the table's id, not the child's, and is built whether or not the child is
    // already selected.
    EXPECT_EQ(access_selection_request(table, child, true), c.add);
    EXPECT_EQ(access_selection_request(table, child, false), c.remove);
  }
  // A child that is no cell or header is never selected and asks nothing.
  const AccessibleNode other = access_node("other", "Other", "sheet-view");
  EXPECT_FALSE(access_child_selected(table, other));
  EXPECT_FALSE(access_selection_request(table, other, true).has_value());
}

}  // namespace
}  // namespace tabloom::platform
