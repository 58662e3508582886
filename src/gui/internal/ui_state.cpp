// Reading and writing the interface state's JSON form.
#include "gui/internal/ui_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/unicode.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The primary codes language_from_code accepts, in lower case because the text is lowered before
// it is compared.
constexpr std::array<std::string_view, 12> kLanguages = {"en", "es", "zh", "ja", "ko", "ru",
                                                         "pt", "de", "cs", "fr", "sr", "uk"};

// A flag present must be one; false when it is of another type.
bool read_flag(const JsonValue& v, std::string_view key, bool& out) {
  const JsonValue* m = v.find(key);
  // A missing key is not an error; the flag keeps the default it already has.
  if (m == nullptr) return true;
  if (!m->is_bool()) return false;
  out = m->as_bool();
  return true;
}

// The keys from_json_value checks for duplicates. A key added to to_json_value must be added here
// too, or a second copy of it goes unnoticed.
constexpr std::array<std::string_view, 15> kKeys = {"dark",        "systemTheme", "ribbonTab",   "ribbonCollapsed",
                                                    "formulaBarExpanded", "statusBar", "animations", "autocomplete",
                                                    "csvAsText",   "formatRegion", "gridScale",  "recent",
                                                    "language",    "interfaceScale", "chooserFolders"};

// The chooser's folders of the file that are still folders, each once, in
// the file's order and at most kMaxChooserFolders; anything else in the
// list is passed over.
std::vector<std::string> existing_folders(const JsonValue& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const JsonValue& item : list.items()) {
    if (out.size() == kMaxChooserFolders) break;
    if (!item.is_string() || item.as_string().empty()) continue;
    const std::string& folder = item.as_string();
    std::error_code ec;
    // A relative path would depend on the directory the program was started in, so it is dropped.
    // The overload with an error code makes a folder that cannot be examined count as missing
    // instead of throwing.
    if (!std::filesystem::path(folder).is_absolute() || !std::filesystem::is_directory(folder, ec)) continue;
    if (std::find(out.begin(), out.end(), folder) == out.end()) out.push_back(folder);
  }
  return out;
}

}  // namespace

// Only the part before the first "-" or "_" counts, in any letter case: "pt-BR" and "PT_br" both
// give "pt". An unknown language gives an empty string, which from_json_value takes as no choice.
std::string language_from_code(std::string_view text) {
  const std::size_t cut = text.find_first_of("-_");
  const std::string head = core::to_ascii_lower(text.substr(0, cut));
  for (std::string_view code : kLanguages) {
    if (head == code) return std::string(code);
  }
  return {};
}

// The key names must stay the same as those from_json_value looks up, because a key it does not
// find silently falls back to its default.
JsonValue UiState::to_json_value() const {
  JsonValue v = JsonValue::object();
  v.set("dark", dark);
  v.set("systemTheme", system_theme);
  v.set("ribbonTab", ribbon_tab);
  v.set("ribbonCollapsed", ribbon_collapsed);
  v.set("formulaBarExpanded", formula_bar_expanded);
  v.set("statusBar", status_bar);
  v.set("animations", animations);
  v.set("autocomplete", autocomplete);
  v.set("csvAsText", csv_as_text);
  // Stored as the region's tag, which region_from_tag turns back into a region on reading.
  v.set("formatRegion", std::string(core::tag(format_region)));
  v.set("gridScale", static_cast<unsigned>(grid_scale));
  JsonValue list = JsonValue::array();
  for (const std::string& p : recent) list.push_back(p);
  v.set("recent", std::move(list));
  v.set("language", language);
  v.set("interfaceScale", static_cast<unsigned>(interface_scale));
  JsonValue folders = JsonValue::array();
  for (const std::string& f : chooser_folders) folders.push_back(f);
  v.set("chooserFolders", std::move(folders));
  return v;
}

std::optional<UiState> UiState::from_json_value(const JsonValue& v, core::Region detected_region,
                                                std::string_view detected_language) {
  if (!v.is_object()) return std::nullopt;
  // A key of the state given twice makes the file unreadable.
  for (std::string_view key : kKeys) {
    int seen = 0;
    // Each member name is compared with the key, since a lookup by name would not show that it
    // occurs twice.
    for (const auto& member : v.members()) seen += member.first == key ? 1 : 0;
    if (seen > 1) return std::nullopt;
  }
  // Starts from the defaults and the detected region and language, so a key missing from the file
  // keeps a usable value.
  UiState s;
  s.format_region = detected_region;
  s.language = std::string(detected_language);
  // Flags, the ribbon tab, the recent list and the region must have their
  // type: a file with one of them wrong is not used at all.
  if (!read_flag(v, "dark", s.dark) || !read_flag(v, "systemTheme", s.system_theme) ||
      !read_flag(v, "ribbonCollapsed", s.ribbon_collapsed) ||
      !read_flag(v, "formulaBarExpanded", s.formula_bar_expanded) || !read_flag(v, "statusBar", s.status_bar) ||
      !read_flag(v, "animations", s.animations) || !read_flag(v, "autocomplete", s.autocomplete) ||
      !read_flag(v, "csvAsText", s.csv_as_text))
    return std::nullopt;
  if (const JsonValue* m = v.find("ribbonTab")) {
    if (!m->is_string()) return std::nullopt;
    s.ribbon_tab = m->as_string();
  }
  if (const JsonValue* m = v.find("formatRegion")) {
    if (!m->is_string()) return std::nullopt;
    // Only a wrong type rejects the file; a string that names no known region leaves the detected
    // one in place.
    if (std::optional<core::Region> r = core::region_from_tag(m->as_string())) s.format_region = *r;
  }
  if (const JsonValue* m = v.find("recent")) {
    if (!m->is_array()) return std::nullopt;
    for (const JsonValue& item : m->items()) {
      // One entry that is not a string rejects the whole file, unlike in the chooser's folders,
      // where such an entry is skipped.
      if (!item.is_string()) return std::nullopt;
      s.recent.push_back(item.as_string());
    }
  }
  // The scales and the language fall back member by member.
  if (const JsonValue* m = v.find("gridScale"); m != nullptr && m->is_number()) {
    const core::json::Number& n = m->as_number();
    // Only a number held as an integer is accepted, and one outside 50 to 300 is ignored, not
    // limited: 20 leaves the default scale.
    const bool integral = n.kind != core::json::Number::Kind::F64;
    const double x = n.as_f64();
    if (integral && x >= 50 && x <= 300) s.grid_scale = static_cast<std::uint16_t>(x);
  }
  if (const JsonValue* m = v.find("language"); m != nullptr && m->is_string()) {
    const std::string code = language_from_code(m->as_string());
    if (!code.empty()) s.language = code;
  }
  if (const JsonValue* m = v.find("interfaceScale"); m != nullptr && m->is_number()) {
    // Unlike the grid scale, this one is rounded and then limited: 110.4 becomes 110, and 500
    // becomes 200.
    const double x = std::round(m->as_number().as_f64());
    s.interface_scale = static_cast<std::uint16_t>(x < 75 ? 75 : (x > 200 ? 200 : x));
  }
  // A value of the wrong type gives an empty list and does not reject the file.
  if (const JsonValue* m = v.find("chooserFolders")) s.chooser_folders = existing_folders(*m);
  return s;
}

void UiState::note_recent(const std::string& path) {
  // Removing the path first moves a known workbook to the front instead of listing it twice:
  // noting b in a, b, c gives b, a, c.
  std::erase(recent, path);
  recent.insert(recent.begin(), path);
  // The newest entry is at the front, so the cut drops the ones used longest ago.
  if (recent.size() > kMaxRecentWorkbooks) recent.resize(kMaxRecentWorkbooks);
}

}  // namespace tabloom::gui
