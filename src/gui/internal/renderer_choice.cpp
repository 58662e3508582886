// The choice of the window's OpenGL back end and its one fallback.
#include "gui/internal/renderer_choice.h"

#include "core/unicode.h"
#include "gui/internal/log.h"

namespace tabloom::gui {

// A separator ends a name, and an empty name between two separators matches nothing: "gl33, gl21"
// gives "gl33", "" and "gl21", so both flags are set.
BackendSet parse_backend_override(std::string_view text) {
  BackendSet set;
  while (!text.empty()) {
    const std::size_t cut = text.find_first_of(", |");
    const std::string name = core::to_ascii_lower(text.substr(0, cut));
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    if (name == "gl33" || name == "gl") set.gl33 = true;
    if (name == "gl21" || name == "gl") set.gl21 = true;
  }
  return set;
}

std::string backend_set_text(BackendSet set) {
  if (set.gl33 && set.gl21) return "gl33|gl21";
  if (set.gl33) return "gl33";
  if (set.gl21) return "gl21";
  return "none";
}

// An override is returned even when its set is empty, since an empty set is still a choice.
BackendSet choose_renderer(const std::optional<BackendSet>& override) {
  if (override) {
    log_record(LogLevel::Info, "tabloom::graphics",
               std::string("graphics: ") + kGraphicsOverrideVariable + " overrides the backends: " +
                   backend_set_text(*override));
    return *override;
  }
  const BackendSet both{true, true};
  log_record(LogLevel::Info, "tabloom::graphics", "graphics: backends " + backend_set_text(both));
  return both;
}

// The start set is not compared here; the retry is worked out from the failed set alone.
std::optional<BackendSet> fallback_backends(const std::optional<BackendSet>& override, BackendSet failed) {
  if (override) return std::nullopt;
  // A failure of gl33 alone leaves gl21, while a failure of both leaves an empty set and so no
  // retry.
  const BackendSet rest{!failed.gl33, !failed.gl21};
  if (rest.empty()) return std::nullopt;
  return rest;
}

}  // namespace tabloom::gui
