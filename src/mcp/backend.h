// What the MCP server's tools and resources run on: a back-end answering
// calls made of a method name and JSON parameters, headless (an engine in
// this process) or connected (a running program over its control channel).
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::mcp {

class Backend {
 public:
  virtual ~Backend() = default;
  // The method's JSON result, or a complete English error text.
  virtual core::Result<core::json::JsonValue> call(std::string_view method, core::json::JsonValue params) = 0;
  // A window (and so ui.* methods and screenshots) exists behind the back-end.
  virtual bool has_ui() const = 0;
  // One line naming the back-end.
  virtual std::string describe() const = 0;
};

}  // namespace tabloom::mcp
