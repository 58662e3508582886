// How a dialog body of its own gives way to a short program window (a large
// interface scale): a list or a report that would make the window scroll
// shortens to the room the window leaves it and scrolls inside itself, so
// the window keeps everything after it in sight.
#pragma once

namespace tabloom::gui {

struct DisplayState;

// The height from where the cursor stands down to the bottom of the dialog's
// window grown as tall as the program's window lets it, less `below` pixels
// kept for what the body draws after the part (a row of buttons).
float room_below_cursor(const DisplayState& display, float below = 0.0f);

// The height of a part that is `natural` pixels high where the window has
// room for it: no more than the room below the cursor leaves with `below`
// kept under it, and never under `least` (nor over `natural`).
float part_height_in_room(const DisplayState& display, float natural, float least, float below = 0.0f);

}  // namespace tabloom::gui
