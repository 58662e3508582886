// The font files tried for each interface family, cell family and script
// fallback, in preference order. The lists are the same on every system:
// Windows, macOS and Linux places are all listed, and on any one machine
// the others are simply missing files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::gui {

struct FontCandidate {
  std::string path;
  std::uint32_t face = 0;  // the face of a collection
  bool operator==(const FontCandidate&) const = default;
};

// The two environment values the paths are built from: the Windows folder
// (its "Fonts" folder is used; "C:\Windows" when unset) and the home
// folder (empty when unset).
struct FontEnvironment {
  std::optional<std::string> windir;
  std::optional<std::string> home;
};

// "ui", "ui-bold", "cell", "cell-bold", "cell-italic", "cell-bold-italic",
// "serif" and "mono"; any other name has no candidates.
std::vector<FontCandidate> font_candidates(std::string_view family, const FontEnvironment& env);

// The script fallback families in loading order: the Han family of the
// interface language first (Japanese's before Chinese's only for a Japanese
// interface), then Hangul, Thai, Hebrew, Arabic and the symbol families.
std::vector<std::string_view> script_fallback_families(bool japanese_interface);
std::vector<FontCandidate> script_fallback_candidates(std::string_view family, const FontEnvironment& env);

// The environment of this process (WINDIR and HOME).
FontEnvironment process_font_environment();

// A script whose letters the interface font takes from a fallback file:
// its candidate family and the characters taken (inclusive ranges).
struct ScriptGlyphs {
  std::string_view script;  // "Thai", "Hebrew", "Arabic", "symbol"
  std::string_view family;  // "sys-thai" ...
  std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges;
};
std::span<const ScriptGlyphs> interface_script_fallbacks();

// The family's first candidate for which `exists` holds, none when no
// candidate file is there.
std::optional<FontCandidate> first_installed_candidate(std::string_view family, const FontEnvironment& env,
                                                       const std::function<bool(const std::string&)>& exists);

// The script fallbacks as the fonts load them: each family in loading
// order with the first of its candidates that `exists`, or none when no
// candidate is there, or when the family reaches a file an earlier family
// loaded (that file covers its script already).
struct LoadedFallback {
  std::string_view family;
  std::optional<FontCandidate> file;
};
std::vector<LoadedFallback> loaded_script_fallbacks(bool japanese_interface, const FontEnvironment& env,
                                                    const std::function<bool(const std::string&)>& exists);

}  // namespace tabloom::gui
