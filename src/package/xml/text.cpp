// XML text writing helpers: escapes, number text, cell positions and the
// OOXML character escapes.
#include "package/xml/text.h"

#include <charconv>
#include <cmath>

#include "core/general_number.h"
#include "core/unicode.h"

namespace tabloom::package {

namespace {

// Turns UTF-8 text, numbers and cell positions into the characters of an XML part, mostly by
// appending to a string the caller owns; nothing is kept between calls. Text is decoded one
// character at a time by for_each_char, and a callback picks an entity, a copy or nothing. The two
// kinds of escape stack: the OOXML one runs first and the XML one over its result, as in
// xml_text_element, so a reader has to undo them in the opposite order. Number writers end in
// format_xml_number_into or push_decimal_u64.
constexpr char kHexUpper[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Calls `each(cp, bytes)` for every character of UTF-8 `text` (invalid
// sequences as U+FFFD), where `bytes` is the character as written.
template <class F>
void for_each_char(std::string_view text, F&& each) {
  // The loop ends only because decode_utf8 moves pos forward, and the bytes it consumed become the
  // slice handed to the callback.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(text, pos);
    each(cp, text.substr(start, pos - start));
  }
}

void push_char(std::string& out, char32_t cp, std::string_view bytes) {
  if (cp == 0xFFFD && bytes != "\xEF\xBF\xBD") {
    core::append_utf8(out, cp);
  } else {
    out.append(bytes);
  }
}

bool is_plain_text_byte(unsigned char c) {
  // Non-ASCII bytes count as not plain because they still have to be decoded and checked. Quotes
  // are plain, as character data may hold them.
  return c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E && c != '&' && c != '<' && c != '>');
}

bool needs_ooxml_escape(char32_t cp, bool escape_cr = false) {
  if (cp == '\r') return escape_cr;
  if (cp == '\t' || cp == '\n') return false;
  // U+007F to U+009F are escaped although is_xml_char accepts them.
  return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFFFE || cp == 0xFFFF;
}

void push_ooxml_escape(std::string& out, unsigned code) {
  out += "_x";
  // Writes exactly four digits, so code must fit in 16 bits; 0x1F gives "_x001F_".
  // needs_ooxml_escape picks nothing above 0xFFFF.
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexUpper[(code >> shift) & 0xF]);
  out.push_back('_');
}

void push_exponent_form(std::string& out, const char* begin, const char* end) {
  // std::to_chars scientific: "d[.ddd]e[+-]dd".
  const std::string_view s(begin, static_cast<std::size_t>(end - begin));
  const std::size_t e = s.find('e');
  out.append(s.substr(0, e));
  out.push_back('E');
  // The plus sign and leading zeros go, but one digit stays: "1.5e-07" becomes "1.5E-7" and
  // "1e+20" becomes "1E20".
  std::string_view exp = s.substr(e + 1);
  if (exp.front() == '-') out.push_back('-');
  if (exp.front() == '-' || exp.front() == '+') exp.remove_prefix(1);
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  out.append(exp);
}

}  // namespace

bool is_xml_char(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

void push_xml_escaped_attr(std::string& out, std::string_view text) {
  for_each_char(text, [&](char32_t cp, std::string_view bytes) {
    switch (cp) {
      case '&': out += "&amp;"; return;
      case '<': out += "&lt;"; return;
      case '>': out += "&gt;"; return;
      case '"': out += "&quot;"; return;
      // Written literally, these three would come back as spaces, since XML readers normalise
      // white space in attribute values.
      case '\t': out += "&#9;"; return;
      case '\n': out += "&#10;"; return;
      case '\r': out += "&#13;"; return;
      default:
        // An invalid sequence arrives as U+FFFD, which is an XML character, so it is replaced here
        // and not dropped.
        if (is_xml_char(cp)) push_char(out, cp, bytes);
    }
  });
}

std::string xml_escape_attr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  push_xml_escaped_attr(out, text);
  return out;
}

void push_xml_escaped_text(std::string& out, std::string_view text) {
  // One scan for bytes that need work lets ordinary ASCII text be appended whole, without
  // decoding.
  bool plain = true;
  for (char c : text) {
    if (!is_plain_text_byte(static_cast<unsigned char>(c))) {
      plain = false;
      break;
    }
  }
  if (plain) {
    out.append(text);
    return;
  }
  for_each_char(text, [&](char32_t cp, std::string_view bytes) {
    // A carriage return has no case here and is copied literally; push_xml_text_keeping_cr is the
    // form that preserves it.
    switch (cp) {
      case '&': out += "&amp;"; return;
      case '<': out += "&lt;"; return;
      case '>': out += "&gt;"; return;
      default:
        if (is_xml_char(cp)) push_char(out, cp, bytes);
    }
  });
}

std::string xml_escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  push_xml_escaped_text(out, text);
  return out;
}

void format_xml_float_into(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out.push_back('0');
    return;
  }
  char buf[32];
  const auto written = std::to_chars(buf, buf + sizeof buf, value);
  // Parsing the float's shortest text gives the double nearest to that decimal. Widening 0.7f
  // directly would give about 0.69999998807907 and print those digits.
  double shortest = value;
  std::from_chars(buf, written.ptr, shortest);
  format_xml_number_into(out, shortest);
}

void format_xml_number_into(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.push_back('0');
    return;
  }
  const double magnitude = std::fabs(value);
  // Below 1e15 a whole double converts to an integer exactly. Negative zero is not below zero, so
  // it is written "0" without a sign.
  if (value == std::trunc(value) && magnitude < 1e15) {
    if (value < 0) out.push_back('-');
    push_decimal_u64(out, static_cast<std::uint64_t>(magnitude));
    return;
  }
  char buf[64];
  // Whole numbers from 1e15 up to 1e16 also land here and get ".0" added: 1e15 becomes
  // "1000000000000000.0".
  if (magnitude >= 1e-4 && magnitude < 1e16) {
    // The fixed form of numbers of few digits, found without to_chars.
    const std::size_t start = out.size();
    // This depends on out being unchanged when the call returns false, because the fixed form is
    // then appended to the same string.
    if (core::append_short_plain_decimal(out, value)) {
      // The search starts at this number's own text, as out may already hold a point from earlier
      // content.
      if (std::string_view(out).substr(start).find('.') == std::string_view::npos) out += ".0";
      return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    out.append(s);
    if (s.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  push_exponent_form(out, buf, r.ptr);
}

std::string format_xml_number(double value) {
  std::string out;
  format_xml_number_into(out, value);
  return out;
}

void push_decimal_u64(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void push_cell_ref_a1(std::string& out, std::uint32_t row, std::uint32_t column) {
  char letters[8];
  int count = 0;
  // Letters form a base-26 count without a zero digit, hence the n - 1 in both steps. Column 27
  // gives n = 28: first 'B', then n = 1 gives 'A', and reversing yields "AB". The 64-bit n keeps
  // the largest column from wrapping to 0; it needs seven letters.
  std::uint64_t n = std::uint64_t{column} + 1;
  while (n > 0) {
    letters[count++] = static_cast<char>('A' + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  char text[24];
  std::size_t length = 0;
  while (count > 0) text[length++] = letters[--count];
  const auto r = std::to_chars(text + length, text + sizeof text, std::uint64_t{row} + 1);
  out.append(text, static_cast<std::size_t>(r.ptr - text));
}

bool is_ooxml_escape_at(std::string_view text, std::size_t index) {
  // An escape is seven bytes long, so the length test comes first and covers every later read,
  // including the digits. The 'x' must be lower case, while the digits may be either case.
  if (index + 6 >= text.size() || text[index] != '_' || text[index + 1] != 'x' || text[index + 6] != '_') {
    return false;
  }
  for (std::size_t k = 2; k < 6; ++k) {
    if (hex_value(text[index + k]) < 0) return false;
  }
  return true;
}

namespace {

// Whether the underscore at `index` would begin an escape in the written
// text: already in `text`, or because the character after the four digits is
// itself written as an escape (and so begins with an underscore).
bool underscore_needs_escape(std::string_view text, std::size_t index, bool escape_cr) {
  if (is_ooxml_escape_at(text, index)) return true;
  if (index + 6 >= text.size() || text[index + 1] != 'x') return false;
  for (std::size_t k = 2; k < 6; ++k) {
    if (hex_value(text[index + k]) < 0) return false;
  }
  // Without this, "_x000D" before U+0001 would be written "_x000D_x0001_" and read back as a
  // carriage return followed by "x0001_". A following underscore needs no test here, since
  // is_ooxml_escape_at has already matched it.
  std::size_t next = index + 6;
  return needs_ooxml_escape(core::decode_utf8(text, next), escape_cr);
}

}  // namespace

namespace {

std::string escape_ooxml(std::string_view text, bool escape_cr) {
  std::string out;
  out.reserve(text.size());
  std::size_t index = 0;
  for_each_char(text, [&](char32_t cp, std::string_view bytes) {
    if (cp == '_' && underscore_needs_escape(text, index, escape_cr)) {
      out += "_x005F_";
    } else if (needs_ooxml_escape(cp, escape_cr)) {
      push_ooxml_escape(out, static_cast<unsigned>(cp));
    } else {
      push_char(out, cp, bytes);
    }
    // The index counts source bytes, not output bytes, and must advance for every character to
    // stay in step with for_each_char.
    index += bytes.size();
  });
  return out;
}

}  // namespace

std::string escape_ooxml_text(std::string_view text) { return escape_ooxml(text, false); }
std::string escape_ooxml_text_and_cr(std::string_view text) { return escape_ooxml(text, true); }

std::string unescape_ooxml_text(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Decoded output is never scanned again, which makes the escaped underscore work:
    // "_x005F_x000D_" gives "_" and then the plain "x000D_".
    if (text[i] == '_' && is_ooxml_escape_at(text, i)) {
      unsigned code = 0;
      for (std::size_t k = 2; k < 6; ++k) code = code * 16 + static_cast<unsigned>(hex_value(text[i + k]));
      // A surrogate has no UTF-8 form. Just its underscore is copied below, and scanning resumes
      // at the next byte, so the closing underscore may still begin another escape.
      if (code < 0xD800 || code > 0xDFFF) {
        core::append_utf8(out, static_cast<char32_t>(code));
        i += 7;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::string xml_text_element(std::string_view text) {
  const auto is_edge_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // The empty test must come first, as front and back need at least one character.
  const bool preserve = !text.empty() && (is_edge_space(text.front()) || is_edge_space(text.back()) ||
                                          text.find('\n') != std::string_view::npos);
  // In the reverse order the XML step would drop control characters before they could be written
  // as "_xHHHH_".
  const std::string escaped = xml_escape_text(escape_ooxml_text(text));
  std::string out;
  // The longer pair of tags takes 28 bytes, so 32 extra avoids a second allocation.
  out.reserve(escaped.size() + 32);
  out += preserve ? "<t xml:space=\"preserve\">" : "<t>";
  out += escaped;
  out += "</t>";
  return out;
}

void push_xml_text_keeping_cr(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', start)) {
    // Cutting at a carriage return cannot split a character, because that byte never occurs inside
    // a multi-byte sequence. The reference is added outside this call, which would otherwise
    // escape its ampersand.
    push_xml_escaped_text(out, text.substr(start, cr - start));
    out += "&#13;";
    start = cr + 1;
  }
  push_xml_escaped_text(out, text.substr(start));
}

namespace {

// The name is written unescaped, so it must already be a valid XML name. The value's quote is left
// open for the caller to close.
void push_attr_name(std::string& out, std::string_view name) {
  out += ' ';
  out += name;
  out += "=\"";
}

}  // namespace

void push_xml_attr(std::string& out, std::string_view name, std::string_view value) {
  push_attr_name(out, name);
  push_xml_escaped_attr(out, value);
  out += '"';
}

void push_xml_attr_u64(std::string& out, std::string_view name, std::uint64_t value) {
  push_attr_name(out, name);
  push_decimal_u64(out, value);
  out += '"';
}

void push_xml_attr_number(std::string& out, std::string_view name, double value) {
  push_attr_name(out, name);
  format_xml_number_into(out, value);
  out += '"';
}

}  // namespace tabloom::package
