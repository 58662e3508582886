// Building the toolkit's font atlas: the interface fonts for the interface
// language and the workbook's font families.
#include "gui/shell/internal/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/language.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/draw.h"
#include "gui/shell/internal/face_glyph_atlas.h"
#include "gui/shell/internal/font_texture.h"
#include "gui/shell/internal/glyph_rasteriser.h"
#include "gui/shell/internal/hangul_syllables.h"
#include "gui/shell/internal/shaped_text.h"
#include "gui/shell/internal/shaped_text_faces.h"
#include "platform/files.h"

namespace tabloom::gui {

namespace {

// Kept while the atlas refers to them (the atlas does not own the bytes).
FontDefinitions g_definitions;
std::map<std::string, ImFont*, std::less<>> g_fonts;
std::map<std::string, ImFont*, std::less<>> g_interface_families;
std::map<std::string, std::string> g_family_files;  // the file each named family draws with
std::map<std::string, std::string> g_workbook_files;  // the file each style of a workbook family draws with
// The regular named families that draw cell text ("cell", "serif",
// "mono"), by name, with their own face: they take East Asian pictures.
std::map<std::string, LoadedFontFile, std::less<>> g_cell_text_faces;

constexpr float kCellFontPixels = 14.0f;

// Adds a font made from bytes the program keeps for as long as the atlas
// refers to them (the file cache, `g_definitions`). The toolkit would copy
// bytes it is told it does not own into every font made from them, a whole
// file each time (most of a build's time went into those copies): it is
// given them as its own, so that it takes them as they are, and told
// otherwise once the font is added, so that it never frees them.
ImFont* add_kept_font(ImFontAtlas& atlas, std::string_view bytes, float pixels, ImFontConfig config,
                      const ImWchar* ranges) {
  config.FontDataOwnedByAtlas = true;
  ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), pixels,
                                            &config, ranges);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}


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
      0x0250, 0x02FF,  // IPA extensions, spacing modifier letters
      0x0300, 0x036F,  // combining diacritical marks (Yoruba, Navajo, decomposed accents)
      0x0370, 0x03FF,  // Greek
      0x0400, 0x052F,  // Cyrillic and its supplement
      0x1AB0, 0x1AFF,  // combining diacritical marks extended
      0x1DC0, 0x1DFF,  // combining diacritical marks supplement
      0x1E00, 0x1EFF,  // Latin Extended Additional (Vietnamese)
      0x2000, 0x206F,  // general punctuation (dashes, quotes, the ellipsis)
      0x20A0, 0x20CF,  // currency signs
      0x2100, 0x214F,  // letterlike symbols
      0x2190, 0x22FF,  // arrows, mathematical operators
      0x2500, 0x25FF,  // box drawing, block elements, geometric shapes
      0x2713, 0x2717,  // check marks and crosses (the panes' "✕" buttons)
      0x2C60, 0x2C7F,  // Latin Extended-C
      0xA720, 0xA7FF,  // Latin Extended-D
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

// The characters of the sized faces: Latin with its first extension (the
// Western and Central European languages), basic Cyrillic, the common
// punctuation and the euro sign. A text with others draws in the interface
// font, which has them all.
const ImWchar* sized_glyph_ranges() {
  static const ImWchar ranges[] = {0x0020, 0x017F, 0x0400, 0x045F, 0x2010, 0x2027, 0x2030, 0x203A,
                                   0x20AC, 0x20AC, 0x2212, 0x2212, 0xFFFD, 0xFFFD, 0};
  return ranges;
}

// The characters the atlas's fonts take from their ranges. A font's
// ranges say what it may draw; it is built with only those characters of
// them that the interface needs from the start (ASCII, the sum sign, the
// bullet, the ellipsis, the replacement character, and the letters of the
// interface's English texts and of the interface language's, East Asian
// ones aside: they come by their own way) and those that drawn texts have
// asked for since (`note_wanted_glyphs`). A frame
// whose texts ask for characters the atlas lacks is not shown: the atlas
// takes them and the frame is drawn again, so no text ever shows a missing
// glyph it would have had from a whole build.
class GlyphDemand {
 public:
  GlyphDemand() : asked_(0x10000, false), coverable_(0x10000, false) {
    const auto cover = [this](const ImWchar* ranges) {
      for (; ranges[0] != 0; ranges += 2) {
        for (std::uint32_t c = ranges[0]; c <= ranges[1]; ++c) coverable_[c] = true;
      }
    };
    cover(text_glyph_ranges());
    cover(icon_glyph_ranges());
    cover(sized_glyph_ranges());
    // The interface's texts draw in the fonts' own characters: those that
    // would come from a script fallback (the symbols of the Mac keys in a
    // shortcut) are asked for when drawn, and only then is the fallback
    // looked up.
    own_ = coverable_;
    for (const ScriptGlyphs& script : interface_script_fallbacks()) {
      for (const auto& [first, last] : script.ranges) {
        for (std::uint32_t c = first; c <= last && c < coverable_.size(); ++c) coverable_[c] = true;
      }
    }
    for (char32_t c = 0x20; c < 0x7F; ++c) asked_[c] = true;
    asked_[0x03A3] = true;  // the sum sign of the AutoSum icon
    asked_[0x2022] = true;  // the bullet of masked text and of lists
    asked_[0x2026] = true;  // the toolkit's ellipsis of a clipped text
    asked_[0xFFFD] = true;
    // The interface's own texts, in English: the catalogues' keys.
    for (const i18n::Language language : i18n::kAllLanguages) {
      for (const i18n::CatalogueEntry& entry : i18n::detail::table_for(language)) hold_own_characters(entry.key);
    }
    grew_ = false;
  }
  // The characters of the interface language's texts, when it is not one
  // whose glyphs come from the East Asian fonts.
  void hold_language(std::string_view tag) {
    if (tag == language_) return;
    language_ = std::string(tag);
    const std::optional<i18n::Language> language = i18n::language_from_tag(tag);
    if (!language || tag == "ja" || tag == "zh" || tag == "ko") return;
    for (const i18n::CatalogueEntry& entry : i18n::detail::table_for(*language)) hold_own_characters(entry.text);
  }
  bool holds(char32_t c) const { return c < asked_.size() && asked_[c]; }
  // Asks for a character some font may take; whether it was new.
  bool ask(char32_t c) {
    if (c >= asked_.size() || asked_[c] || !coverable_[c]) return false;
    asked_[c] = true;
    grew_ = true;
    return true;
  }
  // Asked for since the atlas was last built.
  bool grew() const { return grew_; }
  void built() { grew_ = false; }

 private:
  // Takes the text's characters that the fonts have of their own.
  void hold_own_characters(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
      if (static_cast<unsigned char>(text[pos]) < 0x80) {
        ++pos;
        continue;
      }
      const char32_t c = core::decode_utf8(text, pos);
      if (c < own_.size() && own_[c] && !asked_[c]) {
        asked_[c] = true;
        grew_ = true;
      }
    }
  }

  std::vector<bool> asked_;
  std::vector<bool> coverable_;
  std::vector<bool> own_;  // the characters of the fonts' own ranges, no script fallback's
  std::string language_;
  bool grew_ = false;
};

GlyphDemand& glyph_demand() {
  static GlyphDemand demand;
  return demand;
}

// The asked-for characters of each font's ranges, kept while the atlas
// refers to them (it reads them when it builds).
std::deque<ImVector<ImWchar>> g_taken_ranges;

// The characters of `ranges` the atlas takes: as ranges, none (a lone 0)
// when it takes none of them.
const ImWchar* taken_ranges(const ImWchar* ranges) {
  const GlyphDemand& demand = glyph_demand();
  ImVector<ImWchar>& out = g_taken_ranges.emplace_back();
  for (; ranges[0] != 0; ranges += 2) {
    for (std::uint32_t c = ranges[0]; c <= ranges[1];) {
      while (c <= ranges[1] && !demand.holds(c)) ++c;
      if (c > ranges[1]) break;
      const std::uint32_t first = c;
      while (c <= ranges[1] && demand.holds(c)) ++c;
      out.push_back(static_cast<ImWchar>(first));
      out.push_back(static_cast<ImWchar>(c - 1));
    }
  }
  out.push_back(0);
  return out.Data;
}

bool takes_none(const ImWchar* ranges) { return ranges[0] == 0; }

// The sizes the chrome draws text at, each a face of its own so that page
// titles, section headings, tabs and the status bar are sharp rather than
// the 14-pixel face scaled: the regular family for page titles (28), body
// text at the heading size (18), recent names (13.5), tabs (13), the
// status bar and captions (12.5) and the File view's small texts (12,
// 11.5); the bold family for headings and dialog titles (18), the Info
// page's name (16), section headings (15), the Export page's titles (13.5)
// and the active tab (13).
constexpr float kRegularSizes[] = {11.5f, 12.0f, 12.5f, 13.0f, 13.5f, 18.0f, 28.0f};
constexpr float kBoldSizes[] = {13.0f, 13.5f, 15.0f, 16.0f, 18.0f};
// The monospaced text style: code, the journal's records, JSON reports.
constexpr float kMonoSizes[] = {12.0f};
std::map<std::pair<std::string, float>, ImFont*, std::less<>> g_sized;
// The interface scale the sized faces are rasterised for: each holds its
// glyphs at its size times the scale, one texel to a drawn pixel, and is
// scaled back by its inverse, so that text drawn with it (and every
// measure of it) has the size the interface scale gives it as before.
float g_sized_scale = 1.0f;

void add_sized_faces(ImFontAtlas& atlas, std::string_view family, const std::string& path,
                     std::span<const float> sizes) {
  const std::string file = path.substr(path.find_last_of('/') + 1);
  // The file's bytes, read once and shared with the other fonts made from it.
  const std::shared_ptr<const std::string> bytes = font_file_bytes(path);
  if (bytes == nullptr || !is_readable_font(*bytes, 0)) return;
  for (float size : sizes) {
    // Whole pixels across: these faces are drawn at their own size, and
    // the toolkit's threefold oversampling would triple their room.
    ImFontConfig config;
    config.OversampleH = 1;
    config.PixelSnapH = true;
    const float pixels = size * g_sized_scale;
    std::snprintf(config.Name, sizeof config.Name, "%s, %gpx", file.c_str(), static_cast<double>(pixels));
    if (ImFont* font = add_kept_font(atlas, *bytes, pixels, config, taken_ranges(sized_glyph_ranges()))) {
      font->Scale = 1.0f / g_sized_scale;
      g_sized[{std::string(family), size}] = font;
    }
  }
}

// After the named families: the monospaced face is the "mono" family's file.
void load_sized_faces(ImFontAtlas& atlas, float interface_scale) {
  g_sized.clear();
  g_sized_scale = interface_scale > 0.0f ? interface_scale : 1.0f;
  for (const InterfaceFontFamily& family : interface_font_families()) {
    const bool bold = family.name == "ui-bold";
    if (!bold && family.name != "ui") continue;
    for (const FontCandidate& candidate : family.candidates) {
      if (!platform::path_exists(candidate.path)) continue;
      add_sized_faces(atlas, family.name, candidate.path, bold ? std::span<const float>(kBoldSizes) : kRegularSizes);
      break;
    }
  }
  if (const auto mono = g_family_files.find("mono"); mono != g_family_files.end()) {
    if (const std::shared_ptr<const std::string> bytes = font_file_bytes(mono->second);
        bytes != nullptr && is_readable_font(*bytes, 0)) {
      add_sized_faces(atlas, "mono", mono->second, kMonoSizes);
    }
  }
}

// The family's face the atlas in use holds at `points`, none when it holds
// none (a toolkit made afresh has its own atlas).
ImFont* atlas_sized_face(std::string_view family, float points) {
  const auto found = g_sized.find(std::pair<std::string, float>(family, points));
  const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
  if (found == g_sized.end() || std::find(fonts.begin(), fonts.end(), found->second) == fonts.end() ||
      found->second->FontSize != points * g_sized_scale) {
    return nullptr;
  }
  return found->second;
}

UiFont sized_font(std::string_view family, float points, std::string_view text) {
  note_wanted_glyphs(text);
  const float pixels = points * ImGui::GetIO().FontGlobalScale;
  if (ImFont* face = atlas_sized_face(family, points)) {
    bool whole = true;
    for (std::size_t pos = 0; pos < text.size() && whole;) {
      const char32_t c = core::decode_utf8(text, pos);
      // Line feeds and tabs are laid out, not drawn.
      whole = c < 0x20 || (c <= 0xFFFF && face->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr);
    }
    if (whole) return UiFont{face, pixels, family == "ui-bold"};
  }
  // The nearest face of the family would do only for its letters; the
  // interface font has every script's.
  return UiFont{ImGui::GetFont(), pixels, false};
}

// A script's letters for the interface font: the bytes of the first
// installed candidate file, read once for the life of the process (the
// atlas refers to the bytes and the ranges), and the ranges taken.
struct ScriptFallbackFont {
  std::string_view script;
  std::string_view family;  // "sys-thai" ...
  std::shared_ptr<const std::string> bytes;
  std::uint32_t face = 0;
  ImVector<ImWchar> ranges;
};

// The script fallbacks in the order of `interface_script_fallbacks`, each
// looked up the first time the atlas takes one of its script's characters
// (a start in English looks none up); none when no font has the script.
struct ScriptFallbackSlot {
  bool looked_up = false;
  std::optional<ScriptFallbackFont> font;
};
std::vector<ScriptFallbackSlot>& script_fallback_slots() {
  static std::vector<ScriptFallbackSlot> slots(interface_script_fallbacks().size());
  return slots;
}

const ScriptFallbackFont* script_fallback_font(std::size_t index) {
  ScriptFallbackSlot& slot = script_fallback_slots()[index];
  if (slot.looked_up) return slot.font ? &*slot.font : nullptr;
  slot.looked_up = true;
  const ScriptGlyphs& script = interface_script_fallbacks()[index];
  // The file the printed pages fall back to for the script's letters.
  const std::optional<FontCandidate> chosen = script_fallback_file(script.family);
  std::optional<LoadedFontFile> file = chosen ? load_first_readable_font({*chosen}) : std::nullopt;
  if (!file) {
    log_record(LogLevel::Warn, "tabloom",
               "no font found for " + std::string(script.script) + " characters: they show as missing glyphs");
    return nullptr;
  }
  ScriptFallbackFont& f = slot.font.emplace();
  f.script = script.script;
  f.family = script.family;
  f.bytes = std::move(file->bytes);
  f.face = file->file.face;
  for (const auto& [first, last] : script.ranges) {
    f.ranges.push_back(static_cast<ImWchar>(first));
    f.ranges.push_back(static_cast<ImWchar>(last));
  }
  f.ranges.push_back(0);
  log_record(LogLevel::Info, "tabloom", std::string(script.script) + " characters from " + file->file.path);
  return &*slot.font;
}

// Whether a text has asked for a character of the script.
bool script_asked_for(const ScriptGlyphs& script) {
  const GlyphDemand& demand = glyph_demand();
  for (const auto& [first, last] : script.ranges) {
    for (std::uint32_t c = first; c <= last; ++c) {
      if (demand.holds(c)) return true;
    }
  }
  return false;
}

// The fallbacks of the scripts texts have asked for, in loading order.
std::vector<const ScriptFallbackFont*> script_fallback_fonts() {
  std::vector<const ScriptFallbackFont*> out;
  const std::span<const ScriptGlyphs> scripts = interface_script_fallbacks();
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    if (!script_asked_for(scripts[i])) continue;
    if (const ScriptFallbackFont* f = script_fallback_font(i)) out.push_back(f);
  }
  return out;
}

// Every script fallback, each looked up now if it was not yet.
std::vector<const ScriptFallbackFont*> all_script_fallback_fonts() {
  std::vector<const ScriptFallbackFont*> out;
  for (std::size_t i = 0; i < interface_script_fallbacks().size(); ++i) {
    if (const ScriptFallbackFont* f = script_fallback_font(i)) out.push_back(f);
  }
  return out;
}

// The size of `fallback` merged into a font of `primary` at `pixels`, so
// that both draw at one em on the one baseline.
float merged_pixels(std::string_view primary, std::uint32_t primary_face, std::string_view fallback,
                    std::uint32_t fallback_face, float pixels) {
  return aligned_fallback_pixels(font_vertical_metrics(primary, primary_face),
                                 font_vertical_metrics(fallback, fallback_face), pixels)
      .value_or(pixels);
}

// Merges the Thai, Hebrew and Arabic letters and the symbols into the
// font added last (`primary` its bytes, when known).
// Each is a copy aligned for the font: drawn at the font's em.
void merge_script_fallbacks(ImFontAtlas& atlas, float pixels, const std::string* primary) {
  for (const ScriptFallbackFont* f : script_fallback_fonts()) {
    const ImWchar* ranges = taken_ranges(f->ranges.Data);
    if (takes_none(ranges)) continue;
    ImFontConfig config;
    config.FontNo = static_cast<int>(f->face);
    config.MergeMode = true;
    const float size = primary != nullptr ? merged_pixels(*primary, 0, *f->bytes, f->face, pixels) : pixels;
    std::snprintf(config.Name, sizeof config.Name, "%s", aligned_copy_name(f->family, "ui").c_str());
    add_kept_font(atlas, *f->bytes, size, config, ranges);
  }
}

// The pictures of the Hebrew and Arabic fonts' glyphs, each under its
// private-use character in the interface font, so that shaped text (joined
// Arabic letters, which have no character of their own) draws through the
// toolkit. Rendered before the atlas packs, copied in once it is built.
struct AtlasPicture {
  int rect = 0;
  ImFont* font = nullptr;
  ImWchar character = 0;
  std::shared_ptr<const GlyphPicture> picture;
  // How much larger the glyph draws than its picture: a picture made for a
  // smaller size stands in, enlarged by the renderer, until its own arrives.
  float scale = 1.0f;
};
std::vector<AtlasPicture> g_pictures;

// Reserves the picture's place in the atlas as a glyph of its font, with
// its gutter on every side (the toolkit packs these places edge to edge).
void add_picture(ImFontAtlas& atlas, AtlasPicture placed) {
  const GlyphPicture& pic = *placed.picture;
  constexpr int g = kPictureGutter;
  placed.rect = pic.width > 0 && pic.height > 0
                    ? atlas.AddCustomRectFontGlyph(placed.font, placed.character, pic.width + 2 * g,
                                                   pic.height + 2 * g, pic.advance * placed.scale,
                                                   ImVec2(pic.left - g, pic.top - g))
                    : atlas.AddCustomRectFontGlyph(placed.font, placed.character, 1, 1, pic.advance * placed.scale);
  g_pictures.push_back(std::move(placed));
}

constexpr char32_t kFirstShapedCharacter = 0xE000;
constexpr char32_t kLastShapedCharacter = 0xF8FF;

// The size of an em of the interface font at `pixels` (the toolkit sizes a
// font by its line box, not by its em).
float interface_em_pixels(FT_Library library, float pixels) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, interface_font_path().c_str(), 0, &face) != 0) return pixels * 0.85f;
  const float box = static_cast<float>(face->ascender - face->descender);
  const float em = box > 0 ? pixels * static_cast<float>(face->units_per_EM) / box : pixels * 0.85f;
  FT_Done_Face(face);
  return em;
}

void add_shaped_glyphs(ImFontAtlas& atlas, ImFont* font, float pixels) {
  clear_shaping_fonts();
  // The scripts shaped over fonts of their own that texts have asked for:
  // only theirs are rasterised.
  std::vector<std::pair<ShapingScript, const ScriptFallbackFont*>> shaped;
  for (const ScriptFallbackFont* f : script_fallback_fonts()) {
    const std::optional<ShapingScript> script = f->script == "Hebrew"   ? std::optional(ShapingScript::Hebrew)
                                                : f->script == "Arabic" ? std::optional(ShapingScript::Arabic)
                                                : f->script == "Thai"   ? std::optional(ShapingScript::Thai)
                                                                        : std::nullopt;
    if (script) shaped.emplace_back(*script, f);
  }
  if (shaped.empty()) return;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  const float em = interface_em_pixels(library, pixels);
  char32_t next = kFirstShapedCharacter;
  for (const auto& [script, fallback] : shaped) {
    const ScriptFallbackFont& f = *fallback;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(f.bytes->data()),
                           static_cast<FT_Long>(f.bytes->size()), static_cast<FT_Long>(f.face), &face) != 0) {
      continue;
    }
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em * 64.0f), 72, 72);
    const auto glyphs = static_cast<std::uint32_t>(
        std::min<FT_Long>(face->num_glyphs, static_cast<FT_Long>(kLastShapedCharacter - next + 1)));
    for (std::uint32_t g = 0; g < glyphs; ++g) {
      auto pic = std::make_shared<GlyphPicture>();
      pic->character = next + g;
      AtlasPicture placed{0, font, static_cast<ImWchar>(next + g), nullptr};
      if (FT_Load_Glyph(face, g, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0 &&
          face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_GlyphSlot slot = face->glyph;
        pic->advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
        pic->width = static_cast<int>(slot->bitmap.width);
        pic->height = static_cast<int>(slot->bitmap.rows);
        pic->alpha.resize(static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height));
        for (int row = 0; row < pic->height; ++row) {
          const unsigned char* src = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
          std::copy(src, src + pic->width, pic->alpha.begin() + static_cast<std::ptrdiff_t>(row) * pic->width);
        }
        pic->left = static_cast<float>(slot->bitmap_left);
        pic->top = static_cast<float>(-slot->bitmap_top);
      }
      placed.picture = std::move(pic);
      add_picture(atlas, std::move(placed));
    }
    const float pixels_per_unit = face->units_per_EM > 0 ? em / static_cast<float>(face->units_per_EM) : 0.0f;
    FT_Done_Face(face);
    set_shaping_font(script, ShapingFont{f.bytes, f.face, next, glyphs, pixels_per_unit});
    next += glyphs;
  }
  FT_Done_FreeType(library);
}

// Once the atlas is built: the pictures go into their places inside their
// gutters, and each glyph's quad and texture rectangle are the picture's
// alone (the toolkit made them its whole place, gutter and all), its quad
// placed from the baseline, down by its font's ascent as the toolkit
// places its own. A picture of nothing (a space) draws nothing.
void fill_pictures(ImFontAtlas& atlas) {
  if (g_pictures.empty()) return;
  unsigned char* pixels = nullptr;
  int tex_w = 0, tex_h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &tex_w, &tex_h);
  constexpr int g = kPictureGutter;
  for (const AtlasPicture& placed : g_pictures) {
    const GlyphPicture& pic = *placed.picture;
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(placed.rect);
    const bool drawn = pic.width > 0 && pic.height > 0;
    if (pixels != nullptr && r->IsPacked() && drawn) {
      for (int y = 0; y < pic.height; ++y) {
        std::copy_n(pic.alpha.begin() + static_cast<std::ptrdiff_t>(y) * pic.width, pic.width,
                    pixels + static_cast<std::ptrdiff_t>(r->Y + g + y) * tex_w + r->X + g);
      }
    }
    auto* glyph = const_cast<ImFontGlyph*>(placed.font->FindGlyphNoFallback(placed.character));
    if (glyph == nullptr) continue;
    if (!drawn) {
      glyph->Visible = 0;
      continue;
    }
    const float ascent = std::round(placed.font->Ascent);
    const float k = placed.scale;
    glyph->X0 = pic.left * k;
    glyph->X1 = (pic.left + static_cast<float>(pic.width)) * k;
    glyph->Y0 = pic.top * k + ascent;
    glyph->Y1 = (pic.top + static_cast<float>(pic.height)) * k + ascent;
    const float u = 1.0f / static_cast<float>(tex_w), v = 1.0f / static_cast<float>(tex_h);
    glyph->U0 = static_cast<float>(r->X + g) * u;
    glyph->V0 = static_cast<float>(r->Y + g) * v;
    glyph->U1 = static_cast<float>(r->X + g + pic.width) * u;
    glyph->V1 = static_cast<float>(r->Y + g + pic.height) * v;
  }
  g_pictures.clear();
  g_pictures.shrink_to_fit();
}

// Chinese, Japanese and Korean characters that texts drawn so far asked
// for and the atlas lacked: the worker renders them from the script
// fallback fonts, so a cell in any of these scripts draws its glyphs in an
// interface of any language while the atlas holds only what is shown.
std::set<char32_t> g_wanted;
std::optional<FontBuild> g_last_build;
// The last build's families that draw in faces of their own.
std::vector<std::string> g_last_installed;
bool g_built_here = false;  // the toolkit's atlas is the last build's (not forgotten since)
constexpr std::size_t kWantedLimit = 12000;

bool is_east_asian_character(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// The language's characters for one use, made once per language.
const std::vector<char32_t>& language_characters(std::string_view language, GlyphUse use) {
  static std::map<std::pair<std::string, GlyphUse>, std::vector<char32_t>> made;
  const std::pair<std::string, GlyphUse> key{std::string(language), use};
  if (const auto found = made.find(key); found != made.end()) return found->second;
  std::vector<char32_t>& out = made[key];
  if (language.empty()) return out;
  for (const auto& [first, last] : east_asian_glyph_ranges(language, use)) {
    for (std::uint32_t c = first; c <= last; ++c) out.push_back(c);
  }
  return out;
}

bool in_language_set(std::string_view language, char32_t c) {
  static std::map<std::string, std::vector<bool>, std::less<>> made;
  auto found = made.find(language);
  if (found == made.end()) {
    std::vector<bool> set(0x10000, false);
    for (char32_t m : language_characters(language, GlyphUse::Interface)) {
      if (m < set.size()) set[m] = true;
    }
    found = made.emplace(std::string(language), std::move(set)).first;
  }
  return c < found->second.size() && found->second[c];
}

// What the East Asian pictures of an atlas answer: the interface
// language's sets, the families whose regular style takes them, and how
// many wanted characters the interface font asks for.
struct GlyphRequest {
  std::string language;
  std::set<std::string> families;
  std::size_t wanted = 0;
  // The size the interface font is rasterised at (the interface scale's),
  // which its pictures are drawn at.
  float pixels = 14.0f;
  bool operator==(const GlyphRequest&) const = default;
};

// The worker and what it answered. The pictures in use stay until newer
// ones arrive, so an atlas built meanwhile keeps drawing them.
struct GlyphState {
  std::optional<GlyphRasteriser> worker;
  std::function<void()> wake;
  std::optional<std::pair<std::uint64_t, GlyphRequest>> in_flight;  // handed over, not answered
  std::optional<GlyphRequest> ready_for;                            // what `ready` answers
  GlyphPictures ready;
  // The interface font's pictures of the last other language answered
  // (what they answered with them): stand-ins on coming back to it.
  std::optional<std::pair<GlyphRequest, std::vector<std::shared_ptr<const GlyphPicture>>>> earlier;
  bool arrived = false;  // newer pictures than the atlas holds
  float pixels = 14.0f;  // of the last build's interface font
};
GlyphState& glyph_state() {
  static GlyphState state;
  return state;
}
GlyphRasteriser& glyph_worker() {
  GlyphState& g = glyph_state();
  if (!g.worker) g.worker.emplace(g.wake);
  return *g.worker;
}

// The files the pictures come from: the interface language's own font
// first, then the Chinese, Japanese and Korean fallbacks in loading order
// (a later one gives what an earlier lacks). The worker takes each
// character from the file the printed pages fall back to when it is one
// of these.
std::vector<GlyphFile> glyph_sources(std::string_view language) {
  std::vector<GlyphFile> out;
  if (const std::optional<FontFace> own = east_asian_font(language)) out.push_back({own->path, own->index});
  for (const LoadedFallback& f : loaded_script_fallbacks(language == "ja")) {
    if (!f.family.starts_with("sys-cjk-") || !f.file) continue;
    const GlyphFile file{f.file->path, f.file->face};
    if (std::find(out.begin(), out.end(), file) == out.end()) out.push_back(file);
  }
  return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> range_pairs(const ImWchar* ranges) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (; ranges[0] != 0; ranges += 2) out.emplace_back(ranges[0], ranges[1]);
  return out;
}

// The interface font's characters: the language's set and the wanted ones.
std::vector<char32_t> interface_characters(std::string_view language) {
  std::vector<char32_t> out = language_characters(language, GlyphUse::Interface);
  const std::set<char32_t> own(out.begin(), out.end());
  for (char32_t c : g_wanted) {
    if (!own.contains(c)) out.push_back(c);
  }
  return out;
}

// Hands the job over when the request is new. While one runs, a request
// that only adds wanted characters waits for its answer (texts drawn
// meanwhile would otherwise overtake every answer); one for another
// language or other families replaces it.
void request_glyphs(const GlyphRequest& request, GlyphJob job) {
  GlyphState& g = glyph_state();
  if (g.in_flight) {
    const GlyphRequest& running = g.in_flight->second;
    if (running.language == request.language && running.families == request.families &&
        running.pixels == request.pixels && running.wanted <= request.wanted) {
      return;
    }
  } else if (g.ready_for == request) {
    return;
  }
  const std::uint64_t generation = glyph_worker().submit(std::move(job));
  g.in_flight.emplace(generation, request);
}

// Places the pictures a target has in the ready answer; none while the
// answer is for another interface language.
// The font each target of the East Asian pictures goes into, as the last
// whole build made them.
std::map<std::string, ImFont*, std::less<>> g_picture_fonts;

// The room a whole build leaves for the East Asian pictures that arrive
// after it (the interface language's set, the characters texts want), apart
// from the cell pictures' own: its place in the texture and the shelves
// filled so far (the open shelf's top, height and next column).
struct InterfacePictureRoom {
  int rect = -1;
  int x = 0, y = 0, width = 0, height = 0;
  int shelf_top = 0, shelf_height = 0, shelf_x = 0;
  bool placed = false;
};
InterfacePictureRoom g_picture_room;
std::size_t g_pictures_added = 0;   // into the room since the process started
std::pair<int, int> g_texture_size;  // of the last build, across and down
bool g_pictures_arrived_in_room = false;  // since the window last looked

// Whether the ready answer's pictures are drawn at the size of the
// target's font: the interface font's follow the interface scale, the
// families' are made at the cell size whatever the scale.
bool ready_pictures_fit(std::string_view target, float interface_pixels) {
  const GlyphState& g = glyph_state();
  return g.ready_for && (target != "interface" || g.ready_for->pixels == interface_pixels);
}

// The interface font's characters the last whole build drew from a
// picture made for another size or language (a stand-in), until the
// worker's pictures for the build arrive and take their glyphs over; and
// the texels their places take in the atlas, gutters and all.
std::set<char32_t> g_stand_ins;
std::size_t g_stand_in_texels = 0;

// Each destination pixel's source pixels and their shares, for a row or
// column of `from` pixels made `to` pixels, `step` source pixels to one.
std::vector<std::vector<std::pair<int, float>>> shrink_weights(int from, int to, float step) {
  std::vector<std::vector<std::pair<int, float>>> out(static_cast<std::size_t>(to));
  for (int d = 0; d < to; ++d) {
    const float a = static_cast<float>(d) * step, b = static_cast<float>(d + 1) * step;
    const int last = std::min(from, static_cast<int>(std::ceil(b)));
    for (int x = static_cast<int>(std::floor(a)); x < last; ++x) {
      const float covered = std::min(b, static_cast<float>(x + 1)) - std::max(a, static_cast<float>(x));
      if (covered > 0) out[static_cast<std::size_t>(d)].emplace_back(x, covered / step);
    }
  }
  return out;
}

// The picture made smaller by `ratio` (below 1): each pixel the mean of
// the pixels it covers, placed and advancing as much less.
std::shared_ptr<const GlyphPicture> shrunk_picture(const GlyphPicture& pic, float ratio) {
  auto out = std::make_shared<GlyphPicture>();
  out->character = pic.character;
  out->advance = pic.advance * ratio;
  out->left = pic.left * ratio;
  out->top = pic.top * ratio;
  if (pic.width <= 0 || pic.height <= 0) return out;
  out->width = std::max(1, static_cast<int>(std::ceil(static_cast<float>(pic.width) * ratio)));
  out->height = std::max(1, static_cast<int>(std::ceil(static_cast<float>(pic.height) * ratio)));
  const auto across = shrink_weights(pic.width, out->width, 1.0f / ratio);
  const auto down = shrink_weights(pic.height, out->height, 1.0f / ratio);
  std::vector<float> rows(static_cast<std::size_t>(pic.height) * static_cast<std::size_t>(out->width), 0.0f);
  for (int y = 0; y < pic.height; ++y) {
    const unsigned char* src = pic.alpha.data() + static_cast<std::ptrdiff_t>(y) * pic.width;
    for (int x = 0; x < out->width; ++x) {
      float sum = 0;
      for (const auto& [from, share] : across[static_cast<std::size_t>(x)]) sum += share * static_cast<float>(src[from]);
      rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(out->width) + static_cast<std::size_t>(x)] = sum;
    }
  }
  out->alpha.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height));
  for (int y = 0; y < out->height; ++y) {
    for (int x = 0; x < out->width; ++x) {
      float sum = 0;
      for (const auto& [from, share] : down[static_cast<std::size_t>(y)]) {
        sum += share * rows[static_cast<std::size_t>(from) * static_cast<std::size_t>(out->width) + static_cast<std::size_t>(x)];
      }
      out->alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(out->width) + static_cast<std::size_t>(x)] =
          static_cast<unsigned char>(std::clamp(std::lround(sum), 0L, 255L));
    }
  }
  return out;
}

// While the worker makes the interface font's pictures at a new size (or
// for a new language), each of the build's characters that has a picture
// in the ready answer draws from it: enlarged by the renderer when it was
// made smaller (it takes no more room than it did), made smaller here when
// it was made larger. A character with no picture at all draws the
// fallback mark, as it did.
void add_stand_in_pictures(ImFontAtlas& atlas, const std::vector<std::shared_ptr<const GlyphPicture>>& pictures,
                           float made_at, std::string_view language, ImFont* font, float interface_pixels) {
  const float ratio = made_at > 0 ? interface_pixels / made_at : 0.0f;
  if (!(ratio > 0)) return;
  constexpr int gutter = kPictureGutter;
  for (const std::shared_ptr<const GlyphPicture>& pic : pictures) {
    const char32_t c = pic->character;
    if (c > 0xFFFF || (!in_language_set(language, c) && !g_wanted.contains(c))) continue;
    AtlasPicture placed{0, font, static_cast<ImWchar>(c), pic};
    if (ratio > 1.0f) {
      placed.scale = ratio;
    } else if (ratio < 1.0f) {
      placed.picture = shrunk_picture(*pic, ratio);
    }
    const GlyphPicture& drawn = *placed.picture;
    if (drawn.width > 0 && drawn.height > 0) {
      g_stand_in_texels += static_cast<std::size_t>(drawn.width + 2 * gutter) * static_cast<std::size_t>(drawn.height + 2 * gutter);
    }
    g_stand_ins.insert(c);
    add_picture(atlas, std::move(placed));
  }
}

// `interface_pixels`: the size the build rasterises the interface font at
// (a font's own size is set only once the atlas is built).
void add_ready_pictures(ImFontAtlas& atlas, std::string_view target, std::string_view language, ImFont* font,
                        float interface_pixels) {
  if (font != nullptr) g_picture_fonts[std::string(target)] = font;
  const bool interface = target == "interface";
  if (interface) {
    g_stand_ins.clear();
    g_stand_in_texels = 0;
  }
  const GlyphState& g = glyph_state();
  if (font == nullptr || !g.ready_for) return;
  const auto found = g.ready.per_target.find(target);
  if (g.ready_for->language != language || !ready_pictures_fit(target, interface_pixels)) {
    if (!interface) return;
    // The language's own pictures at another size before another's.
    if (g.ready_for->language != language && g.earlier && g.earlier->first.language == language) {
      add_stand_in_pictures(atlas, g.earlier->second, g.earlier->first.pixels, language, font, interface_pixels);
    } else if (found != g.ready.per_target.end()) {
      add_stand_in_pictures(atlas, found->second, g.ready_for->pixels, language, font, interface_pixels);
    }
    return;
  }
  if (found == g.ready.per_target.end()) return;
  for (const std::shared_ptr<const GlyphPicture>& pic : found->second) {
    if (pic->character > 0xFFFF) continue;
    add_picture(atlas, AtlasPicture{0, font, static_cast<ImWchar>(pic->character), pic});
  }
}

void publish_glyph_status() {
  const GlyphState& g = glyph_state();
  AtlasFontStatus status;
  // Characters drawn since the last request are still to come too, even in
  // the frame between an answer's arrival and the request for them.
  const std::size_t asked = g.in_flight ? g.in_flight->second.wanted : g.ready_for ? g.ready_for->wanted : 0;
  status.pending = g.in_flight.has_value() || g_wanted.size() > asked;
  status.language = g.ready_for ? g.ready_for->language : std::string();
  for (const auto& [target, pictures] : g.ready.per_target) status.pictures += pictures.size();
  status.wanted = g_wanted.size();
  status.cell_pictures = face_glyphs_held();
  const FaceGlyphAtlasCounts counts = face_glyph_atlas_counts();
  status.cell_picture_builds = counts.builds;
  status.cell_pictures_added = counts.added;
  status.cell_picture_stand_ins = counts.stand_ins;
  status.interface_pictures_added = g_pictures_added;
  status.texture_width = g_texture_size.first;
  status.texture_height = g_texture_size.second;
  for (const InterfaceFontFamily& family : interface_font_families()) {
    if (g_interface_families.contains(family.name)) status.interface_families.emplace_back(family.name);
  }
  status.family_files = g_family_files;
  status.family_files.insert(g_workbook_files.begin(), g_workbook_files.end());
  set_atlas_font_status(std::move(status));
}

// The East Asian pictures the build's fonts ask for: the interface font's
// (the language's set and the wanted characters) and each workbook
// family's regular style's (the language's set for families). Characters
// below U+0100 are every font's own.
// The em of a font of the atlas in pixels: `pixels` is its line box (as
// the toolkit sizes fonts); 0 when the face does not parse.
float atlas_em_pixels(const std::string& bytes, std::uint32_t face, float pixels) {
  const std::optional<FontVerticalMetrics> m = font_vertical_metrics(bytes, face);
  const float box = m ? m->ascent + m->descent : 0.0f;
  return box > 0 ? pixels / box : 0.0f;
}

void request_glyphs_for(const FontBuild& build, const FontDefinitions& defs, float pixels) {
  const auto east_asian_only = [](std::vector<char32_t> chars) {
    std::erase_if(chars, [](char32_t c) { return c < 0x100; });
    return chars;
  };
  GlyphJob job;
  job.pixels = pixels;
  GlyphTarget interface{"interface", {}, east_asian_only(interface_characters(build.glyph_language))};
  if (!interface.characters.empty()) {
    if (const auto ui = defs.data.find("ui"); ui != defs.data.end()) {
      interface.own.push_back({ui->second.bytes, 0, range_pairs(text_glyph_ranges())});
      // At the interface font's em, as a desktop program draws a fallback
      // at its text's size: an ideograph then stands about a quarter taller
      // than a Latin capital, as in the CJK faces' own designs, where the
      // fallback's taller line box would draw it a tenth smaller.
      interface.em_pixels = atlas_em_pixels(*ui->second.bytes, 0, pixels);
    }
    // What the script fallbacks cover is theirs, asked for yet or not.
    for (const ScriptFallbackFont* f : all_script_fallback_fonts()) {
      interface.own.push_back({f->bytes, f->face, range_pairs(f->ranges.Data)});
    }
  }
  GlyphRequest request{build.glyph_language, {}, g_wanted.size(), pixels};
  if (!interface.characters.empty()) job.targets.push_back(std::move(interface));
  const std::vector<char32_t>& family_chars = language_characters(build.glyph_language, GlyphUse::Family);
  for (const auto& [family, keys] : defs.families) {
    if (!is_regular_family_key(family) || family_chars.empty() || !g_fonts.contains(family)) continue;
    GlyphTarget target{family, {}, east_asian_only(family_chars)};
    for (const std::string& key : keys) {
      if (const auto data = defs.data.find(key); data != defs.data.end()) {
        // At the em of the family's first face, which the atlas holds at the cell size.
        if (target.own.empty()) target.em_pixels = atlas_em_pixels(*data->second.bytes, data->second.index, kCellFontPixels);
        target.own.push_back({data->second.bytes, data->second.index, range_pairs(text_glyph_ranges())});
      }
    }
    request.families.insert(family);
    job.targets.push_back(std::move(target));
  }
  // The named families that draw cell text in their own faces take the
  // characters cell texts asked for, and the language's set for families,
  // at their em: a cell's ideographs then advance and draw as on its page.
  std::vector<char32_t> cell_chars = east_asian_only(std::vector<char32_t>(g_wanted.begin(), g_wanted.end()));
  for (char32_t c : east_asian_only(family_chars)) {
    if (!g_wanted.contains(c)) cell_chars.push_back(c);
  }
  for (const auto& [family, file] : g_cell_text_faces) {
    if (cell_chars.empty()) break;
    GlyphTarget target{family, {{file.bytes, file.file.face, range_pairs(text_glyph_ranges())}}, cell_chars};
    target.em_pixels = atlas_em_pixels(*file.bytes, file.file.face, kCellFontPixels);
    request.families.insert(family);
    job.targets.push_back(std::move(target));
  }
  if (job.targets.empty()) return;
  // The East Asian fonts are looked up only for a job that needs them.
  job.sources = glyph_sources(build.glyph_language);
  request_glyphs(request, std::move(job));
}

// The rows a room may take: with the rest of the atlas the texture stays
// within 4096 texels each way, which every renderer takes.
constexpr int kMostPictureRoomRows = 2560;
constexpr int kWidestAtlas = 4096;

// Reserves the room for the pictures still to come: the interface
// language's set for each target when the ready pictures are not that
// language's (for the interface font, not at its size either), and a strip
// for characters texts come to want. A room of more rows than a texture
// takes beside the rest is made wider, and the texture with it.
void reserve_picture_room(ImFontAtlas& atlas, std::string_view language, float pixels) {
  g_picture_room = InterfacePictureRoom{};
  const GlyphState& g = glyph_state();
  // A picture's room with its gap, from its font's line box (an ideograph
  // about as wide as its em and a little taller), a tenth more for the
  // shelves' waste.
  const auto picture_texels = [](float em) {
    return static_cast<std::size_t>((std::ceil(em) + 1) * (std::ceil(em * 1.15f) + 1) * 1.1f);
  };
  std::size_t texels = 0;
  if (!language.empty() && !(g.ready_for && g.ready_for->language == language)) {
    const std::size_t families = g_picture_fonts.size() > 0 ? g_picture_fonts.size() - 1 : 0;
    texels += families * language_characters(language, GlyphUse::Family).size() * picture_texels(kCellFontPixels);
  }
  if (!language.empty() && !(g.ready_for && g.ready_for->language == language && ready_pictures_fit("interface", pixels))) {
    texels += language_characters(language, GlyphUse::Interface).size() * picture_texels(pixels);
  }
  // The strip for wanted characters holds as many at the interface size as
  // 64 rows did at 14 pixels.
  const auto wanted_rows = static_cast<std::size_t>(std::ceil(64.0f * std::max(pixels, kCellFontPixels) / kCellFontPixels));
  // The stand-ins the build placed share those rows with the room: the
  // texture is made wide enough for both, and the room gives up the rows
  // they take (up to half of its own).
  int texture = 1024;
  int width = kFaceGlyphSpareWidth;
  while ((texels + g_stand_in_texels) / static_cast<std::size_t>(width) + wanted_rows >
             static_cast<std::size_t>(kMostPictureRoomRows) &&
         texture < kWidestAtlas) {
    texture *= 2;
    width = texture - (1024 - kFaceGlyphSpareWidth);
  }
  const std::size_t rows = texels / static_cast<std::size_t>(width) + wanted_rows;
  const std::size_t stand_in_rows =
      std::min<std::size_t>(g_stand_in_texels / static_cast<std::size_t>(width), kMostPictureRoomRows / 2);
  atlas.TexDesiredWidth = std::max(atlas.TexDesiredWidth, texture);
  // Each picture takes its gap right and below in the room; the room keeps
  // a gutter left and above, where the toolkit may pack another picture
  // against it. Pictures beyond it go into the next whole build.
  const int height = static_cast<int>(std::min<std::size_t>(rows, kMostPictureRoomRows - stand_in_rows));
  g_picture_room.rect = atlas.AddCustomRectRegular(width + kPictureGutter, height + kPictureGutter);
  g_picture_room.width = width;
  g_picture_room.height = height;
}

void place_picture_room(ImFontAtlas& atlas) {
  if (g_picture_room.rect < 0) return;
  const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g_picture_room.rect);
  g_picture_room.placed = r->IsPacked();
  g_picture_room.x = r->X + kPictureGutter;
  g_picture_room.y = r->Y + kPictureGutter;
}

// Puts the arrived pictures the atlas does not hold yet into the room and
// makes each a glyph of its target's font, uploading the rows they change:
// no whole build. False when the atlas is not the last build's, the answer
// is for another language, or they do not all fit (a whole build then
// takes them).
bool add_arrived_pictures() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  GlyphState& g = glyph_state();
  if (!g_built_here || !g_picture_room.placed || !atlas.IsBuilt() || atlas.TexPixelsAlpha8 == nullptr || !g_last_build ||
      !g.ready_for || g.ready_for->language != g_last_build->glyph_language ||
      !ready_pictures_fit("interface", g.pixels)) {
    return false;
  }
  struct Add {
    ImFont* font;
    const GlyphPicture* picture;
    bool stand_in = false;  // the interface font's glyph for it draws a stand-in
    int x = -1, y = -1;
  };
  std::vector<Add> adds;
  for (const auto& [target, pictures] : g.ready.per_target) {
    const auto found = g_picture_fonts.find(target);
    if (found == g_picture_fonts.end() || found->second == nullptr) continue;
    const bool interface = target == "interface";
    for (const std::shared_ptr<const GlyphPicture>& pic : pictures) {
      // A stand-in's glyph is the one its own picture takes over.
      const bool stand_in = interface && g_stand_ins.contains(pic->character);
      if (pic->character > 0xFFFF ||
          (!stand_in && found->second->FindGlyphNoFallback(static_cast<ImWchar>(pic->character)) != nullptr)) {
        continue;
      }
      adds.push_back(Add{found->second, pic.get(), stand_in});
    }
  }
  // Tallest first, so that the shelves waste little; where each goes,
  // before anything is written: all of them or none.
  std::stable_sort(adds.begin(), adds.end(),
                   [](const Add& a, const Add& b) { return a.picture->height > b.picture->height; });
  InterfacePictureRoom after = g_picture_room;
  for (Add& a : adds) {
    const int w = a.picture->width + kPictureGutter, h = a.picture->height + kPictureGutter;
    if (a.picture->width <= 0 || a.picture->height <= 0) continue;
    if (w > after.width) return false;
    if (after.shelf_x + w > after.width || (h > after.shelf_height && after.shelf_x > 0)) {
      after.shelf_top += after.shelf_height;
      after.shelf_height = 0;
      after.shelf_x = 0;
    }
    after.shelf_height = std::max(after.shelf_height, h);
    if (after.shelf_top + after.shelf_height > after.height) return false;
    a.x = after.x + after.shelf_x;
    a.y = after.y + after.shelf_top;
    after.shelf_x += w;
  }
  const int tex_w = atlas.TexWidth, tex_h = atlas.TexHeight;
  int first_row = tex_h, last_row = 0;
  std::vector<ImFont*> touched;
  for (const Add& a : adds) {
    const GlyphPicture& pic = *a.picture;
    const float ascent = std::round(a.font->Ascent);
    const auto c = static_cast<ImWchar>(pic.character);
    // A stand-in's glyph takes the picture in its place; another is added.
    const auto set_glyph = [&a, c](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                                   float advance) {
      auto* glyph = a.stand_in && g_stand_ins.erase(c) > 0 ? const_cast<ImFontGlyph*>(a.font->FindGlyphNoFallback(c)) : nullptr;
      if (glyph == nullptr) {
        a.font->AddGlyph(nullptr, c, x0, y0, x1, y1, u0, v0, u1, v1, advance);
        return;
      }
      glyph->X0 = x0;
      glyph->Y0 = y0;
      glyph->X1 = x1;
      glyph->Y1 = y1;
      glyph->U0 = u0;
      glyph->V0 = v0;
      glyph->U1 = u1;
      glyph->V1 = v1;
      glyph->AdvanceX = advance;
      glyph->Visible = x0 != x1 && y0 != y1;
    };
    if (a.x < 0) {
      set_glyph(0, 0, 0, 0, 0, 0, 0, 0, pic.advance);
    } else {
      for (int y = 0; y < pic.height; ++y) {
        std::copy_n(pic.alpha.begin() + static_cast<std::ptrdiff_t>(y) * pic.width, pic.width,
                    atlas.TexPixelsAlpha8 + static_cast<std::ptrdiff_t>(a.y + y) * tex_w + a.x);
      }
      const float u = 1.0f / static_cast<float>(tex_w), v = 1.0f / static_cast<float>(tex_h);
      set_glyph(pic.left, pic.top + ascent, pic.left + static_cast<float>(pic.width),
                pic.top + ascent + static_cast<float>(pic.height), static_cast<float>(a.x) * u,
                static_cast<float>(a.y) * v, static_cast<float>(a.x + pic.width) * u,
                static_cast<float>(a.y + pic.height) * v, pic.advance);
      first_row = std::min(first_row, a.y);
      last_row = std::max(last_row, a.y + pic.height);
    }
    if (std::find(touched.begin(), touched.end(), a.font) == touched.end()) touched.push_back(a.font);
  }
  for (ImFont* font : touched) font->BuildLookupTable();
  // A line placed while a font lacked one of these drew it as missing.
  if (!touched.empty()) forget_placed_lines();
  g_picture_room = after;
  g_pictures_added += adds.size();
  if (first_row < last_row) upload_font_texture_rows(first_row, last_row - first_row);
  g.arrived = false;
  g_pictures_arrived_in_room = g_pictures_arrived_in_room || !adds.empty();
  return true;
}

}  // namespace

bool atlas_took_pictures() { return std::exchange(g_pictures_arrived_in_room, false); }

const std::string& interface_font_path() {
  static const std::string path = [] {
    const std::vector<FontCandidate> files = named_family_files("ui");
    return files.empty() ? std::string() : files.front().path;
  }();
  return path;
}

void note_wanted_glyphs(std::string_view text) {
  GlyphDemand& demand = glyph_demand();
  ImGuiIO& io = ImGui::GetIO();
  const bool built = io.Fonts->Fonts.Size > 0 && io.Fonts->IsBuilt();
  const ImFont* font = built ? io.Fonts->Fonts[0] : nullptr;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;  // ASCII: always held
    std::size_t pos = i;
    const char32_t c = core::decode_utf8(text, pos);
    i = pos - 1;
    if (c > 0xFFFF) continue;
    demand.ask(c);
    if (font == nullptr || g_wanted.size() >= kWantedLimit || !is_east_asian_character(c)) continue;
    if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
    // The language's own characters come with its set, asked for or not.
    if (g_last_build && in_language_set(g_last_build->glyph_language, c)) continue;
    g_wanted.insert(c);
  }
}

void hold_language_glyphs(std::string_view language) { glyph_demand().hold_language(language); }

void note_edited_glyphs() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr || context->InputTextState.ID == 0 || context->ActiveId != context->InputTextState.ID) return;
  const ImGuiInputTextState& edit = context->InputTextState;
  const int length = std::min(edit.CurLenW, edit.TextW.Size);
  if (length <= 0) return;
  std::string text(static_cast<std::size_t>(length) * 3 + 1, '\0');
  const int bytes = ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), edit.TextW.Data, edit.TextW.Data + length);
  text.resize(static_cast<std::size_t>(std::max(bytes, 0)));
  note_wanted_glyphs(text);
}

bool atlas_lacks_asked_glyphs() {
  return (glyph_demand().grew() || face_glyphs_asked()) && g_last_build.has_value();
}

std::optional<FontBuild> font_build_for_wanted_glyphs() {
  GlyphState& g = glyph_state();
  if (!g_last_build) return std::nullopt;
  if (std::optional<GlyphPictures> answer = g.worker ? g.worker->take() : std::nullopt) {
    if (g.in_flight && g.in_flight->first == answer->generation) {
      if (g.ready_for && !g.ready_for->language.empty() && g.ready_for->language != g.in_flight->second.language) {
        if (const auto own = g.ready.per_target.find("interface"); own != g.ready.per_target.end()) {
          g.earlier.emplace(*g.ready_for, own->second);
        }
      }
      g.ready_for = g.in_flight->second;
      g.ready = std::move(*answer);
      g.arrived = true;
      log_record(LogLevel::Info, "tabloom",
                 std::to_string(g.ready.rasterised) + " East Asian glyphs rasterised on a worker in " +
                     std::to_string(static_cast<long>(g.ready.milliseconds)) + " ms");
    }
    g.in_flight.reset();
    // The arrived pictures go into the room the last build left for them.
    if (g.arrived) (void)add_arrived_pictures();
    publish_glyph_status();
  }
  // Texts drawn since asked for more: a job for them once none runs.
  if (!g.arrived && !g.in_flight && g.ready_for && g_wanted.size() > g.ready_for->wanted) {
    request_glyphs_for(*g_last_build, g_definitions, g.pixels);
    publish_glyph_status();
  } else if (!g.arrived && !g.in_flight && !g.ready_for && !g_wanted.empty()) {
    request_glyphs_for(*g_last_build, g_definitions, g.pixels);
    publish_glyph_status();
  }
  // Pictures of shaped text asked for go into the atlas's spare room when
  // nothing else calls for a whole build.
  if (!g.arrived && !glyph_demand().grew() && face_glyphs_asked() && add_asked_face_glyphs(*ImGui::GetIO().Fonts)) {
    publish_glyph_status();
  }
  if (!g.arrived && !atlas_lacks_asked_glyphs()) return std::nullopt;
  return g_last_build;
}

void set_glyph_wake(std::function<void()> wake) {
  GlyphState& g = glyph_state();
  g.wake = wake;
  if (g.worker) g.worker->set_on_done(std::move(wake));
}

void find_interface_font_files() {
  (void)interface_font_path();
  for (const InterfaceFontFamily& family : interface_font_families()) {
    for (const FontCandidate& candidate : family.candidates) {
      if (font_file_bytes(candidate.path) != nullptr) break;
    }
  }
}

float load_interface_fonts(ImFontAtlas& atlas, float interface_scale) {
  const float scale = interface_scale > 0.0f ? interface_scale : 1.0f;
  const std::string& path = interface_font_path();
  if (const std::shared_ptr<const std::string> bytes = path.empty() ? nullptr : font_file_bytes(path);
      bytes != nullptr && is_readable_font(*bytes, 0)) {
    ImFontConfig config;
    const float pixels = 14.0f * scale;
    const std::string file = path.substr(path.find_last_of('/') + 1);
    std::snprintf(config.Name, sizeof config.Name, "%s, %gpx", file.c_str(), static_cast<double>(pixels));
    if (ImFont* font = add_kept_font(atlas, *bytes, pixels, config, taken_ranges(text_glyph_ranges()))) {
      font->Scale = 1.0f / scale;
      merge_script_fallbacks(atlas, pixels, bytes.get());
      add_shaped_glyphs(atlas, font, pixels);
      return pixels;
    }
  }
  // The toolkit's own font is drawn at 13 pixels.
  ImFontConfig config;
  config.SizePixels = 13.0f * scale;
  config.GlyphRanges = taken_ranges(atlas.GetGlyphRangesDefault());
  ImFont* font = atlas.AddFontDefault(&config);
  font->Scale = 1.0f / scale;
  merge_script_fallbacks(atlas, config.SizePixels, nullptr);
  add_shaped_glyphs(atlas, font, config.SizePixels);
  return config.SizePixels;
}

bool atlas_holds(const FontBuild& build) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (!g_built_here || !g_last_build || !atlas.IsBuilt() || atlas.Fonts.Size == 0 || glyph_state().arrived ||
      glyph_demand().grew() || face_glyphs_asked()) {
    return false;
  }
  if (g_last_build->glyph_language != build.glyph_language ||
      g_last_build->interface_scale != build.interface_scale) {
    return false;
  }
  if (families_drawn_in_own_faces(std::vector<std::string>(build.families.begin(), build.families.end())) !=
      g_last_installed) {
    return false;
  }
  g_last_build = build;
  return true;
}

void forget_toolkit_fonts() {
  g_built_here = false;
  g_picture_fonts.clear();
  g_picture_room = InterfacePictureRoom{};
  g_fonts.clear();
  g_interface_families.clear();
  g_family_files.clear();
  g_workbook_files.clear();
  g_sized.clear();
  clear_shaping_fonts();
  forget_face_glyphs();
}

void rebuild_toolkit_fonts(const FontBuild& build) {
  build_toolkit_fonts(*ImGui::GetIO().Fonts, build);
  request_built_glyphs();
}

void request_built_glyphs() {
  if (!g_last_build) return;
  request_glyphs_for(*g_last_build, g_definitions, glyph_state().pixels);
  publish_glyph_status();
}

void build_toolkit_fonts(ImFontAtlas& atlas, const FontBuild& build) {
  const auto started = std::chrono::steady_clock::now();
  atlas.Clear();
  // At least 1024 texels across, as wide as the texture of a whole build
  // once was or wider: kept frames drawn over a texture 512 across came
  // out one shade apart from the same frames drawn whole.
  atlas.TexDesiredWidth = 1024;
  g_taken_ranges.clear();
  g_picture_fonts.clear();
  // What texts asked for until now is in this build.
  glyph_demand().built();
  g_fonts.clear();
  const float interface_pixels = load_interface_fonts(atlas, build.interface_scale);
  ImFont* interface_font = atlas.Fonts.Size > 0 ? atlas.Fonts[0] : nullptr;
  add_ready_pictures(atlas, "interface", build.glyph_language, interface_font, interface_pixels);
  g_last_build = build;
  // The named families draw the icons' fixed Latin letters only: they need
  // no East Asian glyphs.
  load_interface_families(atlas);
  load_sized_faces(atlas, build.interface_scale);
  FontDefinitions defs;
  // Characters a family lacks come from the interface font.
  if (std::shared_ptr<const std::string> ui = interface_font_path().empty() ? nullptr : font_file_bytes(interface_font_path())) {
    defs.data["ui"] = FontDefinitions::Data{std::move(ui), 0};
    defs.proportional = {"ui"};
  }
  const std::set<std::string>& families = build.families;
  // A family drawn in the cell family's faces (Calibri's twin) draws in
  // "cell"; the others take the faces their printed pages embed.
  const std::vector<std::string> installed =
      families_drawn_in_own_faces(std::vector<std::string>(families.begin(), families.end()));
  g_last_installed = installed;
  g_built_here = true;
  const std::vector<std::string> taken = register_workbook_families(defs, installed, {}, chosen_family_faces);
  // A face the toolkit cannot parse (a Type 1 file of a family, a damaged
  // file) would stop the atlas build: it is left out, and a family left
  // with none draws as its name says (`cell_font_family`).
  (void)drop_unreadable_fonts(defs);
  std::set<std::string> loaded;
  for (const std::string& name : taken) {
    if (defs.families.contains(font_family_key(name, false, false))) loaded.insert(name);
  }
  g_workbook_files.clear();
  for (const std::string& name : loaded) {
    for (const FontFace& face : chosen_family_faces(name)) {
      g_workbook_files[font_family_key(name, face.weight >= 600, face.italic)] = face.path;
    }
  }
  if (taken.size() < installed.size()) {
    log_record(LogLevel::Warn, "tabloom",
               std::to_string(installed.size() - taken.size()) + " of the workbook's " +
                   std::to_string(installed.size()) +
                   " installed font families are not loaded (too many or too large): their cells draw in the "
                   "interface font");
  }
  for (const auto& [family, keys] : defs.families) {
    ImFont* font = nullptr;
    const FontDefinitions::Data* primary = nullptr;
    for (const std::string& key : keys) {
      const auto data = defs.data.find(key);
      if (data == defs.data.end()) continue;
      ImFontConfig config;
      config.FontNo = static_cast<int>(data->second.index);
      config.MergeMode = font != nullptr;  // later faces fill in missing glyphs, at the first's em
      float size = kCellFontPixels;
      if (primary == nullptr) {
        primary = &data->second;
        // Named by its file as the named families are: "Caladea-Regular.ttf, 14px".
        const std::size_t index_at = key.rfind(':');
        const std::size_t file_at = index_at == std::string::npos ? index_at : key.rfind(':', index_at - 1);
        const std::string file = file_at == std::string::npos ? key : key.substr(file_at + 1, index_at - file_at - 1);
        std::snprintf(config.Name, sizeof config.Name, "%s, %gpx", file.c_str(), static_cast<double>(kCellFontPixels));
      } else {
        size = merged_pixels(*primary->bytes, primary->index, *data->second.bytes, data->second.index, kCellFontPixels);
      }
      ImFont* added = add_kept_font(atlas, *data->second.bytes, size, config, taken_ranges(text_glyph_ranges()));
      if (font == nullptr) font = added;
    }
    // The East Asian glyphs go into a family's regular style alone: they
    // come from one regular face, so its bold and italic styles would only
    // hold the same pictures again (`cell_font_for` draws a text that needs
    // them in the regular style).
    if (font != nullptr && is_regular_family_key(family)) {
      add_ready_pictures(atlas, family, build.glyph_language, font, interface_pixels);
    }
    if (font != nullptr) g_fonts[family] = font;
  }
  // Rasterised here rather than when the renderer asks for the texture, so
  // that the log tells what a build costs.
  reserve_face_glyphs(atlas);
  reserve_picture_room(atlas, build.glyph_language, interface_pixels);
  atlas.Build();
  // Wider rather than taller than a renderer takes: the pictures placed
  // whole (the interface language's set at twice the scale, a workbook's
  // families) may not fit the rows the rooms left.
  // The width that holds the texels the build took within that height, in
  // one build more where it can.
  while (atlas.TexHeight > kWidestAtlas && atlas.TexWidth < kWidestAtlas) {
    int wider = atlas.TexWidth * 2;
    while (wider < kWidestAtlas && static_cast<long>(atlas.TexWidth) * atlas.TexHeight / wider > kWidestAtlas) wider *= 2;
    atlas.TexDesiredWidth = wider;
    atlas.Build();
  }
  fill_pictures(atlas);
  place_face_glyphs(atlas);
  place_picture_room(atlas);
  g_texture_size = {atlas.TexWidth, atlas.TexHeight};
  g_definitions = std::move(defs);
  glyph_state().arrived = false;
  glyph_state().pixels = interface_pixels;
  publish_glyph_status();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  log_record(LogLevel::Info, "tabloom",
             "interface fonts built" + built_for(build.glyph_language) + " with " +
                 std::to_string(loaded.size()) + " of the workbook's " + std::to_string(families.size()) +
                 " font families in " + std::to_string(ms.count()) + " ms, " + std::to_string(atlas.TexWidth) + "x" +
                 std::to_string(atlas.TexHeight) + " texture");
  set_loaded_font_families(std::move(loaded));
}

// Each named family's own file at the cell size, with what the file lacks
// from the interface font (and, for "serif" and "mono", from the cell
// font first), each fallback at the family's em. The two
// interface families hold the icons' characters only; the others every
// character of cell text. A family without a file of its own draws in its
// substitute ("cell" for the cell variants, "ui" for "ui-bold").
void load_interface_families(ImFontAtlas& atlas) {
  g_interface_families.clear();
  g_family_files.clear();
  g_cell_text_faces.clear();
  const std::shared_ptr<const std::string> interface_bytes =
      interface_font_path().empty() ? nullptr : font_file_bytes(interface_font_path());
  const bool interface_readable = interface_bytes != nullptr && is_readable_font(*interface_bytes, 0);
  std::optional<LoadedFontFile> cell;
  const auto merge = [&atlas](const LoadedFontFile& primary, const std::string& bytes, std::uint32_t face,
                              std::string_view fallback, std::string_view family, const ImWchar* ranges) {
    ImFontConfig config;
    config.FontNo = static_cast<int>(face);
    config.MergeMode = true;
    std::snprintf(config.Name, sizeof config.Name, "%s", aligned_copy_name(fallback, family).c_str());
    add_kept_font(atlas, bytes, merged_pixels(*primary.bytes, primary.file.face, bytes, face, kCellFontPixels),
                  config, ranges);
  };
  const std::vector<std::string> loaded =
      register_interface_families([&](std::string_view family, const FontCandidate& file) {
        std::optional<LoadedFontFile> own = load_first_readable_font({file});
        if (!own) return false;
        // The regular interface font draws the interface's texts itself;
        // the bold one draws titles, headings and the selected tab.
        const bool icons_only = family == "ui";
        const ImWchar* ranges = taken_ranges(icons_only ? icon_glyph_ranges() : text_glyph_ranges());
        ImFontConfig config;
        config.FontNo = static_cast<int>(file.face);
        const std::string name = file.path.substr(file.path.find_last_of("/\\") + 1);
        std::snprintf(config.Name, sizeof config.Name, "%s, %gpx", name.c_str(), static_cast<double>(kCellFontPixels));
        ImFont* font = add_kept_font(atlas, *own->bytes, kCellFontPixels, config, ranges);
        if (font == nullptr) return false;
        if ((family == "serif" || family == "mono") && cell) {
          merge(*own, *cell->bytes, cell->file.face, "cell", family, ranges);
        }
        if (file.path != interface_font_path() && interface_readable) {
          merge(*own, *interface_bytes, 0, "ui", family, ranges);
        }
        if (family == "cell") cell = own;
        if (family == "cell" || family == "serif" || family == "mono") {
          add_ready_pictures(atlas, family, g_last_build ? g_last_build->glyph_language : std::string(), font, 0.0f);
          g_cell_text_faces.emplace(std::string(family), *own);
        }
        g_interface_families[std::string(family)] = font;
        g_family_files[std::string(family)] = file.path;
        return true;
      });
  for (std::string_view family : named_font_families()) {
    const std::string_view substitute = family_substitute(family);
    if (g_interface_families.contains(family) || substitute.empty()) continue;
    if (const auto found = g_interface_families.find(substitute); found != g_interface_families.end()) {
      g_interface_families[std::string(family)] = found->second;
      g_family_files[std::string(family)] = g_family_files[std::string(substitute)];
    }
  }
  if (loaded.size() < interface_font_families().size()) {
    log_record(LogLevel::Warn, "tabloom",
               "only " + std::to_string(loaded.size()) + " of the interface font families found a font file");
  }
}

UiFont ui_font(float points, std::string_view text) { return sized_font("ui", points, text); }
UiFont ui_bold_font(float points, std::string_view text) { return sized_font("ui-bold", points, text); }
UiFont ui_mono_font(float points, std::string_view text) { return sized_font("mono", points, text); }

UiFont ui_drawn_font(float points, bool bold, std::string_view text) {
  const std::string_view family = bold ? "ui-bold" : "ui";
  if (drawn_text_in_faces(text)) {
    note_wanted_glyphs(text);
    if (ImFont* face = atlas_sized_face(family, points)) {
      return UiFont{face, points * ImGui::GetIO().FontGlobalScale, bold};
    }
  }
  return sized_font(family, points, text);
}

std::vector<float> ui_font_sizes(bool bold) {
  return bold ? std::vector<float>(std::begin(kBoldSizes), std::end(kBoldSizes))
              : std::vector<float>(std::begin(kRegularSizes), std::end(kRegularSizes));
}

bool family_draws_text(std::string_view family, std::string_view text) {
  note_wanted_glyphs(text);
  const ImFont* font = interface_family_font(family);
  if (font == nullptr) font = ImGui::GetIO().Fonts->Fonts.Size > 0 ? ImGui::GetIO().Fonts->Fonts[0] : nullptr;
  if (font == nullptr) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    if (c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) return false;
  }
  return true;
}

ImFont* bold_interface_font(std::string_view text) {
  ImFont* bold = interface_family_font("ui-bold");
  if (bold != nullptr && family_draws_text("ui-bold", text)) return bold;
  return ImGui::GetFont();
}

ImFont* interface_family_font(std::string_view family) {
  const auto found = g_interface_families.find(family);
  return found == g_interface_families.end() ? nullptr : found->second;
}

ImFont* cell_font(std::string_view name, bool bold, bool italic) {
  const std::string family = cell_font_family(name, bold, italic);
  if (const auto found = g_fonts.find(family); found != g_fonts.end()) return found->second;
  return interface_family_font(family);
}

ImFont* cell_font_for(std::string_view name, bool bold, bool italic, std::string_view text) {
  note_wanted_glyphs(text);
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

ImFont* CellFontMemo::font_for(std::string_view name, bool bold, bool italic, std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // The grid's painter draws what the family lacks from the interface font,
  // character by character at the family's em (a letter with marks whole in
  // one face), as the printed page does: the text stays in its family.
  // Hebrew, Arabic and Thai draw as the interface font's shaped glyphs
  // (the painter asks for their display text: private characters).
  const auto shaped = [text] {
    for (std::size_t pos = 0; pos < text.size();) {
      if (const char32_t c = core::decode_utf8(text, pos); c >= kFirstShapedCharacter && c <= kLastShapedCharacter) return true;
    }
    return false;
  };
  if (!ascii && (needs_visual_order(text) || shaped())) return cell_font_for(name, bold, italic, text);
  if (!ascii) {
    note_wanted_glyphs(text);
    return cell_font(name, bold, italic);
  }
  for (const Entry& e : entries_) {
    if (e.bold == bold && e.italic == italic && e.name == name) return e.font;
  }
  ImFont* font = cell_font(name, bold, italic);
  entries_.push_back(Entry{std::string(name), bold, italic, font});
  return font;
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
