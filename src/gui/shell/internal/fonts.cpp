// Building the toolkit's font atlas: the interface fonts for the interface
// language and the workbook's font families.
#include "gui/shell/internal/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/language.h"
#include "gui/internal/app.h"
#include "gui/internal/font_registry.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/draw.h"
#include "gui/shell/internal/hangul_syllables.h"
#include "gui/shell/internal/shaped_text.h"
#include "platform/files.h"

namespace tabloom::gui {

namespace {

// Kept while the atlas refers to them (the atlas does not own the bytes).
FontDefinitions g_definitions;
std::map<std::string, ImFont*, std::less<>> g_fonts;
std::map<std::string, ImFont*, std::less<>> g_interface_families;

constexpr float kCellFontPixels = 14.0f;

// An East Asian language's glyph font and the characters taken from it,
// made at the language's first use and kept for the life of the process
// (the atlas refers to the bytes and the ranges); no font when the system
// has none for the language.
struct EastAsianGlyphs {
  std::shared_ptr<const std::string> bytes;
  std::uint32_t index = 0;
  ImVector<ImWchar> interface_ranges;  // for the interface font
  ImVector<ImWchar> family_ranges;     // for each of the workbook's families
};

// The characters a font takes for the language: the toolkit's set for its
// common text, and every character its translation table shows, so the
// menus draw whole while the atlas keeps far fewer glyphs than the font
// has. Korean's set is the whole Hangul block, 11,172 syllables: the
// interface font takes it, but each of the workbook's families (four
// styles each) takes only the 2,350 syllables of the national character
// set, and a cell text with a syllable beyond them is drawn in the
// interface font (`cell_font_for`).
void collect_glyph_ranges(std::string_view language, GlyphUse use, ImVector<ImWchar>& out) {
  ImFontAtlas ranges_of;  // only for the toolkit's static range tables
  ImFontGlyphRangesBuilder builder;
  if (language == "ko" && use == GlyphUse::Family) {
    static const ImWchar kJamoAndLatin[] = {0x0020, 0x00FF, 0x3131, 0x3163, 0};
    builder.AddRanges(kJamoAndLatin);
    for (const std::uint16_t syllable : common_hangul_syllables()) builder.AddChar(syllable);
  } else {
    builder.AddRanges(language == "ja"   ? ranges_of.GetGlyphRangesJapanese()
                      : language == "zh" ? ranges_of.GetGlyphRangesChineseSimplifiedCommon()
                                         : ranges_of.GetGlyphRangesKorean());
  }
  if (const std::optional<i18n::Language> lang = i18n::language_from_tag(language)) {
    for (const i18n::CatalogueEntry& entry : i18n::detail::table_for(*lang)) {
      builder.AddText(entry.text.data(), entry.text.data() + entry.text.size());
    }
  }
  builder.BuildRanges(&out);
}

const EastAsianGlyphs* east_asian_glyphs(std::string_view language) {
  static std::map<std::string, std::optional<EastAsianGlyphs>, std::less<>> made;
  if (const auto found = made.find(language); found != made.end()) {
    return found->second ? &*found->second : nullptr;
  }
  std::optional<EastAsianGlyphs>& glyphs = made[std::string(language)];
  const std::optional<FontFace> face =
      first_east_asian_font(language, [](const std::string& path) { return platform::path_exists(path); });
  core::Result<std::string> bytes = face ? platform::read_file(face->path) : core::make_error("none installed");
  if (!bytes.ok()) {
    log_record(LogLevel::Warn, "tabloom",
               "no font found for the " + std::string(language) + " glyphs: that text shows as missing glyphs");
    return nullptr;
  }
  glyphs.emplace();
  glyphs->bytes = std::make_shared<const std::string>(std::move(bytes.value()));
  glyphs->index = face->index;
  collect_glyph_ranges(language, GlyphUse::Interface, glyphs->interface_ranges);
  collect_glyph_ranges(language, GlyphUse::Family, glyphs->family_ranges);
  log_record(LogLevel::Info, "tabloom", std::string(language) + " glyphs from " + face->path);
  return &*glyphs;
}

// Merges the language's glyphs into the font added last; the glyphs that
// font has of its own stay.
void merge_east_asian_glyphs(std::string_view language, GlyphUse use, float pixels) {
  if (language.empty()) return;
  const EastAsianGlyphs* glyphs = east_asian_glyphs(language);
  if (glyphs == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.FontNo = static_cast<int>(glyphs->index);
  config.MergeMode = true;
  const ImVector<ImWchar>& ranges = use == GlyphUse::Interface ? glyphs->interface_ranges : glyphs->family_ranges;
  io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(glyphs->bytes->data()), static_cast<int>(glyphs->bytes->size()),
                                 pixels, &config, ranges.Data);
}

// The log's name of the glyphs a build carries: " for Japanese" ...
std::string built_for(std::string_view language) {
  if (language == "ja") return " for Japanese";
  if (language == "zh") return " for Chinese";
  if (language == "ko") return " for Korean";
  return "";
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

// The characters of the named interface families, which draw the icons'
// letters and signs: Latin-1, Greek (the sum and ohm signs) and the minus
// sign. Kept small: each of the eight families holds them.
const ImWchar* icon_glyph_ranges() {
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0x2212, 0x2212, 0xFFFD, 0xFFFD, 0};
  return ranges;
}

// A script's letters for the interface font: the bytes of the first
// installed candidate file, read once for the life of the process (the
// atlas refers to the bytes and the ranges), and the ranges taken.
struct ScriptFallbackFont {
  std::string_view script;
  std::shared_ptr<const std::string> bytes;
  std::uint32_t face = 0;
  ImVector<ImWchar> ranges;
};

const std::vector<ScriptFallbackFont>& script_fallback_fonts() {
  static const std::vector<ScriptFallbackFont> fonts = [] {
    std::vector<ScriptFallbackFont> out;
    const FontEnvironment env = process_font_environment();
    for (const ScriptGlyphs& script : interface_script_fallbacks()) {
      const std::optional<FontCandidate> file = first_installed_candidate(
          script.family, env, [](const std::string& path) { return platform::path_exists(path); });
      core::Result<std::string> bytes = file ? platform::read_file(file->path) : core::make_error("none installed");
      if (!bytes.ok()) {
        log_record(LogLevel::Warn, "tabloom",
                   "no font found for " + std::string(script.script) + " letters: they show as missing glyphs");
        continue;
      }
      ScriptFallbackFont f;
      f.script = script.script;
      f.bytes = std::make_shared<const std::string>(std::move(bytes.value()));
      f.face = file->face;
      for (const auto& [first, last] : script.ranges) {
        f.ranges.push_back(static_cast<ImWchar>(first));
        f.ranges.push_back(static_cast<ImWchar>(last));
      }
      f.ranges.push_back(0);
      log_record(LogLevel::Info, "tabloom", std::string(script.script) + " letters from " + file->path);
      out.push_back(std::move(f));
    }
    return out;
  }();
  return fonts;
}

// Merges the Thai, Hebrew and Arabic letters into the font added last.
void merge_script_fallbacks(float pixels) {
  ImGuiIO& io = ImGui::GetIO();
  for (const ScriptFallbackFont& f : script_fallback_fonts()) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.FontNo = static_cast<int>(f.face);
    config.MergeMode = true;
    io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(f.bytes->data()), static_cast<int>(f.bytes->size()), pixels,
                                   &config, f.ranges.Data);
  }
}

// The pictures of the Hebrew and Arabic fonts' glyphs, each under its
// private-use character in the interface font, so that shaped text (joined
// Arabic letters, which have no character of their own) draws through the
// toolkit. Rendered before the atlas packs, copied in once it is built.
struct GlyphPicture {
  int rect = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> alpha;
  ImWchar character = 0;
  float baseline_drop = 0;  // the glyph's top below the baseline (negative above)
};
std::vector<GlyphPicture> g_pictures;
ImFont* g_shaped_font = nullptr;

constexpr char32_t kFirstShapedCharacter = 0xE000;
constexpr char32_t kLastShapedCharacter = 0xF8FF;

// The size of an em of the interface font at `pixels` (the toolkit sizes a
// font by its line box, not by its em).
float interface_em_pixels(FT_Library library, float pixels) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, kInterfaceFontPath, 0, &face) != 0) return pixels * 0.85f;
  const float box = static_cast<float>(face->ascender - face->descender);
  const float em = box > 0 ? pixels * static_cast<float>(face->units_per_EM) / box : pixels * 0.85f;
  FT_Done_Face(face);
  return em;
}

void add_shaped_glyphs(ImFont* font, float pixels) {
  g_pictures.clear();
  clear_shaping_fonts();
  g_shaped_font = font;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  const float em = interface_em_pixels(library, pixels);
  char32_t next = kFirstShapedCharacter;
  ImGuiIO& io = ImGui::GetIO();
  for (const ScriptFallbackFont& f : script_fallback_fonts()) {
    const std::optional<ShapingScript> script = f.script == "Hebrew"   ? std::optional(ShapingScript::Hebrew)
                                                : f.script == "Arabic" ? std::optional(ShapingScript::Arabic)
                                                : f.script == "Thai"   ? std::optional(ShapingScript::Thai)
                                                                       : std::nullopt;
    if (!script) continue;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(f.bytes->data()),
                           static_cast<FT_Long>(f.bytes->size()), static_cast<FT_Long>(f.face), &face) != 0) {
      continue;
    }
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em * 64.0f), 72, 72);
    const auto glyphs = static_cast<std::uint32_t>(
        std::min<FT_Long>(face->num_glyphs, static_cast<FT_Long>(kLastShapedCharacter - next + 1)));
    for (std::uint32_t g = 0; g < glyphs; ++g) {
      GlyphPicture pic;
      pic.character = static_cast<ImWchar>(next + g);
      float advance = 0;
      if (FT_Load_Glyph(face, g, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0 &&
          face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_GlyphSlot slot = face->glyph;
        advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
        pic.width = static_cast<int>(slot->bitmap.width);
        pic.height = static_cast<int>(slot->bitmap.rows);
        pic.alpha.resize(static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height));
        for (int row = 0; row < pic.height; ++row) {
          const unsigned char* src = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
          std::copy(src, src + pic.width, pic.alpha.begin() + static_cast<std::ptrdiff_t>(row) * pic.width);
        }
        pic.baseline_drop = static_cast<float>(-slot->bitmap_top);
        pic.rect = io.Fonts->AddCustomRectFontGlyph(font, pic.character, std::max(pic.width, 1),
                                                    std::max(pic.height, 1), advance,
                                                    ImVec2(static_cast<float>(slot->bitmap_left), pic.baseline_drop));
      } else {
        pic.rect = io.Fonts->AddCustomRectFontGlyph(font, pic.character, 1, 1, 0.0f);
      }
      g_pictures.push_back(std::move(pic));
    }
    const float pixels_per_unit = face->units_per_EM > 0 ? em / static_cast<float>(face->units_per_EM) : 0.0f;
    FT_Done_Face(face);
    set_shaping_font(*script, ShapingFont{f.bytes, f.face, next, glyphs, pixels_per_unit});
    next += glyphs;
  }
  FT_Done_FreeType(library);
}

// Once the atlas is built: the pictures go into their places, and the
// glyphs, placed from the baseline, move down by the font's ascent as the
// toolkit places its own.
void fill_shaped_glyphs() {
  ImGuiIO& io = ImGui::GetIO();
  if (g_pictures.empty() || g_shaped_font == nullptr) return;
  unsigned char* pixels = nullptr;
  int tex_w = 0, tex_h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &tex_w, &tex_h);
  const float ascent = std::round(g_shaped_font->Ascent);
  for (const GlyphPicture& pic : g_pictures) {
    const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(pic.rect);
    if (pixels != nullptr && r->IsPacked()) {
      for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
          pixels[(r->Y + y) * tex_w + r->X + x] = pic.alpha[static_cast<std::size_t>(y * pic.width + x)];
        }
      }
    }
    if (auto* glyph = const_cast<ImFontGlyph*>(g_shaped_font->FindGlyphNoFallback(pic.character))) {
      glyph->Y0 += ascent;
      glyph->Y1 += ascent;
    }
  }
  g_pictures.clear();
  g_pictures.shrink_to_fit();
}

// Chinese, Japanese and Korean characters that texts drawn so far asked
// for and the atlas lacked: the next build merges them from the script
// fallback fonts, so a cell in any of these scripts draws its glyphs in an
// interface of any language while the atlas holds only what is shown.
std::set<char32_t> g_wanted;
std::size_t g_wanted_built = 0;  // how many of them the last build merged
std::optional<FontBuild> g_last_build;
constexpr std::size_t kWantedLimit = 12000;

bool is_east_asian_character(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// The Chinese, Japanese and Korean fallback files as the script table
// loads them, read once (the atlas refers to the bytes).
struct LoadedEastAsianFont {
  std::string path;
  std::uint32_t face = 0;
  std::shared_ptr<const std::string> bytes;
};
const std::vector<LoadedEastAsianFont>& east_asian_fallback_fonts(bool japanese_interface) {
  static std::map<bool, std::vector<LoadedEastAsianFont>> made;
  if (const auto found = made.find(japanese_interface); found != made.end()) return found->second;
  std::vector<LoadedEastAsianFont>& out = made[japanese_interface];
  for (const LoadedFallback& f : loaded_script_fallbacks(japanese_interface, process_font_environment(),
                                                         [](const std::string& p) { return platform::path_exists(p); })) {
    if (!f.family.starts_with("sys-cjk-") || !f.file) continue;
    core::Result<std::string> bytes = platform::read_file(f.file->path);
    if (!bytes.ok()) continue;
    out.push_back({f.file->path, f.file->face, std::make_shared<const std::string>(std::move(bytes.value()))});
    log_record(LogLevel::Info, "tabloom", std::string(f.family) + " glyphs from " + f.file->path);
  }
  return out;
}

// Merges the wanted characters into the font added last, from each
// fallback in loading order (a later one gives what an earlier lacks).
void merge_wanted_glyphs(std::string_view glyph_language, float pixels) {
  static ImVector<ImWchar> ranges;  // read when the atlas builds
  ranges.clear();
  for (char32_t c : g_wanted) {
    ranges.push_back(static_cast<ImWchar>(c));
    ranges.push_back(static_cast<ImWchar>(c));
  }
  ranges.push_back(0);
  g_wanted_built = g_wanted.size();
  if (g_wanted.empty()) return;
  ImGuiIO& io = ImGui::GetIO();
  for (const LoadedEastAsianFont& f : east_asian_fallback_fonts(glyph_language == "ja")) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.FontNo = static_cast<int>(f.face);
    config.MergeMode = true;
    io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(f.bytes->data()), static_cast<int>(f.bytes->size()), pixels,
                                   &config, ranges.Data);
  }
}

}  // namespace

void note_wanted_glyphs(std::string_view text) {
  if (g_wanted.size() >= kWantedLimit) return;
  ImGuiIO& io = ImGui::GetIO();
  if (io.Fonts->Fonts.Size == 0 || !io.Fonts->IsBuilt()) return;
  const ImFont* font = io.Fonts->Fonts[0];
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0xE1) continue;  // below U+1000
    std::size_t pos = i;
    const char32_t c = core::decode_utf8(text, pos);
    i = pos - 1;
    if (c > 0xFFFF || !is_east_asian_character(c)) continue;
    if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
    g_wanted.insert(c);
    if (g_wanted.size() >= kWantedLimit) return;
  }
}

std::optional<FontBuild> font_build_for_wanted_glyphs() {
  if (g_wanted.size() <= g_wanted_built || !g_last_build) return std::nullopt;
  return g_last_build;
}

float load_interface_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  const std::string dejavu = kInterfaceFontPath;
  if (platform::path_exists(dejavu)) {
    if (ImFont* font = io.Fonts->AddFontFromFileTTF(dejavu.c_str(), 14.0f, nullptr, text_glyph_ranges())) {
      merge_script_fallbacks(14.0f);
      add_shaped_glyphs(font, 14.0f);
      return 14.0f;
    }
  }
  ImFont* font = io.Fonts->AddFontDefault();
  merge_script_fallbacks(13.0f);
  add_shaped_glyphs(font, 13.0f);
  return 13.0f;  // the toolkit's own font is drawn at 13 pixels
}

void rebuild_toolkit_fonts(const FontBuild& build) {
  const auto started = std::chrono::steady_clock::now();
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  g_fonts.clear();
  const float interface_pixels = load_interface_fonts();
  merge_east_asian_glyphs(build.glyph_language, GlyphUse::Interface, interface_pixels);
  merge_wanted_glyphs(build.glyph_language, interface_pixels);
  g_last_build = build;
  // The named families draw the icons' fixed Latin letters only: they need
  // no East Asian glyphs.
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
    // The East Asian glyphs go into a family's regular style alone: they
    // come from one regular face, so its bold and italic styles would only
    // hold the same pictures again (`cell_font_for` draws a text that needs
    // them in the regular style).
    if (font != nullptr && is_regular_family_key(family)) {
      merge_east_asian_glyphs(build.glyph_language, GlyphUse::Family, kCellFontPixels);
    }
    if (font != nullptr) g_fonts[family] = font;
  }
  // Rasterised here rather than when the renderer asks for the texture, so
  // that the log tells what a build costs.
  io.Fonts->Build();
  fill_shaped_glyphs();
  g_definitions = std::move(defs);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  log_record(LogLevel::Info, "tabloom",
             "interface fonts built" + built_for(build.glyph_language) + " with " +
                 std::to_string(loaded.size()) + " of the workbook's " + std::to_string(families.size()) +
                 " font families in " + std::to_string(ms.count()) + " ms, " + std::to_string(io.Fonts->TexWidth) +
                 "x" + std::to_string(io.Fonts->TexHeight) + " texture");
  set_loaded_font_families(std::move(loaded));
}

void load_interface_families() {
  g_interface_families.clear();
  ImGuiIO& io = ImGui::GetIO();
  const std::vector<std::string> loaded =
      register_interface_families([&io](std::string_view family, const std::string& path) {
        if (!platform::path_exists(path)) return false;
        ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), kCellFontPixels, nullptr, icon_glyph_ranges());
        if (font == nullptr) return false;
        // What the family's file lacks of those characters (the icons'
        // Greek sum sign among them) comes from the interface font.
        if (path != kInterfaceFontPath && platform::path_exists(kInterfaceFontPath)) {
          ImFontConfig config;
          config.MergeMode = true;
          io.Fonts->AddFontFromFileTTF(kInterfaceFontPath, kCellFontPixels, &config, icon_glyph_ranges());
        }
        g_interface_families[std::string(family)] = font;
        return true;
      });
  if (loaded.size() < interface_font_families().size()) {
    log_record(LogLevel::Warn, "tabloom",
               "only " + std::to_string(loaded.size()) + " of the interface font families found a font file");
  }
}

bool family_draws_text(std::string_view family, std::string_view text) {
  const ImFont* font = interface_family_font(family);
  if (font == nullptr) font = ImGui::GetIO().Fonts->Fonts.Size > 0 ? ImGui::GetIO().Fonts->Fonts[0] : nullptr;
  if (font == nullptr) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    if (c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) return false;
  }
  return true;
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

ImFont* cell_font_for(std::string_view name, bool bold, bool italic, std::string_view text) {
  // Whether the font lacks a character of the text that the interface font has.
  const auto lacks = [text](const ImFont* font) {
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t c = core::decode_utf8(text, pos);
      if (c >= 0x80 && c <= 0xFFFF && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr &&
          ImGui::GetFont()->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) {
        return true;
      }
    }
    return false;
  };
  ImFont* font = cell_font(name, bold, italic);
  if (font == nullptr || !lacks(font)) return font;
  // The family's regular style holds the East Asian glyphs; the interface
  // font draws what the family lacks altogether.
  ImFont* regular = cell_font(name, false, false);
  return regular != nullptr && !lacks(regular) ? regular : nullptr;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> east_asian_glyph_ranges(std::string_view language,
                                                                             GlyphUse use) {
  ImVector<ImWchar> ranges;
  collect_glyph_ranges(language, use, ranges);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (int i = 0; i + 1 < ranges.Size && ranges[i] != 0; i += 2) out.emplace_back(ranges[i], ranges[i + 1]);
  return out;
}

}  // namespace tabloom::gui
