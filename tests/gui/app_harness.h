// Driving a GuiApp without a window: frames run with no drawing, control
// requests go through the same queue the server fills.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/control/control_server.h"

namespace tabloom::gui::test {

class Harness {
 public:
  Harness() : app(make_engine()) {
    app.control.requests = queue;
    app.sheet_view.grid_area = Rect{0, 30, 1440, 848};
  }

  static engine::Engine make_engine() {
    engine::Engine e;
    e.new_workbook();
    return e;
  }

  // One frame: one injected batch taken with the frame's input (before the
  // requests are served, as the window does), logic, the input handled, then the end of
  // the frame with the screenshots the window took.
  void frame(std::vector<ScreenshotImage> images = {}) {
    now += 20;
    app.window = WindowRequests{};
    InputBatch events;
    app.inject_queued_input(events);
    app.begin_frame(now);
    app.handle_input(events);
    app.end_frame(now, std::move(images));
  }

  // The parts the File view's actions take, as the window hands them over.
  FileViewContext file_view_context() {
    return FileViewContext{app, app.engine, app.editing, app.file_host, app.host, app.messages};
  }

  // The parts a text box's edit takes.
  TextBoxEditParts text_box_edit_parts() {
    return TextBoxEditParts{app, app.engine, app.editing, app.sheet_view, app.messages};
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Queues a request as a connection thread would.
  std::future<core::json::JsonValue> send(const std::string& method,
                                          core::json::JsonValue params = core::json::JsonValue::object()) {
    auto promise = std::make_shared<std::promise<core::json::JsonValue>>();
    std::future<core::json::JsonValue> f = promise->get_future();
    queue->push(PendingControlRequest{method, std::move(params), promise});
    return f;
  }

  // A request served in the next frame, its reply.
  core::json::JsonValue call(const std::string& method,
                             core::json::JsonValue params = core::json::JsonValue::object()) {
    std::future<core::json::JsonValue> f = send(method, std::move(params));
    frame();
    return f.get();
  }

  // The parts of the application a dialog's functions are handed.
  DialogContext ctx() { return dialog_context_of(app); }

  std::shared_ptr<ControlQueue> queue = std::make_shared<ControlQueue>();
  GuiApp app;
  double now = 1.7e12;
};

inline core::json::JsonValue object_of(std::string_view json) {
  core::Result<core::json::JsonValue> v = core::json::parse(json);
  return v.ok() ? std::move(v).value() : core::json::JsonValue();
}

inline bool reply_ok(const core::json::JsonValue& reply) {
  const core::json::JsonValue* ok = reply.find("ok");
  return ok != nullptr && ok->is_bool() && ok->as_bool();
}

inline std::string reply_error(const core::json::JsonValue& reply) {
  const core::json::JsonValue* e = reply.find("error");
  return e != nullptr && e->is_string() ? e->as_string() : std::string();
}

}  // namespace tabloom::gui::test
