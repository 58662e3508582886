// The steps of a native script: command steps, Stop steps, bounded Repeat
// blocks and If steps, their checks, their flattening into plain commands and
// the If test read from the workbook the script is changing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/saturating.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

inline constexpr std::uint64_t kMaxScriptSteps = 10'000;
inline constexpr std::uint64_t kMaxExpandedCommands = 10'000;
inline constexpr std::uint64_t kMaxRepeatCount = 1'000;

struct RepeatBlock {
  std::uint64_t count = 0;
  std::vector<core::json::JsonValue> commands;
};

struct IfStep {
  std::string cell;  // as written in the step
  std::string op;
  std::optional<core::json::JsonValue> value;  // a present null counts as present
  std::vector<core::json::JsonValue> then_commands;
  std::vector<core::json::JsonValue> else_commands;
};

struct IfOutcome {
  bool taken = false;
  std::vector<core::json::JsonValue> commands;
};

// The step's `breakpoint` member is the JSON value true.
bool step_has_breakpoint(const core::json::JsonValue& step);

CommandResult<bool> is_stop_step(const core::json::JsonValue& step, std::string_view command);
CommandResult<std::optional<IfStep>> parse_if_step(const core::json::JsonValue& step, std::string_view command);
CommandResult<std::vector<core::json::JsonValue>> parse_if_branch(const core::json::JsonValue* branch,
                                                                  std::string_view branch_name,
                                                                  std::string_view command);
CommandResult<std::optional<RepeatBlock>> parse_repeat_block(const core::json::JsonValue& step,
                                                             std::string_view command);
// A Repeat block as its body repeated, a Stop step as nothing, any other step as itself.
CommandResult<std::vector<core::json::JsonValue>> expand_script_step(const core::json::JsonValue& step,
                                                                     std::string_view command);
// Reads the test cell through `cell.get` on `engine`, so earlier commands of the run are seen.
CommandResult<std::optional<IfOutcome>> evaluate_if_test(Engine& engine, const core::json::JsonValue& step,
                                                         std::string_view command);
bool if_test_holds(const core::json::JsonValue& cell_value, std::string_view op,
                   const std::optional<core::json::JsonValue>& test_value);
bool if_values_equal(const core::json::JsonValue& a, const core::json::JsonValue& b);

// A JSON number written as a whole number (no fraction, no exponent).
bool is_json_integer(const core::json::JsonValue& value);

}  // namespace tabloom::engine
