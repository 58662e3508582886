// The side panes at the right of the grid: the PivotTable Fields pane while
// the active cell is in a PivotTable, and the one task pane, each with a
// title row, a Close button (the PivotTable pane's hides it until the active
// cell leaves that PivotTable), a scrolling body and a resize grip. Included
// only by the shell's sources.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "gui/i18n/shown_text.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/rect.h"
#include "gui/state/internal/pane_host.h"

namespace tabloom::gui {

struct PaneParts;

// Draws the panes that show this frame at the right edge of `area` and
// returns what is left of it for the grid; their bodies get `parts`.
Rect show_side_panes(const PaneParts& parts, Rect area, bool dark);

// A pane's note in the dimmed text colour ("No comments on this sheet yet...").
void pane_label(const i18n::ShownText& text);
// A value of an engine reply as a pane shows it: text as it is, else its JSON.
std::string pane_value_text(const core::json::JsonValue& v);
// Names the toolkit's last item for the control channel and accessibility.
void note_pane_control(PaneHost& panes, std::string name, std::string_view label);
// The last refused pane command's message, in red.
void pane_error_line(const PaneHost& panes, bool dark);
// Runs a pane's command; a refusal is kept as the pane's error (and typed
// texts stay where they are), success clears it.
bool run_pane_command(PaneHost& panes, AppCommands& commands, std::string_view command, core::json::JsonValue params);

}  // namespace tabloom::gui
