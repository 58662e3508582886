// What the desktop program tells assistive technology (screen readers,
// magnifiers) about its window: each drawn frame's list of accessible nodes,
// each with a stable identity, a role, a name, a rectangle and a few states,
// and the announcements the frame made. The bridge to the desktop's
// accessibility bus lives in one source file; nothing of its libraries
// reaches this header. Without a bus the bridge is never started and the
// program runs as it would without it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tabloom::platform {

enum class AccessRole : std::uint8_t {
  Panel,
  Label,
  Button,
  ToggleButton,
  CheckBox,
  PageTabList,
  PageTab,
  Menu,
  MenuItem,
  CheckMenuItem,
  List,
  ListItem,
  ToolTip,
  Text,
  Dialog,
  Table,
  RadioButton,
  SpinButton,  // a number one drags or types (its text is the number shown)
  Slider,      // a grab one drags along a track (its text is the value shown)
};

// The states an assistive tool is told about. `checkable` and `expandable`
// say whether `checked` and `expanded` mean anything for the node.
struct AccessStates {
  bool selected = false;
  bool focused = false;
  bool checked = false;
  bool enabled = true;
  bool expanded = false;
  bool checkable = false;
  bool expandable = false;
  bool operator==(const AccessStates&) const = default;
};

// A block of a table's cells, first to last row and column, both included.
struct AccessRange {
  std::int32_t first_row = 0, first_column = 0, last_row = 0, last_column = 0;
  bool contains(std::int32_t row, std::int32_t column) const {
    return row >= first_row && row <= last_row && column >= first_column && column <= last_column;
  }
  bool operator==(const AccessRange&) const = default;
};

class AccessCellSource;

// One node. `parent` is the identity of a node earlier in the same frame,
// or empty for a child of the window. Rectangles are in window points from
// the window's top-left corner.
struct AccessibleNode {
  std::string id;
  std::string parent;
  AccessRole role = AccessRole::Label;
  std::string name;
  float x = 0, y = 0, w = 0, h = 0;
  AccessStates states;
  // The text a reader reads character by character (a cell's shown value);
  // a label or text node without one reads its name.
  std::optional<std::string> text;
  // The one thing a reader can ask the node to do ("click"); none when empty.
  std::string action;
  // A table's extent, and a cell's place in its table (zero-based) with
  // the rows and columns it covers. A column header has a column and row
  // -1, a row header a row and column -1.
  std::int32_t table_rows = 0, table_columns = 0;
  std::int32_t row = -1, column = -1;
  std::int32_t row_span = 1, column_span = 1;
  // A table's selected blocks, and what it says of cells without nodes.
  std::vector<AccessRange> selection;
  std::shared_ptr<const AccessCellSource> cells;
  bool operator==(const AccessibleNode&) const = default;
};

// What a table tells of a cell that has no node in the frame (scrolled
// away, or blank): asked on the bridge's thread, so it reads only what it
// holds (a snapshot that nothing writes).
class AccessCellSource {
 public:
  virtual ~AccessCellSource() = default;
  // The node of the cell at (row, column), or of the merged cell covering
  // it: identity, name, text, place and spans, and no rectangle; none
  // outside the table.
  virtual std::optional<AccessibleNode> cell_at(std::int32_t row, std::int32_t column) const = 0;
};

// A table's selection as a reader asks for it: a cell is selected when a
// selected block holds it; a row (column) when a block spans the whole
// width (height) of the table across it.
bool access_cell_selected(const AccessibleNode& table, std::int32_t row, std::int32_t column);
bool access_row_selected(const AccessibleNode& table, std::int32_t row);
bool access_column_selected(const AccessibleNode& table, std::int32_t column);
// The whole rows (columns) selected, ascending, at most `limit` of them.
std::vector<std::int32_t> access_selected_rows(const AccessibleNode& table, std::size_t limit);
std::vector<std::int32_t> access_selected_columns(const AccessibleNode& table, std::size_t limit);

// What a node answers besides its place, name and states. A table also
// answers for the selection of its children (cells and headers).
enum AccessInterface : std::uint8_t {
  kAccessAction = 1,
  kAccessText = 2,
  kAccessTable = 4,
  kAccessTableCell = 8,
  kAccessSelection = 16,
};
std::uint8_t interfaces_of(const AccessibleNode& node);

struct AccessibleFrame {
  std::string window_name;
  float window_x = 0, window_y = 0;  // the window's top-left on the screen
  bool window_active = false;        // the window has the keyboard
  std::vector<AccessibleNode> nodes;
  // Said once, in the order made (a notice, a chosen sheet ...).
  std::vector<std::string> announcements;
};

// What changed between two frames, for the events a bridge sends (a node's
// text changing is `Retexted`). Removed
// nodes come first, then added ones in the new frame's order, then the
// changes of nodes in both. A node whose parent changed is removed and
// added again; `Reordered` names a parent (empty: the window) whose
// remaining children stand in another order. A frame equal to the one
// before gives no change.
enum class AccessState : std::uint8_t { Selected, Focused, Checked, Enabled, Expanded };
struct AccessChange {
  enum class Kind : std::uint8_t { Added, Removed, Renamed, Moved, State, Reordered, Window, Retexted, Selection };
  Kind kind = Kind::Added;
  std::string id;
  AccessState state = AccessState::Selected;  // Kind::State
  bool value = false;                         // Kind::State: the new value
  bool operator==(const AccessChange&) const = default;
};
std::vector<AccessChange> diff_accessible_frames(const AccessibleFrame& before, const AccessibleFrame& after);
// The changes of one node between two of its versions (the same identity):
// Renamed, Retexted (the text its text interface reads, its name when it has
// no text of its own), Moved, State, and Selection (a table's selected blocks).
void diff_accessible_node(const AccessibleNode& before, const AccessibleNode& after, std::vector<AccessChange>& out);

// The nodes with duplicate identities or parents that are not earlier nodes
// are dropped (the first of a duplicate stays), so a bridge may rely on a
// tree. Returns how many were dropped.
std::size_t make_accessible_tree(AccessibleFrame& frame);

// The desktop side. `publish` hands a frame over and returns at once: the
// bus is served on a thread of the bridge's own, and a frame equal to the
// last one handed over is dropped there without work.
// A reader asked a node (by identity) to do its action.
// A table's selection is asked for as "add-row-selection",
// "remove-row-selection", "add-column-selection" or
// "remove-column-selection" with the row's or column's index, as
// "add-cell-selection" or "remove-cell-selection" with the cell's row as
// the index and its column, or as "clear-selection" or "select-all".
struct AccessRequest {
  std::string id;
  std::string action;
  std::int32_t index = -1;
  std::int32_t column = -1;
  bool operator==(const AccessRequest&) const = default;
};

// A table's child as its selection holds it: a cell when a selected block
// holds it, a column (row) header when its whole column (row) is selected.
bool access_child_selected(const AccessibleNode& table, const AccessibleNode& child);
// The request that adds the child to the table's selection (or takes it
// out): a cell's, a row's or a column's; none for any other child.
std::optional<AccessRequest> access_selection_request(const AccessibleNode& table, const AccessibleNode& child,
                                                      bool add);

class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;
  virtual void publish(AccessibleFrame frame) = 0;
  // The requests readers made since the last call, oldest first. They are
  // taken on the frame thread, which acts on them as on its own input.
  virtual std::vector<AccessRequest> take_requests() = 0;
  // "starting", "connected", "unavailable: ..." (the bus went away or
  // refused the program), for the control channel.
  virtual std::string status() const = 0;
  // Frames that reached the bus and the events sent for them, for tests.
  virtual std::uint64_t frames_applied() const = 0;
  virtual std::uint64_t events_sent() const = 0;
  // Rectangle changes told, and how many times the bridge reached the bus.
  virtual std::uint64_t bounds_told() const = 0;
  virtual std::uint64_t connections() const = 0;
};

// Whether an accessibility bus can be asked for: its address or a session
// bus is named in the environment and the bridge is not switched off
// (NO_AT_BRIDGE=1).
bool accessibility_bus_named();
// The bridge to the desktop's accessibility bus under the application name;
// none when no bus is named. Connecting happens on the bridge's thread.
// `wake` is called (from that thread) when a reader's request waits, so an
// idle window draws a frame and takes it.
std::unique_ptr<AccessibilityBridge> start_accessibility_bridge(const std::string& application_name,
                                                                std::function<void()> wake = {});

}  // namespace tabloom::platform
