// The look a table gives one of its cells (header, banded rows, totals over
// the stored style), for painters outside the engine.
#pragma once

#include <cstdint>
#include <optional>

#include "model/style.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine {

// The style the cell shows through its table; none outside tables.
std::optional<model::Style> table_look_at(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row,
                                          std::uint32_t col);

}  // namespace tabloom::engine
