// The control methods served on the UI thread: the method table, the
// interface report, injected input and screenshots, and the interface's own
// command ids.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/command_error.h"
#include "gui/internal/interface_commands.h"
#include "gui/internal/refusal_text.h"

namespace tabloom::gui {

class GuiApp;
struct ScreenshotImage;

// What dispatch gives: a reply now, or a screenshot answered in a later frame.
struct ControlOutcome {
  std::optional<core::json::JsonValue> reply;
  bool deferred_screenshot = false;
  std::optional<std::string> screenshot_path;
};

ControlOutcome dispatch_control_method(GuiApp& app, std::string_view method,
                                       const core::json::JsonValue& params);
core::json::JsonValue control_reply_from_result(const core::Result<core::json::JsonValue>& result);
core::json::JsonValue control_reply_from_result(const engine::CommandResult<core::json::JsonValue>& result);

// The interface report of `ui.inspect`. Values under a key that names a
// password are never reported.
core::json::JsonValue inspect_ui(const GuiApp& app);

// What one of the interface's own commands does (their rows are in
// internal/interface_commands.h), by the row's id.
struct InterfaceCommandRun {
  std::string_view id;
  core::Result<core::json::JsonValue> (*run)(GuiApp& app, const core::json::JsonValue& params) = nullptr;
};
std::span<const InterfaceCommandRun> interface_command_runs();
// The interface's own command ids; none when the id is the engine's.
std::optional<core::Result<core::json::JsonValue>> apply_ui_command(GuiApp& app, std::string_view id,
                                                                    const core::json::JsonValue& params);

// Every frame, after the interface was built.
void keep_control_ticking(GuiApp& app, double now_ms);
void deliver_screenshots(GuiApp& app, double now_ms, std::vector<ScreenshotImage> images);
// The PNG of the image, written to `path` (checked against the engine's
// automation policy) or returned as Base64.
core::json::JsonValue screenshot_reply(const GuiApp& app, const ScreenshotImage& image,
                                       const std::optional<std::string>& path);


}  // namespace tabloom::gui
