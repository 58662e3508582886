// The Series dialog's body: all cells are computed before the sheet is
// touched, so a failed weekday step writes nothing.
#include "engine/fill/internal/fill_series.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/date.h"
#include "engine/internal/args.h"
#include "engine/edit/internal/edit.h"
#include "engine/fill/internal/fill_pattern.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

enum class SeriesType : std::uint8_t { Linear, Growth, Date };
enum class DateUnit : std::uint8_t { Day, Weekday, Month, Year };

constexpr char kWeekdayMessage[] = "The weekday series runs past the supported date range.";

// Truncated toward zero, saturating at the 64-bit limits.
std::int64_t trunc_saturating(double x) {
  // NaN counts as 0. The upper bound reads as 2^63 in a double, which no longer fits, so values
  // equal to it saturate as well; the cast would otherwise be undefined.
  if (!(x == x)) return 0;
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(x));
}

// Growth, linear, day and weekday steps build on the previous value, while month and year steps
// are measured from v0. Callers therefore pass both, with i counting from 1.
struct Stepper {
  SeriesType type = SeriesType::Linear;
  DateUnit unit = DateUnit::Day;
  double step = 1;
  core::DateSystem ds = core::DateSystem::D1900;

  // The i-th value of a line from its first value v0 and the previous one.
  CommandResult<double> next(double v0, double prev, std::int64_t i) const {
    if (type == SeriesType::Growth) return step * prev;
    // Once the previous value is off the calendar, a date series goes on by plain addition in the
    // last line, whatever its unit.
    if (type == SeriesType::Date && core::serial_to_datetime(ds, prev)) {
      if (unit == DateUnit::Weekday) {
        const std::optional<double> moved = add_weekdays(ds, prev, step);
        if (!moved) return CommandError::failed(kWeekdayMessage);
        return *moved;
      }
      if (unit == DateUnit::Month || unit == DateUnit::Year) {
        // Measured from the start so that a shortened day recovers: a monthly series from 31
        // January gives the end of February and then 31 March, where stepping from the previous
        // value would stay on the 28th or 29th.
        std::int64_t months = 0;
        if (__builtin_mul_overflow(trunc_saturating(step), i, &months) ||
            (unit == DateUnit::Year && __builtin_mul_overflow(months, std::int64_t{12}, &months))) {
          // A month count that overflows repeats the previous value, as does a result off the
          // calendar below. Only the weekday unit makes the command fail.
          return prev;
        }
        return add_months(ds, v0, months).value_or(prev);
      }
    }
    // Also serves the day unit, since one day is 1 in a serial.
    return prev + step;
  }
};

struct Written {
  CellRef pos;
  model::Cell cell;
};

}  // namespace

CommandStatus fill_series(EditContext& ctx, std::uint64_t sheet_index, const RangeRef& range, bool by_rows,
                          std::string_view type, double step, std::optional<double> stop,
                          std::string_view date_unit) {
  const model::Sheet* sheet = ctx.workbook.sheet(sheet_index);
  if (sheet == nullptr) return CommandOk{};
  Stepper stepper;
  stepper.type = type == "growth" ? SeriesType::Growth
                 : type == "date" ? SeriesType::Date
                                  : SeriesType::Linear;
  // An unknown unit falls back to days.
  stepper.unit = date_unit == "weekday" ? DateUnit::Weekday
                 : date_unit == "month" ? DateUnit::Month
                 : date_unit == "year"  ? DateUnit::Year
                                        : DateUnit::Day;
  stepper.step = step;
  stepper.ds = ctx.workbook.date_system;

  const std::uint32_t line_first = by_rows ? range.start.row : range.start.col;
  const std::uint32_t line_last = by_rows ? range.end.row : range.end.col;
  const std::uint32_t length = by_rows ? range.col_count() : range.row_count();
  // Maps a line and an offset along it to a cell, so the code below need not know which way the
  // lines run.
  auto at = [&](std::uint32_t line, std::uint32_t k) {
    return by_rows ? CellRef{line, range.start.col + k} : CellRef{range.start.row + k, line};
  };

  struct Line {
    std::uint32_t index;
    double v0;
    model::StyleId style;
  };
  std::vector<Line> lines;
  // The counter is wider than the bounds, so the loop ends even if line_last is the largest 32-bit
  // value.
  for (std::uint64_t line = line_first; line <= line_last; ++line) {
    const CellRef first = at(static_cast<std::uint32_t>(line), 0);
    const core::Value v = sheet->value_at(first.row, first.col);
    // Lines that do not start with a number are left out here and so stay as they are.
    if (v.is_number()) {
      lines.push_back(
          Line{static_cast<std::uint32_t>(line), v.number_value(), sheet->style_at(first.row, first.col)});
    }
  }
  // Without a stop value every line is written whole, so the size is known
  // before anything is computed.
  const CommandError too_large = CommandError::invalid_params("edit.fillSeries", "range too large");
  // The first cell of a line is not written, hence length - 1. A hundred lines of 50,001 cells
  // make exactly 5,000,000 and pass. The product is taken in 64 bits to avoid wrapping.
  if (!stop && std::uint64_t{lines.size()} * (length - 1) > kMaxSeriesCells) return too_large;

  std::vector<Written> written;
  for (const Line& line : lines) {
    double cur = line.v0;
    for (std::uint32_t i = 1; i < length; ++i) {
      const double prev = cur;
      YXO_CMD_ASSIGN_OR_RETURN(const double next, stepper.next(line.v0, prev, i));
      cur = next;
      // The direction comes from the last move, not from the sign of the step, so shrinking growth
      // series stop too. The stop value itself is still written: from 1 by 2 up to 6 gives 3 and
      // 5, and 7 ends the line.
      if (stop && ((next >= prev && next > *stop) || (next < prev && next < *stop))) break;
      // Needed for fills with a stop value, whose size shows only as they are computed.
      if (written.size() >= kMaxSeriesCells) return too_large;
      // Only the stored number is rounded; cur keeps full precision for the next step. Each cell
      // takes the style of its line's first cell.
      model::Cell cell{core::Value::number(to_15_significant_digits(next)), nullptr, line.style};
      written.push_back(Written{at(line.index, i), std::move(cell)});
    }
  }

  // Fetched after the computing loop and before the first write, so a failure here also leaves the
  // sheet unchanged.
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet_index));
  for (Written& w : written) {
    target->set_cell(w.pos.row, w.pos.col, std::move(w.cell));
    ctx.note_changed_cell(sheet_index, w.pos.row, w.pos.col);
  }
  return CommandOk{};
}

}  // namespace tabloom::engine
