// Shaped cell text's glyph pictures in the toolkit's atlas: rasterised with
// FreeType from the faces the shaping text chose, held per face, glyph and
// em up to a bound on their room, the least recently drawn left out first.
#include "gui/shell/internal/cluster_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/shown_text.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/shaped_text.h"
#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

void font_key(std::string& key, const view::FontSpec& font, bool with_size) {
  key.assign(font.family);
  key.push_back('\0');
  key.push_back(static_cast<char>((font.bold ? 1 : 0) | (font.italic ? 2 : 0)));
  if (with_size) key.append(reinterpret_cast<const char*>(&font.size), sizeof font.size);
}

constexpr std::size_t kRememberedTexts = 8192;

struct TextMemo {
  std::mutex lock;
  std::unordered_map<std::string, bool> drawn_shaped;
  std::unordered_map<std::string, std::shared_ptr<const view::ShapedText>> lines;
  std::string key;
};
TextMemo& text_memo() {
  static TextMemo memo;
  return memo;
}

// The pictures, by face, glyph and em. Faces are the shaping text's, kept
// for the life of the process, so their addresses tell them apart.
using PictureKey = std::tuple<const view::FontFace*, std::uint32_t, int>;  // the em in 1/64 pixel
struct HeldPicture {
  std::shared_ptr<const view::FontFace> face;
  FaceGlyphPicture picture;
  bool placed = false;      // in the atlas as last built
  bool rasterised = false;  // `alpha` made
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;
  std::uint64_t used = 0;  // the build when it was last drawn or asked for
  int rect = -1;           // its room in the atlas being built
};

struct PictureStore {
  std::map<PictureKey, HeldPicture> held;
  bool asked = false;
  std::uint64_t build = 1;
  FT_Library library = nullptr;
  std::map<const view::FontFace*, FT_Face> faces;
  std::set<char32_t> warned;
};
PictureStore& store() {
  static PictureStore s;
  return s;
}

// A screen of East Asian text at several zooms fits in the bound; a long
// scroll through many ideographs lets the ones drawn least recently go.
constexpr std::size_t kMaxPictureTexels = kMaxFaceGlyphTexels;

FT_Face face_of(PictureStore& s, const std::shared_ptr<const view::FontFace>& face) {
  if (auto it = s.faces.find(face.get()); it != s.faces.end()) return it->second;
  FT_Face& slot = s.faces[face.get()];
  if (s.library == nullptr && FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
  if (s.library == nullptr || !face->bytes) return nullptr;
  if (FT_New_Memory_Face(s.library, reinterpret_cast<const FT_Byte*>(face->bytes->data()),
                         static_cast<FT_Long>(face->bytes->size()), static_cast<FT_Long>(face->index),
                         &slot) != 0) {
    slot = nullptr;
  }
  return slot;
}

void rasterise(PictureStore& s, const PictureKey& key, HeldPicture& p) {
  p.rasterised = true;
  p.width = p.height = 0;
  p.alpha.clear();
  const int em64 = std::get<2>(key);
  p.picture = FaceGlyphPicture{};
  p.picture.em = static_cast<float>(em64) / 64.0f;
  FT_Face face = face_of(s, p.face);
  if (face == nullptr || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em64), 72, 72) != 0) return;
  if (FT_Load_Glyph(face, std::get<1>(key), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
    return;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  p.width = static_cast<int>(slot->bitmap.width);
  p.height = static_cast<int>(slot->bitmap.rows);
  p.alpha.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int row = 0; row < p.height; ++row) {
    const unsigned char* src = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
    std::copy(src, src + p.width, p.alpha.begin() + static_cast<std::ptrdiff_t>(row) * p.width);
  }
  p.picture.left = static_cast<float>(slot->bitmap_left);
  p.picture.top = static_cast<float>(-slot->bitmap_top);
  p.picture.width = static_cast<float>(p.width);
  p.picture.height = static_cast<float>(p.height);
}

struct FaceRunRecord {  // for tests of the painter alone
  std::mutex lock;
  std::atomic<bool> on = false;
  std::vector<DrawnFaceRun> runs;
};
FaceRunRecord& face_run_record() {
  static FaceRunRecord r;
  return r;
}

}  // namespace

bool shaped_as_a_whole(char32_t c) {
  return (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x0F00 && c <= 0x109F) ||
         (c >= 0x1780 && c <= 0x17FF) || (c >= 0xA8E0 && c <= 0xA8FF);
}

bool draws_shaped_runs(std::string_view text, const view::FontSpec& font) {
  const bool ascii =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return false;
  TextMemo& memo = text_memo();
  const std::lock_guard guard(memo.lock);
  font_key(memo.key, font, false);
  memo.key.append(text);
  if (auto it = memo.drawn_shaped.find(memo.key); it != memo.drawn_shaped.end()) return it->second;
  const view::FontFileChoice* face = view::font_file_for(font.family, font.bold, font.italic);
  bool shaped = face == nullptr || needs_visual_order(text);
  for (std::size_t pos = 0; pos < text.size() && !shaped;) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(text, pos);
    shaped = shaped_as_a_whole(c) || shaping_script_of(c).has_value() || !view::face_has_glyph(*face, c);
  }
  if (memo.drawn_shaped.size() >= kRememberedTexts) memo.drawn_shaped.clear();
  memo.drawn_shaped.emplace(memo.key, shaped);
  return shaped;
}

std::shared_ptr<const view::ShapedText> shaped_cell_line(std::string_view text, const view::FontSpec& font) {
  TextMemo& memo = text_memo();
  {
    const std::lock_guard guard(memo.lock);
    font_key(memo.key, font, true);
    memo.key.append(text);
    if (auto it = memo.lines.find(memo.key); it != memo.lines.end()) return it->second;
  }
  auto shaped = std::make_shared<const view::ShapedText>(view::shared_shaping_text().shape(text, font));
  const std::lock_guard guard(memo.lock);
  font_key(memo.key, font, true);
  memo.key.append(text);
  if (memo.lines.size() >= kRememberedTexts) memo.lines.clear();
  memo.lines.emplace(memo.key, shaped);
  return shaped;
}

float picture_em(float pixels) {
  // A quarter of a pixel apart, so a picture is drawn at its own size (a
  // cell at 100 % is 14.67 pixels); beyond 64 pixels in steps of about a
  // fifth, drawn at most a tenth larger or smaller.
  static constexpr std::array<float, 6> kLarge = {64, 76, 90, 108, 128, 152};
  if (!(pixels > 4.0f)) return 4.0f;
  if (pixels < kLarge.front()) return std::round(pixels * 4.0f) / 4.0f;
  float best = kLarge.front();
  for (float em : kLarge) {
    if (std::abs(std::log(em / pixels)) < std::abs(std::log(best / pixels))) best = em;
  }
  return best;
}

const FaceGlyphPicture* face_glyph_picture(const std::shared_ptr<const view::FontFace>& face,
                                           std::uint32_t glyph, float em) {
  if (!face) return nullptr;
  PictureStore& s = store();
  const PictureKey key{face.get(), glyph, static_cast<int>(std::lround(em * 64.0f))};
  auto [it, added] = s.held.try_emplace(key);
  HeldPicture& p = it->second;
  p.used = s.build;
  if (added) {
    p.face = face;
    s.asked = true;
    return nullptr;
  }
  return p.placed ? &p.picture : nullptr;
}

bool face_glyphs_asked() { return store().asked; }

void reserve_face_glyphs(ImFontAtlas& atlas) {
  PictureStore& s = store();
  // The most recently drawn first, within the bound.
  std::vector<std::pair<std::uint64_t, PictureKey>> order;
  order.reserve(s.held.size());
  for (const auto& [key, p] : s.held) order.emplace_back(p.used, key);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // What the frames since the last build drew is always kept (a frame that
  // lost its own pictures would ask for them again forever); what earlier
  // frames drew, while there is room.
  std::size_t texels = 0;
  std::size_t kept = 0;
  for (const auto& [used, key] : order) {
    HeldPicture& p = s.held.at(key);
    if (!p.rasterised) rasterise(s, key, p);
    const std::size_t room = static_cast<std::size_t>(p.width + 1) * static_cast<std::size_t>(p.height + 1);
    if (used < s.build && texels + room > kMaxPictureTexels) break;
    texels += room;
    ++kept;
  }
  for (std::size_t i = kept; i < order.size(); ++i) s.held.erase(order[i].second);
  for (auto& [key, p] : s.held) {
    p.placed = false;
    p.rect = p.width > 0 && p.height > 0 ? atlas.AddCustomRectRegular(p.width, p.height) : -1;
  }
  s.asked = false;
  ++s.build;
}

void place_face_glyphs(ImFontAtlas& atlas) {
  PictureStore& s = store();
  unsigned char* pixels = nullptr;
  int tex_w = 0, tex_h = 0;
  if (!s.held.empty()) atlas.GetTexDataAsAlpha8(&pixels, &tex_w, &tex_h);
  for (auto& [key, p] : s.held) {
    if (p.rect < 0) {
      p.placed = true;  // draws nothing
      continue;
    }
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(p.rect);
    if (pixels == nullptr || !r->IsPacked()) continue;
    for (int y = 0; y < p.height; ++y) {
      std::copy_n(p.alpha.begin() + static_cast<std::ptrdiff_t>(y) * p.width, p.width,
                  pixels + static_cast<std::ptrdiff_t>(r->Y + y) * tex_w + r->X);
    }
    ImVec2 uv0, uv1;
    atlas.CalcCustomRectUV(r, &uv0, &uv1);
    p.picture.u0 = uv0.x;
    p.picture.v0 = uv0.y;
    p.picture.u1 = uv1.x;
    p.picture.v1 = uv1.y;
    p.placed = true;
  }
}

void forget_face_glyphs() {
  PictureStore& s = store();
  for (auto& [key, p] : s.held) {
    p.placed = false;
    p.rect = -1;
  }
  if (!s.held.empty()) s.asked = true;
}

std::size_t face_glyphs_held() {
  std::size_t n = 0;
  for (const auto& [key, p] : store().held) n += p.placed ? 1 : 0;
  return n;
}

void draw_face_line(ImDrawList* list, const view::ShapedText& shaped, std::string_view text, const view::FontSpec& font,
                    float x, float baseline, std::uint32_t colour, std::string_view surface,
                    const GlyphColour& colour_of) {
  for (const char32_t c : shaped.missing) note_character_without_font(c);
  const float em = picture_em(font.size);
  const float k = font.size / em;
  const float x0 = std::floor(x);
  const float y0 = std::round(baseline);
  const bool recording = recording_face_runs();
  const bool in_frame = i18n::recording_drawn_texts();
  ImU32 ink = colour;
  for (const view::ShapedRun& r : shaped.runs) {
    DrawnFaceRun drawn;
    for (const view::ShapedGlyph& g : r.glyphs) {
      const bool stands_for_text = g.text_end > g.text_begin && g.text_end <= text.size();
      if ((recording || in_frame) && stands_for_text) {
        drawn.text.append(text.substr(g.text_begin, g.text_end - g.text_begin));
      }
      if (colour_of && stands_for_text) ink = colour_of(g.text_begin);
      drawn.missing_glyph = drawn.missing_glyph || g.id == 0;
      const FaceGlyphPicture* pic = face_glyph_picture(r.face, g.id, em);
      if (pic == nullptr || pic->width <= 0) continue;
      const float left = x0 + std::round(g.x + pic->left * k);
      const float top = y0 + std::round(-g.y + pic->top * k);
      list->PrimReserve(6, 4);
      list->PrimRectUV(ImVec2(left, top), ImVec2(left + pic->width * k, top + pic->height * k), ImVec2(pic->u0, pic->v0),
                       ImVec2(pic->u1, pic->v1), ink);
    }
    if ((recording || in_frame) && r.face) {
      drawn.surface = std::string(surface);
      drawn.path = r.face->path;
      drawn.index = r.face->index;
      drawn.family = r.face->family;
      drawn.line = std::string(text);
      if (in_frame) note_frame_face_run(drawn);
      if (recording) note_face_run(std::move(drawn));
    }
  }
}

std::vector<ClusterPlace> cluster_places(const view::ShapedText& shaped, std::string_view text, std::size_t skip) {
  const std::vector<std::size_t> starts = core::grapheme_cluster_starts(text.substr(std::min(skip, text.size())));
  std::vector<ClusterPlace> out;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    out.push_back(ClusterPlace{skip + starts[i], skip + starts[i + 1], 0, 0, false});
  }
  std::vector<bool> placed(out.size(), false);
  const auto cluster_at = [&out](std::size_t byte) {
    return static_cast<std::size_t>(
        std::upper_bound(out.begin(), out.end(), byte, [](std::size_t b, const ClusterPlace& c) { return b < c.begin; }) -
        out.begin() - 1);
  };
  // The shaper's clusters: a glyph that stands for bytes, with the glyphs
  // after it in its run that stand for none; each spans its pens' advances.
  float pen = 0;
  for (const view::ShapedRun& r : shaped.runs) {
    for (std::size_t g = 0; g < r.glyphs.size();) {
      const view::ShapedGlyph& first = r.glyphs[g];
      float width = first.advance;
      std::size_t next = g + 1;
      while (next < r.glyphs.size() && r.glyphs[next].text_end <= r.glyphs[next].text_begin) {
        width += r.glyphs[next].advance;
        ++next;
      }
      const std::size_t begin = std::max<std::size_t>(first.text_begin, skip);
      const std::size_t end = first.text_end;
      if (end > begin && !out.empty()) {
        // The character clusters it holds share its width, in reading order.
        const std::size_t a = cluster_at(begin), b = cluster_at(end - 1);
        const auto n = static_cast<float>(b - a + 1);
        for (std::size_t c = a; c <= b && c < out.size(); ++c) {
          const float part = width / n;
          const auto nth = static_cast<float>(c - a);
          const float left = r.right_to_left ? pen + width - (nth + 1) * part : pen + nth * part;
          ClusterPlace& p = out[c];
          if (!placed[c]) {
            p.left = left;
            p.right = left + part;
            p.rtl = r.right_to_left;
            placed[c] = true;
          } else {
            p.left = std::min(p.left, left);
            p.right = std::max(p.right, left + part);
          }
        }
      }
      pen += width;
      g = next;
    }
  }
  // A cluster no glyph stands for (a control the shaper hid) sits where the
  // one before it ends.
  for (std::size_t c = 0; c < out.size(); ++c) {
    if (placed[c]) continue;
    const float at = c == 0 ? 0.0f : (out[c - 1].rtl ? out[c - 1].left : out[c - 1].right);
    out[c].left = out[c].right = at;
    out[c].rtl = c > 0 && out[c - 1].rtl;
  }
  return out;
}

view::FontSpec interface_face_spec(const ImFont* font, float pixels) {
  view::FontSpec spec;
  const ImFont* bold = interface_family_font("ui-bold");
  const ImFontConfig* named = font != nullptr ? font->ConfigData : nullptr;
  spec.bold = font != nullptr && bold != interface_family_font("ui") &&
              (font == bold || (named != nullptr && std::string_view(named->Name).find("Bold") != std::string_view::npos));
  // The family, and each face's em per pixel of its line box, found once.
  static const std::array<std::string, 2> families = [] {
    std::array<std::string, 2> out;
    for (const bool heavy : {false, true}) {
      for (const std::string_view name : interface_family_names()) {
        if (view::installed_font_file(name, heavy, false) != nullptr) {
          out[heavy ? 1 : 0] = std::string(name);
          break;
        }
      }
    }
    return out;
  }();
  static std::map<std::tuple<const void*, int, int>, float> em_per_pixel;
  spec.family = families[spec.bold ? 1 : 0];
  spec.size = pixels;
  const ImFontConfig* config = named;
  if (config != nullptr && config->FontData != nullptr) {
    const std::tuple<const void*, int, int> key{config->FontData, config->FontDataSize, config->FontNo};
    auto found = em_per_pixel.find(key);
    if (found == em_per_pixel.end()) {
      const std::optional<FontVerticalMetrics> m = font_vertical_metrics(
          std::string_view(static_cast<const char*>(config->FontData), static_cast<std::size_t>(config->FontDataSize)),
          static_cast<std::uint32_t>(config->FontNo));
      const float box = m ? m->ascent + m->descent : 0.0f;
      found = em_per_pixel.emplace(key, box > 0 ? 1.0f / box : 1.0f).first;
    }
    spec.size = pixels * found->second;
  }
  return spec;
}

void note_character_without_font(char32_t c) {
  note_missing_glyph_drawn(c);
  PictureStore& s = store();
  if (s.warned.size() >= 256 || !s.warned.insert(c).second) return;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string shown;
  core::append_utf8(shown, c);
  log_record(
      LogLevel::Warn, "tabloom",
      "no installed font has the character " + std::string(code) + " (" + shown + "): it shows as a box");
}

void record_face_runs(bool on) {
  FaceRunRecord& r = face_run_record();
  const std::lock_guard guard(r.lock);
  r.on = on;
  r.runs.clear();
}

bool recording_face_runs() { return face_run_record().on.load(std::memory_order_relaxed); }

void note_face_run(DrawnFaceRun run) {
  FaceRunRecord& r = face_run_record();
  const std::lock_guard guard(r.lock);
  if (r.on && r.runs.size() < 100000) r.runs.push_back(std::move(run));
}

std::vector<DrawnFaceRun> take_face_runs() {
  FaceRunRecord& r = face_run_record();
  const std::lock_guard guard(r.lock);
  return std::exchange(r.runs, {});
}

}  // namespace tabloom::gui
