// Conditional formats: written priorities, one `conditionalFormatting` with
// its `cfRule` per format, the formulas generated for text, blank, error and
// date-period rules, and thresholds. The worksheet extension's rules are
// written by cond_format_ext_writer.cpp.
#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "io/xlsx/internal/cf_extension.h"
#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace cond_format_writing {
namespace {

// Turns each conditional format of a sheet into main-part XML, and supplies the pieces the
// extension writer shares with it. Control splits on cf_styled_parts: a rule with a differential
// format becomes a type, attributes and formulas that write_cf_rule assembles, while colour
// scales, data bars and icon sets yield no parts and go to BodyRuleWriter. Generated formulas
// refer to the top-left cell of the first range, from cf_anchor_cell. Formulas and text stay
// unescaped in the parts and are escaped only when the XML is put together.
std::string time_period_formula(std::string_view period, const std::string& cell) {
  const std::string day = "FLOOR(" + cell + ",1)";
  const std::string down = "ROUNDDOWN(" + cell + ",0)";
  if (period == "yesterday") return day + "=TODAY()-1";
  if (period == "tomorrow") return day + "=TODAY()+1";
  // Covers today and the six days before it. If today is day 100, day 94 passes with a difference
  // of 6, day 93 fails with 7, and day 101 fails the second test.
  if (period == "last7Days") return "AND(TODAY()-" + day + "<=6," + day + "<=TODAY())";
  if (period == "thisMonth") {
    return "AND(MONTH(" + cell + ")=MONTH(TODAY()),YEAR(" + cell + ")=YEAR(TODAY()))";
  }
  // The year is also taken from the shifted date, so in January the formula looks for December of
  // the previous year. Comparing with the year of TODAY() would miss it.
  if (period == "lastMonth") {
    return "AND(MONTH(" + cell + ")=MONTH(EDATE(TODAY(),0-1)),YEAR(" + cell + ")=YEAR(EDATE(TODAY(),0-1)))";
  }
  if (period == "nextMonth") {
    return "AND(MONTH(" + cell + ")=MONTH(EDATE(TODAY(),0+1)),YEAR(" + cell + ")=YEAR(EDATE(TODAY(),0+1)))";
  }
  // WEEKDAY counts Sunday as 1 and Saturday as 7. On a Wednesday, 4, this accepts up to 3 days
  // back and up to 3 days ahead, which is Sunday to Saturday.
  if (period == "thisWeek") {
    return "AND(TODAY()-" + down + "<=WEEKDAY(TODAY())-1," + down + "-TODAY()<=7-WEEKDAY(TODAY()))";
  }
  // On a Wednesday the bounds are at least 4 and less than 11 days back, which runs from the
  // Saturday before back to its Sunday.
  if (period == "lastWeek") {
    return "AND(TODAY()-" + down + ">=(WEEKDAY(TODAY())),TODAY()-" + down + "<(WEEKDAY(TODAY())+7))";
  }
  // On a Wednesday the bounds are more than 3 and less than 11 days ahead, so days 4 to 10, the
  // next Sunday to Saturday.
  if (period == "nextWeek") {
    return "AND(" + down + "-TODAY()>(7-WEEKDAY(TODAY()))," + down + "-TODAY()<(15-WEEKDAY(TODAY())))";
  }
  // Reached for today and also for any period name not matched above.
  return day + "=TODAY()";
}

// The start tag of the three kinds without a differential format.
std::string plain_rule_start(std::string_view type, std::uint32_t priority, bool stop_if_true) {
  std::string out = "<cfRule type=\"";
  out += type;
  out += "\" priority=\"";
  package::push_decimal_u64(out, priority);
  // Either branch also closes the quote of the priority value.
  out += stop_if_true ? "\" stopIfTrue=\"1\">" : "\">";
  return out;
}

std::string color_element(const model::Color& color) { return "<color " + write_color_attrs(color) + "/>"; }

// The type and the operator are separate arguments because they can differ: notContainsText goes
// with notContains. The result keeps a pointer to the style, so the style must outlive it.
CfStyledParts text_parts(std::string_view type, std::string_view op, const std::string& text,
                         const model::Style& style, std::string formula) {
  CfStyledParts parts{type, &style, {}, {std::move(formula)}};
  feature_xml::push_attr(parts.attributes, "operator", op);
  feature_xml::push_attr(parts.attributes, "text", text);
  return parts;
}

// The parts of the rules with a differential format; none for colour
// scales, data bars and icon sets.
struct StyledPartsOf {
  // Borrowed, and read only during the visit. The parts returned hold their own formula strings
  // but still point at the rule's style.
  const std::string& cell;

  using Parts = std::optional<CfStyledParts>;
  // An empty formula means the rule gets no formula at all, as for duplicate and unique values,
  // rather than an empty formula element.
  static Parts plain(std::string_view type, const model::Style& style, std::string formula = {}) {
    CfStyledParts parts{type, &style, {}, {}};
    if (!formula.empty()) parts.formulas.push_back(std::move(formula));
    return parts;
  }

  Parts operator()(const model::cf::CellIs& r) const {
    CfStyledParts parts{"cellIs", &r.style, {}, {r.a}};
    feature_xml::push_attr(parts.attributes, "operator", cf_operator_name(r.op));
    // The second operand is optional and must follow the first, as its position is what tells the
    // two formulas apart.
    if (r.b) parts.formulas.push_back(*r.b);
    return parts;
  }
  Parts operator()(const model::cf::Expression& r) const {
    return CfStyledParts{"expression", &r.style, {}, {r.formula}};
  }
  // SEARCH gives an error when the text is not found, so the error test is negated. For the text
  // ab and the cell B2 the result is NOT(ISERROR(SEARCH("ab",B2))).
  Parts operator()(const model::cf::ContainsText& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_parts("containsText", "containsText", r.text, r.style,
                      "NOT(ISERROR(SEARCH(" + q + "," + cell + ")))");
  }
  Parts operator()(const model::cf::NotContainsText& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_parts("notContainsText", "notContains", r.text, r.style,
                      "ISERROR(SEARCH(" + q + "," + cell + "))");
  }
  // The length is worked out by the formula itself: the text ab at B2 gives
  // LEFT(B2,LEN("ab"))="ab".
  Parts operator()(const model::cf::BeginsWith& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_parts("beginsWith", "beginsWith", r.text, r.style, "LEFT(" + cell + ",LEN(" + q + "))=" + q);
  }
  Parts operator()(const model::cf::EndsWith& r) const {
    const std::string q = quote_formula_text(r.text);
    return text_parts("endsWith", "endsWith", r.text, r.style, "RIGHT(" + cell + ",LEN(" + q + "))=" + q);
  }
  // TRIM makes a cell that holds only spaces count as blank. NoBlanks tests the same length the
  // other way, so the two stay opposites.
  Parts operator()(const model::cf::Blanks& r) const {
    return plain("containsBlanks", r.style, "LEN(TRIM(" + cell + "))=0");
  }
  Parts operator()(const model::cf::NoBlanks& r) const {
    return plain("notContainsBlanks", r.style, "LEN(TRIM(" + cell + "))>0");
  }
  Parts operator()(const model::cf::Errors& r) const {
    return plain("containsErrors", r.style, "ISERROR(" + cell + ")");
  }
  Parts operator()(const model::cf::NoErrors& r) const {
    return plain("notContainsErrors", r.style, "NOT(ISERROR(" + cell + "))");
  }
  Parts operator()(const model::cf::Duplicate& r) const { return plain("duplicateValues", r.style); }
  Parts operator()(const model::cf::Unique& r) const { return plain("uniqueValues", r.style); }
  Parts operator()(const model::cf::Top10& r) const {
    CfStyledParts parts{"top10", &r.style, {}, {}};
    if (r.percent) parts.attributes += " percent=\"1\"";
    if (r.bottom) parts.attributes += " bottom=\"1\"";
    feature_xml::push_number_attr(parts.attributes, "rank", r.rank);
    return parts;
  }
  // Only departures from the defaults are written: being above is the default, so just the below
  // case sets aboveAverage to 0, and a deviation of 0 means none is asked for.
  Parts operator()(const model::cf::AboveAverage& r) const {
    CfStyledParts parts{"aboveAverage", &r.style, {}, {}};
    if (r.below) parts.attributes += " aboveAverage=\"0\"";
    if (r.equal) parts.attributes += " equalAverage=\"1\"";
    if (r.std_dev != 0) feature_xml::push_number_attr(parts.attributes, "stdDev", r.std_dev);
    return parts;
  }
  Parts operator()(const model::cf::TimePeriod& r) const {
    CfStyledParts parts{"timePeriod", &r.style, {}, {time_period_formula(r.period, cell)}};
    feature_xml::push_attr(parts.attributes, "timePeriod", r.period);
    return parts;
  }
  // These empty results are the signal on which callers turn to the body writers.
  Parts operator()(const model::cf::ColorScale&) const { return std::nullopt; }
  Parts operator()(const model::cf::DataBar&) const { return std::nullopt; }
  Parts operator()(const model::cf::IconSet&) const { return std::nullopt; }
};

// The main-part rules of the three kinds without a differential format.
struct BodyRuleWriter {
  std::uint32_t priority;
  bool stop_if_true;
  bool names_extension;  // the extension holds more of the rule

  // The extension list has to be the last child of the rule, so it is joined to the closing tag.
  std::string end_tag() const { return names_extension ? x14_rule_id_ext(priority) + "</cfRule>" : "</cfRule>"; }

  std::string operator()(const model::cf::ColorScale& r) const {
    std::string out = plain_rule_start("colorScale", priority, stop_if_true) + "<colorScale>";
    // Two passes are needed because the format wants every threshold before the first colour.
    // Stops are matched to colours by position.
    for (const auto& stop : r.stops) out += write_cfvo(stop.first);
    for (const auto& stop : r.stops) out += color_element(stop.second);
    return out + "</colorScale>" + end_tag();
  }
  std::string operator()(const model::cf::DataBar& r) const {
    std::string out = plain_rule_start("dataBar", priority, stop_if_true);
    out += r.show_value ? "<dataBar>" : "<dataBar showValue=\"0\">";
    out += write_cfvo(r.min);
    out += write_cfvo(r.max);
    out += r.color.kind == model::ColorKind::Auto
               ? color_element(model::Color::from_rgb_value(model::kDefaultDataBarRgb))
               : color_element(r.color);
    out += "</dataBar>";
    // A solid bar without a record still gets an extension entry for its fill, so it must name the
    // id here. With a record end_tag adds the id already, and the second test keeps it from
    // appearing twice.
    if (!r.gradient && !names_extension) out += x14_rule_id_ext(priority);
    return out + end_tag();
  }
  std::string operator()(const model::cf::IconSet& r) const {
    std::string out = plain_rule_start("iconSet", priority, stop_if_true) + "<iconSet";
    feature_xml::push_attr(out, "iconSet", r.set);
    if (r.reverse) out += " reverse=\"1\"";
    if (!r.show_value) out += " showValue=\"0\"";
    out += '>';
    for (const model::CfValueKind& threshold : model::icon_set_stored_thresholds(r))
      out += write_cfvo(threshold);
    return out + "</iconSet>" + end_tag();
  }
  // The kinds with a differential format are written from their parts.
  template <class Styled>
  std::string operator()(const Styled&) const {
    // Present so that std::visit compiles for every kind. write_conditional_formats has returned
    // before this for kinds that have parts.
    return {};
  }
};

// The `type` and `val` of a threshold; `val` empty for Min and Max.
std::pair<std::string_view, std::string> cfvo_parts(const model::CfValueKind& value) {
  using Kind = model::CfValueKind::Kind;
  // The value is returned unescaped, because one caller puts it in an attribute and the other in
  // element text. Kinds other than these three carry a number.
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

// Ranges are separated by single spaces, as in A1:B3 D5:D9. An empty list gives an empty string,
// so callers skip such formats first.
std::string sqref_text(const std::vector<core::RangeRef>& ranges) {
  std::string out;
  for (const core::RangeRef& range : ranges) {
    if (!out.empty()) out += ' ';
    out += range.to_a1();
  }
  return out;
}

std::string_view cf_operator_name(model::CfOperator op) { return model::ooxml_name(op); }

// Doubles each quote inside the text, so a"b becomes "a""b". This is quoting for the formula only;
// XML escaping happens later.
std::string quote_formula_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Conversion comes before escaping, since it works on formula text and not on XML.
std::string cf_formula_element(std::string_view formula) {
  return "<formula>" + package::xml_escape_text(formula_to_ooxml(formula)) + "</formula>";
}

// The extra attributes and the formulas are inserted as they are, so they must already be escaped,
// and the attributes must start with a space. The style is written as an index that dxf_index
// takes from the package's list.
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
  // Minimum and maximum are found from the cells, so they take no value.
  if (kind != model::CfValueKind::Kind::Min && kind != model::CfValueKind::Kind::Max) {
    feature_xml::push_attr(out, "val", val);
  }
  return out + "/>";
}

// Here the value sits in a formula child instead of an attribute, for plain numbers too. That is
// why it is escaped as text, while write_cfvo escapes it as an attribute.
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

// Replaces the model's priorities with 1, 2, 3 and so on, without gaps or ties. The stable sort
// lets equal priorities keep their list order: 5, 1, 5 is written as 2, 1, 3. The result is
// indexed by list position, not by rank.
std::vector<std::uint32_t> cf_written_priorities(const std::vector<model::CondFormat>& formats) {
  std::vector<std::size_t> order(formats.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return formats[a].priority < formats[b].priority; });
  std::vector<std::uint32_t> written(formats.size());
  for (std::size_t k = 0; k < order.size(); ++k) written[order[k]] = static_cast<std::uint32_t>(k + 1);
  return written;
}

// The fallback keeps the call valid for a format without ranges, which both sheet writers skip.
std::string cf_anchor_cell(const model::CondFormat& format) {
  return format.ranges.empty() ? std::string("A1") : format.ranges.front().start.to_a1();
}

// The result points into the format's style, so the format must stay alive and unchanged while the
// parts are in use. The anchor is needed only during the call.
std::optional<CfStyledParts> cf_styled_parts(const model::CondFormat& format, const std::string& anchor) {
  return std::visit(cond_format_writing::StyledPartsOf{anchor}, format.rule.v);
}

std::string write_conditional_formats(const model::CondFormat& format, std::uint32_t priority,
                                      PackageWriter& package) {
  if (const std::optional<CfStyledParts> parts = cf_styled_parts(format, cf_anchor_cell(format))) {
    std::string formulas;
    for (const std::string& formula : parts->formulas) formulas += cf_formula_element(formula);
    return write_cf_rule(parts->type, *parts->style, priority, format.stop_if_true, parts->attributes, formulas,
                         package);
  }
  const bool names_extension = cf_extension_of(format) != nullptr;
  return std::visit(cond_format_writing::BodyRuleWriter{priority, format.stop_if_true, names_extension},
                    format.rule.v);
}

std::string write_conditional_formatting(const model::Sheet& sheet, PackageWriter& package) {
  const std::vector<std::uint32_t> priorities = cf_written_priorities(sheet.cond_formats);
  std::string out;
  for (std::size_t i = 0; i < sheet.cond_formats.size(); ++i) {
    const model::CondFormat& format = sheet.cond_formats[i];
    // Skipped formats still use up their number. If the second of three stands in the extension
    // alone, the main part shows 1 and 3, and the extension 2.
    if (format.ranges.empty() || written_in_extension_only(format)) continue;
    out += "<conditionalFormatting";
    feature_xml::push_attr(out, "sqref", sqref_text(format.ranges));
    out += '>';
    out += write_conditional_formats(format, priorities[i], package);
    out += "</conditionalFormatting>";
  }
  return out;
}

}  // namespace tabloom::io::xlsx
