// Clearing one range of a selection on the edit's working copy: stored
// cells, comments, hyperlinks, merges and in-cell sparklines by kind, rows
// hidden by a filter left alone.
#include "engine/edit/internal/clear_cells.h"

#include <algorithm>
#include <utility>

#include "engine/internal/args.h"
#include "engine/edit/internal/edit.h"
#include "model/sheet.h"
#include "model/sparkline.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

// Decides first and writes second: the range is cut to the used area, stored cells outside
// filtered rows are copied out and noted as changed, and the sheet is made mutable only then.
// Conditional formats are carved before that cut, and clearing comments or hyperlinks alone takes
// a shorter path that touches no cell. Filtered rows are found by bisection, so their list must be
// ascending. A missing sheet, or a range that misses the used area, counts as success.
bool in_rows(std::span<const std::uint32_t> rows, std::uint32_t row) {
  return std::binary_search(rows.begin(), rows.end(), row);
}

// Inside the range and not on a filtered row.
bool in_clear_area(const RangeRef& range, std::span<const std::uint32_t> filtered, const CellRef& pos) {
  return range.contains(pos) && !in_rows(filtered, pos.row);
}

bool is_checkbox(const model::Workbook& wb, model::StyleId style) {
  return wb.styles.get(style).num_fmt.code() == "checkbox";
}

template <class T>
bool any_in_area(const model::SharedCellMap<T>& map, const RangeRef& range,
                 std::span<const std::uint32_t> filtered) {
  // Keys run row by row, so the walk meets cells beside the range too: for B2:C4 it passes D2 and
  // A3, which the test below rejects.
  for (auto it = map.lower_bound(range.start); it != map.end() && it->first.row <= range.end.row; ++it) {
    if (in_clear_area(range, filtered, it->first)) return true;
  }
  return false;
}

template <class T>
void erase_in_area(model::SharedCellMap<T>& shared, const RangeRef& range, std::span<const std::uint32_t> filtered) {
  // A map with nothing in the area stays shared with the snapshots.
  if (!any_in_area(shared, range, filtered)) return;
  model::CellMap<T>& map = shared.mut();
  for (auto it = map.lower_bound(range.start); it != map.end() && it->first.row <= range.end.row;) {
    it = in_clear_area(range, filtered, it->first) ? map.erase(it) : std::next(it);
  }
}

CommandStatus clear_notes(model::Workbook& wb, std::uint64_t sheet_index, const RangeRef& range,
                          bool comments) {
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return CommandOk{};
  const std::vector<std::uint32_t> filtered = filtered_rows_in(*sheet, range);
  // Looks on the read-only sheet first, so a range without notes never asks for a mutable one.
  const bool any = comments ? any_in_area(sheet->comments, range, filtered)
                            : any_in_area(sheet->hyperlinks, range, filtered);
  if (!any) return CommandOk{};
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(wb, sheet_index));
  if (comments) {
    erase_in_area(target->comments, range, filtered);
  } else {
    erase_in_area(target->hyperlinks, range, filtered);
  }
  return CommandOk{};
}

struct Collected {
  CellRef pos;
  model::Cell cell;
};

// The cell Clear Contents leaves behind.
model::Cell cleared_contents(model::Workbook& wb, model::Cell cell, bool untick_boxes) {
  cell.formula = nullptr;
  if (is_checkbox(wb, cell.style)) {
    // With A1 ticked and A2 not, a first clear leaves both as FALSE boxes; the next finds no
    // ticked box, so both lose the checkbox format and become blank.
    if (untick_boxes) {
      cell.value = Value::boolean(false);
      return cell;
    }
    // The style table entry may serve other cells, so a changed copy is interned; all but the
    // number format is kept.
    model::Style style = wb.styles.get(cell.style);
    style.num_fmt = model::NumFmt("General");
    cell.style = wb.styles.intern(std::move(style));
  }
  cell.value = Value();
  return cell;
}

void remove_merges(EditContext& ctx, model::Sheet& sheet, std::uint64_t sheet_index, const RangeRef& area,
                   std::span<const std::uint32_t> filtered) {
  const auto before = sheet.merges.size();
  std::erase_if(sheet.merges.edit(), [&](const RangeRef& m) {
    if (!area.contains_range(m)) return false;
    // A merge crossed by a filtered row stays. With row 5 filtered, a merge over rows 3 to 4 finds
    // 5 > 4 and goes; one over rows 4 to 6 finds 5 <= 6 and is kept.
    const auto g = std::lower_bound(filtered.begin(), filtered.end(), m.start.row);
    return g == filtered.end() || *g > m.end.row;
  });
  // A spill runs down and right from its formula, so a blocked formula can sit anywhere above or
  // left of the area; hence the scan below starts at the sheet's first cell.
  if (sheet.merges.size() == before) return;
  // Spills that the merges blocked are recalculated.
  for (const model::CellEntry& e : sheet.cells.iter_range(RangeRef::make(0, 0, area.end.row, area.end.col))) {
    if (!e.cell.has_formula()) continue;
    const std::optional<core::CellError> err = e.cell.value().as_error();
    if (err && *err == core::CellError::Spill) ctx.note_changed_cell(sheet_index, e.pos.row, e.pos.col);
  }
}

}  // namespace

bool checked_box_in(const model::Workbook& wb, std::uint64_t sheet_index, std::span<const RangeRef> ranges) {
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return false;
  const std::optional<RangeRef> used = sheet->used_range();
  if (!used) return false;
  for (const RangeRef& range : ranges) {
    const std::optional<RangeRef> area = range.intersection(*used);
    if (!area) continue;
    const std::vector<std::uint32_t> filtered = filtered_rows_in(*sheet, *area);
    for (const model::CellEntry& e : sheet->cells.iter_range(*area)) {
      if (in_rows(filtered, e.pos.row)) continue;
      const std::optional<bool> ticked = e.cell.value().as_bool();
      if (ticked && *ticked && is_checkbox(wb, e.cell.style())) return true;
    }
  }
  return false;
}

CommandStatus clear_range(EditContext& ctx, std::uint64_t sheet_index, const RangeRef& range, ClearKind kind,
                          bool untick_boxes) {
  model::Workbook& wb = ctx.workbook;
  if (kind == ClearKind::Comments || kind == ClearKind::Hyperlinks) {
    return clear_notes(wb, sheet_index, range, kind == ClearKind::Comments);
  }
  if (kind == ClearKind::All || kind == ClearKind::Formats) {
    if (const model::Sheet* sheet = wb.sheet(sheet_index)) {
      // Uses the whole range, ahead of the cut to the used area, so conditional formats over blank
      // cells beyond that area are carved too.
      YXO_CMD_TRY(clear_conditional_formats(wb, sheet_index, range, filtered_rows_in(*sheet, range)));
    }
  }

  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return CommandOk{};
  const std::optional<RangeRef> used = sheet->used_range();
  const std::optional<RangeRef> overlap = used ? range.intersection(*used) : std::nullopt;
  if (!overlap) return CommandOk{};
  const RangeRef area = *overlap;
  const std::vector<std::uint32_t> filtered = filtered_rows_in(*sheet, area);

  // Copies are taken before any write, so the store is not changed while it is being iterated.
  std::vector<Collected> collected;
  for (const model::CellEntry& e : sheet->cells.iter_range(area)) {
    if (in_rows(filtered, e.pos.row)) continue;
    collected.push_back(Collected{e.pos, e.cell.to_cell()});
  }
  for (const Collected& c : collected) ctx.note_changed_cell(sheet_index, c.pos.row, c.pos.col);
  if (kind == ClearKind::Contents) {
    for (Collected& c : collected) c.cell = cleared_contents(wb, std::move(c.cell), untick_boxes);
  }

  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(wb, sheet_index));
  if (kind == ClearKind::All) {
    std::erase_if(target->sparklines,
                  [&](const model::Sparkline& s) { return in_clear_area(area, filtered, s.cell); });
  } else if (kind == ClearKind::Contents) {
    // Contents drops a sparkline only where a stored cell was collected, while All goes by
    // position alone. The bisection relies on the cells having been collected in CellOrder.
    std::erase_if(target->sparklines, [&](const model::Sparkline& s) {
      const auto it =
          std::lower_bound(collected.begin(), collected.end(), s.cell,
                           [](const Collected& c, const CellRef& p) { return model::CellOrder{}(c.pos, p); });
      return it != collected.end() && it->pos == s.cell;
    });
  }

  for (Collected& c : collected) {
    switch (kind) {
      case ClearKind::All:
        target->remove_cell(c.pos.row, c.pos.col);
        break;
      case ClearKind::Contents:
        target->set_cell(c.pos.row, c.pos.col, std::move(c.cell));
        break;
      case ClearKind::Formats:
        // Value and formula stay; just the style falls back to index 0.
        c.cell.style = 0;
        target->cells.insert(c.pos, std::move(c.cell));
        break;
      default:
        break;
    }
  }

  if (kind == ClearKind::All) {
    erase_in_area(target->comments, area, filtered);
    erase_in_area(target->hyperlinks, area, filtered);
  }
  // Contents leaves merges in place. This runs after the cell writes, so the search for blocked
  // spills sees the formulas that remain.
  if (kind == ClearKind::All || kind == ClearKind::Formats)
    remove_merges(ctx, *target, sheet_index, area, filtered);
  return CommandOk{};
}

}  // namespace tabloom::engine
