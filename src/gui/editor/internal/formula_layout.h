// How the formula editor lays out its text: every reference of a formula in
// its own colour, an input-method composition underlined, and F4, which
// cycles the "$" anchors of the reference under the caret.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "formula/language.h"
#include "view/painter.h"

namespace tabloom::gui {

// One cell or range reference of a formula: its bytes [start, end) in the
// text (sheet prefix included) and its colour index 0..7.
struct ReferenceSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint8_t colour = 0;
  bool operator==(const ReferenceSpan&) const = default;
};

// The references of a formula ("=" first) in order; equal reference texts
// share a colour, the ninth distinct one takes the first colour again.
// Empty for a text that is not a formula or does not lex.
std::vector<ReferenceSpan> formula_reference_spans(std::string_view text, formula::FormulaLanguage lang);

// RGBA (red in the high byte) of a reference colour index.
std::uint32_t reference_colour(std::uint8_t index);

// How a referenced range shows on the sheet: shaded with its colour at
// 12 % strength and outlined 1.5 points wide in the full colour.
inline constexpr std::uint8_t kReferenceShade = 31;
inline constexpr float kReferenceFrameWidth = 1.5f;

// A referenced range's box on the screen as the grid and the pages show
// it: the shade, the outline and a 4-point square on each corner, in the
// reference's colour (RGBA, red in the high byte); the caller clips it.
void paint_reference_box(view::Painter& p, const view::RectF& box, std::uint32_t colour);

// A range that a formula being typed refers to, in its reference's colour
// (RGBA, red in the high byte).
struct ReferenceFrame {
  core::RangeRef range;
  std::uint32_t colour = 0;
};
// The ranges of the formula's references that lie on the sheet named
// `shown`, in order: those naming it (case aside), and those without a
// sheet when the formula is typed on it (`editing`); names and references
// that do not read as A1 ranges are left out.
std::vector<ReferenceFrame> formula_reference_frames(std::string_view text, formula::FormulaLanguage lang,
                                                     std::string_view shown, std::string_view editing);

// One run of the laid-out text: bytes [start, end), its colour, and whether
// it is underlined (a 1-point line in its own colour).
struct TextSection {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint32_t colour = 0;
  bool underline = false;
  bool operator==(const TextSection&) const = default;
};

// The runs of the editor's text. Spans and a composition range that do not
// fall on character boundaries inside the text are ignored.
std::vector<TextSection> formula_text_layout(std::string_view text, const std::vector<ReferenceSpan>& spans,
                                             std::uint32_t text_colour,
                                             std::optional<std::pair<std::size_t, std::size_t>> composition);

// The next anchoring of one reference part: A1 → $A$1 → A$1 → $A1 → A1; a
// sheet prefix stays; a bare column or row toggles its one "$".
std::string cycle_reference_part(std::string_view part);
// F4 on the text with the caret at character `cursor`: the new text and the
// caret after the changed reference; none when no reference is under it.
std::optional<std::pair<std::string, std::size_t>> toggle_reference_anchors(std::string_view text,
                                                                            std::size_t cursor,
                                                                            formula::FormulaLanguage lang);

}  // namespace tabloom::gui
