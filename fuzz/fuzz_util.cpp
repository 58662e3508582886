// Helpers shared by the fuzz targets.
#include "fuzz_util.h"

#include <cmath>
#include <cstdio>

#include "core/general_number.h"
#include "core/unicode.h"

namespace tabloom::fuzz {

// Decodes one sequence at a time: the lead byte fixes the length and the first payload bits, each
// continuation byte adds six more, and the finished code point is then range-checked. Empty text
// is valid.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. A stray
    // continuation byte (0x80 to 0xBF) or anything above 0xF4 falls through to the refusal.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    // Must come before the loop below, which reads text[i + k] without a bounds check; a sequence
    // cut off by the end of the text is refused here.
    if (i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The lead byte alone can't rule these out: E0 80 80 decodes to 0, below 0x800, so it is
    // overlong, while ED A0 80 decodes to 0xD800, a surrogate caught on the next line.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += len;
  }
  return true;
}

std::string quote_bytes(std::string_view bytes, std::size_t limit) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The limit counts input bytes, not the longer escaped output, and a text of exactly limit
    // bytes gets no dots.
    if (i == limit) {
      out += "...";
      break;
    }
    // Without the unsigned cast, a byte over 0x7F could turn negative where char is signed, miss
    // the range test's upper bound and print as more than two hex digits.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string show(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      return "<empty>";
    case core::ValueKind::Number: {
      char buf[40];
      // 17 significant digits tell any two different doubles apart, so 0.1 shows as
      // 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", value.number_value());
      return buf;
    }
    case core::ValueKind::Text:
      return quote_bytes(value.text_value());
    case core::ValueKind::Bool:
      return value.bool_value() ? "TRUE" : "FALSE";
    case core::ValueKind::Error:
      return std::string(core::as_str(value.error_value()));
    case core::ValueKind::Array: {
      // Elements are shown one level deep only: no recursion on nesting.
      const core::Array& a = value.array_value();
      std::string out = "{";
      // Shows at most the top left 20 by 20 elements, with no mark that more were left out.
      for (std::size_t r = 0; r < a.rows() && r < 20; ++r) {
        if (r > 0) out += ";";
        for (std::size_t c = 0; c < a.cols() && c < 20; ++c) {
          if (c > 0) out += ",";
          const core::Value* v = a.get(r, c);
          out += v == nullptr ? "?" : v->is_array() ? "{...}" : show(*v);
        }
      }
      return out + "}";
    }
  }
  return "?";
}

std::vector<std::string_view> split_parts(std::string_view input, char separator, std::size_t max_parts) {
  std::vector<std::string_view> parts;
  // Stops one short of max_parts so the remainder always has a place: "a,b,c" cut at commas into 2
  // parts gives "a" and "b,c". Empty input gives one empty part. The parts are views, valid only
  // while the input's bytes live.
  while (parts.size() + 1 < max_parts) {
    const std::size_t at = input.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + 1);
  }
  parts.push_back(input);
  return parts;
}

namespace {

std::string scalar_problem(const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Number:
      if (!std::isfinite(v.number_value())) return "a number that is not finite";
      return {};
    case core::ValueKind::Text:
      if (!valid_utf8(v.text_value())) return "a text that is not UTF-8: " + quote_bytes(v.text_value());
      // Measured only after the UTF-8 check has passed, so the length is taken from well-formed
      // text.
      if (core::utf16_length(v.text_value()) > 32'767) return "a text over 32,767 UTF-16 units";
      return {};
    case core::ValueKind::Array:
      return "an array inside an array";
    default:
      return {};
  }
}

}  // namespace

std::string cell_value_problem(const core::Value& value) {
  if (!value.is_array()) return scalar_problem(value);
  const core::Array& a = value.array_value();
  // Checked before any element is looked at, so the loops below run only on a well-formed array.
  if (!a.is_well_formed()) return "a malformed array";
  // A lazy array's implicit cells all hold its fill.
  for (const core::Value& v : a.stored()) {
    std::string problem = scalar_problem(v);
    if (!problem.empty()) return "element: " + problem;
  }
  if (a.is_lazy()) {
    std::string problem = scalar_problem(a.fill());
    if (!problem.empty()) return "element: " + problem;
  }
  return {};
}

}  // namespace tabloom::fuzz
