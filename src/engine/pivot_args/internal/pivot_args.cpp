// PivotTable area, field and table argument helpers.
#include "engine/pivot_args/internal/pivot_args.h"

#include <array>
#include <utility>

#include "core/unicode.h"

namespace tabloom::engine {

using core::json::JsonValue;

// The returned view points at a string literal, so it stays valid after the lowercased copy is
// gone.
CommandResult<std::string_view> parse_pivot_area_arg(std::string_view command_id,
                                                     std::optional<std::string_view> area) {
  if (!area) return CommandError::invalid_params(command_id, "missing `area` (rows|columns|values|filters)");
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kSpellings = {{
      {"rows", "rows"},
      {"row", "rows"},
      {"columns", "columns"},
      {"column", "columns"},
      {"cols", "columns"},
      {"values", "values"},
      {"value", "values"},
      {"data", "values"},
      {"filters", "filters"},
      {"filter", "filters"},
  }};
  // The table above must hold lowercase spellings only, since the input is folded before
  // comparing: "Cols" becomes "cols" and gives "columns". Blanks aren't trimmed, so " rows" is
  // refused.
  const std::string lower = core::to_ascii_lower(*area);
  for (const auto& [spelling, canonical] : kSpellings) {
    if (lower == spelling) return canonical;
  }
  return CommandError::invalid_params(command_id, "unknown area `" + lower + "` (rows|columns|values|filters)");
}

// The pointer leads into the table's own vector, so it must not be used after fields are added to
// or removed from that area. A field present in both areas is found in the rows.
CommandResult<model::PivotField*> find_row_or_column_field(std::string_view command_id, model::PivotTable& pivot,
                                                           std::string_view name) {
  for (std::vector<model::PivotField>* area : {&pivot.rows, &pivot.columns}) {
    for (model::PivotField& field : *area) {
      if (core::equals_ascii_ci(field.source_col, name)) return &field;
    }
  }
  return CommandError::invalid_params(command_id, "`" + std::string(name) + "` isn't in the rows or columns area");
}

// Gives null when nothing matches. Only the searched text is trimmed, not the stored names.
const model::PivotCalcField* find_calculated_field(const model::PivotTable& pivot, std::string_view field) {
  const std::string_view trimmed = core::trim_white_space(field);
  for (const model::PivotCalcField& calc : pivot.calculated_fields) {
    if (core::equals_ascii_ci(calc.name, trimmed)) return &calc;
  }
  return nullptr;
}

// The argument's JSON type decides what is compared: the number 12 is tried as an id, the text
// "12" only as a name. Any other type matches nothing.
bool pivot_argument_matches(const JsonValue& argument, const model::PivotTable& pivot) {
  if (argument.is_number()) {
    const core::json::Number& n = argument.as_number();
    // The kind is tested first, so a number held in another form never has its `u` read as an id.
    return n.kind == core::json::Number::Kind::U64 && n.u == pivot.id;
  }
  if (argument.is_string()) return core::equals_ascii_ci(argument.as_string(), pivot.name);
  return false;
}

// A table without a last range contains no cell.
bool pivot_contains_cell(const model::PivotTable& pivot, const core::CellRef& cell) {
  return pivot.last_range && pivot.last_range->contains(cell);
}

std::string pivot_not_found_message(const JsonValue& argument) {
  const std::string shown = argument.is_string() ? argument.as_string() : core::json::to_string(argument);
  return "no PivotTable `" + shown + "`";
}

}  // namespace tabloom::engine
