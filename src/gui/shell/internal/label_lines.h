// A label's text broken into lines that fit a width, for labels the shaper
// draws: breaks only where the text may be broken (after spaces, between
// Thai words, between Chinese and Japanese characters, after a hyphen;
// Korean only at the spaces between its words), a word wider than the line
// between its Korean syllables or else its character clusters, so no line
// starts with a mark torn from its letter.
// Lines are cut in logical order; each is then put in visual order on its
// own, in its paragraph's direction. Toolkit-free; included only by the
// shell's sources.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::gui {

// One line: the bytes [begin, end) of the text (trailing spaces left out)
// and whether its paragraph reads right to left.
struct LabelLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool rtl = false;
  bool operator==(const LabelLine&) const = default;
};

// The width of a piece of text as it would be drawn alone on a line.
using LineWidth = std::function<float(std::string_view)>;

// The text's lines: one per line feed, and each paragraph broken greedily
// so that its lines fit `width` (at least one character cluster a line);
// a width of 0 or less breaks only at line feeds.
std::vector<LabelLine> label_lines(std::string_view text, float width, const LineWidth& measure);

// The line as it is to be shaped alone: its text, led by a direction mark
// when its own first strong character would turn the paragraph's direction.
std::string label_line_text(std::string_view text, const LabelLine& line);

}  // namespace tabloom::gui
