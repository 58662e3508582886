// The per-read state of the OOXML reader and its lenient part reading.
#include "io/xlsx/read_context.h"

#include <limits>

#include "io/xlsx/colors.h"
#include "package/opc/xml_part.h"

namespace tabloom::io::xlsx {

WorkbookReadContext::WorkbookReadContext(Package& opened, IsLocalFunction support)
    : package(opened), indexed_colors(default_indexed_colors()), function_support(support) {}

std::uint32_t WorkbookReadContext::take_table_id() {
  const std::uint32_t id = next_table_id;
  if (next_table_id != std::numeric_limits<std::uint32_t>::max()) ++next_table_id;
  return id;
}

model::StyleId WorkbookReadContext::xf_style_id(std::optional<std::uint32_t> index) const {
  if (!index || *index >= xf_styles.size()) return 0;
  return xf_styles[*index];
}

model::StyleId WorkbookReadContext::xf_style_id_of(const XmlElement& element) const {
  std::optional<std::uint32_t> index = element.attr_u32("s");
  if (!index && !element.attr("s")) index = element.attr_u32("style");
  return xf_style_id(index);
}

XlsxResult<std::optional<XmlElement>> read_xml_part_with(WorkbookReadContext& context, std::string_view name,
                                                         bool warn_missing) {
  auto part = package::read_xml_package_part(context.package, name);
  if (!part.ok()) {
    if (part.error().kind == package::XlsxErrorKind::TooLarge) return std::move(part).take_error();
    context.warnings.push("skipped " + std::string(name) + ": " + part.error().message());
    return std::optional<XmlElement>{};
  }
  if (!part->has_value() && warn_missing) context.warnings.push("missing part " + std::string(name));
  return std::move(part).value();
}

XlsxResult<std::optional<XmlElement>> read_xml_part(WorkbookReadContext& context, std::string_view name) {
  return read_xml_part_with(context, name, true);
}

XlsxResult<std::optional<XmlElement>> read_optional_xml_part(WorkbookReadContext& context, std::string_view name) {
  return read_xml_part_with(context, name, false);
}

const Relationship* relationship_by_kind(const std::vector<Relationship>& relationships, std::string_view kind) {
  for (const Relationship& r : relationships)
    if (r.kind == kind) return &r;
  return nullptr;
}

const Relationship* relationship_by_id(const std::vector<Relationship>& relationships, std::string_view id) {
  for (const Relationship& r : relationships)
    if (r.id == id) return &r;
  return nullptr;
}

std::string sheet_warning(std::string_view sheet_name, std::string_view rest) {
  std::string text = "sheet \"";
  text += sheet_name;
  text += "\" ";
  text += rest;
  return text;
}

}  // namespace tabloom::io::xlsx
