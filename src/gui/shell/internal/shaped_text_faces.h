// Lines laid out and drawn in the faces their printed page takes, for the
// editors and the interface's own texts: each line's pieces of one
// direction in visual order, each piece shaped whole by the view's shaping
// text (a face per character cluster, as a cell's text is shaped), with
// where each character cluster lies for carets and selections. Included
// only by the shell's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/shaped_text.h"
#include "view/painter.h"
#include "view/text_measure.h"

struct ImDrawList;
struct ImFont;

namespace tabloom::gui {

// A piece of a line in one direction: the bytes [begin, end) of the whole
// text, the font it is shaped in, what was shaped (the piece, after a
// direction mark of `skip` bytes when it has no letter to read in its
// direction by), and where it starts from the line's left end.
struct FacedPiece {
  std::size_t begin = 0, end = 0;
  view::FontSpec font;
  std::string shaped_text;
  std::size_t skip = 0;
  std::shared_ptr<const view::ShapedText> shaped;
  float x = 0;
};

// How a line's visual pieces are shaped: the font of a piece (by the
// script of its letters, none for other characters), and whether pieces
// of one direction but of other scripts are shaped together.
struct FacedLineFonts {
  std::function<view::FontSpec(std::optional<ShapingScript>)> font_of;
  bool join_scripts = true;
};

// The line [begin, end) of the text (no line feed) laid out in a paragraph
// of the given direction (none: the line's first strong character
// decides), or in the pieces `given` (bytes from the line's start, left to
// right, as the line's layout ordered them): its pieces, and where each
// character cluster of it lies (bytes of the whole text, edges from the
// line's left end), in the text's order. Returns the line's width.
float lay_faced_line(std::string_view text, std::size_t begin, std::size_t end, std::optional<bool> rtl_paragraph,
                     const FacedLineFonts& fonts, std::vector<FacedPiece>& pieces,
                     std::vector<ClusterPlace>& clusters, const std::vector<VisualPiece>* given = nullptr);

// Draws the laid pieces with the line's left end at `x` and its baseline at
// `baseline` (`colour_of`, when given, the colour for a byte of the whole
// text); the runs are noted under `surface`.
void draw_faced_pieces(ImDrawList* list, const std::vector<FacedPiece>& pieces, float x, float baseline,
                       std::uint32_t colour, std::string_view surface,
                       const std::function<std::uint32_t(std::size_t)>& colour_of = {});

// The interface's texts in a script shaped as a whole or read right to
// left (Hebrew, Arabic, Thai, Devanagari ...), or holding a letter with
// combining marks: whether a text is one, and
// its lines (a font size apart, the first with its top at `y`) drawn in
// the toolkit font's size as a cell shows the same letters (each script's
// letters in the face a cell's text of them takes, the rest in the
// interface family), with their width.
bool interface_text_in_faces(std::string_view text);
// While one lives, `interface_text_in_faces` holds for texts with Chinese,
// Japanese or Korean letters too, so that the toolkit's labels of a view
// drawn at sizes of its own and at the interface scale (the File view)
// draw those letters made at the size they are drawn, as its titles do.
class EastAsianLettersInFaces {
 public:
  EastAsianLettersInFaces();
  ~EastAsianLettersInFaces();
  EastAsianLettersInFaces(const EastAsianLettersInFaces&) = delete;
  EastAsianLettersInFaces& operator=(const EastAsianLettersInFaces&) = delete;
};

// A text drawn at a size of its own with `ui::text_at` and measured with
// `ui::text_width` (a page title, a heading, a sheet tab): as
// `interface_text_in_faces`, and also one with Chinese, Japanese or Korean
// letters, whose pictures are then made at the size they are drawn and in
// the weight asked for, as a cell's are, rather than taken from the atlas's
// pictures at the interface font's size and scaled up to the title's size
// and the interface scale.
bool drawn_text_in_faces(std::string_view text);
void draw_interface_faces(ImDrawList* list, const ImFont* font, float size, float x, float y, std::uint32_t colour,
                          std::string_view text);
float interface_faces_width(const ImFont* font, float size, std::string_view text);

// A single-line text field's text (the Name Box's, a tab being renamed, a
// dialog's boxes) in the faces a cell takes for its letters: whether a text
// is drawn so (one with letters beyond Latin-1 other than Chinese, Japanese
// and Korean ones, whose marks the toolkit's font would draw apart and
// whose letters it may not hold yet, or with one of those it lacks), and
// its line laid out in the toolkit font's size.
bool field_text_in_faces(const ImFont* font, std::string_view text);
struct FieldLine {
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;  // in the text's order
  std::size_t size = 0;                // of the text
  float width = 0;
};
FieldLine lay_field_line(const ImFont* font, float size, std::string_view text);
// Where the caret stands before the character cluster that starts at
// `byte` (its leading edge: the right one where it reads right to left),
// or after the last one at the text's end; from the line's left end.
float field_caret_x(const FieldLine& line, std::size_t byte);
// The caret place nearest to `x` (from the line's left end): a cluster's
// start or the text's end.
std::size_t field_byte_at(const FieldLine& line, float x);
// The start of the character cluster that holds `byte`, or (`forward`) its
// end; `byte` itself at a cluster's edge.
std::size_t cluster_edge(std::string_view text, std::size_t byte, bool forward);
// Draws the line with its left end at `x` and its top at `top` in the
// toolkit font's size: the clusters whose bytes start in [`selected`) on
// `selection_fill`, then the glyphs in `colour`; the runs are noted under
// `surface`.
void draw_field_line(ImDrawList* list, const ImFont* font, float size, const FieldLine& line, float x, float top,
                     std::uint32_t colour, std::pair<std::size_t, std::size_t> selected = {0, 0},
                     std::uint32_t selection_fill = 0, std::string_view surface = "field");

}  // namespace tabloom::gui
