// Display text of cells and the statistics of a selection.
#include "model/display.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "model/sheet.h"
#include "model/workbook.h"
#include "core/date.h"
#include "core/general_number.h"
#include "core/typed_input.h"
#include "numfmt/format_cache.h"
#include "numfmt/number_format.h"

namespace tabloom::model {

using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

// Turns a cell's value into the text shown in the grid, into the text an editor starts from, and
// sums up a selection. For display, the style in force supplies a format code, the shared format
// cache turns that code into a format, and the value is rendered through it with the workbook's
// date system. Edit text takes a more careful path: a candidate text is kept only if parsing it
// gives the number back. Selection statistics visit stored cells before spilled values and pass
// each accepted one to an accumulator.
bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

const model::Style& style_in_force(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                                   std::uint32_t col) {
  return workbook.styles.get(sheet.style_at(row, col));
}

// The anchor of the spill range that covers the position, in row-then-column order.
std::optional<CellRef> spill_anchor_covering(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  for (const auto& [anchor, extent] : sheet.spill_ranges) {
    // The loop relies on the row order of the anchors: a spill extends down from its anchor, so
    // once an anchor lies below the row, no later range can cover the position.
    if (anchor.row > row) break;
    if (extent.contains(row, col)) return anchor;
  }
  return std::nullopt;
}

}  // namespace

numfmt::FormattedText format_with_code(const Value& value, std::string_view code, const model::Workbook& workbook) {
  return format_with_code_for_region(value, code, workbook, core::Region::EnUS);
}

numfmt::FormattedText format_with_code_for_region(const Value& value, std::string_view code,
                                                  const model::Workbook& workbook, core::Region region) {
  return numfmt::format_value(value, numfmt::cached_number_format(code), workbook.date_system, region);
}

std::string format_cell_value(const model::Workbook& workbook, const Value& value, std::string_view code) {
  numfmt::FormattedText r = format_with_code(value, code, workbook);
  // The space goes in only on a character boundary. In "é" (bytes C3 A9) position 1 falls on A9, a
  // continuation byte, and a space there would split the character. The end of the text is a valid
  // place too.
  if (r.fill && r.fill_position <= r.text.size() &&
      (r.fill_position == r.text.size() || !is_utf8_continuation(r.text[r.fill_position]))) {
    r.text.insert(r.fill_position, 1, ' ');
  }
  // A member of a local is not moved implicitly on return, so without std::move the text would be
  // copied.
  return std::move(r.text);
}

std::string display_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                         std::uint32_t col) {
  const model::Style& style = style_in_force(workbook, sheet, row, col);
  const Value* value = sheet.value_ref(row, col);
  // A position without a value still goes through its format, as an empty value. Both arms of the
  // conditional below are const lvalues, so no Value is copied.
  static const Value kEmpty;
  return format_cell_value(workbook, value != nullptr ? *value : kEmpty, style.num_fmt.code());
}

std::string display_text_with_formulas(const model::Workbook& workbook, const model::Sheet& sheet,
                                       std::uint32_t row, std::uint32_t col) {
  if (sheet.show_formulas) {
    if (std::optional<model::CellView> cell = sheet.cell(row, col);
        cell && cell->has_formula() && !formula_hidden(workbook, sheet, row, col)) {
      return "=" + cell->formula()->text();
    }
  }
  return display_text(workbook, sheet, row, col);
}

bool formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                    std::uint32_t col) {
  if (!sheet.is_protected()) return false;
  // The position's own style decides when it holds a formula. Otherwise the anchor of a covering
  // spill takes over, because that is where the formula lives; with neither, there is no formula
  // to hide.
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

std::string two_digits(std::int32_t v) {
  std::string out = std::to_string(v);
  if (out.size() < 2) out.insert(0, 2 - out.size(), '0');
  return out;
}

// The ISO-like text of a serial: time alone below 1, date alone for whole days.
std::optional<std::string> iso_edit_text(double x, core::DateSystem ds) {
  const std::optional<core::DateTimeParts> p = core::serial_to_datetime(ds, x);
  if (!p) return std::nullopt;
  const std::string time = two_digits(p->hour) + ":" + two_digits(p->minute) + ":" + two_digits(p->second);
  std::string year = std::to_string(p->year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  const std::string date = year + "-" + two_digits(p->month) + "-" + two_digits(p->day);
  // The order of these tests matters: 0 is also a whole number, but must give "00:00:00" and not a
  // date. In the 1900 date system 0.75 gives "18:00:00", 45292 gives "2024-01-01" and 45292.25
  // gives "2024-01-01 06:00:00".
  if (x < 1) return time;
  if (x == std::floor(x)) return date;
  return date + " " + time;
}

}  // namespace

std::optional<std::string> plain_decimal_text(double x) {
  const double a = std::fabs(x);
  // Written as a negated range so that NaN, for which both comparisons are false, also yields
  // none.
  if (!(a >= 1e15 && a < 1e20)) return std::nullopt;
  return core::shortest_plain_decimal(x);
}

std::string cell_edit_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                           std::uint32_t col, core::Region region) {
  std::string fallback = sheet.input_text_at(row, col);
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  // Only constant numbers need the checks below; formulas, texts and absent cells keep the sheet's
  // input text.
  if (!cell || !cell->value().is_number() || cell->has_formula()) return fallback;
  const double x = cell->value().number_value();
  const std::string_view code = workbook.styles.get(cell->style()).num_fmt.code();
  const core::DateSystem ds = workbook.date_system;
  // The tolerance is in days, so 1e-9 is about 0.09 milliseconds. It absorbs rounding in the date
  // arithmetic but not the loss of a whole second.
  auto parses_close = [&](const std::string& text) {
    const core::ParsedInput p = core::parse_typed_input(text, ds, region);
    return p.value.is_number() && std::fabs(p.value.number_value() - x) < 1e-9;
  };
  if (numfmt::cached_number_format(code).is_date_time()) {
    // The cell's own format is tried first, but it may hide part of the value. If 45292.25 shows
    // as "2024-01-01", that reads back as 45292, so the ISO text with its time is tried next. A
    // fraction of a second is lost there too, and the fallback is used.
    std::string shown = format_with_code_for_region(cell->value(), code, workbook, region).text;
    if (parses_close(shown)) return shown;
    std::optional<std::string> iso = iso_edit_text(x, ds);
    if (iso && parses_close(*iso)) return *iso;
    return fallback;
  }
  std::optional<std::string> plain = plain_decimal_text(x);
  if (!plain) return fallback;
  const core::ParsedInput p = core::parse_typed_input(*plain, ds, region);
  // Large numbers must come back exactly, with no tolerance, and the parse must not attach a
  // number format, or confirming an unchanged edit could alter the cell.
  if (p.value.is_number() && !p.number_format && p.value.number_value() == x) return *plain;
  return fallback;
}

std::string cell_edit_text_for_workbook(const model::Workbook& workbook, const model::Sheet& sheet,
                                        std::uint32_t row, std::uint32_t col) {
  return cell_edit_text(workbook, sheet, row, col, workbook.region);
}

namespace {

// Running totals for one selection. It holds a reference to the sheet, which must outlive it, and
// leaves the task of offering each position only once to the caller.
class StatsAccumulator {
 public:
  explicit StatsAccumulator(const model::Sheet& sheet) : sheet_(sheet) {}

  void count(std::uint32_t row, const Value& value) {
    if (sheet_.row_hidden(row) || value.is_empty()) return;
    ++stats_.count;
    // Non-numbers raise only the count: 2, "a" and 4 give count 3, numeric 2, sum 6 and average 3.
    if (!value.is_number()) return;
    const double v = value.number_value();
    ++stats_.numeric;
    stats_.sum += v;
    min_ = std::min(min_, v);
    max_ = std::max(max_, v);
  }

  SelectionStats finish() {
    // Without numbers min_ and max_ are still infinite, so they are copied out only here;
    // otherwise the zero defaults and the absent average stand.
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
    // The row fills the high 32 bits and the column the low 32, so keys never collide: row 1,
    // column 2 gives 0x100000002. The row is widened first because shifting a 32-bit value by 32
    // is undefined.
    if (overlapping_) return seen_.insert((std::uint64_t{pos.row} << 32) | pos.col).second;
    // With disjoint ranges a stored cell is met once. A spilled value counts only where no cell is
    // stored, whatever that cell's value is.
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
    // Clipping keeps whole-column selections affordable and drops ranges that miss the used area.
    if (std::optional<RangeRef> c = r.intersection(*used)) clipped.push_back(*c);
  }
  bool overlapping = false;
  for (std::size_t i = 0; i < clipped.size() && !overlapping; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      // The clipped ranges are compared, so ranges that overlap only outside the used area do not
      // cost a set.
      if (clipped[i].intersects(clipped[j])) {
        overlapping = true;
        break;
      }
    }
  }
  SeenPositions seen(sheet, overlapping);
  for (const RangeRef& c : clipped) {
    // Stored cells must come before the spilled values, since with overlapping ranges the first
    // visit to a position wins.
    for (const model::CellEntry& e : sheet.cells.iter_range(c)) {
      if (seen.first_visit(e.pos, true)) acc.count(e.pos.row, e.cell.value());
    }
    // The map is walked in row-then-column order. For rows 2 to 3 and columns 2 to 3, position
    // (2,5) is skipped, (3,2) is counted and (4,1) ends the walk.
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
