// The frame every PivotTable command stands on: finding the PivotTable a
// command works on, running a change of its definition as one edit that
// validates the source and places the report again, the accepted spellings
// of functions, groupings, show-as modes, layouts and sorts, the field
// look-ups and area operations the field commands share, and the JSON
// shapes of a definition's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"
#include "formula/ast.h"
#include "model/pivot_table.h"

namespace tabloom::pivot {
struct PivotSource;
}  // namespace tabloom::pivot

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;
struct EditContext;

inline constexpr std::string_view kNoSuchPivot = "There's no such PivotTable.";
inline constexpr std::string_view kValuesEntry = "\xCE\xA3 Values";
inline constexpr std::size_t kMaxPivotValueFields = 256;
inline constexpr std::size_t kMaxPivotLabels = 100'000;

struct PivotLocation {
  std::size_t sheet = 0;
  std::size_t index = 0;
};

// The PivotTable named by `pivot` (a name or an id), else the one whose
// report holds `cell` or the active cell on the active sheet. A cell outside
// every report refuses rather than picking another PivotTable.
CommandResult<PivotLocation> resolve_pivot(const Engine& engine, const core::json::JsonValue& args);

// A command's change of a definition (a working copy) given the validated
// source; it neither places the report nor touches cells.
using PivotChange =
    formula::FunctionRef<CommandResult<core::json::JsonValue>(model::PivotTable&, const pivot::PivotSource&)>;

// Resolves the PivotTable, then in one edit: validates its source, runs the
// change, stores the definition and places the report (honouring
// `replace`). An object result gets "range", the placed report.
CommandResult<core::json::JsonValue> run_pivot_edit(Engine& engine, const core::json::JsonValue& args,
                                                    PivotChange change);
// The same on an edit's working copy at a known location. A given source
// (already validated) stands in for the definition's own.
CommandResult<core::json::JsonValue> apply_pivot_edit(EditContext& ctx, PivotLocation at, PivotChange change,
                                                      bool replace, const pivot::PivotSource* given = nullptr);
// Marks the working copy as changed beyond its noted cells: placement made
// its own protection check, and the whole workbook is recalculated.
void mark_pivot_changed(EditContext& ctx);

// A failed placement or validation, its message shown alone.
CommandError pivot_failure(std::string message);

// ---- spellings ----
std::optional<model::PivotFunc> parse_pivot_func(std::string_view text);
std::optional<model::PivotDateGroup> parse_date_group(std::string_view text);
std::optional<model::PivotShowAs> parse_show_as(std::string_view text);
std::string_view pivot_func_name(model::PivotFunc f);
std::string_view date_group_name(model::PivotDateGroup g);
std::string_view show_as_name(model::PivotShowAs s);
std::string_view pivot_layout_name(model::PivotLayout l);
std::string_view pivot_sort_name(model::PivotSort s);
// "Sum of Sales", "Count Numbers of Units".
std::string value_caption(model::PivotFunc f, std::string_view field);

std::optional<std::uint32_t> arg_position(const core::json::JsonValue& args);

// ---- field look-ups and the Values entry ----
bool has_axis_field(const model::PivotTable& pivot, std::string_view name);
// Keeps the Values entry in place when a field enters or leaves its axis.
void shift_values_position(model::PivotTable& pivot, bool on_rows, std::size_t index, bool inserted);
CommandResult<std::string> resolve_source_field(std::string_view command, const pivot::PivotSource& source,
                                                std::string_view name);
CommandResult<std::string> resolve_field_or_calculated(std::string_view command, const model::PivotTable& pivot,
                                                       const pivot::PivotSource& source, std::string_view name);

// ---- areas ----
CommandResult<std::string> parse_pivot_area_arg(std::string_view command, const std::optional<std::string>& text);
CommandStatus place_field_in_area(std::string_view command, model::PivotTable& pivot,
                                  const pivot::PivotSource& source, std::string_view field, std::string_view area,
                                  std::optional<model::PivotFunc> func, const std::optional<std::string>& caption,
                                  std::optional<std::uint32_t> position);
CommandResult<std::string> take_field_from_area(std::string_view command, model::PivotTable& pivot,
                                                std::string_view field, std::string_view area);
std::optional<model::PivotField> take_field_from_axes(model::PivotTable& pivot, std::string_view name);
void insert_axis_field(model::PivotTable& pivot, bool on_rows, model::PivotField field,
                       std::optional<std::uint32_t> position);
std::string unique_value_caption(const model::PivotTable& pivot, std::string_view caption,
                                 std::optional<std::size_t> skip);

// ---- JSON shapes ----
core::json::JsonValue axis_field_json(const model::PivotField& f);
core::json::JsonValue value_field_json(const model::PivotValue& v);
core::json::JsonValue filter_field_json(const model::PivotFilter& f, const model::PivotTable& pivot);
core::json::JsonValue calculated_field_json(const model::PivotCalcField& c);

// ---- sheets the commands add ----
// Inserts a new sheet at `index` (at the end past it), moving the scope of
// sheet-level names at or after it; the index used.
std::size_t insert_pivot_sheet(model::Workbook& workbook, std::size_t index, std::string name);
// After a transaction that inserted a sheet: its saved selection is A1.
void note_inserted_sheet(Engine& engine, std::size_t index);

}  // namespace tabloom::engine
