// The side panes at the right of the grid: the PivotTable Fields pane while
// the active cell is in a PivotTable, and the one task pane. Included only
// by the shell's sources.
#pragma once

#include "gui/i18n/shown_text.h"
#include "gui/internal/app.h"

namespace tabloom::gui {

// Draws the panes that show this frame at the right edge of `area` and
// returns what is left of it for the grid.
Rect show_side_panes(GuiApp& app, Rect area, bool dark);

// A pane's note in the dimmed text colour ("No comments on this sheet yet...").
void pane_label(const i18n::ShownText& text);
// A value of an engine reply as a pane shows it: text as it is, else its JSON.
std::string pane_value_text(const core::json::JsonValue& v);

}  // namespace tabloom::gui
