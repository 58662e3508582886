// Locating the PivotTable a GETPIVOTDATA reference points at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "calc/eval.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::calc {

// (sheet index, PivotTable index) of the first PivotTable, area by area and
// in each sheet's list order, whose last rendered range meets an area of
// the reference; none when no table does.
std::optional<std::pair<std::uint64_t, std::size_t>> find_pivot_at(const model::Workbook& workbook,
                                                                   const Reference& reference);

}  // namespace tabloom::calc
