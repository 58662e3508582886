// The settings files of the desktop program: "ui.json" (interface state)
// and "prefs.json" (the engine's preferences), read once at start-up and
// written once at exit, each atomically.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"
#include "engine/prefs.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

struct HostServices;
struct UiState;

struct SettingsFiles {
  std::optional<std::string> ui_path;  // none while settings are off
  engine::PrefsLoad prefs;
};

// "ui.json" in the settings folder; none while TABLOOM_NO_PREFS is set or
// there is no folder.
std::optional<std::string> ui_state_path();
// The interface language of the user's session: the first of LANGUAGE's
// list that is an interface language, else the locale variables' language,
// else English.
std::string detect_system_language();
// Reads both files into the interface state and the engine's preferences
// (with the state's regional format); a missing or unusable file leaves the
// defaults (and for "ui.json" follows the system theme). The chooser's
// recent folders go to the host, which keeps them while the program runs.
SettingsFiles load_settings(engine::Engine& engine, UiState& ui_state, HostServices& host);
// Writes both files (temporary file, then rename), each whatever became of
// the other, with the host's recent chooser folders; the first failure is
// returned.
core::Status save_settings(const engine::Engine& engine, const UiState& ui_state, const HostServices& host,
                           const SettingsFiles& files);

}  // namespace tabloom::gui
