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

// A HarfBuzz font over bytes that outlive it.
class ShapingHbFont {
 public:
  ShapingHbFont(const std::string& bytes, unsigned face) {
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* f = hb_face_create(blob, face);
    hb_blob_destroy(blob);
    if (hb_face_get_glyph_count(f) > 0) font_ = hb_font_create(f);
    hb_face_destroy(f);
  }
  ~ShapingHbFont() {
    if (font_ != nullptr) hb_font_destroy(font_);
  }
  ShapingHbFont(const ShapingHbFont&) = delete;
  ShapingHbFont& operator=(const ShapingHbFont&) = delete;

  std::vector<ShapedGlyph> shape(std::string_view text, bool rtl) const {
    std::vector<ShapedGlyph> out;
    if (font_ == nullptr || text.empty()) return out;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font_, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    out.reserve(n);
    for (unsigned i = 0; i < n; ++i) out.push_back(ShapedGlyph{info[i].codepoint, pos[i].x_advance, info[i].cluster});
    hb_buffer_destroy(buf);
    return out;
  }

 private:
  hb_font_t* font_ = nullptr;
};

struct RegisteredShapingFont {
  ShapingFont font;
  std::unique_ptr<ShapingHbFont> hb;
};

std::mutex g_shaping_lock;
std::array<std::optional<RegisteredShapingFont>, kShapingScripts> g_shaping_fonts;
std::unordered_map<std::string, std::string> g_shown_texts;  // logical text -> display text

constexpr std::size_t kShownTextsLimit = 4096;

}  // namespace

std::optional<ShapingScript> shaping_script_of(char32_t c) {
  if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return ShapingScript::Hebrew;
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

std::vector<VisualCharPiece> visual_char_pieces(const DecodedLine& d) {
  std::vector<VisualCharPiece> out;
  const auto n = static_cast<FriBidiStrIndex>(d.chars.size());
  if (n == 0) return out;
  std::vector<FriBidiCharType> types(d.chars.size());
  std::vector<FriBidiBracketType> brackets(d.chars.size());
  std::vector<FriBidiLevel> levels(d.chars.size());
  std::vector<FriBidiStrIndex> map(d.chars.size());
  fribidi_get_bidi_types(d.chars.data(), n, types.data());
  fribidi_get_bracket_types(d.chars.data(), n, types.data(), brackets.data());
  FriBidiParType base = FRIBIDI_PAR_ON;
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

std::vector<VisualPiece> visual_pieces(std::string_view line) {
  const DecodedLine d = decode_line(line);
  std::vector<VisualPiece> out;
  for (const VisualCharPiece& p : visual_char_pieces(d)) {
    out.push_back(VisualPiece{d.offsets[p.first], d.offsets[p.last], p.rtl, p.script});
  }
  return out;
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
}

void clear_shaping_fonts() {
  std::lock_guard<std::mutex> guard(g_shaping_lock);
  for (auto& f : g_shaping_fonts) f.reset();
  g_shown_texts.clear();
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

}  // namespace tabloom::gui
