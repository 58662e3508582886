// The shaping text measure and glyph rasterizer: the font choice finds a
// face for each character (the font's family, its twin, the script's
// fallbacks, `font_file_for` and `fallback_file_for`), ICU orders bidirectional
// text, HarfBuzz shapes each run over its FreeType face, and FreeType
// renders each glyph (turned with the run) into the raster with its coverage.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/unicode.h"
#include "view/font_choice.h"
#include "view/internal/utf16_text.h"
#include "view/text_measure.h"

namespace tabloom::view {

namespace {

struct LoadedFace {
  std::shared_ptr<FontFace> file;
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  FT_F26Dot6 size = 0;  // the character size last set on the face
};

std::shared_ptr<const std::string> read_font_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxFontFileBytes) return nullptr;
  auto bytes = std::make_shared<std::string>(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes->data(), size)) return nullptr;
  return bytes;
}

bool is_rtl_char(char32_t cp) {
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
         cp == 0x200F || cp == 0x202B || cp == 0x202E || cp == 0x2067 || (cp >= 0x10800 && cp <= 0x10FFF) ||
         (cp >= 0x1E800 && cp <= 0x1EFFF);
}

// A character that belongs with the one before it (marks, joiners,
// variation selectors) and so stays in that character's face.
bool joins_previous(hb_unicode_funcs_t* uf, char32_t cp) {
  if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
  const hb_unicode_general_category_t gc = hb_unicode_general_category(uf, cp);
  return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Runs of one direction in visual order, as byte ranges of the text.
struct DirectionRun {
  std::size_t begin;
  std::size_t end;
  bool rtl;
};

std::vector<DirectionRun> direction_runs(std::string_view text) {
  bool any_rtl = false;
  for (std::size_t pos = 0; pos < text.size() && !any_rtl;) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    any_rtl = is_rtl_char(core::decode_utf8(text, pos));
  }
  if (!any_rtl) return {DirectionRun{0, text.size(), false}};
  const Utf16Text utf16 = utf16_text(text);
  const std::u16string& units = utf16.units;
  const std::vector<std::size_t>& offsets = utf16.offsets;
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status);
  std::vector<DirectionRun> out;
  if (U_SUCCESS(status)) {
    ubidi_setPara(bidi, units.data(), static_cast<int32_t>(units.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
  }
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    int32_t start = 0;
    int32_t length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(bidi, i, &start, &length);
    if (length <= 0) continue;
    out.push_back(DirectionRun{offsets[static_cast<std::size_t>(start)], offsets[static_cast<std::size_t>(start + length)],
                               dir == UBIDI_RTL});
  }
  if (bidi != nullptr) ubidi_close(bidi);
  if (out.empty()) out.push_back(DirectionRun{0, text.size(), false});
  return out;
}

class FreeTypeShapingText final : public ShapingText {
 public:
  FreeTypeShapingText() { ok_ = FT_Init_FreeType(&library_) == 0; }
  ~FreeTypeShapingText() override {
    for (auto& [key, f] : faces_) {
      if (f.font != nullptr) hb_font_destroy(f.font);
      if (f.face != nullptr) FT_Done_Face(f.face);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeShapingText(const FreeTypeShapingText&) = delete;
  FreeTypeShapingText& operator=(const FreeTypeShapingText&) = delete;

  bool has_fonts() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return primary_face(FontSpec{}) != nullptr;
  }

  // Advances are remembered: a frame measures the same digits and texts in
  // the same few fonts thousands of times, and shaping each again costs
  // more than the rest of laying out a cell.
  float advance(std::string_view text, const FontSpec& font) const override {
    std::lock_guard<std::mutex> guard(lock_);
    std::string& key = advance_key_;
    key.assign(font.family);
    key.push_back('\0');
    key.push_back(static_cast<char>((font.bold ? 1 : 0) | (font.italic ? 2 : 0)));
    key.append(reinterpret_cast<const char*>(&font.size), sizeof font.size);
    key.append(text);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    float result = 0.0f;
    if (primary_face(font) == nullptr || !usable_size(font.size)) {
      result = fallback_.advance(text, font);
    } else {
      result = shape_locked(text, font, font.size, false).advance;
    }
    if (advances_.size() >= kRememberedAdvances) advances_.clear();
    advances_.emplace(key, result);
    return result;
  }

  FontMetrics metrics(const FontSpec& font) const override {
    std::lock_guard<std::mutex> guard(lock_);
    LoadedFace* f = primary_face(font);
    const float size = usable_size(font.size) ? std::max(font.size, kSmallestShapedSize) : font.size;
    if (f == nullptr || !set_size(*f, size)) return fallback_.metrics(font);
    const FT_Size_Metrics& m = f->face->size->metrics;
    const float k = font.size / size / 64.0f;
    return FontMetrics{static_cast<float>(m.ascender) * k, static_cast<float>(-m.descender) * k,
                       static_cast<float>(m.height) * k};
  }

  ShapedText shape(std::string_view text, const FontSpec& font) const override {
    std::lock_guard<std::mutex> guard(lock_);
    return shape_locked(text, font, font.size, true);
  }

  void draw_run(RasterImage& image, const TextRun& run, float scale, const RectF& clip) const override {
    std::lock_guard<std::mutex> guard(lock_);
    const ShapedText shaped = shape_locked(run.text, run.font, run.font.size * scale, false);
    const double c = std::cos(run.angle);
    const double s = std::sin(run.angle);
    FT_Matrix matrix{static_cast<FT_Fixed>(c * 0x10000), static_cast<FT_Fixed>(-s * 0x10000),
                     static_cast<FT_Fixed>(s * 0x10000), static_cast<FT_Fixed>(c * 0x10000)};
    const float ox = run.origin.x * scale;
    const float oy = run.origin.y * scale;
    // The pen starts at the origin's fraction of a pixel, so glyphs land
    // where the layout put them.
    const float fx = std::floor(ox);
    const float fy = std::floor(oy);
    for (const ShapedRun& r : shaped.runs) {
      LoadedFace* f = loaded(*r.face);
      if (f == nullptr || !set_size(*f, run.font.size * scale)) continue;
      for (const ShapedGlyph& g : r.glyphs) {
        // Pen offset (x right, y up) turned by the angle, in 26.6.
        const double px = static_cast<double>(g.x) * 64.0 + (ox - fx) * 64.0;
        const double py = static_cast<double>(g.y) * 64.0 - (oy - fy) * 64.0;
        FT_Vector delta{static_cast<FT_Pos>(px * c - py * s), static_cast<FT_Pos>(px * s + py * c)};
        FT_Set_Transform(f->face, &matrix, &delta);
        if (FT_Load_Glyph(f->face, g.id, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_GlyphSlot slot = f->face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        const int left = static_cast<int>(fx) + slot->bitmap_left;
        const int top = static_cast<int>(fy) - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
          const int y = top + static_cast<int>(row);
          if (static_cast<float>(y) < clip.top || static_cast<float>(y) + 1.0f > clip.bottom + 0.5f) continue;
          for (unsigned col = 0; col < bm.width; ++col) {
            const int x = left + static_cast<int>(col);
            if (static_cast<float>(x) < clip.left || static_cast<float>(x) + 1.0f > clip.right + 0.5f) continue;
            const std::uint8_t a = bm.buffer[static_cast<std::ptrdiff_t>(row) * bm.pitch + col];
            if (a != 0) blend_pixel(image, x, y, run.color, static_cast<float>(a) / 255.0f);
          }
        }
      }
      FT_Set_Transform(f->face, nullptr, nullptr);
    }
  }

 private:
  static bool usable_size(float pixels) { return pixels > 0.0f && std::isfinite(pixels) && pixels <= 4096.0f; }

  bool set_size(LoadedFace& f, float pixels) const {
    if (!usable_size(pixels)) return false;
    const auto size = std::max<FT_F26Dot6>(static_cast<FT_F26Dot6>(std::lround(pixels * 64.0f)), 1);
    if (f.size == size) return true;
    f.size = 0;
    if (FT_Set_Char_Size(f.face, 0, size, 72, 72) != 0) return false;
    hb_ft_font_changed(f.font);
    f.size = size;
    return true;
  }

  // The line shaped; `ink` also gives each glyph's ink box (which loads its
  // outline, so measuring leaves it out).
  ShapedText shape_locked(std::string_view text, const FontSpec& font, float pixels, bool ink) const {
    ShapedText out;
    text = text.substr(0, std::min<std::size_t>(text.size(), 1u << 20));
    // A tab inside a line is drawn as a space: no face has a glyph for it.
    // Same length, so every glyph still stands for the bytes of the text given.
    std::string untabbed;
    if (text.find('\t') != std::string_view::npos) {
      untabbed.assign(text);
      std::replace(untabbed.begin(), untabbed.end(), '\t', ' ');
      text = untabbed;
    }
    LoadedFace* primary = primary_face(font);
    if (primary == nullptr || !usable_size(pixels) || text.empty()) return out;
    // Below a few pixels a face's sizes round to a whole pixel; a smaller
    // text is shaped larger and scaled down, so its advances and ink stay
    // in proportion (a page fitted to a large sheet prints at such sizes).
    if (pixels < kSmallestShapedSize) {
      out = shape_locked(text, font, kSmallestShapedSize, ink);
      const float k = pixels / kSmallestShapedSize;
      for (ShapedRun& run : out.runs) {
        for (ShapedGlyph& g : run.glyphs) {
          g.x *= k;
          g.y *= k;
          g.advance *= k;
          g.ink_left *= k;
          g.ink_right *= k;
          g.ink_top *= k;
          g.ink_bottom *= k;
        }
      }
      out.advance *= k;
      return out;
    }
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    float pen = 0;
    for (const DirectionRun& dir : direction_runs(text)) {
      // Pieces of one face, in logical order.
      struct Piece {
        std::size_t begin, end;
        LoadedFace* face;
      };
      std::vector<Piece> pieces;
      LoadedFace* current = nullptr;
      const auto add = [&pieces](std::size_t begin, std::size_t end, LoadedFace* face) {
        if (pieces.empty() || pieces.back().face != face) {
          pieces.push_back(Piece{begin, end, face});
        } else {
          pieces.back().end = end;
        }
      };
      std::u32string cluster;
      for (std::size_t pos = dir.begin; pos < dir.end;) {
        // A letter with the marks and joiners after it, drawn in one face.
        const std::size_t at = pos;
        cluster.clear();
        cluster.push_back(core::decode_utf8(text, pos));
        for (std::size_t next = pos; next < dir.end;) {
          const char32_t cp = core::decode_utf8(text, next);
          if (!joins_previous(uf, cp)) break;
          cluster.push_back(cp);
          pos = next;
        }
        const char32_t base = cluster.front();
        LoadedFace* face = nullptr;
        if (current != nullptr && (joins_previous(uf, base) || hb_unicode_script(uf, base) == HB_SCRIPT_COMMON) &&
            shows(uf, *current, cluster)) {
          face = current;
        } else if (shows(uf, *primary, cluster)) {
          face = primary;
        } else {
          face = cluster_fallback(font, cluster, uf);
        }
        if (face != nullptr) {
          add(at, pos, face);
          current = face;
          continue;
        }
        // No one face shows the whole cluster: each character in the first
        // that has it, and what none has noted as missing.
        for (std::size_t p = at; p < pos;) {
          const std::size_t from = p;
          const char32_t cp = core::decode_utf8(text, p);
          LoadedFace* f = nullptr;
          if (current != nullptr && (is_ignorable(cp) || has_glyph(*current, cp))) {
            f = current;
          } else if (has_glyph(*primary, cp)) {
            f = primary;
          } else {
            f = fallback_face(font, cp);
            if (f == nullptr) f = face_of_file(file_with_characters(std::u32string_view(&cp, 1), font.family, font.bold, font.italic));
            if (f == nullptr) {
              if (out.missing.find(cp) == std::u32string::npos) out.missing.push_back(cp);
              f = current != nullptr ? current : primary;
            }
          }
          add(from, p, f);
          current = f;
        }
      }
      if (dir.rtl) std::reverse(pieces.begin(), pieces.end());
      for (const Piece& piece : pieces) {
        if (!set_size(*piece.face, pixels)) continue;
        out.runs.push_back(ShapedRun{piece.face->file, {}, false, dir.rtl});
        pen = shape_piece(text, piece.begin, piece.end, dir.rtl, *piece.face, pen, ink, out.runs.back());
      }
    }
    out.advance = pen;
    return out;
  }

  // Shapes text[begin, end) (the rest as context) onto the run from `pen`;
  // the pen after it.
  static float shape_piece(std::string_view text, std::size_t begin, std::size_t end, bool rtl, const LoadedFace& f,
                           float pen, bool with_ink, ShapedRun& run) {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                       static_cast<int>(end - begin));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(f.font, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // The text of each cluster runs to the next greater cluster value.
    std::vector<std::uint32_t> starts;
    starts.reserve(n);
    for (unsigned i = 0; i < n; ++i) starts.push_back(info[i].cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<bool> given(starts.size(), false);
    // Marks, and a character drawn as several glyphs, do not read back
    // glyph by glyph; a ligature does (its glyph stands for its letters).
    for (std::size_t at = begin; at < end && !run.reordered;) {
      run.reordered = joins_previous(hb_unicode_funcs_get_default(), core::decode_utf8(text, at));
    }
    run.reordered = run.reordered || rtl || starts.size() < n;
    FT_Pos x = 0;
    FT_Pos y = 0;
    for (unsigned i = 0; i < n; ++i) {
      ShapedGlyph g;
      g.id = info[i].codepoint;
      g.x = pen + static_cast<float>(x + pos[i].x_offset) / 64.0f;
      g.y = static_cast<float>(y + pos[i].y_offset) / 64.0f;
      const auto k = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), info[i].cluster) - starts.begin());
      if (!given[k]) {
        given[k] = true;
        g.text_begin = info[i].cluster;
        g.text_end = k + 1 < starts.size() ? starts[k + 1] : static_cast<std::uint32_t>(end);
      }
      // A nonspacing mark placed over its letter advances nothing, even in
      // a face that gives its glyph a width (one that does not class it as
      // a mark): the letters after it keep their places.
      hb_position_t advance = pos[i].x_advance;
      if (advance != 0 && i > 0 && !rtl && is_nonspacing_mark(text, info[i].cluster)) advance = 0;
      g.advance = static_cast<float>(advance) / 64.0f;
      run.reordered = run.reordered || pos[i].x_offset != 0 || pos[i].y_offset != 0 ||
                      (i > 0 && info[i].cluster <= info[i - 1].cluster);
      hb_glyph_extents_t ink;
      if (with_ink && hb_font_get_glyph_extents(f.font, info[i].codepoint, &ink) && ink.width != 0 && ink.height != 0) {
        g.ink_left = static_cast<float>(std::min(ink.x_bearing, ink.x_bearing + ink.width)) / 64.0f;
        g.ink_right = static_cast<float>(std::max(ink.x_bearing, ink.x_bearing + ink.width)) / 64.0f;
        g.ink_top = static_cast<float>(std::max(ink.y_bearing, ink.y_bearing + ink.height)) / 64.0f;
        g.ink_bottom = static_cast<float>(std::min(ink.y_bearing, ink.y_bearing + ink.height)) / 64.0f;
      }
      run.glyphs.push_back(g);
      x += advance;
      y += pos[i].y_advance;
    }
    hb_buffer_destroy(buf);
    return pen + static_cast<float>(x) / 64.0f;
  }

  static bool has_glyph(const LoadedFace& f, char32_t cp) { return FT_Get_Char_Index(f.face, cp) != 0; }

  static bool is_nonspacing_mark(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const hb_unicode_general_category_t gc = hb_unicode_general_category(hb_unicode_funcs_get_default(), core::decode_utf8(text, at));
    return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
  }

  // Characters a shaper hides when the face has no glyph for them: controls,
  // joiners, format characters and variation selectors.
  static bool is_ignorable(char32_t cp) {
    return cp < 0x20 || cp == 0x00AD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2060 && cp <= 0x2064) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0000 && cp <= 0xE0FFF);
  }

  // Whether the face shows the whole cluster: a glyph for each of its
  // characters, or for what the letter and its marks compose into (as the
  // shaper composes them).
  static bool shows(hb_unicode_funcs_t* uf, const LoadedFace& f, std::u32string_view cluster) {
    const auto all = [&f](std::u32string_view chars) {
      return std::all_of(chars.begin(), chars.end(), [&f](char32_t cp) { return is_ignorable(cp) || has_glyph(f, cp); });
    };
    if (all(cluster) && places_marks(f, cluster)) return true;
    if (cluster.size() < 2) return false;
    std::u32string composed(1, cluster.front());
    for (char32_t cp : cluster.substr(1)) {
      hb_codepoint_t ab = 0;
      if (hb_unicode_compose(uf, composed.back(), cp, &ab)) {
        composed.back() = ab;
      } else {
        composed.push_back(cp);
      }
    }
    return composed.size() < cluster.size() && all(composed);
  }

  // Whether the face places the cluster's nonspacing marks over their
  // letter: a face that classes its glyphs must class theirs as marks (one
  // that draws them as letters of their own would set them beside it).
  static bool places_marks(const LoadedFace& f, std::u32string_view cluster) {
    if (cluster.size() < 2) return true;
    hb_face_t* face = hb_font_get_face(f.font);
    if (!hb_ot_layout_has_glyph_classes(face)) return true;
    for (std::size_t i = 1; i < cluster.size(); ++i) {
      std::string one;
      core::append_utf8(one, cluster[i]);
      if (!is_nonspacing_mark(one, 0)) continue;
      if (hb_ot_layout_get_glyph_class(face, FT_Get_Char_Index(f.face, cluster[i])) != HB_OT_LAYOUT_GLYPH_CLASS_MARK)
        return false;
    }
    return true;
  }

  // The face of a cluster its font cannot show: the first of its letter's
  // fallback chain that shows it all, else the face the system's font
  // configuration matches to the cluster's characters; null when none has
  // them all.
  LoadedFace* cluster_fallback(const FontSpec& font, std::u32string_view cluster, hb_unicode_funcs_t* uf) const {
    for (const FontFileChoice* choice : fallback_chain(cluster.front(), font.bold, font.italic)) {
      LoadedFace* f = face_of_file(choice);
      if (f != nullptr && shows(uf, *f, cluster)) return f;
    }
    std::u32string shown;
    for (char32_t cp : cluster) {
      if (!is_ignorable(cp)) shown.push_back(cp);
    }
    if (shown.empty()) return nullptr;
    LoadedFace* f = face_of_file(file_with_characters(shown, font.family, font.bold, font.italic));
    return f != nullptr && shows(uf, *f, cluster) ? f : nullptr;
  }

  // The face of a chosen file, its bytes read once; null when the file
  // cannot be read now.
  LoadedFace* face_of_file(const FontFileChoice* choice) const {
    if (choice == nullptr) return nullptr;
    if (auto it = faces_.find(choice); it != faces_.end()) return it->second.face != nullptr ? &it->second : nullptr;
    LoadedFace& slot = faces_[choice];  // a failed load is remembered as empty
    std::shared_ptr<const std::string> bytes = read_font_file(choice->path);
    if (!bytes) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes->data()), static_cast<FT_Long>(bytes->size()),
                           static_cast<FT_Long>(choice->index), &face) != 0)
      return nullptr;
    if (face->charmap == nullptr) {
      FT_Done_Face(face);
      return nullptr;
    }
    auto file = std::make_shared<FontFace>();
    file->path = choice->path;
    file->index = choice->index;
    file->family = choice->family;
    file->bytes = std::move(bytes);
    slot.file = std::move(file);
    slot.face = face;
    slot.font = hb_ft_font_create_referenced(face);
    by_file_.emplace(slot.file.get(), &slot);
    return &slot;
  }

  LoadedFace* loaded(const FontFace& file) const {
    auto it = by_file_.find(&file);
    return it != by_file_.end() ? it->second : nullptr;
  }

  // The face the font choice gives the workbook font (the one the desktop
  // program's atlas draws with too).
  LoadedFace* primary_face(const FontSpec& font) const {
    if (!ok_) return nullptr;
    return face_of_file(font_file_for(font.family, font.bold, font.italic));
  }

  LoadedFace* fallback_face(const FontSpec& font, char32_t cp) const {
    return face_of_file(fallback_file_for(cp, font.bold, font.italic));
  }

  static constexpr std::size_t kRememberedAdvances = 16384;
  static constexpr float kSmallestShapedSize = 8.0f;

  mutable std::mutex lock_;
  mutable std::unordered_map<std::string, float> advances_;
  mutable std::string advance_key_;
  FT_Library library_ = nullptr;
  bool ok_ = false;
  mutable std::map<const FontFileChoice*, LoadedFace> faces_;
  mutable std::unordered_map<const FontFace*, LoadedFace*> by_file_;
  FixedAdvanceMeasure fallback_{0.55f};
};

}  // namespace

std::unique_ptr<ShapingText> ShapingText::create() { return std::make_unique<FreeTypeShapingText>(); }

const ShapingText& shared_shaping_text() {
  static const std::unique_ptr<ShapingText> text = ShapingText::create();
  return *text;
}

}  // namespace tabloom::view
