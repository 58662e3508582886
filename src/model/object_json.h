// Internal JSON helpers of the drawing, chart and sparkline records: floats
// that always read back, optional values, lists and enumerations by variant
// name. Included only by .cpp files (it pulls in the JSON module).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "model/color.h"
#include "model/record_json.h"
#include "model/record_codec.h"

namespace tabloom::model::object_json {

using core::Result;
using core::Status;
using core::json::Peek;
using core::json::Source;
using core::json::Writer;
using record_json::Field;
using record_json::FieldKind;

// A float in a place that refuses null: a value that is not a number is
// written as 0 and an infinite one as the largest finite value of its sign,
// so that a saved file always reads again.
void write_f32(Writer& w, float value);
void write_f64(Writer& w, double value);
// An optional float: null when absent or not finite (it then reads back as
// absent, which the optional place accepts).
void write_opt_f32(Writer& w, const std::optional<float>& value);
void write_opt_f64(Writer& w, const std::optional<double>& value);
void write_opt_string(Writer& w, const std::optional<std::string>& value);
void write_opt_color(Writer& w, const std::optional<Color>& value);
void write_opt_bool(Writer& w, const std::optional<bool>& value);

// Any JSON number, kept as the nearest 32-bit float; magnitudes beyond the
// 32-bit range are held at the largest finite float of their sign.
Result<float> read_f32(Source& src);
// Any JSON number as a double.
Result<double> read_f64(Source& src);

Result<std::optional<std::string>> read_opt_string(Source& src);
Result<std::optional<Color>> read_opt_color(Source& src);

// Codecs of the descriptor rows for the floats above: a float always written
// as a number that reads again, and an optional one written as null when
// absent or not finite.
template <class F, Result<F> (*Read)(Source&), void (*Write)(Writer&, F)>
struct FiniteFloat {
  static Status read(Source& s, F& v) {
    YXO_ASSIGN_OR_RETURN(v, Read(s));
    return core::ok_status();
  }
  static void write(Writer& w, F v) { Write(w, v); }
};
template <class F, Result<F> (*Read)(Source&), void (*Write)(Writer&, const std::optional<F>&)>
struct OptFiniteFloat {
  static Status read(Source& s, std::optional<F>& v) {
    return record_codec::Opt<FiniteFloat<F, Read, nullptr>>::read(s, v);
  }
  static void write(Writer& w, const std::optional<F>& v) { Write(w, v); }
};

using F32 = FiniteFloat<float, &read_f32, &write_f32>;
using F64 = FiniteFloat<double, &read_f64, &write_f64>;
using OptF32 = OptFiniteFloat<float, &read_f32, &write_opt_f32>;
using OptF64 = OptFiniteFloat<double, &read_f64, &write_opt_f64>;

// A variant without data written as its name.
template <class E, std::size_t N>
void write_variant(Writer& w, const std::array<std::string_view, N>& names, E value) {
  w.string(names[static_cast<std::size_t>(value)]);
}

template <class E, std::size_t N>
Result<E> read_variant(Source& src, const std::array<std::string_view, N>& names) {
  YXO_ASSIGN_OR_RETURN(std::size_t index, record_json::read_unit_variant(src, names));
  return static_cast<E>(index);
}

template <class E, std::size_t N>
Result<std::optional<E>> read_opt_variant(Source& src, const std::array<std::string_view, N>& names) {
  return record_json::read_optional<E>(src, [&](Source& s) { return read_variant<E>(s, names); });
}

template <class E, std::size_t N>
void write_opt_variant(Writer& w, const std::array<std::string_view, N>& names,
                       const std::optional<E>& value) {
  if (value) {
    write_variant(w, names, *value);
  } else {
    w.null();
  }
}

using record_json::read_list;

template <class T, class WriteElement>
void write_list(Writer& w, const std::vector<T>& list, WriteElement&& write_element) {
  w.begin_array();
  for (const T& element : list) write_element(w, element);
  w.end_array();
}

// Reads `value` (a field of the record under construction) with `read`.
template <class T, class Read>
Status read_into(Source& src, T& value, Read&& read) {
  YXO_ASSIGN_OR_RETURN(value, read(src));
  return core::ok_status();
}

}  // namespace tabloom::model::object_json
