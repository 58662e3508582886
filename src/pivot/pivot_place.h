// Placing PivotTable reports on their sheets: where a report may go and
// the collisions that stop it, the cells written with styles derived from
// the PivotTable style, widened columns, the stored report and linked
// PivotCharts; removing a report; and, when a document is built, giving
// intact reports back and placing the missing ones again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/state.h"
#include "core/addr.h"
#include "core/result.h"
#include "model/color.h"
#include "model/style.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::pivot {

struct PivotCell;
struct PivotRowInfo;

// A written cell asks for at most this column width.
inline constexpr float kMaxPivotColumnWidth = 320.0f;
// Document set-up: at most this many PivotTables rendered or placed, this
// many cells spent by the synchronisation, and this many cells per source
// and per report.
inline constexpr std::size_t kMaxOpeningPivots = 64;
inline constexpr std::uint64_t kOpeningPivotBudget = 1'000'000;
inline constexpr std::uint64_t kMaxOpeningPivotCells = 100'000;

struct PivotStylePalette {
  model::Color header_fill;
  model::Color header_text;
  model::Color rule;
  model::Color filter_fill;
};

// The colours of a style name such as "PivotStyleMedium9"; unknown names
// read as Light 16.
PivotStylePalette pivot_style_palette(std::string_view style_name);
// The style of one report cell; `flag` marks the field name of a page-filter
// row and the cells of the last header row.
model::Style pivot_cell_style(const PivotStylePalette& palette, const PivotRowInfo& row,
                              const PivotCell& cell, std::optional<std::string_view> number_format,
                              bool flag);

// Lays PivotTable `pivot` of sheet `sheet` out and writes it; the range the
// report now occupies, or the message of the check that refused it (the
// workbook is then unchanged). Without `replace`, data in the way refuses.
core::Result<core::RangeRef> place_pivot(model::Workbook& workbook, std::size_t sheet, std::size_t pivot,
                                         bool replace);
// Removes the cells of the report (only when they are its own: see
// PivotTable::written_range) and forgets its range and report.
void clear_pivot_report(model::Workbook& workbook, std::size_t sheet, std::size_t pivot);
// Gives PivotTables whose report cells are intact their report back; writes no cell.
void sync_pivot_reports(model::Workbook& workbook);

struct StalePivotPlacements {
  std::vector<std::pair<std::size_t, core::RangeRef>> placed;  // (sheet, range written)
  bool large = false;                                          // a placed range holds more than 100,000 cells
};
// Places again, without replace, up to 64 PivotTables never placed or whose
// report area is empty; failures are ignored.
StalePivotPlacements place_stale_pivots(model::Workbook& workbook);
// Document set-up after the calculation state was built: places the stale
// PivotTables and recalculates when any was placed. A new document (`opened`
// false) or a placed range over 100,000 cells recalculates the whole
// workbook; otherwise the placed cells and their dependents are recalculated
// with the calculation mode held at Automatic, so a Manual workbook still
// gets its refreshed outputs.
void place_stale_pivots_and_recalc(model::Workbook& workbook, calc::CalcState& calc, bool opened);
// The whole recalculation a workbook gets when it becomes a new document
// (and that `check` compares with the file): PivotTable reports given back,
// every formula recalculated into `calc`, stale PivotTables placed.
void recalc_all_with_pivots(model::Workbook& workbook, calc::CalcState& calc);

}  // namespace tabloom::pivot
