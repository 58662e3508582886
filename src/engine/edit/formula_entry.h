// The check cell entry makes of a typed formula, for callers that evaluate
// a formula without storing it (the command line's eval).
#pragma once

#include <string>
#include <string_view>

#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// The formula (with its leading "=") as cell entry takes the typed text:
// with the closing parentheses entry supplies to a formula that lacks them.
// Fails as entry fails: "There's a problem with this formula: " and the
// parser's message about the text as typed when it does not parse even so,
// and "{name} has too few|many arguments. Use {signature}" for a call of a
// worksheet function with a number of arguments it refuses.
CommandResult<std::string> formula_as_entered(const model::Workbook& workbook, std::string_view text);

}  // namespace tabloom::engine
