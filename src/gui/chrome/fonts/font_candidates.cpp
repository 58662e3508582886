// The interface's font files from the font choice shared with the printed pages.
#include "gui/chrome/fonts/internal/font_candidates.h"

#include <algorithm>

#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

std::optional<FontCandidate> candidate_of(const view::FontFileChoice* choice) {
  if (choice == nullptr) return std::nullopt;
  return FontCandidate{choice->path, choice->index};
}

// The character whose fallback gives each script family its file.
struct ScriptSample {
  std::string_view family;
  char32_t sample;
};
constexpr ScriptSample kScriptSamples[] = {
    {"sys-cjk-han-ja", 0x3042},  // hiragana A: the kana's face, which has the ideographs too
    {"sys-cjk-han-zh", 0x4E2D},  // the ideograph "middle"
    {"sys-cjk-hangul", 0xD55C},  // the syllable "han"
    {"sys-thai", 0x0E01},       {"sys-hebrew", 0x05D0}, {"sys-arabic", 0x0628},
};
constexpr char32_t kSymbolSample = 0x2605;  // a star: the chain of signs no script has

}  // namespace

std::optional<FontCandidate> workbook_font_file(std::string_view family, bool bold, bool italic) {
  return candidate_of(view::font_file_for(family, bold, italic));
}

std::span<const std::string_view> interface_family_names() {
  static constexpr std::string_view kNames[] = {"DejaVu Sans", "Liberation Sans"};
  return kNames;
}

std::vector<FontCandidate> named_family_files(std::string_view family) {
  std::vector<FontCandidate> out;
  const auto add = [&out](const std::optional<FontCandidate>& c) {
    if (c && std::find(out.begin(), out.end(), *c) == out.end()) out.push_back(*c);
  };
  if (family == "ui" || family == "ui-bold") {
    const bool bold = family == "ui-bold";
    for (std::string_view name : interface_family_names()) add(candidate_of(view::installed_font_file(name, bold, false)));
  } else if (family.starts_with("cell")) {
    const bool bold = family == "cell-bold" || family == "cell-bold-italic";
    const bool italic = family == "cell-italic" || family == "cell-bold-italic";
    if (family == "cell" || bold || italic) add(workbook_font_file("Calibri", bold, italic));
  } else if (family == "serif") {
    add(workbook_font_file("Times New Roman", false, false));
  } else if (family == "mono") {
    // The interface's monospaced text (code, records) keeps DejaVu's face.
    add(candidate_of(view::installed_font_file("DejaVu Sans Mono", false, false)));
    add(workbook_font_file("Courier New", false, false));
  }
  return out;
}

std::vector<std::string_view> script_fallback_families(bool japanese_interface) {
  std::vector<std::string_view> order{"sys-cjk-han-ja", "sys-cjk-han-zh", "sys-cjk-hangul", "sys-thai",
                                      "sys-hebrew",     "sys-arabic",     "sys-symbols",    "sys-symbols-2"};
  if (!japanese_interface) std::swap(order[0], order[1]);
  return order;
}

std::optional<FontCandidate> script_fallback_file(std::string_view family) {
  for (const ScriptSample& s : kScriptSamples) {
    if (s.family == family) return candidate_of(view::fallback_file_for(s.sample, false, false));
  }
  if (family == "sys-symbols" || family == "sys-symbols-2") {
    const std::vector<const view::FontFileChoice*> chain = view::fallback_chain(kSymbolSample, false, false);
    const std::size_t k = family == "sys-symbols" ? 0 : 1;
    return k < chain.size() ? candidate_of(chain[k]) : std::nullopt;
  }
  return std::nullopt;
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

std::vector<LoadedFallback> loaded_script_fallbacks(bool japanese_interface) {
  std::vector<LoadedFallback> out;
  std::vector<FontCandidate> loaded;
  for (std::string_view family : script_fallback_families(japanese_interface)) {
    LoadedFallback entry{family, script_fallback_file(family)};
    if (entry.file && std::find(loaded.begin(), loaded.end(), *entry.file) != loaded.end()) entry.file.reset();
    if (entry.file) loaded.push_back(*entry.file);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace tabloom::gui
