// Keytip mode over the frame's events: turning it on and off with Alt or
// F10, the typed sequence, the actions of complete sequences, and the
// events the mode takes out of the input so the grid never sees them.
#include "gui/keytips/internal/keytip_mode.h"

#include <algorithm>
#include <optional>

#include "gui/keytips/internal/keytips.h"

namespace tabloom::gui {

namespace {

bool is_letter_or_digit_key(Key k) {
  return (k >= Key::A && k <= Key::Z) || (k >= Key::Num0 && k <= Key::Num9);
}

// Keys whose name is one character: letters, digits and the punctuation keys.
bool has_one_character_name(Key k) {
  return is_letter_or_digit_key(k) || (k >= Key::Colon && k <= Key::Quote);
}

// The keytip character of a key: its letter or digit whatever the layout
// types (a Cyrillic or Greek layout still walks the Latin sequences).
std::optional<char> keytip_char(Key k) {
  if (k >= Key::A && k <= Key::Z) return static_cast<char>('A' + (static_cast<int>(k) - static_cast<int>(Key::A)));
  if (k >= Key::Num0 && k <= Key::Num9)
    return static_cast<char>('0' + (static_cast<int>(k) - static_cast<int>(Key::Num0)));
  return std::nullopt;
}

bool is_held_modifier_key(Key k) {
  return k == Key::ControlLeft || k == Key::ControlRight || k == Key::AltLeft || k == Key::AltRight ||
         k == Key::SuperLeft || k == Key::SuperRight;
}

bool is_clipboard_key(Key k) { return k == Key::Copy || k == Key::Cut || k == Key::Paste; }

std::optional<QueuedKeyAction::Kind> keytip_action_kind(KeytipKind kind) {
  switch (kind) {
    case KeytipKind::Command:
      return QueuedKeyAction::Kind::Command;
    case KeytipKind::Dialog:
      return QueuedKeyAction::Kind::Dialog;
    case KeytipKind::CatalogCommand:
      return QueuedKeyAction::Kind::CatalogCommand;
    case KeytipKind::Picker:
      return QueuedKeyAction::Kind::Picker;
    case KeytipKind::Tab:
      return QueuedKeyAction::Kind::RibbonTab;
    case KeytipKind::Prefix:
      return std::nullopt;
  }
  return std::nullopt;
}

// One typed key of the sequence: it grows while the table knows a longer
// sequence; a tab's row switches the ribbon and goes on; any other target
// queues its action and ends the mode. A key that leads nowhere changes nothing.
void type_keytip_char(KeytipMode& mode, char c, std::vector<QueuedKeyAction>& out) {
  const std::string candidate = mode.typed + c;
  const std::optional<KeytipTarget> target = keytip_target(candidate);
  const bool continues = keytip_continues(candidate);
  if (!target) {
    if (continues) mode.typed = candidate;
    return;
  }
  switch (target->kind) {
    case KeytipKind::Prefix:
      mode.typed = candidate;
      return;
    case KeytipKind::Tab:
      out.push_back(QueuedKeyAction{QueuedKeyAction::Kind::RibbonTab, std::string(target->target)});
      if (continues) {
        mode.typed = candidate;
      } else {
        mode.active = false;
        mode.typed.clear();
      }
      return;
    default:
      break;
  }
  mode.active = false;  // finished: the flags and the used keys stay
  mode.typed.clear();
  if (std::optional<QueuedKeyAction::Kind> kind = keytip_action_kind(target->kind))
    out.push_back(QueuedKeyAction{*kind, std::string(target->target), std::string(target->action)});
}

bool is_consumed(const KeytipMode& mode, Key k) {
  return std::find(mode.consumed_keys.begin(), mode.consumed_keys.end(), k) != mode.consumed_keys.end();
}

void forget_consumed(KeytipMode& mode, Key k) { std::erase(mode.consumed_keys, k); }

// Whether the mode uses one key event (rules in order: the lone Alt tap,
// the Alt chord, the exits that leave the event in the input, releases of
// used keys, auto-repeat, F10, then the sequence itself).
bool keytip_key_used(KeytipMode& mode, const InputEvent& e, std::vector<QueuedKeyAction>& out) {
  const Modifiers& m = e.modifiers;
  const bool command = has_command_modifier(m);
  if (e.key == Key::AltLeft && !command && !m.shift) {
    mode.alt_down = e.pressed;
    if (e.pressed) {
      if (!e.repeat) mode.alt_tap = true;
      return true;
    }
    if (!mode.alt_tap) return false;
    mode.toggle();
    return true;
  }
  mode.alt_tap = false;
  const std::optional<char> c = keytip_char(e.key);
  bool chord = false;
  if (mode.alt_down && m.alt && !m.shift && !command && c) {
    const std::string candidate = mode.typed + *c;
    chord = keytip_target(candidate).has_value() || keytip_continues(candidate);
    if (chord && e.pressed && !mode.active) {
      mode.active = true;  // Alt held with a sequence's first key: on, and the key counts at once
      mode.typed.clear();
    }
  }
  const bool tracked_release = !e.pressed && is_consumed(mode, e.key);
  // Shortcuts (Ctrl+C, Alt+F4) and the modifier keys end the mode and still act.
  if (command || (m.alt && !chord && !tracked_release) || is_held_modifier_key(e.key) || is_clipboard_key(e.key)) {
    mode.exit();
    return false;
  }
  if (!e.pressed) {
    const bool used = is_consumed(mode, e.key);
    forget_consumed(mode, e.key);
    return used;
  }
  if (e.repeat && (mode.active || is_consumed(mode, e.key))) return true;
  if (e.key == Key::F10 && m == Modifiers{}) {
    mode.toggle();
    return true;
  }
  if (!mode.active) return false;
  if (e.key == Key::ShiftLeft || e.key == Key::ShiftRight) return false;
  if (e.key == Key::Escape) {
    // One key of the sequence back at a time, then out of the mode.
    if (mode.typed.empty()) {
      mode.active = false;
    } else {
      mode.typed.pop_back();
    }
  } else if (c) {
    type_keytip_char(mode, *c, out);
  }
  return true;
}

}  // namespace

void KeytipMode::toggle() {
  active = !active;
  typed.clear();
  alt_tap = false;
}

void KeytipMode::exit() {
  active = false;
  typed.clear();
  alt_tap = false;
  alt_down = false;
  consumed_keys.clear();
}

bool has_command_modifier(const Modifiers& m) { return m.ctrl || m.mac_cmd || m.command; }

std::vector<std::pair<std::size_t, std::size_t>> pair_text_with_keys(const InputBatch& events) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  auto qualifies = [&](std::size_t k) {
    const InputEvent& e = events[k];
    if (e.kind != InputEvent::Kind::Key || !e.pressed) return false;
    return has_one_character_name(e.key) || e.modifiers.alt || has_command_modifier(e.modifiers);
  };
  auto taken = [&](std::size_t k) {
    return std::any_of(pairs.begin(), pairs.end(), [k](const auto& p) { return p.first == k; });
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != InputEvent::Kind::Text) continue;
    if (i > 0 && qualifies(i - 1) && !taken(i - 1)) {
      pairs.emplace_back(i - 1, i);
    } else if (i + 1 < events.size() && qualifies(i + 1) && !taken(i + 1)) {
      pairs.emplace_back(i + 1, i);
    }
  }
  return pairs;
}

std::vector<QueuedKeyAction> keytip_mode_input(KeytipMode& mode, InputBatch& events, bool may_act) {
  std::vector<QueuedKeyAction> out;
  std::vector<bool> used(events.size(), false);
  if (!may_act) {
    // Something else has the keyboard: the mode ends, but the release of a
    // key it used is still its own.
    mode.active = false;
    mode.typed.clear();
    mode.alt_tap = false;
    mode.alt_down = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const InputEvent& e = events[i];
      if (e.kind != InputEvent::Kind::Key || e.pressed || !is_consumed(mode, e.key)) continue;
      used[i] = true;
      forget_consumed(mode, e.key);
    }
  } else {
    const std::vector<std::pair<std::size_t, std::size_t>> pairs = pair_text_with_keys(events);
    auto is_paired_text = [&](std::size_t i) {
      return std::any_of(pairs.begin(), pairs.end(), [i](const auto& p) { return p.second == i; });
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
      const InputEvent& e = events[i];
      switch (e.kind) {
        case InputEvent::Kind::Text:
          mode.alt_tap = false;
          used[i] = used[i] || (mode.active && !is_paired_text(i));  // typed text never reaches widgets
          break;
        case InputEvent::Kind::PointerButton:
          if (e.pressed) mode.exit();  // a click goes where it was aimed
          break;
        case InputEvent::Kind::Touch:
          if (e.touch == InputEvent::TouchPhase::Down) mode.exit();
          break;
        case InputEvent::Kind::Wheel:
        case InputEvent::Kind::ImePreedit:
          mode.exit();
          break;
        case InputEvent::Kind::PointerMoved:
          break;
        case InputEvent::Kind::Key: {
          if (!keytip_key_used(mode, e, out)) break;
          used[i] = true;
          for (const auto& [key_index, text_index] : pairs) {
            if (key_index == i) used[text_index] = true;
          }
          if (e.pressed && !is_consumed(mode, e.key)) mode.consumed_keys.push_back(e.key);
          break;
        }
      }
    }
  }
  InputBatch kept;
  kept.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!used[i]) kept.push_back(std::move(events[i]));
  }
  events = std::move(kept);
  return out;
}

}  // namespace tabloom::gui
