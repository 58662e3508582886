// The File view and the side panes drawn over a test's application, with
// the parts the frame hands them.
#pragma once

#include "gui/app/internal/app.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/view_bodies.h"

namespace tabloom::gui::test {

inline void draw_file_view_of(GuiApp& app) {
  draw_file_view(FileViewDrawParts{FileViewContext{app, app.engine, app.editing, app.file_host, app.host, app.messages},
                                   app.ui_state, app.window, app.display, app.clock.frame_started_at,
                                   effective_dark(app), app.dialog, app.printing.print_panel, app.session});
}

inline Rect show_side_panes_of(GuiApp& app, Rect area, bool dark) {
  const DialogContext context = dialog_context_of(app);
  return show_side_panes(PaneParts{context, app.panes, app.objects, app.display}, area, dark);
}

}  // namespace tabloom::gui::test
