// Whether text too wide for its cell may run over a neighbouring cell: the
// neighbour shows no value and lies in none of the given ranges (the
// merged areas of the painted block).
#pragma once

#include <cstdint>
#include <span>

#include "core/addr.h"

namespace tabloom::model {
struct Sheet;
}

namespace tabloom::view {

bool cell_free_for_overflow(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column,
                            std::span<const core::RangeRef* const> ranges);
bool cell_free_for_overflow(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column,
                            std::span<const core::RangeRef> ranges);

}  // namespace tabloom::view
