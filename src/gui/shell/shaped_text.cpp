// Visual order through FriBidi, shaping through HarfBuzz over the script
// fonts' bytes; the toolkit sees the result as characters.
#include "gui/shell/internal/shaped_text.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "core/unicode.h"

namespace tabloom::gui {

namespace {

// A HarfBuzz font over bytes that outlive it (or over its own copy).
class ShapingHbFont {
 public:
  ShapingHbFont(const std::string& bytes, unsigned face) : ShapingHbFont(bytes.data(), bytes.size(), face, false) {}
  ShapingHbFont(const void* data, std::size_t size, unsigned face, bool copy) {
    hb_blob_t* blob = hb_blob_create(static_cast<const char*>(data), static_cast<unsigned>(size),
                                     copy ? HB_MEMORY_MODE_DUPLICATE : HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* f = hb_face_create(blob, face);
    hb_blob_destroy(blob);
    if (hb_face_get_glyph_count(f) > 0) {
      font_ = hb_font_create(f);
      // The line box as the toolkit sizes a font by it: the horizontal
      // header's ascender less its descender.
      hb_blob_t* hhea = hb_face_reference_table(f, HB_TAG('h', 'h', 'e', 'a'));
      unsigned length = 0;
      const auto* t = reinterpret_cast<const unsigned char*>(hb_blob_get_data(hhea, &length));
      if (t != nullptr && length >= 8) {
        const auto ascender = static_cast<std::int16_t>((t[4] << 8) | t[5]);
        const auto descender = static_cast<std::int16_t>((t[6] << 8) | t[7]);
        line_box_ = static_cast<float>(ascender - descender);
      }
      hb_blob_destroy(hhea);
      upem_ = static_cast<float>(hb_face_get_upem(f));
    }
    hb_face_destroy(f);
  }
  ~ShapingHbFont() {
    if (font_ != nullptr) hb_font_destroy(font_);
  }
  ShapingHbFont(const ShapingHbFont&) = delete;
  ShapingHbFont& operator=(const ShapingHbFont&) = delete;

  // `whole_letters`: no ligatures, so that each glyph stays one character's.
  std::vector<ShapedGlyph> shape(std::string_view text, bool rtl, bool whole_letters = false) const {
    std::vector<ShapedGlyph> out;
    if (font_ == nullptr || text.empty()) return out;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    // Marks keep clusters of their own, so that each is placed as a glyph of its own character.
    if (whole_letters) hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    static const std::array<hb_feature_t, 3> kNoLigatures = {
        hb_feature_t{HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        hb_feature_t{HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        hb_feature_t{HB_TAG('d', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    hb_shape(font_, buf, whole_letters ? kNoLigatures.data() : nullptr, whole_letters ? 3u : 0u);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    out.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      out.push_back(ShapedGlyph{info[i].codepoint, pos[i].x_advance, info[i].cluster, pos[i].x_offset, pos[i].y_offset});
    }
    hb_buffer_destroy(buf);
    return out;
  }

  // The font's own glyph of the character, 0 when it has none.
  std::uint32_t nominal_glyph(char32_t c) const {
    hb_codepoint_t g = 0;
    return font_ != nullptr && hb_font_get_nominal_glyph(font_, c, &g) ? g : 0;
  }
  float line_box_units() const { return line_box_; }
  float units_per_em() const { return upem_; }

 private:
  hb_font_t* font_ = nullptr;
  float line_box_ = 0;
  float upem_ = 0;
};

struct RegisteredShapingFont {
  ShapingFont font;
  std::unique_ptr<ShapingHbFont> hb;
};

std::mutex g_shaping_lock;
std::array<std::optional<RegisteredShapingFont>, kShapingScripts> g_shaping_fonts;
std::unordered_map<std::string, std::string> g_shown_texts;  // logical text -> display text

constexpr std::size_t kShownTextsLimit = 4096;

// The text fonts lines are placed over, by their bytes and face; and the
// lines placed, by font and text.
struct LineFontKey {
  const void* data = nullptr;
  std::size_t size = 0;
  unsigned face = 0;
  bool operator==(const LineFontKey&) const = default;
};
struct LineFontKeyHash {
  std::size_t operator()(const LineFontKey& k) const {
    return std::hash<const void*>()(k.data) ^ (k.size * 31u) ^ (static_cast<std::size_t>(k.face) << 7);
  }
};
std::unordered_map<LineFontKey, std::unique_ptr<ShapingHbFont>, LineFontKeyHash> g_line_fonts;
std::unordered_map<std::string, std::shared_ptr<const PlacedLine>> g_placed_lines;
constexpr std::size_t kPlacedLinesLimit = 16384;
constexpr std::size_t kLineFontsLimit = 64;

}  // namespace

std::optional<ShapingScript> shaping_script_of(char32_t c) {
  if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return ShapingScript::Hebrew;
  if (c >= 0x0E00 && c <= 0x0E7F) return ShapingScript::Thai;
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
      (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) {
    return ShapingScript::Arabic;
  }
  return std::nullopt;
}

namespace {

std::optional<ShapingScript> shaping_script_at(char32_t c) { return shaping_script_of(c); }

bool is_joining_control(char32_t c) { return c == 0x200C || c == 0x200D; }

bool is_bidi_format_control(char32_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The line's characters with the byte offset of each (and one past the last).
struct DecodedLine {
  std::vector<FriBidiChar> chars;
  std::vector<std::size_t> offsets;
};

DecodedLine decode_line(std::string_view line) {
  DecodedLine d;
  for (std::size_t pos = 0; pos < line.size();) {
    d.offsets.push_back(pos);
    d.chars.push_back(static_cast<FriBidiChar>(core::decode_utf8(line, pos)));
  }
  d.offsets.push_back(line.size());
  return d;
}

// Pieces with their character ranges, for the display text's mirroring.
struct VisualCharPiece {
  std::size_t first = 0, last = 0;  // characters [first, last)
  bool rtl = false;
  std::optional<ShapingScript> script;
};

// `rtl_base`: the paragraph's direction when the caller knows it (a line
// of a paragraph whose direction its first line decided), else that of
// the line's first strong character.
std::vector<VisualCharPiece> visual_char_pieces(const DecodedLine& d, std::optional<bool> rtl_base = std::nullopt) {
  std::vector<VisualCharPiece> out;
  const auto n = static_cast<FriBidiStrIndex>(d.chars.size());
  if (n == 0) return out;
  std::vector<FriBidiCharType> types(d.chars.size());
  std::vector<FriBidiBracketType> brackets(d.chars.size());
  std::vector<FriBidiLevel> levels(d.chars.size());
  std::vector<FriBidiStrIndex> map(d.chars.size());
  fribidi_get_bidi_types(d.chars.data(), n, types.data());
  fribidi_get_bracket_types(d.chars.data(), n, types.data(), brackets.data());
  FriBidiParType base = !rtl_base ? FRIBIDI_PAR_ON : *rtl_base ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  bool ordered = fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) != 0;
  for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<std::size_t>(i)] = i;
  if (ordered) {
    ordered = fribidi_reorder_line(0, types.data(), n, 0, base, levels.data(), nullptr, map.data()) != 0;
  }
  if (!ordered) {  // left to right as written
    for (FriBidiStrIndex i = 0; i < n; ++i) {
      map[static_cast<std::size_t>(i)] = i;
      levels[static_cast<std::size_t>(i)] = 0;
    }
  }
  // Each character's script; a joiner takes its neighbour's, so that it
  // stays inside the run whose joining it controls.
  std::vector<std::optional<ShapingScript>> scripts(d.chars.size());
  for (std::size_t i = 0; i < d.chars.size(); ++i) scripts[i] = shaping_script_at(d.chars[i]);
  for (std::size_t i = 0; i < d.chars.size(); ++i) {
    if (!is_joining_control(d.chars[i])) continue;
    if (i > 0 && scripts[i - 1]) scripts[i] = scripts[i - 1];
    else if (i + 1 < d.chars.size()) scripts[i] = scripts[i + 1];
  }
  for (std::size_t v = 0; v < d.chars.size(); ++v) {
    const auto l = static_cast<std::size_t>(map[v]);
    if (is_bidi_format_control(d.chars[l])) continue;
    const bool rtl = (levels[l] & 1) != 0;
    const bool continues = !out.empty() && out.back().rtl == rtl && out.back().script == scripts[l] &&
                           (rtl ? l + 1 == out.back().first : l == out.back().last);
    if (continues) {
      if (rtl) out.back().first = l;
      else out.back().last = l + 1;
    } else {
      out.push_back(VisualCharPiece{l, l + 1, rtl, scripts[l]});
    }
  }
  return out;
}

std::string display_one_line(std::string_view line) {
  const DecodedLine d = decode_line(line);
  std::string out;
  for (const VisualCharPiece& piece : visual_char_pieces(d)) {
    const std::size_t begin = d.offsets[piece.first];
    const std::string_view run = line.substr(begin, d.offsets[piece.last] - begin);
    const RegisteredShapingFont* font = nullptr;
    if (piece.script) {
      if (const std::optional<RegisteredShapingFont>& f = g_shaping_fonts[static_cast<std::size_t>(*piece.script)]) font = &*f;
    }
    if (font != nullptr && font->hb) {
      for (const ShapedGlyph& g : font->hb->shape(run, piece.rtl)) {
        if (g.glyph != 0 && g.glyph < font->font.glyphs) {
          core::append_utf8(out, font->font.first + g.glyph);
        } else {  // what the font lacks keeps its character
          std::size_t at = g.cluster;
          core::append_utf8(out, core::decode_utf8(run, at));
        }
      }
      continue;
    }
    if (!piece.rtl) {
      out += run;
      continue;
    }
    for (std::size_t i = piece.last; i-- > piece.first;) {
      FriBidiChar c = d.chars[i];
      FriBidiChar mirrored = c;
      if (fribidi_get_mirror_char(c, &mirrored)) c = mirrored;
      core::append_utf8(out, static_cast<char32_t>(c));
    }
  }
  return out;
}

}  // namespace

std::vector<ShapedGlyph> shape_run(const std::string& font_bytes, unsigned face, std::string_view text, bool rtl) {
  const ShapingHbFont font(font_bytes, face);
  return font.shape(text, rtl);
}

std::vector<VisualPiece> visual_pieces(std::string_view line) { return visual_pieces_of(line, std::nullopt); }

std::vector<VisualPiece> visual_pieces_of(std::string_view line, std::optional<bool> rtl_base) {
  const DecodedLine d = decode_line(line);
  std::vector<VisualPiece> out;
  for (const VisualCharPiece& p : visual_char_pieces(d, rtl_base)) {
    out.push_back(VisualPiece{d.offsets[p.first], d.offsets[p.last], p.rtl, p.script});
  }
  return out;
}

bool first_strong_is_right_to_left(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(core::decode_utf8(text, pos)));
    if (type == FRIBIDI_TYPE_LTR) return false;
    if (type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL) return true;
  }
  return false;
}

bool needs_visual_order(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0xD6) continue;  // ASCII, continuation bytes and letters before Hebrew
    std::size_t pos = i;
    const char32_t c = core::decode_utf8(text, pos);
    if (shaping_script_at(c) || is_bidi_format_control(c) || c == 0x200F) return true;
    i = pos - 1;
  }
  return false;
}

void set_shaping_font(ShapingScript script, ShapingFont font) {
  std::lock_guard<std::mutex> guard(g_shaping_lock);
  RegisteredShapingFont r;
  r.hb = font.bytes ? std::make_unique<ShapingHbFont>(*font.bytes, font.face) : nullptr;
  r.font = std::move(font);
  g_shaping_fonts[static_cast<std::size_t>(script)] = std::move(r);
  g_shown_texts.clear();
  g_placed_lines.clear();
}

void clear_shaping_fonts() {
  std::lock_guard<std::mutex> guard(g_shaping_lock);
  for (auto& f : g_shaping_fonts) f.reset();
  g_shown_texts.clear();
  // A new atlas may hold other fonts at the same addresses.
  g_placed_lines.clear();
  g_line_fonts.clear();
}

void forget_placed_lines() {
  std::lock_guard<std::mutex> guard(g_shaping_lock);
  g_placed_lines.clear();
}

char32_t shaped_glyph_character(ShapingScript script, std::uint32_t glyph) {
  std::lock_guard<std::mutex> guard(g_shaping_lock);
  const std::optional<RegisteredShapingFont>& f = g_shaping_fonts[static_cast<std::size_t>(script)];
  if (!f || glyph >= f->font.glyphs) return 0;
  return f->font.first + glyph;
}

std::string display_text(std::string_view logical) {
  if (!needs_visual_order(logical)) return std::string(logical);
  std::lock_guard<std::mutex> guard(g_shaping_lock);
  std::string key(logical);
  if (const auto found = g_shown_texts.find(key); found != g_shown_texts.end()) return found->second;
  std::string out;
  for (std::size_t start = 0; start <= logical.size();) {
    const std::size_t feed = logical.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? logical.size() : feed;
    out += display_one_line(logical.substr(start, end - start));
    if (feed == std::string_view::npos) break;
    out += '\n';
    start = feed + 1;
  }
  if (g_shown_texts.size() >= kShownTextsLimit) g_shown_texts.clear();
  g_shown_texts.emplace(std::move(key), out);
  return out;
}

namespace {

// The fallback font of a line: its shaping font and its pixels (of the
// line font's atlas size) per unit; none when the line has none.
struct LineFallback {
  const ShapingHbFont* font = nullptr;
  float pixels_per_unit = 0;
};

// Whether the face has its own glyph for every character of the text.
bool face_has_all(const ShapingHbFont& face, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (face.nominal_glyph(core::decode_utf8(text, pos)) == 0) return false;
  }
  return true;
}

// Places one visual piece at `pen`, moving the pen past it.
void place_piece(std::string_view run, const VisualCharPiece& piece, const DecodedLine& d, const ShapingHbFont* text_font,
                 float text_pixels_per_unit, const LineFallback& fallback,
                 const std::function<float(char32_t)>& atlas_advance,
                 const std::function<float(char32_t)>& fallback_advance, PlacedLine& out) {
  float& pen = out.advance;
  const auto by_atlas = [&](char32_t c) {
    out.glyphs.push_back(PlacedGlyph{c, pen, 0});
    pen += atlas_advance(c);
  };
  const RegisteredShapingFont* script_font = nullptr;
  if (piece.script) {
    if (const std::optional<RegisteredShapingFont>& f = g_shaping_fonts[static_cast<std::size_t>(*piece.script)]) {
      if (f->hb) script_font = &*f;
    }
  }
  if (script_font != nullptr) {
    const float k = script_font->font.pixels_per_unit;
    for (const ShapedGlyph& g : script_font->hb->shape(run, piece.rtl)) {
      if (g.glyph == 0 || g.glyph >= script_font->font.glyphs) {  // what the font lacks keeps its character
        std::size_t at = g.cluster;
        by_atlas(core::decode_utf8(run, at));
        continue;
      }
      const char32_t c = script_font->font.first + g.glyph;
      if (!(k > 0)) {
        by_atlas(c);
        continue;
      }
      out.glyphs.push_back(PlacedGlyph{c, pen + static_cast<float>(g.x_offset) * k, -static_cast<float>(g.y_offset) * k});
      pen += static_cast<float>(g.advance) * k;
    }
    return;
  }
  if (piece.rtl) {  // mirrored, character by character
    for (std::size_t i = piece.last; i-- > piece.first;) {
      FriBidiChar c = d.chars[i];
      FriBidiChar mirrored = c;
      if (fribidi_get_mirror_char(c, &mirrored)) c = mirrored;
      by_atlas(static_cast<char32_t>(c));
    }
    return;
  }
  if (text_font == nullptr || !(text_pixels_per_unit > 0)) {
    for (std::size_t i = piece.first; i < piece.last; ++i) by_atlas(static_cast<char32_t>(d.chars[i]));
    return;
  }
  // A letter with marks the face lacks one of is drawn whole in the
  // fallback face, as printed pages keep it in one face: the face's mark
  // on another face's letter would sit wrong. (A single character the face
  // lacks draws as the atlas has it, from the faces merged after it.)
  const std::vector<std::size_t> letters = core::grapheme_cluster_starts(run);
  std::vector<bool> elsewhere(letters.size(), false);
  if (fallback.font != nullptr && fallback.pixels_per_unit > 0) {
    for (std::size_t l = 0; l + 1 < letters.size(); ++l) {
      const std::string_view letter = run.substr(letters[l], letters[l + 1] - letters[l]);
      std::size_t second = 0;
      (void)core::decode_utf8(letter, second);
      elsewhere[l] = second < letter.size() && !face_has_all(*text_font, letter) && face_has_all(*fallback.font, letter);
    }
  }
  std::size_t placed_elsewhere = letters.size();  // the last letter placed in the fallback face
  const auto place_in_fallback = [&](std::size_t l) {
    const std::string_view letter = run.substr(letters[l], letters[l + 1] - letters[l]);
    const float k = fallback.pixels_per_unit;
    for (const ShapedGlyph& g : fallback.font->shape(letter, false, true)) {
      std::size_t at = g.cluster;
      const char32_t c = core::decode_utf8(letter, at);
      out.glyphs.push_back(
          PlacedGlyph{c, pen + static_cast<float>(g.x_offset) * k, -static_cast<float>(g.y_offset) * k, true});
      pen += static_cast<float>(g.advance) * k;
    }
  };
  const std::vector<ShapedGlyph> glyphs = text_font->shape(run, false, true);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const ShapedGlyph& g = glyphs[i];
    const auto letter_at = static_cast<std::size_t>(
        std::upper_bound(letters.begin(), letters.end(), static_cast<std::size_t>(g.cluster)) - letters.begin() - 1);
    if (letter_at < elsewhere.size() && elsewhere[letter_at]) {
      if (placed_elsewhere != letter_at) place_in_fallback(letter_at);
      placed_elsewhere = letter_at;
      continue;
    }
    if (i > 0 && glyphs[i - 1].cluster == g.cluster) continue;  // a character the shaper split: drawn once
    // The characters of the glyph's cluster: up to the next cluster's start.
    std::size_t end = run.size();
    for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
      if (glyphs[j].cluster != g.cluster) {
        end = glyphs[j].cluster;
        break;
      }
    }
    std::size_t at = g.cluster;
    const char32_t c = core::decode_utf8(run, at);
    if (at == end && g.glyph != 0 && g.glyph == text_font->nominal_glyph(c)) {
      out.glyphs.push_back(PlacedGlyph{c, pen + static_cast<float>(g.x_offset) * text_pixels_per_unit,
                                       -static_cast<float>(g.y_offset) * text_pixels_per_unit});
      pen += static_cast<float>(g.advance) * text_pixels_per_unit;
      continue;
    }
    // A letter the face lacks (another font of the atlas draws it, or the
    // fallback font at the line's em when the line's atlas font has none)
    // or letters the shaper made one glyph of: as the atlases have them.
    for (std::size_t pos = g.cluster; pos < end;) {
      const char32_t letter = core::decode_utf8(run, pos);
      const float elsewhere_advance = fallback_advance ? fallback_advance(letter) : -1.0f;
      if (!(elsewhere_advance >= 0)) {
        by_atlas(letter);
        continue;
      }
      out.glyphs.push_back(PlacedGlyph{letter, pen, 0, true});
      pen += elsewhere_advance * out.fallback_scale;
    }
  }
}

// The shaping font over a face of bytes that outlive the atlas build
// (called under the shaping lock; the caller keeps them to a bound).
const ShapingHbFont* line_font(const void* data, std::size_t size, unsigned index) {
  const LineFontKey face{data, size, index};
  auto found = g_line_fonts.find(face);
  if (found == g_line_fonts.end()) {
    found = g_line_fonts.emplace(face, std::make_unique<ShapingHbFont>(data, size, index, true)).first;
  }
  return found->second.get();
}

}  // namespace

std::shared_ptr<const PlacedLine> placed_line(std::string_view line, const LineFont& font,
                                              const std::function<float(char32_t)>& atlas_advance,
                                              const std::function<float(char32_t)>& fallback_advance) {
  // The key is made in a buffer kept per thread: a frame asks for thousands
  // of lines, nearly all of them found.
  thread_local std::string key;
  key.assign(reinterpret_cast<const char*>(&font.font), sizeof font.font);
  const float pixels = font.atlas_pixels;
  key.append(reinterpret_cast<const char*>(&pixels), sizeof pixels);
  key.append(reinterpret_cast<const char*>(&font.fallback_font), sizeof font.fallback_font);
  key += line;
  std::lock_guard<std::mutex> guard(g_shaping_lock);
  if (const auto found = g_placed_lines.find(key); found != g_placed_lines.end()) return found->second;
  // A line takes at most two fonts: none goes while it is placed.
  if (g_line_fonts.size() + 2 > kLineFontsLimit) g_line_fonts.clear();
  const ShapingHbFont* text_font = nullptr;
  if (font.data != nullptr && font.size > 0) text_font = line_font(font.data, font.size, font.face);
  auto out = std::make_shared<PlacedLine>();
  const float units = text_font != nullptr ? text_font->line_box_units() : 0;
  const float text_pixels_per_unit = units > 0 ? pixels / units : 0;
  LineFallback fallback;
  if (text_font != nullptr && font.fallback_data != nullptr && font.fallback_size > 0 && font.fallback_atlas_pixels > 0) {
    fallback.font = line_font(font.fallback_data, font.fallback_size, font.fallback_face);
    // At the line font's em.
    const float em = text_font->units_per_em() * text_pixels_per_unit;
    const float fallback_em = fallback.font->units_per_em();
    const float fallback_box = fallback.font->line_box_units();
    if (em > 0 && fallback_em > 0 && fallback_box > 0) {
      fallback.pixels_per_unit = em / fallback_em;
      out->fallback_scale = em / (font.fallback_atlas_pixels * fallback_em / fallback_box);
    }
  }
  const DecodedLine d = decode_line(line);
  for (const VisualCharPiece& piece : visual_char_pieces(d)) {
    const std::size_t begin = d.offsets[piece.first];
    place_piece(line.substr(begin, d.offsets[piece.last] - begin), piece, d, text_font, text_pixels_per_unit, fallback,
                atlas_advance, fallback.pixels_per_unit > 0 ? fallback_advance : std::function<float(char32_t)>(), *out);
  }
  if (g_placed_lines.size() >= kPlacedLinesLimit) g_placed_lines.clear();
  g_placed_lines.emplace(key, out);
  return out;
}

}  // namespace tabloom::gui
