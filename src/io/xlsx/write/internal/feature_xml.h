// Small appenders the sheet-feature writers share: escaped attributes,
// decimal attributes, and character data that keeps carriage returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/xml/text.h"

namespace tabloom::io::xlsx::feature_xml {

// The package's appenders under the names the feature writers use.
inline void push_attr(std::string& out, std::string_view name, std::string_view value) {
  package::push_xml_attr(out, name, value);
}
inline void push_number_attr(std::string& out, std::string_view name, std::uint64_t value) {
  package::push_xml_attr_u64(out, name, value);
}
inline void push_text_keeping_cr(std::string& out, std::string_view text) { package::push_xml_text_keeping_cr(out, text); }

}  // namespace tabloom::io::xlsx::feature_xml
