// Delimited and fixed-position splitting of text for Text to Columns.
#include "engine/data/internal/text_split.h"

#include "core/unicode.h"

namespace tabloom::engine {

// A qualifier switches quoting on or off anywhere in a part, not only at its start: a"b,c"d gives
// the single part ab,cd. If the closing qualifier is absent, the rest of the text stays in one
// part.
std::vector<std::string> split_delimited(std::string_view text, const DelimitedSplit& how) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  bool after_delimiter = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(text, pos);
    if (cp == how.qualifier) {
      std::size_t next = pos;
      if (quoted && next < text.size() && core::decode_utf8(text, next) == how.qualifier) {
        core::append_utf8(current, cp);
        pos = next;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    if (!quoted && how.delimiters.find(cp) != std::u32string::npos) {
      // With this option a,,b gives two parts. A delimiter at the very start still yields an empty
      // first part, because the flag starts out false.
      if (how.treat_consecutive && after_delimiter) continue;
      parts.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before reuse.
      current.clear();
      after_delimiter = true;
      continue;
    }
    current.append(text.substr(start, pos - start));
    after_delimiter = false;
  }
  parts.push_back(std::move(current));
  return parts;
}

// Breaks count characters while `substr` needs bytes, hence the offset table. For "héllo" the
// offsets are 0, 1, 3, 4, 5, 6, and breaks 1 and 2 give "h", "é" and "llo". Empty text gives one
// empty part.
std::vector<std::string> split_fixed(std::string_view text, const std::vector<std::uint32_t>& breaks) {
  // Byte offset of every character start, and the end.
  std::vector<std::size_t> offsets;
  std::size_t pos = 0;
  while (pos < text.size()) {
    offsets.push_back(pos);
    core::decode_utf8(text, pos);
  }
  offsets.push_back(text.size());
  const std::size_t length = offsets.size() - 1;
  std::vector<std::size_t> cuts{0};
  for (const std::uint32_t b : breaks) {
    if (b < length) cuts.push_back(b);
  }
  cuts.push_back(length);
  std::vector<std::string> parts;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::size_t from = offsets[cuts[k]];
    const std::size_t to = offsets[cuts[k + 1]];
    // The subtraction is unsigned and relies on ascending breaks.
    parts.emplace_back(text.substr(from, to - from));
  }
  return parts;
}

}  // namespace tabloom::engine
