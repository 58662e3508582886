// The task pane the user opened and the panes' cached queries, controls,
// drafts and last refusal.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/internal/rect.h"

namespace tabloom::gui {

// One cached engine query of a side pane.
struct PaneQuery {
  bool asked = false;
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  // A change of window state (a watch removed) installs a new snapshot
  // under the same revision.
  const void* snapshot = nullptr;
  core::json::JsonValue result;
};

// A side pane's control as the last frame placed it, named for the control
// channel and the accessibility layer.
struct PaneControl {
  std::string name;
  std::string label;
  Rect rect;
};

// The task pane the user opened ("formatChart", "comments", "watch",
// "selection") and the panes' queries, controls, drafts and last refusal.
struct PaneHost {
  std::optional<std::string> open_pane;
  // Comments were shown when the panes were last decided: Show Comments
  // turning them on since then replaces the pane that is open.
  bool comments_shown = false;
  std::map<std::string, PaneQuery> pane_queries;
  std::vector<PaneControl> pane_controls;
  // The texts typed into the panes (reply drafts, Format Chart's fields)
  // kept across frames and across a refused command, and the last
  // refusal's message.
  std::map<std::string, std::string> pane_drafts;
  std::optional<std::string> pane_error;
  // The draft field that asks for the keyboard when it is next drawn, after
  // Enter or a click on its card's buttons, so that typing goes on in the
  // pane, not the grid.
  std::optional<std::string> keep_keyboard;
  // A pane field is on its way to the keyboard (it takes it a frame or two
  // after asking): what is typed in the next frame waits a frame for it.
  bool keyboard_moves = false;
};

}  // namespace tabloom::gui
