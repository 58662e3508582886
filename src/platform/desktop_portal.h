// The desktop portal's file chooser (org.freedesktop.portal.FileChooser on
// the session bus), the dialog of sandboxed and ordinary desktops alike.
#pragma once

#include <optional>
#include <string>

#include "platform/file_dialog.h"

namespace tabloom::platform {

// Whether the session bus (DBUS_SESSION_BUS_ADDRESS; none is ever started)
// has the portal running or can start it.
bool desktop_portal_available();

struct PortalAnswer {
  bool reached = false;  // the portal answered, whether with a file or not
  std::optional<std::string> path;
};

// Asks the portal and waits for the person's answer: the chosen local path,
// none when cancelled or when the choice is not a local file; `reached` is
// false when the portal could not be asked or could not show a chooser (then
// another dialog may be tried).
PortalAnswer run_portal_file_dialog(const FileDialogRequest& request);

}  // namespace tabloom::platform
