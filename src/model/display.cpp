// Display text of cells and the statistics of a selection.
#include "model/display.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

#include "model/sheet.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::model {

using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

const model::Style& style_in_force(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                                   std::uint32_t col) {
  return workbook.styles.get(sheet.style_at(row, col));
}

// The anchor of the spill range that covers the position, in row-then-column order.
std::optional<CellRef> spill_anchor_covering(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  for (const auto& [anchor, extent] : sheet.spill_ranges) {
    if (anchor.row > row) break;
    if (extent.contains(row, col)) return anchor;
  }
  return std::nullopt;
}

}  // namespace

std::string format_cell_value(const model::Workbook& workbook, const Value& value, std::string_view code) {
  const numfmt::NumberFormat format =
      code.size() > kMaxDisplayCodeBytes ? numfmt::NumberFormat::general() : numfmt::NumberFormat::cached(code);
  numfmt::FormattedText r = numfmt::format_value(value, format, workbook.date_system, core::Region::EnUS);
  if (r.fill && r.fill_position <= r.text.size() &&
      (r.fill_position == r.text.size() || !is_utf8_continuation(r.text[r.fill_position]))) {
    r.text.insert(r.fill_position, 1, ' ');
  }
  return std::move(r.text);
}

std::string display_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                         std::uint32_t col) {
  const model::Style& style = style_in_force(workbook, sheet, row, col);
  const Value* value = sheet.value_ref(row, col);
  static const Value kEmpty;
  return format_cell_value(workbook, value != nullptr ? *value : kEmpty, style.num_fmt.code());
}

std::string display_text_with_formulas(const model::Workbook& workbook, const model::Sheet& sheet,
                                       std::uint32_t row, std::uint32_t col) {
  if (sheet.show_formulas) {
    if (std::optional<model::CellView> cell = sheet.cell(row, col);
        cell && cell->has_formula() && !formula_hidden(workbook, sheet, row, col)) {
      return "=" + cell->formula()->text;
    }
  }
  return display_text(workbook, sheet, row, col);
}

bool formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                    std::uint32_t col) {
  if (!sheet.is_protected()) return false;
  CellRef deciding{row, col};
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  if (!cell || !cell->has_formula()) {
    const std::optional<CellRef> anchor = spill_anchor_covering(sheet, row, col);
    if (!anchor) return false;
    deciding = *anchor;
  }
  return style_in_force(workbook, sheet, deciding.row, deciding.col).protection.hidden;
}

namespace {

class StatsAccumulator {
 public:
  explicit StatsAccumulator(const model::Sheet& sheet) : sheet_(sheet) {}

  void count(std::uint32_t row, const Value& value) {
    if (sheet_.row_hidden(row) || value.is_empty()) return;
    ++stats_.count;
    if (!value.is_number()) return;
    const double v = value.number_value();
    ++stats_.numeric;
    stats_.sum += v;
    min_ = std::min(min_, v);
    max_ = std::max(max_, v);
  }

  SelectionStats finish() {
    if (stats_.numeric > 0) {
      stats_.min = min_;
      stats_.max = max_;
      stats_.average = stats_.sum / static_cast<double>(stats_.numeric);
    }
    return stats_;
  }

 private:
  const model::Sheet& sheet_;
  SelectionStats stats_;
  double min_ = std::numeric_limits<double>::infinity();
  double max_ = -std::numeric_limits<double>::infinity();
};

// Positions already visited. Without overlapping ranges a position can only
// repeat as a spilled value under a stored cell, which the store answers;
// only overlapping ranges need a set.
class SeenPositions {
 public:
  SeenPositions(const model::Sheet& sheet, bool overlapping) : sheet_(sheet), overlapping_(overlapping) {}

  // True the first time a position is offered.
  bool first_visit(CellRef pos, bool stored) {
    if (overlapping_) return seen_.insert((std::uint64_t{pos.row} << 32) | pos.col).second;
    return stored || !sheet_.cells.get(pos).has_value();
  }

 private:
  const model::Sheet& sheet_;
  bool overlapping_;
  std::unordered_set<std::uint64_t> seen_;
};

}  // namespace

SelectionStats selection_stats(const model::Sheet& sheet, std::span<const RangeRef> ranges) {
  StatsAccumulator acc(sheet);
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return acc.finish();
  std::vector<RangeRef> clipped;
  clipped.reserve(ranges.size());
  for (const RangeRef& r : ranges) {
    if (std::optional<RangeRef> c = r.intersection(*used)) clipped.push_back(*c);
  }
  bool overlapping = false;
  for (std::size_t i = 0; i < clipped.size() && !overlapping; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (clipped[i].intersects(clipped[j])) {
        overlapping = true;
        break;
      }
    }
  }
  SeenPositions seen(sheet, overlapping);
  for (const RangeRef& c : clipped) {
    for (const model::CellEntry& e : sheet.cells.iter_range(c)) {
      if (seen.first_visit(e.pos, true)) acc.count(e.pos.row, e.cell.value());
    }
    for (auto it = sheet.spill_values.lower_bound(c.start); it != sheet.spill_values.end(); ++it) {
      const CellRef pos = it->first;
      if (pos.row > c.end.row) break;
      if (!c.contains(pos)) continue;
      if (seen.first_visit(pos, false)) acc.count(pos.row, it->second);
    }
  }
  return acc.finish();
}

}  // namespace tabloom::model
