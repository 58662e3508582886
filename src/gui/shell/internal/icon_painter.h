// The icon painter over the toolkit's draw lists. Included only by the
// shell's sources; the toolkit's header stays in them.
#pragma once

#include <cstdint>

#include "gui/icons/internal/icons.h"

struct ImDrawList;

namespace tabloom::gui {

class DrawListIconPainter final : public IconPainter {
 public:
  explicit DrawListIconPainter(ImDrawList* list) : list_(list) {}
  void polyline(std::span<const IconPoint> points, IconColor colour, float width, bool closed) override;
  void convex_fill(std::span<const IconPoint> points, IconColor colour) override;
  void rect_fill(IconPoint min, IconPoint max, IconColor colour, float rounding) override;
  void rect_outline(IconPoint min, IconPoint max, IconColor colour, float rounding, float width) override;
  void circle_fill(IconPoint centre, float radius, IconColor colour) override;
  void circle_outline(IconPoint centre, float radius, IconColor colour, float width) override;
  void text(IconPoint centre, std::string_view text, float size, IconColor colour,
            std::string_view family) override;

 private:
  ImDrawList* list_;
};

struct Rgba;

// The toolkit's packed colour of an icon colour or a palette role, and back.
std::uint32_t im_colour(IconColor c);
std::uint32_t im_colour(const Rgba& c);
IconColor icon_colour(std::uint32_t packed);

}  // namespace tabloom::gui
