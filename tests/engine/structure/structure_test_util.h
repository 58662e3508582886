// Helpers of the structure command tests: running a command and reading its
// result or error as text.
#pragma once

#include <string>
#include <string_view>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"

namespace tabloom::engine::structure_test_util {

// The command's JSON result as compact text, or its error text.
inline std::string run(Engine& engine, std::string_view id, std::string_view params = "{}") {
  core::Result<core::json::JsonValue> r = execute(engine, id, test_util::js(params));
  return r.ok() ? core::json::to_string(r.value()) : r.error();
}

}  // namespace tabloom::engine::structure_test_util
