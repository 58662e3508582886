// The desktop services handed to the application object at start-up; an
// empty member makes its feature fall back or do nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/result.h"

namespace tabloom::gui {

struct HostServices {
  // HTML and plain text put on the system clipboard together.
  std::function<core::Status(const std::string& html, const std::string& text)> set_clipboard_html;
  std::function<std::optional<std::string>()> read_clipboard_html;
  std::function<std::optional<std::string>()> read_clipboard_plain;
  // The toolkit's plain-text clipboard output.
  std::function<void(const std::string& text)> set_clipboard_plain;
  std::function<void(const std::string& link)> open_link;
};

}  // namespace tabloom::gui
