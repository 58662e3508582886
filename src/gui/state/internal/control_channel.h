// The control channel's side in the interface: its request queue, the
// confinement of what its requests may do, and the input it injects.
#pragma once

#include <deque>
#include <memory>

#include "engine/automation.h"
#include "gui/internal/events.h"

namespace tabloom::gui {

class ControlQueue;

// The control channel (absent without a port) and the input it injects.
struct ControlChannelState {
  std::shared_ptr<ControlQueue> requests;
  // The confinement of what control requests may do (commands, files read
  // and written); installed on the engine only while a request is served,
  // so the user's own actions in the window are not confined.
  engine::AutomationPolicyRef policy;
  std::deque<InputBatch> injected_input;
  // The first batch of `injected_input` is the input of a frame that drew
  // nothing: it comes before the window's events of the next frame.
  bool held_back_input = false;
  // An injected batch was taken into this frame's input and is handled only
  // after the requests of this frame are served: a report made now must not
  // say that nothing is pending.
  bool injected_batch_in_frame = false;
};

}  // namespace tabloom::gui
