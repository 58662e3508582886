// What the interface does around an engine command, one table keyed by
// command id: steps that take a gesture's place (a copy that fills the
// system clipboard, Print opening the Print page), steps before any run (an
// open cell edit committed before Close, the scroll positions stored before a
// save), parameters a surface adds (the ribbon's remembered border), and what
// is kept of a result (the circles of Circle Invalid Data, the chart just
// inserted, the text a copy left on the clipboard).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/json.h"

namespace tabloom::gui {

class GuiApp;

// Where a user's gesture came from; hooks name the surfaces they serve.
enum class ActionSurface : std::uint8_t {
  Ribbon = 1,     // a ribbon control, or a keytip that does what its control does
  Keytip = 2,     // a keytip sequence naming a command
  Menu = 4,       // an entry of the cell's menu
  Keyboard = 8,   // the worksheet's shortcut map
  Reported = 16,  // any caller that has a failure told to the user
};
inline constexpr std::uint8_t kGestureSurfaces = 1 | 2 | 4 | 8;

enum class HookStage : std::uint8_t {
  // Runs in place of the gesture before anything else; returns true when it
  // did (false: the gesture goes on).
  Instead,
  // Completes the parameters before the command runs.
  Prepare,
  // Before every run, from any caller, ahead of the engine: may answer in
  // the command's place (its answer is then the command's result).
  Guard,
  // Runs the command in its own way once the parameters are complete;
  // returns true when it did (false: the command runs as asked).
  Run,
  // After the command ran from a surface, whether or not it succeeded
  // (`result` is null after a failure).
  AfterGesture,
  // After every successful run, from any caller, before or after the
  // requests the command left for the host are carried out.
  BeforeHostRequests,
  AfterHostRequests,
  // After a successful run through the router's run_action (the gestures
  // that run a command their own way do their own keeping).
  AfterAction,
};

struct CommandHook {
  std::string_view command;
  HookStage stage = HookStage::Instead;
  std::uint8_t surfaces = 0;  // all but the host-request stages: the surfaces served
  bool (*instead)(GuiApp& app, std::string_view command, core::json::JsonValue& params) = nullptr;
  void (*prepare)(GuiApp& app, core::json::JsonValue& params) = nullptr;
  void (*after)(GuiApp& app, const core::json::JsonValue* result) = nullptr;
  std::optional<core::json::JsonValue> (*guard)(GuiApp& app) = nullptr;
};

std::span<const CommandHook> command_hooks();

// The hooks of one stage for `command` from `surface`; Instead and Run
// stop at the first that took the command.
bool run_instead_hooks(GuiApp& app, std::string_view command, HookStage stage, core::json::JsonValue& params,
                       ActionSurface surface);
void run_prepare_hooks(GuiApp& app, std::string_view command, core::json::JsonValue& params,
                       ActionSurface surface);
void run_after_hooks(GuiApp& app, std::string_view command, HookStage stage,
                     const core::json::JsonValue* result, ActionSurface surface = ActionSurface::Reported);
// The Guard hooks for `command` in table order; the first answer stops the run.
std::optional<core::json::JsonValue> run_guard_hooks(GuiApp& app, std::string_view command);

}  // namespace tabloom::gui
