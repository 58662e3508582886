// Reading and writing the settings files.
#include "gui/internal/settings.h"

#include "gui/internal/app.h"
#include "gui/internal/ui_helpers.h"
#include "platform/files.h"

namespace tabloom::gui {

// None when settings are turned off or no directory is known; load_settings then keeps its
// defaults and save_settings writes no interface state.
std::optional<std::string> ui_state_path() {
  if (!platform::settings_enabled()) return std::nullopt;
  std::optional<std::string> dir = platform::settings_dir();
  if (!dir) return std::nullopt;
  return *dir + "/ui.json";
}

SettingsFiles load_settings(GuiApp& app) {
  SettingsFiles files;
  files.ui_path = ui_state_path();
  files.prefs = engine::load_prefs_file();
  // The engine gets its own copy, which may change while the program runs; save_settings passes
  // that copy along with the loaded file record.
  app.engine.prefs = files.prefs.prefs;
  UiState state = UiState::new_default();
  state.system_theme = true;  // a first start follows the desktop
  // Detected before the file is read, so that it is there to fall back on when the file names no
  // region.
  state.format_region = detect_format_region();
  if (files.ui_path) {
    core::Result<std::string> text = platform::read_file(*files.ui_path);
    if (text.ok()) {
      core::Result<core::json::JsonValue> parsed = core::json::parse(text.value());
      if (parsed.ok() && parsed.value().is_object()) {
        state = UiState::from_json_value(parsed.value(), state.format_region, state.language);
      }
    }
  }
  app.ui_state = std::move(state);
  // Must follow the assignment above, so that the engine formats with the region the interface
  // ended up with.
  app.engine.set_format_region(app.ui_state.format_region);
  return files;
}

core::Status save_settings(const GuiApp& app, const SettingsFiles& files) {
  if (files.ui_path) {
    std::optional<std::string> dir = platform::settings_dir();
    if (dir) YXO_TRY(platform::create_private_dir(*dir));
    std::string text = core::json::to_string(app.ui_state.to_json_value(), core::json::Layout::Pretty, 2);
    text += '\n';
    YXO_TRY(platform::write_file_atomic(*files.ui_path, text));
  }
  // Checked apart from the path above, so preferences can be saved even when there is no interface
  // state file.
  if (files.prefs.state != engine::PrefsFileState::Disabled)
    YXO_TRY(engine::save_prefs_file(files.prefs, app.engine.prefs));
  return core::ok_status();
}

}  // namespace tabloom::gui
