// The keyboard shortcut maps of the worksheet and of the ribbon, views of
// the action table from one key press to an action, and carrying the
// action out through the program's calls and the parts it changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/region.h"
#include "core/result.h"
#include "gui/actions/internal/actions.h"
#include "gui/internal/events.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine
namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model
namespace tabloom::gui {

class AppCommands;
struct SheetViewRequests;
struct UiState;
struct UserMessages;

// What a shortcut's action runs through and changes: the program's calls,
// the engine (the selection, the workbook's scripts), the sheet view's
// requests (scroll, menus to open), the interface state and the notices.
struct ShortcutParts {
  AppCommands& commands;
  engine::Engine& engine;
  SheetViewRequests& sheet_view;
  const UiState& ui_state;
  UserMessages& messages;
};

// The action of a key press; none when the map does not claim it. The
// physical key (the key at the same place on a US layout) decides for every
// key but the arrows and the navigation keys, so letter and punctuation
// shortcuts work on any layout.
std::optional<KeyAction> shortcut_action(Key key, std::optional<Key> physical, Modifiers modifiers,
                                         bool mac_layout);
inline std::optional<KeyAction> shortcut_action(Key key, Modifiers modifiers, bool mac_layout) {
  return shortcut_action(key, std::nullopt, modifiers, mac_layout);
}

// The ribbon's shortcut for a press with the command modifier; none when
// its map does not claim it. Only Shift changes the result.
std::optional<KeyAction> ribbon_shortcut_action(Key key, Modifiers modifiers, bool mac_layout);

// The program runs with the Mac keyboard layout's shortcuts.
bool mac_keyboard_layout();

// The text Ctrl+; or Ctrl+Shift+; types: today's date or the time now from
// a local-time serial, in the regional format; the clock's failure as
// "The date and time could not be read: ...", with nothing to type.
core::Result<std::string> stamp_text(const model::Workbook& workbook, core::Region region, bool date,
                                     const core::Result<double>& local_serial);

// Carries the press's action out; false when the map does not claim the
// press (the grid's own keys then act). A workbook script whose shortcut is
// Ctrl+Shift and the letter is offered the press first. `text_this_frame`:
// the frame's input holds typed text, so Ctrl+Alt with it is AltGr typing.
bool perform_key_action(const ShortcutParts& parts, Key key, Modifiers modifiers, std::optional<Key> physical = std::nullopt,
                        bool text_this_frame = false);

// Carries out the ribbon's shortcut for a press that nothing before it
// took; false when its map does not claim the press.
bool perform_ribbon_shortcut(const ShortcutParts& parts, Key key, Modifiers modifiers);

// Carries out one action of a shortcut map: commands with failures shown,
// dialogs opened, and the grid's own moves; `modifiers` are the press's.
void carry_out_key_action(const ShortcutParts& parts, const KeyAction& action, const Modifiers& modifiers);

}  // namespace tabloom::gui
