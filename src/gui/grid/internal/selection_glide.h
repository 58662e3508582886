// The selection outline's glide: when the selection moves, its outline
// slides from where it was drawn to its new place in 0.12 s, fast at first
// and slow at the end, instead of jumping. Jumps from or to far away, to
// another sheet or document, or after a skipped frame do not glide.
// Toolkit-free; the sheet view feeds it a frame at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/addr.h"
#include "view/types.h"

namespace tabloom::gui::grid {

struct GlideKey {
  std::uint64_t document = 0;
  std::size_t sheet = 0;
  core::RangeRef range;
  bool operator==(const GlideKey&) const = default;
};

struct SelectionGlide {
  std::optional<GlideKey> key;      // the selection last seen
  view::RectF drawn;                // where the outline was drawn last
  std::array<float, 4> offset{};    // left, top, right, bottom at the glide's start
  double start_time = 0;            // seconds
  std::optional<std::uint64_t> last_frame;
  bool animating = false;           // another frame is wanted
};

struct GlideInput {
  GlideKey key;
  view::RectF target;  // the outline's place now
  view::RectF cells;   // the cell area
  double now = 0;      // seconds
  std::uint64_t frame = 0;
  bool animations = true;
};

inline constexpr double kGlideSeconds = 0.12;

// Where to draw the outline this frame (and the next `drawn`).
view::RectF glide_selection(SelectionGlide& glide, const GlideInput& in);
// The offset a glide starts from; zeros when either end lies more than 48
// points outside the cell area. Each edge is kept within the area's size.
std::array<float, 4> glide_offset(const view::RectF& previous, const view::RectF& target, const view::RectF& cells);
// 1 − (1 − t)³, t clamped to 0..1.
float ease_out_cubic(float t);

// The moving dashes around copied or cut cells: the phase advances one
// step each 0.12 s and wraps after 8 (one step is a point along the
// outline's 8-point dash pattern, so the dashes go once round it every
// 0.96 s); the view repaints every 60 ms while they show.
inline constexpr double kMarqueeStepSeconds = 0.12;
inline constexpr int kMarqueeSteps = 8;
inline constexpr double kMarqueeRepaintMs = 60.0;
// (seconds / 0.12) mod 8, 0 for a time that is not finite.
float marquee_phase(double seconds);

}  // namespace tabloom::gui::grid
