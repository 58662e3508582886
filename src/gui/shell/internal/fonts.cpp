// Building the toolkit's font atlas: the interface fonts for the interface
// language and the workbook's font families.
#include "gui/shell/internal/fonts.h"

#include <imgui.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "gui/internal/app.h"
#include "gui/internal/font_registry.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/draw.h"
#include "platform/files.h"

namespace tabloom::gui {

namespace {

// Kept while the atlas refers to them (the atlas does not own the bytes).
FontDefinitions g_definitions;
std::map<std::string, ImFont*, std::less<>> g_fonts;
std::map<std::string, ImFont*, std::less<>> g_interface_families;

constexpr float kCellFontPixels = 14.0f;

// The Japanese glyph font's bytes, read at its first use and kept for the
// life of the process (the atlas refers to them); none when the system has
// no Japanese font.
struct JapaneseGlyphFont {
  std::shared_ptr<const std::string> bytes;
  std::uint32_t index = 0;
};

const JapaneseGlyphFont* japanese_glyph_font() {
  static bool looked = false;
  static std::optional<JapaneseGlyphFont> font;
  if (looked) return font ? &*font : nullptr;
  looked = true;
  const std::optional<FontFace> face =
      first_japanese_font([](const std::string& path) { return platform::path_exists(path); });
  core::Result<std::string> bytes = face ? platform::read_file(face->path) : core::make_error("none installed");
  if (!bytes.ok()) {
    log_record(LogLevel::Warn, "tabloom", "no Japanese font found: Japanese text shows as missing glyphs");
    return nullptr;
  }
  font = JapaneseGlyphFont{std::make_shared<const std::string>(std::move(bytes.value())), face->index};
  log_record(LogLevel::Info, "tabloom", "Japanese glyphs from " + face->path);
  return &*font;
}

// Merges the Japanese glyphs into the font added last; the glyphs that font
// has of its own stay.
void merge_japanese_glyphs(float pixels) {
  const JapaneseGlyphFont* jp = japanese_glyph_font();
  if (jp == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.FontNo = static_cast<int>(jp->index);
  config.MergeMode = true;
  io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(jp->bytes->data()), static_cast<int>(jp->bytes->size()), pixels,
                                 &config, io.Fonts->GetGlyphRangesJapanese());
}

// The characters the interface font and the workbook's families are built
// with: Latin with its extensions, Greek, Cyrillic, punctuation, currency
// signs, arrows, mathematical operators, box drawing and shapes (the
// toolkit's default is Latin-1 alone, which draws € or Cyrillic as "?").
const ImWchar* text_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
      0x0370, 0x03FF,  // Greek
      0x0400, 0x052F,  // Cyrillic and its supplement
      0x2000, 0x206F,  // general punctuation (dashes, quotes, the ellipsis)
      0x20A0, 0x20CF,  // currency signs
      0x2100, 0x214F,  // letterlike symbols
      0x2190, 0x22FF,  // arrows, mathematical operators
      0x2500, 0x25FF,  // box drawing, block elements, geometric shapes
      0xFFFD, 0xFFFD,  // the replacement character, drawn for what a font lacks
      0,
  };
  return ranges;
}

}  // namespace

float load_interface_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  const std::string dejavu = kInterfaceFontPath;
  if (platform::path_exists(dejavu) &&
      io.Fonts->AddFontFromFileTTF(dejavu.c_str(), 14.0f, nullptr, text_glyph_ranges()) != nullptr) {
    return 14.0f;
  }
  io.Fonts->AddFontDefault();
  return 13.0f;  // the toolkit's own font is drawn at 13 pixels
}

void rebuild_toolkit_fonts(const FontBuild& build) {
  const auto started = std::chrono::steady_clock::now();
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  g_fonts.clear();
  const float interface_pixels = load_interface_fonts();
  if (build.japanese) merge_japanese_glyphs(interface_pixels);
  // The named families draw the icons' fixed Latin letters only: they need
  // no Japanese glyphs.
  load_interface_families();
  FontDefinitions defs;
  // Characters a family lacks come from the interface font.
  if (core::Result<std::string> ui = platform::read_file(kInterfaceFontPath); ui.ok()) {
    defs.data["ui"] = FontDefinitions::Data{std::make_shared<const std::string>(std::move(ui.value())), 0};
    defs.proportional = {"ui"};
  }
  std::set<std::string> loaded;
  const std::set<std::string>& families = build.families;
  for (const std::string& name : installed_names_for(std::vector<std::string>(families.begin(), families.end()))) {
    if (!register_installed_family(defs, name).empty()) loaded.insert(name);
  }
  for (const auto& [family, keys] : defs.families) {
    ImFont* font = nullptr;
    for (const std::string& key : keys) {
      const auto data = defs.data.find(key);
      if (data == defs.data.end()) continue;
      ImFontConfig config;
      config.FontDataOwnedByAtlas = false;
      config.FontNo = static_cast<int>(data->second.index);
      config.MergeMode = font != nullptr;  // later faces fill in missing glyphs
      ImFont* added = io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(data->second.bytes->data()),
                                                     static_cast<int>(data->second.bytes->size()), kCellFontPixels,
                                                     &config, text_glyph_ranges());
      if (font == nullptr) font = added;
    }
    if (font != nullptr && build.japanese) merge_japanese_glyphs(kCellFontPixels);
    if (font != nullptr) g_fonts[family] = font;
  }
  // Rasterised here rather than when the renderer asks for the texture, so
  // that the log tells what a build costs.
  io.Fonts->Build();
  g_definitions = std::move(defs);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  log_record(LogLevel::Info, "tabloom",
             std::string("interface fonts built") + (build.japanese ? " for Japanese" : "") + " with " +
                 std::to_string(loaded.size()) + " of the workbook's " + std::to_string(families.size()) +
                 " font families in " + std::to_string(ms.count()) + " ms");
  set_loaded_font_families(std::move(loaded));
}

void load_interface_families() {
  g_interface_families.clear();
  ImGuiIO& io = ImGui::GetIO();
  const std::vector<std::string> loaded =
      register_interface_families([&io](std::string_view family, const std::string& path) {
        if (!platform::path_exists(path)) return false;
        ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), kCellFontPixels);
        if (font == nullptr) return false;
        g_interface_families[std::string(family)] = font;
        return true;
      });
  if (loaded.size() < interface_font_families().size()) {
    log_record(LogLevel::Warn, "tabloom",
               "only " + std::to_string(loaded.size()) + " of the interface font families found a font file");
  }
}

ImFont* interface_family_font(std::string_view family) {
  const auto found = g_interface_families.find(family);
  return found == g_interface_families.end() ? nullptr : found->second;
}

ImFont* cell_font(std::string_view name, bool bold, bool italic) {
  if (!is_font_family_loaded(name)) return nullptr;
  const auto found = g_fonts.find(font_family_key(name, bold, italic));
  return found == g_fonts.end() ? nullptr : found->second;
}

}  // namespace tabloom::gui
