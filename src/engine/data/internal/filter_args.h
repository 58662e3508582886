// The criterion a Filter Column call describes: kept values, blanks and date
// groups, one or two custom conditions, the top or bottom items, or the
// values above or below the average.
#pragma once

#include <cstddef>
#include <optional>

#include "core/json.h"
#include "engine/command_error.h"
#include "model/autofilter.h"

namespace tabloom::engine {

// Most date groups one values criterion takes.
inline constexpr std::size_t kMaxFilterDateGroups = 10'000;

// None when the call removes the column's criterion (`clear`, or nothing
// that describes one). Errors name data.filterBy.
CommandResult<std::optional<model::FilterCriterion>> read_filter_criterion(const core::json::JsonValue& params);

}  // namespace tabloom::engine
