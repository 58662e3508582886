// The conditional formats of the worksheet extension: solid data bars and
// the rest of a read rule's extension entry beside their main-part rule,
// and the rules that stand in the extension alone, with their formulas,
// differential format and thresholds in the extension's form.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/xlsx/internal/cf_extension.h"
#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {
namespace cf_extension_writing {
namespace {

// Produces the worksheet extension's share of a sheet's conditional formats as one block, or an
// empty string when no format needs it. write_cf_extension walks the formats and sorts each into
// one of three cases: written whole by rule_alone, completed by rule_beside, or skipped. Both
// paths hand bars, icon sets and colour scales to BodyWriter, which draws on the rule and on the
// extension record that may be attached to it. The link to the main part is the rule id, derived
// from the written priority alone, so both writers must number the formats in the same way.
constexpr std::string_view kRuleExtUri = "{B025F937-C7B1-47D3-B67F-A62EFF666E3E}";
constexpr std::string_view kSheetExtUri = "{78C0D931-6437-407d-A8A1-0F90B4350D7D}";
constexpr std::string_view kX14Namespace = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view kXmNamespace = "http://schemas.microsoft.com/office/excel/2006/main";

// The icon sets of the 2010 list that the 2007 one does not have.
constexpr std::array<std::string_view, 4> kExtensionOnlyIconSets = {"3Stars", "3Triangles", "5Boxes", "NoIcons"};

// Leaves the element open, so the caller appends the body and the closing tag. The attributes are
// pasted in unescaped and must bring their own leading space.
std::string rule_start(std::string_view type, std::uint32_t priority, bool stop_if_true,
                       std::string_view attributes) {
  std::string out = "<x14:cfRule type=\"";
  out += type;
  out += "\" priority=\"";
  package::push_decimal_u64(out, priority);
  out += '"';
  if (stop_if_true) out += " stopIfTrue=\"1\"";
  out += attributes;
  out += " id=\"" + x14_rule_id(priority) + "\">";
  return out;
}

// The threshold elements: as read while the rule still holds the
// thresholds it was read with, else made from the rule.
std::string thresholds_of(const model::CfRule& rule, const CfExtensionRecord* record) {
  // The kept XML is reused only while the rule's present thresholds still equal those noted at
  // reading. Once a threshold is edited the comparison fails and the elements are rebuilt, so
  // stale values are not written back.
  if (record != nullptr && !record->thresholds_xml.empty() && cf_kept_thresholds(rule) == record->thresholds_read)
    return record->thresholds_xml;
  return x14_thresholds(rule);
}

std::string color_element(std::string_view name, const model::Color& color) {
  return "<x14:" + std::string(name) + ' ' + write_color_attrs(color) + "/>";
}

// The bar, icon or scale element of a rule in the extension's form. `alone`:
// the rule has no main-part element, so the element carries what the
// model's record holds; beside one, the main part does.
struct BodyWriter {
  // Both the rule and the record are borrowed, so the writer must not outlive the format it was
  // built from. Here it lives only for one std::visit call.
  const model::CfRule& rule;
  const CfExtensionRecord* record;
  bool alone;

  // A missing record yields empty text, which lets the body writers append this without a null
  // check. The text goes straight after the element name or another attribute, so it has to start
  // with a space.
  std::string attributes() const { return record != nullptr ? record->body_attributes : std::string(); }
  std::string children() const { return record != nullptr ? record->body_children : std::string(); }

  std::string operator()(const model::cf::DataBar& r) const {
    std::string out = "<x14:dataBar";
    if (!r.gradient) out += " gradient=\"0\"";
    if (alone && !r.show_value) out += " showValue=\"0\"";
    out += attributes() + '>' + thresholds_of(rule, record);
    // Beside a main-part rule the colour is already in that rule's own dataBar element. Alone, it
    // must be given here, with an automatic colour replaced by the default bar colour.
    if (alone) {
      out += color_element("fillColor", r.color.kind == model::ColorKind::Auto
                                            ? model::Color::from_rgb_value(model::kDefaultDataBarRgb)
                                            : r.color);
    }
    return out + children() + "</x14:dataBar>";
  }
  std::string operator()(const model::cf::IconSet& r) const {
    std::string out = "<x14:iconSet";
    if (alone) {
      feature_xml::push_attr(out, "iconSet", r.set);
      if (r.reverse) out += " reverse=\"1\"";
      if (!r.show_value) out += " showValue=\"0\"";
    }
    return out + attributes() + '>' + thresholds_of(rule, record) + children() + "</x14:iconSet>";
  }
  // Unlike the other two kinds, thresholds are always made from the rule, never from the record's
  // kept XML. All thresholds come first and then all colours, paired by position, so both loops
  // must follow the order of the stops.
  std::string operator()(const model::cf::ColorScale& r) const {
    std::string out = "<x14:colorScale" + attributes() + '>' + x14_thresholds(rule);
    for (const model::CfColorStop& stop : r.stops) out += color_element("color", stop.second);
    return out + children() + "</x14:colorScale>";
  }
  // std::visit needs an overload for every alternative. The exact overloads above win for their
  // kinds, and the rest land here with no body.
  template <class Styled>
  std::string operator()(const Styled&) const {
    return {};
  }
};

// A rule the 2007 element list cannot hold, written in the extension alone.
std::string rule_alone(const model::CondFormat& format, std::uint32_t priority, NumFmtIds& num_fmts) {
  const CfExtensionRecord* record = cf_extension_of(format);
  // Parts exist only for kinds with a differential format. The others get no value here and go on
  // to BodyWriter below.
  if (const std::optional<CfStyledParts> parts = cf_styled_parts(format, cf_anchor_cell(format))) {
    std::string out = rule_start(parts->type, priority, format.stop_if_true, parts->attributes);
    for (const std::string& formula : parts->formulas) {
      out += "<xm:f>";
      package::push_xml_escaped_text(out, formula_to_ooxml(formula));
      out += "</xm:f>";
    }
    // The format is written inline, not as an index into the shared list that main-part rules use.
    out += differential_format_xml(*parts->style, "x14:dxf", num_fmts);
    return out + "</x14:cfRule>";
  }
  std::string out = rule_start(format.rule.ooxml_type(), priority, format.stop_if_true, {});
  out += std::visit(BodyWriter{format.rule, record, true}, format.rule.v);
  return out + "</x14:cfRule>";
}

// The entry beside a main-part rule: a solid bar's fill, or what the rule
// kept from its file.
std::string rule_beside(const model::CondFormat& format, std::uint32_t priority) {
  // No priority is written, since the main-part rule carries it. The id must match the one
  // x14_rule_id_ext puts in that rule, which holds because both come from the same priority.
  std::string out = "<x14:cfRule type=\"";
  out += format.rule.ooxml_type();
  out += "\" id=\"" + x14_rule_id(priority) + "\">";
  out += std::visit(BodyWriter{format.rule, cf_extension_of(format), false}, format.rule.v);
  return out + "</x14:cfRule>";
}

// For data bars this test has to agree with BodyRuleWriter, which names an extension id when there
// is a record or the bar is solid. If the two drift apart, an id would point at no entry, or an
// entry would have no rule naming it.
bool needs_entry_beside(const model::CondFormat& format) {
  if (cf_extension_of(format) != nullptr) return true;
  const auto* bar = std::get_if<model::cf::DataBar>(&format.rule.v);
  return bar != nullptr && !bar->gradient;
}

}  // namespace
}  // namespace cf_extension_writing

// Both writers ask this: the main part leaves out a format when it is true, and the extension then
// writes it whole. It must stay a single shared test, or a rule could be written twice or not at
// all.
bool written_in_extension_only(const model::CondFormat& format) {
  using cf_extension_writing::kExtensionOnlyIconSets;
  if (const CfExtensionRecord* record = cf_extension_of(format); record != nullptr && record->only_in_extension)
    return true;
  const auto* icons = std::get_if<model::cf::IconSet>(&format.rule.v);
  return icons != nullptr && std::find(kExtensionOnlyIconSets.begin(), kExtensionOnlyIconSets.end(), icons->set) !=
                                 kExtensionOnlyIconSets.end();
}

// The order is fixed: minimum before maximum for a bar, list order for icons and scale stops. Any
// other kind gives an empty string.
std::string x14_thresholds(const model::CfRule& rule) {
  std::string out;
  if (const auto* bar = std::get_if<model::cf::DataBar>(&rule.v)) {
    out += write_x14_cfvo(bar->min);
    out += write_x14_cfvo(bar->max);
  } else if (const auto* icons = std::get_if<model::cf::IconSet>(&rule.v)) {
    for (const model::CfValueKind& threshold : model::icon_set_stored_thresholds(*icons))
      out += write_x14_cfvo(threshold);
  } else if (const auto* scale = std::get_if<model::cf::ColorScale>(&rule.v)) {
    for (const model::CfColorStop& stop : scale->stops) out += write_x14_cfvo(stop.first);
  }
  return out;
}

// Pads the priority to the twelve digits of the last group, so 7 ends in 000000000007. A 32-bit
// number has at most ten digits, so it always fits, and distinct priorities give distinct ids.
std::string x14_rule_id(std::uint32_t priority) {
  std::string digits = std::to_string(priority);
  if (digits.size() < 12) digits.insert(0, 12 - digits.size(), '0');
  return "{00000000-0000-0000-0000-" + digits + "}";
}

std::string x14_rule_id_ext(std::uint32_t priority) {
  std::string out = "<extLst><ext uri=\"";
  out += cf_extension_writing::kRuleExtUri;
  out += "\" xmlns:x14=\"";
  out += cf_extension_writing::kX14Namespace;
  out += "\"><x14:id>" + x14_rule_id(priority) + "</x14:id></ext></extLst>";
  return out;
}

std::string write_cf_extension(const model::Sheet& sheet) {
  using namespace cf_extension_writing;
  // Numbers cover every format, including those skipped below, so they can be indexed by position
  // and equal the ones the main part computes.
  const std::vector<std::uint32_t> priorities = cf_written_priorities(sheet.cond_formats);
  // One id allocator serves all rules of the sheet, so it is created outside the loop.
  NumFmtIds num_fmts;
  std::string body;
  for (std::size_t i = 0; i < sheet.cond_formats.size(); ++i) {
    const model::CondFormat& format = sheet.cond_formats[i];
    // A format without ranges has nothing to apply to. The main part skips it as well, so no entry
    // is left without its partner.
    if (format.ranges.empty()) continue;
    std::string rule;
    if (written_in_extension_only(format)) {
      rule = rule_alone(format, priorities[i], num_fmts);
    } else if (needs_entry_beside(format)) {
      rule = rule_beside(format, priorities[i]);
    } else {
      continue;
    }
    body += "<x14:conditionalFormatting>" + rule + "<xm:sqref>" + sqref_text(format.ranges) +
            "</xm:sqref></x14:conditionalFormatting>";
  }
  // Without this check a sheet with no such rules would get an empty extension element.
  if (body.empty()) return {};
  std::string out = "<ext uri=\"";
  out += kSheetExtUri;
  out += "\" xmlns:x14=\"";
  out += kX14Namespace;
  out += "\" xmlns:xm=\"";
  out += kXmNamespace;
  out += "\"><x14:conditionalFormattings>" + body + "</x14:conditionalFormattings></ext>";
  return out;
}

}  // namespace tabloom::io::xlsx
