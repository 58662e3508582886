// The interface's own commands as data: each changes the interface state
// and never reaches the engine. Their ids, labels (which an action that
// runs one shows) and parameter synopses are here; what each does is the
// application's (`interface_command_runs`, app/internal/control_methods.h),
// a row of the same id in the same order.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tabloom::gui {

// One command: its id, label and parameter synopsis, and whether
// `app.commands` lists it.
struct InterfaceCommand {
  std::string_view id;
  std::string_view label;
  std::string_view params;
  bool listed = true;
};
// In listing order, the unlisted ones last.
std::span<const InterfaceCommand> interface_commands();
bool is_interface_command(std::string_view id);
// The label of an interface command; none for any other id.
std::optional<std::string_view> interface_command_label(std::string_view id);

}  // namespace tabloom::gui
