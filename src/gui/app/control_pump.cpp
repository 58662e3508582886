// Serving the queued control requests once per frame.
#include "engine/automation.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/control/control_server.h"
#include "gui/state/internal/screenshots.h"

namespace tabloom::gui {

// Runs every waiting control request to completion within the frame, then answers it at once or
// leaves its reply with the screenshot queue.
void GuiApp::control_pump(double now_ms) {
  if (!control.requests) return;
  // This copy keeps the queue alive through the loop even if a dispatched method resets
  // `control.requests`.
  std::shared_ptr<ControlQueue> queue = control.requests;
  while (std::optional<PendingControlRequest> request = queue->try_pop()) {
    if (control.policy) engine::install_automation_policy(engine, control.policy);
    // Set only around the dispatch, so commands run elsewhere in the frame don't count as
    // automation.
    engine.automation_session = true;
    ControlOutcome outcome = dispatch_control_method(*this, request->method, request->params);
    engine.automation_session = false;
    if (control.policy) engine::clear_automation_policy(engine);
    if (outcome.deferred_screenshot) {
      queue_screenshot(screenshots, request->reply, outcome.screenshot_path, now_ms);
    } else {
      // A method that defers no screenshot must have set `reply`.
      answer_control_request(request->reply, std::move(*outcome.reply));
    }
    window.repaint = true;
  }
  // Injected batches are consumed one per frame, so those left need another frame even when no
  // request came.
  if (!control.injected_input.empty()) window.repaint = true;
}

}  // namespace tabloom::gui
