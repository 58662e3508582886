// The row-, column- and cell-keyed features of one sheet moved with a
// structural edit: line records, merges, conditional-format, validation and
// edit ranges, tables and their column lists, the AutoFilter, cell
// pictures, notes, links, sparklines, the print area, PivotTable reports
// and the anchors of floating objects. The cell store is moved by the edit
// bodies themselves, before these run.
#pragma once

#include <cstdint>
#include <optional>

#include "core/addr.h"
#include "formula/adjust.h"
#include "model/drawing.h"

namespace tabloom::model {
struct Sheet;
struct Table;
}  // namespace tabloom::model

namespace tabloom::engine {

// Inserting: an index at or after `at` moves by count (none past 32 bits);
// deleting: an index inside the deleted lines gives none, a later one moves
// back by count.
std::optional<std::uint32_t> shift_line_index(std::uint32_t at, std::uint32_t count, bool inserting,
                                              std::uint32_t index);
std::optional<core::CellRef> shift_cell_for_lines(bool columns, std::uint32_t at, std::uint32_t count,
                                                  bool inserting, core::CellRef cell);
// A plain range of the edited sheet under the edit; none when it vanishes.
std::optional<core::RangeRef> adjust_range_for_edit(const core::RangeRef& range,
                                                    const formula::RefEdit& edit);
std::optional<core::CellRef> shift_cell_for_edit(const formula::RefEdit& edit, core::CellRef cell);

// The column and row under an object's right and bottom edges and the
// offsets of those edges inside them.
struct ObjectFarCorner {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  float dx = 0.0f;
  float dy = 0.0f;
};
ObjectFarCorner object_far_corner(const model::Sheet& sheet, const model::Anchor& anchor);
// The anchor after lines were inserted or deleted; `sheet` already has its
// line records shifted, `far` was measured before.
model::Anchor shift_anchor_for_lines(const model::Sheet& sheet, const model::Anchor& anchor,
                                     const ObjectFarCorner& far, bool columns, std::uint32_t at,
                                     std::uint32_t count, bool inserting);

// A table's column list kept in step with columns inserted or deleted inside
// its old column span.
void update_table_columns(model::Table& table, const core::RangeRef& old_range, std::uint32_t at,
                          std::uint32_t count, bool inserting);

// Every line- and cell-keyed feature of the sheet for an insertion or
// deletion of whole lines; the cell store is not touched.
void shift_sheet_for_lines(model::Sheet& sheet, bool columns, std::uint32_t at, std::uint32_t count,
                           bool inserting);
// The same for a cell insertion, deletion or move; line records and object
// anchors stay.
void shift_sheet_for_edit(model::Sheet& sheet, const formula::RefEdit& edit);

}  // namespace tabloom::engine
