// Header and footer section splitting, joining and field codes.
#include "engine/view/internal/header_footer.h"

#include <utility>

#include "core/unicode.h"
#include "engine/print/header_footer_codes.h"

namespace tabloom::engine {

std::array<std::string, 3> split_header_footer_text(std::string_view text) {
  std::array<std::string, 3> sections;
  std::size_t current = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone ampersand at the very end has no second character and is kept as text below.
    if (text[i] == '&' && i + 1 < text.size()) {
      const char next = text[i + 1];
      const int section = (next == 'L' || next == 'l') ? 0 : (next == 'C' || next == 'c') ? 1
                                                          : (next == 'R' || next == 'r') ? 2
                                                                                         : -1;
      if (section >= 0) {
        // A repeated code returns to its section and appends, so "&La&Rb&Lc" gives "ac" on the
        // left.
        current = static_cast<std::size_t>(section);
        ++i;
        continue;
      }
      // "&&" and other codes are kept whole so that the second character is
      // never read as a section code.
      sections[current] += text.substr(i, 2);
      ++i;
      continue;
    }
    sections[current] += text[i];
  }
  return sections;
}

std::string join_header_footer_text(const std::array<std::string, 3>& sections) {
  static constexpr std::array<std::string_view, 3> kCodes = {"&L", "&C", "&R"};
  std::string out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Sections that are all empty join to an empty string. The center always gets its code, so
    // plain "Total" comes back from a split and join as "&CTotal".
    if (sections[i].empty()) continue;
    out += kCodes[i];
    out += sections[i];
  }
  return out;
}

std::string header_footer_fields_to_codes(std::string_view text) { return print::header_footer_display_to_codes(text); }

bool cut_header_footer_text(std::string& text) {
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < text.size()) {
    // Tested before the next character is decoded, so a text of exactly 255 characters is not cut.
    // The position is a byte offset between two characters, so the resize never splits a UTF-8
    // sequence.
    if (count == kMaxHeaderFooterChars) {
      text.resize(pos);
      return true;
    }
    core::decode_utf8(text, pos);
    ++count;
  }
  return false;
}

}  // namespace tabloom::engine
