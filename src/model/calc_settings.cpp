// Calculation settings: setters, effective limits and the JSON form.
#include "model/calc_settings.h"

#include <array>
#include <cmath>
#include <string_view>

#include "core/json.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

constexpr std::array<std::string_view, 3> kModeNames = {"Automatic", "AutomaticExceptTables", "Manual"};
// Written and read by name; a mode beyond the table is written as the first.
using CalcModeCodec = record_codec::Enum<kModeNames, true>;

}  // namespace

const char* calc_mode_name(CalcMode mode) {
  const auto i = static_cast<std::size_t>(mode);
  return (i < kModeNames.size() ? kModeNames[i] : kModeNames[0]).data();
}

void write_json(CalcMode mode, core::json::Writer& w) { CalcModeCodec::write(w, mode); }

core::Result<CalcMode> read_calc_mode_json(core::json::Source& src) {
  CalcMode mode{};
  YXO_TRY(CalcModeCodec::read(src, mode));
  return mode;
}

void CalcSettings::set_max_change(double value) {
  if (std::isfinite(value)) max_change = std::fabs(value);
}

void CalcSettings::set_max_iterations(std::uint32_t count) {
  max_iterations =
      count < kMinIterations ? kMinIterations : (count > kMaxIterations ? kMaxIterations : count);
}

std::uint32_t CalcSettings::iteration_limit() const {
  CalcSettings clamped;
  clamped.set_max_iterations(max_iterations);
  return clamped.max_iterations;
}

double CalcSettings::change_limit() const {
  CalcSettings clamped;
  clamped.set_max_change(max_change);
  return clamped.max_change;
}

namespace {

namespace rc = record_codec;

// JSON has no text for NaN or infinities; such a value (which only code
// bypassing the setter can store) is written as the value in force.
struct MaxChange {
  static core::Status read(core::json::Source& s, double& v) { return rc::F64::read(s, v); }
  static void write(core::json::Writer& w, double v) {
    w.number(std::isfinite(v) ? v : CalcSettings().change_limit());
  }
};

using CS = CalcSettings;
constexpr auto kCalcSettingsSchema =
    rc::schema<CS>("struct CalcSettings", rc::field<&CS::mode, CalcModeCodec>("mode"),
                   rc::field<&CS::iterative, rc::Bool>("iterative"),
                   rc::field<&CS::max_iterations, rc::U32>("max_iterations"),
                   rc::field<&CS::max_change, MaxChange>("max_change"),
                   rc::field<&CS::precision_as_displayed, rc::Bool>("precision_as_displayed"));

}  // namespace

void CalcSettings::write_json(core::json::Writer& w) const { kCalcSettingsSchema.write(w, *this); }

core::Result<CalcSettings> CalcSettings::read_json(core::json::Source& src) {
  return kCalcSettingsSchema.read(src);
}

}  // namespace tabloom::model
