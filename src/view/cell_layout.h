// How one cell's text lies in its cell: font and shrinking, horizontal and
// vertical alignment, indent, wrapping, rotation and stacked text, "#" fill
// of numbers that do not fit, the format's repeat character, overflow into
// empty neighbours and centring across a selection, the clip rectangle, and
// underline and strike-through lines. The result is painted through any
// Painter; measuring goes through a TextMeasure and a LayoutCache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/alignment.h"
#include "model/font.h"
#include "view/cell_display.h"
#include "view/layout_cache.h"
#include "view/painter.h"
#include "view/sheet_geometry.h"

namespace tabloom::view {

// The room kept between a cell's text and each side of the cell, at zoom 1.
inline constexpr float kCellTextPadding = 2.5f;

// The font of a cell on the screen or page: the style's points × 96 / 72 × zoom.
FontSpec cell_font(const model::Font& font, float zoom);

// Whether a cell of the alignment breaks its text into lines at its width
// (Wrap Text or justified, level and not stacked).
bool cell_wraps_text(const model::Alignment& align);
// The width a wrapped cell's text breaks at: the cell's width (`cell`, a
// merged area whole) less a filter button's, the padding on both sides and
// the indent, at least 4.
float cell_wrap_width(const RectF& cell, float button_width, const model::Alignment& align, float zoom);

enum class ValueClass : std::uint8_t { Empty, Number, BoolOrError, Text };

// The cells beside the laid-out one on its row, for overflow and centring
// across a selection.
class RowNeighbours {
 public:
  virtual ~RowNeighbours() = default;
  // Holds no value and lies in no merged area.
  virtual bool is_free(std::uint32_t column) const = 0;
  // Its own style (without table or conditional overrides) centres across.
  virtual bool centers_across(std::uint32_t column) const = 0;
};

struct CellTextInput {
  CellDisplay display;
  ValueClass value_class = ValueClass::Text;
  model::Alignment align;
  FontSpec font;  // from cell_font
  Rgba color = kBlack;
  model::Underline underline = model::Underline::None;
  bool strike = false;

  std::uint32_t row = 0;
  std::uint32_t column = 0;
  RectF rect;  // the cell, or the whole merged area
  bool merged = false;
  bool has_fill = false;      // no background patch over overflow then
  float button_width = 0.0f;  // a filter button's width in points, or 0
  float icon_inset = 0.0f;    // room of a conditional-format icon at the left
  bool sheet_right_to_left = false;
  // The painted block's columns: overflow looks 20 columns beyond them.
  std::uint32_t column_first = 0;
  std::uint32_t column_last = 0;
};

struct PlacedRun {
  std::string text;
  PointF origin;  // pen start on the baseline
  float width = 0.0f;
};

struct CellTextLayout {
  FontSpec font;
  Rgba color = kBlack;
  float angle = 0.0f;  // radians, counter-clockwise (rising text positive)
  std::vector<PlacedRun> runs;
  RectF clip;
  // Parts of the overflow to paint in the cell background first, hiding the
  // neighbours' gridlines.
  std::vector<RectF> covers;
  // Underline and strike-through lines, 1 point wide in the text colour.
  std::vector<std::pair<PointF, PointF>> rules;
  bool hash_filled = false;  // a number too wide shown as "#"
  // The alignment the text was placed by (General resolved, mirrored on a right-to-left sheet).
  model::HAlign halign = model::HAlign::Left;
  model::VAlign valign = model::VAlign::Bottom;
  bool shrunk = false;
  bool empty() const { return runs.empty(); }
};

// Lays out the text; an empty display gives an empty layout. The viewport
// gives neighbouring column edges; `neighbours` may be null (no overflow).
CellTextLayout layout_cell_text(const CellTextInput& input, const ViewportGeometry& viewport,
                                const RowNeighbours* neighbours, const TextMeasure& measure, LayoutCache& cache);

// Covers, then the runs and the rules cut at the layout's clip (without a
// clip change of its own).
void paint_cell_text(Painter& painter, const CellTextLayout& layout, Rgba background = kWhite);

// The direction of a cell's whole text: its reading order when explicit;
// in context, its first character that is not white space: a Hebrew or
// Arabic letter reads right to left; a digit left to right when the text
// holds a letter of either direction, else as the sheet does; anything
// else left to right. A blank text takes the sheet's direction.
bool text_is_right_to_left(std::optional<model::ReadingOrder> order, bool sheet_right_to_left, std::string_view text);

}  // namespace tabloom::view
