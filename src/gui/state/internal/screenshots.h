// Screenshots of the window: those the control channel asked for, the
// replies waiting for their images, an image as the shell delivers it, and
// the steps that ask the window for them and answer the replies.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/automation.h"

namespace tabloom::gui {

struct PendingScreenshot {
  std::uint64_t serial = 0;
  double not_before = 0;
  std::uint32_t frames = 0;
};
struct PendingScreenshotReply {
  std::shared_ptr<std::promise<core::json::JsonValue>> reply;
  std::optional<std::string> path;
  std::uint64_t serial = 0;
  double deadline = 0;
};

// A screenshot image delivered by the shell: RGBA rows, top row first.
struct ScreenshotImage {
  std::uint64_t serial = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Screenshots asked for and the replies waiting for their images.
struct ScreenshotQueue {
  std::uint64_t serial = 0;
  std::vector<PendingScreenshot> pending;
  std::vector<PendingScreenshotReply> replies;
};

struct WindowRequests;

// A request answered by a screenshot a few frames later (at least 100 ms
// and three frames on), or by the timeout after 8 s.
void queue_screenshot(ScreenshotQueue& queue, std::shared_ptr<std::promise<core::json::JsonValue>> reply,
                      std::optional<std::string> path, double now_ms);
// Every frame, after the interface was built: the screenshots whose time has
// come are asked of the window, and another frame while any waits.
void keep_screenshots_ticking(ScreenshotQueue& queue, WindowRequests& window, double now_ms);
// The images the shell delivered answer their replies; a reply past its
// deadline is answered with the timeout. Paths are checked against `policy`.
void deliver_screenshots(ScreenshotQueue& queue, const engine::AutomationPolicyRef& policy, double now_ms,
                         std::vector<ScreenshotImage> images);
// The PNG of the image, written to `path` (checked against the control
// channel's automation policy) or returned as Base64.
core::json::JsonValue screenshot_reply(const engine::AutomationPolicyRef& policy, const ScreenshotImage& image,
                                       const std::optional<std::string>& path);

}  // namespace tabloom::gui
