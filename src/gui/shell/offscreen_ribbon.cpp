// The ribbon drawn in a headless toolkit frame (see gui/ribbon/offscreen_ribbon.h).
#include "gui/ribbon/offscreen_ribbon.h"

#include "gui/app/internal/app.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {

// Keeps a headless toolkit and a whole app with one new workbook alive between frames, so the
// ribbon can be drawn and timed without a window. Each frame selects a tab, draws, then reads the
// results back from the app's chrome state.
struct OffscreenRibbon::State {
  State(float width, float height) : toolkit(width, height), app(new_engine()), width(width) {
    app.display.window_size = {width, height};
    app.fonts.ready = true;
  }
  static engine::Engine new_engine() {
    engine::Engine e;
    e.new_workbook();
    return e;
  }
  HeadlessToolkit toolkit;
  GuiApp app;
  float width;
};

OffscreenRibbon::OffscreenRibbon(float width, float height) : state_(std::make_unique<State>(width, height)) {}
// Defaulted here, where State is complete, as the unique_ptr needs in order to delete it.
OffscreenRibbon::~OffscreenRibbon() = default;

double OffscreenRibbon::frame(std::string_view tab) {
  state_->app.ui_state.ribbon_tab = std::string(tab);
  state_->toolkit.frame({}, [this] { (void)show_ribbon(ribbon_parts_of(state_->app), 38, state_->width); });
  return state_->app.chrome.ribbon.draw_ms;
}

std::size_t OffscreenRibbon::controls() const { return state_->app.chrome.ribbon.controls.size(); }

}  // namespace tabloom::gui
