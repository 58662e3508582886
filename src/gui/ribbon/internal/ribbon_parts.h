// What the title bar and the ribbon read and change as they are drawn and
// pressed, and the one interface they call the program through. The
// application hands these over (`ribbon_parts_of` in app/); a test can
// hand its own.
#pragma once

#include "gui/actions/internal/actions.h"

namespace tabloom::gui {

class AppCommands;
struct DisplayState;
struct FrameClock;
struct KeytipMode;
struct RibbonState;
struct SheetViewRequests;
struct UiState;
struct UserMessages;
struct WorkbookSession;

struct RibbonParts {
  AppCommands& commands;
  engine::Engine& engine;
  UiState& ui;
  RibbonState& ribbon;
  const KeytipMode& keytip_mode;
  // The actions' enabled and checked states, kept per snapshot.
  ActionStates& action_states;
  SheetViewRequests& sheet_view;
  UserMessages& messages;
  // The AutoSave switch of the title bar.
  WorkbookSession& session;
  // The desktop's dark setting (with the interface state's theme) and the
  // engine commands run so far, which the action table's queries read.
  const DisplayState& display;
  const FrameClock& clock;
  const page_layout::PageLayoutState* page_layout = nullptr;
  // Whether the strip shows the File tab.
  bool backstage_enabled = false;
};

}  // namespace tabloom::gui
