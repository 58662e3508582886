// JSON helpers of the drawing, chart and sparkline records: floats that
// always read back, optional values.
#include "model/object_json.h"

#include <cmath>
#include <limits>

#include "model/line_info.h"

namespace tabloom::model::object_json {

namespace {

template <class F>
F finite_or_clamped(F value) {
  if (std::isnan(value)) return F{0};
  if (value == std::numeric_limits<F>::infinity()) return std::numeric_limits<F>::max();
  if (value == -std::numeric_limits<F>::infinity()) return -std::numeric_limits<F>::max();
  return value;
}

}  // namespace

void write_f32(Writer& w, float value) { write_f32_json(w, finite_or_clamped(value)); }

void write_f64(Writer& w, double value) { w.number(finite_or_clamped(value)); }

void write_opt_f32(Writer& w, const std::optional<float>& value) {
  if (value && std::isfinite(*value)) {
    write_f32_json(w, *value);
  } else {
    w.null();
  }
}

void write_opt_f64(Writer& w, const std::optional<double>& value) {
  if (value && std::isfinite(*value)) {
    w.number(*value);
  } else {
    w.null();
  }
}

void write_opt_string(Writer& w, const std::optional<std::string>& value) {
  if (value) {
    w.string(*value);
  } else {
    w.null();
  }
}

void write_opt_color(Writer& w, const std::optional<Color>& value) {
  if (value) {
    value->write_json(w);
  } else {
    w.null();
  }
}

void write_opt_bool(Writer& w, const std::optional<bool>& value) {
  if (value) {
    w.boolean(*value);
  } else {
    w.null();
  }
}

Result<float> read_f32(Source& src) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Number) return src.invalid_type("f32");
  YXO_ASSIGN_OR_RETURN(core::json::Number n, src.read_number());
  const double d = n.as_f64();
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d > kMax) return std::numeric_limits<float>::max();
  if (d < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(d);
}

Result<double> read_f64(Source& src) { return src.read_f64(); }

Result<std::optional<std::string>> read_opt_string(Source& src) {
  return record_json::read_optional<std::string>(src, [](Source& s) { return s.read_string(); });
}

Result<std::optional<Color>> read_opt_color(Source& src) {
  return record_json::read_optional<Color>(src, [](Source& s) { return Color::read_json(s); });
}

}  // namespace tabloom::model::object_json
