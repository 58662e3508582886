// What a view's opener, its OK and Cancel and a dialog's own actions work
// with: the workbooks, the one dialog slot, what the program tells the user,
// the sheet view's requests and the program's calls, with the parts several
// dialogs read or change beside them (the interface's settings, the
// desktop's services, the open cell edit). The context names parts the
// application owns and owns none itself: passed by const reference, the
// parts it names stay writable, as the elements of a span do.
#pragma once

#include <optional>

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct DialogState;
struct EditSession;
struct HostServices;
struct SheetViewRequests;
struct UiState;
struct UserMessages;

struct DialogContext {
  engine::Engine& engine;
  std::optional<DialogState>& dialog;
  UserMessages& messages;
  SheetViewRequests& sheet_view;
  AppCommands& commands;
  const UiState& ui_state;
  HostServices& host;
  EditSession& editing;
};

}  // namespace tabloom::gui
