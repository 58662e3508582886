// The Comments pane: every comment of the active sheet, shown while the engine shows comments.
#pragma once

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;

const ViewRow& comments_pane_view();

}  // namespace tabloom::gui
