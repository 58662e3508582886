// Calculation settings: setters, effective limits and the JSON form.
#include "model/calc_settings.h"

#include <array>
#include <cmath>
#include <string_view>

#include "core/json.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

constexpr std::array<std::string_view, 3> kModeNames = {"Automatic", "AutomaticExceptTables", "Manual"};

constexpr std::array<record_json::Field, 5> kFields = {{
    {"mode", record_json::FieldKind::Required},
    {"iterative", record_json::FieldKind::Required},
    {"max_iterations", record_json::FieldKind::Required},
    {"max_change", record_json::FieldKind::Required},
    {"precision_as_displayed", record_json::FieldKind::Required},
}};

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

void CalcSettings::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("mode");
  model::write_json(mode, w);
  w.key("iterative");
  w.boolean(iterative);
  w.key("max_iterations");
  w.number(max_iterations);
  w.key("max_change");
  // JSON has no text for NaN or infinities; such a value (which only code
  // bypassing the setter can store) is written as the value in force.
  w.number(std::isfinite(max_change) ? max_change : change_limit());
  w.key("precision_as_displayed");
  w.boolean(precision_as_displayed);
  w.end_object();
}

core::Result<CalcSettings> CalcSettings::read_json(core::json::Source& src) {
  CalcSettings s;
  YXO_TRY(record_json::read_record(src, "struct CalcSettings", kFields,
                                   [&](std::size_t index, core::json::Source& in) -> core::Status {
                                     switch (index) {
                                       case 0: {
                                         YXO_ASSIGN_OR_RETURN(s.mode, read_calc_mode_json(in));
                                         break;
                                       }
                                       case 1: {
                                         YXO_ASSIGN_OR_RETURN(s.iterative, in.read_bool());
                                         break;
                                       }
                                       case 2: {
                                         YXO_ASSIGN_OR_RETURN(s.max_iterations, in.read_u32());
                                         break;
                                       }
                                       case 3: {
                                         YXO_ASSIGN_OR_RETURN(s.max_change, in.read_f64());
                                         break;
                                       }
                                       default: {
                                         YXO_ASSIGN_OR_RETURN(s.precision_as_displayed, in.read_bool());
                                         break;
                                       }
                                     }
                                     return core::ok_status();
                                   }));
  return s;
}

}  // namespace tabloom::model
