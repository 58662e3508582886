// What the engine's clipboard holds, for the interface's copy marquee: the
// document and sheet the cells were copied or cut from, and the ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/addr.h"

namespace tabloom::engine {

class Engine;

struct CopiedCells {
  std::uint64_t document = 0;
  std::uint64_t sheet_identity = 0;  // the source sheet's identity (stable across renames and moves)
  // The ranges as they were selected (whole rows or columns stay whole), in selection order.
  std::vector<core::RangeRef> ranges;
  bool cut = false;
};

// None while the clipboard holds nothing copied from a workbook.
std::optional<CopiedCells> copied_cells(const Engine& engine);

}  // namespace tabloom::engine
