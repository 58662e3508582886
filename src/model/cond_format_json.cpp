// JSON form of the conditional-format records: the operator, the value kinds,
// the eighteen rule variants with their field tables, the format record, and
// the in-memory value of a rule.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "core/json.h"
#include "model/cond_format.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_codec::FieldKind;

// Shared by as_str() and the JSON codec, which both rely on the order of CfOperator. These
// spellings differ from the OOXML ones, so the two tables can't stand in for each other.
constexpr std::array<std::string_view, 8> kOperatorNames = {
    "Between", "NotBetween", "Equal", "NotEqual", "Greater", "Less", "GreaterOrEqual", "LessOrEqual"};

// Entries follow CfValueKind::Kind. The same position also selects the payload codec in
// CfValueKindCodec, so the enumeration, this table and that list have to change together.
constexpr std::array<std::string_view, 6> kValueKindNames = {"Min",     "Max",        "Number",
                                                             "Percent", "Percentile", "Formula"};

// Entries follow the alternatives of CfRuleVariant, since name() indexes this table with the
// variant's index().
constexpr std::array<std::string_view, 18> kRuleNames = {
    "CellIs", "Expression",   "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
    "Blanks", "NoBlanks",     "Errors",       "NoErrors",        "Duplicate",  "Unique",
    "Top10",  "AboveAverage", "TimePeriod",   "ColorScale",      "DataBar",    "IconSet"};

// The nearest finite number, so that the text always reads back.
double finite_or_nearest(double x) {
  // NaN has to be caught before the clamp, which works by ordering its arguments, and NaN has no
  // order. Infinities do clamp: positive infinity becomes DBL_MAX.
  if (std::isnan(x)) return 0.0;
  return std::clamp(x, -DBL_MAX, DBL_MAX);
}

// ---- the value kinds ----

namespace rc = record_codec;

// Any number read; the nearest finite one written.
struct CfNumber {
  static Status read(Source& s, double& v) {
    YXO_ASSIGN_OR_RETURN(v, s.read_f64());
    return core::ok_status();
  }
  // A payload that isn't finite therefore changes on a round trip: infinity comes back as a finite
  // number, and the value read no longer equals the one written.
  static void write(Writer& w, double v) { w.number(finite_or_nearest(v)); }
};

// "Min", "Max", {"Number": n}, {"Percent": n}, {"Percentile": n}, {"Formula": text}.
using CfValueKindCodec =
    rc::Tagged<kValueKindNames, &CfValueKind::kind, rc::unit, rc::unit,
               rc::newtype<&CfValueKind::number, CfNumber>, rc::newtype<&CfValueKind::number, CfNumber>,
               rc::newtype<&CfValueKind::number, CfNumber>, rc::newtype<&CfValueKind::formula, rc::Str>>;

// ---- the rule variants' fields ----

using CfOperatorCodec = rc::Enum<kOperatorNames>;

// Shared by the four variants whose fields are a text and a style. T must have members with
// exactly those names, which is why Expression, whose text is called formula, has its own schema.
template <class T>
constexpr auto text_rule(std::string_view what) {
  return rc::schema<T>(what, rc::field<&T::text, rc::Str>("text"), rc::field<&T::style, rc::Json>("style"));
}

// Serves the six variants that carry nothing but a style, from Blanks to Unique.
template <class T>
constexpr auto style_rule(std::string_view what) {
  return rc::schema<T>(what, rc::field<&T::style, rc::Json>("style"));
}

// The second operand b is the one rule field marked Optional, matching its std::optional member,
// because most operators compare with a single operand.
constexpr auto kCellIs =
    rc::schema<cf::CellIs>("struct variant CfRule::CellIs", rc::field<&cf::CellIs::op, CfOperatorCodec>("op"),
                           rc::field<&cf::CellIs::a, rc::Str>("a"),
                           rc::field<&cf::CellIs::b, rc::Opt<rc::Str>>("b", FieldKind::Optional),
                           rc::field<&cf::CellIs::style, rc::Json>("style"));
constexpr auto kExpression = rc::schema<cf::Expression>(
    "struct variant CfRule::Expression", rc::field<&cf::Expression::formula, rc::Str>("formula"),
    rc::field<&cf::Expression::style, rc::Json>("style"));
constexpr auto kContainsText = text_rule<cf::ContainsText>("struct variant CfRule::ContainsText");
constexpr auto kNotContainsText = text_rule<cf::NotContainsText>("struct variant CfRule::NotContainsText");
constexpr auto kBeginsWith = text_rule<cf::BeginsWith>("struct variant CfRule::BeginsWith");
constexpr auto kEndsWith = text_rule<cf::EndsWith>("struct variant CfRule::EndsWith");
constexpr auto kBlanks = style_rule<cf::Blanks>("struct variant CfRule::Blanks");
constexpr auto kNoBlanks = style_rule<cf::NoBlanks>("struct variant CfRule::NoBlanks");
constexpr auto kErrors = style_rule<cf::Errors>("struct variant CfRule::Errors");
constexpr auto kNoErrors = style_rule<cf::NoErrors>("struct variant CfRule::NoErrors");
constexpr auto kDuplicate = style_rule<cf::Duplicate>("struct variant CfRule::Duplicate");
constexpr auto kUnique = style_rule<cf::Unique>("struct variant CfRule::Unique");
constexpr auto kTop10 = rc::schema<cf::Top10>(
    "struct variant CfRule::Top10", rc::field<&cf::Top10::bottom, rc::Bool>("bottom"),
    rc::field<&cf::Top10::percent, rc::Bool>("percent"), rc::field<&cf::Top10::rank, rc::U32>("rank"),
    rc::field<&cf::Top10::style, rc::Json>("style"));
// The codec of std_dev matches the width of its member, a std::uint8_t, whereas the rank of Top10
// is a 32-bit number.
constexpr auto kAboveAverage = rc::schema<cf::AboveAverage>(
    "struct variant CfRule::AboveAverage", rc::field<&cf::AboveAverage::below, rc::Bool>("below"),
    rc::field<&cf::AboveAverage::equal, rc::Bool>("equal"),
    rc::field<&cf::AboveAverage::std_dev, rc::U8>("std_dev"),
    rc::field<&cf::AboveAverage::style, rc::Json>("style"));
constexpr auto kTimePeriod = rc::schema<cf::TimePeriod>("struct variant CfRule::TimePeriod",
                                                        rc::field<&cf::TimePeriod::period, rc::Str>("period"),
                                                        rc::field<&cf::TimePeriod::style, rc::Json>("style"));
// Each stop a two-element array [value kind, colour].
constexpr auto kColorScale = rc::schema<cf::ColorScale>(
    "struct variant CfRule::ColorScale",
    rc::field<&cf::ColorScale::stops, rc::List<rc::Pair<rc::Json, rc::Json>>>("stops"));
// The colour is handed to its codec as it stands. Nothing here replaces Auto with
// kDefaultDataBarRgb, so that choice is left to whoever uses the rule.
constexpr auto kDataBar = rc::schema<cf::DataBar>(
    "struct variant CfRule::DataBar", rc::field<&cf::DataBar::min, rc::Json>("min"),
    rc::field<&cf::DataBar::max, rc::Json>("max"), rc::field<&cf::DataBar::color, rc::Json>("color"),
    rc::field<&cf::DataBar::gradient, rc::Bool>("gradient"),
    rc::field<&cf::DataBar::show_value, rc::Bool>("show_value"));
// The thresholds are listed as the rule holds them, with no check of their count against the set.
// Odd lengths are dealt with on use, by icon_set_limits() and icon_set_stored_thresholds().
constexpr auto kIconSet =
    rc::schema<cf::IconSet>("struct variant CfRule::IconSet", rc::field<&cf::IconSet::set, rc::Str>("set"),
                            rc::field<&cf::IconSet::thresholds, rc::List<rc::Json>>("thresholds"),
                            rc::field<&cf::IconSet::reverse, rc::Bool>("reverse"),
                            rc::field<&cf::IconSet::show_value, rc::Bool>("show_value"));

// In the order of CfRuleVariant's alternatives and kRuleNames.
using CfRuleCodec =
    rc::Variants<kRuleNames, kCellIs, kExpression, kContainsText, kNotContainsText, kBeginsWith, kEndsWith,
                 kBlanks, kNoBlanks, kErrors, kNoErrors, kDuplicate, kUnique, kTop10, kAboveAverage,
                 kTimePeriod, kColorScale, kDataBar, kIconSet>;

// With file_extension not among the fields, a format read back has a default one, and comparing it
// with a format that holds a kept block can give false.
constexpr auto kCondFormat = rc::schema<CondFormat>(
    "struct CondFormat", rc::field<&CondFormat::ranges, rc::List<rc::Json>>("ranges"),
    rc::field<&CondFormat::rule, rc::Json>("rule"), rc::field<&CondFormat::priority, rc::U32>("priority"),
    rc::field<&CondFormat::stop_if_true, rc::Bool>("stop_if_true"));

// Puts the members of every object in ascending byte order of their keys,
// without recursion.
void sort_object_keys(core::json::JsonValue& root) {
  // The explicit stack keeps deep nesting off the call stack. It holds pointers to values still to
  // be visited, which stay valid because the walk adds and removes no members; values other than
  // objects and arrays are popped with nothing to do.
  std::vector<core::json::JsonValue*> stack{&root};
  while (!stack.empty()) {
    core::json::JsonValue* v = stack.back();
    stack.pop_back();
    if (v->is_object()) {
      auto& members = v->members();
      // Has to run before the addresses of the members are pushed: sorting moves the members, so a
      // pointer taken earlier would end up at a different one. Sorting a child later rearranges
      // only that child's own list.
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& m : members) stack.push_back(&m.second);
    } else if (v->is_array()) {
      for (auto& item : v->items()) stack.push_back(&item);
    }
  }
}

}  // namespace

// A value outside the enumeration gives an empty view instead of reading past the table.
std::string_view as_str(CfOperator op) {
  const auto i = static_cast<std::size_t>(op);
  return i < kOperatorNames.size() ? kOperatorNames[i] : std::string_view();
}

void write_cf_operator_json(CfOperator op, Writer& w) { CfOperatorCodec::write(w, op); }

Result<CfOperator> read_cf_operator_json(Source& src) {
  CfOperator op{};
  YXO_TRY(CfOperatorCodec::read(src, op));
  return op;
}

void CfValueKind::write_json(Writer& w) const { CfValueKindCodec::write(w, *this); }

// Decoding starts from a default value, Min with a zero number and an empty formula, so the
// members a kind doesn't use are in the same state as after the factories.
Result<CfValueKind> CfValueKind::read_json(Source& src) {
  CfValueKind out;
  YXO_TRY(CfValueKindCodec::read(src, out));
  return out;
}

// The index is 0..17 while the variant holds a value, which matches the eighteen names.
std::string_view CfRule::name() const { return kRuleNames[v.index()]; }

void CfRule::write_json(Writer& w) const { CfRuleCodec::write(w, v); }

// The codec works on the bare variant, so a local one is filled first and then moved into the rule
// through its converting constructor.
Result<CfRule> CfRule::read_json(Source& src) {
  CfRuleVariant body;
  YXO_TRY(CfRuleCodec::read(src, body));
  return CfRule(std::move(body));
}

// Goes through text: the rule is written compactly and parsed again, so the field tables above
// remain the only definition of the form. It relies on the number codec writing finite values,
// because JSON has no notation for infinity or NaN. If parsing fails all the same, the result is a
// default JsonValue.
core::json::JsonValue CfRule::to_json_value() const {
  Writer w(core::json::Layout::Compact);
  write_json(w);
  Result<core::json::JsonValue> value = core::json::parse(w.str());
  if (!value.ok()) return core::json::JsonValue();
  // The text follows the order of the schemas, so the keys need sorting afterwards: the fields op,
  // a, b, style of a CellIs rule become a, b, op, style.
  sort_object_keys(*value);
  return std::move(value).value();
}

void CondFormat::write_json(Writer& w) const { kCondFormat.write(w, *this); }

Result<CondFormat> CondFormat::read_json(Source& src) { return kCondFormat.read(src); }

}  // namespace tabloom::model
