// The advanced filter's criteria: how one criteria cell tests one list cell.
#pragma once

#include <string_view>
#include <utility>

#include "core/value.h"

namespace tabloom::engine {

// "<>", ">=", "<=", "=", ">", "<" (tested in that order) and the rest of the
// text; "begins" and the whole text without one of them.
std::pair<std::string_view, std::string_view> split_criterion_operator(std::string_view text);

// Whether a list cell (its value and shown text) meets the criterion value
// of a criteria cell.
bool filter_criterion_matches(const core::Value& value, std::string_view display, const core::Value& criterion);

}  // namespace tabloom::engine
