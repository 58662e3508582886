// automate.runVba: one parameterless Sub of the workbook's preserved VBA
// project planned as literal cell operations, checked against the active
// sheet and applied on a copy of the engine that replaces it in one undo
// step, or not at all.
#pragma once

#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"
#include "engine/unlocked_ranges.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

inline constexpr std::string_view kRunVbaCommand = "automate.runVba";

// Every operation against the sheet, in plan order; the first refusal.
CommandStatus preflight_vba_plan(const model::Workbook& workbook, const model::Sheet& sheet,
                                 const UnlockedEditRanges& unlocked, const VbaPlan& plan);

// automate.runVba {enabled: true, module, procedure}
CommandResult<core::json::JsonValue> run_limited_vba(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
