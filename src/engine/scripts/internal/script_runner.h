// Running a saved native script (automate.runScript): atomically on a copy of
// the engine installed only when every command succeeded, or step by step on
// the engine itself, and the debugger session that pauses between requests.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

inline constexpr std::size_t kMaxWatches = 32;

CommandResult<core::json::JsonValue> run_script(Engine& engine, const core::json::JsonValue& params);

// The request's `watches`: trimmed, 1-128 bytes each, duplicates dropped.
CommandResult<std::vector<std::string>> read_watch_list(const core::json::JsonValue& params);
// One entry per watch, read with cell.get on `engine`.
CommandResult<core::json::JsonValue> evaluate_watches(Engine& engine, const std::vector<std::string>& watches);

}  // namespace tabloom::engine
