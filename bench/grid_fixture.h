// The grid painting benchmarks' sheet: 1,000,000 rows by 12 columns with
// number formats, a banded fill, borders, wrapped and turned text, merges
// every 50 rows, a data bar, a colour scale and an expression rule, and a
// frozen first row and column (or, empty, the same sheet without cells).
#pragma once

#include <cstdint>

#include "model/workbook.h"

namespace tabloom::bench {

inline constexpr std::uint32_t kGridFixtureRows = 1000000;

model::Workbook grid_fixture(bool empty);

}  // namespace tabloom::bench
