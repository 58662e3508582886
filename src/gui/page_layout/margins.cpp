// The rulers' margins: keys, bounds and the tooltip.
#include "gui/page_layout/internal/margins.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tabloom::gui::page_layout {

namespace {

// Both tables follow the numeric order of MarginKind, as does the six-element array given to
// margin_from_pointer, so reordering the enum means reordering all three.
constexpr std::string_view kKeys[] = {"left", "right", "top", "bottom", "header", "footer"};
constexpr std::string_view kLabels[] = {"Left Margin", "Right Margin", "Top Margin", "Bottom Margin", "Header Margin",
                                        "Footer Margin"};

// There is no range check: a value outside the six kinds would index past the tables.
std::size_t index_of(MarginKind kind) { return static_cast<std::size_t>(kind); }

// Rounding by hand first makes halves go away from zero: 0.125 becomes 0.13, where to_chars alone
// would give 0.12. A number too long for the buffer comes out as "0.00".
std::string two_decimals(double v) {
  char buf[32];
  const double rounded = std::round(v * 100.0) / 100.0;
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, end) : std::string("0.00");
}

}  // namespace

std::string_view margin_key(MarginKind kind) { return kKeys[index_of(kind)]; }
std::string_view margin_label(MarginKind kind) { return kLabels[index_of(kind)]; }
bool is_side_margin(MarginKind kind) { return kind == MarginKind::Left || kind == MarginKind::Right; }

// The switch has no default, so a compiler can warn when a new kind is not handled; the final
// return covers values outside the enum.
MarginKind opposite_margin(MarginKind kind) {
  switch (kind) {
    case MarginKind::Left: return MarginKind::Right;
    case MarginKind::Right: return MarginKind::Left;
    case MarginKind::Top: return MarginKind::Bottom;
    case MarginKind::Bottom: return MarginKind::Top;
    case MarginKind::Header: return MarginKind::Footer;
    case MarginKind::Footer: return MarginKind::Header;
  }
  return kind;
}

std::optional<float> margin_from_pointer(MarginKind kind, double position, double extent,
                                         const std::array<float, 6>& margins) {
  // The negated comparison refuses zero and negative extents, and NaN never reaches the clamp.
  if (!std::isfinite(position) || !std::isfinite(extent) || !(extent > 0)) return std::nullopt;
  // A negative stored margin counts as zero, so it cannot widen the allowed range.
  auto inches = [&margins](MarginKind k) { return std::max(static_cast<double>(margins[index_of(k)]), 0.0); };
  double p = position;
  // The far margins count from the far edge.
  if (kind == MarginKind::Right || kind == MarginKind::Bottom || kind == MarginKind::Footer) p = extent - p;
  // At least 36 points stay between a margin and its opposite; on a page too small for that the
  // limit is zero, not negative.
  double upper = std::max(extent - inches(opposite_margin(kind)) * 72.0 - 36.0, 0.0);
  double lower = 0;
  // Top and bottom stop at the header and footer margins, and those in turn stop at top and
  // bottom, so a drag cannot make the two cross.
  if (kind == MarginKind::Top) lower = inches(MarginKind::Header) * 72.0;
  if (kind == MarginKind::Bottom) lower = inches(MarginKind::Footer) * 72.0;
  if (kind == MarginKind::Header) upper = std::min(upper, inches(MarginKind::Top) * 72.0);
  if (kind == MarginKind::Footer) upper = std::min(upper, inches(MarginKind::Bottom) * 72.0);
  // std::clamp needs its low bound no higher than its high one. With an upper limit of 28 points
  // and a header margin of 108, the low bound drops to 28 and the result is 0.39 inches.
  const double value = std::clamp(p, std::min(lower, upper), upper) / 72.0;
  // Two decimals, halves away from zero.
  return static_cast<float>(std::round(value * 100.0) / 100.0);
}

std::string margin_value_text(float inches, bool centimetres) {
  return two_decimals(centimetres ? inches * 2.54 : inches) + (centimetres ? " cm" : " in");
}

std::string margin_tip(MarginKind kind, float inches, bool centimetres) {
  return std::string(margin_label(kind)) + ": " + margin_value_text(inches, centimetres);
}

RulerScale ruler_scale(float points_per_inch, bool centimetres) {
  RulerScale s;
  s.centimetres = centimetres;
  s.unit = centimetres ? points_per_inch / 2.54f : points_per_inch;
  s.subdivisions = centimetres ? 2 : 4;
  // Labels stand at least 22 points apart: centimetres 11.3 points wide are numbered every second
  // one. The step is never below 1, because ruler_ticks takes a remainder by it.
  s.label_step = s.unit > 0 ? std::max(static_cast<int>(std::ceil(22.0f / s.unit)), 1) : 1;
  return s;
}

std::vector<RulerTick> ruler_ticks(const RulerScale& scale, float extent) {
  std::vector<RulerTick> out;
  // Units narrower than two points give no ticks; the negated tests also catch NaN.
  if (!(scale.unit >= 2.0f) || !(extent >= 0) || !std::isfinite(extent) || scale.subdivisions < 1) return out;
  const float step = scale.unit / static_cast<float>(scale.subdivisions);
  // The cap is applied before the cast, so a huge extent neither overflows the int nor fills the
  // list without bound.
  const int n = static_cast<int>(std::min(std::ceil(extent / step), 4000.0f));
  for (int i = 0; i <= n; ++i) {
    // Multiplying the index, not adding steps up, keeps rounding errors from building up along the
    // ruler.
    const float offset = static_cast<float>(i) * step;
    if (offset > extent + 0.5f) break;
    if (i % scale.subdivisions == 0) {
      const int unit = i / scale.subdivisions;
      // With a label step of 2, units 2 and 4 carry their number, while 1, 3 and the origin get a
      // plain tick.
      out.push_back(unit != 0 && unit % scale.label_step == 0 ? RulerTick{offset, 0, unit} : RulerTick{offset, 6.0f, 0});
      continue;
    }
    if (step < 3.5f) continue;  // too close together: whole units only
    // Whole units were handled above, so an even index here is the half inch; quarters and half
    // centimetres get the shorter tick.
    const bool half_inch = !scale.centimetres && i % 2 == 0;
    out.push_back(RulerTick{offset, half_inch ? 4.0f : 2.5f, 0});
  }
  return out;
}

}  // namespace tabloom::gui::page_layout
