// Whether the window draws another frame at once after one it has shown: a
// frame's input or state change shows only in the frame after it, and a
// layout that takes a second pass draws differently once more.
#pragma once

#include <cstdint>

struct ImDrawData;

namespace tabloom::gui {

// A digest of everything a frame hands the renderer: two frames with the
// same digest show the same picture.
std::uint64_t draw_data_digest(const ImDrawData* data);

class FrameSettling {
 public:
  // Frames drawn one after another while the picture keeps changing before
  // the window waits for input again: what moves for good asks for its own
  // frames (an animation's timer).
  static constexpr int kMostFrames = 12;

  // After a frame was drawn and shown: whether it handled input, whether
  // the application's state changed while it was built, and its picture's
  // digest. True when another frame is to be drawn at once.
  bool after_shown(bool handled_input, bool state_changed, std::uint64_t digest);

 private:
  std::uint64_t last_digest_ = 0;
  bool drawn_ = false;
  int frames_ = 0;
};

}  // namespace tabloom::gui
