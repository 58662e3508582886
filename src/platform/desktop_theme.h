// The desktop's light or dark setting, as far as the session tells it:
// GTK_THEME's ":dark", else GNOME's colour scheme read with gsettings (run
// with an argument vector), else unknown.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabloom::platform {

enum class DesktopDarkMode : std::uint8_t { Unknown, Light, Dark };

// What a colour-scheme or theme-name answer means: "'prefer-dark'" and
// theme names ending in "-dark" are dark, "'prefer-light'" and "'default'"
// light, anything else unknown.
DesktopDarkMode dark_mode_from_answer(std::string_view answer);

DesktopDarkMode detect_desktop_dark_mode();

}  // namespace tabloom::platform
