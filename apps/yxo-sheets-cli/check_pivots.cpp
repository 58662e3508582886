// PivotTables whose report, laid out again from its source by the pivot
// engine, would not show what the file stores in its cells: a refresh here,
// or another program reading the saved file, would draw them otherwise.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "check.h"
#include "core/addr.h"
#include "core/value.h"
#include "formula/printer.h"
#include "model/pivot_table.h"
#include "model/workbook.h"
#include "pivot/pivot_render.h"

namespace tabloom::cli {

namespace {

// Reports larger than this are not laid out again.
constexpr std::uint64_t kMaxCheckedPivotCells = 1'000'000;

struct RedrawnCells {
  std::uint64_t count = 0;
  std::optional<std::string> first;  // "D4: \"West\" → \"North\""
};

void note_cell(RedrawnCells& out, core::CellRef at, const core::Value& stored, const core::Value& drawn) {
  if (out.count != UINT64_MAX) ++out.count;
  if (!out.first)
    out.first = at.to_a1() + ": " + check_value_text(stored) + " \u2192 " + check_value_text(drawn);
}

std::string cells_word(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " cell" : " cells"); }

}  // namespace

void find_redrawn_pivots(const model::Workbook& workbook, double tolerance, FindingSection& section) {
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    const model::Sheet& sheet = *workbook.sheet(s);
    for (const model::PivotTable& pivot : sheet.pivots) {
      if (!pivot.last_range || pivot.last_range->cell_count() > kMaxCheckedPivotCells) continue;
      const core::Result<pivot::RenderedPivot> rendered = pivot::render_pivot(workbook, pivot, s);
      if (!rendered.ok()) continue;
      const std::uint64_t height = rendered->grid.size();
      const std::uint64_t width = rendered->width;
      if (height * width > kMaxCheckedPivotCells) continue;
      // The page filters stand above the anchor when there is room, as placing the report puts them.
      const std::uint64_t top =
          pivot.anchor.row >= rendered->rows_above ? pivot.anchor.row - rendered->rows_above : pivot.anchor.row;
      const std::uint64_t left = pivot.anchor.col;
      if (top + height > std::uint64_t{core::kLastRow} + 1 || left + width > std::uint64_t{core::kLastCol} + 1)
        continue;
      RedrawnCells redrawn;
      for (std::uint64_t r = 0; r < height; ++r) {
        for (std::uint64_t c = 0; c < width; ++c) {
          const core::CellRef at{static_cast<std::uint32_t>(top + r), static_cast<std::uint32_t>(left + c)};
          const core::Value stored = sheet.value_at(at.row, at.col).to_scalar();
          const core::Value drawn = rendered->grid_value(r, c).to_scalar();
          if (!(stored.is_empty() && drawn.is_empty()) && !values_match(stored, drawn, tolerance)) note_cell(redrawn, at, stored, drawn);
        }
      }
      // Cells of the stored report that the report drawn again leaves out are cleared.
      for (const core::CellRef at : pivot.last_range->cells()) {
        const bool inside = at.row >= top && at.row < top + height && at.col >= left && at.col < left + width;
        const core::Value stored = sheet.value_at(at.row, at.col).to_scalar();
        if (!inside && !stored.is_empty()) note_cell(redrawn, at, stored, core::Value());
      }
      if (redrawn.count == 0) continue;
      section.push_with([&] {
        return formula::quote_sheet_name(sheet.name) + ": PivotTable \"" + pivot.name + "\" would draw " +
               cells_word(redrawn.count) + " otherwise than the file stores them, first " + *redrawn.first;
      });
    }
  }
}

}  // namespace tabloom::cli
