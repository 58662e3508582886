// XML parts read through the package gate.
#include "package/opc/xml_part.h"

#include <string>

namespace tabloom::package {

XlsxResult<XmlElement> parse_part_xml(std::string_view name, const Bytes& bytes) {
  auto root = XmlElement::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Only errors of kind Xml gain the part name; errors of other kinds pass through unchanged.
  if (!root.ok() && root.error().kind == XlsxErrorKind::Xml) return root.error().prefixed(std::string(name) + ": ");
  return root;
}

XlsxResult<std::optional<XmlElement>> read_xml_package_part(Package& package, std::string_view name) {
  auto bytes = read_package_part_default(package, name);
  YXO_XLSX_TRY(bytes);
  if (!bytes->has_value()) return std::optional<XmlElement>();
  // The counter is read before parsing so that what this part adds can be told from earlier parts.
  // The note is made ahead of the error check, so it happens even when the parse fails.
  const std::uint64_t before = xml_controls_left_out();
  auto root = parse_part_xml(name, **bytes);
  package.note_left_out_controls(name, before);
  YXO_XLSX_TRY(root);
  return std::optional<XmlElement>(std::move(root).value());
}

}  // namespace tabloom::package
