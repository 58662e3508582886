// The desktop chooser's request in the interface language.
#include "gui/state/internal/chooser_words.h"

#include <string>
#include <utility>

#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"

namespace tabloom::gui {

// Translates the title and each filter's label in a request taken by value and returned, with the
// frame variant supplying the current language.
platform::FileDialogRequest chooser_request_in(platform::FileDialogRequest request, i18n::Language language) {
  request.title = std::string(i18n::translate(language, request.title));
  for (platform::FileDialogFilter& f : request.filters) f.label = std::string(i18n::translate(language, f.label));
  return request;
}

platform::FileDialogRequest chooser_request_in_frame_language(platform::FileDialogRequest request) {
  // The language is looked up on each call, not fixed when the function is installed as a hook.
  return chooser_request_in(std::move(request), i18n::frame_language());
}

}  // namespace tabloom::gui
