// The texts the interface draws, each made in one of two ways:
//   tr("Ready")                          an interface text, translated into the
//                                        frame's language when it is drawn
//   as_is(name, AsIs::Name)              a text shown as it is in every
//                                        language (cell contents, names,
//                                        numbers, file names ...)
// The shell's text functions (shell/internal/ui_text.h) take only these, so
// every drawn text says which it is. While a test asks for it, each drawn
// text is recorded with the screen that drew it (`TextScreen`), and the
// test checks that every interface text is a key of the catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/i18n/language.h"

namespace tabloom::gui::i18n {

// The product's name, which no language translates.
inline constexpr std::string_view kProductName = "YXO Sheets";

// Why a drawn text is shown as it is, never translated.
enum class AsIs : std::uint8_t {
  CellContent,  // what cells, text boxes, the formula bar and the editors hold
  Name,         // names the workbook or the user gave: sheets, defined names, authors, PivotTables, fields
  Number,       // row numbers, column letters, outline levels, counts
  FileName,     // file names, paths and document titles
  Reference,    // cell references ("A1", the name box)
  Function,     // function names, signatures and help, in the formula language
  Message,      // a message the engine, a file or the system wrote, shown as it came
  Id,           // an identifier shown where a dialog has no title of its own yet
  Symbol,       // signs that are not words ("+", "−", "ƒ", an icon's letter)
  Product,      // the product's name, "YXO Sheets"
  Code,         // number format codes and command lines, typed as they are
};

// "cellContent", "name", ... (how the record names the reason).
std::string_view as_is_name(AsIs why);

// A text to draw: what the screen shows and where it came from.
class ShownText {
 public:
  ShownText() = default;

  // What is drawn.
  std::string_view shown() const { return owned_ ? std::string_view(text_) : view_; }
  // The English text it was translated from; empty for a text shown as it is.
  std::string_view key() const { return key_; }
  // Why it is shown as it is; none for an interface text.
  std::optional<AsIs> as_is() const { return as_is_; }

 private:
  friend ShownText tr(std::string_view english);
  friend ShownText tr_args(std::string_view english, const std::vector<std::pair<std::string, std::string>>& pairs);
  friend ShownText as_is(std::string_view text, AsIs why);
  friend ShownText as_is(std::string&& text, AsIs why);
  friend ShownText tr_if_key(std::string_view text, AsIs otherwise);
  friend ShownText reshown(const ShownText& text, std::string shown);

  bool owned_ = false;
  std::string text_;       // the drawn text when this object owns it
  std::string_view view_;  // otherwise: static data or the caller's text
  std::string_view key_;  // borrows the English text given to tr or tr_args
  std::optional<AsIs> as_is_;
};

// An interface text in the frame's language. The result borrows `english`
// (and the catalogue): pass a literal or a text that outlives the drawing.
ShownText tr(std::string_view english);
// A template translated, then filled (the values are never translated);
// the key borrows `english` as tr's does.
ShownText tr_args(std::string_view english, const std::vector<std::pair<std::string, std::string>>& pairs);
// A text shown as it is; the first borrows `text`, the second keeps a
// text made for the drawing.
ShownText as_is(std::string_view text, AsIs why);
ShownText as_is(std::string&& text, AsIs why);
inline ShownText as_is(const char* text, AsIs why) { return as_is(std::string_view(text), why); }
// A text that is sometimes an interface text and sometimes not (a notice or
// a message, which the program or the engine may have written): translated
// when it is a key of the catalogue or a message the catalogue's notice
// templates match (translate_message), else shown as it is for `otherwise`.
ShownText tr_if_key(std::string_view text, AsIs otherwise);

// The same text drawn shorter or otherwise changed for the space it has
// ("…" at its end): it keeps its key or its reason.
ShownText reshown(const ShownText& text, std::string shown);

// Whether some table of the catalogue holds the text as a key.
bool is_catalogue_key(std::string_view text);
// Every key of the catalogue, each once, sorted.
const std::vector<std::string_view>& catalogue_keys();

// The language `tr` translates into; the frame sets it before it draws.
void set_frame_language(Language language);
Language frame_language();

// Where a text was drawn on the screen, in pixels: the box its glyphs fill.
struct DrawnBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// The table cell a text was drawn in (its top and sides, in pixels; its
// bottom as the row stood when the text was drawn) and the text's line in
// it: where the text starts, where its line ends down and across.
struct DrawnInCell {
  DrawnBox cell;
  DrawnBox text;
};

// One text as a screen drew it.
struct DrawnText {
  std::string screen;
  std::string text;
  std::string key;             // the English key of an interface text
  std::optional<AsIs> as_is;   // why a text is shown as it is
  float pixels = 0;            // the size it was drawn at
  std::string font;            // the atlas font that drew it ("DejaVuSans-Bold.ttf, 15px"), empty when unnamed
  // How far, in pixels, the text ran past the left or right edge of the box
  // it was drawn in (where it is cut), the most of its drawings; 0 when it fits.
  mutable float overrun = 0;
  // Where its last drawing lay, when the drawing knew it.
  mutable std::optional<DrawnBox> box;
  // The table cell of its last drawing, when it was drawn in one.
  mutable std::optional<DrawnInCell> in_cell;
  // The line its last drawing took (as wide as the text, a line high), when
  // the drawing knew only that.
  mutable std::optional<DrawnBox> line;
  // Whether it was drawn as a part of an icon's picture (the "B" of Bold).
  mutable bool in_icon = false;
  friend bool operator<(const DrawnText& a, const DrawnText& b);
};
// The size a text is drawn at and the name of the font drawing it, and for
// a text whose box is known, how far it runs past that box's sides.
struct DrawnFace {
  float pixels = 0;
  std::string_view font;
  float overrun = 0;
  std::optional<DrawnBox> box = std::nullopt;
  std::optional<DrawnInCell> in_cell = std::nullopt;
  std::optional<DrawnBox> line = std::nullopt;
};
// How far the span [left, right] reaches past [box_left, box_right] on
// either side; 0 when it lies inside.
float overrun_of(float left, float right, float box_left, float box_right);

// Names the screen of the texts drawn while it lives ("Status bar",
// "Dialog: goalSeek"); screens nest, the innermost names the text.
class TextScreen {
 public:
  explicit TextScreen(std::string name);
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;
};

// Recording is off until a test turns it on; turning it on or off clears it.
void record_drawn_texts(bool on);
bool recording_drawn_texts();
// Called by the shell's text functions for every text they draw.
void note_drawn(const ShownText& text, const DrawnFace& face = {});
// The distinct texts drawn since recording started or since the last call.
std::vector<DrawnText> take_drawn_texts();

// One icon as a screen drew it: which one (its number in the icon set) and
// the square it was drawn into.
struct DrawnIcon {
  std::string screen;
  int icon = 0;
  DrawnBox box;
  friend bool operator<(const DrawnIcon& a, const DrawnIcon& b);
};
// Called by the icon painter for every icon it draws while texts are recorded.
void note_drawn_icon(int icon, const DrawnBox& box);
// Between the two, the texts drawn are parts of an icon's picture.
void begin_icon_picture();
void end_icon_picture();
// The distinct icons drawn since recording started or since the last call.
std::vector<DrawnIcon> take_drawn_icons();

// A combo box as it was drawn closed: the room its chosen item shows in
// (inside its padding, left of its arrow) and how wide that item's text is;
// when its list was open too, how wide the widest row's text was and the
// least room a row gave its text.
struct DrawnCombo {
  std::string screen;
  std::string id;
  DrawnBox room;
  float shown = 0;
  bool open = false;
  float widest_item = 0;
  std::string widest_text;
  float least_row_room = 0;
  std::string tightest_text;  // the row whose text had the least room to spare
  float least_spare = 0;
};
// Called for every combo box drawn while texts are recorded; `open` when its
// list is drawn in the same frame, whose rows then call note_combo_row.
void note_combo(std::string_view id, const DrawnBox& room, float shown, bool open);
// A row of the open list of the combo box noted last: its text's width, the
// room the row gives it and the width of what the box shows once the row is
// chosen (its text, or less where the row adds a sample).
void note_combo_row(std::string_view text, float text_width, float room, float chosen_width);
// The combo boxes drawn since recording started or since the last call.
std::vector<DrawnCombo> take_drawn_combos();

// A hover tip as it was shown: its text, the box of its window and the
// boxes its lines of text take (empty when the tip does not say).
struct ShownTip {
  std::string text;
  DrawnBox box;
  std::vector<DrawnBox> lines;
  friend bool operator<(const ShownTip& a, const ShownTip& b);
};
// Called for every hover tip shown while texts are recorded: the toolkit's
// tips and the ones the grid, the formula editor and the bars paint themselves.
void note_shown_tip(std::string_view text, const DrawnBox& box, std::vector<DrawnBox> lines = {});
// The distinct tips shown since recording started or since the last call.
std::vector<ShownTip> take_shown_tips();

}  // namespace tabloom::gui::i18n
