// Icons drawn into the toolkit's draw lists.
#include "gui/shell/internal/icon_painter.h"

#include <imgui.h>

#include <vector>

#include "gui/widgets/internal/interface_palette.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/ui_text.h"

namespace tabloom::gui {

namespace {

// Turns icon shapes, given as points, colours and sizes, into calls on the ImGui draw list held in
// `list_`. Points are copied into ImGui's vector type and colours packed into its 32-bit form just
// before each call, so the shapes stack in call order. Text also needs a current ImGui context for
// its fallback font.
std::vector<ImVec2> im_points(std::span<const IconPoint> points) {
  std::vector<ImVec2> out;
  out.reserve(points.size());
  for (const IconPoint& p : points) out.emplace_back(p.x, p.y);
  return out;
}

}  // namespace

std::uint32_t im_colour(IconColor c) { return IM_COL32(c.r, c.g, c.b, c.a); }
std::uint32_t im_colour(const Rgba& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// The inverse of packing: each cast keeps the low eight bits after the shift, so no mask is
// needed. 0x80402010 shifted by 8 is 0x804020, which leaves 0x20.
IconColor icon_colour(std::uint32_t c) {
  return IconColor{static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
                   static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT)};
}

void DrawListIconPainter::polyline(std::span<const IconPoint> points, IconColor colour, float width, bool closed) {
  const std::vector<ImVec2> v = im_points(points);
  list_->AddPolyline(v.data(), static_cast<int>(v.size()), im_colour(colour), closed ? ImDrawFlags_Closed : 0,
                     width);
}

void DrawListIconPainter::convex_fill(std::span<const IconPoint> points, IconColor colour) {
  const std::vector<ImVec2> v = im_points(points);
  // The toolkit fills a convex outline only; a concave icon has to arrive as several convex
  // pieces.
  list_->AddConvexPolyFilled(v.data(), static_cast<int>(v.size()), im_colour(colour));
}

void DrawListIconPainter::rect_fill(IconPoint min, IconPoint max, IconColor colour, float rounding) {
  list_->AddRectFilled(ImVec2(min.x, min.y), ImVec2(max.x, max.y), im_colour(colour), rounding);
}

void DrawListIconPainter::rect_outline(IconPoint min, IconPoint max, IconColor colour, float rounding,
                                       float width) {
  // Inside the rectangle: the stroke's centre half a width in.
  const float h = width / 2;
  // With x from 10 to 20 and width 2, the toolkit gets 11 and 19.
  list_->AddRect(ImVec2(min.x + h, min.y + h), ImVec2(max.x - h, max.y - h), im_colour(colour), rounding, 0,
                 width);
}

void DrawListIconPainter::circle_fill(IconPoint centre, float radius, IconColor colour) {
  list_->AddCircleFilled(ImVec2(centre.x, centre.y), radius, im_colour(colour));
}

void DrawListIconPainter::circle_outline(IconPoint centre, float radius, IconColor colour, float width) {
  // Zero segments lets the toolkit choose the count from the radius.
  list_->AddCircle(ImVec2(centre.x, centre.y), radius, im_colour(colour), 0, width);
}

void DrawListIconPainter::text(IconPoint centre, std::string_view text, float size, IconColor colour,
                               std::string_view family) {
  // The interface's named family when its file loaded, else the interface font.
  ImFont* font = interface_family_font(family);
  if (font == nullptr) font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // The huge limit and zero wrap width measure the text unbroken; the explicit end is needed
  // because a view may lack a terminator.
  const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, begin, end);
  // A text 20 wide centred on x 50 starts at 40.
  ui::text_at(list_, font, size, centre.x - extent.x / 2, centre.y - extent.y / 2, im_colour(colour),
              ui::as_is(text, ui::AsIs::Symbol));
}

}  // namespace tabloom::gui
