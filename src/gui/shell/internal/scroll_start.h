// Scroll areas start at their top each time their window opens: the
// toolkit keeps a scroll offset under a window's id for as long as the
// program runs, so a list closed half-way down would otherwise open again
// half-way down, its selection out of sight. Included only by the shell's
// sources.
#pragma once

#include <string_view>

namespace tabloom::gui {

// Before the window `name` begins on the frame it opens: it and every
// scroll area inside it (its child windows, at any depth) go back to their
// top-left. A window never drawn before starts there anyway.
void scroll_window_to_start(std::string_view name);
// The same when the window `name` was not drawn in the last frame (a
// pane opening), and nothing while it stays open, so that
// its scroll position holds frame to frame.
void scroll_window_to_start_on_opening(std::string_view name);

}  // namespace tabloom::gui
