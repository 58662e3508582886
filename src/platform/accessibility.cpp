// Telling two frames' accessible nodes apart, keeping a frame a tree, and
// whether a bus is named at all.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/accessibility.h"

namespace tabloom::platform {

namespace {

using Index = std::unordered_map<std::string_view, const AccessibleNode*>;

// The keys view the ids stored in the frame and the values point at its nodes, so the frame must
// stay alive and unchanged while the index is used. For a repeated id, emplace keeps the first
// node.
Index index_of(const AccessibleFrame& frame) {
  Index out;
  out.reserve(frame.nodes.size());
  for (const AccessibleNode& n : frame.nodes) out.emplace(n.id, &n);
  return out;
}

void state_changes(std::vector<AccessChange>& out, const AccessibleNode& a, const AccessibleNode& b) {
  auto one = [&](bool was, bool now, AccessState s) {
    if (was != now) out.push_back(AccessChange{AccessChange::Kind::State, b.id, s, now});
  };
  one(a.states.selected, b.states.selected, AccessState::Selected);
  one(a.states.focused, b.states.focused, AccessState::Focused);
  one(a.states.checked, b.states.checked, AccessState::Checked);
  one(a.states.enabled, b.states.enabled, AccessState::Enabled);
  one(a.states.expanded, b.states.expanded, AccessState::Expanded);
}

// A variable set to an empty string counts as not set.
bool named_in_environment(const char* variable) {
  const char* v = std::getenv(variable);
  return v != nullptr && *v != '\0';
}

}  // namespace

// A childless-of-action table of 10 rows and 5 columns gives 4 | 16 = 20; a clickable cell with
// text at (0, 0) gives 1 | 2 | 8 = 11. The diff treats a change of this set as a new node, and the
// bridge picks the object's type by it.
std::uint8_t interfaces_of(const AccessibleNode& n) {
  std::uint8_t out = 0;
  if (!n.action.empty()) out |= kAccessAction;
  if (n.text || n.role == AccessRole::Label || n.role == AccessRole::Text || n.role == AccessRole::ToolTip)
    out |= kAccessText;
  if (n.table_rows > 0 && n.table_columns > 0) out |= kAccessTable;
  if (n.row >= 0 && n.column >= 0) out |= kAccessTableCell;
  if ((out & kAccessTable) != 0) out |= kAccessSelection;
  return out;
}

bool access_cell_selected(const AccessibleNode& table, std::int32_t row, std::int32_t column) {
  return std::any_of(table.selection.begin(), table.selection.end(),
                     [&](const AccessRange& r) { return r.contains(row, column); });
}

namespace {

// The lines that blocks spanning the whole table across them cover.
std::vector<std::int32_t> whole_lines(const AccessibleNode& table, bool rows, std::size_t limit) {
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;
  for (const AccessRange& r : table.selection) {
    const bool whole = rows ? r.first_column <= 0 && r.last_column >= table.table_columns - 1
                            : r.first_row <= 0 && r.last_row >= table.table_rows - 1;
    if (whole) spans.emplace_back(rows ? r.first_row : r.first_column, rows ? r.last_row : r.last_column);
  }
  // Sorted by first line, overlapping spans need just one running mark to give an ascending list
  // without repeats: rows 2-4 and 3-6 list 2, 3, 4, then resume at max(3, 5) and list 5, 6.
  std::sort(spans.begin(), spans.end());
  std::vector<std::int32_t> out;
  std::int32_t next = -1;  // the first line not yet listed
  for (const auto& [first, last] : spans) {
    for (std::int32_t i = std::max(first, next); i <= last && out.size() < limit; ++i) out.push_back(i);
    // The maximum keeps the mark from moving back for a span inside an earlier one: after 0-9, a
    // span 2-3 leaves it at 10.
    next = std::max(next, last + 1);
  }
  return out;
}

}  // namespace

// One block alone must reach from the first column to the last; two blocks that cover the row only
// together do not select it.
bool access_row_selected(const AccessibleNode& table, std::int32_t row) {
  return std::any_of(table.selection.begin(), table.selection.end(), [&](const AccessRange& r) {
    return row >= r.first_row && row <= r.last_row && r.first_column <= 0 && r.last_column >= table.table_columns - 1;
  });
}

bool access_column_selected(const AccessibleNode& table, std::int32_t column) {
  return std::any_of(table.selection.begin(), table.selection.end(), [&](const AccessRange& r) {
    return column >= r.first_column && column <= r.last_column && r.first_row <= 0 && r.last_row >= table.table_rows - 1;
  });
}

std::vector<std::int32_t> access_selected_rows(const AccessibleNode& table, std::size_t limit) {
  return whole_lines(table, true, limit);
}

std::vector<std::int32_t> access_selected_columns(const AccessibleNode& table, std::size_t limit) {
  return whole_lines(table, false, limit);
}

bool access_child_selected(const AccessibleNode& table, const AccessibleNode& child) {
  // Cells are tested first because a cell also has a row of zero or more and would otherwise be
  // judged as a row header.
  if (child.row >= 0 && child.column >= 0) {
    // A merged cell is selected when a selected block holds its corner.
    return access_cell_selected(table, child.row, child.column);
  }
  if (child.row >= 0) return access_row_selected(table, child.row);
  if (child.column >= 0) return access_column_selected(table, child.column);
  return false;
}

std::optional<AccessRequest> access_selection_request(const AccessibleNode& table, const AccessibleNode& child,
                                                      bool add) {
  const std::string verb = add ? "add-" : "remove-";
  if (child.row >= 0 && child.column >= 0)
    return AccessRequest{table.id, verb + "cell-selection", child.row, child.column};
  if (child.row >= 0) return AccessRequest{table.id, verb + "row-selection", child.row, -1};
  // A column travels in the request's index, not its column field: removing the header of column 3
  // gives "remove-column-selection" with index 3 and column -1.
  if (child.column >= 0) return AccessRequest{table.id, verb + "column-selection", child.column, -1};
  return std::nullopt;
}

bool accessibility_bus_named() {
  // Only the exact value "1" switches the bridge off, and it wins over any bus address.
  if (const char* off = std::getenv("NO_AT_BRIDGE"); off != nullptr && std::string_view(off) == "1") return false;
  return named_in_environment("AT_SPI_BUS_ADDRESS") || named_in_environment("DBUS_SESSION_BUS_ADDRESS");
}

// Both frames need unique ids, which apply_frame ensures by running make_accessible_tree first.
// The changes hold their own copies of the ids, so the result may outlive the frames.
std::vector<AccessChange> diff_accessible_frames(const AccessibleFrame& before, const AccessibleFrame& after) {
  std::vector<AccessChange> out;
  const Index old_nodes = index_of(before);
  const Index new_nodes = index_of(after);
  // A node stays when it is in both frames under the same parent and role,
  // answering the same interfaces (a reader learns those once per object).
  auto stays = [&](const AccessibleNode& n, const Index& other) {
    // The test is symmetric, so a node that keeps its id but gains an action, say, fails it from
    // both sides and is reported as Removed and as Added.
    const auto it = other.find(n.id);
    return it != other.end() && it->second->parent == n.parent && it->second->role == n.role &&
           interfaces_of(*it->second) == interfaces_of(n);
  };
  if (before.window_name != after.window_name || before.window_active != after.window_active ||
      before.window_x != after.window_x || before.window_y != after.window_y) {
    out.push_back(AccessChange{AccessChange::Kind::Window, {}, {}, false});
  }
  for (const AccessibleNode& n : before.nodes)
    if (!stays(n, new_nodes)) out.push_back(AccessChange{AccessChange::Kind::Removed, n.id, {}, false});
  for (const AccessibleNode& n : after.nodes)
    if (!stays(n, old_nodes)) out.push_back(AccessChange{AccessChange::Kind::Added, n.id, {}, false});
  // The order of the remaining children of each parent, before and after.
  std::unordered_map<std::string_view, std::vector<std::string_view>> old_order, new_order;
  // Only staying nodes are listed, so insertions and removals are not taken for reordering:
  // children a, b, c becoming a, x, c compare as a, c both times, while b, x, a compares a, b with
  // b, a.
  for (const AccessibleNode& n : before.nodes)
    if (stays(n, new_nodes)) old_order[n.parent].push_back(n.id);
  for (const AccessibleNode& n : after.nodes)
    if (stays(n, old_nodes)) new_order[n.parent].push_back(n.id);
  // Each parent once, in the order the new frame first names it.
  std::unordered_set<std::string_view> checked;
  for (const AccessibleNode& n : after.nodes) {
    // A parent without an entry in new_order has only added children, so there is no earlier order
    // to compare.
    if (!checked.insert(n.parent).second || new_order.count(n.parent) == 0) continue;
    if (old_order[n.parent] != new_order[n.parent])
      out.push_back(AccessChange{AccessChange::Kind::Reordered, n.parent, {}, false});
  }
  for (const AccessibleNode& b : after.nodes) {
    if (stays(b, old_nodes)) diff_accessible_node(*old_nodes.at(b.id), b, out);
  }
  return out;
}

void diff_accessible_node(const AccessibleNode& a, const AccessibleNode& b, std::vector<AccessChange>& out) {
  if (a.name != b.name) out.push_back(AccessChange{AccessChange::Kind::Renamed, b.id, {}, false});
  // A label or a button reads its name as its text: a new name is new text too.
  const bool reads_text = (interfaces_of(b) & kAccessText) != 0;
  // A label without text renamed from "Sum" to "Total" gives Renamed and Retexted. Gaining or
  // losing a text of its own counts as Retexted even if the words match the name.
  if (a.text != b.text || (reads_text && !b.text && !a.text && a.name != b.name))
    out.push_back(AccessChange{AccessChange::Kind::Retexted, b.id, {}, false});
  if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h)
    out.push_back(AccessChange{AccessChange::Kind::Moved, b.id, {}, false});
  state_changes(out, a, b);
  if (a.selection != b.selection) out.push_back(AccessChange{AccessChange::Kind::Selection, b.id, {}, false});
}

// One forward pass suffices because parents must come first. Dropping a node also drops its
// descendants: with a, b under an unknown x, and c under b, only a stays and 2 is returned.
std::size_t make_accessible_tree(AccessibleFrame& frame) {
  // The set owns copies of the ids, since views into nodes that are then moved could dangle.
  std::unordered_set<std::string> seen;
  seen.reserve(frame.nodes.size());
  std::vector<AccessibleNode> kept;
  kept.reserve(frame.nodes.size());
  for (AccessibleNode& n : frame.nodes) {
    if (n.id.empty() || seen.count(n.id) != 0) continue;
    if (!n.parent.empty() && seen.count(n.parent) == 0) continue;
    // The id must be recorded before the move below empties the node.
    seen.insert(n.id);
    kept.push_back(std::move(n));
  }
  const std::size_t dropped = frame.nodes.size() - kept.size();
  frame.nodes = std::move(kept);
  return dropped;
}

}  // namespace tabloom::platform
