// The labels the shaper drew in the last frame, kept while a test records
// the drawn texts: each label's text and the rectangles of its glyph
// pictures as they went into the display list (screen points), so a test
// of the real program can check where each glyph was drawn. Toolkit-free.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tabloom::gui {

struct DrawnLabel {
  std::string text;                            // as given, in reading order
  std::vector<std::array<float, 4>> glyphs;    // x, y, width, height; left to right as drawn
};

// Called as a frame starts to draw: the last frame's labels are dropped.
void clear_drawn_labels();
void note_drawn_label(DrawnLabel label);
const std::vector<DrawnLabel>& drawn_labels();

}  // namespace tabloom::gui
