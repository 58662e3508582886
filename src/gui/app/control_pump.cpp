// Serving the queued control requests once per frame, and the screenshots
// that are answered a few frames later.
#include <cerrno>

#include "engine/automation.h"
#include "engine/file/file_io.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/control/control_protocol.h"
#include "gui/control/control_server.h"
#include "io/base64.h"
#include "io/image/png_encode.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr double kScreenshotDelayMs = 100;
constexpr double kScreenshotDeadlineMs = 8000;
constexpr std::uint32_t kScreenshotFrames = 3;

void send(const std::shared_ptr<std::promise<JsonValue>>& reply, JsonValue value) {
  try {
    reply->set_value(std::move(value));
  } catch (const std::future_error&) {
    // Already answered: the second answer goes nowhere.
  }
}

}  // namespace

void GuiApp::control_pump(double now_ms) {
  if (!control.requests) return;
  std::shared_ptr<ControlQueue> queue = control.requests;
  while (std::optional<PendingControlRequest> request = queue->try_pop()) {
    if (control.policy) engine::install_automation_policy(engine, control.policy);
    engine.automation_session = true;
    ControlOutcome outcome = dispatch_control_method(*this, request->method, request->params);
    engine.automation_session = false;
    if (control.policy) engine::clear_automation_policy(engine);
    if (outcome.deferred_screenshot) {
      const std::uint64_t serial = ++screenshots.serial;
      screenshots.pending.push_back(PendingScreenshot{serial, now_ms + kScreenshotDelayMs, 0});
      screenshots.replies.push_back(PendingScreenshotReply{request->reply, outcome.screenshot_path, serial,
                                                           now_ms + kScreenshotDeadlineMs});
    } else {
      send(request->reply, std::move(*outcome.reply));
    }
    window.repaint = true;
  }
  if (!control.injected_input.empty()) window.repaint = true;
}

void keep_control_ticking(GuiApp& app, double now_ms) {
  std::vector<PendingScreenshot> waiting;
  for (PendingScreenshot& p : app.screenshots.pending) {
    ++p.frames;
    if (now_ms >= p.not_before && p.frames >= kScreenshotFrames) {
      app.window.screenshots.push_back(p.serial);
    } else {
      waiting.push_back(p);
    }
  }
  app.screenshots.pending = std::move(waiting);
  if (!app.screenshots.pending.empty() || !app.screenshots.replies.empty()) app.window.repaint_soon = true;
}

void deliver_screenshots(GuiApp& app, double now_ms, std::vector<ScreenshotImage> images) {
  if (app.screenshots.replies.empty()) return;
  for (const ScreenshotImage& image : images) {
    for (auto it = app.screenshots.replies.begin(); it != app.screenshots.replies.end(); ++it) {
      if (it->serial != image.serial) continue;
      PendingScreenshotReply waiting = std::move(*it);
      app.screenshots.replies.erase(it);
      send(waiting.reply, screenshot_reply(app, image, waiting.path));
      break;
    }
  }
  std::vector<PendingScreenshotReply> still;
  for (PendingScreenshotReply& r : app.screenshots.replies) {
    if (r.deadline <= now_ms) {
      send(r.reply,
           control_error_reply("no frame was presented before the screenshot timeout; make the window "
                               "visible, use `ui.focus`, then retry `ui.screenshot`"));
    } else {
      still.push_back(std::move(r));
    }
  }
  app.screenshots.replies = std::move(still);
}

JsonValue screenshot_reply(const GuiApp& app, const ScreenshotImage& image,
                           const std::optional<std::string>& path) {
  const std::size_t expected = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.width == 0 || image.height == 0 || image.rgba.size() != expected)
    return control_error_reply("bad image");
  std::optional<std::vector<std::uint8_t>> png = io::encode_png_rgba(image.rgba, image.width, image.height);
  if (!png) return control_error_reply("the PNG encoder failed");
  JsonValue r = JsonValue::object();
  if (path) {
    // Written as an export is, under the channel's policy: the folder is
    // opened beneath the write root, and only a regular file is replaced.
    const engine::AutomationScope confined(app.control.policy);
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
