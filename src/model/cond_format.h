// Conditional formats: a rule (CfRule, eighteen variants) over a set of
// ranges with a priority and a stop flag; the comparison operator shared with
// data validations; the thresholds of colour scales, data bars and icon sets;
// icon-set sizes and default thresholds; and the JSON form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/color.h"
#include "model/shared.h"
#include "model/style.h"

namespace tabloom::core::json {
class Writer;
class Source;
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class CfOperator : std::uint8_t {
  Between,
  NotBetween,
  Equal,
  NotEqual,
  Greater,
  Less,
  GreaterOrEqual,
  LessOrEqual
};

// "Between" ... "LessOrEqual", as the JSON form writes them.
std::string_view as_str(CfOperator op);
// The OOXML operator names "between" ... "lessThanOrEqual", matched exactly.
std::string_view ooxml_name(CfOperator op);
std::optional<CfOperator> cf_operator_from_ooxml(std::string_view name);
void write_cf_operator_json(CfOperator op, core::json::Writer& w);
core::Result<CfOperator> read_cf_operator_json(core::json::Source& src);

// Where a colour-scale stop, a data-bar end or an icon-set limit lies.
struct CfValueKind {
  enum class Kind : std::uint8_t { Min, Max, Number, Percent, Percentile, Formula };

  Kind kind = Kind::Min;
  double number = 0.0;  // Number, Percent, Percentile
  std::string formula;  // Formula: text without a leading "="

  static CfValueKind min() { return CfValueKind{}; }
  static CfValueKind max() { return CfValueKind{Kind::Max, 0.0, {}}; }
  static CfValueKind num(double v) { return CfValueKind{Kind::Number, v, {}}; }
  static CfValueKind percent(double v) { return CfValueKind{Kind::Percent, v, {}}; }
  static CfValueKind percentile(double v) { return CfValueKind{Kind::Percentile, v, {}}; }
  static CfValueKind from_formula(std::string f) { return CfValueKind{Kind::Formula, 0.0, std::move(f)}; }

  // Compares the kind and that kind's payload only.
  bool operator==(const CfValueKind& other) const;

  // "Min", "Max" or a one-key object. A payload that is not finite is written
  // as the nearest finite number (NaN as 0.0), so that the text reads back.
  void write_json(core::json::Writer& w) const;
  static core::Result<CfValueKind> read_json(core::json::Source& src);
};

// The OOXML threshold types "min", "max", "num", "percent", "percentile", "formula".
std::string_view ooxml_name(CfValueKind::Kind kind);

// A colour-scale stop: where it lies and its colour.
using CfColorStop = std::pair<CfValueKind, Color>;

// The default data-bar colour that Auto stands for: RGB 99, 142, 198.
inline constexpr std::uint32_t kDefaultDataBarRgb = 0x638EC6;

// The variants of a rule, each with its fields in declaration order.
namespace cf {
struct CellIs {
  CfOperator op = CfOperator::Between;
  std::string a;
  std::optional<std::string> b;  // Between and NotBetween only
  Style style;
  bool operator==(const CellIs&) const = default;
};
struct Expression {
  std::string formula;
  Style style;
  bool operator==(const Expression&) const = default;
};
struct ContainsText {
  std::string text;
  Style style;
  bool operator==(const ContainsText&) const = default;
};
struct NotContainsText {
  std::string text;
  Style style;
  bool operator==(const NotContainsText&) const = default;
};
struct BeginsWith {
  std::string text;
  Style style;
  bool operator==(const BeginsWith&) const = default;
};
struct EndsWith {
  std::string text;
  Style style;
  bool operator==(const EndsWith&) const = default;
};
struct Blanks {
  Style style;
  bool operator==(const Blanks&) const = default;
};
struct NoBlanks {
  Style style;
  bool operator==(const NoBlanks&) const = default;
};
struct Errors {
  Style style;
  bool operator==(const Errors&) const = default;
};
struct NoErrors {
  Style style;
  bool operator==(const NoErrors&) const = default;
};
struct Duplicate {
  Style style;
  bool operator==(const Duplicate&) const = default;
};
struct Unique {
  Style style;
  bool operator==(const Unique&) const = default;
};
struct Top10 {
  bool bottom = false;
  bool percent = false;
  std::uint32_t rank = 10;
  Style style;
  bool operator==(const Top10&) const = default;
};
struct AboveAverage {
  bool below = false;
  bool equal = false;
  std::uint8_t std_dev = 0;
  Style style;
  bool operator==(const AboveAverage&) const = default;
};
struct TimePeriod {
  std::string period = "today";  // "yesterday" ... "nextMonth"; others match nothing
  Style style;
  bool operator==(const TimePeriod&) const = default;
};
struct ColorScale {
  std::vector<CfColorStop> stops;  // two or three stops colour cells; other counts none
  bool operator==(const ColorScale&) const = default;
};
struct DataBar {
  CfValueKind min = CfValueKind::min();
  CfValueKind max = CfValueKind::max();
  Color color;  // Auto: kDefaultDataBarRgb
  bool gradient = true;
  bool show_value = true;
  bool operator==(const DataBar&) const = default;
};
struct IconSet {
  std::string set = "3TrafficLights1";
  std::vector<CfValueKind> thresholds;  // n or n - 1 entries are used; other lengths take the defaults
  bool reverse = false;
  bool show_value = true;
  bool operator==(const IconSet&) const = default;
};
}  // namespace cf

using CfRuleVariant =
    std::variant<cf::CellIs, cf::Expression, cf::ContainsText, cf::NotContainsText, cf::BeginsWith,
                 cf::EndsWith, cf::Blanks, cf::NoBlanks, cf::Errors, cf::NoErrors, cf::Duplicate, cf::Unique,
                 cf::Top10, cf::AboveAverage, cf::TimePeriod, cf::ColorScale, cf::DataBar, cf::IconSet>;

struct CfRule {
  CfRuleVariant v;

  CfRule() = default;
  template <class T, class = std::enable_if_t<std::is_constructible_v<CfRuleVariant, T&&> &&
                                              !std::is_same_v<std::decay_t<T>, CfRule>>>
  CfRule(T&& variant) : v(std::forward<T>(variant)) {}
  // Out of line: the variant's copies, moves, destruction and comparison
  // over its eighteen kinds are compiled once here, not in every file that
  // holds a sheet.
  CfRule(const CfRule& other);
  CfRule(CfRule&& other) noexcept;
  CfRule& operator=(const CfRule& other);
  CfRule& operator=(CfRule&& other) noexcept;
  ~CfRule();

  // The variant's name ("CellIs", "IconSet"...).
  std::string_view name() const;
  // The OOXML rule type ("cellIs", "containsBlanks", "iconSet"...).
  std::string_view ooxml_type() const;
  // The style laid over a matching cell; null for colour scales, data bars
  // and icon sets, which never stop the evaluation.
  const Style* style() const;

  bool operator==(const CfRule& other) const;

  // A one-key object: the variant name, then an object of its fields.
  void write_json(core::json::Writer& w) const;
  static core::Result<CfRule> read_json(core::json::Source& src);
  // The same form as an in-memory value (object keys in byte order).
  core::json::JsonValue to_json_value() const;
};

struct CondFormat {
  std::vector<core::RangeRef> ranges;  // the first range's start anchors the formulas
  CfRule rule;
  std::uint32_t priority = 1;  // lower first; ties keep the list order
  bool stop_if_true = false;
  // Kept for the workbook file writer, not persisted: what the file the rule
  // was read from held for it beyond this record.
  OpaqueRef file_extension{};

  // Every member, the kept block by content.
  bool operator==(const CondFormat& other) const;

  void write_json(core::json::Writer& w) const;
  static core::Result<CondFormat> read_json(core::json::Source& src);
};

// Indexes of the formats in evaluation order: ascending priority, equal
// priorities in list order.
std::vector<std::size_t> cond_format_order(std::span<const CondFormat> formats);

// Number of icons of a set: its leading ASCII digit clamped to 3..5, else 3.
std::uint32_t icon_set_size(std::string_view set);
// n Percent thresholds i * 100 / n rounded half away from zero: 0, 33, 67 for three icons.
std::vector<CfValueKind> default_icon_thresholds(std::string_view set);
// The n - 1 limits an icon set compares with (its list without the first of n
// entries, its n - 1 entries, else the defaults without their first).
std::vector<CfValueKind> icon_set_limits(const cf::IconSet& rule);
// The n thresholds an OOXML file stores for the set.
std::vector<CfValueKind> icon_set_stored_thresholds(const cf::IconSet& rule);
// Icon index 0..n-1 of a number given the resolved limits (count of limits it
// reaches; reversed when asked).
std::uint32_t icon_index(std::span<const double> limits, double value, bool reverse);

}  // namespace tabloom::model
