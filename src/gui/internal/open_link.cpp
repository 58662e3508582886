// Opening links through xdg-open.
#include "gui/internal/open_link.h"

#include "core/unicode.h"
#include "gui/internal/log.h"
#include "platform/environment.h"

namespace tabloom::gui {

// Checks a link's scheme and hands it to the desktop, logging a refusal or a failed start as a
// warning. The check compares only the start of the text, so a link with a leading space is
// refused.
bool link_may_be_opened(const std::string& link) {
  return core::starts_with_ascii_ci(link, "http://") || core::starts_with_ascii_ci(link, "https://") ||
         core::starts_with_ascii_ci(link, "mailto:");
}

std::string quoted_link(std::string_view link) {
  std::string out = "\"";
  for (char c : link) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u{";
      if (u >= 0x10) out += kHex[u >> 4];
      out += kHex[u & 15];
      out += '}';
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

void open_link_with_desktop(const std::string& link) {
  if (!link_may_be_opened(link)) {
    log_record(LogLevel::Warn, "tabloom",
               "refused to open " + quoted_link(link) + ": only http, https and mailto links are opened");
    return;
  }
  core::Status started = platform::start_detached({"xdg-open", link});
  // Covers only a failure to start.
  if (!started.ok()) log_record(LogLevel::Warn, "tabloom", "xdg-open " + link + ": " + started.error());
}

}  // namespace tabloom::gui
