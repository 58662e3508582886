// The pen editor inside the Draw tab's Pens menu.
#pragma once

namespace tabloom::gui {

class GuiApp;

// Below the built-in pens: the custom-pen choice, the brush's kind, colour
// and size, and the name field with Save as new, Update and Delete. Each
// choice is one command; the size is sent when its slider is let go.
void draw_pen_editor(GuiApp& app, float z);

}  // namespace tabloom::gui
