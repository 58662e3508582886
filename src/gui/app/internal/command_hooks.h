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
#include "gui/internal/app_commands.h"

namespace tabloom::gui {

class GuiApp;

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
