// Conditional formats: written priorities, one `conditionalFormatting` with
// its `cfRule` per format, the formulas generated for text, blank, error and
// date-period rules, thresholds, and the extension block of solid data bars.
#include <algorithm>
#include <numeric>

#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace cond_format_writing {
namespace {

constexpr std::string_view kSolidBarRuleExtUri = "{B025F937-C7B1-47D3-B67F-A62EFF666E3E}";
constexpr std::string_view kSolidBarSheetExtUri = "{78C0D931-6437-407d-A8A1-0F90B4350D7D}";
constexpr std::string_view kX14Namespace = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view kXmNamespace = "http://schemas.microsoft.com/office/excel/2006/main";

// The top-left cell of the first range, "A1" without a range.
std::string anchor_cell(const model::CondFormat& format) {
  return format.ranges.empty() ? std::string("A1") : format.ranges.front().start.to_a1();
}

std::string time_period_formula(std::string_view period, const std::string& cell) {
  const std::string day = "FLOOR(" + cell + ",1)";
  const std::string down = "ROUNDDOWN(" + cell + ",0)";
  if (period == "yesterday") return day + "=TODAY()-1";
  if (period == "tomorrow") return day + "=TODAY()+1";
  if (period == "last7Days") return "AND(TODAY()-" + day + "<=6," + day + "<=TODAY())";
  if (period == "thisMonth") {
    return "AND(MONTH(" + cell + ")=MONTH(TODAY()),YEAR(" + cell + ")=YEAR(TODAY()))";
  }
  if (period == "lastMonth") {
    return "AND(MONTH(" + cell + ")=MONTH(EDATE(TODAY(),0-1)),YEAR(" + cell + ")=YEAR(EDATE(TODAY(),0-1)))";
  }
  if (period == "nextMonth") {
    return "AND(MONTH(" + cell + ")=MONTH(EDATE(TODAY(),0+1)),YEAR(" + cell + ")=YEAR(EDATE(TODAY(),0+1)))";
  }
  if (period == "thisWeek") {
    return "AND(TODAY()-" + down + "<=WEEKDAY(TODAY())-1," + down + "-TODAY()<=7-WEEKDAY(TODAY()))";
  }
  if (period == "lastWeek") {
    return "AND(TODAY()-" + down + ">=(WEEKDAY(TODAY())),TODAY()-" + down + "<(WEEKDAY(TODAY())+7))";
  }
  if (period == "nextWeek") {
    return "AND(" + down + "-TODAY()>(7-WEEKDAY(TODAY()))," + down + "-TODAY()<(15-WEEKDAY(TODAY())))";
  }
  return day + "=TODAY()";
}

// The start tag of the three kinds without a differential format.
std::string plain_rule_start(std::string_view type, std::uint32_t priority, bool stop_if_true) {
  std::string out = "<cfRule type=\"";
  out += type;
  out += "\" priority=\"";
  package::push_decimal_u64(out, priority);
  out += stop_if_true ? "\" stopIfTrue=\"1\">" : "\">";
  return out;
}

std::string color_element(const model::Color& color) { return "<color " + write_color_attrs(color) + "/>"; }

// A text rule: its operator and text attributes and a formula built from
// the quoted text and the anchor cell.
std::string text_rule(std::string_view type, std::string_view op, std::string_view text,
                      const model::Style& style, std::uint32_t priority, bool stop,
                      const std::string& formula, PackageWriter& package) {
  std::string extra;
  feature_xml::push_attr(extra, "operator", op);
  feature_xml::push_attr(extra, "text", text);
  return write_cf_rule(type, style, priority, stop, extra, cf_formula_element(formula), package);
}

struct RuleWriter {
  const model::CondFormat& format;
  std::uint32_t priority;
  PackageWriter& package;
  std::string cell;

  std::string styled(std::string_view type, const model::Style& style, std::string_view extra = {},
                     std::string_view formulas = {}) const {
    return write_cf_rule(type, style, priority, format.stop_if_true, extra, formulas, package);
  }

  std::string operator()(const model::cf::CellIs& r) const {
    std::string extra;
    feature_xml::push_attr(extra, "operator", cf_operator_name(r.op));
    std::string formulas = cf_formula_element(r.a);
    if (r.b) formulas += cf_formula_element(*r.b);
    return styled("cellIs", r.style, extra, formulas);
  }
  std::string operator()(const model::cf::Expression& r) const {
    return styled("expression", r.style, {}, cf_formula_element(r.formula));
  }
  std::string operator()(const model::cf::ContainsText& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_rule("containsText", "containsText", r.text, r.style, priority, format.stop_if_true,
                     "NOT(ISERROR(SEARCH(" + q + "," + cell + ")))", package);
  }
  std::string operator()(const model::cf::NotContainsText& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_rule("notContainsText", "notContains", r.text, r.style, priority, format.stop_if_true,
                     "ISERROR(SEARCH(" + q + "," + cell + "))", package);
  }
  std::string operator()(const model::cf::BeginsWith& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_rule("beginsWith", "beginsWith", r.text, r.style, priority, format.stop_if_true,
                     "LEFT(" + cell + ",LEN(" + q + "))=" + q, package);
  }
  std::string operator()(const model::cf::EndsWith& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_rule("endsWith", "endsWith", r.text, r.style, priority, format.stop_if_true,
                     "RIGHT(" + cell + ",LEN(" + q + "))=" + q, package);
  }
  std::string operator()(const model::cf::Blanks& r) const {
    return styled("containsBlanks", r.style, {}, cf_formula_element("LEN(TRIM(" + cell + "))=0"));
  }
  std::string operator()(const model::cf::NoBlanks& r) const {
    return styled("notContainsBlanks", r.style, {}, cf_formula_element("LEN(TRIM(" + cell + "))>0"));
  }
  std::string operator()(const model::cf::Errors& r) const {
    return styled("containsErrors", r.style, {}, cf_formula_element("ISERROR(" + cell + ")"));
  }
  std::string operator()(const model::cf::NoErrors& r) const {
    return styled("notContainsErrors", r.style, {}, cf_formula_element("NOT(ISERROR(" + cell + "))"));
  }
  std::string operator()(const model::cf::Duplicate& r) const { return styled("duplicateValues", r.style); }
  std::string operator()(const model::cf::Unique& r) const { return styled("uniqueValues", r.style); }
  std::string operator()(const model::cf::Top10& r) const {
    std::string extra;
    if (r.percent) extra += " percent=\"1\"";
    if (r.bottom) extra += " bottom=\"1\"";
    feature_xml::push_number_attr(extra, "rank", r.rank);
    return styled("top10", r.style, extra);
  }
  std::string operator()(const model::cf::AboveAverage& r) const {
    std::string extra;
    if (r.below) extra += " aboveAverage=\"0\"";
    if (r.equal) extra += " equalAverage=\"1\"";
    if (r.std_dev != 0) feature_xml::push_number_attr(extra, "stdDev", r.std_dev);
    return styled("aboveAverage", r.style, extra);
  }
  std::string operator()(const model::cf::TimePeriod& r) const {
    std::string extra;
    feature_xml::push_attr(extra, "timePeriod", r.period);
    return styled("timePeriod", r.style, extra, cf_formula_element(time_period_formula(r.period, cell)));
  }
  std::string operator()(const model::cf::ColorScale& r) const {
    std::string out = plain_rule_start("colorScale", priority, format.stop_if_true) + "<colorScale>";
    for (const auto& stop : r.stops) out += write_cfvo(stop.first);
    for (const auto& stop : r.stops) out += color_element(stop.second);
    return out + "</colorScale></cfRule>";
  }
  std::string operator()(const model::cf::DataBar& r) const {
    std::string out = plain_rule_start("dataBar", priority, format.stop_if_true);
    out += r.show_value ? "<dataBar>" : "<dataBar showValue=\"0\">";
    out += write_cfvo(r.min);
    out += write_cfvo(r.max);
    out += r.color.kind == model::ColorKind::Auto
               ? color_element(model::Color::from_rgb_value(model::kDefaultDataBarRgb))
               : color_element(r.color);
    out += "</dataBar>";
    if (!r.gradient) out += x14_rule_id_ext(priority);
    return out + "</cfRule>";
  }
  std::string operator()(const model::cf::IconSet& r) const {
    std::string out = plain_rule_start("iconSet", priority, format.stop_if_true) + "<iconSet";
    feature_xml::push_attr(out, "iconSet", r.set);
    if (r.reverse) out += " reverse=\"1\"";
    if (!r.show_value) out += " showValue=\"0\"";
    out += '>';
    for (const model::CfValueKind& threshold : model::icon_set_stored_thresholds(r))
      out += write_cfvo(threshold);
    return out + "</iconSet></cfRule>";
  }
};

// The `type` and `val` of a threshold; `val` empty for Min and Max.
std::pair<std::string_view, std::string> cfvo_parts(const model::CfValueKind& value) {
  using Kind = model::CfValueKind::Kind;
  switch (value.kind) {
    case Kind::Min:
      return {"min", {}};
    case Kind::Max:
      return {"max", {}};
    case Kind::Formula:
      return {"formula", formula_to_ooxml(value.formula)};
    default:
      return {model::ooxml_name(value.kind), package::format_xml_number(value.number)};
  }
}

}  // namespace
}  // namespace cond_format_writing

std::string sqref_text(const std::vector<core::RangeRef>& ranges) {
  std::string out;
  for (const core::RangeRef& range : ranges) {
    if (!out.empty()) out += ' ';
    out += range.to_a1();
  }
  return out;
}

std::string_view cf_operator_name(model::CfOperator op) { return model::ooxml_name(op); }

std::string quote_formula_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string cf_formula_element(std::string_view formula) {
  return "<formula>" + package::xml_escape_text(formula_to_ooxml(formula)) + "</formula>";
}

std::string write_cf_rule(std::string_view type, const model::Style& style, std::uint32_t priority,
                          bool stop_if_true, std::string_view extra_attributes, std::string_view formulas,
                          PackageWriter& package) {
  std::string out = "<cfRule type=\"";
  out += type;
  out += '"';
  feature_xml::push_number_attr(out, "dxfId", dxf_index(package.dxfs, style));
  feature_xml::push_number_attr(out, "priority", priority);
  if (stop_if_true) out += " stopIfTrue=\"1\"";
  out += extra_attributes;
  out += '>';
  out += formulas;
  out += "</cfRule>";
  return out;
}

std::string write_cfvo(const model::CfValueKind& value) {
  const auto [type, val] = cond_format_writing::cfvo_parts(value);
  std::string out = "<cfvo type=\"";
  out += type;
  out += '"';
  const auto kind = value.kind;
  if (kind != model::CfValueKind::Kind::Min && kind != model::CfValueKind::Kind::Max) {
    feature_xml::push_attr(out, "val", val);
  }
  return out + "/>";
}

std::string write_x14_cfvo(const model::CfValueKind& value) {
  const auto [type, val] = cond_format_writing::cfvo_parts(value);
  std::string out = "<x14:cfvo type=\"";
  out += type;
  const auto kind = value.kind;
  if (kind == model::CfValueKind::Kind::Min || kind == model::CfValueKind::Kind::Max) return out + "\"/>";
  out += "\"><xm:f>";
  package::push_xml_escaped_text(out, val);
  return out + "</xm:f></x14:cfvo>";
}

std::string x14_rule_id(std::uint32_t priority) {
  std::string digits = std::to_string(priority);
  if (digits.size() < 12) digits.insert(0, 12 - digits.size(), '0');
  return "{00000000-0000-0000-0000-" + digits + "}";
}

std::string x14_rule_id_ext(std::uint32_t priority) {
  std::string out = "<extLst><ext uri=\"";
  out += cond_format_writing::kSolidBarRuleExtUri;
  out += "\" xmlns:x14=\"";
  out += cond_format_writing::kX14Namespace;
  out += "\"><x14:id>" + x14_rule_id(priority) + "</x14:id></ext></extLst>";
  return out;
}

std::vector<std::uint32_t> cf_written_priorities(const std::vector<model::CondFormat>& formats) {
  std::vector<std::size_t> order(formats.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return formats[a].priority < formats[b].priority; });
  std::vector<std::uint32_t> written(formats.size());
  for (std::size_t k = 0; k < order.size(); ++k) written[order[k]] = static_cast<std::uint32_t>(k + 1);
  return written;
}

std::string write_conditional_formats(const model::CondFormat& format, std::uint32_t priority,
                                      PackageWriter& package) {
  const cond_format_writing::RuleWriter writer{format, priority, package,
                                               cond_format_writing::anchor_cell(format)};
  return std::visit(writer, format.rule.v);
}

std::string write_conditional_formatting(const model::Sheet& sheet, PackageWriter& package) {
  const std::vector<std::uint32_t> priorities = cf_written_priorities(sheet.cond_formats);
  std::string out;
  for (std::size_t i = 0; i < sheet.cond_formats.size(); ++i) {
    const model::CondFormat& format = sheet.cond_formats[i];
    if (format.ranges.empty()) continue;
    out += "<conditionalFormatting";
    feature_xml::push_attr(out, "sqref", sqref_text(format.ranges));
    out += '>';
    out += write_conditional_formats(format, priorities[i], package);
    out += "</conditionalFormatting>";
  }
  return out;
}

std::string write_cf_data_bar_extension(const model::Sheet& sheet) {
  using namespace cond_format_writing;
  const std::vector<std::uint32_t> priorities = cf_written_priorities(sheet.cond_formats);
  std::string body;
  for (std::size_t i = 0; i < sheet.cond_formats.size(); ++i) {
    const model::CondFormat& format = sheet.cond_formats[i];
    const auto* bar = std::get_if<model::cf::DataBar>(&format.rule.v);
    if (format.ranges.empty() || bar == nullptr || bar->gradient) continue;
    body += "<x14:conditionalFormatting><x14:cfRule type=\"dataBar\" id=\"" + x14_rule_id(priorities[i]) +
            "\"><x14:dataBar gradient=\"0\">";
    body += write_x14_cfvo(bar->min);
    body += write_x14_cfvo(bar->max);
    body += "</x14:dataBar></x14:cfRule><xm:sqref>" + sqref_text(format.ranges) +
            "</xm:sqref></x14:conditionalFormatting>";
  }
  if (body.empty()) return {};
  std::string out = "<ext uri=\"";
  out += kSolidBarSheetExtUri;
  out += "\" xmlns:x14=\"";
  out += kX14Namespace;
  out += "\" xmlns:xm=\"";
  out += kXmNamespace;
  out += "\"><x14:conditionalFormattings>" + body + "</x14:conditionalFormattings></ext>";
  return out;
}

}  // namespace tabloom::io::xlsx
