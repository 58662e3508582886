// Painting a sheet through the Painter: one block of cells (gridlines,
// fills, data bars, icons, checkboxes, text with overflow, borders, comment
// markers), and a whole frame as its panes. Only the rows and columns the
// viewport shows are visited, so a frame costs the same on a sheet of a
// million rows as on one of a hundred.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "view/cell_display.h"
#include "view/cell_layout.h"
#include "view/cell_visual.h"
#include "view/layout_cache.h"
#include "view/painter.h"
#include "view/sheet_geometry.h"
#include "view/text_measure.h"

namespace tabloom::model {
struct CellPicture;
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::view {

// How a picture sits in its cell: `Fit` shows all of it, as large as the
// cell allows, centred; `Fill` covers the whole cell and crops the overflow
// evenly on both sides.
enum class CellPictureMode : std::uint8_t { Fit, Fill };

// Where a picture of that size in pixels lands: the destination rectangle
// and the part of the picture drawn there (0..1 across and down).
struct CellPicturePlacement {
  RectF dest;
  RectF source{0, 0, 1, 1};
};
// None for a cell or a picture without width or height.
std::optional<CellPicturePlacement> place_cell_picture(const RectF& cell, float picture_width, float picture_height,
                                                       CellPictureMode mode);
// The picture drawn into the cell as placed above.
void paint_cell_picture(Painter& painter, const RectF& cell, const ImageView& image, CellPictureMode mode);

// The picture a cell shows in place of its value, and how: that of another
// cell of the same sheet which the cell's formula names as a whole
// (IMAGE("yxo-cell:B2"[, alt, 0 or 1]): fitted, or filling the cell), else
// the cell's own picture, fitted; none when neither has one.
struct ShownCellPicture {
  const model::CellPicture* picture = nullptr;
  CellPictureMode mode = CellPictureMode::Fit;
};
std::optional<ShownCellPicture> shown_cell_picture(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column);

// The size to decode a picture of picture_width × picture_height pixels at
// for a cell of cell_width × cell_height: the cell's for a fitted picture,
// the picture's scaled to cover the cell for a filling one (the cell's when
// the picture has no size).
std::pair<float, float> cell_picture_decode_size(float cell_width, float cell_height, float picture_width,
                                                 float picture_height, CellPictureMode mode);

// The decoded pixels of a cell's in-cell picture: view cannot decode
// pictures, so the caller (which holds a picture cache) supplies them. The
// pixels must stay valid for the paint call.
class CellPictureSource {
 public:
  virtual ~CellPictureSource() = default;
  virtual std::optional<ImageView> picture(std::uint32_t row, std::uint32_t column) = 0;
  // Paints what the cell shows in place of its value into its rectangle;
  // true when something took the value's place. By default the cell's own
  // picture, fitted inside a 2-point inset.
  virtual bool paint_picture(Painter& painter, const RectF& cell, std::uint32_t row, std::uint32_t column);
};

// The text a formula cell shows when its sheet shows formulas, from the
// stored input text ("=SUM(A1:A2)"): the caller may write it in the
// reader's formula language, which the view module cannot translate.
class FormulaTextSource {
 public:
  virtual ~FormulaTextSource() = default;
  virtual std::string shown_formula(std::string_view stored) = 0;
};

// What painting visited, summed over calls: cells visited (a merged area
// once; an empty place with nothing to paint counts though it is passed
// over at once), and cells beside a block whose overflowing text was laid
// out.
struct PaintStats {
  std::uint64_t cells = 0;
  std::uint64_t overflow_cells = 0;
};

struct SheetPaintContext {
  const model::Workbook& workbook;
  const model::Sheet& sheet;
  const ViewportGeometry& viewport;
  const TextMeasure& measure;
  LayoutCache& cache;
  CellVisualSource* visuals = nullptr;  // conditional formats; none: stored styles only
  DisplayOptions display;               // show_formulas and show_zeros are taken from the sheet
  Rgba gridline = Rgba{225, 225, 225, 255};
  Rgba background = kWhite;
  CellPictureSource* pictures = nullptr;  // in-cell pictures; none: not drawn
  PaintStats* stats = nullptr;             // counted when given
  FormulaTextSource* formulas = nullptr;   // shown formulas; none: as stored

  // The same context over another viewport (a pane's).
  SheetPaintContext over(const ViewportGeometry& other) const {
    return SheetPaintContext{workbook, sheet,   other,    measure, cache, visuals,
                             display,  gridline, background, pictures, stats, formulas};
  }
};

// Paints rows row_first..row_last and columns column_first..column_last
// (inclusive) into the painter, which the caller has clipped to the pane.
void paint_cells(Painter& painter, const SheetPaintContext& ctx, std::uint32_t row_first, std::uint32_t row_last,
                 std::uint32_t column_first, std::uint32_t column_last);

// The filter button of a header cell of the sheet's AutoFilter or of a
// table: a square in the cell's bottom-right corner, 2 × zoom in from its
// edges, 10 to 18 points a side and no wider than the room the cell's text
// leaves it. None for a cell without a button, or with no room for one.
// What the cell painter draws and what a press is tested against.
std::optional<RectF> filter_button_rect(const ViewportGeometry& viewport, const model::Sheet& sheet, std::uint32_t row,
                                        std::uint32_t column);

// The frame's cell area: each pane of the viewport (frozen ones first),
// filled with the background and painted clipped to its rectangle; mirrored
// about the view's vertical axis when the viewport is right to left.
void paint_viewport(Painter& painter, const SheetPaintContext& ctx);

// The glyph of an icon-set icon in its box: arrows up, right and down;
// ratings and quarters as a rising bar; anything else a coloured circle.
void paint_icon_glyph(Painter& painter, const RectF& box, const IconVisual& icon);

}  // namespace tabloom::view
