// Header and footer texts in their code form: splitting a text into its
// left, center and right sections, joining sections again, turning field
// names such as "&[Page]" into codes, and the 255-character cut.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tabloom::engine {

inline constexpr std::size_t kMaxHeaderFooterChars = 255;

// Left, center and right; text before any "&L", "&C" or "&R" (either case)
// belongs to the center. "&&" stays a literal ampersand inside a section.
std::array<std::string, 3> split_header_footer_text(std::string_view text);
// Each non-empty section as "&L", "&C" or "&R" and its text, in that order.
std::string join_header_footer_text(const std::array<std::string, 3>& sections);
// "&[Page]" -> "&P", "&[Pages]" -> "&N", "&[Date]", "&[Time]", "&[Path]",
// "&[File]", "&[Tab]", "&[Picture]"; style, size and font codes pass
// through, and an ampersand before a field or section letter is escaped,
// so typed "R&D" stays text (the editor's display-to-codes conversion).
std::string header_footer_fields_to_codes(std::string_view text);
// The first 255 Unicode scalar values of the text; true when it was cut.
bool cut_header_footer_text(std::string& text);

}  // namespace tabloom::engine
