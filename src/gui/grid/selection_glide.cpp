// The selection outline's glide.
#include "gui/grid/internal/selection_glide.h"

#include <algorithm>
#include <cmath>

namespace tabloom::gui::grid {

namespace {

// Glides the selection outline from where it was last drawn to its new target. glide_selection
// keeps its state in a SelectionGlide between frames: a changed key makes it ask glide_offset for
// one offset per edge, and these shrink to nothing along ease_out_cubic. marquee_phase stands
// apart and depends on the time alone. The rectangle test here counts touching edges as meeting.
bool glide_rects_meet(const view::RectF& a, const view::RectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

// Fast at first, then slowing: halfway through the time, 0.875 of the way is done.
float ease_out_cubic(float t) {
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

// Each edge has its own offset, so the outline can change size as it moves. There is no glide when
// either end lies more than 48 points outside the cells, and a long jump starts at most one cells
// area away.
std::array<float, 4> glide_offset(const view::RectF& previous, const view::RectF& target, const view::RectF& cells) {
  const view::RectF reach{cells.left - 48, cells.top - 48, cells.right + 48, cells.bottom + 48};
  if (!glide_rects_meet(reach, previous) || !glide_rects_meet(reach, target)) return {};
  const float a = finite_or_zero(std::abs(cells.width()));
  const float b = finite_or_zero(std::abs(cells.height()));
  const std::array<float, 4> out{std::clamp(previous.left - target.left, -a, a), std::clamp(previous.top - target.top, -b, b),
                                 std::clamp(previous.right - target.right, -a, a),
                                 std::clamp(previous.bottom - target.bottom, -b, b)};
  for (const float x : out)
    if (!std::isfinite(x)) return {};
  return out;
}

view::RectF glide_selection(SelectionGlide& g, const GlideInput& in) {
  // Several calls within one frame count as consecutive too. After skipped frames the drawn
  // rectangle is outdated, and the outline jumps instead of gliding.
  const bool consecutive = g.last_frame && (in.frame == *g.last_frame || in.frame == *g.last_frame + 1);
  g.last_frame = in.frame;
  if (g.key != in.key) {
    const bool same_sheet = g.key && g.key->document == in.key.document && g.key->sheet == in.key.sheet;
    // Starts from the rectangle last drawn, not from the old target, so a selection moved again in
    // mid-glide continues from where it is seen.
    g.offset = same_sheet && consecutive ? glide_offset(g.drawn, in.target, in.cells) : std::array<float, 4>{};
    g.start_time = in.now;
    g.key = in.key;
  }
  if (!in.animations) g.offset = {};
  const double t = (in.now - g.start_time) / kGlideSeconds;
  const bool moved = std::any_of(g.offset.begin(), g.offset.end(), [](float x) { return x != 0.0f; });
  g.animating = moved && t >= 0 && t < 1;
  const float factor = g.animating ? 1.0f - ease_out_cubic(static_cast<float>(t)) : 0.0f;
  // The offsets are added to the target of this very call, so the outline keeps up with a target
  // that moves during the glide, and it lands exactly on it once the factor is 0.
  g.drawn = view::RectF{in.target.left + g.offset[0] * factor, in.target.top + g.offset[1] * factor,
                        in.target.right + g.offset[2] * factor, in.target.bottom + g.offset[3] * factor};
  return g.drawn;
}

float marquee_phase(double seconds) {
  const double phase = std::fmod(seconds / kMarqueeStepSeconds, static_cast<double>(kMarqueeSteps));
  if (!std::isfinite(phase)) return 0.0f;
  // fmod keeps the sign of a time before the clock's start.
  return static_cast<float>(phase < 0 ? phase + kMarqueeSteps : phase);
}

}  // namespace tabloom::gui::grid
