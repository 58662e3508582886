// Paste Special's accelerators.
#include "gui/dialogs/rows/internal/paste_special_keys.h"

namespace tabloom::gui {

bool apply_paste_special_key(DialogState& dialog, char letter, bool repeat) {
  const char c = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  const char* what = c == 'f' ? "formulas" : c == 'v' ? "values" : c == 't' ? "formats" : c == 'c' ? "comments" : nullptr;
  if (what == nullptr && c != 'e') return false;
  if (repeat) return true;
  if (what != nullptr) {
    dialog.values.set("what", what);
  } else {
    const core::json::JsonValue* t = dialog.values.find("transpose");
    dialog.values.set("transpose", !(t != nullptr && t->is_bool() && t->as_bool()));
  }
  return true;
}

}  // namespace tabloom::gui
