// The pieces shared by the worksheet-statement readers of the limited VBA
// subset: the target of a statement and the readers of its base forms.
#pragma once

#include <string_view>

#include "core/addr.h"
#include "core/result.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {

// The rectangle a statement works on; `range_anchor`: it began with Range("...").
struct VbaTarget {
  core::RangeRef rect;
  bool range_anchor = false;
};

// `(`, one string literal and `)`, read as an A1 range of the active sheet.
core::Result<core::RangeRef> read_a1_literal_range(StatementCursor& cursor, std::string_view sheet_message,
                                                   std::string_view a1_message);
// `(row, column)` of a Cells call, 1-based in the text.
core::Result<core::CellRef> read_cells_call(StatementCursor& cursor);
core::Result<VbaTarget> parse_vba_target(StatementCursor& cursor);

}  // namespace tabloom::engine
