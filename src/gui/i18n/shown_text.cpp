// Drawn texts with their origin, and the record a test reads.
#include "gui/i18n/shown_text.h"

#include <algorithm>
#include <cstdint>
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
// A text drawn again with the same sorting fields falls on the record already here, so a text
// drawn every frame takes one entry. Icons and tips merge in the same way.
std::set<DrawnText> g_drawn;
std::set<DrawnIcon> g_icons;
std::set<ShownTip> g_tips;
std::vector<DrawnCombo> g_combos;
int g_icon_depth = 0;
// An index, because g_combos may move its elements as it grows. SIZE_MAX stands for no open list.
std::size_t g_open_combo = SIZE_MAX;  // the combo box in g_combos whose list is drawn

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
  // Reached only by a value outside the cases above. With no default in the switch, a compiler can
  // still warn about an enumerator that was left out.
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

// Takes over a temporary's text, which a view would outlive.
ShownText as_is(std::string&& text, AsIs why) {
  ShownText t;
  t.owned_ = true;
  t.text_ = std::move(text);
  t.as_is_ = why;
  return t;
}

// Tries the cheap exact key first, then the notice templates. Of "A\n\nB" with only A known, the
// result shows A translated and B as it came, marked with `otherwise` and without a key.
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

// The copy keeps the key or the as-is reason, so a text changed for display is still recorded
// under its origin.
ShownText reshown(const ShownText& text, std::string shown) {
  ShownText t = text;
  t.owned_ = true;
  t.text_ = std::move(shown);
  return t;
}

// Built on the first call and kept. The sorting is a precondition of the binary searches here and
// in the message matching, and a key found in both tables stays once.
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

// Only these fields identify a record. The overrun, box, cell, line and icon mark are left out, so
// note_drawn can update them inside the set without upsetting its order.
bool operator<(const DrawnText& a, const DrawnText& b) {
  return std::tie(a.screen, a.text, a.key, a.as_is, a.pixels, a.font) <
         std::tie(b.screen, b.text, b.key, b.as_is, b.pixels, b.font);
}

// Screens nest, and the innermost names what is drawn. The destructor pops the last name whichever
// object it belongs to, so these objects must end in reverse order of their making.
TextScreen::TextScreen(std::string name) { g_screens.push_back(std::move(name)); }
TextScreen::~TextScreen() { g_screens.pop_back(); }

// Clears the records when turned off as well, so they must be taken first. The screen names and
// the icon depth stay, since they follow scopes that may still be open.
void record_drawn_texts(bool on) {
  g_recording = on;
  g_drawn.clear();
  g_icons.clear();
  g_tips.clear();
  g_combos.clear();
  g_open_combo = SIZE_MAX;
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
  // For a repeated text, insert gives back the existing record. Overruns of 0, 4 and 2 leave 4,
  // while the box, cell and line keep the latest value given.
  const auto [at, added] = g_drawn.insert(std::move(d));
  at->overrun = std::max(at->overrun, face.overrun);
  if (face.box) at->box = face.box;
  if (face.in_cell) at->in_cell = face.in_cell;
  if (face.line) at->line = face.line;
  at->in_icon = g_icon_depth > 0;
}

// The larger overhang of the two sides, not their sum: a text from 10 to 58 in a box from 12 to 50
// gives 8.
float overrun_of(float left, float right, float box_left, float box_right) {
  return std::max({0.0f, right - box_right, box_left - left});
}

namespace {
auto box_tie(const DrawnBox& b) { return std::tie(b.left, b.top, b.right, b.bottom); }
}  // namespace

bool operator<(const DrawnIcon& a, const DrawnIcon& b) {
  return std::tie(a.screen, a.icon) < std::tie(b.screen, b.icon) ||
         (std::tie(a.screen, a.icon) == std::tie(b.screen, b.icon) && box_tie(a.box) < box_tie(b.box));
}

// The lines are not compared: a tip with the same text and box keeps the lines first noted.
bool operator<(const ShownTip& a, const ShownTip& b) {
  return a.text < b.text || (a.text == b.text && box_tie(a.box) < box_tie(b.box));
}

void note_drawn_icon(int icon, const DrawnBox& box) {
  if (!g_recording) return;
  g_icons.insert(DrawnIcon{g_screens.empty() ? std::string("(no screen named)") : g_screens.back(), icon, box});
}

// A depth instead of a flag, so that the end of an inner picture leaves the outer one open. It
// counts even while nothing is recorded, and each begin needs its end.
void begin_icon_picture() { ++g_icon_depth; }
void end_icon_picture() { --g_icon_depth; }

std::vector<DrawnIcon> take_drawn_icons() {
  std::vector<DrawnIcon> out(g_icons.begin(), g_icons.end());
  g_icons.clear();
  return out;
}

void note_shown_tip(std::string_view text, const DrawnBox& box, std::vector<DrawnBox> lines) {
  if (g_recording) g_tips.insert(ShownTip{std::string(text), box, std::move(lines)});
}

std::vector<ShownTip> take_shown_tips() {
  std::vector<ShownTip> out(g_tips.begin(), g_tips.end());
  g_tips.clear();
  return out;
}

// A combo box is one record per screen and id, and stays marked open once it was seen open. Its
// rows must be noted before the next combo box, since each call here redirects or ends the row
// notes.
void note_combo(std::string_view id, const DrawnBox& room, float shown, bool open) {
  if (!g_recording) return;
  const std::string screen = g_screens.empty() ? std::string("(no screen named)") : g_screens.back();
  std::size_t at = 0;
  while (at < g_combos.size() && (g_combos[at].screen != screen || g_combos[at].id != id)) ++at;
  if (at == g_combos.size()) g_combos.emplace_back();
  DrawnCombo& c = g_combos[at];
  c.screen = screen;
  c.id = std::string(id);
  c.room = room;
  c.shown = shown;
  c.open = c.open || open;
  g_open_combo = open ? at : SIZE_MAX;
}

void note_combo_row(std::string_view text, float text_width, float room, float chosen_width) {
  if (!g_recording || g_open_combo >= g_combos.size()) return;
  DrawnCombo& c = g_combos[g_open_combo];
  if (chosen_width > c.widest_item) {
    c.widest_item = chosen_width;
    c.widest_text = std::string(text);
  }
  // The empty text marks that no row has been measured yet, so the first row is taken whatever its
  // spare room. After 120 of room for 100 of text (20 spare), a row of 130 gives -10 and replaces
  // it.
  if (c.tightest_text.empty() || room - text_width < c.least_spare) {
    c.least_spare = room - text_width;
    c.least_row_room = room;
    c.tightest_text = std::string(text);
  }
}

std::vector<DrawnCombo> take_drawn_combos() {
  std::vector<DrawnCombo> out = std::move(g_combos);
  g_combos.clear();
  // The index would otherwise point into the next batch of combo boxes.
  g_open_combo = SIZE_MAX;
  return out;
}

std::vector<DrawnText> take_drawn_texts() {
  std::vector<DrawnText> out(g_drawn.begin(), g_drawn.end());
  g_drawn.clear();
  return out;
}

}  // namespace tabloom::gui::i18n
