// The program's own input events, made from the window system's events and
// from the control channel's injection alike, so that tests drive the
// interface through exactly the path a user's typing takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabloom::gui {

enum class Key : std::uint8_t {
  None,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  Escape,
  Tab,
  Backspace,
  Enter,
  Space,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Copy,
  Cut,
  Paste,
  Colon,
  Comma,
  Backslash,
  Slash,
  Pipe,
  Questionmark,
  Exclamationmark,
  OpenBracket,
  CloseBracket,
  OpenCurlyBracket,
  CloseCurlyBracket,
  Backtick,
  Minus,
  Period,
  Plus,
  Equals,
  Semicolon,
  Quote,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  F25,
  F26,
  F27,
  F28,
  F29,
  F30,
  F31,
  F32,
  F33,
  F34,
  F35,
  BrowserBack,
  ShiftLeft,
  ShiftRight,
  ControlLeft,
  ControlRight,
  AltLeft,
  AltRight,
  SuperLeft,
  SuperRight,
  IntlBackslash,
};

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  bool command = false;
  bool operator==(const Modifiers&) const = default;
};

// Ctrl, Shift or Super pressed or released alone: what they modify acts,
// they do nothing of their own (keytip mode reads them first).
constexpr bool is_lone_modifier_key(Key k) {
  return k == Key::ShiftLeft || k == Key::ShiftRight || k == Key::ControlLeft || k == Key::ControlRight ||
         k == Key::SuperLeft || k == Key::SuperRight;
}

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };

struct InputEvent {
  // ImePreedit: the input method's composition as it stands (`text`; empty
  // when the composition ended without text). Its committed text arrives as Text.
  // Wheel: a wheel or trackpad scroll at (x, y) of (dx, dy) points
  // (positive dy: away from the user, scrolling up), or a pinch whose
  // `zoom` factor is not 1.
  // Touch: one finger (`finger`) going down (`pressed`), moving, or lifted,
  // at (x, y) in window points (`touch`).
  enum class Kind : std::uint8_t { Key, Text, PointerMoved, PointerButton, ImePreedit, Wheel, Touch };
  enum class TouchPhase : std::uint8_t { Down, Move, Up };
  Kind kind = Kind::Key;
  Key key = Key::None;
  bool pressed = false;
  bool repeat = false;  // a key press the keyboard's auto-repeat made
  Modifiers modifiers;
  std::string text;
  float x = 0;
  float y = 0;
  PointerButton button = PointerButton::Primary;
  float dx = 0;
  float dy = 0;
  float zoom = 1;
  // Key events: the key at the same place on a US layout, when the window
  // system reports it (shortcuts follow the key's place on any layout).
  std::optional<Key> physical;
  // ImePreedit: the characters [first, second) of `text` the input method
  // marks (the clause it converts); none marks the whole composition.
  std::optional<std::pair<std::size_t, std::size_t>> ime_range;
  TouchPhase touch = TouchPhase::Down;
  std::int64_t finger = 0;

  static InputEvent key_event(Key k, bool down, Modifiers m) {
    InputEvent e;
    e.kind = Kind::Key;
    e.key = k;
    e.pressed = down;
    e.modifiers = m;
    return e;
  }
  static InputEvent text_event(std::string t) {
    InputEvent e;
    e.kind = Kind::Text;
    e.text = std::move(t);
    return e;
  }
  static InputEvent preedit_event(std::string t) {
    InputEvent e;
    e.kind = Kind::ImePreedit;
    e.text = std::move(t);
    return e;
  }
  static InputEvent moved(float px, float py) {
    InputEvent e;
    e.kind = Kind::PointerMoved;
    e.x = px;
    e.y = py;
    return e;
  }
  static InputEvent wheel_event(float px, float py, float wheel_dx, float wheel_dy, Modifiers m, float factor = 1) {
    InputEvent e;
    e.kind = Kind::Wheel;
    e.x = px;
    e.y = py;
    e.dx = wheel_dx;
    e.dy = wheel_dy;
    e.zoom = factor;
    e.modifiers = m;
    return e;
  }
  static InputEvent touch_event(TouchPhase phase, std::int64_t finger_id, float px, float py) {
    InputEvent e;
    e.kind = Kind::Touch;
    e.touch = phase;
    e.finger = finger_id;
    e.pressed = phase == TouchPhase::Down;
    e.x = px;
    e.y = py;
    return e;
  }
  static InputEvent button_event(float px, float py, PointerButton b, bool down, Modifiers m) {
    InputEvent e;
    e.kind = Kind::PointerButton;
    e.x = px;
    e.y = py;
    e.button = b;
    e.pressed = down;
    e.modifiers = m;
    return e;
  }
};

// F1 to F35 by number.
constexpr Key function_key(int n) { return static_cast<Key>(static_cast<int>(Key::F1) + n - 1); }

using InputBatch = std::vector<InputEvent>;

// The key for a control-channel key name: the toolkit's names exactly,
// then this program's lower-case aliases ("enter", "esc", "f2" ...).
Key parse_key_name(std::string_view name);

}  // namespace tabloom::gui
