// Ordered JSON text of the MCP server.
#include "mcp/internal/json_text.h"

namespace tabloom::mcp {

namespace {

// Sorts a copy, so the caller's value keeps its member order while the text does not depend on the
// order in which members were set.
std::string ordered_text(const core::json::JsonValue& value, core::json::Layout layout) {
  core::json::JsonValue copy = value;
  copy.order_keys_deep();
  return core::json::to_string(copy, layout, 2);
}

}  // namespace

std::string compact_json(const core::json::JsonValue& value) {
  return ordered_text(value, core::json::Layout::Compact);
}

std::string pretty_json(const core::json::JsonValue& value) { return ordered_text(value, core::json::Layout::Pretty); }

}  // namespace tabloom::mcp
