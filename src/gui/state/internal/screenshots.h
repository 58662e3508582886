// Screenshots of the window: those the control channel asked for, the
// replies waiting for their images, and an image as the shell delivers it.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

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

}  // namespace tabloom::gui
