// The Comments pane: every comment of the active sheet, shown while the engine shows comments.
#pragma once

namespace tabloom::gui {

class GuiApp;
struct ViewRow;

const ViewRow& comments_pane_view();
// The pane's body, drawn by the shell inside the pane's frame.
void draw_comments_pane(GuiApp& app);

}  // namespace tabloom::gui
