// Whether the open dialog's texts and controls lie inside its window, as
// the program drew them in its last frame (`ui.inspect`): the names of
// those that run out of it, and a body wider than the window.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui::test {

// What of the dialog in `report` (a `ui.inspect` reply) is cut: each
// control or text drawn outside the window by its name, and "the body is
// wider than the window" when it scrolls sideways. Empty when all fits or
// no dialog is open.
inline std::vector<std::string> dialog_cut_parts(const core::json::JsonValue& report) {
  using core::json::JsonValue;
  std::vector<std::string> cut;
  const JsonValue* d = report.find("dialog");
  if (d == nullptr || !d->is_object()) return cut;
  if (const JsonValue* wide = d->find("contentTooWide"); wide != nullptr && wide->is_bool() && wide->as_bool())
    cut.push_back("the body is wider than the window");
  const JsonValue* window = d->find("window");
  const JsonValue* access = report.find("accessibility");
  const JsonValue* nodes = access != nullptr ? access->find("nodes") : nullptr;
  if (window == nullptr || nodes == nullptr || !nodes->is_array()) return cut;
  const double left = window->find("x")->as_number().as_f64(), top = window->find("y")->as_number().as_f64();
  const double right = left + window->find("width")->as_number().as_f64();
  const double bottom = top + window->find("height")->as_number().as_f64();
  const std::string parent = "dialog:" + d->find("name")->as_string();
  constexpr double kSlack = 0.5;
  for (const JsonValue& n : nodes->items()) {
    const JsonValue* p = n.find("parent");
    const JsonValue* rect = n.find("rect");
    if (p == nullptr || !p->is_string() || p->as_string() != parent || rect == nullptr || rect->items().size() != 4)
      continue;
    const double x = rect->items()[0].as_number().as_f64(), y = rect->items()[1].as_number().as_f64();
    const double w = rect->items()[2].as_number().as_f64(), h = rect->items()[3].as_number().as_f64();
    if (x < left - kSlack || y < top - kSlack || x + w > right + kSlack || y + h > bottom + kSlack)
      cut.push_back(n.find("name")->as_string());
  }
  return cut;
}

// Presses the control of the open dialog drawn with this caption where it
// lies once the window has settled, press and release in frames of their
// own; false (and a failure) when the last frame drew no such control.
inline bool press_dialog_control(mcp::ControlClient& client, std::string_view caption) {
  using core::json::JsonValue;
  JsonValue p = JsonValue::object();
  p.set("caption", caption);
  core::Result<JsonValue> rect = core::make_error("not asked yet");
  for (int turn = 0; turn < 8; ++turn) {
    wait_input_handled(client);
    wait_frames(client, 2);
    core::Result<JsonValue> again = client.call("ui.button.rect", p);
    const bool same = again.ok() && rect.ok() && again.value() == rect.value();
    rect = std::move(again);
    if (same) break;
  }
  EXPECT_TRUE(rect.ok()) << caption << ": " << (rect.ok() ? "" : rect.error());
  if (!rect.ok()) return false;
  auto centre = [&](const char* at, const char* size) {
    return rect.value().find(at)->as_number().as_f64() + rect.value().find(size)->as_number().as_f64() / 2;
  };
  JsonValue click = JsonValue::object();
  click.set("x", centre("x", "width"));
  click.set("y", centre("y", "height"));
  click.set("toX", centre("x", "width"));
  click.set("toY", centre("y", "height"));
  click.set("steps", 1);
  (void)control_call(client, "ui.drag", core::json::to_string(click));
  wait_input_handled(client);
  wait_frames(client, 3);
  return true;
}

}  // namespace tabloom::gui::test
