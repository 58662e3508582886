// Header and footer codes: display conversions, the job's clock texts and
// the expansion of a stored text for one page.
#include "engine/print/header_footer_codes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "calc/once.h"
#include "core/unicode.h"
#include "core/value.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::engine::print {
namespace {

// Ties a stored code letter to the bracketed tag the editor shows for it. Both conversions, the
// tag length query and the escaping rule read the same table, so a new row changes them together;
// the expansion for a page handles its letters in its own switch.
struct HfFieldTag {
  char32_t code;
  std::u32string_view tag;
};

// Codes are in upper case because hf_tag_of_code folds its input before comparing, while tags
// match in their exact case. Order does not matter: the closing bracket keeps "&[Page]" from
// matching the start of "&[Pages]".
constexpr std::array<HfFieldTag, 8> kHfFieldTags = {{
    {U'P', U"&[Page]"},
    {U'N', U"&[Pages]"},
    {U'D', U"&[Date]"},
    {U'T', U"&[Time]"},
    {U'Z', U"&[Path]"},
    {U'F', U"&[File]"},
    {U'A', U"&[Tab]"},
    {U'G', U"&[Picture]"},
}};

char32_t hf_upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }
char32_t hf_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
bool hf_is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::u32string hf_decode(std::string_view text, std::size_t cap) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size() && out.size() < cap) out.push_back(core::decode_utf8(text, pos));
  return out;
}

void hf_append(std::string& out, char32_t c) { core::append_utf8(out, c); }

void hf_append(std::string& out, std::u32string_view text) {
  for (char32_t c : text) core::append_utf8(out, c);
}

const HfFieldTag* hf_tag_of_code(char32_t c) {
  const char32_t up = hf_upper(c);
  for (const HfFieldTag& t : kHfFieldTags)
    if (t.code == up) return &t;
  return nullptr;
}

bool hf_is_section_letter(char32_t c) {
  const char32_t up = hf_upper(c);
  return up == U'L' || up == U'C' || up == U'R';
}

// Appends a piece to a section unless the section would pass its cap.
void hf_add_piece(HeaderFooterSection& section, std::string_view piece) {
  // A piece goes in whole or not at all, so an expanded name is never cut inside a character.
  // After a refusal, a later, shorter piece can still fit.
  if (section.text.size() + piece.size() > kMaxHeaderFooterSectionBytes) return;
  section.text += piece;
}

std::string hf_number_text(double x, std::string_view code, core::DateSystem ds) {
  return numfmt::format_value_plain(core::Value::number(x), numfmt::NumberFormat::cached(code), ds).text;
}

}  // namespace

std::string header_footer_codes_to_display(std::string_view stored) {
  // A text has no more characters than bytes, so this cap lets the whole text through.
  const std::u32string text = hf_decode(stored, stored.size());
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'&') {
      hf_append(out, text[i]);
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char32_t c = text[++i];
    if (const HfFieldTag* tag = hf_tag_of_code(c)) {
      hf_append(out, tag->tag);
    } else {
      // Unknown codes and "&&" go through unchanged: "&B&P" shows as "&B&[Page]", and "&&P" stays
      // "&&P".
      out += '&';
      hf_append(out, c);
    }
  }
  return out;
}

std::string header_footer_display_to_codes(std::string_view display) {
  const std::u32string text = hf_decode(display, kMaxHeaderFooterInputChars);
  const std::u32string_view view(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != U'&') {
      hf_append(out, text[i++]);
      continue;
    }
    // Tested before the tags so that a doubled ampersand is taken as a pair. Otherwise the second
    // one in "&&[Page]" would be read as the start of a tag and the result would be "&&P".
    if (i + 1 < text.size() && text[i + 1] == U'&') {
      out += "&&";
      i += 2;
      continue;
    }
    const HfFieldTag* found = nullptr;
    for (const HfFieldTag& t : kHfFieldTags) {
      if (view.substr(i).starts_with(t.tag)) {
        found = &t;
        break;
      }
    }
    if (found != nullptr) {
      out += '&';
      hf_append(out, found->code);
      i += found->tag.size();
      continue;
    }
    // A lone ampersand before a field or section letter is text the user
    // typed ("R&D"), not a code; before anything else it stays a code start.
    const bool last = i + 1 >= text.size();
    // "R&D" gives "R&&D" and "&L" gives "&&L", while "&B" and "&12" keep their single ampersand
    // and act as codes. header_footer_ampersand_is_text applies the same test to bytes, so the two
    // have to change together.
    const bool escape = last || hf_tag_of_code(text[i + 1]) != nullptr || hf_is_section_letter(text[i + 1]);
    out += escape ? "&&" : "&";
    ++i;
  }
  return out;
}

// Bytes are compared as unsigned char, so a byte of a non-ASCII character cannot turn negative and
// is simply a mismatch. At offset 0, "&[Tab] x" gives 6.
std::size_t header_footer_tag_length(std::string_view display, std::size_t at) {
  if (at >= display.size() || display[at] != '&') return 0;
  for (const HfFieldTag& t : kHfFieldTags) {
    // The tags are ASCII: byte for byte.
    std::size_t k = 0;
    while (k < t.tag.size() && at + k < display.size() && static_cast<unsigned char>(display[at + k]) == t.tag[k]) ++k;
    if (k == t.tag.size()) return k;
  }
  return 0;
}

bool header_footer_ampersand_is_text(std::string_view display, std::size_t at) {
  if (at + 1 >= display.size()) return true;
  // The lead byte of a multi-byte character lies above the letters tested here, so looking at one
  // byte is enough.
  const auto next = static_cast<unsigned char>(display[at + 1]);
  return hf_tag_of_code(next) != nullptr || hf_is_section_letter(next);
}

HeaderFooterClock header_footer_context_at(const model::Workbook& workbook, double serial_1900) {
  double serial = std::isfinite(serial_1900) ? serial_1900 : 46302.5;
  // The 1904 system starts 1462 days later, so 1900 serial 1462 becomes 0, the same day. The shift
  // has to match the date system passed to the formatter below.
  if (workbook.date_system == core::DateSystem::D1904) serial -= 1462;
  HeaderFooterClock clock;
  clock.date = hf_number_text(std::floor(serial), "m/d/yyyy", workbook.date_system);
  clock.time = hf_number_text(serial, "h:mm AM/PM", workbook.date_system);
  return clock;
}

HeaderFooterClock header_footer_context(const model::Workbook& workbook) {
  return header_footer_context_at(workbook, calc::current_datetime_serial());
}

std::vector<std::string_view> header_footer_lines(std::string_view text) {
  // The views point into the caller's text, which has to outlive them. "a\n" gives two lines, "a"
  // and an empty one.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; lines.size() < 20;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

std::array<HeaderFooterSection, 3> format_header_footer_sections(std::string_view stored,
                                                                 const HeaderFooterFields& fields) {
  const std::u32string text = hf_decode(stored, kMaxHeaderFooterInputChars);
  std::array<HeaderFooterSection, 3> sections;
  // Text before any section code belongs to the centre.
  std::size_t current = 1;
  std::string piece;
  std::size_t i = 0;
  while (i < text.size()) {
    // Looked up anew on each turn because &L, &C and &R change the index. Style belongs to a
    // section as a whole: "a&Bb" makes both letters bold.
    HeaderFooterSection& section = sections[current];
    if (text[i] != U'&') {
      piece.clear();
      hf_append(piece, text[i++]);
      hf_add_piece(section, piece);
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char32_t c = text[i + 1];
    i += 2;
    switch (hf_upper(c)) {
      case U'"': {
        // &"Arial,Bold Italic" sets the font to Arial and both flags. Without a closing quote the
        // rest of the text is taken as the font and none of it prints.
        std::size_t end = i;
        while (end < text.size() && text[end] != U'"') ++end;
        std::string spec, family;
        for (std::size_t k = i; k < end; ++k) hf_append(spec, hf_lower(text[k]));
        // The family is what stands before the comma, as typed; "-" keeps the default.
        for (std::size_t k = i; k < end && text[k] != U','; ++k) hf_append(family, text[k]);
        if (const std::string_view name = core::trim_white_space(family); name != "-") section.font = std::string(name);
        if (spec.find("bold") != std::string::npos) section.bold = true;
        if (spec.find("italic") != std::string::npos || spec.find("oblique") != std::string::npos)
          section.italic = true;
        i = std::min(end + 1, text.size());
        break;
      }
      case U'&': hf_add_piece(section, "&"); break;
      // Field texts are inserted as they are and not scanned for codes, so a sheet named "R&D"
      // prints with its ampersand.
      case U'A': hf_add_piece(section, fields.sheet_name); break;
      case U'F': hf_add_piece(section, fields.file_name); break;
      case U'Z': hf_add_piece(section, fields.path); break;
      case U'D': hf_add_piece(section, fields.date); break;
      case U'T': hf_add_piece(section, fields.time); break;
      case U'N': hf_add_piece(section, std::to_string(fields.pages)); break;
      case U'P': {
        std::int64_t page = fields.page;
        // "&P+2" on page 3 prints 5. At most six digits are read, which keeps n below 1,000,000. A
        // sign with no digit after it is left for the next turn as plain text.
        if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) {
          std::size_t k = i + 1;
          std::int64_t n = 0;
          while (k < text.size() && k - (i + 1) < 6 && hf_is_digit(text[k])) n = n * 10 + (text[k++] - U'0');
          if (k > i + 1) {
            page = text[i] == U'+' ? page + n : page - n;
            i = k;
          }
        }
        hf_add_piece(section, std::to_string(page));
        break;
      }
      case U'B': section.bold = !section.bold; break;
      case U'I': section.italic = !section.italic; break;
      case U'U': section.underline = !section.underline; break;
      case U'E': section.double_underline = !section.double_underline; break;
      case U'S': section.strikethrough = !section.strikethrough; break;
      case U'L': current = 0; break;
      case U'C': current = 1; break;
      case U'R': current = 2; break;
      // The six characters after K are its argument; they are skipped so that they do not print.
      case U'K': i = std::min(i + 6, text.size()); break;
      default:
        if (hf_is_digit(c)) {
          int n = static_cast<int>(c - U'0');
          // A size has at most three digits: "&1234" sets 123 and prints "4", and "&0" is raised
          // to 1.
          for (int more = 0; more < 2 && i < text.size() && hf_is_digit(text[i]); ++more)
            n = n * 10 + static_cast<int>(text[i++] - U'0');
          section.size = static_cast<float>(std::clamp(n, 1, 409));
        }
        break;
    }
  }
  return sections;
}

}  // namespace tabloom::engine::print
