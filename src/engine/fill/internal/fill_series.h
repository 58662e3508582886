// The Series dialog's body: each row or column of a range stepped from its
// first number by a linear, growth or calendar step, up to a stop value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/addr.h"
#include "engine/command_error.h"

namespace tabloom::engine {

struct EditContext;

// At most this many cells are written by one series fill.
inline constexpr std::uint64_t kMaxSeriesCells = 5'000'000;

// Fills every line of the range whose first cell holds a number; lines run
// along rows when `by_rows`, else down columns. Types "growth" and "date"
// (units "day", "weekday", "month", "year"); any other type is linear.
// A sheet index without a sheet changes nothing.
CommandStatus fill_series(EditContext& ctx, std::uint64_t sheet, const core::RangeRef& range, bool by_rows,
                          std::string_view type, double step, std::optional<double> stop,
                          std::string_view date_unit);

}  // namespace tabloom::engine
