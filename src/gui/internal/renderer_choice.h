// Which OpenGL back ends the window may draw with: OpenGL 3.3 core first,
// OpenGL 2.1 when a 3.3 context cannot be had, or the set named by the
// override variable, which is taken as it is and gets no retry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::gui {

inline constexpr const char* kGraphicsOverrideVariable = "TABLOOM_GRAPHICS_BACKENDS";

struct BackendSet {
  bool gl33 = false;  // OpenGL 3.3 core profile
  bool gl21 = false;  // OpenGL 2.1
  bool empty() const { return !gl33 && !gl21; }
  bool operator==(const BackendSet&) const = default;
};

// "gl33", "gl21" and "gl" (both), separated by commas, spaces or "|",
// letter case ignored; unknown names are skipped, so the set may be empty.
BackendSet parse_backend_override(std::string_view text);
// "gl33|gl21", "gl33", "gl21" or "none".
std::string backend_set_text(BackendSet set);

// The set to start with: the override when there is one, else both.
// Logs the choice under tabloom::graphics.
BackendSet choose_renderer(const std::optional<BackendSet>& override);
// The set for the one retry after the renderer failed on `failed`: none
// with an override; else both back ends less the failed ones, none when
// nothing is left.
std::optional<BackendSet> fallback_backends(const std::optional<BackendSet>& override, BackendSet failed);

}  // namespace tabloom::gui
