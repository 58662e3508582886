// Keytip mode: a lone tap of left Alt (or F10) turns it on, the letters and
// digits of key presses walk the keytip table, and a complete sequence
// becomes an action for the frame. Pure over the frame's events, so tests
// drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/internal/events.h"

namespace tabloom::gui {

// One action of the frame from keytips (or the keyboard), in the order the
// router handles the kinds.
struct QueuedKeyAction {
  enum class Kind : std::uint8_t { RibbonTab, Command, Dialog, CatalogCommand, Picker };
  Kind kind = Kind::Command;
  std::string target;  // the tab caption, command id, dialog id or ribbon control id
  std::string action{};  // an action of the table run with its own parameters; empty: the target
  bool operator==(const QueuedKeyAction&) const = default;
};

struct KeytipMode {
  bool active = false;
  std::string typed;       // the sequence typed so far, upper case; empty while off
  bool alt_tap = false;    // a press of left Alt that may still become a tap
  bool alt_down = false;   // left Alt is held
  // Keys whose presses the mode took: their releases are taken too, even
  // after the mode ended, so the last key of a sequence never reaches the grid.
  std::vector<Key> consumed_keys;

  // On with an empty sequence, or off; the pending tap is forgotten.
  void toggle();
  // Off, with nothing pending and no key remembered.
  void exit();
};

// Ctrl or the platform's command key (Alt and Shift do not count).
bool has_command_modifier(const Modifiers& m);

// Each text event paired with the key press that typed it, as (key index,
// text index): the event just before, else the one just after, when it is
// a press of a key with a one-character name or held with Alt or a command
// modifier, and no earlier text took it.
std::vector<std::pair<std::size_t, std::size_t>> pair_text_with_keys(const InputBatch& events);

// Takes the frame's keyboard input that keytip mode owns out of `events` and
// returns the actions it completed. `may_act`: nothing else holds the
// keyboard this frame; when false the mode ends and takes only the
// releases of keys it used.
std::vector<QueuedKeyAction> keytip_mode_input(KeytipMode& mode, InputBatch& events, bool may_act);

}  // namespace tabloom::gui
