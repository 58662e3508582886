// The regular timeline of exponential-smoothing forecasts (a numeric step
// or a whole number of calendar months) and the series built on it: pairs
// sorted once, placed on steps arithmetically, duplicates aggregated, gaps
// interpolated.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/date.h"
#include "functions/args.h"
#include "functions/internal/ets.h"

namespace tabloom::functions::ets {

using core::CellError;
using core::DateSystem;
using core::Value;

namespace {

DateSystem system_of(bool date_1904) { return date_1904 ? DateSystem::D1904 : DateSystem::D1900; }

// C++ division rounds toward zero, which would put negative month indexes in the wrong year: -1 /
// 12 is 0, but here it gives -1, leaving month 12.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

// Expects points in ascending order without duplicates, as both callers in this file supply them.
// An even numeric step is tried first; calendar months are the fallback.
core::CellResult<EtsTimeline> EtsTimeline::from_points(std::span<const double> points, bool date_1904) {
  if (points.size() < 2) return CellError::Num;
  double a = HUGE_VAL;
  for (std::size_t i = 1; i < points.size(); ++i) a = std::min(a, points[i] - points[i - 1]);
  if (std::isfinite(a) && a > 0.0) {
    bool whole_multiples = true;
    for (std::size_t i = 1; i < points.size() && whole_multiples; ++i) {
      // Each gap must be a whole multiple of the smallest one. 1, 3, 7 passes with step 2, while
      // the firsts of January to April give gaps 31, 28 and 31, and 31 / 28 fails, leading on to
      // the monthly attempt.
      const double q = (points[i] - points[i - 1]) / a;
      whole_multiples = std::fabs(q - std::round(q)) <= 1e-6;
    }
    if (whole_multiples) {
      EtsTimeline t;
      t.kind = Kind::Numeric;
      t.start = points.front();
      t.step = a;
      return t;
    }
  }
  const DateSystem ds = system_of(date_1904);
  std::vector<std::int64_t> months;
  months.reserve(points.size());
  int first_day = 0;
  bool same_day = true;
  bool month_ends = true;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double p = points[i];
    if (p != std::floor(p)) return CellError::Num;
    std::optional<core::DateTimeParts> parts = core::serial_to_datetime(ds, p);
    if (!parts || parts->day == 0) return CellError::Num;
    // Months are numbered in one run across years, so differences need no year handling: March
    // 2024 is 2024 * 12 + 2 = 24290.
    months.push_back(static_cast<std::int64_t>(parts->year) * 12 + parts->month - 1);
    if (i == 0) first_day = parts->day;
    // Two patterns are followed at once, a shared day of the month and the last day of each month.
    // 31 January, 28 February, 31 March breaks the first but keeps the second in a common year.
    same_day = same_day && parts->day == first_day;
    month_ends = month_ends && static_cast<std::uint32_t>(parts->day) ==
                                   core::date_system_days_in_month(ds, parts->year, parts->month);
  }
  EtsTimeline t;
  t.kind = Kind::Monthly;
  t.date_1904 = date_1904;
  // The shared day wins when both patterns hold. An anchor day of 0 marks month ends, which
  // position() and point_at() read as the length of the month in question.
  if (same_day) {
    t.anchor_day = first_day;
  } else if (month_ends) {
    t.anchor_day = 0;
  } else {
    return CellError::Num;
  }
  std::int64_t step = 0;
  for (std::size_t i = 1; i < months.size(); ++i) {
    const std::int64_t d = months[i] - months[i - 1];
    if (d < 1) return CellError::Num;
    // The step is the greatest common divisor of the gaps: 2 and 3 months give 1, 3 and 6 give 3.
    // Starting at 0 works because gcd(0, d) is d.
    step = std::gcd(step, d);
  }
  if (step <= 0) return CellError::Num;
  t.start_month = months.front();
  t.step_months = step;
  return t;
}

// Returns steps from the first point, with a fraction between steps; a date that cannot be
// converted gives nullopt.
std::optional<double> EtsTimeline::position(double x) const {
  if (kind == Kind::Numeric) return (x - start) / step;
  const double whole = std::floor(x);
  const DateSystem ds = system_of(date_1904);
  std::optional<core::DateTimeParts> parts = core::serial_to_datetime(ds, whole);
  if (!parts) return std::nullopt;
  const std::int64_t m = static_cast<std::int64_t>(parts->year) * 12 + parts->month - 1;
  const auto dim = static_cast<double>(core::date_system_days_in_month(ds, parts->year, parts->month));
  if (!(dim > 0)) return std::nullopt;
  // An anchor past the end of a short month falls on its last day, so 31 means 30 in April.
  const double anchor = anchor_day > 0 ? std::min<double>(anchor_day, dim) : dim;
  // Days from the anchor, time of day included, as a share of the month's length. With anchor 1, a
  // January start and a one-month step, 16 April is 3 + 15 / 30 = 3.5.
  const double r = (parts->day - anchor + (x - whole)) / dim;
  return (static_cast<double>(m - start_month) + r) / static_cast<double>(step_months);
}

std::optional<DetectedTimeline> detect_timeline(std::span<const double> values, bool date_1904) {
  if (values.empty()) return std::nullopt;
  std::vector<double> points(values.begin(), values.end());
  // Sorting must come first: std::unique only drops equal neighbours, and from_points measures
  // gaps between neighbours.
  std::sort(points.begin(), points.end(), [](double a, double b) { return std::isless(a, b); });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  core::CellResult<EtsTimeline> timeline = EtsTimeline::from_points(points, date_1904);
  if (!timeline.ok()) return std::nullopt;
  std::optional<double> last = timeline.value().position(points.back());
  if (!last) return std::nullopt;
  const double p = std::round(*last);
  // The negated form also rejects NaN, and the limit is checked before the cast to an integer
  // below.
  if (!(p >= 0.0 && p < static_cast<double>(kMaxSteps))) return std::nullopt;
  const double slots = p + 1.0;
  // At most 30% of the slots may lack a point: 10 slots need at least 7 points.
  if (slots - static_cast<double>(points.size()) > 0.3 * slots) return std::nullopt;
  return DetectedTimeline{timeline.value(), static_cast<std::int64_t>(p)};
}

// The point k steps after the last detected one; k of 0 gives the last position itself.
std::optional<double> point_at(const DetectedTimeline& detected, std::uint32_t k) {
  std::int64_t i = 0;
  if (__builtin_add_overflow(detected.last_index, static_cast<std::int64_t>(k), &i)) return std::nullopt;
  const EtsTimeline& t = detected.timeline;
  if (t.kind == EtsTimeline::Kind::Numeric) {
    // Multiplying from the start, rather than adding the step again and again, keeps rounding
    // errors from piling up.
    const double x = t.start + static_cast<double>(i) * t.step;
    if (!std::isfinite(x)) return std::nullopt;
    return x;
  }
  std::int64_t shift = 0;
  std::int64_t month_index = 0;
  // The sum is only formed if the product did not overflow, so month_index is used only when both
  // succeeded.
  if (__builtin_mul_overflow(i, t.step_months, &shift) ||
      __builtin_add_overflow(t.start_month, shift, &month_index)) {
    return std::nullopt;
  }
  const std::int64_t year = floor_div(month_index, 12);
  // Undoes the year * 12 + month - 1 numbering: 24290 gives year 2024 and month 3.
  const std::int64_t month = month_index - year * 12 + 1;
  if (year < 1900 || year > INT32_MAX) return std::nullopt;
  const DateSystem ds = system_of(t.date_1904);
  const auto dim = static_cast<std::int64_t>(core::date_system_days_in_month(ds, year, month));
  // The same capping as in position(), so a generated date maps back to a whole step.
  const std::int64_t day = t.anchor_day > 0 ? std::min<std::int64_t>(t.anchor_day, dim) : dim;
  return core::date_to_serial(ds, year, month, day);
}

std::optional<double> offset_of(const DetectedTimeline& detected, double x) {
  std::optional<double> p = detected.timeline.position(x);
  if (!p) return std::nullopt;
  // Counted from the last point, not the first: 0 is the last point, 2 is two steps beyond it and
  // negatives lie before it.
  const double offset = *p - static_cast<double>(detected.last_index);
  if (!std::isfinite(offset)) return std::nullopt;
  return offset;
}

// Takes its values by copy or move, so the median can sort them without touching the caller's
// data.
std::optional<double> aggregate_slot(int aggregation, std::vector<double> present) {
  // Counts are answered before the empty check: a slot whose times all have blank values counts 0
  // and is filled, while under the other aggregations it is a gap.
  if (aggregation == 1 || aggregation == 2) return static_cast<double>(present.size());
  if (present.empty()) return std::nullopt;
  switch (aggregation) {
    case 3:
      return *std::max_element(present.begin(), present.end());
    case 4: {
      std::sort(present.begin(), present.end());
      const std::size_t n = present.size();
      return n % 2 == 1 ? present[n / 2] : (present[n / 2 - 1] + present[n / 2]) / 2.0;
    }
    case 5:
      return *std::min_element(present.begin(), present.end());
    case 6: {
      double sum = 0.0;
      for (double v : present) sum += v;
      return sum;
    }
    // Code 0, the average, lands here.
    default: {
      double sum = 0.0;
      for (double v : present) sum += v;
      return sum / static_cast<double>(present.size());
    }
  }
}

std::vector<double> fill_missing_points(const std::vector<std::optional<double>>& slots) {
  const std::size_t n = slots.size();
  std::vector<double> out(n, 0.0);
  // The nearest present slot after each position, found in one backward pass.
  std::vector<std::size_t> next_present(n + 1, n);
  // The extra entry at the end holds n, meaning nothing ahead, so the last slot needs no special
  // case. The loop tests before it decrements, which lets the unsigned index reach 0 without
  // wrapping.
  for (std::size_t i = n; i-- > 0;) next_present[i] = slots[i] ? i : next_present[i + 1];
  std::optional<std::size_t> previous;
  for (std::size_t i = 0; i < n; ++i) {
    if (slots[i]) {
      out[i] = *slots[i];
      previous = i;
      continue;
    }
    const std::size_t q = next_present[i];
    if (previous && q < n) {
      const double a = *slots[*previous];
      const double b = *slots[q];
      // Interpolates between the present slots on both sides, never from filled ones: with 10 in
      // slot 2 and 16 in slot 5, slot 3 gets 10 + 6 * 1 / 3 = 12.
      out[i] = a + (b - a) * static_cast<double>(i - *previous) / static_cast<double>(q - *previous);
    } else if (previous) {
      // After the last present slot its value is repeated; the branch below does the same for
      // slots before the first.
      out[i] = *slots[*previous];
    } else if (q < n) {
      out[i] = *slots[q];
    }
  }
  return out;
}

core::CellResult<EtsSeries> build_ets_series(const Value& values, const Value& timeline,
                                             const EtsOptions& options, bool date_1904) {
  const ArrayArg value_cells = value_as_array(values);
  const ArrayArg time_cells = value_as_array(timeline);
  // Only the cell counts must agree, not the shapes, so a row can be paired with a column.
  if (value_cells->cell_count() != time_cells->cell_count()) return CellError::NA;
  if (value_cells->cell_count() > kMaxCells) return CellError::Num;
  const std::vector<Value>& vs = value_cells->values();
  const std::vector<Value>& ts = time_cells->values();

  struct Pair {
    double t;
    std::optional<double> v;
  };
  std::vector<Pair> pairs;
  pairs.reserve(vs.size());
  for (std::size_t i = 0; i < vs.size(); ++i) {
    const Value& t = ts[i];
    const Value& v = vs[i];
    // Cells are checked pair by pair with the time first, so the earliest pair with a problem
    // decides the error.
    if (t.is_error()) return t.error_value();
    if (v.is_error()) return v.error_value();
    std::optional<double> value;
    if (v.is_number()) {
      value = v.number_value();
    } else if (!v.is_empty()) {
      return CellError::Value;
    }
    if (t.is_empty()) {
      // A value without a time is an error, while a pair blank on both sides is skipped.
      if (value) return CellError::Value;
      continue;
    }
    if (!t.is_number()) return CellError::Value;
    // A time with a blank value is kept: it still shapes the timeline, though it adds nothing to
    // its slot's group.
    pairs.push_back({t.number_value(), value});
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.t < b.t; });
  std::vector<double> distinct;
  distinct.reserve(pairs.size());
  for (const Pair& p : pairs) {
    if (distinct.empty() || distinct.back() != p.t) distinct.push_back(p.t);
  }
  // A single usable pair is #DIV/0!; no pairs at all, or several on one time, are #NUM!.
  if (distinct.size() < 2) return pairs.size() == 1 ? CellError::Div0 : CellError::Num;
  core::CellResult<EtsTimeline> line = EtsTimeline::from_points(distinct, date_1904);
  if (!line.ok()) return line.error();
  const EtsTimeline& tl = line.value();
  std::optional<double> last = tl.position(distinct.back());
  if (!last) return CellError::Num;
  const double steps = std::round(*last);
  // The bound is checked before the slots are allocated, since two close points and a distant one
  // could ask for a huge vector.
  if (!(steps >= 1.0 && steps < static_cast<double>(kMaxSteps))) return CellError::Num;
  const auto slot_count = static_cast<std::size_t>(steps) + 1;
  std::vector<std::optional<double>> slots(slot_count);

  // The pairs are sorted, so those of one slot are adjacent and one running group is enough.
  std::vector<double> group;
  std::optional<std::size_t> group_slot;
  for (const Pair& p : pairs) {
    std::optional<double> pos = tl.position(p.t);
    if (!pos) return CellError::Num;
    const double s = std::round(*pos);
    if (!(s >= 0.0 && s <= steps)) return CellError::Num;
    const auto slot = static_cast<std::size_t>(s);
    if (group_slot && *group_slot != slot) {
      slots[*group_slot] = aggregate_slot(options.aggregation, std::move(group));
      // A moved-from vector has unspecified contents, so it is cleared before it collects the next
      // slot.
      group.clear();
    }
    group_slot = slot;
    if (p.v) group.push_back(*p.v);
  }
  // The loop only stores a group when the next slot begins, so the last group is stored here.
  if (group_slot) slots[*group_slot] = aggregate_slot(options.aggregation, std::move(group));

  const auto filled = static_cast<std::size_t>(
      std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s.has_value(); }));
  // Up to 30% of the slots may be empty, the same limit as in detect_timeline; here 10 slots need
  // 7 filled ones.
  if (filled == 0 || static_cast<double>(slot_count - filled) > 0.3 * static_cast<double>(slot_count)) {
    return CellError::Num;
  }
  EtsSeries series;
  series.timeline = tl;
  if (options.data_completion) {
    series.values = fill_missing_points(slots);
  } else {
    series.values.reserve(slot_count);
    // With completion off, gaps count as 0 instead of being interpolated.
    for (const auto& s : slots) series.values.push_back(s.value_or(0.0));
  }
  // Months differ in length, so a monthly step is reported as the average number of days: 90 days
  // over 3 steps gives 30.
  series.step =
      tl.kind == EtsTimeline::Kind::Numeric ? tl.step : (distinct.back() - distinct.front()) / steps;
  return series;
}

}  // namespace tabloom::functions::ets
