// The interface's own commands, which change the interface state and never
// reach the engine: each one's id, label and parameter synopsis, and whether
// `app.commands` lists it. What each one does is the application's
// (app/ui_commands.cpp); the action table, the ribbon and the command search
// read only these rows.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tabloom::gui {

struct InterfaceCommand {
  std::string_view id;
  std::string_view label;
  std::string_view params;
  bool listed = true;
};

// In listing order: the listed ones first.
std::span<const InterfaceCommand> interface_commands();
bool is_interface_command(std::string_view id);
// The label of an interface command; none for any other id.
std::optional<std::string_view> interface_command_label(std::string_view id);

}  // namespace tabloom::gui
