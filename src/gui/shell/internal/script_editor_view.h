// The script section of the Macros dialog, drawn inside its body.
#pragma once

namespace tabloom::gui {

struct DialogFrame;

void draw_script_section(DialogFrame& frame);

}  // namespace tabloom::gui
