// Writing XML text: escapes for attribute values and character data, the
// canonical number text, cell positions, the OOXML "_xHHHH_" escapes and the
// "t" element of strings. All pure; the push_ forms append to a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabloom::package {

// TAB, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD and U+10000-U+10FFFF.
bool is_xml_char(char32_t cp);

// For a double-quoted attribute value: & < > " as entities, TAB LF CR as
// character references, characters XML cannot hold dropped.
std::string xml_escape_attr(std::string_view text);
void push_xml_escaped_attr(std::string& out, std::string_view text);
// For character data: & < > as entities, characters XML cannot hold dropped.
std::string xml_escape_text(std::string_view text);
// Character data escaped, each carriage return as "&#13;": a reader turns a
// literal one into a line feed, so it would not come back.
void push_xml_text_keeping_cr(std::string& out, std::string_view text);
// ` name="value"`: the value attribute-escaped, in decimal, or as a number.
void push_xml_attr(std::string& out, std::string_view name, std::string_view value);
void push_xml_attr_u64(std::string& out, std::string_view name, std::uint64_t value);
void push_xml_attr_number(std::string& out, std::string_view name, double value);
void push_xml_escaped_text(std::string& out, std::string_view text);

// "0" when not finite; integers of magnitude below 1e15 without a point;
// otherwise the shortest round-trip form, exponent form ("E") when the
// magnitude is below 1e-4 or at least 1e16.
std::string format_xml_number(double value);
void format_xml_number_into(std::string& out, double value);
// A 32-bit float as the shortest decimal that reads back to it (0.7f as
// "0.7", not the digits of its double), in format_xml_number_into's forms.
void format_xml_float_into(std::string& out, float value);

void push_decimal_u64(std::string& out, std::uint64_t value);
// "A1" text of a 0-based row and column.
void push_cell_ref_a1(std::string& out, std::uint32_t row, std::uint32_t column);

// Whether the byte at `index` of `text` begins an "_xHHHH_" escape (the
// escape is ASCII, so byte and character positions agree on it).
bool is_ooxml_escape_at(std::string_view text, std::size_t index);
// Control characters and characters XML cannot hold as "_xHHHH_"; an
// underscore that would begin an escape as "_x005F_" (also when the escape
// would only form in the written text: "_x000D" before U+0001), so that
// unescape_ooxml_text always gives the text back.
std::string escape_ooxml_text(std::string_view text);
// The same with a carriage return written "_x000D_" too, so that it survives
// the line-end normalisation of XML readers.
std::string escape_ooxml_text_and_cr(std::string_view text);
// Decodes "_xHHHH_" escapes (surrogates left as written).
std::string unescape_ooxml_text(std::string_view text);

// The "t" element of a string or run, with xml:space="preserve" when the
// text begins or ends with white space or holds a line feed.
std::string xml_text_element(std::string_view text);

}  // namespace tabloom::package
