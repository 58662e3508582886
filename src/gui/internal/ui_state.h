// The interface state kept between runs ("ui.json"): theme, ribbon, panels,
// typing options, regional format, scales, recent workbooks, language and
// the folders the program's own file chooser was last used in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/region.h"

namespace tabloom::gui {

inline constexpr std::size_t kMaxRecentWorkbooks = 20;
inline constexpr std::size_t kMaxChooserFolders = 8;

struct UiState {
  bool dark = false;
  bool system_theme = false;
  std::string ribbon_tab = "Home";
  bool ribbon_collapsed = false;
  bool formula_bar_expanded = false;
  bool status_bar = true;
  bool animations = true;
  bool autocomplete = true;
  bool csv_as_text = false;
  core::Region format_region = core::Region::EnUS;
  std::uint16_t grid_scale = 100;
  std::vector<std::string> recent;
  std::string language = "en";  // one of the interface language codes
  std::uint16_t interface_scale = 100;
  // The file chooser's recent folders, the latest first.
  std::vector<std::string> chooser_folders;
  // Not saved: the ribbon control whose menu a keytip opened, for the
  // current frame only.
  std::optional<std::string> keytip_menu;

  static UiState new_default() { return UiState{}; }
  // The fifteen keys in their fixed order.
  core::json::JsonValue to_json_value() const;
  // None when the object is not a usable state: a flag, the ribbon tab,
  // the recent list or the region of another type, or a key given twice.
  // Otherwise a missing member takes its default, and a scale out of range
  // or a language or region that names none its fallback; `detected_*`
  // stand for the system's region and language. Of the chooser's folders
  // those that are no folder any more are dropped, and at most 8 kept.
  static std::optional<UiState> from_json_value(const core::json::JsonValue& value, core::Region detected_region,
                                 std::string_view detected_language);
  // Puts the path first in "recent", without duplicates, at most 20.
  void note_recent(const std::string& path);
};

// The interface language code for a code or locale name ("de", "DE",
// "de-AT", "de_DE"), or empty when none of the interface languages fits.
std::string language_from_code(std::string_view text);

}  // namespace tabloom::gui
