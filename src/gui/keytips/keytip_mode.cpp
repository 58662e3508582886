// Keytip mode over the frame's events: turning it on and off with Alt, the
// typed sequence, and the actions of complete sequences.
#include "gui/keytips/internal/keytip_mode.h"

#include "gui/keytips/internal/keytips.h"

namespace tabloom::gui {

namespace {

bool is_alt_key(Key k) { return k == Key::AltLeft || k == Key::AltRight; }

void leave_keytip_mode(KeytipMode& mode) {
  mode.active = false;
  mode.typed.clear();
}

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

// One typed character: the sequence grows only when the table knows the
// longer sequence; a complete one queues its action.
void type_keytip_char(KeytipMode& mode, char c, std::vector<QueuedKeyAction>& out) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (!letter_or_digit) return;
  const std::string candidate = mode.typed + c;
  const std::optional<KeytipTarget> target = keytip_target(candidate);
  const bool continues = keytip_continues(candidate);
  if (!target && !continues) return;  // a key that leads nowhere is ignored
  mode.typed = candidate;
  if (!target) return;
  if (std::optional<QueuedKeyAction::Kind> kind = keytip_action_kind(target->kind)) {
    out.push_back(QueuedKeyAction{*kind, std::string(target->target)});
  }
  // A tab's sequence goes on to its controls; any other target ends the mode.
  const bool keeps_going = target->kind == KeytipKind::Prefix || (target->kind == KeytipKind::Tab && continues);
  if (!keeps_going) leave_keytip_mode(mode);
}

}  // namespace

std::vector<QueuedKeyAction> keytip_mode_input(KeytipMode& mode, InputBatch& events, bool may_act) {
  std::vector<QueuedKeyAction> out;
  if (!may_act) {
    leave_keytip_mode(mode);
    mode.alt_pressed = false;
    return out;
  }
  InputBatch kept;
  kept.reserve(events.size());
  for (InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Key && is_alt_key(e.key)) {
      if (e.pressed) {
        mode.alt_pressed = !e.modifiers.ctrl && !e.modifiers.shift && !e.modifiers.command;
      } else if (mode.alt_pressed) {
        // Alt alone, pressed and released: the mode turns on, or off again.
        mode.alt_pressed = false;
        if (mode.active) {
          leave_keytip_mode(mode);
        } else {
          mode.active = true;
          mode.typed.clear();
        }
        continue;
      }
      kept.push_back(std::move(e));
      continue;
    }
    if (e.kind == InputEvent::Kind::Key && e.pressed) mode.alt_pressed = false;  // Alt+key is a shortcut
    // F10 alone turns the mode on, or off again, as Alt does.
    if (e.kind == InputEvent::Kind::Key && e.key == Key::F10 && !e.modifiers.shift && !e.modifiers.ctrl &&
        !e.modifiers.alt && !e.modifiers.command) {
      if (e.pressed) {
        if (mode.active) {
          leave_keytip_mode(mode);
        } else {
          mode.active = true;
          mode.typed.clear();
        }
      }
      continue;
    }
    if (!mode.active) {
      kept.push_back(std::move(e));
      continue;
    }
    if (e.kind == InputEvent::Kind::PointerButton) {
      leave_keytip_mode(mode);  // a click goes where it was aimed
      kept.push_back(std::move(e));
      continue;
    }
    if (e.kind == InputEvent::Kind::Key && e.pressed && e.key == Key::Escape) {
      // Escape steps back one key of the sequence at a time, then out of the mode.
      if (mode.typed.empty()) {
        leave_keytip_mode(mode);
      } else {
        mode.typed.pop_back();
      }
      continue;
    }
    if (e.kind == InputEvent::Kind::Text) {
      for (char c : e.text) {
        if (!mode.active) break;
        type_keytip_char(mode, c, out);
      }
      continue;
    }
    if (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::ImePreedit) continue;  // the mode's keys
    kept.push_back(std::move(e));
  }
  events = std::move(kept);
  return out;
}

}  // namespace tabloom::gui
