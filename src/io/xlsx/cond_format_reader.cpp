// Conditional-format elements of a worksheet: one CondFormat per rule over
// the element's ranges, with the value points of colour scales, data bars
// and icon sets, and the extension ids that the extension list refers to.
#include <algorithm>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/formula_text.h"
#include "io/xlsx/internal/colors.h"
#include "io/xlsx/internal/sheet_features.h"
#include "package/xml/number.h"

namespace tabloom::io::xlsx {
namespace {

// A missing formula gives an empty string, so a cellIs or expression rule without a formula
// element is kept, not dropped.
std::string rule_formula_at(const CfRuleInputs& in, std::size_t index) {
  return index < in.formulas.size() ? in.formulas[index] : std::string();
}

// The last return is a catch-all: whatever the lines above don't match becomes Unique. The caller
// therefore has to let through just the six names, and its condition in read_cf_rule must change
// together with this chain.
model::CfRule simple_style_rule(std::string_view type, model::Style style) {
  if (type == "containsBlanks") return model::cf::Blanks{std::move(style)};
  if (type == "notContainsBlanks") return model::cf::NoBlanks{std::move(style)};
  if (type == "containsErrors") return model::cf::Errors{std::move(style)};
  if (type == "notContainsErrors") return model::cf::NoErrors{std::move(style)};
  if (type == "duplicateValues") return model::cf::Duplicate{std::move(style)};
  return model::cf::Unique{std::move(style)};
}

// Moves out of `in` only inside a matching branch. On nullopt the text and style are untouched,
// which read_cf_rule relies on when it uses in.style for the later types.
std::optional<model::CfRule> text_rule(std::string_view type, CfRuleInputs& in) {
  if (type == "containsText") return model::cf::ContainsText{std::move(in.text), std::move(in.style)};
  if (type == "notContainsText") return model::cf::NotContainsText{std::move(in.text), std::move(in.style)};
  if (type == "beginsWith") return model::cf::BeginsWith{std::move(in.text), std::move(in.style)};
  if (type == "endsWith") return model::cf::EndsWith{std::move(in.text), std::move(in.style)};
  return std::nullopt;
}

std::optional<model::CfRule> color_scale_rule(const WorkbookReadContext& context, const XmlElement& rule) {
  const XmlElement* scale = rule.child("colorScale");
  if (scale == nullptr) return std::nullopt;
  std::vector<model::CfValueKind> points;
  std::vector<model::Color> colors;
  for (const XmlElement& child : scale->children) {
    if (child.name == "cfvo") points.push_back(read_cf_value(child));
    if (child.name == "color") colors.push_back(read_color(child, context.indexed_colors));
  }
  model::cf::ColorScale result;
  // Points and colours were gathered in separate lists and pair up by position. The shorter list
  // sets the count, so three points and two colours give two stops.
  for (std::size_t i = 0; i < std::min(points.size(), colors.size()); ++i) {
    result.stops.emplace_back(std::move(points[i]), colors[i]);
  }
  return result;
}

std::optional<model::CfRule> data_bar_rule(const WorkbookReadContext& context, const XmlElement& rule) {
  const XmlElement* bar = rule.child("dataBar");
  if (bar == nullptr) return std::nullopt;
  model::cf::DataBar result;
  std::size_t seen = 0;
  // The first cfvo fills min and the second fills max, after which the loop ends and further
  // points are ignored. With a single point, max keeps its default.
  for (const XmlElement& point : bar->children_named("cfvo")) {
    (seen == 0 ? result.min : result.max) = read_cf_value(point);
    if (++seen == 2) break;
  }
  result.color = read_color_child(*bar, "color", context.indexed_colors);
  // The gradient flag is fixed here and not read from the element, while an absent showValue
  // counts as true.
  result.gradient = true;
  result.show_value = bar->attr_bool_or("showValue", true);
  return result;
}

std::optional<model::CfRule> icon_set_rule(const XmlElement& rule) {
  const XmlElement* icons = rule.child("iconSet");
  if (icons == nullptr) return std::nullopt;
  model::cf::IconSet result;
  result.set = std::string(icons->attr("iconSet").value_or("3TrafficLights1"));
  for (const XmlElement& point : icons->children_named("cfvo"))
    result.thresholds.push_back(read_cf_value(point));
  result.reverse = icons->attr_bool_or("reverse", false);
  result.show_value = icons->attr_bool_or("showValue", true);
  return result;
}

}  // namespace

// `in` comes by value so that the branches can move from it, and must already hold the formulas,
// text and style. Nullopt has two sources: an unsupported type, which also pushes a warning, and a
// colour scale, data bar or icon set without its child element, which pushes none.
std::optional<model::CfRule> read_cf_rule(WorkbookReadContext& context, const XmlElement& rule,
                                          CfRuleInputs in) {
  const std::string_view type = rule.attr("type").value_or("");
  if (type == "cellIs") {
    model::cf::CellIs cell_is;
    cell_is.op = cf_operator(rule.attr("operator").value_or(""));
    cell_is.a = rule_formula_at(in, 0);
    // The second operand stays unset unless a second formula exists. Between 1 and 10 gives a = 1
    // and b = 10; a comparison with one formula fills a alone.
    if (in.formulas.size() > 1) cell_is.b = in.formulas[1];
    cell_is.style = std::move(in.style);
    return cell_is;
  }
  if (type == "expression") return model::cf::Expression{rule_formula_at(in, 0), std::move(in.style)};
  if (auto text = text_rule(type, in)) return text;
  if (type == "containsBlanks" || type == "notContainsBlanks" || type == "containsErrors" ||
      type == "notContainsErrors" || type == "duplicateValues" || type == "uniqueValues") {
    return simple_style_rule(type, std::move(in.style));
  }
  if (type == "top10") {
    // With no attributes at all this is the top ten items: not bottom, not percent, rank 10.
    return model::cf::Top10{rule.attr_bool_or("bottom", false), rule.attr_bool_or("percent", false),
                            rule.attr_u32("rank").value_or(10), std::move(in.style)};
  }
  if (type == "aboveAverage") {
    // The cap must come before the narrowing cast below: a stdDev of 300 becomes 3, where the cast
    // alone would turn it into 44.
    const std::uint32_t std_dev = std::min<std::uint32_t>(rule.attr_u32("stdDev").value_or(0), 3);
    // The first field is the opposite of the attribute: an absent or true aboveAverage stores
    // false, and a false one stores true.
    return model::cf::AboveAverage{!rule.attr_bool_or("aboveAverage", true),
                                   rule.attr_bool_or("equalAverage", false),
                                   static_cast<std::uint8_t>(std_dev), std::move(in.style)};
  }
  if (type == "timePeriod") {
    return model::cf::TimePeriod{std::string(rule.attr("timePeriod").value_or("today")), std::move(in.style)};
  }
  if (type == "colorScale") return color_scale_rule(context, rule);
  if (type == "dataBar") return data_bar_rule(context, rule);
  if (type == "iconSet") return icon_set_rule(rule);
  context.warnings.push("conditional format type \"" + std::string(type) + "\" is not supported");
  return std::nullopt;
}

namespace {

// The identifier that the worksheet's extension list uses for this rule.
std::string rule_extension_id(const XmlElement& rule) {
  // An empty result means that the rule has no id, and the caller then registers nothing.
  const XmlElement* id = rule.child_path({"extLst", "ext", "id"});
  return id == nullptr ? std::string() : std::string(core::trim_white_space(id->text));
}

}  // namespace

// Splits the attribute at white space: "A1:B2 D4" gives two ranges. A token that doesn't parse is
// left out and the others are kept. Absent or blank text gives an empty vector.
std::vector<core::RangeRef> parse_sqref(std::optional<std::string_view> text) {
  std::vector<core::RangeRef> ranges;
  const std::string_view rest = text.value_or("");
  std::size_t at = 0;
  while (at < rest.size()) {
    const std::size_t start = rest.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    std::size_t stop = rest.find_first_of(" \t\r\n", start);
    if (stop == std::string_view::npos) stop = rest.size();
    if (const auto range = core::RangeRef::parse_a1(rest.substr(start, stop - start)))
      ranges.push_back(*range);
    // `stop` lies past `start`, so each pass moves forward; the separator found here is skipped by
    // the next search.
    at = stop;
  }
  return ranges;
}

// An absent or unknown operator name is read as Between.
model::CfOperator cf_operator(std::string_view name) {
  return model::cf_operator_from_ooxml(name).value_or(model::CfOperator::Between);
}

// The `val` attribute wins over an `f` child, which is looked at only when `val` is absent.
model::CfValueKind read_cf_value(const XmlElement& cfvo) {
  std::string_view text;
  if (const auto val = cfvo.attr("val")) {
    text = *val;
  } else if (const XmlElement* formula = cfvo.child("f")) {
    text = formula->text;
  }
  text = core::trim_white_space(text);
  const std::optional<double> number = package::parse_xml_f64(text);
  const std::string_view type = cfvo.attr("type").value_or("num");
  if (type == "min") return model::CfValueKind::min();
  if (type == "max") return model::CfValueKind::max();
  // Order matters here. A percent point whose text is $A$1 isn't a number and becomes a formula,
  // while a point of type formula stays one even if its text is 5. Below this line `number` is
  // set, so it can be dereferenced; an absent or unknown type with numeric text ends as num.
  if (type == "formula" || !number) return model::CfValueKind::from_formula(formula_from_ooxml(text));
  if (type == "percent") return model::CfValueKind::percent(*number);
  if (type == "percentile") return model::CfValueKind::percentile(*number);
  return model::CfValueKind::num(*number);
}

void read_conditional_formatting(WorkbookReadContext& context, const XmlElement& element,
                                 model::Sheet& sheet) {
  const std::vector<core::RangeRef> ranges = parse_sqref(element.attr("sqref"));
  // Without one usable range the whole element is skipped, rules and extension ids included, and
  // no warning is pushed.
  if (ranges.empty()) return;
  for (const XmlElement& rule : element.children_named("cfRule")) {
    CfRuleInputs in;
    // An absent dxfId, or one past the end of the table, leaves the default style; the rule itself
    // is kept.
    if (const auto dxf = rule.attr_u32("dxfId"); dxf && *dxf < context.dxfs.size())
      in.style = context.dxfs[*dxf];
    for (const XmlElement& formula : rule.children_named("formula")) {
      in.formulas.push_back(formula_from_ooxml(core::trim_white_space(formula.text)));
    }
    in.text = std::string(rule.attr("text").value_or(""));
    std::optional<model::CfRule> parsed = read_cf_rule(context, rule, std::move(in));
    if (!parsed) continue;
    if (std::string id = rule_extension_id(rule); !id.empty()) {
      // The size before the push_back below is the index this format will get: with four formats
      // stored, the id maps to 4. The step must therefore stay after the `continue` for dropped
      // rules and before the push. A repeated id ends up pointing to the latest rule.
      context.extension_ids.insert_or_assign(std::move(id), sheet.cond_formats.size());
    }
    model::CondFormat format;
    // Copied, not moved, because the next rule of the element needs the same ranges.
    format.ranges = ranges;
    format.rule = std::move(*parsed);
    format.priority = rule.attr_u32("priority").value_or(0);
    format.stop_if_true = rule.attr_bool_or("stopIfTrue", false);
    sheet.cond_formats.push_back(std::move(format));
  }
}

}  // namespace tabloom::io::xlsx
