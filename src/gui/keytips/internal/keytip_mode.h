// Keytip mode: Alt pressed and released alone turns it on, typed letters and
// digits walk the keytip table, and a complete sequence becomes an action
// for the frame. Pure over the frame's events, so tests drive it directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/internal/events.h"

namespace tabloom::gui {

// One action of the frame from keytips (or the keyboard), in the order the
// router handles the kinds.
struct QueuedKeyAction {
  enum class Kind : std::uint8_t { RibbonTab, Command, Dialog, CatalogCommand, Picker };
  Kind kind = Kind::Command;
  std::string target;  // the tab caption, command id, dialog id or ribbon control id
  bool operator==(const QueuedKeyAction&) const = default;
};

struct KeytipMode {
  bool active = false;
  std::string typed;         // the sequence typed so far, upper case
  bool alt_pressed = false;  // an Alt key is down and no other key came since
};

// Takes the frame's keyboard input that keytip mode owns out of `events` and
// returns the actions it completed. `may_act`: nothing else holds the
// keyboard this frame; when false the mode ends and takes nothing.
std::vector<QueuedKeyAction> keytip_mode_input(KeytipMode& mode, InputBatch& events, bool may_act);

}  // namespace tabloom::gui
