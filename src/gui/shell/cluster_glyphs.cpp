// Shaped cell text: which texts are drawn from their shaped runs, their
// lines shaped as their pages shape them, and the runs drawn while a test
// records them (the glyphs' pictures are face_glyph_atlas.cpp's).
#include "gui/shell/internal/cluster_glyphs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/shaped_text.h"
#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

// A script the page shapes as a whole even in a face that has its letters:
// Indic scripts, Thai and Lao, Tibetan, Myanmar, Khmer.
bool shaped_as_a_whole(char32_t c) {
  return (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x0F00 && c <= 0x109F) ||
         (c >= 0x1780 && c <= 0x17FF) || (c >= 0xA8E0 && c <= 0xA8FF);
}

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

struct FaceRunRecord {
  std::mutex lock;
  std::atomic<bool> on = false;
  std::vector<DrawnFaceRun> runs;
};
FaceRunRecord& face_run_record() {
  static FaceRunRecord r;
  return r;
}

}  // namespace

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
