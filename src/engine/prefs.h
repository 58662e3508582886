// The application preferences that belong to the user rather than to a
// workbook, their JSON form (the prefs.json file), the repair of stored pen
// colours, and the settings file's load and save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "model/ink_kinds.h"

namespace tabloom::engine {

inline constexpr std::size_t kMaxCustomInkPens = 32;
inline constexpr std::string_view kDefaultInkColor = "#1F5FC9";

struct CustomInkPen {
  std::uint64_t id = 0;
  std::string name;
  std::string tool = "pen";
  std::string color = std::string(kDefaultInkColor);
  float width = 2.0f;
  std::optional<model::InkEffect> effect;
  std::optional<std::string> texture;
  float texture_scale = 1.0f;

  bool operator==(const CustomInkPen&) const = default;
};

struct Prefs {
  std::string enter_direction = "down";
  bool autocomplete = true;
  std::string user_name = "YXO Sheets User";
  std::string default_font = "Calibri";
  float default_font_size = 11.0f;
  std::uint64_t sheets_in_new_workbook = 1;  // stored as given; used clamped to 1..255
  bool r1c1 = false;
  std::vector<std::string> user_dictionary;
  std::vector<std::vector<std::string>> custom_lists;
  std::vector<CustomInkPen> custom_ink_pens;
  std::uint64_t next_custom_ink_pen_id = 0;
  bool formula_bar = true;

  bool operator==(const Prefs&) const = default;

  // The twelve keys in their fixed order, pretty-printed with two spaces.
  std::string to_json_text() const;
  // Exact keys, unknown ones skipped, duplicates and wrong types refused,
  // absent keys defaulted; no range checks.
  static core::Result<Prefs> read_json(std::string_view text);
  // For a file read_json refuses: the members that read on their own, the
  // others left at their defaults; none when the text is not a JSON object.
  static std::optional<Prefs> read_json_readable_members(std::string_view text);
};

// "#" optional, then exactly 3 or 6 ASCII hexadecimal digits.
bool ink_color_is_valid(std::string_view text);
// "#abc" and "abc" become "#AABBCC"; six digits are kept as given.
std::string normalize_ink_color(std::string_view text);
// Normalises every valid pen colour and resets the others to the default
// blue; gives the number reset.
std::size_t repair_custom_pen_colors(Prefs& prefs);
// The notice for `count` reset pens (count > 0).
std::string pen_repair_message(std::size_t count);

// ---- the settings file ----

enum class PrefsFileState : std::uint8_t {
  Disabled,  // TABLOOM_NO_PREFS is set or there is no settings folder
  Missing,   // no file yet: defaults
  Loaded,    // read and parsed
  Damaged,   // present but unreadable or not valid: the members that read (else defaults), and the file is kept
};

struct PrefsLoad {
  Prefs prefs;
  PrefsFileState state = PrefsFileState::Missing;
  std::string path;
  // Why a damaged file was not used (for the log or a notice).
  std::string problem;
  // Pens whose colour was repaired after reading; the file is then written back.
  std::size_t repaired_pens = 0;
};

// "prefs.json" in the settings folder, none without a folder or while the
// settings are switched off.
std::optional<std::string> prefs_file_path();
// Reads the file at `path` (an empty path: the settings file, when enabled).
PrefsLoad load_prefs_file(const std::string& path = {});
// Writes the preferences over the file they were loaded from, atomically.
// A damaged file is never overwritten (it may hold a user's settings a newer
// version wrote, or a hand edit with a typo): it is first renamed to
// damaged_prefs_destination, and the save is refused when that fails.
core::Status save_prefs_file(const PrefsLoad& loaded, const Prefs& prefs);
// Where a damaged settings file is kept: `path` + ".damaged", or
// ".damaged-2" and on when that name is taken.
std::string damaged_prefs_destination(const std::string& path);
// What the user is told at start about a damaged settings file.
std::string damaged_prefs_message(const std::string& path);

}  // namespace tabloom::engine
