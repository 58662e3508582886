// The accessible nodes of each drawn frame, built from what the frame drew:
// the grid's cells and headers, the sheet tabs, the ribbon, the File view,
// the grid's popups and tips, the side panes and the open dialog; the
// announcements; and the readers' requests carried out. Each step takes the
// parts it reads; the application hands them over (accessible_scene_of in
// app.h).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "gui/actions/internal/actions.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/internal/accessibility_layer.h"
#include "gui/internal/events.h"
#include "platform/accessibility.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct DialogState;
struct DisplayState;
struct EditSession;
struct FileViewHost;
struct PaneHost;
struct RibbonState;
struct SheetTabsState;
struct SheetViewRequests;
struct UiState;
struct UserMessages;
namespace grid {
struct GridState;
}  // namespace grid

// What the frame's nodes are read from: the parts the last frame drew, and
// the grid's and popups' views over them (none before the grid exists).
struct AccessibleScene {
  const engine::Engine& engine;
  const UiState& ui_state;
  const DisplayState& display;
  const grid::GridState* grid = nullptr;
  const EditSession& editing;
  const std::optional<DialogState>& dialog;
  const UserMessages& messages;
  const RibbonState& ribbon;
  const SheetTabsState& sheet_tabs;
  const FileViewHost& file_host;
  const PaneHost& panes;
  const SheetViewRequests& sheet_view;
  // The ribbon's check boxes' checked states are read from this.
  ActionScene actions;
  // The grid holds the keyboard: nothing else has it.
  bool grid_has_keyboard = false;
  std::optional<grid::popups::PopupScene> popups;
};

// What a reader's request acts through: the selection's command, or a click
// queued as the input of the next frames at a node's middle.
struct AccessRequestParts {
  AppCommands& commands;
  const engine::Engine& engine;
  bool has_grid = false;
  std::pair<float, float> window_size;
  std::deque<InputBatch>& injected_input;
  AccessibilityLayer& layer;
};

// How the bridge wakes the window when a reader asks a node to act; set
// before the first frame.
void set_accessibility_wake(AccessibilityLayer& layer, std::function<void()> wake);

// Says a text to assistive technology with the next frame.
void announce(AccessibilityLayer& layer, std::string text);

// The nodes of the window as the last frame drew it.
platform::AccessibleFrame build_accessible_frame(const AccessibleScene& scene);

// What a reader asked of a node of `frame`: a click at its middle, or the
// sheet's rows and columns selected through its table.
void act_on_accessible_request(const AccessRequestParts& parts, const platform::AccessibleFrame& frame,
                               const platform::AccessRequest& request);

// After each drawn frame: notices, sheet changes and messages become
// announcements, and the frame goes to the bridge (started at the first
// frame when a bus is named), whose readers' requests then act. `window_x`,
// `window_y`: the window's place on the screen; `active`: it has the
// keyboard. True while the bridge runs (a desktop reader may listen).
bool publish_accessibility(const AccessibleScene& scene, const AccessRequestParts& parts, float window_x,
                           float window_y, bool active);

// The control channel's report: the bridge's status, the nodes outside the
// sheet view (whose own report lists its cells and headers) and the recent
// announcements. `layer` is none before the first drawn frame.
core::json::JsonValue accessibility_report(const AccessibilityLayer* layer, const AccessibleScene& scene);

}  // namespace tabloom::gui
