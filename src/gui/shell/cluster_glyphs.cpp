// Shaped cell text: which texts are drawn from their shaped runs, their
// lines shaped as their pages shape them, and the runs drawn while a test
// records them (the glyphs' pictures are face_glyph_atlas.cpp's).
#include "gui/shell/internal/cluster_glyphs.h"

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

void draw_face_line(ImDrawList* list, const view::ShapedText& shaped, std::string_view text, const view::FontSpec& font,
                    float x, float baseline, std::uint32_t colour, std::string_view surface,
                    const GlyphColour& colour_of) {
  for (const char32_t c : shaped.missing) note_character_without_font(c);
  const float em = picture_em(font.size);
  const float x0 = std::floor(x);
  const float y0 = std::round(baseline);
  const bool recording = recording_face_runs();
  const bool in_frame = i18n::recording_drawn_texts();
  ImU32 ink = colour;
  // A bold interface text whose letters come from a face with no bold
  // style (a Chinese or Japanese face of one weight) is struck a second
  // time whole pixels over, about a sixteenth of its em: as heavy as a
  // bold face, its strokes as sharp as the face's own.
  const float second_strike = std::max(1.0f, std::round(em / 16.0f));
  for (const view::ShapedRun& r : shaped.runs) {
    const bool struck_twice = font.bold && surface == "interface" && r.face && !face_is_bold(r.face);
    DrawnFaceRun drawn;
    for (const view::ShapedGlyph& g : r.glyphs) {
      const bool stands_for_text = g.text_end > g.text_begin && g.text_end <= text.size();
      if ((recording || in_frame) && stands_for_text) {
        drawn.text.append(text.substr(g.text_begin, g.text_end - g.text_begin));
        drawn.pens.emplace_back(x + g.x, x + g.x + g.advance);
      }
      if (colour_of && stands_for_text) ink = colour_of(g.text_begin);
      drawn.missing_glyph = drawn.missing_glyph || g.id == 0;
      const FaceGlyphPicture* pic = face_glyph_picture(r.face, g.id, em, surface);
      if (pic == nullptr || pic->width <= 0) continue;
      // A picture made at the line's em (a quarter pixel from its size) is
      // drawn texel for pixel, so every pixel samples the middle of its
      // texel and looks the same wherever the atlas put the picture; one of
      // a nearby em may stand in, scaled, while a zoom is under way.
      const float k = pic->em == em ? 1.0f : font.size / pic->em;
      const float left = x0 + std::round(g.x + pic->left * k);
      const float top = y0 + std::round(-g.y + pic->top * k);
      list->PrimReserve(6, 4);
      list->PrimRectUV(ImVec2(left, top), ImVec2(left + pic->width * k, top + pic->height * k), ImVec2(pic->u0, pic->v0),
                       ImVec2(pic->u1, pic->v1), ink);
      if (struck_twice) {
        list->PrimReserve(6, 4);
        list->PrimRectUV(ImVec2(left + second_strike, top), ImVec2(left + second_strike + pic->width * k, top + pic->height * k),
                         ImVec2(pic->u0, pic->v0), ImVec2(pic->u1, pic->v1), ink);
      }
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
  static std::set<char32_t> warned;
  if (warned.size() >= 256 || !warned.insert(c).second) return;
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
