// Merge & Center, Merge Across, Merge Cells and Unmerge Cells: the sheet's
// list of merged areas, the emptied cells under them, and the spills that a
// merged area blocks or releases.
#include <algorithm>
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/format_handlers.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

// Changes the merged areas of the target ranges inside one edit. merge_command settles the mode
// first, since a repeated Center turns into Unmerge, and then merge_edit drops the merges that
// touch a range, records the new ones and empties the cells they cover. Once the ranges are done,
// formulas whose spill may now be blocked or freed are noted as changed. Centring follows as a
// restyle in the same edit, and just for a Center that really merged.
enum class MergeMode : std::uint8_t { Center, Across, Cells, Unmerge };

// Larger merged areas are recorded without emptying their cells.
constexpr std::uint64_t kMaxEmptiedMergeCells = 1'000'000;

void empty_cells_except_anchor(EditContext& ctx, std::uint64_t sheet_index, model::Sheet& sheet,
                               const RangeRef& area) {
  // Positions are collected before the first set_cell, because writing to the cell store while
  // iterating over it could upset the iteration.
  std::vector<core::CellRef> positions;
  for (const model::CellEntry e : sheet.cells.iter_range(area)) {
    if (e.pos != area.start) positions.push_back(e.pos);
  }
  for (const core::CellRef pos : positions) {
    // The style is carried over, so a covered cell loses its value and formula but keeps its
    // formatting.
    const model::StyleId style = sheet.cell(pos)->style();
    sheet.set_cell(pos.row, pos.col, model::Cell{core::Value(), nullptr, style});
    ctx.note_changed_cell(sheet_index, pos.row, pos.col);
  }
}

// Spills blocked or released by a change of merged areas are recalculated.
void note_spills_near(EditContext& ctx, std::uint64_t sheet_index, const model::Sheet& sheet,
                      const RangeRef& area) {
  for (const auto& [anchor, extent] : sheet.spill_ranges) {
    if (extent.intersects(area)) ctx.note_changed_cell(sheet_index, anchor.row, anchor.col);
  }
  // A formula spills down and to the right, so one blocked by this area lies no further down or
  // right than the area's end. For rows 2..4 and columns 2..3 the scan covers rows 0..4 and
  // columns 0..3.
  for (const model::CellEntry e : sheet.cells.iter_range(RangeRef::make(0, 0, area.end.row, area.end.col))) {
    if (e.cell.has_formula() && e.cell.value().as_error() == core::CellError::Spill) {
      ctx.note_changed_cell(sheet_index, e.pos.row, e.pos.col);
    }
  }
}

CommandStatus merge_edit(EditContext& ctx, const RestyleTarget& target, MergeMode mode) {
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, target.sheet));
  std::vector<RangeRef> affected = target.ranges;
  for (const RangeRef& r : target.ranges) {
    // Merges that touch the range move to the tail and are removed whole, even when they overlap
    // it partly. They are added to affected first, as they can reach outside the target and free
    // spills there.
    auto overlapping = std::stable_partition(sheet->merges.begin(), sheet->merges.end(),
                                             [&](const RangeRef& m) { return !m.intersects(r); });
    affected.insert(affected.end(), overlapping, sheet->merges.end());
    sheet->merges.erase(overlapping, sheet->merges.end());
    if (mode == MergeMode::Unmerge) continue;
    if (mode == MergeMode::Across) {
      if (r.col_count() == 1) continue;
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
        const RangeRef line = RangeRef::make(row, r.start.col, row, r.end.col);
        sheet->merges.push_back(line);
        empty_cells_except_anchor(ctx, target.sheet, *sheet, line);
      }
      continue;
    }
    if (r.cell_count() == 1) continue;
    sheet->merges.push_back(r);
    // The limit itself still counts: 1000 rows by 1000 columns are emptied, one more row is not.
    if (r.cell_count() <= kMaxEmptiedMergeCells) empty_cells_except_anchor(ctx, target.sheet, *sheet, r);
  }
  for (const RangeRef& area : affected) note_spills_near(ctx, target.sheet, *sheet, area);
  return CommandOk{};
}

FormatHandlerResult merge_command(Engine& engine, const JsonValue& params, MergeMode mode) {
  YXO_CMD_ASSIGN_OR_RETURN(const RestyleTarget target, resolve_format_target(engine, params));
  if (mode == MergeMode::Center) {
    const model::Sheet* sheet = engine.active_document()->workbook->sheet(target.sheet);
    // The toggle needs each target range to equal a recorded merge exactly. A range that merely
    // overlaps one, or a mix of merged and unmerged ranges, is merged anew.
    const bool all_merged = std::all_of(target.ranges.begin(), target.ranges.end(), [&](const RangeRef& r) {
      return std::find(sheet->merges.begin(), sheet->merges.end(), r) != sheet->merges.end();
    });
    if (all_merged) mode = MergeMode::Unmerge;
  }
  // Merging and centring are one step: one undo entry, one journal entry.
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(merge_edit(ctx, target, mode));
    if (mode != MergeMode::Center) return JsonValue();
    return restyle_selection(ctx, target, [](model::Style& s) { s.align.h = model::HAlign::Center; });
  });
}

}  // namespace

FormatHandlerResult merge_center_command(Engine& e, const JsonValue& p) {
  return merge_command(e, p, MergeMode::Center);
}
FormatHandlerResult merge_across_command(Engine& e, const JsonValue& p) {
  return merge_command(e, p, MergeMode::Across);
}
FormatHandlerResult merge_cells_command(Engine& e, const JsonValue& p) {
  return merge_command(e, p, MergeMode::Cells);
}
FormatHandlerResult unmerge_cells_command(Engine& e, const JsonValue& p) {
  return merge_command(e, p, MergeMode::Unmerge);
}

}  // namespace tabloom::engine
