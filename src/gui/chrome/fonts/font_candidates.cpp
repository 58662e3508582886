// The candidate table's lines turned into paths for this environment.
#include "gui/chrome/fonts/internal/font_candidates.h"

#include <algorithm>
#include <charconv>

#include "gui/chrome/fonts/internal/font_candidate_table.h"
#include "platform/environment.h"

namespace tabloom::gui {

namespace {

constexpr std::string_view kMacFonts = "/System/Library/Fonts";
constexpr std::string_view kMacSupplemental = "/System/Library/Fonts/Supplemental";

std::string windows_fonts(const FontEnvironment& env) {
  return (env.windir ? *env.windir : std::string("C:\\Windows")) + "\\Fonts";
}

std::string joined(std::string_view a, std::string_view sep, std::string_view b) {
  std::string s(a);
  s += sep;
  s += b;
  return s;
}

// One table line: its candidates in order.
void expand(std::string_view line, const FontEnvironment& env, std::vector<FontCandidate>& out) {
  const std::size_t colon = line.front() == '/' ? std::string_view::npos : line.find(':');
  const std::string_view kind = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
  const std::string_view rest = colon == std::string_view::npos ? line : line.substr(colon + 1);
  // The patterns, each with its face.
  std::vector<std::pair<std::string_view, std::uint32_t>> patterns;
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t bar = rest.find('|', start);
    if (bar == std::string_view::npos) bar = rest.size();
    std::string_view p = rest.substr(start, bar - start);
    std::uint32_t face = 0;
    if (const std::size_t hash = p.rfind('#'); hash != std::string_view::npos) {
      std::from_chars(p.data() + hash + 1, p.data() + p.size(), face);
      p = p.substr(0, hash);
    }
    patterns.emplace_back(p, face);
    start = bar + 1;
  }
  if (kind.empty()) {
    for (const auto& [p, face] : patterns) out.push_back({std::string(p), face});
    return;
  }
  if (kind == "W" || kind == "M" || kind == "MS" || kind == "H") {
    for (const auto& [p, face] : patterns) {
      if (kind == "W") out.push_back({joined(windows_fonts(env), "\\", p), face});
      if (kind == "M") out.push_back({joined(kMacFonts, "/", p), face});
      if (kind == "MS") out.push_back({joined(kMacSupplemental, "/", p), face});
      if (kind == "H") out.push_back({joined(env.home.value_or(""), "/Library/Fonts/", p), face});
    }
    return;
  }
  for (const FolderList& list : font_folder_lists()) {
    if (list.name != kind) continue;
    for (std::string_view folder : list.folders) {
      for (const auto& [p, face] : patterns) out.push_back({joined(folder, "/", p), face});
    }
  }
}

std::vector<FontCandidate> candidates_of(std::string_view family, const FontEnvironment& env) {
  std::vector<FontCandidate> out;
  for (const FontFamilyRows& rows : font_family_rows()) {
    if (rows.family != family) continue;
    for (std::string_view line : rows.lines) expand(line, env, out);
  }
  return out;
}

}  // namespace

std::vector<FontCandidate> font_candidates(std::string_view family, const FontEnvironment& env) {
  if (family.starts_with("sys-")) return {};
  return candidates_of(family, env);
}

std::vector<std::string_view> script_fallback_families(bool japanese_interface) {
  std::vector<std::string_view> order{"sys-cjk-han-ja", "sys-cjk-han-zh", "sys-cjk-hangul", "sys-thai",
                                      "sys-hebrew",     "sys-arabic",     "sys-symbols",    "sys-symbols-2"};
  if (!japanese_interface) std::swap(order[0], order[1]);
  return order;
}

std::vector<FontCandidate> script_fallback_candidates(std::string_view family, const FontEnvironment& env) {
  if (!family.starts_with("sys-")) return {};
  return candidates_of(family, env);
}

FontEnvironment process_font_environment() {
  return FontEnvironment{platform::env_var("WINDIR"), platform::env_var("HOME")};
}

namespace {

using Range = std::pair<std::uint32_t, std::uint32_t>;
// The letters, marks and signs of each script, with the presentation forms
// that the toolkit draws when a text carries them.
constexpr Range kThaiRanges[] = {{0x0E00, 0x0E7F}};
constexpr Range kHebrewRanges[] = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}};
constexpr Range kArabicRanges[] = {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};

// Signs no text font of the interface holds: technical symbols, enclosed
// numbers and letters, weather, chess and card signs, ticks and crosses,
// stars and the arrows of the last block. The first symbol font gives what
// it has, the second the rest.
constexpr Range kSymbolRanges[] = {
    {0x2300, 0x23FF}, {0x2460, 0x24FF}, {0x2600, 0x26FF}, {0x2700, 0x27BF}, {0x2B00, 0x2BFF}};

constexpr ScriptGlyphs kScripts[] = {
    {"Thai", "sys-thai", kThaiRanges},
    {"Hebrew", "sys-hebrew", kHebrewRanges},
    {"Arabic", "sys-arabic", kArabicRanges},
    {"symbol", "sys-symbols", kSymbolRanges},
    {"symbol", "sys-symbols-2", kSymbolRanges},
};

}  // namespace

std::span<const ScriptGlyphs> interface_script_fallbacks() { return kScripts; }

std::optional<FontCandidate> first_installed_candidate(std::string_view family, const FontEnvironment& env,
                                                       const std::function<bool(const std::string&)>& exists) {
  for (FontCandidate& c : script_fallback_candidates(family, env)) {
    if (exists(c.path)) return std::move(c);
  }
  return std::nullopt;
}

std::vector<LoadedFallback> loaded_script_fallbacks(bool japanese_interface, const FontEnvironment& env,
                                                    const std::function<bool(const std::string&)>& exists) {
  std::vector<LoadedFallback> out;
  std::vector<std::string> loaded;
  for (std::string_view family : script_fallback_families(japanese_interface)) {
    LoadedFallback entry{family, std::nullopt};
    for (FontCandidate& c : script_fallback_candidates(family, env)) {
      if (std::find(loaded.begin(), loaded.end(), c.path) != loaded.end()) break;
      if (!exists(c.path)) continue;
      loaded.push_back(c.path);
      entry.file = std::move(c);
      break;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace tabloom::gui
