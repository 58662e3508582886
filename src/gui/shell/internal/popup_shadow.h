// The shadow under every popup of the window: the toolkit's menus, combo
// lists and tips, and the program's own popups drawn over the sheet. One
// shape for all, offset 4 points down and blurred over 16, in the
// interface palette's shadow colour.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "gui/widgets/internal/interface_palette.h"

struct ImDrawData;
struct ImDrawList;

namespace tabloom::gui {

// One ring of the blur: the box grown by `grow` points (shrunk when
// negative) with its corners rounded `grow` more, filled with `alpha`.
struct ShadowRing {
  float grow = 0;
  std::uint8_t alpha = 0;
};

// The rings that make the shadow of a colour whose alpha is `alpha`: laid
// over each other they ramp from nothing at half the blur outside the
// box's edge to about `alpha` at half the blur inside it.
std::vector<ShadowRing> popup_shadow_rings(std::uint8_t alpha, float blur);

// The shadow of a popup whose frame is the box, at interface zoom `z`.
void paint_popup_shadow(ImDrawList* dl, float left, float top, float right, float bottom, float rounding, Rgba shadow,
                        float z);

// The frame's draw data with a shadow list before each of the toolkit's
// popup windows (menus, combo lists, tips; not modal windows), so that the
// shadow lies over what is below the popup and under the popup itself.
// Reads the toolkit's window list, so it is made after the frame rendered.
class PopupShadows {
 public:
  // Borrows `data` and its lists, which must outlive this object.
  PopupShadows(ImDrawData* data, Rgba shadow, float z);
  ~PopupShadows();
  PopupShadows(const PopupShadows&) = delete;
  PopupShadows& operator=(const PopupShadows&) = delete;

  ImDrawData* get();
  // The frames of the popups given a shadow, as x, y, width, height.
  const std::vector<std::array<float, 4>>& frames() const { return frames_; }

 private:
  ImDrawData* original_;
  std::unique_ptr<ImDrawData> shadowed_;
  std::vector<std::unique_ptr<ImDrawList>> shadows_;
  std::vector<ImDrawList*> pointers_;
  std::vector<std::array<float, 4>> frames_;
};

}  // namespace tabloom::gui
