// Reading a package part as an XML element tree.
#pragma once

#include <optional>
#include <string_view>

#include "package/opc/package.h"
#include "package/xml/element.h"

namespace tabloom::package {

// read_package_part_default, then XmlElement::parse; none when the part is
// absent. An Xml error gets "{name}: " in front of its text.
XlsxResult<std::optional<XmlElement>> read_xml_package_part(Package& package, std::string_view name);

// XmlElement::parse of a part's bytes, an Xml error prefixed with "{name}: ".
XlsxResult<XmlElement> parse_part_xml(std::string_view name, const Bytes& bytes);

}  // namespace tabloom::package
