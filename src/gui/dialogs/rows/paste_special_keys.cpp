// Paste Special's accelerators.
#include "gui/dialogs/rows/internal/paste_special_keys.h"

#include <algorithm>

namespace tabloom::gui {

namespace {

// The null character marks a key that is no accelerator; both passes of
// `paste_special_accelerators` test for it.
char accelerator_letter(Key key) {
  switch (key) {
    case Key::C: return 'c';
    case Key::E: return 'e';
    case Key::F: return 'f';
    case Key::T: return 't';
    case Key::V: return 'v';
    default: return '\0';
  }
}

}  // namespace

bool apply_paste_special_key(DialogState& dialog, char letter, bool repeat) {
  const char c = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  const char* what = c == 'f' ? "formulas" : c == 'v' ? "values" : c == 't' ? "formats" : c == 'c' ? "comments" : nullptr;
  if (what == nullptr && c != 'e') return false;
  // Without this, holding E would flip Transpose again at each auto-repeat.
  if (repeat) return true;
  if (what != nullptr) {
    dialog.values.set("what", what);
  } else {
    const core::json::JsonValue* t = dialog.values.find("transpose");
    // A missing or non-boolean value counts as off, so the first press turns Transpose on.
    dialog.values.set("transpose", !(t != nullptr && t->is_bool() && t->as_bool()));
  }
  return true;
}

void paste_special_accelerators(DialogState& dialog, InputBatch& events, const AcceleratorContext& context) {
  std::string local;
  std::string& down = context.held != nullptr ? *context.held : local;
  // Letters typed into a text field must reach it, so the batch is left whole.
  if (context.text_input) return;
  bool altgr = context.altgr_held;
  // The whole batch is scanned before any letter is judged, so a right-hand Alt event counts even
  // when it comes after the letter.
  for (const InputEvent& e : events) altgr = altgr || (e.kind == InputEvent::Kind::Key && e.key == Key::AltRight);
  auto qualifies = [&](const Modifiers& m) {
    if (m.ctrl || m.command || m.mac_cmd) return false;
    return !m.alt || (!context.on_mac && !altgr);
  };
  std::string used;
  for (const InputEvent& e : events) {
    if (e.kind != InputEvent::Kind::Key) continue;
    const char letter = accelerator_letter(e.key);
    if (letter == '\0' || !qualifies(e.modifiers)) continue;
    if (!e.pressed) {
      // A release forgets the letter, so its next press acts again instead of passing for a
      // repeat.
      std::erase(down, letter);
      continue;
    }
    const bool repeat = down.find(letter) != std::string::npos;
    if (!repeat) down += letter;
    if (used.find(letter) == std::string::npos) used += letter;
    (void)apply_paste_special_key(dialog, letter, repeat);
  }
  // Removal waits until `used` is complete, since a text event is matched by letter, not by its
  // place in the batch. Shift+F yields the text "F", which is lower-cased here and dropped along
  // with its key events.
  std::erase_if(events, [&](const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) return accelerator_letter(e.key) != '\0' && qualifies(e.modifiers);
    if (e.kind != InputEvent::Kind::Text || e.text.size() != 1) return false;
    const char c = e.text[0] >= 'A' && e.text[0] <= 'Z' ? static_cast<char>(e.text[0] - 'A' + 'a') : e.text[0];
    return used.find(c) != std::string::npos;
  });
}

}  // namespace tabloom::gui
