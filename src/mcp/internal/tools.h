// Running one MCP tool on a back-end: the mapping of the 21 tools onto
// back-end calls, and the tool result sent back to the client.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "mcp/backend.h"

namespace tabloom::mcp {

// What a request for the window tells in headless mode: the programs this
// project installs, and how to connect them.
inline constexpr std::string_view kNoUiHint =
    "no UI in headless mode: start the desktop program with `yxo-sheets --control 7979` and run the MCP "
    "server with `yxo-sheets-cli mcp --connect 7979`";

struct ToolResult {
  std::string text;
  bool is_error = false;
};

ToolResult text_result(std::string text);
ToolResult error_result(std::string text);
// The value as two-space indented JSON with members in key order.
ToolResult json_result(const core::json::JsonValue& value);
// {content: [{text, type: "text"}], isError}.
core::json::JsonValue tool_result(const ToolResult& result);

// Runs the tool (its arguments already checked); a failure becomes an error
// result "{name}: {error}". Never fails.
ToolResult mcp_call_tool(Backend& backend, std::string_view name, const core::json::JsonValue& arguments);
// The tool's value or its error text.
core::Result<core::json::JsonValue> call_tool(Backend& backend, std::string_view name,
                                              const core::json::JsonValue& arguments);

// engine.execute of the command with the parameters.
core::Result<core::json::JsonValue> execute_via_backend(Backend& backend, std::string_view command,
                                                        core::json::JsonValue params);
// A new object holding the listed members that the arguments give.
// A command listing as this platform shows it: shortcuts read Ctrl+, never
// Cmd+, and the Mac's own shortcuts are left out.
core::json::JsonValue commands_as_shown(core::json::JsonValue listing);
core::json::JsonValue pick_arguments(const core::json::JsonValue& arguments, const std::vector<std::string_view>& keys);

}  // namespace tabloom::mcp
