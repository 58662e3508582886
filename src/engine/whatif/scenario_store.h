// The workbook's scenarios: named sets of values for up to 32 changing cells
// of one sheet, kept as compact JSON in the hidden workbook-level name
// `_zq_scenarios` (a chain of string literals), so that every file format
// that keeps defined names keeps them too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/value.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

inline constexpr std::string_view kScenarioStoreName = "_zq_scenarios";
inline constexpr std::size_t kMaxScenarios = 1000;
inline constexpr std::size_t kMaxScenarioCells = 32;
// The stored JSON text is refused past this many bytes, on reading and writing.
inline constexpr std::size_t kMaxScenarioStoreBytes = 16u << 20;

struct Scenario {
  std::string name;
  std::string sheet;
  std::string changing;  // "B2,B3,D7"
  std::vector<core::json::JsonValue> values;
  std::string comment;
};

struct ScenarioList {
  std::vector<Scenario> scenarios;
  // A stored list exists but could not be read; it is shown as empty and
  // must not be overwritten.
  bool damaged = false;
};

ScenarioList load_scenarios(const model::Workbook& workbook);
// Replaces the stored list (an empty list leaves no name); fails with a
// message, changing nothing, when the list cannot be stored.
core::Status save_scenarios(model::Workbook& workbook, const std::vector<Scenario>& scenarios);

// The stored form of a cell's value, by type: Empty null, Number a number,
// Text a string, Bool a boolean, Error {"error": "#N/A"}; an array's first
// element.
core::json::JsonValue scenario_value_of(const core::Value& value);
// The value a stored item stands for, by the same types: a string is text
// whatever it holds (never a formula or a number); null and the empty
// string are Empty; other arrays and objects become their JSON text.
core::Value scenario_cell_value(const core::json::JsonValue& stored);

// {changing, comment, name, sheet, values}.
core::json::JsonValue scenario_to_json(const Scenario& scenario);

// The characters of the string literals of a formula text, concatenated.
std::string literal_text(std::string_view formula);

}  // namespace tabloom::engine
