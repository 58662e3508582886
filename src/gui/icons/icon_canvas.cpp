// The icon grid's placement and drawing primitives, and the icon names that
// Icon shapes store.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/unicode.h"
#include "gui/icons/internal/icons.h"

namespace tabloom::gui {

namespace {

// Places icons on a square grid of 16 units and turns grid shapes into calls on a painter.
// icon_canvas comes first: it fits the square into the caller's rectangle and fixes the scale and
// the two colours that the other functions read from the canvas. The drawing functions then take
// grid coordinates, pass them through icon_point and hand pixels to the painter. Separately, a
// fixed table pairs names with icons, and lookups by name walk it in order.
constexpr std::array<std::pair<std::string_view, Icon>, 30> kIconNames{{
    {"check", Icon::Check},     {"close", Icon::Close},         {"plus", Icon::Plus},
    {"minus", Icon::Minus},     {"chart", Icon::Chart},         {"line chart", Icon::LineChart},
    {"pie chart", Icon::PieChart}, {"scatter", Icon::Scatter}, {"table", Icon::Table},
    {"sum", Icon::Sum},         {"filter", Icon::Filter},       {"lock", Icon::Lock},
    {"comment", Icon::Comment}, {"note", Icon::Note},           {"picture", Icon::Picture},
    {"book", Icon::Book},       {"folder", Icon::Folder},       {"search", Icon::Search},
    {"calculator", Icon::Calculator}, {"link", Icon::Link},     {"pen", Icon::Pen},
    {"share", Icon::Share},     {"settings", Icon::Settings},   {"home", Icon::Home},
    {"save", Icon::Save},       {"theme", Icon::Theme},         {"shapes", Icon::Shapes},
    {"text", Icon::Text},       {"trace", Icon::Trace},         {"validation", Icon::Validation},
}};

// The product must stay within 0 to 255 to fit the result, so the factor has to lie between 0 and
// 1. It is rounded, not cut: 255 at 0.45 gives 114.75 and so 115.
std::uint8_t icon_channel_times(std::uint8_t v, double f) {
  return static_cast<std::uint8_t>(std::lround(static_cast<double>(v) * f));
}

std::vector<IconPoint> icon_screen_points(const IconCanvas& c, std::span<const IconPoint> points) {
  std::vector<IconPoint> out;
  out.reserve(points.size());
  for (const IconPoint& p : points) out.push_back(icon_point(c, p.x, p.y));
  return out;
}

}  // namespace

// The span views the static table, so it stays valid for the whole run and keeps the table's
// order.
std::span<const std::pair<std::string_view, Icon>> named_icons() { return kIconNames; }

// Case is ignored for ASCII letters but spaces count: "Line Chart" finds LineChart, "linechart"
// finds nothing and gives nullopt.
std::optional<Icon> icon_by_name(std::string_view name) {
  for (const auto& [text, icon] : kIconNames) {
    if (core::equals_ascii_ci(text, name)) return icon;
  }
  return std::nullopt;
}

// Alpha is scaled along with the three colours, so opaque white becomes 115 in all four channels.
IconColor muted_icon_color(IconColor c) {
  return IconColor{icon_channel_times(c.r, 0.45), icon_channel_times(c.g, 0.45), icon_channel_times(c.b, 0.45),
                   icon_channel_times(c.a, 0.45)};
}

IconCanvas icon_canvas(IconPainter& painter, IconRect rect, IconColor colour) {
  float side = 0;
  // A NaN width or height means that side is not given, and the other one sets the square. This is
  // tested before std::min, whose result with a NaN depends on the order of its arguments.
  if (std::isnan(rect.w)) {
    side = rect.h;
  } else if (std::isnan(rect.h)) {
    side = rect.w;
  } else {
    side = std::min(rect.w, rect.h);
  }
  // The square is centred in the rectangle. For x 10, y 20, w 32, h 24 the side is 24, the centre
  // (26, 32), the corner (14, 20) and the scale 24 / 16 = 1.5.
  const float cx = rect.x + (std::isnan(rect.w) ? side : rect.w) / 2;
  const float cy = rect.y + (std::isnan(rect.h) ? side : rect.h) / 2;
  const float left = cx - side / 2;
  const float top = cy - side / 2;
  return IconCanvas{painter, left, top, left + side, top + side, side * 0.0625f, colour, muted_icon_color(colour)};
}

IconPoint icon_point(const IconCanvas& c, float x, float y) { return IconPoint{c.left + x * c.s, c.top + y * c.s}; }

float icon_stroke_width(const IconCanvas& c, float nominal) { return nominal * std::clamp(c.s, 1.0f, 2.0f); }

// Takes grid points, never screen points, since it places them itself. A caller that wants a
// closed outline repeats the first point at the end.
void icon_polyline(const IconCanvas& c, std::span<const IconPoint> points, IconColor colour, float width) {
  const std::vector<IconPoint> screen = icon_screen_points(c, points);
  c.painter.polyline(screen, colour, icon_stroke_width(c, width), false);
}

void icon_line(const IconCanvas& c, std::span<const IconPoint> points, IconColor colour) {
  icon_polyline(c, points, colour, 1.15f);
}

void icon_polygon(const IconCanvas& c, std::span<const IconPoint> points, IconColor colour) {
  const std::vector<IconPoint> screen = icon_screen_points(c, points);
  c.painter.convex_fill(screen, colour);
}

void icon_rect(const IconCanvas& c, float x, float y, float w, float h, std::optional<IconColor> fill,
               std::optional<IconColor> outline) {
  const IconPoint min = icon_point(c, x, y);
  const IconPoint max = icon_point(c, x + w, y + h);
  // The fill goes first so that the outline stays visible on top of it. The 1.0f arguments are
  // passed as they are and do not grow with the canvas.
  if (fill) c.painter.rect_fill(min, max, *fill, 1.0f);
  if (outline) c.painter.rect_outline(min, max, *outline, 1.0f, 1.0f);
}

void icon_circle(const IconCanvas& c, float x, float y, float r, std::optional<IconColor> fill,
                 std::optional<IconColor> outline) {
  const IconPoint centre = icon_point(c, x, y);
  if (fill) c.painter.circle_fill(centre, r * c.s, *fill);
  if (outline) c.painter.circle_outline(centre, r * c.s, *outline, 1.0f);
}

void icon_text(const IconCanvas& c, float x, float y, std::string_view text, float size, IconColor colour,
               bool bold, bool italic) {
  // Bold wins when both flags are set, as one family name is chosen and none here combines the
  // two.
  const std::string_view family = bold ? "cell-bold" : (italic ? "cell-italic" : "cell");
  c.painter.text(icon_point(c, x, y), text, size * c.s, colour, family);
}

}  // namespace tabloom::gui
