// Conditional-format operations: variant and operator names, value-kind
// equality, evaluation order, the icon-set sizes, limits and defaults, and
// the rule's copies and comparison.
#include "model/cond_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "model/internal/enum_names.h"

namespace tabloom::model {

CfRule::CfRule(const CfRule& other) = default;
CfRule::CfRule(CfRule&& other) noexcept = default;
CfRule& CfRule::operator=(const CfRule& other) = default;
CfRule& CfRule::operator=(CfRule&& other) noexcept = default;
CfRule::~CfRule() = default;
bool CfRule::operator==(const CfRule& other) const { return v == other.v; }

// Ranges compare as an ordered list, so the same ranges in another order make the formats unequal.
bool CondFormat::operator==(const CondFormat& other) const {
  return ranges == other.ranges && rule == other.rule && priority == other.priority &&
         stop_if_true == other.stop_if_true && same_opaque(file_extension, other.file_extension);
}

namespace {

// The position in this table is the numeric value of the CfOperator, in both directions:
// ooxml_name() indexes with it and cf_operator_from_ooxml() casts it back. Slot 4, "greaterThan",
// is Greater. Reordering either side alone would silently swap operators.
constexpr std::array<std::string_view, 8> kOperatorOoxml = {
    "between",  "notBetween",         "equal",          "notEqual", "greaterThan",
    "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};

constexpr std::array<std::string_view, 6> kValueKindOoxml = {"min",     "max",        "num",
                                                             "percent", "percentile", "formula"};

// Indexed by the variant's index(), so the entries follow the alternatives of CfRuleVariant:
// cf::Blanks is alternative 6 and yields "containsBlanks". An alternative inserted in the middle
// needs its name at the same position here.
constexpr std::array<std::string_view, 18> kRuleOoxml = {"cellIs",          "expression",
                                                         "containsText",    "notContainsText",
                                                         "beginsWith",      "endsWith",
                                                         "containsBlanks",  "notContainsBlanks",
                                                         "containsErrors",  "notContainsErrors",
                                                         "duplicateValues", "uniqueValues",
                                                         "top10",           "aboveAverage",
                                                         "timePeriod",      "colorScale",
                                                         "dataBar",         "iconSet"};

}  // namespace

std::string_view ooxml_name(CfOperator op) { return name_at(kOperatorOoxml, static_cast<std::size_t>(op)); }

std::optional<CfOperator> cf_operator_from_ooxml(std::string_view name) {
  for (std::size_t i = 0; i < kOperatorOoxml.size(); ++i)
    if (kOperatorOoxml[i] == name) return static_cast<CfOperator>(i);
  return std::nullopt;
}

std::string_view ooxml_name(CfValueKind::Kind kind) {
  return name_at(kValueKindOoxml, static_cast<std::size_t>(kind));
}

// A payload left over from another kind is ignored, so two Min values are equal whatever their
// number holds. A NaN payload makes a value unequal even to itself. The final return is reached
// only when kind holds none of the enumerators.
bool CfValueKind::operator==(const CfValueKind& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Min:
    case Kind::Max:
      return true;
    case Kind::Number:
    case Kind::Percent:
    case Kind::Percentile:
      return number == other.number;
    case Kind::Formula:
      return formula == other.formula;
  }
  return false;
}

std::string_view CfRule::ooxml_type() const { return name_at(kRuleOoxml, v.index()); }

const Style* CfRule::style() const {
  return std::visit(
      [](const auto& r) -> const Style* {
        // Decided at compile time for each alternative by whether it has a member called style, so
        // a new variant with such a member is picked up without a change here. The pointer leads
        // into v and is valid only until the rule is assigned to or destroyed.
        if constexpr (requires { r.style; }) {
          return &r.style;
        } else {
          return nullptr;
        }
      },
      v);
}

std::vector<std::size_t> cond_format_order(std::span<const CondFormat> formats) {
  std::vector<std::size_t> order(formats.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indexes and leaves the formats in place. Starting from ascending indexes, the stable
  // sort keeps ties in list order: priorities 3, 1, 3 give 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return formats[a].priority < formats[b].priority; });
  return order;
}

std::uint32_t icon_set_size(std::string_view set) {
  // Only the first character counts, and the empty test has to precede the access to it. "5Arrows"
  // gives 5, while a leading 1 is raised to 3 and a leading 9 lowered to 5.
  if (set.empty() || set[0] < '0' || set[0] > '9') return 3;
  return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(set[0] - '0'), 3, 5);
}

std::vector<CfValueKind> default_icon_thresholds(std::string_view set) {
  const std::uint32_t n = icon_set_size(set);
  std::vector<CfValueKind> out;
  out.reserve(n);
  // std::round rounds halves away from zero.
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(CfValueKind::percent(std::round(i * 100.0 / n)));
  return out;
}

std::vector<CfValueKind> icon_set_limits(const cf::IconSet& rule) {
  const std::size_t n = icon_set_size(rule.set);
  // The first threshold is dropped because a number below all the remaining limits gets icon 0
  // anyway. Since n is at least 3, stepping past the first entry is valid here and for the
  // defaults below.
  if (rule.thresholds.size() == n) return {rule.thresholds.begin() + 1, rule.thresholds.end()};
  if (rule.thresholds.size() == n - 1) return rule.thresholds;
  std::vector<CfValueKind> defaults = default_icon_thresholds(rule.set);
  return {defaults.begin() + 1, defaults.end()};
}

std::vector<CfValueKind> icon_set_stored_thresholds(const cf::IconSet& rule) {
  const std::size_t n = icon_set_size(rule.set);
  if (rule.thresholds.size() == n) return rule.thresholds;
  std::vector<CfValueKind> defaults = default_icon_thresholds(rule.set);
  // A list of n - 1 entries lacks only the lowest threshold, so the default 0 percent is put in
  // front: 40 and 70 for three icons become 0, 40, 70.
  if (rule.thresholds.size() == n - 1) {
    std::vector<CfValueKind> out;
    out.reserve(n);
    out.push_back(defaults.front());
    out.insert(out.end(), rule.thresholds.begin(), rule.thresholds.end());
    return out;
  }
  return defaults;
}

// Counts every limit reached instead of stopping at the first miss, and a value equal to a limit
// reaches it. With limits 33 and 67, 80 gives 2, or 0 when reversed; 50 gives 1 either way. NaN
// reaches no limit, so it gets index 0, or the last index when reversed.
std::uint32_t icon_index(std::span<const double> limits, double value, bool reverse) {
  std::uint32_t count = 0;
  for (double limit : limits)
    if (value >= limit) ++count;
  const auto last = static_cast<std::uint32_t>(limits.size());
  return reverse ? last - count : count;
}

}  // namespace tabloom::model
