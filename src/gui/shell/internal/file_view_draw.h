// Drawing the File view with the toolkit: the navigation column, the page
// area and each page's body over the state of gui/chrome/file_view/.
// Included only by the shell's sources.
#pragma once

namespace tabloom::gui {

class GuiApp;

// Draws the File view over the whole window while it is open; nothing otherwise.
void draw_file_view(GuiApp& app);

}  // namespace tabloom::gui
