// Following the desktop's light or dark setting: a thread that reports the
// setting once and then each change, checked every few seconds, and the
// frame's non-blocking look at what arrived, and the visuals in force.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/desktop_theme.h"

namespace tabloom::gui {

struct DisplayState;
struct UiState;

// Values from the watcher thread to the UI thread; the watcher ends once
// the UI side has dropped its end.
class DesktopThemeChannel {
 public:
  void send(platform::DesktopDarkMode mode);
  // Everything that arrived since the last look, oldest first; never blocks.
  std::deque<platform::DesktopDarkMode> drain();

 private:
  std::mutex mutex_;
  std::deque<platform::DesktopDarkMode> queue_;
};

using DarkModeDetector = std::function<platform::DesktopDarkMode()>;

// Starts the thread "tabloom-desktop-theme": the detector's answer at once,
// then every `interval` when it differs from the last one sent. None when
// the thread cannot be started.
std::shared_ptr<DesktopThemeChannel> spawn_desktop_theme_thread(
    DarkModeDetector detect = platform::detect_desktop_dark_mode,
    std::chrono::milliseconds interval = std::chrono::seconds(4));

// The frame's look at the watcher: the last known answer becomes
// `desktop_dark`; unknown answers leave it as it was.
void poll_desktop_theme(DisplayState& display);
// The visuals in force: the desktop's when the theme follows it and the
// desktop has said, else the interface state's own setting.
bool effective_dark(const UiState& ui, const DisplayState& display);

}  // namespace tabloom::gui
