// Lines in the faces of their printed page, piece by piece.
#include "gui/shell/internal/shaped_text_faces.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

// Splits a line into stretches that share a direction and face, shapes each one, and places the
// results left to right from x = 0. `lay_faced_line` does that work and fills two lists: pieces in
// visual order for drawing, and clusters in byte order for carets and hit tests. The interface
// functions feed it text one line at a time and hand the pieces to `draw_faced_pieces`; the field
// functions keep both lists in a `FieldLine`, which the caret, mouse and selection code then
// reads. The `_in_faces` predicates tell whether a text calls for this path, partly by a shared
// count of live `EastAsianLettersInFaces` objects.
bool only_spaces(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The interface font's line in its pieces: the first letter of a script
// the cell's faces take from its fallback decides the piece's face.
FacedLineFonts interface_line_fonts(const ImFont* font, float size, std::string_view line) {
  const view::FontSpec base = interface_face_spec(font, size);
  FacedLineFonts fonts;
  // `font_of` gives one face per piece, so left-to-right neighbours of different scripts must stay
  // apart here; right-to-left ones are joined regardless.
  fonts.join_scripts = false;
  // The closure holds a view of `line`, not a copy, so the text must outlive the returned fonts.
  fonts.font_of = [base, line](std::optional<ShapingScript> script) {
    if (!script) return base;
    for (std::size_t pos = 0; pos < line.size();) {
      const char32_t c = core::decode_utf8(line, pos);
      if (shaping_script_of(c) != script) continue;
      if (const view::FontFileChoice* f = view::fallback_file_for(c, base.bold, false)) {
        // Only the family changes; the rest of the interface font's spec carries over to the
        // fallback.
        view::FontSpec spec = base;
        spec.family = f->family;
        return spec;
      }
      break;
    }
    return base;
  };
  return fonts;
}

}  // namespace

// Lays `text[begin, end)` and returns its total advance. Offsets in the resulting pieces and
// clusters count from the start of `text`, not from `begin`, while those in `given` count from
// `begin`. Both output vectors are cleared first, so callers can reuse them from line to line.
float lay_faced_line(std::string_view text, std::size_t begin, std::size_t end, std::optional<bool> rtl_paragraph,
                     const FacedLineFonts& fonts, std::vector<FacedPiece>& pieces,
                     std::vector<ClusterPlace>& clusters, const std::vector<VisualPiece>* given) {
  const std::string_view line = text.substr(begin, end - begin);
  pieces.clear();
  clusters.clear();
  // The visual pieces joined where they read on one way: right to left
  // across scripts and spaces (as one run of the cell's text), left to
  // right where the script stays or only spaces follow.
  struct Joined {
    VisualPiece piece;
    std::optional<ShapingScript> script;
  };
  std::vector<Joined> joined;
  for (const VisualPiece& p : given != nullptr ? *given : visual_pieces_of(line, rtl_paragraph)) {
    if (!joined.empty()) {
      Joined& last = joined.back();
      // Pieces come in visual order, so right-to-left neighbours run backwards in bytes: after a
      // piece at 6..10 the adjoining one is 2..6, and the two become 2..10.
      const bool next_to = last.piece.rtl == p.rtl && (p.rtl ? p.end == last.piece.begin : p.begin == last.piece.end);
      const bool joins = fonts.join_scripts || p.rtl || p.script == last.script ||
                         (!p.script && only_spaces(line.substr(p.begin, p.end - p.begin)));
      if (next_to && joins) {
        last.piece.begin = std::min(last.piece.begin, p.begin);
        last.piece.end = std::max(last.piece.end, p.end);
        // A piece that began without a script, such as leading spaces, takes the first script
        // joined to it, so the face is chosen by real letters.
        if (!last.script) last.script = p.script;
        continue;
      }
    }
    joined.push_back(Joined{p, p.script});
  }
  float x = 0;
  for (const Joined& j : joined) {
    const VisualPiece& p = j.piece;
    FacedPiece piece;
    piece.begin = begin + p.begin;
    piece.end = begin + p.end;
    piece.font = fonts.font_of(j.script);
    const std::string_view run = line.substr(p.begin, p.end - p.begin);
    // A right-to-left piece whose text would not itself read that way, such as lone punctuation,
    // gets a right-to-left mark in front. `skip` records the mark's bytes so that they can be
    // taken out of later offsets.
    if (p.rtl && !first_strong_is_right_to_left(run)) piece.shaped_text = "\u200F";
    piece.skip = piece.shaped_text.size();
    piece.shaped_text += run;
    piece.shaped = shaped_cell_line(piece.shaped_text, piece.font);
    piece.x = x;
    for (ClusterPlace c : cluster_places(*piece.shaped, piece.shaped_text, piece.skip)) {
      // Turns shaped-text offsets back into offsets in `text`. With a mark of 3 bytes and a piece
      // beginning at 10, shaped byte 4 becomes 4 - 3 + 10 = 11.
      c.begin = c.begin - piece.skip + piece.begin;
      c.end = c.end - piece.skip + piece.begin;
      c.left += x;
      c.right += x;
      clusters.push_back(c);
    }
    x += piece.shaped->advance;
    pieces.push_back(std::move(piece));
  }
  // The clusters were gathered in visual order; `field_caret_x` scans them by byte and takes the
  // last one as the logical end of the line.
  std::sort(clusters.begin(), clusters.end(),
            [](const ClusterPlace& a, const ClusterPlace& b) { return a.begin < b.begin; });
  return x;
}

void draw_faced_pieces(ImDrawList* list, const std::vector<FacedPiece>& pieces, float x, float baseline,
                       std::uint32_t colour, std::string_view surface,
                       const std::function<std::uint32_t(std::size_t)>& colour_of) {
  for (const FacedPiece& p : pieces) {
    GlyphColour ink;
    if (colour_of) {
      // `colour_of` is asked in the caller's byte offsets; bytes of the added mark have none there
      // and take the plain colour.
      ink = [&p, &colour_of, colour](std::size_t byte) { return byte < p.skip ? colour : colour_of(byte - p.skip + p.begin); };
    }
    draw_face_line(list, *p.shaped, p.shaped_text, p.font, x + p.x, baseline, colour, surface, ink);
  }
}

namespace {

// A combining mark of Latin, Greek or Cyrillic letters (the toolkit's font
// would draw it beside its letter, where no shaper placed it).
bool is_combining_mark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool is_east_asian_letter(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

int g_east_asian_in_faces = 0;  // how many `EastAsianLettersInFaces` live

}  // namespace

EastAsianLettersInFaces::EastAsianLettersInFaces() { ++g_east_asian_in_faces; }
EastAsianLettersInFaces::~EastAsianLettersInFaces() { --g_east_asian_in_faces; }

// Tests the whole text for visual order first, then looks for a single character that needs a
// face. Bytes below 0x80 are skipped without decoding, and East Asian letters count only while an
// `EastAsianLettersInFaces` lives.
bool interface_text_in_faces(std::string_view text) {
  if (needs_visual_order(text)) return true;
  const bool east_asian = g_east_asian_in_faces > 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(text, pos);
    if (shaped_as_a_whole(c) || is_combining_mark(c) || (east_asian && is_east_asian_letter(c))) return true;
  }
  return false;
}

// Unlike `interface_text_in_faces`, counts East Asian letters whether or not an
// `EastAsianLettersInFaces` lives.
bool drawn_text_in_faces(std::string_view text) {
  if (interface_text_in_faces(text)) return true;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (is_east_asian_letter(core::decode_utf8(text, pos))) return true;
  }
  return false;
}

void draw_interface_faces(ImDrawList* list, const ImFont* font, float size, float x, float y, std::uint32_t colour,
                          std::string_view text) {
  if (font == nullptr || !(font->FontSize > 0)) return;
  // Scales the ascent from the font's own size to the drawn one: 12 at a font size of 16 becomes
  // 24 at 32.
  const float ascent = font->Ascent * size / font->FontSize;
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  // Empty lines draw nothing but still move `top` down by `size`, so blank rows keep their height.
  for (float top = y;; top += size) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    if (!line.empty()) {
      (void)lay_faced_line(line, 0, line.size(), std::nullopt, interface_line_fonts(font, size, line), pieces, clusters);
      draw_faced_pieces(list, pieces, x, top + ascent, colour, "interface");
    }
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
}

float interface_faces_width(const ImFont* font, float size, std::string_view text) {
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  float widest = 0;
  for (;;) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    if (!line.empty()) {
      widest = std::max(widest, lay_faced_line(line, 0, line.size(), std::nullopt,
                                               interface_line_fonts(font, size, line), pieces, clusters));
    }
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return widest;
}

bool field_text_in_faces(const ImFont* font, std::string_view text) {
  if (interface_text_in_faces(text)) return true;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(text, pos);
    // Letters beyond Latin-1 as a cell of the interface font shapes them
    // (the same letters whether or not the atlas took them yet); Chinese,
    // Japanese and Korean ones from the atlas, which holds the interface
    // language's, while it has them.
    if (c >= 0x100 && !is_east_asian_letter(c)) return true;
    // The atlas is asked only about U+0080 to U+00FF and East Asian letters. Code points above
    // 0xFFFF are turned away before the cast, which could cut them short where `ImWchar` has 16
    // bits.
    if (font == nullptr || c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) return true;
  }
  return false;
}

// With no font or no text the line has no clusters, but `size` is still set: the caret then stands
// at 0 and `field_byte_at` answers `size`.
FieldLine lay_field_line(const ImFont* font, float size, std::string_view text) {
  FieldLine line;
  line.size = text.size();
  if (font == nullptr || text.empty()) return line;
  line.width = lay_faced_line(text, 0, text.size(), std::nullopt, interface_line_fonts(font, size, text), line.pieces,
                              line.clusters);
  return line;
}

// Gives the leading edge of the first cluster starting at or after `byte`, which is the right edge
// for right-to-left text. A byte inside a cluster therefore lands on the next one, and a byte past
// the last start gets the last cluster's trailing edge.
float field_caret_x(const FieldLine& line, std::size_t byte) {
  if (line.clusters.empty()) return 0;
  for (const ClusterPlace& c : line.clusters) {
    if (c.begin >= byte) return c.rtl ? c.right : c.left;
  }
  const ClusterPlace& last = line.clusters.back();
  return last.rtl ? last.left : last.right;
}

// Picks the nearest caret place among the cluster starts and the line's end. The end is tried
// first and a tie does not replace it: with clusters at 0..8 and 8..16 pixels, x = 12 is 4 from
// both, and the end wins.
std::size_t field_byte_at(const FieldLine& line, float x) {
  std::size_t best = line.size;
  float best_off = std::abs(field_caret_x(line, line.size) - x);
  for (const ClusterPlace& c : line.clusters) {
    const float off = std::abs(field_caret_x(line, c.begin) - x);
    if (off < best_off) {
      best_off = off;
      best = c.begin;
    }
  }
  return best;
}

// Moves a byte inside a grapheme cluster to that cluster's start or, going forward, its end; a
// byte already on a start stays put. With starts 0, 3, 4, byte 1 gives 0 backward and 3 forward,
// while byte 3 gives 3 both ways.
std::size_t cluster_edge(std::string_view text, std::size_t byte, bool forward) {
  if (byte >= text.size()) return text.size();
  const std::vector<std::size_t> starts = core::grapheme_cluster_starts(text);
  const auto after = std::upper_bound(starts.begin(), starts.end(), byte);
  const std::size_t start = after == starts.begin() ? 0 : *(after - 1);
  if (start == byte || !forward) return start;
  return after == starts.end() ? text.size() : *after;
}

void draw_field_line(ImDrawList* list, const ImFont* font, float size, const FieldLine& line, float x, float top,
                     std::uint32_t colour, std::pair<std::size_t, std::size_t> selected, std::uint32_t selection_fill,
                     std::string_view surface) {
  if (font == nullptr || !(font->FontSize > 0)) return;
  const float height = size;
  // The selection is half-open and tested by each cluster's first byte. One box per cluster lets a
  // selection across mixed directions fall into separate stretches, and filling them before the
  // text keeps the glyphs on top.
  for (const ClusterPlace& c : line.clusters) {
    if (c.begin >= selected.first && c.begin < selected.second) {
      list->AddRectFilled(ImVec2(x + c.left, top), ImVec2(x + c.right, top + height), selection_fill);
    }
  }
  draw_faced_pieces(list, line.pieces, x, top + font->Ascent * size / font->FontSize, colour, surface);
}

}  // namespace tabloom::gui
