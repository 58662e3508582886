// The edit bodies of structural commands, run inside the edit transaction:
// whole rows or columns inserted and deleted, blocks of cells inserted and
// deleted with a shift, and whole columns moved. Each moves the cell store,
// then the sheet's features, then every reference of the workbook.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "engine/command_error.h"
#include "engine/edit/internal/edit.h"
#include "formula/adjust.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// (first line, number of lines).
using LineSpan = std::pair<std::uint32_t, std::uint32_t>;

inline constexpr std::uint32_t axis_limit(bool columns) { return columns ? core::kMaxCols : core::kMaxRows; }

// Copies of the record of line at - 1 (not hidden, not collapsed, outline 0)
// are given to the new lines when `copy_neighbour` is set.
EditResult insert_lines_edit(EditContext& ctx, std::uint64_t sheet, bool columns, std::uint32_t at,
                             std::uint32_t count, bool copy_neighbour = true);
// `spans` from the end of the sheet to its start.
EditResult delete_lines_edit(EditContext& ctx, std::uint64_t sheet, bool columns,
                             const std::vector<LineSpan>& spans);
EditResult insert_cells_edit(EditContext& ctx, std::uint64_t sheet, const core::RangeRef& range,
                             bool horizontal);
EditResult delete_cells_edit(EditContext& ctx, std::uint64_t sheet, const core::RangeRef& range,
                             bool horizontal);
// Moves the whole columns at .. at + count - 1 before column `before`;
// `active_row` places the active cell of the new selection.
EditResult move_columns_edit(EditContext& ctx, std::uint64_t sheet, std::uint32_t at, std::uint32_t count,
                             std::uint32_t before, std::uint32_t active_row);

// The refusal when a table would be cut by a shift of cells; success for
// edits that are not cell insertions or deletions.
CommandStatus check_table_shift(const model::Sheet& sheet, const formula::RefEdit& edit);
// On a protected sheet: whether a stored cell of `range` has a locked style.
bool range_has_locked_cell(const model::Workbook& workbook, const model::Sheet& sheet,
                           const core::RangeRef& range);
// On a protected sheet: whether the lines or a stored cell in them are locked
// (a line without record counts as locked, as style 0 is).
bool lines_locked(const model::Workbook& workbook, const model::Sheet& sheet, bool columns, std::uint32_t at,
                  std::uint32_t count);

}  // namespace tabloom::engine
