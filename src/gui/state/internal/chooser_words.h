// The words the desktop's file chooser (the portal's, zenity's, kdialog's)
// is asked with: the title and file-type names of a request in the
// interface language.
#pragma once

#include "gui/i18n/language.h"
#include "platform/file_dialog.h"

namespace tabloom::gui {

// The request with its title and filter names translated into `language`;
// the patterns and the proposed name stay as they are.
platform::FileDialogRequest chooser_request_in(platform::FileDialogRequest request, i18n::Language language);
// The same in the language of the frame being drawn.
platform::FileDialogRequest chooser_request_in_frame_language(platform::FileDialogRequest request);

}  // namespace tabloom::gui
