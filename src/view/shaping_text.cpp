// The screen's text measure and glyph rasterizer: the platform finds the
// font file for the family, weight and slant, HarfBuzz shapes the run over
// the FreeType face, and FreeType renders each glyph (turned with the run)
// into the raster with its coverage.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/font_metrics.h"
#include "view/text_measure.h"

namespace tabloom::view {

namespace {

struct LoadedFace {
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  FT_F26Dot6 size = 0;  // the character size last set on the face
};

// Shaped glyphs of one run at one pixel size: ids and pen offsets in 26.6.
struct ShapedGlyph {
  unsigned id;
  FT_Pos x;
  FT_Pos y;
};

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
    return face_for(FontSpec{}) != nullptr;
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
    const LoadedFace* f = sized(font, font.size);
    float result = 0.0f;
    if (f == nullptr) {
      result = fallback_.advance(text, font);
    } else {
      FT_Pos pen = 0;
      shape(*f, text, [&](const ShapedGlyph&, FT_Pos advance) { pen += advance; });
      result = static_cast<float>(pen) / 64.0f;
    }
    if (advances_.size() >= kRememberedAdvances) advances_.clear();
    advances_.emplace(key, result);
    return result;
  }

  FontMetrics metrics(const FontSpec& font) const override {
    std::lock_guard<std::mutex> guard(lock_);
    const LoadedFace* f = sized(font, font.size);
    if (f == nullptr) return fallback_.metrics(font);
    const FT_Size_Metrics& m = f->face->size->metrics;
    return FontMetrics{static_cast<float>(m.ascender) / 64.0f, static_cast<float>(-m.descender) / 64.0f,
                       static_cast<float>(m.height) / 64.0f};
  }

  void draw_run(RasterImage& image, const TextRun& run, float scale, const RectF& clip) const override {
    std::lock_guard<std::mutex> guard(lock_);
    const LoadedFace* f = sized(run.font, run.font.size * scale);
    if (f == nullptr) return;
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
    shape(*f, run.text, [&](const ShapedGlyph& g, FT_Pos) {
      // Pen offset (x right, y up) turned by the angle, in 26.6.
      const double px = static_cast<double>(g.x) + (ox - fx) * 64.0;
      const double py = static_cast<double>(g.y) - (oy - fy) * 64.0;
      FT_Vector delta{static_cast<FT_Pos>(px * c - py * s), static_cast<FT_Pos>(px * s + py * c)};
      FT_Set_Transform(f->face, &matrix, &delta);
      if (FT_Load_Glyph(f->face, g.id, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) return;
      const FT_GlyphSlot slot = f->face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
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
    });
    FT_Set_Transform(f->face, nullptr, nullptr);
  }

 private:
  template <typename F>
  void shape(const LoadedFace& f, std::string_view text, F&& each) const {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 1u << 20)), 0, -1);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(f.font, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    FT_Pos x = 0;
    FT_Pos y = 0;
    for (unsigned i = 0; i < n; ++i) {
      each(ShapedGlyph{info[i].codepoint, x + pos[i].x_offset, y + pos[i].y_offset}, pos[i].x_advance);
      x += pos[i].x_advance;
      y += pos[i].y_advance;
    }
    hb_buffer_destroy(buf);
  }

  const LoadedFace* sized(const FontSpec& font, float pixels) const {
    if (!(pixels > 0.0f) || !std::isfinite(pixels) || pixels > 4096.0f) return nullptr;
    LoadedFace* f = face_for(font);
    if (f == nullptr) return nullptr;
    const auto size = std::max<FT_F26Dot6>(static_cast<FT_F26Dot6>(std::lround(pixels * 64.0f)), 1);
    if (f->size == size) return f;
    f->size = 0;
    if (FT_Set_Char_Size(f->face, 0, size, 72, 72) != 0) return nullptr;
    hb_ft_font_changed(f->font);
    f->size = size;
    return f;
  }

  LoadedFace* face_for(const FontSpec& font) const {
    if (!ok_) return nullptr;
    const auto key = std::make_tuple(font.family, font.bold, font.italic);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.face != nullptr ? &it->second : nullptr;
    LoadedFace& slot = faces_[key];  // a failed lookup is remembered as empty
    const auto file = platform::find_font_file(font.family, font.bold, font.italic);
    FT_Face face = nullptr;
    if (file && FT_New_Face(library_, file->path.c_str(), file->index, &face) == 0) {
      slot.face = face;
      slot.font = hb_ft_font_create_referenced(face);
    }
    return slot.face != nullptr ? &slot : nullptr;
  }

  static constexpr std::size_t kRememberedAdvances = 16384;

  mutable std::mutex lock_;
  mutable std::unordered_map<std::string, float> advances_;
  mutable std::string advance_key_;
  FT_Library library_ = nullptr;
  bool ok_ = false;
  mutable std::map<std::tuple<std::string, bool, bool>, LoadedFace> faces_;
  FixedAdvanceMeasure fallback_{0.55f};
};

}  // namespace

std::unique_ptr<ShapingText> ShapingText::create() { return std::make_unique<FreeTypeShapingText>(); }

}  // namespace tabloom::view
