// JSON form of a chart series and the records inside it: data labels, error
// bars with their amount, trend lines with their kind.
#include "model/chart.h"
#include "model/chart_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace names = chart_names;

Result<std::optional<float>> read_opt_f32(Source& src) {
  return record_json::read_optional<float>(src, read_f32);
}

Result<std::optional<LineDash>> read_opt_dash(Source& src) {
  return read_opt_variant<LineDash>(src, names::kLineDash);
}

}  // namespace

// ---- SeriesLabels ----

void SeriesLabels::write_json(Writer& w) const {
  w.begin_object();
  w.key("value");
  w.boolean(value);
  w.key("series_name");
  w.boolean(series_name);
  w.key("category_name");
  w.boolean(category_name);
  w.key("position");
  write_variant(w, names::kLabelPosition, position);
  w.key("rotation");
  write_f32(w, rotation);
  w.end_object();
}

Result<SeriesLabels> SeriesLabels::read_json(Source& src) {
  static constexpr Field kFields[] = {{"value", FieldKind::Default},
                                      {"series_name", FieldKind::Default},
                                      {"category_name", FieldKind::Default},
                                      {"position", FieldKind::Default},
                                      {"rotation", FieldKind::Default}};
  SeriesLabels l;
  YXO_TRY(record_json::read_record(
      src, "struct SeriesLabels", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, l.value, record_json::read_bool);
          case 1:
            return read_into(s, l.series_name, record_json::read_bool);
          case 2:
            return read_into(s, l.category_name, record_json::read_bool);
          case 3:
            return read_into(s, l.position,
                             [](Source& x) { return read_variant<LabelPosition>(x, names::kLabelPosition); });
          default:
            return read_into(s, l.rotation, read_f32);
        }
      }));
  return l;
}

// ---- ErrorAmount ----

void ErrorAmount::write_json(Writer& w) const {
  const std::string_view name = names::kErrorAmount[static_cast<int>(type)];
  if (type == Type::StdErr) {
    w.string(name);
    return;
  }
  w.begin_object();
  w.key(name);
  if (type == Type::Custom) {
    w.begin_object();
    w.key("plus");
    write_opt_string(w, plus);
    w.key("minus");
    write_opt_string(w, minus);
    w.end_object();
  } else {
    write_f64(w, value);
  }
  w.end_object();
}

Result<ErrorAmount> ErrorAmount::read_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(record_json::VariantHead head, record_json::open_variant(src, names::kErrorAmount));
  ErrorAmount amount;
  amount.type = static_cast<Type>(head.index);
  switch (amount.type) {
    case Type::StdErr: {
      if (head.bare) return amount;
      YXO_ASSIGN_OR_RETURN(Peek content, src.peek());
      if (content != Peek::Null) return src.invalid_type("unit");
      YXO_TRY(src.read_null());
      break;
    }
    case Type::Custom: {
      if (head.bare) return record_json::unit_variant_given(src, "struct variant");
      static constexpr Field kFields[] = {{"plus", FieldKind::Optional}, {"minus", FieldKind::Optional}};
      YXO_TRY(record_json::read_record(
          src, "struct variant ErrorAmount::Custom", kFields, [&](std::size_t field, Source& s) -> Status {
            return read_into(s, field == 0 ? amount.plus : amount.minus, read_opt_string);
          }));
      break;
    }
    default: {
      if (head.bare) return record_json::unit_variant_given(src, "newtype variant");
      YXO_ASSIGN_OR_RETURN(amount.value, read_f64(src));
      break;
    }
  }
  YXO_TRY(record_json::close_variant(src));
  return amount;
}

// ---- ErrorBars ----

void ErrorBars::write_json(Writer& w) const {
  w.begin_object();
  w.key("direction");
  write_variant(w, names::kErrorBarDirection, direction);
  w.key("sides");
  write_variant(w, names::kErrorBarSides, sides);
  w.key("amount");
  amount.write_json(w);
  w.key("no_end_cap");
  w.boolean(no_end_cap);
  w.key("color");
  write_opt_color(w, color);
  w.key("width");
  write_opt_f32(w, width);
  w.key("dash");
  write_opt_variant(w, names::kLineDash, dash);
  w.end_object();
}

Result<ErrorBars> ErrorBars::read_json(Source& src) {
  static constexpr Field kFields[] = {{"direction"},
                                      {"sides"},
                                      {"amount"},
                                      {"no_end_cap"},
                                      {"color", FieldKind::Optional},
                                      {"width", FieldKind::Optional},
                                      {"dash", FieldKind::Optional}};
  ErrorBars e;
  YXO_TRY(
      record_json::read_record(src, "struct ErrorBars", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, e.direction, [](Source& x) {
              return read_variant<ErrorBarDirection>(x, names::kErrorBarDirection);
            });
          case 1:
            return read_into(s, e.sides,
                             [](Source& x) { return read_variant<ErrorBarSides>(x, names::kErrorBarSides); });
          case 2:
            return read_into(s, e.amount, ErrorAmount::read_json);
          case 3:
            return read_into(s, e.no_end_cap, record_json::read_bool);
          case 4:
            return read_into(s, e.color, read_opt_color);
          case 5:
            return read_into(s, e.width, read_opt_f32);
          default:
            return read_into(s, e.dash, read_opt_dash);
        }
      }));
  return e;
}

// ---- TrendlineKind ----

void TrendlineKind::write_json(Writer& w) const {
  const std::string_view name = names::kTrendlineKind[static_cast<int>(type)];
  if (type != Type::Polynomial && type != Type::MovingAverage) {
    w.string(name);
    return;
  }
  w.begin_object();
  w.key(name);
  w.number(type == Type::Polynomial ? std::uint32_t{order} : period);
  w.end_object();
}

Result<TrendlineKind> TrendlineKind::read_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(record_json::VariantHead head, record_json::open_variant(src, names::kTrendlineKind));
  TrendlineKind kind = plain(static_cast<Type>(head.index));
  if (kind.type == Type::Polynomial || kind.type == Type::MovingAverage) {
    if (head.bare) return record_json::unit_variant_given(src, "newtype variant");
    if (kind.type == Type::Polynomial) {
      YXO_ASSIGN_OR_RETURN(kind.order, record_json::read_u8(src));
    } else {
      YXO_ASSIGN_OR_RETURN(kind.period, src.read_u32());
    }
  } else {
    if (head.bare) return kind;
    YXO_ASSIGN_OR_RETURN(Peek content, src.peek());
    if (content != Peek::Null) return src.invalid_type("unit");
    YXO_TRY(src.read_null());
  }
  YXO_TRY(record_json::close_variant(src));
  return kind;
}

// ---- Trendline ----

void Trendline::write_json(Writer& w) const {
  w.begin_object();
  w.key("kind");
  kind.write_json(w);
  w.key("name");
  write_opt_string(w, name);
  w.key("forward");
  write_f64(w, forward);
  w.key("backward");
  write_f64(w, backward);
  w.key("intercept");
  write_opt_f64(w, intercept);
  w.key("display_equation");
  w.boolean(display_equation);
  w.key("display_r_squared");
  w.boolean(display_r_squared);
  w.key("color");
  write_opt_color(w, color);
  w.key("width");
  write_opt_f32(w, width);
  w.key("dash");
  write_opt_variant(w, names::kLineDash, dash);
  w.end_object();
}

Result<Trendline> Trendline::read_json(Source& src) {
  static constexpr Field kFields[] = {{"kind"},
                                      {"name", FieldKind::Optional},
                                      {"forward"},
                                      {"backward"},
                                      {"intercept", FieldKind::Optional},
                                      {"display_equation"},
                                      {"display_r_squared"},
                                      {"color", FieldKind::Optional},
                                      {"width", FieldKind::Optional},
                                      {"dash", FieldKind::Optional}};
  Trendline t;
  YXO_TRY(
      record_json::read_record(src, "struct Trendline", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, t.kind, TrendlineKind::read_json);
          case 1:
            return read_into(s, t.name, read_opt_string);
          case 2:
            return read_into(s, t.forward, read_f64);
          case 3:
            return read_into(s, t.backward, read_f64);
          case 4:
            return read_into(s, t.intercept,
                             [](Source& x) { return record_json::read_optional<double>(x, read_f64); });
          case 5:
            return read_into(s, t.display_equation, record_json::read_bool);
          case 6:
            return read_into(s, t.display_r_squared, record_json::read_bool);
          case 7:
            return read_into(s, t.color, read_opt_color);
          case 8:
            return read_into(s, t.width, read_opt_f32);
          default:
            return read_into(s, t.dash, read_opt_dash);
        }
      }));
  return t;
}

// ---- Series ----

void Series::write_json(Writer& w) const {
  w.begin_object();
  w.key("name");
  write_opt_string(w, name);
  w.key("categories");
  write_opt_string(w, categories);
  w.key("values");
  w.string(values);
  w.key("bubble_sizes");
  write_opt_string(w, bubble_sizes);
  w.key("color");
  write_opt_color(w, color);
  w.key("secondary");
  w.boolean(secondary);
  w.key("kind");
  write_opt_variant(w, names::kChartKind, kind);
  w.key("smooth");
  w.boolean(smooth);
  w.key("trendlines");
  write_list(w, trendlines, [](Writer& ww, const Trendline& t) { t.write_json(ww); });
  w.key("error_bars");
  write_list(w, error_bars, [](Writer& ww, const ErrorBars& e) { e.write_json(ww); });
  if (label_number_format) {
    w.key("label_number_format");
    w.string(*label_number_format);
  }
  if (labels) {
    w.key("labels");
    labels->write_json(w);
  }
  w.end_object();
}

Result<Series> Series::read_json(Source& src) {
  static constexpr Field kFields[] = {{"name", FieldKind::Optional},
                                      {"categories", FieldKind::Optional},
                                      {"values"},
                                      {"bubble_sizes", FieldKind::Optional},
                                      {"color", FieldKind::Optional},
                                      {"secondary"},
                                      {"kind", FieldKind::Optional},
                                      {"smooth", FieldKind::Default},
                                      {"trendlines", FieldKind::Default},
                                      {"error_bars", FieldKind::Default},
                                      {"label_number_format", FieldKind::Default},
                                      {"labels", FieldKind::Default}};
  Series se;
  YXO_TRY(
      record_json::read_record(src, "struct Series", kFields, [&](std::size_t field, Source& s) -> Status {
        switch (field) {
          case 0:
            return read_into(s, se.name, read_opt_string);
          case 1:
            return read_into(s, se.categories, read_opt_string);
          case 2:
            return read_into(s, se.values, record_json::read_string);
          case 3:
            return read_into(s, se.bubble_sizes, read_opt_string);
          case 4:
            return read_into(s, se.color, read_opt_color);
          case 5:
            return read_into(s, se.secondary, record_json::read_bool);
          case 6:
            return read_into(s, se.kind,
                             [](Source& x) { return read_opt_variant<ChartKind>(x, names::kChartKind); });
          case 7:
            return read_into(s, se.smooth, record_json::read_bool);
          case 8:
            return read_into(s, se.trendlines,
                             [](Source& x) { return read_list<Trendline>(x, Trendline::read_json); });
          case 9:
            return read_into(s, se.error_bars,
                             [](Source& x) { return read_list<ErrorBars>(x, ErrorBars::read_json); });
          case 10:
            return read_into(s, se.label_number_format, read_opt_string);
          default:
            return read_into(s, se.labels, [](Source& x) {
              return record_json::read_optional<SeriesLabels>(x, SeriesLabels::read_json);
            });
        }
      }));
  return se;
}

}  // namespace tabloom::model
