// The PivotTable Fields pane without the toolkit: the PivotTable's
// description read into rows and areas, each item's menu as data, and the
// commands that ticks, drops, menus and the bottom row send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct UserMessages;

// The entry standing for the value fields as a group.
inline constexpr std::string_view kPivotValuesEntry = "\xCE\xA3 Values";

struct PivotFieldRow {
  std::string name;
  bool ticked = false;   // placed in at least one area
  bool numeric = false;  // a tick adds it to Values, else to Rows
  std::string samples;   // joined by ", "
};

struct PivotArea {
  std::string_view key;    // filters, columns, rows, values
  std::string_view label;  // English
  std::vector<std::string> items;
};

struct PivotPaneModel {
  std::vector<PivotFieldRow> fields;
  std::vector<PivotArea> areas;  // Filters, Columns, Rows, Values
  bool enable_show_details = true;
};

// The description of `pivot.fields` as the pane shows it; missing or
// mistyped members fall back to their defaults.
PivotPaneModel read_pivot_pane(const core::json::JsonValue& description);

// The pane's model kept for (document, revision, PivotTable): the engine's
// description is asked for once per revision, then each frame draws from
// what is kept.
const PivotPaneModel* pivot_pane_model(AppCommands& commands, const engine::Engine& engine, const std::string& pivot);

// One command a menu entry, a tick, a drop or a button sends.
struct PivotAction {
  std::string label;    // English; empty: a separator
  std::string command;  // empty for a separator
  core::json::JsonValue params;
};
// The item's menu, separators included.
std::vector<PivotAction> pivot_item_menu(const std::string& pivot, std::string_view area, const std::string& item);
// A tick or untick of a field row.
PivotAction pivot_field_toggle(const std::string& pivot, const PivotFieldRow& row, bool ticked);
// A field dropped on an area: from the list (`from` none) it is added there,
// from another area it moves; dropped where it stands, nothing.
std::optional<PivotAction> pivot_drop(const std::string& pivot, const std::string& field,
                                      std::optional<std::string_view> from, std::string_view to);
// Refresh, Calculated Field… and the Report Layout box's entries.
PivotAction pivot_refresh(const std::string& pivot);
PivotAction pivot_calculated_field(const std::string& pivot);
std::vector<PivotAction> pivot_layout_entries(const std::string& pivot);
PivotAction pivot_show_details(const std::string& pivot, bool on);

// Sends the action; a refusal is shown in the message box titled "PivotTable".
core::Result<core::json::JsonValue> run_pivot_action(AppCommands& commands, UserMessages& messages,
                                                     const PivotAction& action);

}  // namespace tabloom::gui
