// Whether the window draws another frame at once after one it has shown: a
// frame's input or a state change made while it was built shows only in
// the frame after it, and a layout that takes a second pass (a window that
// fits itself to what it held) draws differently once more.
#pragma once

#include <cstdint>

struct ImDrawData;

namespace tabloom::gui {

// A digest of everything a frame hands the renderer: two frames with the
// same digest show the same picture.
std::uint64_t draw_data_digest(const ImDrawData* data);

class FrameSettling {
 public:
  // Frames drawn one after another without input while the picture keeps
  // changing, before the window waits again: what moves for good (an
  // animation) asks for its own frames.
  static constexpr int kMostFrames = 12;

  // After a frame was shown: whether it took input, whether the
  // application's state changed while it was built (it shows the state
  // before), and its picture's digest. True when the next frame is to be
  // drawn at once; false once the picture is at rest.
  bool after_shown(bool took_input, bool state_changed, std::uint64_t digest);
  // The last call stopped a chain at kMostFrames, not at rest.
  bool gave_up() const { return gave_up_; }

 private:
  std::uint64_t last_digest_ = 0;
  bool drawn_ = false;
  int frames_ = 0;
  bool gave_up_ = false;
};

}  // namespace tabloom::gui
