// Header and footer texts for printed pages: the editor's display form
// (fields as bracketed tags such as "&[Page]") and back, the date and time
// texts of a print job, and a stored text expanded for one page into its
// left, centre and right sections with their style.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine::print {

// Characters of a text that the conversions and the expansion look at.
inline constexpr std::size_t kMaxHeaderFooterInputChars = 10'000;
// Bytes one expanded section holds at most.
inline constexpr std::size_t kMaxHeaderFooterSectionBytes = 65'536;

struct HeaderFooterSection {
  std::string text;
  std::optional<float> size;  // points, 1..409; none when the text sets none
  bool bold = false;
  bool italic = false;
  std::string font;  // the family &"family,style" names; empty for the default ("-" names it too)
  bool underline = false;         // &U
  bool double_underline = false;  // &E
  bool strikethrough = false;     // &S
  bool operator==(const HeaderFooterSection&) const = default;
};

struct HeaderFooterFields {
  std::string sheet_name;  // &A
  std::string file_name;   // &F
  std::string path;        // &Z
  std::string date;        // &D
  std::string time;        // &T
  std::int64_t page = 1;   // &P
  std::uint64_t pages = 1; // &N
};

// Field codes (either letter case) as their tags; every other code as stored.
std::string header_footer_codes_to_display(std::string_view stored);
// Tags (exact letter case) as codes. An ampersand before a field or section
// letter that starts no tag is escaped, so "R&D" stays text; style, size and
// font codes typed in the editor pass through.
std::string header_footer_display_to_codes(std::string_view display);

// How the conversion back to codes reads a display text at an ampersand
// (byte offset `at`): the length in bytes of the field tag that starts there
// (0 when none does), and whether a lone ampersand there, starting no tag
// and not doubled, is text (stored doubled) rather than a code's start.
std::size_t header_footer_tag_length(std::string_view display, std::size_t at);
bool header_footer_ampersand_is_text(std::string_view display, std::size_t at);

struct HeaderFooterClock {
  std::string date;  // m/d/yyyy
  std::string time;  // h:mm AM/PM
};
// The job's date and time texts, now, in the workbook's date system.
HeaderFooterClock header_footer_context(const model::Workbook& workbook);
// The same for a date-time serial of the 1900 system.
HeaderFooterClock header_footer_context_at(const model::Workbook& workbook, double serial_1900);

// A section's expanded text cut at its line breaks, at most 20 lines (the
// rest is not printed); an empty text is one empty line.
std::vector<std::string_view> header_footer_lines(std::string_view text);

// The stored text expanded for one page: left, centre, right.
std::array<HeaderFooterSection, 3> format_header_footer_sections(std::string_view stored,
                                                                 const HeaderFooterFields& fields);

}  // namespace tabloom::engine::print
