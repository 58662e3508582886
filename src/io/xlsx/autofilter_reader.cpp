// AutoFilter elements of worksheets and table parts: the filtered range and
// one criterion per filtered column, with the date groups of value filters.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace {

// A damaged file can list millions of date groups; the user's filter never needs them.
constexpr std::size_t kMaxDateGroupItems = 10'000;
// This ceiling lies below the uint32_t maximum of 4,294,967,295, so the cast at the end of
// top10_criterion stays in range for any finite count.
constexpr double kMaxTop10Count = 1'000'000'000.0;

// The position in the array is cast straight to the enum, so the names must stand in the order of
// the DateGrouping enumerators: "day" at index 2 becomes the enumerator with value 2. The match is
// exact, and an empty or unknown name gives nullopt.
std::optional<model::DateGrouping> date_time_grouping(std::string_view name) {
  constexpr std::array<std::string_view, 6> names = {"year", "month", "day", "hour", "minute", "second"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<model::DateGrouping>(i);
  }
  return std::nullopt;
}

// Plain values and date groups are collected side by side in document order. A filter element
// without val adds nothing, and child elements of other names are passed over.
model::FilterCriterion values_criterion(WorkbookReadContext& context, const XmlElement& filters) {
  model::ValuesFilter values;
  values.blanks = filters.attr_bool_or("blank", false);
  std::size_t date_items = 0;
  for (const XmlElement& child : filters.children) {
    if (child.name == "filter") {
      if (const auto val = child.attr("val")) values.values.emplace_back(*val);
    } else if (child.name == "dateGroupItem") {
      // The counter rises before the item is parsed, so invalid items use up the limit as well,
      // and it keeps rising past the limit.
      if (++date_items > kMaxDateGroupItems) {
        // Only item 10,001 meets this test, so one element adds this warning once however many
        // items follow; the plain values after them are still read.
        if (date_items == kMaxDateGroupItems + 1) {
          context.warnings.push(
              "additional AutoFilter date groups exceeded the import limit and were dropped");
        }
        continue;
      }
      // A bad item costs only itself: the groups around it stay in the filter.
      if (auto item = read_date_group_item(child)) {
        values.dates.push_back(*item);
      } else {
        context.warnings.push("invalid date group in AutoFilter was ignored");
      }
    }
  }
  return values;
}

// A missing operator is passed on as the empty string, which custom_filter_operator turns into
// "=". A missing val becomes an empty operand, not a failure.
model::FilterCondition filter_condition(const XmlElement& custom) {
  return model::FilterCondition{std::string(custom_filter_operator(custom.attr("operator").value_or(""))),
                                std::string(custom.attr("val").value_or(""))};
}

// The first condition fills a and the second fills b; with a single condition b keeps its default.
std::optional<model::FilterCriterion> custom_criterion(const XmlElement& custom_filters) {
  model::CustomFilter custom;
  std::size_t seen = 0;
  for (const XmlElement& condition : custom_filters.children_named("customFilter")) {
    if (seen == 0) {
      custom.a = filter_condition(condition);
    } else {
      custom.b = filter_condition(condition);
    }
    // The model has two slots, so a third condition would overwrite b if the loop went on.
    if (++seen == 2) break;
  }
  // An empty customFilters element gives no criterion, and read_autofilter then leaves the column
  // out.
  if (seen == 0) return std::nullopt;
  custom.and_ = custom_filters.attr_bool_or("and", false);
  return custom;
}

model::FilterCriterion top10_criterion(const XmlElement& top10) {
  model::Top10Filter filter;
  filter.bottom = !top10.attr_bool_or("top", true);
  filter.percent = top10.attr_bool_or("percent", false);
  // Without a usable val the count is 10. Negative counts rise to 0 before the unsigned cast, and
  // fractions are cut, so 12.7 gives 12.
  const double count = std::clamp(top10.attr_f64("val").value_or(10.0), 0.0, kMaxTop10Count);
  filter.count = static_cast<std::uint32_t>(std::trunc(count));
  return filter;
}

// Only the two average types have a model counterpart. A missing type equals neither string, so it
// also ends in the warning and drops the criterion.
std::optional<model::FilterCriterion> dynamic_criterion(WorkbookReadContext& context,
                                                        const XmlElement& dynamic) {
  const auto type = dynamic.attr("type");
  if (type == "aboveAverage") return model::AboveAverageFilter{true};
  if (type == "belowAverage") return model::AboveAverageFilter{false};
  context.warnings.push("date filters in AutoFilters are not supported");
  return std::nullopt;
}

// dxfId is an index into context.dxfs, so those styles must be loaded before the filter is read;
// with an empty list every colour filter is dropped.
std::optional<model::FilterCriterion> color_criterion(const WorkbookReadContext& context,
                                                      const XmlElement& color) {
  const auto dxf = color.attr_u32("dxfId");
  if (!dxf || *dxf >= context.dxfs.size()) return std::nullopt;
  const model::Style& style = context.dxfs[*dxf];
  // An absent cellColor means the filter goes by cell fill; only an explicit false selects the
  // font colour.
  if (color.attr_bool_or("cellColor", true)) return model::FillColorFilter{style.fill.fg};
  return model::FontColorFilter{style.font.color};
}

// The icon set name is required, while a missing iconId is handed on as an empty optional.
std::optional<model::FilterCriterion> icon_criterion(const XmlElement& icon) {
  const auto set = icon.attr("iconSet");
  if (!set) return std::nullopt;
  return model::IconFilter{std::string(*set), icon.attr_u32("iconId")};
}

// The criterion of one filterColumn: the first kind of filter it holds decides.
std::optional<model::FilterCriterion> column_criterion(WorkbookReadContext& context,
                                                       const XmlElement& column) {
  // The order of these tests decides, not the order of the children in the document. A kind that
  // is present but yields nothing ends the search: an empty customFilters next to a top10 gives no
  // criterion.
  if (const XmlElement* filters = column.child("filters")) return values_criterion(context, *filters);
  if (const XmlElement* custom = column.child("customFilters")) return custom_criterion(*custom);
  if (const XmlElement* top10 = column.child("top10")) return top10_criterion(*top10);
  if (const XmlElement* dynamic = column.child("dynamicFilter")) return dynamic_criterion(context, *dynamic);
  if (const XmlElement* color = column.child("colorFilter")) return color_criterion(context, *color);
  if (const XmlElement* icon = column.child("iconFilter")) return icon_criterion(*icon);
  return std::nullopt;
}

}  // namespace

// Without a ref that parses there is no filter at all. With one, the result is returned even when
// no column has a usable criterion, so the filtered range survives on its own.
std::optional<model::AutoFilter> read_autofilter(WorkbookReadContext& context,
                                                 const XmlElement& auto_filter) {
  const auto ref = auto_filter.attr("ref");
  if (!ref) return std::nullopt;
  const auto range = core::RangeRef::parse_a1(*ref);
  if (!range) return std::nullopt;
  model::AutoFilter filter;
  filter.range = *range;
  for (const XmlElement& column : auto_filter.children_named("filterColumn")) {
    const auto col_id = column.attr_u32("colId");
    if (!col_id) continue;
    if (auto criterion = column_criterion(context, column))
      filter.criteria.emplace_back(*col_id, std::move(*criterion));
  }
  return filter;
}

std::optional<model::DateGroupItem> read_date_group_item(const XmlElement& item) {
  const auto grouping = date_time_grouping(item.attr("dateTimeGrouping").value_or(""));
  if (!grouping) return std::nullopt;
  const auto year = item.attr_u32("year");
  // The year is required at every grouping level, since each finer field only has meaning within
  // it.
  if (!year || *year < 1 || *year > 9999) return std::nullopt;
  model::DateGroupItem result;
  result.grouping = *grouping;
  result.year = static_cast<std::int32_t>(*year);
  struct Field {
    std::string_view name;
    model::DateGrouping level;
    std::uint32_t low;
    std::uint32_t high;
    std::uint32_t model::DateGroupItem::*slot;
  };
  // The entries run from coarse to fine, because the loop below stops at the first level finer
  // than the grouping. Each one names the attribute, its inclusive bounds and the member that
  // receives it.
  static constexpr Field fields[] = {
      {"month", model::DateGrouping::Month, 1, 12, &model::DateGroupItem::month},
      {"day", model::DateGrouping::Day, 1, 31, &model::DateGroupItem::day},
      {"hour", model::DateGrouping::Hour, 0, 23, &model::DateGroupItem::hour},
      {"minute", model::DateGrouping::Minute, 0, 59, &model::DateGroupItem::minute},
      {"second", model::DateGrouping::Second, 0, 59, &model::DateGroupItem::second},
  };
  for (const Field& field : fields) {
    // With grouping Day, month and day are read and the loop stops at hour; with Year it stops at
    // once. Finer attributes are ignored even if present, and their members keep their defaults.
    // This relies on the enumerators rising from year to second.
    if (field.level > *grouping) break;
    const auto value = item.attr_u32(field.name);
    // A field the grouping needs must be present and in range, or the whole item is refused:
    // grouping Month with month 13 gives nullopt, and values_criterion then warns.
    if (!value || *value < field.low || *value > field.high) return std::nullopt;
    result.*field.slot = *value;
  }
  return result.normalized();
}

// Anything not listed, the empty string included, counts as equality, so this function never
// fails.
std::string_view custom_filter_operator(std::string_view name) {
  if (name == "lessThan") return "<";
  if (name == "lessThanOrEqual") return "<=";
  if (name == "notEqual") return "<>";
  if (name == "greaterThanOrEqual") return ">=";
  if (name == "greaterThan") return ">";
  return "=";
}

}  // namespace tabloom::io::xlsx
