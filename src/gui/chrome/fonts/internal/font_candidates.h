// The font files the interface's families and script fallbacks draw with,
// taken from the font choice the printed pages make (view/font_choice.h):
// a workbook's "Calibri" draws in the file its PDF embeds, and a Thai,
// Arabic or Chinese character falls back to the same file on screen and
// on paper.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabloom::gui {

struct FontCandidate {
  std::string path;
  std::uint32_t face = 0;  // the face of a collection
  bool operator==(const FontCandidate&) const = default;
};

// The file a workbook font's style draws with: the family, its metric
// twin, its kind's default face ...; none when no usable font is installed.
std::optional<FontCandidate> workbook_font_file(std::string_view family, bool bold, bool italic);

// The families the interface font is taken from, in order ("DejaVu Sans" first).
std::span<const std::string_view> interface_family_names();

// The files tried in order for a named interface family: "ui" and
// "ui-bold" in DejaVu Sans (whose measures the interface is laid out with),
// else Liberation Sans; "cell" and its bold, italic and bold italic
// variants as Calibri draws, "serif" as Times New Roman; "mono", the
// interface's monospaced text, in DejaVu Sans Mono, else as Courier New.
// Any other name has none. (A workbook's Times New Roman or Courier New
// draws in faces of its own, the ones its pages embed.)
std::vector<FontCandidate> named_family_files(std::string_view family);

// The script fallback families in loading order: the Han family of the
// interface language first (Japanese's before Chinese's only for a Japanese
// interface), then Hangul, Thai, Hebrew, Arabic and the symbol families.
std::vector<std::string_view> script_fallback_families(bool japanese_interface);

// The file of a script fallback family: the face the font choice gives the
// script's characters ("sys-thai": the one a Thai character falls back
// to; "sys-symbols" and "sys-symbols-2": the first two faces of the chain
// of signs); none when no installed font has them.
std::optional<FontCandidate> script_fallback_file(std::string_view family);

// A script whose letters the interface font takes from a fallback file:
// its candidate family and the characters taken (inclusive ranges).
struct ScriptGlyphs {
  std::string_view script;  // "Thai", "Hebrew", "Arabic", "symbol"
  std::string_view family;  // "sys-thai" ...
  std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges;
};
std::span<const ScriptGlyphs> interface_script_fallbacks();

// The script fallbacks as the fonts load them: each family in loading
// order with its file, or none when it has none or its file is one an
// earlier family loaded (that file covers its script already).
struct LoadedFallback {
  std::string_view family;
  std::optional<FontCandidate> file;
};
std::vector<LoadedFallback> loaded_script_fallbacks(bool japanese_interface);

}  // namespace tabloom::gui
