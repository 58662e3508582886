// The program's side of the accessibility bridge: what the last drawn frame
// told assistive technology, the announcements made since, and the bridge
// itself (none without an accessibility bus). The frame's nodes are built
// from what the frame drew: the grid's cells and headers, the sheet tabs,
// the ribbon, the File view, the grid's popups and tips, the side panes and
// the open dialog. Toolkit-free.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "platform/accessibility.h"

namespace tabloom::gui {

class GuiApp;

struct AccessibilityLayer {
  std::unique_ptr<platform::AccessibilityBridge> bridge;
  bool bridge_tried = false;
  // Said since the last frame handed over, and the last ones said.
  std::vector<std::string> pending;
  std::deque<std::string> recent;
  // What the announcer saw last frame: the notice, the active sheet of the
  // active document, the message box.
  std::optional<std::string> notice;
  std::optional<std::pair<std::uint64_t, std::string>> sheet;
  std::optional<std::string> message;
  // The ribbon tab shown last (kept while the ribbon is collapsed or the
  // File view covers it); none before the first.
  std::optional<std::string> ribbon_tab;
  std::uint64_t frames_published = 0;
  // Wakes the window from another thread (a reader's request waits).
  std::function<void()> wake;
  std::uint64_t requests_served = 0;
  std::string last_request;
};

inline constexpr std::size_t kRecentAnnouncements = 20;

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
