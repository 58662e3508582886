// Drawing the File view with the toolkit: the navigation column, the page
// area and each page's body over the state of gui/chrome/file_view/.
// Included only by the shell's sources.
#pragma once

#include <optional>

#include "gui/chrome/file_view/internal/file_view.h"

namespace tabloom::gui {

struct DialogState;
struct DisplayState;
class PrintPanel;
struct UiState;
struct WindowRequests;
struct WorkbookSession;

// What the File view draws and changes beside its own context: the
// interface state, the window, the print panel of the Print page, the
// session's AutoSave switch of the Options page, and the open dialog (the
// view takes no input while one or a message lies over it).
struct FileViewDrawParts {
  FileViewContext context;
  const UiState& ui_state;
  WindowRequests& window;
  const DisplayState& display;
  double now_ms = 0;
  bool dark = false;
  const std::optional<DialogState>& dialog;
  PrintPanel& print_panel;
  WorkbookSession& session;
};

// Draws the File view over the whole window while it is open; nothing otherwise.
void draw_file_view(FileViewDrawParts parts);

}  // namespace tabloom::gui
