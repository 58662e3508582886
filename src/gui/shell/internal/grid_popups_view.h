// Drawing the grid's popups (menus, the validation list, its button and
// the input message) over the window; their rows and rules are the grid's.
#pragma once

namespace tabloom::gui {
class GuiApp;

void draw_grid_popups(GuiApp& app);
// The Quick Analysis button at the selection's corner and its popup.
void draw_quick_analysis(GuiApp& app);

}  // namespace tabloom::gui
