// Reading and writing the settings files.
#include "gui/state/internal/settings.h"

#include "engine/engine.h"
#include "gui/internal/host.h"
#include "gui/internal/log.h"
#include "gui/internal/ui_state.h"
#include "gui/internal/ui_helpers.h"
#include "platform/environment.h"
#include "platform/file_replace.h"
#include "platform/files.h"

namespace tabloom::gui {

std::optional<std::string> ui_state_path() {
  if (!platform::settings_enabled()) return std::nullopt;
  std::optional<std::string> dir = platform::settings_dir();
  if (!dir) return std::nullopt;
  return *dir + "/ui.json";
}

std::string detect_system_language() {
  // LANGUAGE lists the preferred languages in order ("de:en"); the locale
  // variables name one.
  if (std::optional<std::string> list = platform::env_var("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string code = language_from_code(rest.substr(0, colon));
      if (!code.empty()) return code;
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = platform::env_var(name);
    if (!value || value->empty()) continue;
    const std::string code = language_from_code(*value);
    return code.empty() ? "en" : code;
  }
  return "en";
}

SettingsFiles load_settings(engine::Engine& engine, UiState& ui_state, HostServices& host) {
  SettingsFiles files;
  if (!platform::settings_enabled()) {
    files.prefs.state = engine::PrefsFileState::Disabled;
    // Without settings the interface stays English, but numbers and dates
    // still follow the system's region.
    ui_state.format_region = detect_format_region();
    engine.set_format_region(ui_state.format_region);
    return files;
  }
  files.ui_path = ui_state_path();
  files.prefs = engine::load_prefs_file();
  engine.prefs = files.prefs.prefs;
  if (!files.prefs.problem.empty()) log_record(LogLevel::Warn, "tabloom", files.prefs.problem);
  if (files.prefs.repaired_pens > 0) {
    engine.push_host_request(
        engine::HostRequest::message(engine::pen_repair_message(files.prefs.repaired_pens)));
    // The repaired colours are written back at once (a damaged file never is).
    if (files.prefs.state == engine::PrefsFileState::Loaded) {
      (void)engine::save_prefs_file(files.prefs, engine.prefs);
    }
  }
  UiState state = UiState::new_default();
  state.system_theme = true;  // a first start follows the desktop
  state.format_region = detect_format_region();
  state.language = detect_system_language();
  if (files.ui_path) {
    core::Result<std::string> text = platform::read_file(*files.ui_path);
    if (text.ok()) {
      core::Result<core::json::JsonValue> parsed = core::json::parse(text.value());
      if (parsed.ok()) {
        // A file that cannot be used as a whole leaves the first start's state.
        if (std::optional<UiState> read = UiState::from_json_value(parsed.value(), state.format_region, state.language))
          state = std::move(*read);
      }
    }
  }
  ui_state = std::move(state);
  // The chooser keeps its recent folders with the host while the program runs.
  host.chooser_folders = ui_state.chooser_folders;
  engine.set_format_region(ui_state.format_region);
  return files;
}

core::Status save_settings(const engine::Engine& engine, const UiState& ui_state, const HostServices& host,
                           const SettingsFiles& files) {
  // Each file is written whatever became of the other; the first failure is reported.
  core::Status first = core::ok_status();
  auto note = [&first](core::Status s) {
    if (first.ok() && !s.ok()) first = std::move(s);
  };
  if (files.ui_path) {
    if (std::optional<std::string> dir = platform::settings_dir()) note(platform::create_private_dir(*dir));
    UiState kept = ui_state;
    kept.chooser_folders = host.chooser_folders;
    const std::string text = core::json::to_string(kept.to_json_value(), core::json::Layout::Pretty, 2);
    note(platform::replace_file(*files.ui_path, text, platform::ReplaceOptions{.new_mode = 0600, .refuse_links = true}));
  }
  if (files.prefs.state != engine::PrefsFileState::Disabled)
    note(engine::save_prefs_file(files.prefs, engine.prefs));
  return first;
}

}  // namespace tabloom::gui
