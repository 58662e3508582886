// What the title bar and the ribbon read and change as they are drawn and
// pressed, and the one interface they call the program through. The
// application hands these over (`ribbon_parts_of` in app/); a test can
// hand its own.
#pragma once

#include <string_view>

#include "gui/actions/internal/actions.h"

namespace tabloom::gui {

namespace page_layout {
struct PageLayoutState;
}  // namespace page_layout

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

// What the action table's queries read now (the theme and the commands run
// change as controls are pressed).
ActionScene ribbon_scene(const RibbonParts& parts);

// Carries out a control's action as a click on it would: a command through
// the reporting executor with the program's steps around a ribbon gesture
// (copy, cut and paste through the clipboard paths; Borders, Fill Color and
// Font Color with their remembered choices) and the table or selected object
// it acts on, a dialog or pane, a drop-down asked open, a tab chosen, or a
// grid action. `AppCommands::run_ribbon_action` comes here.
void run_ribbon_action(const RibbonParts& parts, std::string_view action_id);

}  // namespace tabloom::gui
