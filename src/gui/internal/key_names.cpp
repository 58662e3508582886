// Key names of the control channel: the toolkit's own names, then this
// program's lower-case aliases.
#include <string>
#include <utility>

#include "core/unicode.h"
#include "gui/internal/events.h"

namespace tabloom::gui {

namespace {

// One accepted spelling and its key. Several rows may give the same key, so the tables serve only
// to go from name to key, not back.
struct KeyName {
  std::string_view name;
  Key key;
};

// Matched exactly, case included: "Down" is found here, but "down" only later among the aliases. A
// new spelling that must keep its case belongs here or in the next table.
constexpr KeyName kNames[] = {
    {"ArrowDown", Key::ArrowDown},
    {"Down", Key::ArrowDown},
    {"\u23F7", Key::ArrowDown},
    {"ArrowLeft", Key::ArrowLeft},
    {"Left", Key::ArrowLeft},
    {"\u23F4", Key::ArrowLeft},
    {"ArrowRight", Key::ArrowRight},
    {"Right", Key::ArrowRight},
    {"\u23F5", Key::ArrowRight},
    {"ArrowUp", Key::ArrowUp},
    {"Up", Key::ArrowUp},
    {"\u23F6", Key::ArrowUp},
    {"Escape", Key::Escape},
    {"Esc", Key::Escape},
    {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},
    {"Enter", Key::Enter},
    {"Return", Key::Enter},
    {"NumpadEnter", Key::Enter},
    {"Space", Key::Space},
    {" ", Key::Space},
    {"Insert", Key::Insert},
    {"Help", Key::Insert},
    {"Delete", Key::Delete},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"Copy", Key::Copy},
    {"Cut", Key::Cut},
    {"Paste", Key::Paste},
    {":", Key::Colon},
    {"Colon", Key::Colon},
    {",", Key::Comma},
    {"Comma", Key::Comma},
    {"NumpadComma", Key::Comma},
    {"\\", Key::Backslash},
    {"Backslash", Key::Backslash},
    {"/", Key::Slash},
    {"Slash", Key::Slash},
    {"NumpadDivide", Key::Slash},
    {"|", Key::Pipe},
    {"Pipe", Key::Pipe},
    {"?", Key::Questionmark},
    {"Questionmark", Key::Questionmark},
    {"!", Key::Exclamationmark},
    {"Exclamationmark", Key::Exclamationmark},
    {"[", Key::OpenBracket},
    {"OpenBracket", Key::OpenBracket},
    {"BracketLeft", Key::OpenBracket},
    {"]", Key::CloseBracket},
    {"CloseBracket", Key::CloseBracket},
    {"BracketRight", Key::CloseBracket},
    {"{", Key::OpenCurlyBracket},
    {"OpenCurlyBracket", Key::OpenCurlyBracket},
    {"}", Key::CloseCurlyBracket},
    {"CloseCurlyBracket", Key::CloseCurlyBracket},
    {"`", Key::Backtick},
    {"Backtick", Key::Backtick},
    {"Backquote", Key::Backtick},
    {"Grave", Key::Backtick},
    {"-", Key::Minus},
    {"\u2212", Key::Minus},
    {"Minus", Key::Minus},
    {"NumpadSubtract", Key::Minus},
    {".", Key::Period},
    {"Period", Key::Period},
    {"NumpadDecimal", Key::Period},
    {"+", Key::Plus},
    {"Plus", Key::Plus},
    {"NumpadAdd", Key::Plus},
    {"=", Key::Equals},
    {"Equal", Key::Equals},
    {"Equals", Key::Equals},
    {"NumpadEqual", Key::Equals},
    {";", Key::Semicolon},
    {"Semicolon", Key::Semicolon},
};

// Searched straight after kNames in the same exact way. No name stands in both tables, so the
// order of the two does not affect the result.
constexpr KeyName kOtherNames[] = {
    {"'", Key::Quote},
    {"Quote", Key::Quote},
    {"BrowserBack", Key::BrowserBack},
    {"ShiftLeft", Key::ShiftLeft},
    {"ShiftRight", Key::ShiftRight},
    {"ControlLeft", Key::ControlLeft},
    {"ControlRight", Key::ControlRight},
    {"AltLeft", Key::AltLeft},
    {"AltRight", Key::AltRight},
    {"SuperLeft", Key::SuperLeft},
    {"MetaLeft", Key::SuperLeft},
    {"OSLeft", Key::SuperLeft},
    {"SuperRight", Key::SuperRight},
    {"MetaRight", Key::SuperRight},
    {"OSRight", Key::SuperRight},
    {"IntlBackslash", Key::IntlBackslash},
};

// Compared with the lowered name, so each row must be in lower case or it could never match. This
// is what accepts "Del" or "PAGEUP" in any case.
constexpr KeyName kAliases[] = {
    {"enter", Key::Enter},
    {"return", Key::Enter},
    {"esc", Key::Escape},
    {"escape", Key::Escape},
    {"delete", Key::Delete},
    {"del", Key::Delete},
    {"backspace", Key::Backspace},
    {"left", Key::ArrowLeft},
    {"right", Key::ArrowRight},
    {"up", Key::ArrowUp},
    {"down", Key::ArrowDown},
    {"space", Key::Space},
    {"tab", Key::Tab},
    {"pageup", Key::PageUp},
    {"pagedown", Key::PageDown},
    {"home", Key::Home},
    {"end", Key::End},
    {"f2", function_key(2)},
    {"f4", function_key(4)},
};

// Relies on Key listing A to Z and Num0 to Num9 without gaps: 'c' - 'a' is 2, and two after Key::A
// is Key::C. It does not check the range; the callers test the character first.
Key offset_key(Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); }

// Letters, digits and function keys by pattern.
Key patterned_key(std::string_view name) {
  // A lone letter names its key in either case, so "c" and "C" are both Key::C, and Shift is not
  // implied by the capital. The "Key" form below takes a capital only.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return offset_key(Key::A, name[0] - 'a');
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return offset_key(Key::A, name[0] - 'A');
  if (name.size() == 4 && name.substr(0, 3) == "Key" && name[3] >= 'A' && name[3] <= 'Z') {
    return offset_key(Key::A, name[3] - 'A');
  }
  // The length test comes first, so that rest[0] is not read from an empty view and "Digit12" is
  // refused.
  auto digit_of = [](std::string_view rest) { return rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9'; };
  if (digit_of(name)) return offset_key(Key::Num0, name[0] - '0');
  // The prefix test also guards the second substr, which would throw on a name shorter than five
  // characters. "Digit7" leaves "7" and gives Num7.
  if (name.substr(0, 5) == "Digit" && digit_of(name.substr(5))) return offset_key(Key::Num0, name[5] - '0');
  if (name.substr(0, 6) == "Numpad" && digit_of(name.substr(6))) return offset_key(Key::Num0, name[6] - '0');
  // The length limit keeps the number to two digits, and the zero test refuses "F01". For "F12", n
  // goes from 1 to 1 * 10 + 2 = 12; "F36" parses but fails the range test below and ends as None.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name[1] != '0') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return Key::None;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 35) return function_key(n);
  }
  return Key::None;
}

}  // namespace

// Goes from the strictest match to the loosest: exact names, then patterns, then aliases in any
// case. "ESC" fails the first two steps and is found as "esc". None is the answer for an empty or
// unknown name.
Key parse_key_name(std::string_view name) {
  if (name.empty()) return Key::None;
  for (const KeyName& k : kNames) {
    if (k.name == name) return k.key;
  }
  for (const KeyName& k : kOtherNames) {
    if (k.name == name) return k.key;
  }
  // None here means only that no pattern fitted, so the search goes on; returning it at once would
  // lose the aliases.
  if (Key k = patterned_key(name); k != Key::None) return k;
  const std::string lower = core::to_lower_full(name);
  for (const KeyName& k : kAliases) {
    if (k.name == lower) return k.key;
  }
  // With the aliases "f2" and "f4", this is the last of the function keys taken in lower case.
  // "F9" was already matched by pattern, and "f5" gives None.
  if (lower == "f9") return function_key(9);
  return Key::None;
}

}  // namespace tabloom::gui
