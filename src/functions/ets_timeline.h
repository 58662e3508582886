// The regular timeline of the exponential-smoothing forecasts: how a set of
// time stamps is read as evenly spaced points (numbers or whole months), and
// where further points lie. The FORECAST.ETS functions and the Forecast Sheet
// command read a history's timeline the same way through it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/value.h"

namespace tabloom::functions::ets {

// A regular timeline: point k is start + k * step (numeric), or lies in
// month start_month + k * step_months on the anchor day (monthly).
struct EtsTimeline {
  enum class Kind : std::uint8_t { Numeric, Monthly };
  Kind kind = Kind::Numeric;
  double start = 0;
  double step = 1;
  // Monthly: anchor_day 1..31, or 0 for the month's last day.
  int anchor_day = 0;
  std::int64_t start_month = 0;  // year * 12 + month - 1
  std::int64_t step_months = 1;
  bool date_1904 = false;

  // Sorted, distinct points (at least two); #NUM! when irregular.
  static core::CellResult<EtsTimeline> from_points(std::span<const double> points, bool date_1904);
  // The fractional step index of x.
  std::optional<double> position(double x) const;
};

struct DetectedTimeline {
  EtsTimeline timeline;
  std::int64_t last_index = 0;
};

// The timeline of a set of time stamps and where the last lies; none when
// no regular timeline fits or too many points are missing.
std::optional<DetectedTimeline> detect_timeline(std::span<const double> values, bool date_1904);
// The serial k steps after the last given point.
std::optional<double> point_at(const DetectedTimeline& detected, std::uint32_t k);
// How many steps x lies after the last given point.
std::optional<double> offset_of(const DetectedTimeline& detected, double x);

}  // namespace tabloom::functions::ets
