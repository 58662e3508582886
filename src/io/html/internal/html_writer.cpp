// Pieces shared by the HTML forms of a sheet.
#include "io/html/internal/html_writer.h"

#include <charconv>
#include <optional>

#include "core/unicode.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {

// Holds the parts from which a sheet's HTML is put together: a writer that refuses to pass its
// limit, escaping, text direction and a cell's inline CSS. For a cell, the direction is worked out
// first from its value and displayed text, then handed both to html_dir_attribute and to
// write_html_cell_style, whose default alignment depends on it. Text goes through the escaping
// functions before the writer, which appends what it is given unchanged.
bool HtmlWriter::write(std::string_view piece) {
  // The first test keeps the subtraction from wrapping below zero. With a limit of 10 and 7 bytes
  // held, a piece of 3 fits exactly and a piece of 4 is refused.
  if (piece.size() > limit_ || text_.size() > limit_ - piece.size()) return false;
  text_.append(piece);
  return true;
}

bool HtmlWriter::write(std::uint64_t number) {
  // The largest 64-bit number has 20 digits, so the conversion cannot run out of room.
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
  return write(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

bool is_rtl_char(char32_t cp) {
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

namespace {

bool holds_rtl_char(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Right-to-left characters are never ASCII.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    // The loop depends on decode_utf8 moving pos past the sequence it reads.
    if (is_rtl_char(core::decode_utf8(text, pos))) return true;
  }
  return false;
}

}  // namespace

HtmlTextDirection html_cell_direction(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                      std::string_view text) {
  const core::Value* value = sheet.value_ref(row, col);
  // The value is tested before the text, so a number whose format adds right-to-left characters is
  // still treated as a number.
  if (value != nullptr && value->is_number()) {
    return sheet.right_to_left ? HtmlTextDirection::Ltr : HtmlTextDirection::Default;
  }
  if (sheet.right_to_left || holds_rtl_char(text)) return HtmlTextDirection::Auto;
  return HtmlTextDirection::Default;
}

std::string_view html_dir_attribute(HtmlTextDirection direction) {
  // Each result begins with a space, so it can directly follow a tag name or another attribute.
  // The views point at string literals and outlive the call.
  switch (direction) {
    case HtmlTextDirection::Auto:
      return " dir=\"auto\"";
    case HtmlTextDirection::Ltr:
      return " dir=\"ltr\"";
    case HtmlTextDirection::Default:
      break;
  }
  return {};
}

std::string_view html_sheet_dir_attribute(const model::Sheet& sheet) {
  return sheet.right_to_left ? std::string_view(" dir=\"rtl\"") : std::string_view();
}

namespace {

// The character with the four HTML specials as entities.
void append_escaped(std::string& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out.push_back(c);
  }
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Working byte by byte cannot damage UTF-8, because the bytes of a multi-byte sequence are all
  // 0x80 or above and never match a special character.
  for (char c : text) append_escaped(out, c);
  return out;
}

void append_html_cell_text(std::string& out, std::string_view text, std::string_view line_break) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\r':
        // Skips the LF of a CR LF pair, so the pair gives one break; CR CR LF gives two.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += line_break;
        break;
      case '\n':
        out += line_break;
        break;
      default:
        append_escaped(out, c);
    }
  }
}

bool write_html_cell_text(HtmlWriter& writer, std::string_view text) {
  std::string escaped;
  // The break is inserted without escaping, so it may be markup. The text is built whole first, so
  // the writer takes all of it or none.
  append_html_cell_text(escaped, text, "<br style=\"mso-data-placement:same-cell\">");
  return writer.write(escaped);
}

std::string write_html_cell_style(const model::Workbook& workbook, const model::Sheet& sheet,
                                  std::uint32_t row, std::uint32_t col, HtmlTextDirection direction) {
  const model::Style& style = workbook.styles.get(sheet.style_at(row, col));
  std::string css;
  if (style.font.bold) css += "font-weight:bold;";
  if (style.font.italic) css += "font-style:italic;";
  // A colour with no hex value adds no declaration, which leaves the page's own colour in force.
  if (std::optional<std::string> hex = style.font.color.to_hex(workbook.theme)) css += "color:" + *hex + ";";
  if (style.fill.pattern != model::PatternType::None) {
    if (std::optional<std::string> hex = style.fill.fg.to_hex(workbook.theme))
      css += "background:" + *hex + ";";
  }
  switch (style.align.h) {
    case model::HAlign::Left:
      css += "text-align:left;";
      break;
    case model::HAlign::Center:
      css += "text-align:center;";
      break;
    case model::HAlign::Right:
      css += "text-align:right;";
      break;
    default: {
      const core::Value* value = sheet.value_ref(row, col);
      if (value != nullptr && value->is_number()) {
        css += sheet.right_to_left ? "text-align:left;" : "text-align:right;";
      } else if (direction != HtmlTextDirection::Auto) {
        // Under Auto no alignment is written, so the browser aligns the text by the direction it
        // detects; a fixed left would override that for right-to-left text.
        css += "text-align:left;";
      }
      break;
    }
  }
  return css;
}

}  // namespace tabloom::io
