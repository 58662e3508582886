// The program's side of the accessibility bridge: what the last drawn frame
// told assistive technology, the announcements made since, and the bridge
// itself (none without an accessibility bus). The frame's nodes are built in
// app/ (accessibility_tree.h) from what the frame drew. Toolkit-free.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/accessibility.h"

namespace tabloom::gui {

struct AccessibilityLayer {
  std::unique_ptr<platform::AccessibilityBridge> bridge;
  bool bridge_tried = false;
  // Said since the last frame handed over, and the last ones said.
  std::vector<std::string> pending;
  std::deque<std::string> recent;
  // What the announcer saw last frame: the notice, the active sheet of the
  // active document, the message box, the toast with when it was shown.
  std::optional<std::string> notice;
  std::optional<std::pair<std::uint64_t, std::string>> sheet;
  std::optional<std::string> message;
  std::optional<std::pair<std::string, double>> toast;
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

}  // namespace tabloom::gui
