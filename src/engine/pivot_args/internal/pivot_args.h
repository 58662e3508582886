// Argument helpers shared by the PivotTable commands: the area argument,
// finding a row or column field or a calculated field by name, and the
// rules by which a command's `pivot` argument or cell picks a PivotTable.
// Names compare with ASCII letters folded to one case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "model/pivot_table.h"

namespace tabloom::engine {

// "rows", "columns", "values" or "filters" for the accepted spellings
// ("Row", "cols", "Data", "filter" ...); errors name `command_id`.
CommandResult<std::string_view> parse_pivot_area_arg(std::string_view command_id, std::optional<std::string_view> area);
// The first row field, then column field, whose source field is `name`.
CommandResult<model::PivotField*> find_row_or_column_field(std::string_view command_id, model::PivotTable& pivot,
                                                           std::string_view name);
// The calculated field named by the text with blanks around it removed.
const model::PivotCalcField* find_calculated_field(const model::PivotTable& pivot, std::string_view field);
// A whole non-negative number matches the table's id, a text its name.
bool pivot_argument_matches(const core::json::JsonValue& argument, const model::PivotTable& pivot);
// The table was last rendered over the cell.
bool pivot_contains_cell(const model::PivotTable& pivot, const core::CellRef& cell);
// "no PivotTable `…`": a text as written, any other value as its JSON text.
std::string pivot_not_found_message(const core::json::JsonValue& argument);

}  // namespace tabloom::engine
