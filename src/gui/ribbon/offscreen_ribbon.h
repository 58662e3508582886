// The ribbon drawn without a window, for the benchmarks: a headless
// toolkit frame around the renderer, over an application with a new
// workbook. One at a time; not while the program's window runs.
#pragma once

#include <memory>
#include <string_view>

namespace tabloom::gui {

class OffscreenRibbon {
 public:
  OffscreenRibbon(float width, float height);
  ~OffscreenRibbon();
  OffscreenRibbon(const OffscreenRibbon&) = delete;
  OffscreenRibbon& operator=(const OffscreenRibbon&) = delete;

  // Draws the tab's ribbon in one toolkit frame; the ribbon's own time in
  // milliseconds (the frame's setup not counted).
  double frame(std::string_view tab);
  // Controls the last frame drew.
  std::size_t controls() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tabloom::gui
