// Cell text drawn in the faces its printed page takes: a line whose font's
// face lacks one of its characters, or that holds a script shaped as a
// whole (right-to-left letters, Thai, Devanagari ...), is shaped by the
// view's shaping text, each cluster in the face the font choice picks for
// it, and each glyph is drawn from its own picture in the toolkit's atlas,
// rasterised from that face at about the cell's em. The pictures a frame
// asks for go into the atlas's spare room as it draws; once that is full
// they are taken by the next whole build (the frame that asked is then
// drawn again), up to a bound on their room. Included only by the
// shell's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/internal/drawn_labels.h"
#include "view/painter.h"
#include "view/text_measure.h"

struct ImDrawList;
struct ImFont;
struct ImFontAtlas;

namespace tabloom::gui {

// A script the page shapes as a whole even in a face that has its letters:
// Indic scripts, Thai and Lao, Tibetan, Myanmar, Khmer.
bool shaped_as_a_whole(char32_t c);

// Whether a text in a workbook font is drawn from its shaped runs rather
// than from its family's atlas font: some character its face lacks, or a
// character of a script the page shapes as a whole. ASCII text never is,
// and no font lookup is made for a character the face has. Remembered per
// font and text, up to a bound.
bool draws_shaped_runs(std::string_view text, const view::FontSpec& font);

// The line (no line feed) shaped as its printed page shapes it, at the
// font's size; remembered per font and text, up to a bound.
std::shared_ptr<const view::ShapedText> shaped_cell_line(std::string_view text, const view::FontSpec& font);

// The em, in atlas pixels, at which the glyphs of a text drawn at `pixels`
// are pictured: its own size to a quarter of a pixel, or for a large text
// the nearest of a ladder of sizes.
float picture_em(float pixels);

// A glyph's picture in the atlas: where it samples the texture, and its
// box from the pen position on the baseline (pixels at `em`, y down).
struct FaceGlyphPicture {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float left = 0, top = 0, width = 0, height = 0;
  float em = 0;
};

// The picture of the face's glyph at the em. One the atlas does not hold
// yet is rasterised and put into its spare room at once when it fits
// there (face_glyph_atlas.h); else none: it is asked for, and
// `face_glyphs_asked` tells the frame to build the atlas again. A glyph
// that draws nothing (a space) has a picture of no size. While the ems the
// surface (the grid, the formula bar...) draws at keep changing, as in a
// zoom, one of a nearby em may be given instead (its `em` tells).
const FaceGlyphPicture* face_glyph_picture(const std::shared_ptr<const view::FontFace>& face,
                                           std::uint32_t glyph, float em, std::string_view surface);

// Whether the face is a bold one (its own style says so); false for a
// face that does not open.
bool face_is_bold(const std::shared_ptr<const view::FontFace>& face);

// Whether frames asked for pictures the atlas does not hold.
bool face_glyphs_asked();
// Before the atlas packs: reserves room for the pictures held and asked for
// and rasterises them. Those drawn since the last build all stay; those
// drawn before, the most recent first, while the pictures' room stays
// within a bound (`kMaxFaceGlyphTexels`).
inline constexpr std::size_t kMaxFaceGlyphTexels = std::size_t{2048} * 1024;
void reserve_face_glyphs(ImFontAtlas& atlas);
// Once it is built: copies the pictures in and notes where each lies.
void place_face_glyphs(ImFontAtlas& atlas);
// Forgets every placed picture (the atlas goes).
void forget_face_glyphs();
// How many pictures the atlas holds.
std::size_t face_glyphs_held();

// Notes a character no installed font has, drawn as its face's missing
// glyph: reported with what the frames drew that way, and warned of in the
// log once.
void note_character_without_font(char32_t c);

// The colour of the glyph that stands for the line's bytes from `byte` on.
using GlyphColour = std::function<std::uint32_t(std::size_t byte)>;

// Draws a shaped line's glyph pictures with its pen at (x, baseline): the
// line starts on a whole pixel and each picture a whole number of pixels
// from it, so a text draws the same wherever it is placed. Each glyph in
// `colour`, or in what `colour_of` gives for the first byte it stands for
// (a glyph that stands for none takes the one before it). Characters no
// font has are reported; the runs drawn are noted for tests, under
// `surface` ("grid", "cellEditor", "formulaBar", "interface").
void draw_face_line(ImDrawList* list, const view::ShapedText& shaped, std::string_view text, const view::FontSpec& font,
                    float x, float baseline, std::uint32_t colour, std::string_view surface,
                    const GlyphColour& colour_of = {});

// Where each character cluster of a shaped line lies: its bytes
// [begin, end), its left and right edges from the pen's start, and
// whether it reads right to left. In the line's logical order; the
// clusters a shaper joined into one glyph (a ligature) share its width.
struct ClusterPlace {
  std::size_t begin = 0, end = 0;
  float left = 0, right = 0;
  bool rtl = false;
};
// `skip`: bytes at the text's start shaped only to set its direction (a
// direction mark), which no cluster takes.
std::vector<ClusterPlace> cluster_places(const view::ShapedText& shaped, std::string_view text, std::size_t skip = 0);

// The font the interface draws a toolkit font's text in, as shaping text
// takes it: the interface family (bold for the bold interface font) at the
// font's em when it is drawn at `pixels` (the toolkit sizes a font by its
// line box).
view::FontSpec interface_face_spec(const ImFont* font, float pixels);

// The runs of shaped cell text drawn while a test records them (the
// record's `DrawnFaceRun`, gui/internal/drawn_labels.h).
void record_face_runs(bool on);
bool recording_face_runs();
void note_face_run(DrawnFaceRun run);
std::vector<DrawnFaceRun> take_face_runs();

}  // namespace tabloom::gui
