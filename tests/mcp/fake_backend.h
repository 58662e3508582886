// A back-end for the tests of the server and the tools: it records every
// call and answers from a table of replies by method (or by the command of
// engine.execute), an empty object by default.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "mcp/backend.h"

namespace tabloom::mcp::test {

// A JSON text the test knows to be valid, as a value.
inline core::json::JsonValue json(std::string_view text) { return core::json::parse(text).value(); }

class FakeBackend final : public Backend {
 public:
  struct Call {
    std::string method;
    core::json::JsonValue params;
  };

  core::Result<core::json::JsonValue> call(std::string_view method, core::json::JsonValue params) override {
    std::string key(method);
    if (method == "engine.execute" && params.is_object() && params.find("command") != nullptr) {
      key = params.find("command")->as_string();
    }
    calls.push_back({std::string(method), std::move(params)});
    const auto error = errors.find(key);
    if (error != errors.end()) return core::make_error(error->second);
    const auto found = replies.find(key);
    return found != replies.end() ? found->second : core::json::JsonValue::object();
  }
  bool has_ui() const override { return ui; }
  std::string describe() const override { return "fake back-end"; }

  std::vector<Call> calls;
  std::map<std::string, core::json::JsonValue> replies;  // by method or command id
  std::map<std::string, std::string> errors;             // by method or command id
  bool ui = false;
};

}  // namespace tabloom::mcp::test
