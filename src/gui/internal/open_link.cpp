// Opening links through xdg-open.
#include "gui/internal/open_link.h"

#include "core/unicode.h"
#include "gui/internal/log.h"
#include "platform/environment.h"

namespace tabloom::gui {

bool link_may_be_opened(const std::string& link) {
  return core::starts_with_ascii_ci(link, "http://") || core::starts_with_ascii_ci(link, "https://") ||
         core::starts_with_ascii_ci(link, "mailto:");
}

void open_link_with_desktop(const std::string& link) {
  if (!link_may_be_opened(link)) {
    log_record(LogLevel::Warn, "tabloom", "not opening a link that is not http, https or mailto");
    return;
  }
  core::Status started = platform::start_detached({"xdg-open", link});
  if (!started.ok()) log_record(LogLevel::Warn, "tabloom", "could not open the link: " + started.error());
}

}  // namespace tabloom::gui
