// Tips over cells laid out by words within their width and painted through
// the view's painter.
#include "gui/grid/popups/internal/tip_box.h"

#include <algorithm>

#include "view/layout_cache.h"

namespace tabloom::gui::grid::popups {

namespace {

// Turns paragraphs of text into a box of placed lines and separators, shifts that box to suit the
// window, and paints it. lay_out_tip measures the text and fixes every coordinate; the functions
// that reposition a tip take it by value and return it with box, line origins and separators
// shifted together. paint_tip draws from those stored positions without measuring again, so it
// needs the font the layout was made with. Nothing is remembered between calls.
constexpr float kPadX = 6.0f;        // text from the frame's sides
constexpr float kPadY = 5.0f;        // above the first line and below the last
constexpr float kRuleSpace = 3.0f;   // above and below a separator
constexpr float kStrongShift = 1.0f; // the second stroke of a strong line

}  // namespace

// The corner is the box's top left, or its top right when leftwards is set. The frame shrinks to
// the widest line, so its left edge is known only after all the text has been measured.
TipBox lay_out_tip(const std::vector<TipParagraph>& paragraphs, view::PointF corner, bool leftwards, float max_text_width,
                   const view::FontSpec& font, const view::TextMeasure& measure) {
  TipBox out;
  const view::FontMetrics metrics = measure.metrics(font);
  float y = corner.y + kPadY;
  float widest = 0.0f;
  for (const TipParagraph& p : paragraphs) {
    if (p.rule_before) {
      // A separator takes 7 points: 3 above, 1 for the stroke and 3 below. With y at 20 the rule
      // is kept at 23 and the next line starts at 27.
      out.rules.push_back(y + kRuleSpace);
      y += 2 * kRuleSpace + 1.0f;
    }
    // A strong line is drawn a point wider than it measures.
    const float room = std::max(max_text_width - (p.strong ? kStrongShift : 0.0f), 1.0f);
    for (view::MeasuredLine& line : view::measure_text(p.text, font, room, measure).lines) {
      // Puts back the point taken off the room, so that the frame also holds the second stroke:
      // with a limit of 100, a strong line may measure 99 and counts as 100.
      const float width = line.width + (p.strong ? kStrongShift : 0.0f);
      widest = std::max(widest, width);
      // The x stays 0 until the left edge is known; the y is the baseline, not the line's top.
      out.lines.push_back(TipLine{std::move(line.text), p.strong, view::PointF{0.0f, y + metrics.ascent}, width});
      y += metrics.line_height;
    }
  }
  // A line that measures wider than the limit does not widen the frame; painting clips it at the
  // box.
  const float w = std::min(widest, max_text_width) + 2 * kPadX;
  const float left = leftwards ? corner.x - w : corner.x;
  out.box = view::RectF{left, corner.y, left + w, y + kPadY};
  for (TipLine& line : out.lines) line.origin.x = left + kPadX;
  return out;
}

// A tip over the bottom edge flips to end 4 points above the pointer rather than sliding up over
// it: with the pointer at y 580 the box ends at 576. Only if that crosses the top is it pushed
// down again.
TipBox kept_beside_pointer(TipBox tip, view::PointF pointer, const view::RectF& window) {
  constexpr float kMargin = 2.0f;
  float dx = 0.0f, dy = 0.0f;
  if (tip.box.right > window.right - kMargin) dx = window.right - kMargin - tip.box.right;
  // Tested after the right edge and with its shift included, so a tip wider than the window keeps
  // its left side, where the text starts, in view.
  if (tip.box.left + dx < window.left + kMargin) dx = window.left + kMargin - tip.box.left;
  if (tip.box.bottom > window.bottom - kMargin) dy = pointer.y - 4.0f - tip.box.bottom;
  if (tip.box.top + dy < window.top + kMargin) dy = window.top + kMargin - tip.box.top;
  tip.box = view::RectF{tip.box.left + dx, tip.box.top + dy, tip.box.right + dx, tip.box.bottom + dy};
  for (TipLine& line : tip.lines) line.origin = view::PointF{line.origin.x + dx, line.origin.y + dy};
  for (float& y : tip.rules) y += dy;
  return tip;
}

// Unlike the placing beside a pointer, a tip over the bottom edge slides up just as far as needed.
// The top is tested last and wins when the tip is taller than the window.
TipBox kept_inside(TipBox tip, const view::RectF& window) {
  constexpr float kMargin = 2.0f;
  float dx = 0.0f, dy = 0.0f;
  if (tip.box.right > window.right - kMargin) dx = window.right - kMargin - tip.box.right;
  if (tip.box.left + dx < window.left + kMargin) dx = window.left + kMargin - tip.box.left;
  if (tip.box.bottom > window.bottom - kMargin) dy = window.bottom - kMargin - tip.box.bottom;
  if (tip.box.top + dy < window.top + kMargin) dy = window.top + kMargin - tip.box.top;
  tip.box = view::RectF{tip.box.left + dx, tip.box.top + dy, tip.box.right + dx, tip.box.bottom + dy};
  for (TipLine& line : tip.lines) line.origin = view::PointF{line.origin.x + dx, line.origin.y + dy};
  for (float& y : tip.rules) y += dy;
  return tip;
}

namespace {

// Strict comparisons: boxes that only share an edge, such as 0 to 10 and 10 to 20, do not meet.
bool boxes_meet(const view::RectF& a, const view::RectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TipBox moved_down(TipBox tip, float dy) {
  tip.box = view::RectF{tip.box.left, tip.box.top + dy, tip.box.right, tip.box.bottom + dy};
  for (TipLine& line : tip.lines) line.origin.y += dy;
  for (float& y : tip.rules) y += dy;
  return tip;
}

}  // namespace

// Moves the tip up or down only. One that overlaps nothing comes back unchanged, without a look at
// the window's margins, and so does one for which neither direction has a free place; an overlap
// is accepted then.
TipBox kept_clear_of(TipBox tip, const std::vector<view::RectF>& shown, const view::RectF& window) {
  constexpr float kMargin = 2.0f, kGap = 4.0f;
  const auto clear = [&](const TipBox& t) {
    if (t.box.top < window.top + kMargin || t.box.bottom > window.bottom - kMargin) return false;
    return std::none_of(shown.begin(), shown.end(), [&](const view::RectF& r) { return boxes_meet(t.box, r); });
  };
  if (std::none_of(shown.begin(), shown.end(), [&](const view::RectF& r) { return boxes_meet(tip.box, r); })) return tip;
  // Below each box it meets in turn until it meets none, then above.
  TipBox below = tip;
  // Leaving one box may land the tip on another, so the search repeats. Each move goes further
  // down, past the bottom of the box it met, so no box is met twice and the number of tries is
  // bounded by the number of boxes.
  for (std::size_t tries = 0; tries <= shown.size(); ++tries) {
    const auto met = std::find_if(shown.begin(), shown.end(), [&](const view::RectF& r) { return boxes_meet(below.box, r); });
    if (met == shown.end()) break;
    below = moved_down(std::move(below), met->bottom + kGap - below.box.top);
  }
  if (clear(below)) return below;
  // Starts again from the original place, not from where the downward search ended.
  TipBox above = tip;
  for (std::size_t tries = 0; tries <= shown.size(); ++tries) {
    const auto met = std::find_if(shown.begin(), shown.end(), [&](const view::RectF& r) { return boxes_meet(above.box, r); });
    if (met == shown.end()) break;
    above = moved_down(std::move(above), met->top - kGap - above.box.bottom);
  }
  if (clear(above)) return above;
  return tip;
}

TipBox link_tip_layout(const std::string& text, view::PointF pointer, const view::RectF& window,
                       const view::FontSpec& font, const view::TextMeasure& measure) {
  const TipBox tip = lay_out_tip({TipParagraph{text, false, false}}, view::PointF{pointer.x + 14.0f, pointer.y + 18.0f},
                                 false, kLinkTipWidth, font, measure);
  return kept_beside_pointer(tip, pointer, window);
}

void paint_tip(view::Painter& painter, const TipBox& tip, const view::FontSpec& font, const TipColours& colours) {
  const view::RectF& b = tip.box;
  painter.fill_rect(b, colours.fill);
  painter.stroke_rect(b, view::Stroke{1.0f, colours.outline});
  for (const float y : tip.rules) {
    // Half a point centres the stroke in the one-point row that the layout set aside for it.
    painter.line(view::PointF{b.left + kPadX, y + 0.5f}, view::PointF{b.right - kPadX, y + 0.5f},
                 view::Stroke{1.0f, colours.rule});
  }
  const view::ClipScope clip(painter, b);
  for (const TipLine& line : tip.lines) {
    // An empty line has already taken its height in the layout; there is just nothing to draw.
    if (line.text.empty()) continue;
    view::TextRun run{line.text, font, line.origin, 0.0f, line.width - (line.strong ? kStrongShift : 0.0f), colours.text,
                      std::nullopt, std::nullopt};
    painter.draw_text(run);
    if (line.strong) {
      // Strong text is the same run drawn twice, one point apart, in the same font.
      run.origin.x += kStrongShift;
      painter.draw_text(run);
    }
  }
}

}  // namespace tabloom::gui::grid::popups
