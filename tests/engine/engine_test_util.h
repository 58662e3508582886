// Small helpers shared by the engine tests: A1 cells and ranges, and JSON
// parameters from text.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "core/addr.h"
#include "core/json.h"

namespace tabloom::engine::test_util {

inline core::CellRef at(std::string_view a1) { return *core::CellRef::parse_a1(a1); }
inline core::RangeRef rng(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

// The JSON text as a value; a text that does not parse fails the test.
inline core::json::JsonValue js(std::string_view text) {
  core::Result<core::json::JsonValue> parsed = core::json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : core::json::JsonValue();
}

}  // namespace tabloom::engine::test_util
