// Hebrew and Arabic text as the screen shows it: each line put in visual
// order by the bidirectional algorithm, and each Hebrew or Arabic run
// shaped over its script's font (Arabic letters joined, marks placed,
// mirrored brackets). The toolkit draws by character, so a shaped glyph
// reaches it as a private-use character that the atlas maps to the glyph's
// picture (`shaped_glyph_character`). Toolkit-free; included only by the
// shell's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::gui {

// The scripts shaped over a font of their own.
enum class ShapingScript : std::uint8_t { Hebrew, Arabic, Thai };
inline constexpr std::size_t kShapingScripts = 3;

// One glyph of a shaped run, in visual order (left to right): the font's
// glyph id, its advance in font units, the byte offset in the run's text
// of the character it came from, and where the shaper moves it from its
// pen position (font units, y upwards: a mark over or under its letter,
// a kerned pair's second letter).
struct ShapedGlyph {
  std::uint32_t glyph = 0;
  std::int32_t advance = 0;
  std::uint32_t cluster = 0;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
};

// Shapes one run of a single direction (logical order in, visual order
// out) over the face `face` of the font file's bytes; empty when the bytes
// are not a font.
std::vector<ShapedGlyph> shape_run(const std::string& font_bytes, unsigned face, std::string_view text, bool rtl);

// A piece of one line in visual order: the bytes [begin, end) of the
// logical line it shows, whether it runs right to left, and the script
// whose font shapes it (none for the other characters).
struct VisualPiece {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool rtl = false;
  std::optional<ShapingScript> script;
  bool operator==(const VisualPiece&) const = default;
};
// The pieces of one line (no line feed), left to right. The paragraph's
// direction is that of its first strong character (left to right when it
// has none). Bidirectional controls (marks, embeddings, isolates) are
// left out of the pieces.
std::vector<VisualPiece> visual_pieces(std::string_view line);
// The same in a paragraph of the given direction (none: the line's first
// strong character decides), for a line of a paragraph whose direction was
// set before it.
std::vector<VisualPiece> visual_pieces_of(std::string_view line, std::optional<bool> rtl_base);
// Whether the text's first strong character reads right to left (false
// when it has none): "=" and digits are neutral, so a formula naming a
// Hebrew sheet first reads right to left.
bool first_strong_is_right_to_left(std::string_view text);

// The script whose font shapes the character, none for the others.
std::optional<ShapingScript> shaping_script_of(char32_t c);

// Whether the text holds a character that changes how it is shown: a
// Hebrew or Arabic letter, a right-to-left mark or a bidirectional control.
bool needs_visual_order(std::string_view text);

// The fonts the screen shapes with: registered by the atlas build with
// the first private-use character of their glyphs, which the atlas maps
// to glyph pictures (glyph id g draws as `first + g`).
struct ShapingFont {
  std::shared_ptr<const std::string> bytes;
  unsigned face = 0;
  char32_t first = 0;
  std::uint32_t glyphs = 0;  // how many glyph ids the atlas holds
  // Atlas pixels per font unit of the glyph pictures (0: unknown, the
  // glyphs then advance by their pictures alone and keep no offsets).
  float pixels_per_unit = 0;
};
void set_shaping_font(ShapingScript script, ShapingFont font);
void clear_shaping_fonts();
// Forgets the lines placed so far: glyphs came into the atlas's fonts, so a
// character one of them lacked may now be drawn by another font.
void forget_placed_lines();
// The character the atlas draws a shaped glyph of the script as; 0 when
// the script has no font or the glyph is beyond those held.
char32_t shaped_glyph_character(ShapingScript script, std::uint32_t glyph);

// The text as the toolkit is to draw it: each line in visual order, the
// Hebrew and Arabic runs as their shaped glyphs' characters (a script
// without a font keeps its characters, in visual order), right-to-left
// runs of other characters mirrored, the bidirectional controls dropped.
// A text that `needs_visual_order` denies comes back unchanged.
std::string display_text(std::string_view logical);

// One glyph of a line as the screen places it: the character the atlas
// draws it as, its pen position from the line's start and its offset below
// the baseline (positive down), in pixels of the font's atlas size;
// `fallback`: drawn from the line's fallback font rather than its own.
struct PlacedGlyph {
  char32_t character = 0;
  float x = 0;
  float y = 0;
  bool fallback = false;
  bool operator==(const PlacedGlyph&) const = default;
};
// `fallback_scale`: what the fallback font's glyph pictures are scaled by,
// beyond the line font's own scale, to draw at the line font's em.
struct PlacedLine {
  std::vector<PlacedGlyph> glyphs;  // left to right
  float advance = 0;
  float fallback_scale = 1;
};

// The font a line is drawn in: `font` tells fonts apart (the lines placed
// are remembered per font); the bytes of its first face (none: its letters
// advance as the atlas has them, unshaped), the face's index in them, and
// the size the atlas holds it at (the height of its line box, in pixels).
struct LineFont {
  const void* font = nullptr;
  const void* data = nullptr;
  std::size_t size = 0;
  unsigned face = 0;
  float atlas_pixels = 0;
  // The font a letter with marks is drawn in when the line's first face
  // lacks one of them (the whole letter in it, never split across faces):
  // its first face's bytes and index and its atlas size; none: such a
  // letter draws as the line's atlas has its characters.
  const void* fallback_font = nullptr;
  const void* fallback_data = nullptr;
  std::size_t fallback_size = 0;
  unsigned fallback_face = 0;
  float fallback_atlas_pixels = 0;
};

// The line (no line feed) placed as the shaper places it: pieces in visual
// order as `display_text` orders them; Hebrew, Arabic and Thai runs over
// their scripts' fonts, left-to-right runs of other letters over the line's
// font (a letter with marks that font lacks one of over the fallback font,
// the whole letter in that one face), each glyph at the shaper's advances and offsets (marks on their
// letters, kerned pairs). A character the shaping font lacks, a glyph the
// shaper substituted for characters of the line's font (a ligature) and a
// right-to-left run of other characters (mirrored) advance by what the
// atlas gives (`atlas_advance`, at the atlas size). A character the line's
// faces lack that the fallback font draws advances by `fallback_advance`
// (in the fallback font's atlas pixels, negative for a character the line's
// own atlas font draws), scaled to the line's em. Remembered per font and
// text, up to a bound; the fonts' next registration forgets them.
std::shared_ptr<const PlacedLine> placed_line(std::string_view line, const LineFont& font,
                                              const std::function<float(char32_t)>& atlas_advance,
                                              const std::function<float(char32_t)>& fallback_advance = {});

}  // namespace tabloom::gui
