// Calculation settings of a workbook: the calculation mode and the iteration
// settings, with the setters that keep them in range and their JSON form.
#pragma once

#include <cstdint>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class CalcMode : std::uint8_t { Automatic = 0, AutomaticExceptTables = 1, Manual = 2 };

// "Automatic", "AutomaticExceptTables" or "Manual".
const char* calc_mode_name(CalcMode mode);
void write_json(CalcMode mode, core::json::Writer& w);
core::Result<CalcMode> read_calc_mode_json(core::json::Source& src);

inline constexpr std::uint32_t kMinIterations = 1;
inline constexpr std::uint32_t kMaxIterations = 32767;
inline constexpr double kDefaultMaxChange = 0.001;

struct CalcSettings {
  CalcMode mode = CalcMode::Automatic;
  bool iterative = false;
  // Kept in 1..32767 by its setter; a value read from a file is stored as
  // read, so consumers use iteration_limit().
  std::uint32_t max_iterations = 100;
  // Kept finite and non-negative by its setter; consumers use change_limit().
  double max_change = kDefaultMaxChange;
  bool precision_as_displayed = false;

  static CalcSettings defaults() { return CalcSettings{}; }

  // The absolute value of a finite number; NaN and infinities are ignored.
  void set_max_change(double value);
  // Clamped to 1..32767.
  void set_max_iterations(std::uint32_t count);

  // The settings as calculation must use them, whatever a file held:
  // max_iterations clamped to 1..32767, and max_change as its setter would
  // store it (a non-finite value gives the default 0.001).
  std::uint32_t iteration_limit() const;
  double change_limit() const;

  bool operator==(const CalcSettings&) const = default;

  void write_json(core::json::Writer& w) const;
  // Values are taken as read: nothing is clamped here.
  static core::Result<CalcSettings> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
