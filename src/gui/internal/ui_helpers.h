// Small helpers that let the interface follow the regional format and the
// theme of the interface state (its texts: gui/i18n/translate.h).
#pragma once

#include <string>
#include <string_view>

#include "core/region.h"

namespace tabloom::gui {

struct UiState;

// The regional format of the user's locale (LC_ALL, LC_MESSAGES, LANG);
// en-US when none maps to a region.
core::Region detect_format_region();

// "system", "dark" or "light".
std::string_view theme_mode_name(const UiState& state);
// The interface scale as a zoom factor: the percentage limited to 75..200, over 100.
float interface_zoom_factor(const UiState& state);

}  // namespace tabloom::gui
