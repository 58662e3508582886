// The 2010 conditional-format extension of a worksheet: the settings that a
// rule of the main part left there (a data bar's solid fill, border, axis
// and negative-bar colours), and the rules held there alone (icon sets the
// 2007 list lacks, expressions over other sheets). What the model can hold
// is read into the rule; the rest is kept on it for the writer.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/formula_text.h"
#include "io/xlsx/internal/cf_extension.h"
#include "io/xlsx/internal/colors.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/styles_part.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {
namespace cf_extension_reading {
namespace {

using Names = std::vector<std::string_view>;

bool named_in(std::string_view name, const Names& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void push_attributes(std::string& out, const XmlElement& element, const Names& left_out = {}) {
  for (const package::XmlAttribute& a : element.attributes) {
    if (named_in(a.name, left_out)) continue;
    out += ' ';
    out += a.name;
    out += "=\"";
    package::push_xml_escaped_attr(out, a.value);
    out += '"';
  }
}

// An element of the extension's namespace without children of its own, as
// it is written back; false for one that has children.
bool push_leaf(std::string& out, const XmlElement& element) {
  if (!element.children.empty()) return false;
  out += "<x14:" + element.name;
  push_attributes(out, element);
  if (element.text.empty()) {
    out += "/>";
    return true;
  }
  out += '>';
  package::push_xml_escaped_text(out, element.text);
  out += "</x14:" + element.name + '>';
  return true;
}

// A threshold element as it is written back: its attributes and its
// formula; false for one holding anything else.
bool push_threshold(std::string& out, const XmlElement& cfvo) {
  out += "<x14:cfvo";
  push_attributes(out, cfvo);
  const XmlElement* formula = cfvo.child("f");
  if (cfvo.children.size() > (formula == nullptr ? 0u : 1u)) return false;
  if (formula == nullptr) {
    out += "/>";
    return true;
  }
  out += "><xm:f>";
  package::push_xml_escaped_text(out, formula->text);
  out += "</xm:f></x14:cfvo>";
  return true;
}

// The body element of a rule of the given kind, and the attributes and
// children of it that the model's record holds.
struct BodyShape {
  std::string_view element;
  Names attributes;
  Names children;
};

std::optional<BodyShape> body_shape(const model::CfRule& rule, bool alone) {
  if (std::holds_alternative<model::cf::DataBar>(rule.v)) {
    // A bar with a 2007 element takes its colour from there.
    if (alone) return BodyShape{"dataBar", {"gradient", "showValue"}, {"cfvo", "fillColor"}};
    return BodyShape{"dataBar", {"gradient"}, {"cfvo"}};
  }
  if (std::holds_alternative<model::cf::IconSet>(rule.v)) {
    if (alone) return BodyShape{"iconSet", {"iconSet", "reverse", "showValue"}, {"cfvo"}};
    return BodyShape{"iconSet", {}, {"cfvo"}};
  }
  if (std::holds_alternative<model::cf::ColorScale>(rule.v)) return BodyShape{"colorScale", {}, {"cfvo", "color"}};
  return std::nullopt;
}

// What the rule's body holds beyond the record; false when a part the
// record lacks cannot be written back.
bool keep_body(const XmlElement& body, const BodyShape& shape, const model::CfRule& rule,
               CfExtensionRecord& record) {
  push_attributes(record.body_attributes, body, shape.attributes);
  std::string thresholds;
  bool thresholds_kept = true;
  for (const XmlElement& child : body.children) {
    if (child.name == "cfvo") {
      thresholds_kept = thresholds_kept && push_threshold(thresholds, child);
    } else if (!named_in(child.name, shape.children) && !push_leaf(record.body_children, child)) {
      return false;
    }
  }
  // Thresholds that the writer makes from the record the same way need
  // no copy; ones it cannot make ("autoMin", a `gte` flag) are kept.
  if (thresholds_kept && thresholds != x14_thresholds(rule) &&
      !std::holds_alternative<model::cf::ColorScale>(rule.v)) {
    record.thresholds_xml = std::move(thresholds);
    record.thresholds_read = cf_kept_thresholds(rule);
  }
  return true;
}

bool holds_anything(const CfExtensionRecord& record) {
  return record.only_in_extension || !record.body_attributes.empty() || !record.body_children.empty() ||
         !record.thresholds_xml.empty();
}

void keep_record(model::CondFormat& format, CfExtensionRecord record) {
  format.file_extension = holds_anything(record) ? std::make_shared<const CfExtensionRecord>(std::move(record))
                                                 : model::OpaqueRef();
}

// The extension of a rule the main part read: false when it does not fit
// that rule or says more than can be kept.
bool apply_to_main_rule(const XmlElement& rule, model::CondFormat& format) {
  if (rule.attr("type").value_or("") != format.rule.ooxml_type()) return false;
  const std::optional<BodyShape> shape = body_shape(format.rule, false);
  const XmlElement* body = shape ? rule.child(shape->element) : nullptr;
  if (body == nullptr) return false;
  if (auto* bar = std::get_if<model::cf::DataBar>(&format.rule.v)) bar->gradient = body->attr_bool_or("gradient", true);
  CfExtensionRecord record;
  if (!keep_body(*body, *shape, format.rule, record)) return false;
  keep_record(format, std::move(record));
  return true;
}

// A rule the extension holds alone, appended to the sheet's formats.
bool read_rule_alone(WorkbookReadContext& context, const XmlElement& rule,
                     const std::vector<core::RangeRef>& ranges, model::Sheet& sheet) {
  if (ranges.empty()) return false;
  CfRuleInputs in;
  if (const XmlElement* dxf = rule.child("dxf")) {
    in.style = read_differential_format(*dxf, context.indexed_colors, context.custom_number_formats);
  }
  for (const XmlElement& formula : rule.children_named("f")) {
    in.formulas.push_back(formula_from_ooxml(core::trim_white_space(formula.text)));
  }
  in.text = std::string(rule.attr("text").value_or(""));
  std::optional<model::CfRule> parsed = read_cf_rule(context, rule, std::move(in));
  if (!parsed) return false;
  model::CondFormat format;
  format.ranges = ranges;
  format.rule = std::move(*parsed);
  format.priority = rule.attr_u32("priority").value_or(0);
  format.stop_if_true = rule.attr_bool_or("stopIfTrue", false);
  CfExtensionRecord record;
  record.only_in_extension = true;
  if (const std::optional<BodyShape> shape = body_shape(format.rule, true)) {
    const XmlElement* body = rule.child(shape->element);
    if (body == nullptr) return false;
    if (auto* bar = std::get_if<model::cf::DataBar>(&format.rule.v)) {
      bar->gradient = body->attr_bool_or("gradient", true);
      bar->color = read_color_child(*body, "fillColor", context.indexed_colors);
    }
    if (!keep_body(*body, *shape, format.rule, record)) return false;
  }
  keep_record(format, std::move(record));
  sheet.cond_formats.push_back(std::move(format));
  return true;
}

// "dataBar over A1:A9" for the warning that names skipped rules.
std::string described(const XmlElement& rule, const XmlElement* sqref) {
  const std::string_view type = rule.attr("type").value_or("");
  std::string out = type.empty() ? std::string("untyped") : std::string(type);
  const std::string_view cells = sqref == nullptr ? std::string_view() : core::trim_white_space(sqref->text);
  out += cells.empty() ? std::string(" over no cells") : " over " + std::string(cells);
  return out;
}

}  // namespace
}  // namespace cf_extension_reading

bool CfExtensionRecord::operator==(const CfExtensionRecord& other) const {
  return only_in_extension == other.only_in_extension && body_attributes == other.body_attributes &&
         body_children == other.body_children && thresholds_xml == other.thresholds_xml &&
         thresholds_read == other.thresholds_read;
}

bool CfExtensionRecord::equals(const model::OpaqueBlock& other) const {
  const auto* record = dynamic_cast<const CfExtensionRecord*>(&other);
  return record != nullptr && *this == *record;
}

std::vector<model::CfValueKind> cf_kept_thresholds(const model::CfRule& rule) {
  if (const auto* bar = std::get_if<model::cf::DataBar>(&rule.v)) return {bar->min, bar->max};
  if (const auto* icons = std::get_if<model::cf::IconSet>(&rule.v)) return icons->thresholds;
  return {};
}

const CfExtensionRecord* cf_extension_of(const model::CondFormat& format) {
  return dynamic_cast<const CfExtensionRecord*>(format.file_extension.get());
}

void read_cf_extensions(WorkbookReadContext& context, const XmlElement& formats, model::Sheet& sheet) {
  using namespace cf_extension_reading;
  std::vector<std::string> skipped;
  for (const XmlElement& format : formats.children_named("conditionalFormatting")) {
    const XmlElement* sqref = format.child("sqref");
    const std::vector<core::RangeRef> ranges =
        parse_sqref(sqref == nullptr ? std::nullopt : std::optional<std::string_view>(sqref->text));
    for (const XmlElement& rule : format.children_named("cfRule")) {
      const std::optional<std::string_view> id = rule.attr("id");
      const auto paired = id ? context.extension_ids.find(std::string(*id)) : context.extension_ids.end();
      bool read = false;
      if (paired != context.extension_ids.end() && paired->second < sheet.cond_formats.size()) {
        read = apply_to_main_rule(rule, sheet.cond_formats[paired->second]);
      } else {
        read = read_rule_alone(context, rule, ranges, sheet);
      }
      if (!read) skipped.push_back(described(rule, sqref));
    }
  }
  if (skipped.empty()) return;
  std::string names;
  for (const std::string& name : skipped) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  context.warnings.push("some 2010 conditional format extensions were skipped (" + names + ")");
}

}  // namespace tabloom::io::xlsx
