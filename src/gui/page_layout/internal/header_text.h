// A header or footer section's text as its in-place editor treats it. The
// editor keeps the section in display form (the stored codes, with fields
// as tags such as "&[Page]") but shows it as it prints: formatting codes
// (bold, italic, underlines, strikethrough, size, font, colour) are hidden
// and only give the section its look, a field shows as its tag, and a
// doubled ampersand as one "&". The caret steps over a field or a literal
// ampersand as one character and never stands among hidden codes;
// Backspace and Delete take away what the user sees, one piece at a time.
// A typed "&" is always text (stored doubled), unless it completes a tag
// typed whole ("&[Page]"), which becomes the field. Toolkit-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::gui::page_layout {

enum class HeaderPieceKind : std::uint8_t {
  Character,  // one character of text
  LineBreak,
  Field,      // "&[Page]", "&[Date]" ...
  Ampersand,  // "&&", or an "&" that prints as itself
  Code,       // a hidden formatting code: "&B", "&24", "&\"Arial,Bold\"", "&K00FF00" ...
};

// One piece of a section's display text: bytes [from, to).
struct HeaderPiece {
  std::size_t from = 0;
  std::size_t to = 0;
  HeaderPieceKind kind = HeaderPieceKind::Character;
};

// The pieces of a display text, in order, covering all of it.
std::vector<HeaderPiece> header_pieces(std::string_view display);

// One shown line of a section: its text as the editor shows it, and the
// caret's places on it as (byte offset in the display text, byte offset in
// the shown text), left to right.
struct HeaderShownLine {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> stops;
};
// The shown lines of a display text (one empty line for an empty text).
std::vector<HeaderShownLine> header_shown_lines(std::string_view display);
// The shown lines joined with line breaks.
std::string header_shown_text(std::string_view display);
// Whether anything of the text prints: something other than hidden codes.
bool header_shows_something(std::string_view display);

// The caret's place for an offset: past any hidden codes that follow it (an
// offset inside a piece counts as its end).
std::size_t header_caret_stop(std::string_view display, std::size_t at);
// The caret one shown piece on (or back); where it is at either end.
std::size_t header_caret_step(std::string_view display, std::size_t at, bool forward);
// Backspace (or Delete, `forward`): takes away the shown piece before (or
// after) the caret, hidden codes staying; the caret's new place.
std::size_t header_erase(std::string& display, std::size_t caret, bool forward);
// Typed text in at the caret, each "&" as text; a tag it completes becomes
// the field. The caret's new place, after the typed text.
std::size_t header_type(std::string& display, std::size_t caret, std::string_view typed);
// An element's tag ("&[Page]") in at the caret as the field; the caret's
// new place, after it.
std::size_t header_insert_tag(std::string& display, std::size_t caret, std::string_view tag);

}  // namespace tabloom::gui::page_layout
