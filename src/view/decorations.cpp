// Border lines, fill hatches, theme colours and gradient fills.
#include "view/decorations.h"

#include <algorithm>
#include <cmath>

#include "model/theme.h"

namespace tabloom::view {

// Turns the model's borders, hatches, colours and gradients into painter calls or plain values,
// keeping no state between calls. Colours pass through resolve_color_or, whose fallback lets each
// caller decide what an automatic colour means. gradient_stops builds on it to give sorted,
// resolved stops, and paint_gradient_fill draws from those, either as one linear call or as nested
// rectangles.
void paint_border_line(Painter& painter, PointF a, PointF b, model::BorderStyle style, Rgba color,
                       float pixels_per_point) {
  using model::BorderStyle;
  const float pt = pixels_per_point;
  const float w = model::line_width(style) * pt;
  switch (style) {
    case BorderStyle::None:
      return;
    case BorderStyle::Thin:
    case BorderStyle::Medium:
    case BorderStyle::Thick:
      painter.line(a, b, Stroke{w, color});
      return;
    case BorderStyle::Dotted:
    case BorderStyle::Hair:
      painter.dotted_line(a, b, w / 2.0f, 2.0f * pt, color);
      return;
    case BorderStyle::Double: {
      // Ends less than half a pixel apart in y count as horizontal; any other line has its pair
      // moved sideways in x. At one pixel per point, a horizontal line at y 10 becomes lines at
      // 8.5 and 11.5.
      const bool horizontal = std::fabs(a.y - b.y) < 0.5f;
      const float dx = horizontal ? 0.0f : 1.5f * pt;
      const float dy = horizontal ? 1.5f * pt : 0.0f;
      painter.line(PointF{a.x - dx, a.y - dy}, PointF{b.x - dx, b.y - dy}, Stroke{pt, color});
      painter.line(PointF{a.x + dx, a.y + dy}, PointF{b.x + dx, b.y + dy}, Stroke{pt, color});
      return;
    }
    case BorderStyle::Dashed:
    case BorderStyle::MediumDashed:
    case BorderStyle::DashDot:
    case BorderStyle::MediumDashDot:
    case BorderStyle::DashDotDot:
    case BorderStyle::MediumDashDotDot:
    case BorderStyle::SlantDashDot: {
      const float dash[] = {4.0f * pt, 2.0f * pt};
      painter.dashed_line(a, b, Stroke{w, color}, dash);
      return;
    }
  }
}

FillPattern pattern_bits(model::PatternType pattern) {
  using model::PatternType;
  // Fills eight rows by repeating the given ones: two values land in rows 0 and 1, and rows 2 to 7
  // alternate between them. The list must hold one to eight values, because its size is the
  // divisor and the first loop does not check the bound.
  auto rows = [](std::initializer_list<std::uint8_t> r) {
    FillPattern p;
    std::size_t i = 0;
    for (std::uint8_t v : r) p.rows[i++] = v;
    for (; i < 8; ++i) p.rows[i] = p.rows[i % r.size()];
    return p;
  };
  switch (pattern) {
    case PatternType::None: return FillPattern{};
    case PatternType::Solid: return rows({0xFF});
    case PatternType::Gray75: return rows({0xEE, 0xBB});
    case PatternType::Gray50: return rows({0xAA, 0x55});
    case PatternType::Gray25: return rows({0x88, 0x22});
    case PatternType::Gray125: return rows({0x80, 0x00, 0x08, 0x00});
    case PatternType::Gray0625: return rows({0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00});
    case PatternType::DarkHorizontal: return rows({0xFF, 0xFF, 0x00, 0x00});
    case PatternType::DarkVertical: return rows({0xCC});
    case PatternType::DarkDown: return rows({0xCC, 0x66, 0x33, 0x99});
    case PatternType::DarkUp: return rows({0x33, 0x66, 0xCC, 0x99});
    case PatternType::DarkGrid: return rows({0xFF, 0xFF, 0xCC, 0xCC});
    case PatternType::DarkTrellis: return rows({0xFF, 0x66, 0xFF, 0x99});
    case PatternType::LightHorizontal: return rows({0xFF, 0x00, 0x00, 0x00});
    case PatternType::LightVertical: return rows({0x88});
    case PatternType::LightDown: return rows({0x88, 0x44, 0x22, 0x11});
    case PatternType::LightUp: return rows({0x11, 0x22, 0x44, 0x88});
    case PatternType::LightGrid: return rows({0xFF, 0x88, 0x88, 0x88});
    case PatternType::LightTrellis: return rows({0x99, 0x66});
  }
  // Reached only by a value that is none of the enumerators above.
  return FillPattern{};
}

Rgba resolve_color_or(const model::Color& color, const model::Theme& theme, Rgba fallback) {
  const auto rgb = color.resolve(theme);
  if (!rgb) return fallback;
  return Rgba{rgb->r, rgb->g, rgb->b, 255};
}

std::vector<GradientStopColor> gradient_stops(const model::LinearGradient& gradient, const model::Theme& theme) {
  std::vector<GradientStopColor> out;
  Rgba previous = kWhite;
  for (const auto& stop : gradient.used_stops()) {
    // The carried colour follows the stored order, before the sort: red followed by an automatic
    // stop gives red twice, wherever their positions lie.
    previous = resolve_color_or(stop.color, theme, previous);
    out.push_back(GradientStopColor{static_cast<float>(stop.position) / static_cast<float>(model::kGradientExtent), previous});
  }
  // Two stops at one position make a hard colour edge, so the sort must be stable to keep which
  // colour comes first.
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.t < y.t; });
  return out;
}

void paint_gradient_fill(Painter& painter, const RectF& r, const model::LinearGradient& gradient,
                         const model::Theme& theme) {
  const auto stops = gradient_stops(gradient, theme);
  if (stops.empty()) return;
  if (gradient.kind == model::GradientKind::Linear) {
    // The stored angle is divided by 60000, so 5400000 reaches the painter as 90.
    painter.fill_linear_gradient(r, static_cast<float>(gradient.angle) / 60000.0f, stops);
    return;
  }
  const float w = r.width();
  const float h = r.height();
  const float ext = static_cast<float>(model::kGradientExtent);
  // The four insets are fractions of the extent, measured inwards from their own edges: a left
  // inset of half the extent on a 100 pixel width moves l by 50.
  const float l = r.left + w * static_cast<float>(gradient.left) / ext;
  const float rr = r.right - w * static_cast<float>(gradient.right) / ext;
  const float t = r.top + h * static_cast<float>(gradient.top) / ext;
  const float b = r.bottom - h * static_cast<float>(gradient.bottom) / ext;
  const float cx = (l + rr) / 2.0f;
  const float cy = (t + b) / 2.0f;
  // Insets that overlap would turn the target inside out, so it collapses to the middle instead.
  // On a width of 100, insets of 70% and 50% give l 70 and rr 50, and both sides become 60.
  const RectF target{std::min(l, cx), std::min(t, cy), std::max(rr, cx), std::max(b, cy)};
  // The whole rectangle gets the edge colour first and each smaller ring covers the middle of the
  // one before, so the order must run from outside to inside.
  painter.fill_rect(r, gradient_color_at(stops, 1.0f));
  // About one ring for every pixel of half the longer side, held between 2 and 64: a 100 by 20
  // rectangle takes 50 steps.
  const int n = std::clamp(static_cast<int>(std::ceil(std::max(w, h) / 2.0f)), 2, 64);
  for (int i = 1; i < n; ++i) {
    const float d = static_cast<float>(i) / static_cast<float>(n);
    const RectF ring{r.left + (target.left - r.left) * d, r.top + (target.top - r.top) * d,
                     r.right + (target.right - r.right) * d, r.bottom + (target.bottom - r.bottom) * d};
    // The colour position falls as the rings shrink: with n at 4 the rings use 0.75, 0.5 and 0.25.
    painter.fill_rect(ring, gradient_color_at(stops, 1.0f - d));
  }
}

}  // namespace tabloom::view
