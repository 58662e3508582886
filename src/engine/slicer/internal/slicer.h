// Slicers: the items a slicer lists (the distinct shown texts of its table
// column), how its selection filters the table through the sheet's
// AutoFilter, the slicer a command targets, and the command handlers (the
// table is in slicer/slicer_table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
struct Slicer;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;
struct EditContext;

inline constexpr double kDefaultSlicerWidth = 168.0;
inline constexpr double kDefaultSlicerHeight = 200.0;
inline constexpr double kMinSlicerSize = 60.0;
inline constexpr double kMaxSlicerSize = 10000.0;
inline constexpr std::uint32_t kMaxSlicerColumns = 10;

// The texts the column's data cells show (formula text on a sheet showing
// formulas), top to bottom, empty ones skipped, each kept at its first
// appearance (case-sensitive). The table is looked up on the sheet by exact
// name, else in the whole workbook; the column ignoring ASCII case. No
// table, column or data rows: no items.
std::vector<std::string> slicer_values(const model::Workbook& workbook, std::uint64_t sheet,
                                       std::string_view table, std::string_view column);
// The items of the slicer, in slicer_values order.
std::vector<std::string> slicer_items(const model::Workbook& workbook, std::uint64_t sheet,
                                      const model::Slicer& slicer);

// An item as the slicer shows it: selected when the slicer has no selection
// list, else when the list holds the text ignoring ASCII case.
struct SlicerItem {
  std::string text;
  bool selected = true;
  bool operator==(const SlicerItem&) const = default;
};
bool slicer_selection_has(const std::vector<std::string>& selection, std::string_view item);
SlicerItem slicer_item_state(const model::Slicer& slicer, std::string item);
// The items of the slicer with their selected state, in slicer_items order.
std::vector<SlicerItem> slicer_item_states(const model::Workbook& workbook, std::uint64_t sheet,
                                           const model::Slicer& slicer);

// Writes the slicer's selection into the AutoFilter of its table's sheet
// (created over the table's range when missing) as a values criterion on
// its column, replacing that column's criteria, and re-applies the filter.
// Nothing happens when the slicer, its table or its column is missing.
void apply_slicer_filter(EditContext& context, std::uint64_t sheet, std::uint32_t slicer_id);

// (position in the active sheet's slicer list, id) of the `slicer` id, else
// of the sheet's last slicer; "no slicer on this sheet" when none.
CommandResult<std::pair<std::size_t, std::uint32_t>> resolve_slicer(const Engine& engine,
                                                                    const core::json::JsonValue& params);

// ---- handlers ----
// insert.slicer, table.insertSlicer -> {"slicer": id}.
CommandResult<core::json::JsonValue> insert_slicer(Engine& engine, const core::json::JsonValue& params);
// slicer.toggle -> null.
CommandResult<core::json::JsonValue> toggle_slicer_value(Engine& engine, const core::json::JsonValue& params);
// slicer.selectAll, slicer.clear -> null.
CommandResult<core::json::JsonValue> clear_slicer(Engine& engine, const core::json::JsonValue& params);
// slicer.delete -> null.
CommandResult<core::json::JsonValue> delete_slicer(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
