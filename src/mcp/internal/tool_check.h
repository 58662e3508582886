// The check of a tool call's arguments against the tool's input schema:
// the tool exists, required arguments are given, every argument is declared
// and of its type, within its enumeration, its minimum and maximum and its
// least item count, and nested values match their schemas.
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::mcp {

// Success, or one text naming the tool and the first failing argument.
core::Status validate_tool_arguments(std::string_view name, const core::json::JsonValue& arguments);

// The value against a schema, recursively (bounded by the JSON reader's depth).
bool value_matches_schema(const core::json::JsonValue& schema, const core::json::JsonValue& value);

// One type name of the table against a value: "integer" for every number
// with an integral value, as JSON Schema has it (2.0 and 1e3 are; 2.5 is not).
bool json_type_matches(std::string_view type, const core::json::JsonValue& value);

}  // namespace tabloom::mcp
