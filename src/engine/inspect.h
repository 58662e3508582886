// The JSON forms that the inspection commands return and that other command
// modules share: a cell value, and the descriptions of sheets, tables,
// charts, error bars, defined names and in-cell pictures (objects with their
// keys in byte order).
#pragma once

#include <cstddef>
#include <string_view>

namespace tabloom::core {
class Value;
}  // namespace tabloom::core

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {
struct Workbook;
struct Sheet;
struct Table;
struct Chart;
struct ErrorBars;
struct DefinedName;
struct CellPicture;
}  // namespace tabloom::model

namespace tabloom::engine {

// Empty null, Number a number (null when not finite), Text a string, Bool a
// boolean, Error {"error": text}, Array an array of row arrays. Never fails;
// nested arrays are converted without recursion.
core::json::JsonValue value_to_json(const core::Value& value);

core::json::JsonValue describe_sheet(const model::Workbook& workbook, const model::Sheet& sheet);
core::json::JsonValue describe_table(const model::Table& table);
core::json::JsonValue describe_chart(const model::Chart& chart);
core::json::JsonValue describe_error_bars(std::size_t series, const model::ErrorBars& bars);
core::json::JsonValue describe_defined_name(const model::DefinedName& name);
core::json::JsonValue describe_cell_picture(const model::CellPicture& picture);

// The command-list filter: the id, else the label, ASCII lower-cased,
// contains the search text (already ASCII lower-cased).
bool command_matches_search(std::string_view id, std::string_view label, std::string_view lowered_search);

}  // namespace tabloom::engine
