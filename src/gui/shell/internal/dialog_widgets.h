// Small toolkit helpers the dialog bodies share: a text box over a
// dialog value, the strong label. Texts are drawn through ui_text.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "gui/internal/events.h"
#include "gui/shell/internal/ui_text.h"

namespace tabloom::gui {

// A value shown as text: a text as it is, null as "", anything else as JSON.
std::string value_as_text(const core::json::JsonValue* v);
// A text box over `text`; true when it changed. Multi-line boxes take Enter
// as a line break. The hint shows while the box is empty.
bool edit_text(const char* id, std::string& text, float width, bool multiline = false, bool masked = false,
               const ui::ShownText* hint = nullptr);
void strong_text(const ui::ShownText& text);
// A key of the program's own (the toolkit is fed them by index) pressed this
// frame, repeats not counted.
bool key_pressed(Key key);

}  // namespace tabloom::gui
