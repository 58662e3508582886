// Drawn texts with their origin, and the record a test reads.
#include "gui/i18n/shown_text.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "gui/i18n/internal/tables.h"
#include "gui/i18n/message_text.h"
#include "gui/i18n/pseudo_script.h"
#include "gui/i18n/translate.h"

namespace tabloom::gui::i18n {

namespace {

// UI thread only: the frame draws on it and the control channel's requests
// are served there between frames.
Language g_language = Language::en;
bool g_recording = false;
std::vector<std::string> g_screens;
std::set<DrawnText> g_drawn;

}  // namespace

std::string_view as_is_name(AsIs why) {
  switch (why) {
    case AsIs::CellContent: return "cellContent";
    case AsIs::Name: return "name";
    case AsIs::Number: return "number";
    case AsIs::FileName: return "fileName";
    case AsIs::Reference: return "reference";
    case AsIs::Function: return "function";
    case AsIs::Message: return "message";
    case AsIs::Id: return "id";
    case AsIs::Symbol: return "symbol";
    case AsIs::Product: return "product";
    case AsIs::Code: return "code";
  }
  return "unknown";
}

ShownText tr(std::string_view english) {
  ShownText t;
  t.view_ = translate(g_language, english);
  t.key_ = english;
  if (pseudo_script() != PseudoScript::none) {
    t.owned_ = true;
    t.text_ = pseudo_text(t.view_, pseudo_script());
  }
  return t;
}

ShownText tr_args(std::string_view english, const std::vector<std::pair<std::string, std::string>>& pairs) {
  ShownText t;
  t.owned_ = true;
  t.text_ = translate_with_args(g_language, english, pairs);
  if (pseudo_script() != PseudoScript::none) t.text_ = pseudo_text(t.text_, pseudo_script());
  t.key_ = english;
  return t;
}

ShownText as_is(std::string_view text, AsIs why) {
  ShownText t;
  t.view_ = text;
  t.as_is_ = why;
  return t;
}

ShownText as_is(std::string&& text, AsIs why) {
  ShownText t;
  t.owned_ = true;
  t.text_ = std::move(text);
  t.as_is_ = why;
  return t;
}

ShownText tr_if_key(std::string_view text, AsIs otherwise) {
  if (is_catalogue_key(text)) return tr(text);
  if (text.empty()) return as_is(text, otherwise);
  TranslatedMessage message = translate_message(g_language, text);
  // A message partly found keeps the paragraphs that were, but counts as
  // shown as it came.
  if (!message.whole) return as_is(std::move(message.text), otherwise);
  ShownText t;
  t.owned_ = true;
  t.text_ = pseudo_script() != PseudoScript::none ? pseudo_text(message.text, pseudo_script()) : std::move(message.text);
  t.key_ = message.key;
  return t;
}

ShownText reshown(const ShownText& text, std::string shown) {
  ShownText t = text;
  t.owned_ = true;
  t.text_ = std::move(shown);
  return t;
}

const std::vector<std::string_view>& catalogue_keys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> all(detail::common_keys().begin(), detail::common_keys().end());
    for (const ExtendedKey& e : detail::extended_keys()) all.push_back(e.key);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return keys;
}

bool is_catalogue_key(std::string_view text) {
  const std::vector<std::string_view>& keys = catalogue_keys();
  return std::binary_search(keys.begin(), keys.end(), text);
}

void set_frame_language(Language language) { g_language = language; }
Language frame_language() { return g_language; }

bool operator<(const DrawnText& a, const DrawnText& b) {
  return std::tie(a.screen, a.text, a.key, a.as_is, a.pixels, a.font) <
         std::tie(b.screen, b.text, b.key, b.as_is, b.pixels, b.font);
}

TextScreen::TextScreen(std::string name) { g_screens.push_back(std::move(name)); }
TextScreen::~TextScreen() { g_screens.pop_back(); }

void record_drawn_texts(bool on) {
  g_recording = on;
  g_drawn.clear();
}

bool recording_drawn_texts() { return g_recording; }

void note_drawn(const ShownText& text, const DrawnFace& face) {
  if (!g_recording || text.shown().empty()) return;
  DrawnText d;
  d.screen = g_screens.empty() ? std::string("(no screen named)") : g_screens.back();
  d.text = std::string(text.shown());
  d.key = std::string(text.key());
  d.as_is = text.as_is();
  d.pixels = face.pixels;
  d.font = std::string(face.font);
  const auto [at, added] = g_drawn.insert(std::move(d));
  at->overrun = std::max(at->overrun, face.overrun);
  if (face.box) at->box = face.box;
  if (face.in_cell) at->in_cell = face.in_cell;
}

float overrun_of(float left, float right, float box_left, float box_right) {
  return std::max({0.0f, right - box_right, box_left - left});
}

std::vector<DrawnText> take_drawn_texts() {
  std::vector<DrawnText> out(g_drawn.begin(), g_drawn.end());
  g_drawn.clear();
  return out;
}

}  // namespace tabloom::gui::i18n
