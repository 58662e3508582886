// Reading the desktop's dark setting.
#include "platform/desktop_theme.h"

#include <string>

#include "core/unicode.h"
#include "platform/environment.h"
#include "platform/run_program.h"

namespace tabloom::platform {

DesktopDarkMode dark_mode_from_answer(std::string_view answer) {
  std::string a = core::to_ascii_lower(core::trim_white_space(answer));
  // Trimming comes first so that the closing quote is the last character: "'prefer-dark'" with a
  // line end becomes prefer-dark. The size check keeps a lone quote from counting as both ends.
  if (a.size() >= 2 && a.front() == '\'' && a.back() == '\'') a = a.substr(1, a.size() - 2);
  // "Adwaita:dark" and "Yaru-dark" end up here; a bare "Adwaita" matches neither list and stays
  // Unknown, which lets the caller ask its next source.
  if (a == "prefer-dark" || a.ends_with("-dark") || a.ends_with(":dark")) return DesktopDarkMode::Dark;
  if (a == "prefer-light" || a == "default" || a.ends_with(":light")) return DesktopDarkMode::Light;
  return DesktopDarkMode::Unknown;
}

DesktopDarkMode detect_desktop_dark_mode() {
  if (std::optional<std::string> theme = env_var("GTK_THEME")) {
    const DesktopDarkMode m = dark_mode_from_answer(*theme);
    if (m != DesktopDarkMode::Unknown) return m;
  }
  if (!program_on_path("gsettings")) return DesktopDarkMode::Unknown;
  // The first key with a definite answer wins: a colour scheme of 'default' returns Light without
  // gtk-theme being read.
  for (const char* key : {"color-scheme", "gtk-theme"}) {
    const std::optional<ProgramOutput> ran =
        run_program({"gsettings", "get", "org.gnome.desktop.interface", key}, false);
    if (!ran || ran->status != 0) continue;
    const DesktopDarkMode m = dark_mode_from_answer(ran->output);
    if (m != DesktopDarkMode::Unknown) return m;
  }
  return DesktopDarkMode::Unknown;
}

}  // namespace tabloom::platform
