// JSON form of the conditional-format records: the operator, the value kinds,
// the eighteen rule variants with their field tables, the format record, and
// the in-memory value of a rule.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "core/json.h"
#include "model/cond_format.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Peek;
using core::json::Source;
using core::json::Writer;
using record_json::Field;
using record_json::FieldKind;

constexpr std::array<std::string_view, 8> kOperatorNames = {
    "Between", "NotBetween", "Equal", "NotEqual", "Greater", "Less", "GreaterOrEqual", "LessOrEqual"};

constexpr std::array<std::string_view, 6> kValueKindNames = {"Min",     "Max",        "Number",
                                                             "Percent", "Percentile", "Formula"};

constexpr std::array<std::string_view, 18> kRuleNames = {
    "CellIs", "Expression",   "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
    "Blanks", "NoBlanks",     "Errors",       "NoErrors",        "Duplicate",  "Unique",
    "Top10",  "AboveAverage", "TimePeriod",   "ColorScale",      "DataBar",    "IconSet"};

constexpr std::array<Field, 4> kCondFormatFields = {{{"ranges"}, {"rule"}, {"priority"}, {"stop_if_true"}}};

constexpr std::array<Field, 4> kCellIsFields = {{{"op"}, {"a"}, {"b", FieldKind::Optional}, {"style"}}};
constexpr std::array<Field, 2> kExpressionFields = {{{"formula"}, {"style"}}};
constexpr std::array<Field, 2> kTextFields = {{{"text"}, {"style"}}};
constexpr std::array<Field, 1> kStyleFields = {{{"style"}}};
constexpr std::array<Field, 4> kTop10Fields = {{{"bottom"}, {"percent"}, {"rank"}, {"style"}}};
constexpr std::array<Field, 4> kAboveAverageFields = {{{"below"}, {"equal"}, {"std_dev"}, {"style"}}};
constexpr std::array<Field, 2> kTimePeriodFields = {{{"period"}, {"style"}}};
constexpr std::array<Field, 1> kColorScaleFields = {{{"stops"}}};
constexpr std::array<Field, 5> kDataBarFields = {{{"min"}, {"max"}, {"color"}, {"gradient"}, {"show_value"}}};
constexpr std::array<Field, 4> kIconSetFields = {{{"set"}, {"thresholds"}, {"reverse"}, {"show_value"}}};

// The nearest finite number, so that the text always reads back.
double finite_or_nearest(double x) {
  if (std::isnan(x)) return 0.0;
  return std::clamp(x, -DBL_MAX, DBL_MAX);
}

using record_json::read_list;

// A two-element array [value kind, colour].
Result<CfColorStop> read_stop(Source& src) {
  CfColorStop out;
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Array) return src.invalid_type("a tuple of size 2");
  YXO_TRY(src.begin_array());
  for (std::size_t i = 0; i < 2; ++i) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) {
      (void)src.end_array();
      return src.invalid_length(i, "a tuple of size 2");
    }
    if (i == 0) {
      YXO_ASSIGN_OR_RETURN(out.first, CfValueKind::read_json(src));
    } else {
      YXO_ASSIGN_OR_RETURN(out.second, Color::read_json(src));
    }
  }
  YXO_TRY(src.end_array());
  return out;
}

// ---- writing the variants' fields ----

void write_style(Writer& w, const Style& style) {
  w.key("style");
  style.write_json(w);
}

void write_fields(Writer& w, const cf::CellIs& r) {
  w.key("op");
  write_cf_operator_json(r.op, w);
  w.key("a");
  w.string(r.a);
  w.key("b");
  if (r.b) {
    w.string(*r.b);
  } else {
    w.null();
  }
  write_style(w, r.style);
}

void write_fields(Writer& w, const cf::Expression& r) {
  w.key("formula");
  w.string(r.formula);
  write_style(w, r.style);
}

template <class T>
requires std::is_same_v<T, cf::ContainsText> || std::is_same_v<T, cf::NotContainsText> ||
    std::is_same_v<T, cf::BeginsWith> || std::is_same_v<T, cf::EndsWith>
void write_fields(Writer& w, const T& r) {
  w.key("text");
  w.string(r.text);
  write_style(w, r.style);
}

template <class T>
requires std::is_same_v<T, cf::Blanks> || std::is_same_v<T, cf::NoBlanks> || std::is_same_v<T, cf::Errors> ||
    std::is_same_v<T, cf::NoErrors> || std::is_same_v<T, cf::Duplicate> || std::is_same_v<T, cf::Unique>
void write_fields(Writer& w, const T& r) { write_style(w, r.style); }

void write_fields(Writer& w, const cf::Top10& r) {
  w.key("bottom");
  w.boolean(r.bottom);
  w.key("percent");
  w.boolean(r.percent);
  w.key("rank");
  w.number(r.rank);
  write_style(w, r.style);
}

void write_fields(Writer& w, const cf::AboveAverage& r) {
  w.key("below");
  w.boolean(r.below);
  w.key("equal");
  w.boolean(r.equal);
  w.key("std_dev");
  w.number(std::uint32_t{r.std_dev});
  write_style(w, r.style);
}

void write_fields(Writer& w, const cf::TimePeriod& r) {
  w.key("period");
  w.string(r.period);
  write_style(w, r.style);
}

void write_fields(Writer& w, const cf::ColorScale& r) {
  w.key("stops");
  w.begin_array();
  for (const auto& [where, color] : r.stops) {
    w.begin_array();
    where.write_json(w);
    color.write_json(w);
    w.end_array();
  }
  w.end_array();
}

void write_fields(Writer& w, const cf::DataBar& r) {
  w.key("min");
  r.min.write_json(w);
  w.key("max");
  r.max.write_json(w);
  w.key("color");
  r.color.write_json(w);
  w.key("gradient");
  w.boolean(r.gradient);
  w.key("show_value");
  w.boolean(r.show_value);
}

void write_fields(Writer& w, const cf::IconSet& r) {
  w.key("set");
  w.string(r.set);
  w.key("thresholds");
  w.begin_array();
  for (const CfValueKind& t : r.thresholds) t.write_json(w);
  w.end_array();
  w.key("reverse");
  w.boolean(r.reverse);
  w.key("show_value");
  w.boolean(r.show_value);
}

// ---- reading the variants' fields ----

Status read_into(Source& in, std::string& out) {
  YXO_ASSIGN_OR_RETURN(out, in.read_string());
  return core::ok_status();
}

Status read_into(Source& in, bool& out) {
  YXO_ASSIGN_OR_RETURN(out, in.read_bool());
  return core::ok_status();
}

Status read_into(Source& in, Style& out) {
  YXO_ASSIGN_OR_RETURN(out, Style::read_json(in));
  return core::ok_status();
}

Status read_into(Source& in, CfValueKind& out) {
  YXO_ASSIGN_OR_RETURN(out, CfValueKind::read_json(in));
  return core::ok_status();
}

template <std::size_t N, class ReadField>
Status read_variant_fields(Source& in, std::string_view what, const std::array<Field, N>& fields,
                           ReadField&& read_field) {
  return record_json::read_record(in, what, fields, std::forward<ReadField>(read_field));
}

Result<CfRuleVariant> read_rule_body(Source& in, std::size_t index, const std::string& what) {
  switch (index) {
    case 0: {
      cf::CellIs r;
      YXO_TRY(read_variant_fields(in, what, kCellIsFields, [&](std::size_t i, Source& s) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(r.op, read_cf_operator_json(s));
            return core::ok_status();
          }
          case 1:
            return read_into(s, r.a);
          case 2: {
            YXO_ASSIGN_OR_RETURN(
                r.b, record_json::read_optional<std::string>(s, [](Source& x) { return x.read_string(); }));
            return core::ok_status();
          }
          default:
            return read_into(s, r.style);
        }
      }));
      return CfRuleVariant(std::move(r));
    }
    case 1: {
      cf::Expression r;
      YXO_TRY(read_variant_fields(in, what, kExpressionFields, [&](std::size_t i, Source& s) {
        return i == 0 ? read_into(s, r.formula) : read_into(s, r.style);
      }));
      return CfRuleVariant(std::move(r));
    }
    case 2:
    case 3:
    case 4:
    case 5: {
      std::string text;
      Style style;
      YXO_TRY(read_variant_fields(in, what, kTextFields, [&](std::size_t i, Source& s) {
        return i == 0 ? read_into(s, text) : read_into(s, style);
      }));
      if (index == 2) return CfRuleVariant(cf::ContainsText{std::move(text), std::move(style)});
      if (index == 3) return CfRuleVariant(cf::NotContainsText{std::move(text), std::move(style)});
      if (index == 4) return CfRuleVariant(cf::BeginsWith{std::move(text), std::move(style)});
      return CfRuleVariant(cf::EndsWith{std::move(text), std::move(style)});
    }
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
      Style style;
      YXO_TRY(read_variant_fields(in, what, kStyleFields,
                                  [&](std::size_t, Source& s) { return read_into(s, style); }));
      switch (index) {
        case 6:
          return CfRuleVariant(cf::Blanks{std::move(style)});
        case 7:
          return CfRuleVariant(cf::NoBlanks{std::move(style)});
        case 8:
          return CfRuleVariant(cf::Errors{std::move(style)});
        case 9:
          return CfRuleVariant(cf::NoErrors{std::move(style)});
        case 10:
          return CfRuleVariant(cf::Duplicate{std::move(style)});
        default:
          return CfRuleVariant(cf::Unique{std::move(style)});
      }
    }
    case 12: {
      cf::Top10 r;
      YXO_TRY(read_variant_fields(in, what, kTop10Fields, [&](std::size_t i, Source& s) -> Status {
        switch (i) {
          case 0:
            return read_into(s, r.bottom);
          case 1:
            return read_into(s, r.percent);
          case 2: {
            YXO_ASSIGN_OR_RETURN(r.rank, s.read_u32());
            return core::ok_status();
          }
          default:
            return read_into(s, r.style);
        }
      }));
      return CfRuleVariant(std::move(r));
    }
    case 13: {
      cf::AboveAverage r;
      YXO_TRY(read_variant_fields(in, what, kAboveAverageFields, [&](std::size_t i, Source& s) -> Status {
        switch (i) {
          case 0:
            return read_into(s, r.below);
          case 1:
            return read_into(s, r.equal);
          case 2: {
            YXO_ASSIGN_OR_RETURN(r.std_dev, record_json::read_u8(s));
            return core::ok_status();
          }
          default:
            return read_into(s, r.style);
        }
      }));
      return CfRuleVariant(std::move(r));
    }
    case 14: {
      cf::TimePeriod r;
      YXO_TRY(read_variant_fields(in, what, kTimePeriodFields, [&](std::size_t i, Source& s) {
        return i == 0 ? read_into(s, r.period) : read_into(s, r.style);
      }));
      return CfRuleVariant(std::move(r));
    }
    case 15: {
      cf::ColorScale r;
      YXO_TRY(read_variant_fields(in, what, kColorScaleFields, [&](std::size_t, Source& s) -> Status {
        YXO_ASSIGN_OR_RETURN(r.stops, read_list<CfColorStop>(s, read_stop));
        return core::ok_status();
      }));
      return CfRuleVariant(std::move(r));
    }
    case 16: {
      cf::DataBar r;
      YXO_TRY(read_variant_fields(in, what, kDataBarFields, [&](std::size_t i, Source& s) -> Status {
        switch (i) {
          case 0:
            return read_into(s, r.min);
          case 1:
            return read_into(s, r.max);
          case 2: {
            YXO_ASSIGN_OR_RETURN(r.color, Color::read_json(s));
            return core::ok_status();
          }
          case 3:
            return read_into(s, r.gradient);
          default:
            return read_into(s, r.show_value);
        }
      }));
      return CfRuleVariant(std::move(r));
    }
    default: {
      cf::IconSet r;
      YXO_TRY(read_variant_fields(in, what, kIconSetFields, [&](std::size_t i, Source& s) -> Status {
        switch (i) {
          case 0:
            return read_into(s, r.set);
          case 1: {
            YXO_ASSIGN_OR_RETURN(
                r.thresholds, read_list<CfValueKind>(s, [](Source& x) { return CfValueKind::read_json(x); }));
            return core::ok_status();
          }
          case 2:
            return read_into(s, r.reverse);
          default:
            return read_into(s, r.show_value);
        }
      }));
      return CfRuleVariant(std::move(r));
    }
  }
}

// Puts the members of every object in ascending byte order of their keys,
// without recursion.
void sort_object_keys(core::json::JsonValue& root) {
  std::vector<core::json::JsonValue*> stack{&root};
  while (!stack.empty()) {
    core::json::JsonValue* v = stack.back();
    stack.pop_back();
    if (v->is_object()) {
      auto& members = v->members();
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& m : members) stack.push_back(&m.second);
    } else if (v->is_array()) {
      for (auto& item : v->items()) stack.push_back(&item);
    }
  }
}

}  // namespace

std::string_view as_str(CfOperator op) {
  const auto i = static_cast<std::size_t>(op);
  return i < kOperatorNames.size() ? kOperatorNames[i] : std::string_view();
}

void write_cf_operator_json(CfOperator op, Writer& w) { w.string(as_str(op)); }

Result<CfOperator> read_cf_operator_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(std::size_t index, record_json::read_unit_variant(src, kOperatorNames));
  return static_cast<CfOperator>(index);
}

void CfValueKind::write_json(Writer& w) const {
  const auto index = static_cast<std::size_t>(kind);
  if (kind == Kind::Min || kind == Kind::Max) {
    w.string(kValueKindNames[index]);
    return;
  }
  w.begin_object();
  w.key(kValueKindNames[index]);
  if (kind == Kind::Formula) {
    w.string(formula);
  } else {
    w.number(finite_or_nearest(number));
  }
  w.end_object();
}

Result<CfValueKind> CfValueKind::read_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(record_json::VariantHead head, record_json::open_variant(src, kValueKindNames));
  CfValueKind out;
  out.kind = static_cast<Kind>(head.index);
  if (out.kind == Kind::Min || out.kind == Kind::Max) {
    if (head.bare) return out;
    YXO_ASSIGN_OR_RETURN(Peek content, src.peek());
    if (content != Peek::Null) return src.invalid_type("unit");
    YXO_TRY(src.read_null());
  } else {
    if (head.bare) return record_json::unit_variant_given(src, "newtype variant");
    if (out.kind == Kind::Formula) {
      YXO_ASSIGN_OR_RETURN(out.formula, src.read_string());
    } else {
      YXO_ASSIGN_OR_RETURN(out.number, src.read_f64());
    }
  }
  YXO_TRY(record_json::close_variant(src));
  return out;
}

std::string_view CfRule::name() const { return kRuleNames[v.index()]; }

void CfRule::write_json(Writer& w) const {
  w.begin_object();
  w.key(name());
  w.begin_object();
  std::visit([&](const auto& r) { write_fields(w, r); }, v);
  w.end_object();
  w.end_object();
}

Result<CfRule> CfRule::read_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(record_json::VariantHead head, record_json::open_variant(src, kRuleNames));
  if (head.bare) return record_json::unit_variant_given(src, "struct variant");
  const std::string what = "struct variant CfRule::" + std::string(kRuleNames[head.index]);
  YXO_ASSIGN_OR_RETURN(CfRuleVariant body, read_rule_body(src, head.index, what));
  YXO_TRY(record_json::close_variant(src));
  return CfRule(std::move(body));
}

core::json::JsonValue CfRule::to_json_value() const {
  Writer w(core::json::Layout::Compact);
  write_json(w);
  Result<core::json::JsonValue> value = core::json::parse(w.str());
  if (!value.ok()) return core::json::JsonValue();
  sort_object_keys(*value);
  return std::move(value).value();
}

void CondFormat::write_json(Writer& w) const {
  w.begin_object();
  w.key("ranges");
  w.begin_array();
  for (const core::RangeRef& r : ranges) r.write_json(w);
  w.end_array();
  w.key("rule");
  rule.write_json(w);
  w.key("priority");
  w.number(priority);
  w.key("stop_if_true");
  w.boolean(stop_if_true);
  w.end_object();
}

Result<CondFormat> CondFormat::read_json(Source& src) {
  CondFormat out;
  YXO_TRY(record_json::read_record(
      src, "struct CondFormat", kCondFormatFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(out.ranges, read_list<core::RangeRef>(
                                                 in, [](Source& s) { return core::RangeRef::read_json(s); }));
            return core::ok_status();
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(out.rule, CfRule::read_json(in));
            return core::ok_status();
          }
          case 2: {
            YXO_ASSIGN_OR_RETURN(out.priority, in.read_u32());
            return core::ok_status();
          }
          default: {
            YXO_ASSIGN_OR_RETURN(out.stop_if_true, in.read_bool());
            return core::ok_status();
          }
        }
      }));
  return out;
}

}  // namespace tabloom::model
