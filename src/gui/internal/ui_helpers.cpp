// The region and theme helpers.
#include "gui/internal/ui_helpers.h"

#include "gui/internal/ui_state.h"
#include "platform/environment.h"

namespace tabloom::gui {

core::Region detect_format_region() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = platform::env_var(name);
    // An empty variable counts as unset. The first one with a value decides alone, and later ones
    // are not consulted.
    if (!value || value->empty()) continue;
    return core::region_from_locale_name(*value);
  }
  return core::Region::EnUS;
}

// Following the system wins over the dark flag, which keeps its value meanwhile.
std::string_view theme_mode_name(const UiState& state) {
  return state.system_theme ? "system" : (state.dark ? "dark" : "light");
}

float interface_zoom_factor(const UiState& state) {
  // A stored 60 becomes 75, which gives a factor of 0.75.
  const std::uint16_t p =
      state.interface_scale < 75 ? 75 : (state.interface_scale > 200 ? 200 : state.interface_scale);
  return static_cast<float>(p) / 100.0f;
}

}  // namespace tabloom::gui
