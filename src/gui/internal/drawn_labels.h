// The labels the shaper drew in the last frame, kept while a test records
// the drawn texts: each label's text and the rectangles of its glyph
// pictures as they went into the display list (screen points), so a test
// of the real program can check where each glyph was drawn; and the runs
// drawn in the faces of their printed page, with their faces. Toolkit-free.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tabloom::gui {

struct DrawnLabel {
  std::string text;                            // as given, in reading order
  std::vector<std::array<float, 4>> glyphs;    // x, y, width, height; left to right as drawn
  // Drawn by the toolkit from its own font (a section heading) rather than
  // by the shaper; then for each glyph, row by row of its picture, the span
  // across the screen its picture's ink covers (left, right; both 0 for a
  // row without ink).
  bool toolkit = false;
  std::vector<std::vector<std::array<float, 2>>> ink{};
};

// A run of text drawn in one face from its glyph pictures: where it was
// drawn ("grid", "cellEditor", "formulaBar", "interface"), the face's file
// and family (as the file names it), the text its glyphs stand for, the
// line it is a run of, and whether a glyph drawn was the face's missing
// glyph.
struct DrawnFaceRun {
  std::string surface;
  std::string path;
  std::uint32_t index = 0;
  std::string family;
  std::string text;
  std::string line;
  bool missing_glyph = false;
  // Where the pen stands before and after each glyph that stands for
  // characters of the text, across the window in pixels.
  std::vector<std::pair<float, float>> pens{};
};

// Called as a frame starts to draw: the last frame's labels and runs are dropped.
void clear_drawn_labels();
void note_drawn_label(DrawnLabel label);
const std::vector<DrawnLabel>& drawn_labels();
// The last frame's face runs, noted while the drawn texts are recorded.
void note_frame_face_run(DrawnFaceRun run);
const std::vector<DrawnFaceRun>& frame_face_runs();

}  // namespace tabloom::gui
