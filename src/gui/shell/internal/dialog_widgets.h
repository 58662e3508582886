// Small toolkit helpers the dialog bodies share: a text box over a
// dialog value, translated texts, the strong label.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "gui/internal/events.h"

namespace tabloom::gui {

class GuiApp;

// The interface's text for an English text.
std::string tr(const GuiApp& app, std::string_view english);
// A value shown as text: a text as it is, null as "", anything else as JSON.
std::string value_as_text(const core::json::JsonValue* v);
// A text box over `text`; true when it changed. Multi-line boxes take Enter
// as a line break.
bool edit_text(const char* id, std::string& text, float width, bool multiline = false, bool masked = false,
               const char* hint = nullptr);
void strong_text(std::string_view text);
// A key of the program's own (the toolkit is fed them by index) pressed this
// frame, repeats not counted.
bool key_pressed(Key key);

}  // namespace tabloom::gui
