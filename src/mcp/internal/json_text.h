// The JSON text the MCP server writes: every object's members in ascending
// byte order of their names, at every depth; compact for protocol lines,
// two-space indented for resource and tool texts.
#pragma once

#include <string>

#include "core/json.h"

namespace tabloom::mcp {

std::string compact_json(const core::json::JsonValue& value);
std::string pretty_json(const core::json::JsonValue& value);

}  // namespace tabloom::mcp
