// The boxes of text the grid shows over cells (the input message, note and
// comment tips, the link tip): paragraphs broken into lines by words so each
// fits the tip's width (a word longer than the width is broken between
// characters), the box growing downwards, painted through the view's
// painter so that what was drawn can be recorded and checked.
#pragma once

#include <string>
#include <vector>

#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::gui::grid::popups {

struct TipParagraph {
  std::string text;          // line feeds start new lines
  bool strong = false;       // drawn bold (an author, a title)
  bool rule_before = false;  // a separator line above it (a reply)
};

struct TipLine {
  std::string text;
  bool strong = false;
  view::PointF origin;  // the pen's start on the baseline
  float width = 0.0f;
};

struct TipBox {
  view::RectF box;
  std::vector<TipLine> lines;
  std::vector<float> rules;  // the separators, by their height on the screen
};

// The box hangs from `corner`: from its top-left corner, or from its
// top-right one when `leftwards`. No line is wider than `max_text_width`.
TipBox lay_out_tip(const std::vector<TipParagraph>& paragraphs, view::PointF corner, bool leftwards, float max_text_width,
                   const view::FontSpec& font, const view::TextMeasure& measure);

// A tip laid out below right of the pointer, kept inside the window: one
// that would pass the right side moves left (2 points inside), one that
// would pass the bottom stands above the pointer instead; neither passes
// the left or top side.
TipBox kept_beside_pointer(TipBox tip, view::PointF pointer, const view::RectF& window);

// A tip moved by as little as keeps it 2 points inside the window: left
// from the right side, up from the bottom, but never past the left side or
// the top.
TipBox kept_inside(TipBox tip, const view::RectF& window);

// A tip moved off the tips already shown (a note's beside the link of the
// same cell): below the lowest of those it meets, or above the highest where
// the window has no room below; where it has room neither way it stays.
TipBox kept_clear_of(TipBox tip, const std::vector<view::RectF>& shown, const view::RectF& window);

// The link tip follows the pointer, not the cell: it hangs 14 points right
// of and 18 below it (on a right-to-left sheet too, since the pointer is
// already on the screen), wraps at 240 points and is kept inside the window.
inline constexpr float kLinkTipWidth = 240.0f;
TipBox link_tip_layout(const std::string& text, view::PointF pointer, const view::RectF& window,
                       const view::FontSpec& font, const view::TextMeasure& measure);

// The colours a tip is painted in: the interface palette's roles.
struct TipColours {
  view::Rgba fill, outline, rule, text;
};

// The frame filled with `fill`, its one-point outline, the separators and
// the lines (a strong line twice, a point apart).
void paint_tip(view::Painter& painter, const TipBox& tip, const view::FontSpec& font, const TipColours& colours);

}  // namespace tabloom::gui::grid::popups
