// The accessible nodes of each drawn frame, built from what the frame drew:
// the grid's cells and headers, the sheet tabs, the ribbon, the File view,
// the grid's popups and tips, the side panes and the open dialog; the
// announcements; and the readers' requests carried out.
#pragma once

#include <functional>
#include <string>

#include "core/json.h"
#include "gui/internal/accessibility_layer.h"
#include "platform/accessibility.h"

namespace tabloom::gui {

class GuiApp;

// How the bridge wakes the window when a reader asks a node to act; set
// before the first frame.
void set_accessibility_wake(GuiApp& app, std::function<void()> wake);

// Says a text to assistive technology with the next frame.
void announce(GuiApp& app, std::string text);

// The nodes of the window as the last frame drew it.
platform::AccessibleFrame build_accessible_frame(const GuiApp& app);

// What a reader asked of a node of `frame`: a click at its middle, or the
// sheet's rows and columns selected through its table.
void act_on_accessible_request(GuiApp& app, const platform::AccessibleFrame& frame,
                               const platform::AccessRequest& request);

// After each drawn frame: notices, sheet changes and messages become
// announcements, and the frame goes to the bridge (started at the first
// frame when a bus is named). `window_x`, `window_y`: the window's place on
// the screen; `active`: it has the keyboard.
void publish_accessibility(GuiApp& app, float window_x, float window_y, bool active);

// The control channel's report: the bridge's status, the nodes outside the
// sheet view (whose own report lists its cells and headers) and the recent
// announcements.
core::json::JsonValue accessibility_report(const GuiApp& app);

}  // namespace tabloom::gui
