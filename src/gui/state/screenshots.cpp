// The screenshots the control channel asked for: asked of the window a few
// frames later and answered with the PNG of the image it delivers.
#include "gui/state/internal/screenshots.h"

#include <cerrno>
#include <span>
#include <utility>

#include "engine/file/file_io.h"
#include "gui/control/control_protocol.h"
#include "gui/control/control_server.h"
#include "gui/state/internal/window_state.h"
#include "io/base64.h"
#include "io/image/png_encode.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Carries a screenshot request through two lists that share a serial: one entry waits until the
// window may be asked, the other holds the caller's promise until an image or the deadline comes.
// queue_screenshot fills both, keep_screenshots_ticking moves due serials to the window, and
// deliver_screenshots matches returned images to replies. screenshot_reply then encodes the image
// and either writes it to the given path or returns it as base64.
constexpr double kScreenshotDelayMs = 100;
constexpr double kScreenshotDeadlineMs = 8000;
constexpr std::uint32_t kScreenshotFrames = 3;

}  // namespace

// Queued at 1000 ms, a request may go to the window from 1100 ms and times out at 9000 ms.
void queue_screenshot(ScreenshotQueue& queue, std::shared_ptr<std::promise<JsonValue>> reply,
                      std::optional<std::string> path, double now_ms) {
  const std::uint64_t serial = ++queue.serial;
  queue.pending.push_back(PendingScreenshot{serial, now_ms + kScreenshotDelayMs, 0});
  queue.replies.push_back(
      PendingScreenshotReply{std::move(reply), std::move(path), serial, now_ms + kScreenshotDeadlineMs});
}

void keep_screenshots_ticking(ScreenshotQueue& queue, WindowRequests& window, double now_ms) {
  std::vector<PendingScreenshot> waiting;
  for (PendingScreenshot& p : queue.pending) {
    ++p.frames;
    // Both conditions must hold: three ticks by 1050 ms are not enough for a request that may not
    // start before 1100 ms.
    if (now_ms >= p.not_before && p.frames >= kScreenshotFrames) {
      window.screenshots.push_back(p.serial);
    } else {
      waiting.push_back(p);
    }
  }
  queue.pending = std::move(waiting);
  // Replies count too: once its serial is handed over, a request has left pending but still needs
  // frames until its image or deadline comes.
  if (!queue.pending.empty() || !queue.replies.empty()) window.repaint_soon = true;
}

void deliver_screenshots(ScreenshotQueue& queue, const engine::AutomationPolicyRef& policy, double now_ms,
                         std::vector<ScreenshotImage> images) {
  if (queue.replies.empty()) return;
  for (const ScreenshotImage& image : images) {
    for (auto it = queue.replies.begin(); it != queue.replies.end(); ++it) {
      if (it->serial != image.serial) continue;
      // Moved out before the erase, which invalidates the iterator; the break below keeps the loop
      // from using it again.
      PendingScreenshotReply waiting = std::move(*it);
      queue.replies.erase(it);
      answer_control_request(waiting.reply, screenshot_reply(policy, image, waiting.path));
      break;
    }
  }
  // Deadlines are checked after images are matched, so an image that arrives in the same call as
  // its deadline still gets its answer.
  std::vector<PendingScreenshotReply> still;
  for (PendingScreenshotReply& r : queue.replies) {
    if (r.deadline <= now_ms) {
      answer_control_request(r.reply,
           control_error_reply("no frame was presented before the screenshot timeout; make the window "
                               "visible, use `ui.focus`, then retry `ui.screenshot`"));
    } else {
      still.push_back(std::move(r));
    }
  }
  queue.replies = std::move(still);
}

JsonValue screenshot_reply(const engine::AutomationPolicyRef& policy, const ScreenshotImage& image,
                           const std::optional<std::string>& path) {
  // The cast comes first so that the product is computed in size_t; a 640 by 480 image must hold
  // 1228800 bytes.
  const std::size_t expected = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.width == 0 || image.height == 0 || image.rgba.size() != expected)
    return control_error_reply("bad image");
  std::optional<std::vector<std::uint8_t>> png = io::encode_png_rgba(image.rgba, image.width, image.height);
  if (!png) return control_error_reply("the PNG encoder failed");
  JsonValue r = JsonValue::object();
  if (path) {
    // Written as an export is, under the channel's policy: the folder is
    // opened beneath the write root, and only a regular file is replaced.
    const engine::AutomationScope confined(policy);
    // Only a view of the PNG, so png has to outlive the write.
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    const engine::CommandStatus written = engine::write_export_file(*path, bytes);
    if (!written.ok()) return control_error_reply(written.error().text());
    r.set("height", image.height);
    r.set("path", *path);
    r.set("width", image.width);
  } else {
    r.set("base64", io::encode_base64(std::span<const unsigned char>(png->data(), png->size())));
    r.set("height", image.height);
    r.set("width", image.width);
  }
  return control_ok_reply(std::move(r));
}

}  // namespace tabloom::gui
