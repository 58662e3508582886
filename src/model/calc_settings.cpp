// Calculation settings: setters, effective limits and the JSON form.
#include "model/calc_settings.h"

#include <array>
#include <cmath>
#include <string_view>

#include "core/json.h"
#include "model/record_json.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

constexpr std::array<std::string_view, 3> kModeNames = {"Automatic", "AutomaticExceptTables", "Manual"};

}  // namespace

const char* calc_mode_name(CalcMode mode) {
  switch (mode) {
    case CalcMode::Automatic:
      return "Automatic";
    case CalcMode::AutomaticExceptTables:
      return "AutomaticExceptTables";
    case CalcMode::Manual:
      return "Manual";
  }
  return "Automatic";
}

void write_json(CalcMode mode, core::json::Writer& w) { w.string(calc_mode_name(mode)); }

core::Result<CalcMode> read_calc_mode_json(core::json::Source& src) {
  YXO_ASSIGN_OR_RETURN(std::size_t index, record_json::read_unit_variant(src, kModeNames));
  return static_cast<CalcMode>(index);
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

using C = CalcSettings;
constexpr auto kCalcSettingsSchema = rc::schema<C>(
    "struct CalcSettings", rc::field<&C::mode, rc::Enum<kModeNames, true>>("mode"),
    rc::field<&C::iterative, rc::Bool>("iterative"), rc::field<&C::max_iterations, rc::U32>("max_iterations"),
    rc::field<&C::max_change, MaxChange>("max_change"),
    rc::field<&C::precision_as_displayed, rc::Bool>("precision_as_displayed"));

}  // namespace

void CalcSettings::write_json(core::json::Writer& w) const { kCalcSettingsSchema.write(w, *this); }

core::Result<CalcSettings> CalcSettings::read_json(core::json::Source& src) {
  return kCalcSettingsSchema.read(src);
}

}  // namespace tabloom::model
