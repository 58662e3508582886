// Attribute writers that the pivot cache and PivotTable part writers share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/xml/text.h"

namespace tabloom::io::xlsx::pivot_xml {

// It ends in a newline, so what a writer appends next starts on the second line of the part.
inline constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Adds to the end of `out`, so calls made in turn build up one start tag.
inline void push_attr(std::string& out, std::string_view name, std::string_view value) {
  package::push_xml_attr(out, name, value);
}
// Wide enough for a 64-bit count without narrowing.
inline void push_count(std::string& out, std::string_view name, std::uint64_t value) {
  package::push_xml_attr_u64(out, name, value);
}

}  // namespace tabloom::io::xlsx::pivot_xml
