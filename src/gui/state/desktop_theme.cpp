// The desktop theme watcher thread and the frame's side of it.
#include "gui/state/internal/desktop_theme.h"

#include <system_error>
#include <thread>

#include "gui/internal/log.h"
#include "gui/internal/ui_state.h"
#include "gui/state/internal/window_state.h"

namespace tabloom::gui {

// Carries dark-mode readings from a detached watcher thread to the frame through a queue under a
// mutex. The watcher holds only a weak pointer between readings, so it ends once the display state
// has dropped the channel. The frame drains the queue, keeps the last known answer and uses the
// interface's own setting until one arrives.
void DesktopThemeChannel::send(platform::DesktopDarkMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(mode);
}

std::deque<platform::DesktopDarkMode> DesktopThemeChannel::drain() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<platform::DesktopDarkMode> out;
  // The swap empties the queue and keeps the lock short.
  out.swap(queue_);
  return out;
}

std::shared_ptr<DesktopThemeChannel> spawn_desktop_theme_thread(DarkModeDetector detect,
                                                                std::chrono::milliseconds interval) {
  auto channel = std::make_shared<DesktopThemeChannel>();
  std::weak_ptr<DesktopThemeChannel> sender = channel;
  try {
    std::thread([sender, detect = std::move(detect), interval] {
      set_log_thread_name("tabloom-desktop-theme");
      std::optional<platform::DesktopDarkMode> last;
      for (;;) {
        const platform::DesktopDarkMode now = detect();
        std::shared_ptr<DesktopThemeChannel> live = sender.lock();
        if (!live) return;  // the interface is gone
        // `last` starts empty, so the first reading is sent even when it is Unknown.
        if (!last || *last != now) {
          live->send(now);
          last = now;
        }
        // Released before the sleep; otherwise the thread itself would keep the channel alive.
        live.reset();
        std::this_thread::sleep_for(interval);
      }
    }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  return channel;
}

void poll_desktop_theme(DisplayState& display) {
  if (!display.desktop_theme) return;
  for (platform::DesktopDarkMode mode : display.desktop_theme->drain()) {
    // Light, Dark, Unknown in one drain ends as dark.
    if (mode != platform::DesktopDarkMode::Unknown) display.desktop_dark = mode == platform::DesktopDarkMode::Dark;
  }
}

bool effective_dark(const UiState& ui, const DisplayState& display) {
  if (ui.system_theme && display.desktop_dark) return *display.desktop_dark;
  return ui.dark;
}

}  // namespace tabloom::gui
