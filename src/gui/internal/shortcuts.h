// The keyboard shortcut map of the worksheet: a pure table from one key
// press to an action, and carrying the action out against the app.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gui/internal/events.h"

namespace tabloom::gui {

class GuiApp;

struct KeyAction {
  enum class Kind : std::uint8_t {
    Command,
    Dialog,
    InsertDate,
    InsertTime,
    CopyTextFromAbove,
    CopyValueFromAbove,
    ExtendToSheetStart,
    ExtendToLastCell,
    ExtendToRowStart,
    PageRight,
    PageLeft,
    EditActiveCell,
    OpenContextMenu,
    OpenDropDown,
    Zoom,
  };
  Kind kind = Kind::Command;
  std::string_view id;     // command id or dialog kind
  std::string_view args;   // JSON object text ("{}" when empty)
  std::int32_t delta = 0;  // Zoom: percentage points
  bool operator==(const KeyAction&) const = default;
};

// The action of a key press; none when the map does not claim it.
std::optional<KeyAction> shortcut_action(Key key, Modifiers modifiers, bool mac_layout);

// Carries the press's action out; false when the map does not claim the
// press (the grid's own keys then act). Actions of the grid itself (page
// moves, menus, drop-downs) are claimed but wait for the grid.
bool perform_key_action(GuiApp& app, Key key, Modifiers modifiers);

}  // namespace tabloom::gui
