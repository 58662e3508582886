// The format painter's apply step: the cell styles of the picked-up source
// range painted over a target range of the active sheet, the source pattern
// repeating, rows a filter hides left alone.
#pragma once

#include <cstdint>

#include "core/addr.h"
#include "engine/command_error.h"

namespace tabloom::engine {

struct EditContext;
struct FormatPainterState;

// Cells of one target range painted at most; the rest is left as it is.
inline constexpr std::uint64_t kMaxPaintedCells = 2'000'000;

// The range painted for an `apply` range: a single cell grows to the size
// of the source (stopping at the sheet's last row and column).
core::RangeRef paint_target(const core::RangeRef& apply, const core::RangeRef& source);

// Paints inside the edit: the styles in force at the source cells of the
// picked-up snapshot are set on the cells of the target range of the active
// sheet, as they are when `same_styles` (the two workbooks' style tables
// agree), else copied into the working workbook's table. The selection
// becomes the target range. Nothing is painted when the snapshot has no
// sheet at the picked-up index.
CommandStatus paint_formats(EditContext& ctx, const FormatPainterState& state, const core::RangeRef& apply,
                            bool same_styles);

}  // namespace tabloom::engine
