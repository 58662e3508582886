// Opening a link in the desktop's browser or mail program.
#pragma once

#include <string>
#include <string_view>

namespace tabloom::gui {

// Only http, https and mailto links (letter case ignored) are opened.
bool link_may_be_opened(const std::string& link);
// The link in double quotes, quotes, backslashes and control characters
// escaped with backslashes, for the log.
std::string quoted_link(std::string_view link);
// `xdg-open` with the link as its one argument, never through a shell;
// a failure is logged.
void open_link_with_desktop(const std::string& link);

}  // namespace tabloom::gui
