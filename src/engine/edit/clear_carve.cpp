// Conditional-format carving for the clear commands: rectangle subtraction
// with its piece and work limits, and the filtered rows it skips.
#include <algorithm>
#include <utility>

#include "engine/edit/internal/clear_cells.h"
#include "engine/internal/args.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;

namespace {

// Carves a cleared rectangle out of the ranges of a sheet's conditional formats.
// clear_conditional_formats sends each range through carve, which hands one band at a time to
// subtract_from_ranges, which splits the pieces with subtract_range. A single work counter passes
// by reference through all these calls, so its limit covers the whole sheet, not one format. The
// new list replaces the old one only after all carving has succeeded, so hitting a limit leaves
// the formats as they were.
constexpr std::string_view kSubject = "edit.clearFormats";

CommandError fragmentation_error() {
  return CommandError::invalid_params(kSubject,
                                      "conditional-format range fragmentation exceeds the safe edit limit");
}

CommandError work_error() {
  return CommandError::invalid_params(kSubject, "conditional-format edit exceeds the safe work limit");
}

// The cleared part of one format range: the overlap cut into bands between
// filtered rows, each subtracted in turn.
CommandResult<std::vector<RangeRef>> carve(const RangeRef& range, const RangeRef& cleared,
                                           std::span<const std::uint32_t> filtered, std::uint64_t& work) {
  std::vector<RangeRef> running{range};
  const std::optional<RangeRef> overlap = range.intersection(cleared);
  if (!overlap) return running;
  const RangeRef i = *overlap;
  std::uint32_t cursor = i.start.row;
  auto cut_band = [&](std::uint32_t first, std::uint32_t last) -> CommandStatus {
    YXO_CMD_ASSIGN_OR_RETURN(
        running, subtract_from_ranges(running, RangeRef::make(first, i.start.col, last, i.end.col), work));
    return CommandOk{};
  };
  // The binary search needs `filtered` in ascending order, as filtered_rows_in gives it. With an
  // overlap of rows 2 to 9 and filtered rows 4 and 5, the bands cut are 2 to 3 and 6 to 9, so rows
  // 4 and 5 keep the format.
  for (auto g = std::lower_bound(filtered.begin(), filtered.end(), i.start.row);
       g != filtered.end() && *g <= i.end.row; ++g) {
    // The test skips empty bands between adjacent filtered rows and also keeps `*g - 1` from
    // wrapping at row 0.
    if (cursor < *g) YXO_CMD_TRY(cut_band(cursor, *g - 1));
    cursor = *g + 1;  // at most one past the last row: no overflow
  }
  if (cursor <= i.end.row) YXO_CMD_TRY(cut_band(cursor, i.end.row));
  return running;
}

}  // namespace

std::vector<std::uint32_t> filtered_rows_in(const model::Sheet& sheet, const RangeRef& range) {
  std::vector<std::uint32_t> out;
  for (auto it = sheet.rows.lower_bound(range.start.row);
       it != sheet.rows.end() && it->first <= range.end.row; ++it) {
    // A row must be hidden and hidden by the filter; a row hidden in another way is not listed, so
    // it is carved like a visible one.
    if (it->second.hidden && sheet.row_hidden_by_filter(it->first)) out.push_back(it->first);
  }
  return out;
}

// Appends what is left of `piece`: full-width parts above and below the cut, then the sides within
// the cut's rows, so no two parts overlap. Cutting rows 3-5, columns 1-2 from rows 0-9, columns
// 0-4 leaves rows 0-2 and 6-9 in full, then column 0 and columns 3-4 of rows 3-5. A piece wholly
// covered adds nothing.
void subtract_range(const RangeRef& piece, const RangeRef& cut, std::vector<RangeRef>& out) {
  const std::optional<RangeRef> overlap = piece.intersection(cut);
  if (!overlap) {
    out.push_back(piece);
    return;
  }
  const RangeRef& i = *overlap;
  if (i.start.row > piece.start.row) {
    out.push_back(RangeRef::make(piece.start.row, piece.start.col, i.start.row - 1, piece.end.col));
  }
  if (i.end.row < piece.end.row) {
    out.push_back(RangeRef::make(i.end.row + 1, piece.start.col, piece.end.row, piece.end.col));
  }
  if (i.start.col > piece.start.col) {
    out.push_back(RangeRef::make(i.start.row, piece.start.col, i.end.row, i.start.col - 1));
  }
  if (i.end.col < piece.end.col) {
    out.push_back(RangeRef::make(i.start.row, i.end.col + 1, i.end.row, piece.end.col));
  }
}

CommandResult<std::vector<RangeRef>> subtract_from_ranges(std::span<const RangeRef> pieces,
                                                          const RangeRef& cut, std::uint64_t& work) {
  std::vector<RangeRef> out;
  for (const RangeRef& piece : pieces) {
    if (work < UINT64_MAX) ++work;
    if (work > kMaxCfWork) return work_error();
    subtract_range(piece, cut, out);
    // Checked after each piece, so `out` never grows more than four entries past the limit.
    if (out.size() > kMaxCfRanges) return fragmentation_error();
  }
  return out;
}

CommandStatus clear_conditional_formats(model::Workbook& workbook, std::uint64_t sheet_index,
                                        const RangeRef& range, std::span<const std::uint32_t> filtered_rows) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || sheet->cond_formats.empty()) return CommandOk{};
  std::uint64_t work = 0;
  std::vector<model::CondFormat> rebuilt;
  rebuilt.reserve(sheet->cond_formats.size());
  for (const model::CondFormat& format : sheet->cond_formats) {
    std::vector<RangeRef> ranges;
    for (const RangeRef& a : format.ranges) {
      YXO_CMD_ASSIGN_OR_RETURN(std::vector<RangeRef> pieces, carve(a, range, filtered_rows, work));
      ranges.insert(ranges.end(), pieces.begin(), pieces.end());
      // subtract_from_ranges limits the pieces of one range; this limits their sum over the
      // format's ranges.
      if (ranges.size() > kMaxCfRanges) return fragmentation_error();
    }
    // A format with no range left is dropped from the sheet.
    if (ranges.empty()) continue;
    model::CondFormat kept = format;
    kept.ranges = std::move(ranges);
    rebuilt.push_back(std::move(kept));
  }
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(workbook, sheet_index));
  target->cond_formats = std::move(rebuilt);
  return CommandOk{};
}

}  // namespace tabloom::engine
