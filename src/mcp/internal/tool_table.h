// The table of MCP tools: name, title, description, the JSON Schema of the
// arguments and the annotation hints of each of the 21 tools, and the schema
// builders the table is written with.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace tabloom::mcp {

using core::json::JsonValue;

// The 21 tools in table order, each an object {annotations, description,
// inputSchema, name, title}. Fixed data: the same for every back-end.
std::vector<JsonValue> build_tool_list();

// The tool's entry, or null for a name not in the table (exact match).
const JsonValue* find_tool(const std::vector<JsonValue>& tools, std::string_view name);

JsonValue make_tool(std::string_view name, std::string_view title, std::string_view description,
                    JsonValue input_schema, bool read_only);

JsonValue string_schema(std::string_view description);
JsonValue boolean_schema(std::string_view description);
JsonValue enum_schema(std::string_view description, const std::vector<std::string_view>& values);
JsonValue nonnegative_integer_schema(std::string_view description);
JsonValue command_params_schema();
// {type: object, properties, additionalProperties: false, required (when any)}.
JsonValue object_schema(std::vector<std::pair<std::string_view, JsonValue>> properties,
                        const std::vector<std::string_view>& required);
JsonValue empty_object_schema();

}  // namespace tabloom::mcp
