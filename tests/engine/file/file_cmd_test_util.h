// Helpers of the file and workbook-extra command tests: a command's compact
// result or error text, and typing into a cell through the executor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"

namespace tabloom::engine::file_test_util {

// The command's compact JSON result, or its error text.
inline std::string run(Engine& engine, std::string_view id,
                       const core::json::JsonValue& params = core::json::JsonValue::object()) {
  core::Result<core::json::JsonValue> r = execute(engine, id, params);
  return r.ok() ? core::json::to_string(r.value()) : r.error();
}

inline void type_into(Engine& engine, std::string_view cell, std::string_view input) {
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("cell", core::json::JsonValue(cell));
  params.set("input", core::json::JsonValue(input));
  ASSERT_TRUE(execute(engine, "cell.set", params).ok()) << cell;
}

}  // namespace tabloom::engine::file_test_util
