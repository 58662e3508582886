// Small appenders the sheet-feature writers share: escaped attributes,
// decimal attributes, and character data that keeps carriage returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/xml/text.h"

namespace tabloom::io::xlsx::feature_xml {

// ` name="value"` with the value attribute-escaped.
inline void push_attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  package::push_xml_escaped_attr(out, value);
  out += '"';
}

// ` name="123"`.
inline void push_number_attr(std::string& out, std::string_view name, std::uint64_t value) {
  out += ' ';
  out += name;
  out += "=\"";
  package::push_decimal_u64(out, value);
  out += '"';
}

// Character data escaped, with each carriage return as "&#13;": a reader
// turns a literal one into a line feed, so it would not come back.
inline void push_text_keeping_cr(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t cr = text.find('\r', at);
    package::push_xml_escaped_text(out, text.substr(at, cr == std::string_view::npos ? text.npos : cr - at));
    if (cr == std::string_view::npos) break;
    out += "&#13;";
    at = cr + 1;
  }
}

}  // namespace tabloom::io::xlsx::feature_xml
