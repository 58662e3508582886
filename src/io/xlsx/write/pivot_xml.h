// Attribute writers that the pivot cache and PivotTable part writers share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/xml/text.h"

namespace tabloom::io::xlsx::pivot_xml {

inline constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// ` name="value"` with the value escaped.
inline void push_attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  package::push_xml_escaped_attr(out, value);
  out += '"';
}

// ` name="123"`.
inline void push_count(std::string& out, std::string_view name, std::uint64_t value) {
  out += ' ';
  out += name;
  out += "=\"";
  package::push_decimal_u64(out, value);
  out += '"';
}

}  // namespace tabloom::io::xlsx::pivot_xml
