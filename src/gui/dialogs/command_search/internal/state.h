// Command search: the interface's actions that run a command or open a
// dialog, matched by label or id ignoring case, the first 40 in table order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct DialogContext;
struct DialogFrame;
struct UiAction;
struct ViewRow;

struct CommandMatch {
  const UiAction* action = nullptr;
  std::string text;      // label, menu path and shortcut, cut to 88 characters
  std::string shortcut;  // the action's chord as shortcut_text writes it ("Ctrl+A"); empty without one
};

// With an engine, commands its enabled predicate refuses are left out.
std::vector<CommandMatch> search_commands(std::string_view query, const engine::Engine* engine = nullptr);
void run_command_match(AppCommands& commands, const CommandMatch& match);
core::Status open_command_search(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);

}  // namespace tabloom::gui
