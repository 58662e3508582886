// The cell painter: visible cells only, in layers (gridlines, fills,
// contents, borders), merged areas painted once from their first visible
// cell.
#include "view/sheet_paint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "view/cell_layout.h"
#include "view/cell_overflow.h"
#include "view/decorations.h"
#include "view/mirror_painter.h"

namespace tabloom::view {

namespace {

// Paints the cells of a sheet view through a Painter. paint_viewport takes the frame's panes one
// by one, clips to each and calls paint_cells with that pane's own geometry. paint_cells draws the
// gridlines, then the fills while it lists what it paints as PaintRecords; contents and borders
// are later passes over that list, with overflowing text from outside the block painted between
// them and filter buttons last. The records point into the sheet's merges, so the sheet must not
// change during a paint. Placing, sizing and drawing pictures in cells, and the icon glyphs, are
// here too.
struct PaintRecord {
  CellVisual visual;
  std::uint32_t row;
  std::uint32_t column;
  RectF rect;
  // Null for a plain cell. Otherwise row and column name the area's top-left cell, even when that
  // lies outside the painted block, and rect covers the whole area.
  const core::RangeRef* merge;
};

// A plain search through the list, run for each visible cell; callers pass a list already narrowed
// to the merges near the block, which keeps it short.
const core::RangeRef* merge_containing(const std::vector<const core::RangeRef*>& merges, std::uint32_t row,
                                       std::uint32_t column) {
  for (const auto* m : merges)
    if (m->contains(row, column)) return m;
  return nullptr;
}

// The stored cells of the painted block, read in one pass over the store:
// a frame asks for each cell's style and value, and each single lookup
// searches the store's bands again. Beyond a few screens of cells (a
// block spanning many hidden rows) the lookups go to the sheet as before.
class BlockCells {
 public:
  // The bounds are inclusive and must not be reversed, since the sizes are unsigned differences;
  // paint_cells returns on a reversed block before it builds one of these.
  BlockCells(const model::Sheet& sheet, std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1)
      : sheet_(sheet), r0_(r0), c0_(c0), rows_(r1 - r0 + 1), columns_(c1 - c0 + 1) {
    // The product is taken in 64 bits so that a huge block cannot wrap to a small count. A block
    // of 1000 × 65 cells is read in, one of 1000 × 66 exceeds 65536 and leaves `dense_` false,
    // which sends the lookups to the sheet.
    if (std::uint64_t{rows_} * columns_ > kMaxCells) return;
    cells_.resize(std::size_t{rows_} * columns_);
    // A place the store has no entry for keeps its empty optional, which the lookups below read as
    // no stored cell.
    for (const model::CellEntry& e : sheet.cells.iter_range(core::RangeRef::make(r0, c0, r1, c1)))
      cells_[index(e.pos.row, e.pos.col)] = e.cell;
    dense_ = true;
  }
  std::optional<model::CellView> get(std::uint32_t row, std::uint32_t column) const {
    if (!inside(row, column)) return sheet_.cells.get(row, column);
    return cells_[index(row, column)];
  }
  // What `Sheet::style_at` gives.
  model::StyleId style_at(std::uint32_t row, std::uint32_t column) const {
    if (!inside(row, column)) return sheet_.style_at(row, column);
    // A stored cell answers with its own style; for a place without one the sheet is asked, as it
    // may still give a style there.
    if (const auto& c = cells_[index(row, column)]) return c->style();
    return sheet_.style_at(row, column);
  }
  // What `Sheet::value_ref` gives.
  const core::Value* value_ref(std::uint32_t row, std::uint32_t column) const {
    if (!inside(row, column)) return sheet_.value_ref(row, column);
    // A cell that is stored but not filled falls through to the spilled values, so a place with
    // just a style can still show a spilled result. Null means there is no value at all.
    if (const auto& c = cells_[index(row, column)]; c && c->is_filled()) return &c->value();
    if (sheet_.spill_values.empty()) return nullptr;
    const auto spilled = sheet_.spill_values.find(core::CellRef{row, column});
    return spilled == sheet_.spill_values.end() ? nullptr : &spilled->second;
  }

 private:
  static constexpr std::uint64_t kMaxCells = 1u << 16;
  bool inside(std::uint32_t row, std::uint32_t column) const {
    // The lower bounds are tested before the subtractions, which are unsigned and would wrap for a
    // row or column ahead of the block.
    return dense_ && row >= r0_ && row - r0_ < rows_ && column >= c0_ && column - c0_ < columns_;
  }
  std::size_t index(std::uint32_t row, std::uint32_t column) const {
    // Row by row: in a block from row 10, column 2, five columns wide, the cell at row 12, column
    // 4 has index 2 × 5 + 2 = 12.
    return std::size_t{row - r0_} * columns_ + (column - c0_);
  }
  const model::Sheet& sheet_;
  std::uint32_t r0_, c0_, rows_, columns_;
  bool dense_ = false;
  std::vector<std::optional<model::CellView>> cells_;
};

// Answers the text layout's questions about the other cells of one row: whether text may run over
// them, and whether they are centred across. It holds references, so the workbook, sheet and merge
// list must outlive it; paint_record_text makes one for each text it lays out.
class SheetRow final : public RowNeighbours {
 public:
  SheetRow(const model::Workbook& wb, const model::Sheet& sheet, const std::vector<const core::RangeRef*>& merges,
           std::uint32_t row)
      : wb_(wb), sheet_(sheet), merges_(merges), row_(row) {}
  bool is_free(std::uint32_t column) const override {
    return cell_free_for_overflow(sheet_, row_, column, merges_);
  }
  bool centers_across(std::uint32_t column) const override {
    return wb_.styles.get(sheet_.style_at(row_, column)).align.h == model::HAlign::CenterAcross;
  }

 private:
  const model::Workbook& wb_;
  const model::Sheet& sheet_;
  const std::vector<const core::RangeRef*>& merges_;
  std::uint32_t row_;
};

ValueClass class_of(const core::Value& v) {
  if (v.is_empty()) return ValueClass::Empty;
  if (v.is_number()) return ValueClass::Number;
  if (v.is_bool() || v.is_error()) return ValueClass::BoolOrError;
  // Whatever is not empty, a number, a bool or an error is laid out as text.
  return ValueClass::Text;
}

void paint_fill(Painter& painter, const PaintRecord& rec, const model::Theme& theme) {
  const CellVisual& v = rec.visual;
  // The first look that applies wins: gradient, then pattern, then plain fill. A pattern also
  // needs a fill colour to lie on. An unmerged cell with none of these paints nothing, so the
  // gridlines drawn earlier show through; a merged one is whitened half a point inside its edge,
  // which spares the lines around it.
  if (v.gradient) {
    paint_gradient_fill(painter, rec.rect, *v.gradient, theme);
  } else if (v.pattern && v.fill) {
    painter.fill_pattern(rec.rect, *v.pattern, v.pattern_fg, *v.fill);
  } else if (v.fill) {
    painter.fill_rect(rec.rect, *v.fill);
  } else if (rec.merge != nullptr) {
    // A merged area without a fill hides the gridlines inside it.
    painter.fill_rect(rec.rect.shrunk(0.5f), kWhite);
  }
}

void paint_data_bar(Painter& painter, const RectF& r, const DataBarVisual& bar) {
  // A fraction that is not finite counts as 0 and the rest is held between 0 and 1. In a cell 104
  // points wide, 0.5 fills 50 of the 100 points left between the insets.
  const float f = std::clamp(std::isfinite(bar.fraction) ? bar.fraction : 0.0f, 0.0f, 1.0f);
  const RectF b{r.left + 2.0f, r.top + 2.0f, r.left + 2.0f + (r.width() - 4.0f) * f, r.bottom - 2.0f};
  Rgba c = bar.color;
  // The bar is painted opaque whatever alpha its colour carries.
  c.a = 255;
  if (!bar.gradient) {
    painter.fill_rect(b, c);
    return;
  }
  // Each channel moves three quarters of the way to white: 0 becomes 191, 100 becomes 216 and 255
  // stays. The sums are worked out as int, so they do not overflow a byte before the division.
  const Rgba light{static_cast<std::uint8_t>((c.r + 765) / 4), static_cast<std::uint8_t>((c.g + 765) / 4),
                   static_cast<std::uint8_t>((c.b + 765) / 4), 255};
  const GradientStopColor stops[] = {{0.0f, c}, {1.0f, light}};
  // Bands of the gradient across the bar, as the painter's gradient bands
  // it, but each an upright rectangle of one colour with no smoothed edge:
  // a bar drawn a row lower is then the same picture moved.
  const int n = std::clamp(static_cast<int>(std::ceil(b.width() * 0.5f)), 2, 64);
  for (int k = 0; k < n && b.width() > 1.1920929e-7f; ++k) {
    // A band's end is worked out like the next band's start, so neighbours meet without a gap;
    // each takes the gradient's colour at its middle.
    const float t0 = static_cast<float>(k) / static_cast<float>(n);
    const float t1 = static_cast<float>(k + 1) / static_cast<float>(n);
    painter.fill_rect(RectF{b.left + b.width() * t0, b.top, b.left + b.width() * t1, b.bottom},
                      gradient_color_at(stops, (t0 + t1) / 2.0f));
  }
  // The outline belongs to the gradient bar; a plain bar has returned above.
  painter.stroke_rect(b, Stroke{1.0f, c});
}

void paint_checkbox(Painter& painter, const RectF& r, bool checked, float zoom) {
  // The box follows the zoom and not the cell: 13.2 points at zoom 1, never less than 8 or more
  // than 24.
  const float side = std::clamp(zoom * 11.0f * 1.2f, 8.0f, 24.0f);
  const float cx = (r.left + r.right) / 2.0f;
  const float cy = (r.top + r.bottom) / 2.0f;
  const RectF box{cx - side / 2.0f, cy - side / 2.0f, cx + side / 2.0f, cy + side / 2.0f};
  const Rgba green{16, 124, 65, 255};
  painter.fill_rect(box, checked ? green : kWhite);
  painter.stroke_rect(box, Stroke{1.0f, checked ? green : Rgba{110, 110, 110, 255}});
  if (!checked) return;
  // The tick's points are fractions of the inner box, so its shape holds at any size. Its two
  // strokes meet at `b` and are an eighth of the side thick, at least 1.5 points.
  const RectF in = box.shrunk(1.5f);
  const Stroke tick{std::max(1.5f, side / 8.0f), kWhite};
  const PointF a{in.left + in.width() * 0.2f, in.top + in.height() * 0.55f};
  const PointF b{in.left + in.width() * 0.42f, in.top + in.height() * 0.78f};
  const PointF c{in.left + in.width() * 0.82f, in.top + in.height() * 0.25f};
  painter.line(a, b, tick);
  painter.line(b, c, tick);
}

void paint_gridlines(Painter& painter, const SheetPaintContext& ctx, std::uint32_t r0, std::uint32_t r1,
                     std::uint32_t c0, std::uint32_t c1) {
  const ViewportGeometry& vp = ctx.viewport;
  const Stroke grid{1.0f, ctx.gridline};
  // The lines span the block (a frozen band to its boundary), cut a point
  // past the clip: a line reaching far past the pane is a different piece
  // each frame of a scroll, though what shows of it is the same.
  const RectF box = painter.clip();
  const float top = std::max(vp.row_top(r0).pos, box.top - 1.0f);
  const float bottom = std::min(vp.row_bottom(r1), box.bottom + 1.0f);
  const float left = std::max(vp.column_left(c0).pos, box.left - 1.0f);
  const float right = std::min(vp.column_right(c1), box.right + 1.0f);
  const auto columns = vp.visible_column_indices(c0, c1);
  // One pass more than there are columns: the last draws the block's closing line from
  // column_right, which stays on the block's own side of a frozen boundary.
  for (std::size_t i = 0; i <= columns.size(); ++i) {
    // Rounding and then stepping back half a point centres the one-point stroke between whole
    // coordinates: an edge at 51.2 gives 50.5, a line covering 50 to 51.
    const float x = std::round(i < columns.size() ? vp.column_left(columns[i]).pos : vp.column_right(c1)) - 0.5f;
    painter.line(PointF{x, top}, PointF{x, bottom}, grid);
  }
  const auto rows = vp.visible_row_indices(r0, r1);
  for (std::size_t i = 0; i <= rows.size(); ++i) {
    const float y = std::round(i < rows.size() ? vp.row_top(rows[i]).pos : vp.row_bottom(r1)) - 0.5f;
    painter.line(PointF{left, y}, PointF{right, y}, grid);
  }
}

void paint_edge(Painter& painter, const model::BorderLine& line, PointF p, PointF q, const model::Theme& theme) {
  // A line colour that does not resolve against the theme is drawn black.
  if (!line.is_none()) paint_border_line(painter, p, q, line.style, resolve_color_or(line.color, theme, kBlack));
}

// A merged area's outline takes, part by part, the border of the cell under
// it: the top and bottom edges per visible column from the area's first and
// last row, the left and right edges per visible row from its first and last
// column.
void paint_merged_edges(Painter& painter, const SheetPaintContext& ctx, const PaintRecord& rec, std::uint32_t r0,
                        std::uint32_t r1, std::uint32_t c0, std::uint32_t c1) {
  const core::RangeRef& m = *rec.merge;
  const ViewportGeometry& vp = ctx.viewport;
  const RectF& r = rec.rect;
  const model::Theme& theme = ctx.workbook.theme;
  // The record holds the look of the top-left cell alone, so the borders of the other cells along
  // the outline are looked up here.
  auto look = [&](std::uint32_t row, std::uint32_t column) {
    return cell_visual(ctx.workbook, ctx.sheet, row, column, ctx.visuals).style.borders;
  };
  // Cutting the area to the block first means a merge thousands of columns wide costs no more than
  // its visible part.
  for (std::uint32_t c : vp.visible_column_indices(std::max(m.start.col, c0), std::min(m.end.col, c1))) {
    const float x1 = vp.column_left(c).pos;
    const float x2 = vp.column_right(c);
    // x comes from the single column and y from the whole area. For a merge over rows 2 to 5 the
    // top line is taken from row 2 and the bottom line from row 5.
    paint_edge(painter, look(m.start.row, c).top, {x1, r.top}, {x2, r.top}, theme);
    paint_edge(painter, look(m.end.row, c).bottom, {x1, r.bottom}, {x2, r.bottom}, theme);
  }
  for (std::uint32_t row : vp.visible_row_indices(std::max(m.start.row, r0), std::min(m.end.row, r1))) {
    const float y1 = vp.row_top(row).pos;
    const float y2 = vp.row_bottom(row);
    paint_edge(painter, look(row, m.start.col).left, {r.left, y1}, {r.left, y2}, theme);
    paint_edge(painter, look(row, m.end.col).right, {r.right, y1}, {r.right, y2}, theme);
  }
}

void paint_borders(Painter& painter, const SheetPaintContext& ctx, const PaintRecord& rec, std::uint32_t r0,
                   std::uint32_t r1, std::uint32_t c0, std::uint32_t c1) {
  const RectF& r = rec.rect;
  const model::Borders& b = rec.visual.style.borders;
  const model::Theme& theme = ctx.workbook.theme;
  if (rec.merge != nullptr) {
    paint_merged_edges(painter, ctx, rec, r0, r1, c0, c1);
  } else {
    // Two plain cells that meet both paint their shared edge. The records run row by row and left
    // to right, so the cell to the right or below paints later and its line lies on top.
    paint_edge(painter, b.top, {r.left, r.top}, {r.right, r.top}, theme);
    paint_edge(painter, b.bottom, {r.left, r.bottom}, {r.right, r.bottom}, theme);
    paint_edge(painter, b.left, {r.left, r.top}, {r.left, r.bottom}, theme);
    paint_edge(painter, b.right, {r.right, r.top}, {r.right, r.bottom}, theme);
  }
  // Diagonals cross the whole area, from the top-left cell's style.
  paint_edge(painter, b.diag_down, {r.left, r.top}, {r.right, r.bottom}, theme);
  paint_edge(painter, b.diag_up, {r.left, r.bottom}, {r.right, r.top}, theme);
}

// The picture fitted into the rectangle less a 2-point inset, keeping its
// aspect ratio, centred.
void paint_fitted_picture(Painter& painter, const RectF& r, const ImageView& image) {
  // An empty image would divide by zero in the scale below.
  if (image.width <= 0 || image.height <= 0) return;
  const RectF box = r.shrunk(2.0f);
  if (box.empty()) return;
  // The smaller ratio makes both sides fit: a 200 × 100 picture in a 50 × 50 box is scaled by 0.25
  // to 50 × 25, with 12.5 points left above and below.
  const float k = std::min(box.width() / static_cast<float>(image.width), box.height() / static_cast<float>(image.height));
  const float w = static_cast<float>(image.width) * k;
  const float h = static_cast<float>(image.height) * k;
  const float x = box.left + (box.width() - w) / 2.0f;
  const float y = box.top + (box.height() - h) / 2.0f;
  painter.draw_image(RectF{x, y, x + w, y + h}, image);
}

}  // namespace

std::optional<RectF> filter_button_rect(const ViewportGeometry& viewport, const model::Sheet& sheet, std::uint32_t row,
                                        std::uint32_t column) {
  if (!sheet.has_filter_button(row, column)) return std::nullopt;
  const float zoom = viewport.zoom();
  const RectF cell = viewport.cell_rect(row, column);
  const float m = 2.0f * zoom;
  // The side follows the cell's height less 4, between 10 and 18 points, but may not exceed the
  // width the sheet keeps for the button less the margin. A cell 20 high with 20 points kept at
  // zoom 1 gives min(16, 18) = 16.
  const float side = std::min(std::clamp(cell.height() - 4.0f, 10.0f, 18.0f),
                              std::max(sheet.filter_button_width(row, column) * zoom - m, 0.0f));
  // When the kept width is no more than the margin there is no room, and no button is reported.
  if (!(side > 0.0f)) return std::nullopt;
  // Anchored to the bottom-right corner, so in a tall header cell the button stays at the foot.
  // The rectangle is unmirrored, like the cell_rect it comes from.
  return RectF{cell.right - m - side, cell.bottom - m - side, cell.right - m, cell.bottom - m};
}

namespace {

// The AutoFilter and table filter buttons of the block: a grey square in the
// header cell's bottom-right corner with a funnel when the column is
// filtered, else a drop-down chevron.
void paint_filter_buttons(Painter& painter, const SheetPaintContext& ctx, const core::RangeRef& block) {
  const model::Sheet& sheet = ctx.sheet;
  const ViewportGeometry& vp = ctx.viewport;
  auto button = [&](std::uint32_t row, std::uint32_t column, bool active) {
    // The loops below cut the columns to the block but not the row; a header row outside the block
    // is dropped here.
    if (!block.contains(row, column)) return;
    const std::optional<RectF> square = filter_button_rect(vp, sheet, row, column);
    if (!square) return;
    const RectF& sq = *square;
    painter.fill_rect(sq, Rgba{250, 250, 250, 255});
    painter.stroke_rect(sq, Stroke{1.0f, Rgba{170, 170, 170, 255}});
    const RectF in = sq.shrunk(1.5f);
    const Rgba ink{70, 70, 70, 255};
    const float cx = (in.left + in.right) / 2.0f;
    if (active) {
      const PointF funnel[] = {{in.left + in.width() * 0.15f, in.top + in.height() * 0.25f},
                               {in.right - in.width() * 0.15f, in.top + in.height() * 0.25f},
                               {cx + in.width() * 0.08f, in.top + in.height() * 0.55f},
                               {cx - in.width() * 0.08f, in.top + in.height() * 0.55f}};
      painter.fill_polygon(funnel, ink);
      painter.fill_rect(RectF{cx - in.width() * 0.08f, in.top + in.height() * 0.55f, cx + in.width() * 0.08f,
                              in.top + in.height() * 0.8f},
                        ink);
    } else {
      const PointF chevron[] = {{in.left + in.width() * 0.25f, in.top + in.height() * 0.4f},
                                {in.right - in.width() * 0.25f, in.top + in.height() * 0.4f},
                                {cx, in.top + in.height() * 0.68f}};
      painter.fill_polygon(chevron, ink);
    }
  };
  if (sheet.autofilter) {
    const core::RangeRef& r = sheet.autofilter->range;
    // The loop runs over the columns that the range and the block share; when they share none the
    // start lies past the end and it does nothing.
    for (std::uint32_t c = std::max(r.start.col, block.start.col); c <= std::min(r.end.col, block.end.col); ++c) {
      // Criteria are keyed by their offset within the range: in a range from column 3, a criterion
      // with key 2 belongs to column 5.
      const bool active = std::any_of(sheet.autofilter->criteria.begin(), sheet.autofilter->criteria.end(),
                                      [&](const model::FilterPair& p) { return r.start.col + p.first == c; });
      button(r.start.row, c, active);
    }
  }
  for (const model::Table& t : sheet.tables) {
    if (!t.header_row || !t.filter_button) continue;
    for (std::uint32_t c = std::max(t.range.start.col, block.start.col); c <= std::min(t.range.end.col, block.end.col);
         ++c)
      button(t.range.start.row, c, false);
  }
}


// Lays out and paints the text of one painted cell.
void paint_record_text(Painter& painter, const SheetPaintContext& ctx, const std::vector<const core::RangeRef*>& merges,
                       const PaintRecord& rec, const core::Value& value, float icon_inset, std::uint32_t c0,
                       std::uint32_t c1) {
  const model::Sheet& sheet = ctx.sheet;
  const model::Workbook& wb = ctx.workbook;
  const ViewportGeometry& vp = ctx.viewport;
  const float zoom = vp.zoom();
  const CellVisual& v = rec.visual;
  const std::string_view code = v.style.num_fmt.code();
  // A copy of the context's options, on which the sheet's own settings and the workbook's date
  // system are laid before any text is formatted.
  DisplayOptions display = ctx.display;
  display.show_formulas = sheet.show_formulas;
  display.show_zeros = sheet.show_zeros;
  display.date_system = wb.date_system;
  CellTextInput in;
  in.font = cell_font(v.style.font, zoom);
  in.align = v.style.align;
  in.color = v.text_color;
  in.underline = v.style.font.underline;
  in.strike = v.style.font.strike;
  in.value_class = class_of(value);
  in.row = rec.row;
  in.column = rec.column;
  in.rect = rec.rect;
  in.merged = rec.merge != nullptr;
  in.has_fill = v.fill.has_value() || v.gradient.has_value();
  // The kept width is in sheet units and is scaled here, since the layout works in points.
  in.button_width = sheet.filter_button_width(rec.row, rec.column) * zoom;
  in.icon_inset = icon_inset;
  in.sheet_right_to_left = sheet.right_to_left;
  in.column_first = c0;
  in.column_last = c1;
  // What is left for the text between the icon on the left and the filter button on the right.
  const float available = rec.rect.right - in.button_width - rec.rect.left - icon_inset;
  std::string formula;
  const std::string* formula_ptr = nullptr;
  if (sheet.show_formulas) {
    // A cell without a formula keeps a null pointer and shows its value even while formulas are
    // shown. The text is held in `formula`, outside this block, because formula_ptr is still used
    // below.
    if (auto cell = sheet.cell(rec.row, rec.column); cell && cell->has_formula()) {
      formula = ctx.formulas != nullptr ? ctx.formulas->shown_formula(cell->input_text()) : cell->input_text();
      if (!formula.empty() && formula.front() == '=') formula.erase(0, 1);
      formula_ptr = &formula;
    }
  }
  // With an explicit number format the text depends on the value, the format and the options, so
  // it can come from the cache. General, checkbox and shown formulas take the other branch, where
  // the width left in the cell has a say.
  if (value.is_number() && formula_ptr == nullptr && code != "General" && code != "checkbox") {
    in.display = ctx.cache.number_display(value.number_value(), code, display);
  } else {
    // A General number takes the longest form that fits as the cell's font
    // draws it, within the padding the layout keeps on both sides.
    const float room = available - 2.0f * kCellTextPadding * zoom;
    in.display = cell_display_text(value, code, formula_ptr, display, room,
                                   [&](std::string_view t) { return ctx.measure.advance(t, in.font); });
  }
  const SheetRow neighbours(wb, sheet, merges, rec.row);
  paint_cell_text(painter, layout_cell_text(in, vp, &neighbours, ctx.measure, ctx.cache), ctx.background);
}

// Text that overflows into the block from a cell beside it: on each row the
// nearest filled cell within 20 columns left of the block (and right of it,
// for text aligned to the right) is laid out and painted; the pane's clip
// keeps only what reaches into the block. A cell of the block stops the
// search, as does any filled cell.
void paint_overflow_from_outside(Painter& painter, const SheetPaintContext& ctx,
                                 const std::vector<const core::RangeRef*>& merges, const std::vector<std::uint32_t>& rows,
                                 std::uint32_t c0, std::uint32_t c1) {
  constexpr std::uint32_t kOverflowReach = 20;
  const model::Sheet& sheet = ctx.sheet;
  const ViewportGeometry& vp = ctx.viewport;
  const std::uint32_t last_column = vp.geometry().columns.line_count() - 1;
  // The merges beside the block that the search may meet, found once.
  const std::uint32_t reach_first = c0 > kOverflowReach ? c0 - kOverflowReach : 0;
  // The search range is cut to the sheet: a block starting at column 5 looks back to column 0, one
  // starting at 30 to column 10.
  const std::uint32_t reach_last = std::min(c1 + kOverflowReach, last_column);
  std::vector<const core::RangeRef*> beside;
  if (!rows.empty()) {
    const core::RangeRef reach = core::RangeRef::make(rows.front(), reach_first, rows.back(), reach_last);
    for (const auto& m : sheet.merges)
      if (m.intersects(reach)) beside.push_back(&m);
  }
  // The result tells whether to stop: false for an empty place, which lets the search go on, and
  // true once a filled cell is met, painted or not. A filled cell inside a merge or in a column
  // without width ends the search and paints nothing.
  auto try_cell = [&](std::uint32_t row, std::uint32_t column, bool from_left) {
    const core::Value* value = sheet.value_ref(row, column);
    if (value == nullptr || value->is_empty()) return false;
    if (merge_containing(beside, row, column) != nullptr) return true;
    if (vp.geometry().columns.size(column) <= 0.0f) return true;
    PaintRecord rec{cell_visual(ctx.workbook, sheet, row, column, ctx.visuals), row, column, vp.cell_rect(row, column),
                    nullptr};
    const model::HAlign h = rec.visual.style.align.h;
    const bool wraps = rec.visual.style.align.wrap;
    // Text aligned away from the block cannot run into it. General is accepted on both sides,
    // because that setting alone does not tell which way the text goes.
    const bool reaches = from_left ? (h == model::HAlign::General || h == model::HAlign::Left ||
                                      h == model::HAlign::Center || h == model::HAlign::CenterAcross)
                                   : (h == model::HAlign::General || h == model::HAlign::Right ||
                                      h == model::HAlign::Center || h == model::HAlign::CenterAcross);
    // Wrapped text and values hidden by a conditional format are not painted, yet they still stop
    // the search.
    if (!reaches || wraps || (rec.visual.cf && rec.visual.cf->hide_value)) return true;
    if (ctx.stats != nullptr) ++ctx.stats->overflow_cells;
    // The cell's own column stands as both first and last painted column, since the block's bounds
    // do not contain it.
    paint_record_text(painter, ctx, merges, rec, *value, 0.0f, column, column);
    return true;
  };
  for (std::uint32_t row : rows) {
    // The bound k <= c0 ends the walk at column 0 before the unsigned subtraction could wrap: from
    // c0 = 3 it visits 2, 1 and 0.
    for (std::uint32_t k = 1; k <= kOverflowReach && k <= c0; ++k) {
      if (try_cell(row, c0 - k, true)) break;
    }
    for (std::uint32_t k = 1; k <= kOverflowReach && c1 + k <= last_column; ++k) {
      if (try_cell(row, c1 + k, false)) break;
    }
  }
}

}  // namespace

std::optional<CellPicturePlacement> place_cell_picture(const RectF& cell, float picture_width, float picture_height,
                                                       CellPictureMode mode) {
  const float cw = cell.width(), ch = cell.height();
  // Written as negated comparisons so that a NaN size is refused along with zero and negative
  // ones.
  if (!(cw > 0) || !(ch > 0) || !(picture_width > 0) || !(picture_height > 0)) return std::nullopt;
  if (mode == CellPictureMode::Fit) {
    // The whole picture is kept: a 200 × 200 picture in a 100 × 50 cell is scaled by 0.25 to 50 ×
    // 50 and centred with 25 points on each side.
    const float s = std::min(cw / picture_width, ch / picture_height);
    const float w = picture_width * s, h = picture_height * s;
    const float x = cell.left + (cw - w) / 2.0f, y = cell.top + (ch - h) / 2.0f;
    return CellPicturePlacement{RectF{x, y, x + w, y + h}};
  }
  // The cell's shape against the picture's: the wider one loses its sides.
  const float a = cw / ch, b = picture_width / picture_height;
  if (a < b) {
    // The source rectangle is in fractions of the picture. A square cell (a = 1) with a picture
    // twice as wide as high (b = 2) gives c = 0.25, so the middle half from 0.25 to 0.75 fills the
    // cell.
    const float c = (1.0f - a / b) / 2.0f;
    return CellPicturePlacement{cell, RectF{c, 0, 1.0f - c, 1}};
  }
  // Here the picture is the taller shape and loses its top and bottom. With equal shapes c is 0
  // and the whole picture is used.
  const float c = (1.0f - b / a) / 2.0f;
  return CellPicturePlacement{cell, RectF{0, c, 1, 1.0f - c}};
}

void paint_cell_picture(Painter& painter, const RectF& cell, const ImageView& image, CellPictureMode mode) {
  const std::optional<CellPicturePlacement> at =
      place_cell_picture(cell, static_cast<float>(image.width), static_cast<float>(image.height), mode);
  // An image or cell without a positive width and height has no placement, and nothing is drawn.
  if (!at) return;
  if (mode == CellPictureMode::Fit) {
    painter.draw_image(at->dest, image);
  } else {
    painter.draw_image_part(at->dest, image, at->source);
  }
}

std::optional<ShownCellPicture> shown_cell_picture(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column) {
  // Only a cell of this sheet can hold a picture another cell shows.
  if (sheet.cell_pictures.empty()) return std::nullopt;
  // A formula that shows a picture goes first and names the cell holding it. If this sheet has no
  // picture there, the search falls through to a picture of the cell's own.
  if (const std::optional<model::CellView> c = sheet.cell(row, column); c && c->has_formula()) {
    if (const std::optional<model::CellImage> image = model::cell_image(*c->formula())) {
      const auto it = sheet.cell_pictures.find(image->source);
      if (it != sheet.cell_pictures.end())
        return ShownCellPicture{&it->second, image->fill ? CellPictureMode::Fill : CellPictureMode::Fit};
    }
  }
  const auto it = sheet.cell_pictures.find(core::CellRef{row, column});
  if (it == sheet.cell_pictures.end()) return std::nullopt;
  // A cell's own picture is fitted; filling is chosen by a formula alone. The pointer leads into
  // the sheet's picture map and holds while that entry does.
  return ShownCellPicture{&it->second, CellPictureMode::Fit};
}

std::pair<float, float> cell_picture_decode_size(float cw, float ch, float pw, float ph, CellPictureMode mode) {
  if (mode == CellPictureMode::Fit || !(pw > 0) || !(ph > 0)) return {cw, ch};
  // For Fill the picture must cover the cell, so the larger ratio counts: 400 × 200 in a 100 × 100
  // cell gives k = 0.5 and a size of 200 × 100, of which the middle is shown. Fit, or a picture of
  // unknown size, takes the cell's size.
  const float k = std::max(cw / pw, ch / ph);
  return {pw * k, ph * k};
}

bool CellPictureSource::paint_picture(Painter& painter, const RectF& cell, std::uint32_t row, std::uint32_t column) {
  const std::optional<ImageView> own = picture(row, column);
  // False tells paint_cells to go on with the cell's value; true makes the picture take the place
  // of the bar, icon, checkbox and text.
  if (!own) return false;
  paint_fitted_picture(painter, cell, *own);
  return true;
}

void paint_icon_glyph(Painter& painter, const RectF& box, const IconVisual& icon) {
  std::string name = icon.set;
  // Lowering the ASCII letters lets the searches below match a set's name whatever its case.
  for (char& ch : name) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  // The set's name begins with its number of icons, held between 3 and 5; an empty name counts as
  // 3. So n - 1 is at least 2 in the divisions below.
  const std::uint32_t n = std::clamp<std::uint32_t>(name.empty() ? 3u : static_cast<std::uint32_t>(name[0] - '0'), 3u, 5u);
  const Rgba red{209, 59, 47, 255}, amber{242, 184, 46, 255}, green{46, 158, 79, 255};
  Rgba color{160, 160, 160, 255};
  if (n == 3) {
    // An index past the third icon keeps the grey set above.
    if (icon.index < 3) color = icon.index == 0 ? red : icon.index == 1 ? amber : green;
  } else {
    // Sets of four or five blend from red to green by position: index 2 of 5 has f = 0.5 and gives
    // 127, 108, 63. The clamp in `ch` holds the channels in range if the index lies past the set.
    const float f = static_cast<float>(icon.index) / static_cast<float>(std::max<std::uint32_t>(n - 1, 1));
    auto ch = [f](std::uint8_t a, std::uint8_t b) {
      return static_cast<std::uint8_t>(std::clamp(static_cast<float>(a) * (1 - f) + static_cast<float>(b) * f, 0.0f, 255.0f));
    };
    color = Rgba{ch(red.r, green.r), ch(red.g, green.g), ch(red.b, green.b), 255};
  }
  const float cx = (box.left + box.right) / 2.0f;
  const float cy = (box.top + box.bottom) / 2.0f;
  const float v = box.width() / 2.0f;
  const float w = 0.1f * v;
  if (name.find("arrow") != std::string::npos) {
    // The highest icon points up, the lowest down and those between point right, so in a set of
    // four or five the middle ones differ by colour alone.
    if (icon.index + 1 == n) {
      const PointF up[] = {{cx, cy - v}, {cx + v, cy + w}, {cx - v, cy + w}};
      painter.fill_polygon(up, color);
    } else if (icon.index == 0) {
      const PointF down[] = {{cx, cy + v}, {cx - v, cy - w}, {cx + v, cy - w}};
      painter.fill_polygon(down, color);
    } else {
      const PointF right[] = {{cx + v, cy}, {cx - w, cy - v}, {cx - w, cy + v}};
      painter.fill_polygon(right, color);
    }
  } else if (name.find("rating") != std::string::npos || name.find("quarter") != std::string::npos) {
    const Rgba grey{160, 160, 160, 255};
    // A white circle one point smaller over the grey one leaves a thin ring as the frame.
    painter.fill_circle(PointF{cx, cy}, v - 0.5f, grey);
    painter.fill_circle(PointF{cx, cy}, v - 1.5f, kWhite);
    // The bar's height grows with the index, from nothing at 0 to the inner height at the last:
    // index 2 of 5 in a box 12 points high gives 4 of 8 points.
    const float e = (box.height() - 4.0f) * static_cast<float>(icon.index) / static_cast<float>(std::max<std::uint32_t>(n - 1, 1));
    fill_rounded_rect(painter, RectF{box.left + 2.0f, box.bottom - 2.0f - e, box.right - 2.0f, box.bottom - 2.0f}, 1.0f,
                      Rgba{43, 124, 211, 255});
  } else {
    painter.fill_circle(PointF{cx, cy}, v - 0.5f, color);
  }
}

void paint_cells(Painter& painter, const SheetPaintContext& ctx, std::uint32_t r0, std::uint32_t r1,
                 std::uint32_t c0, std::uint32_t c1) {
  // visible_span can give a reversed range when the frozen band fills the cell area. It has to be
  // caught here, before BlockCells takes unsigned differences of the bounds.
  if (r1 < r0 || c1 < c0) return;
  const model::Sheet& sheet = ctx.sheet;
  const model::Workbook& wb = ctx.workbook;
  const ViewportGeometry& vp = ctx.viewport;
  const float zoom = vp.zoom();
  if (sheet.show_gridlines) paint_gridlines(painter, ctx, r0, r1, c0, c1);

  const core::RangeRef block{core::CellRef{r0, c0}, core::CellRef{r1, c1}};
  std::vector<const core::RangeRef*> merges;
  // Narrowed once to the merges touching the block, because the list is searched for each visible
  // cell and again for each text's neighbours.
  for (const auto& m : sheet.merges)
    if (m.intersects(block)) merges.push_back(&m);

  const BlockCells cells(sheet, r0, r1, c0, c1);
  // A place with nothing to paint (no value or picture, the default style
  // with no fill, border or checkbox, no table, note or conditional look) is
  // passed over at once: most of a wide screen is empty.
  const model::Style& default_style = wb.styles.get(0);
  // If the default style itself draws something, an empty place with style 0 still has a look, and
  // no place may be passed over.
  const bool plain_default = default_style.fill.pattern == model::PatternType::None && !default_style.fill.gradient &&
                             default_style.borders == model::Borders{} && default_style.num_fmt.code() != "checkbox";
  auto nothing_to_paint = [&](std::uint32_t row, std::uint32_t column) {
    // The style and value come from the block already read, so they are tested first; the picture,
    // table, comment and conditional lookups run just for places that pass.
    if (!plain_default || cells.style_at(row, column) != 0 || cells.value_ref(row, column) != nullptr) return false;
    const core::CellRef at{row, column};
    if (ctx.pictures != nullptr && ctx.pictures->picture(row, column)) return false;
    if (!sheet.tables.empty() && sheet.table_at(row, column) != nullptr) return false;
    if (!sheet.comments.empty() && sheet.comments.find(at) != sheet.comments.end()) return false;
    return ctx.visuals == nullptr || !ctx.visuals->conditional(row, column);
  };
  // Fills, listing the painted cells (a merged area once).
  const auto rows = vp.visible_row_indices(r0, r1);
  const auto columns = vp.visible_column_indices(c0, c1);
  std::vector<PaintRecord> records;
  // The cap limits the memory taken up front; the list still grows past it when more cells are
  // painted.
  records.reserve(std::min<std::size_t>(rows.size() * columns.size(), 20000));
  std::size_t passed_over = 0;
  for (std::uint32_t row : rows) {
    for (std::uint32_t column : columns) {
      const core::RangeRef* merge = merge_containing(merges, row, column);
      // A merged place is not passed over even when empty, since its area must still hide the
      // gridlines inside it.
      if (merge == nullptr && nothing_to_paint(row, column)) {
        ++passed_over;
        continue;
      }
      std::uint32_t cr = row;
      std::uint32_t cc = column;
      RectF rect;
      if (merge != nullptr) {
        // One cell of the block stands for the whole merge. For an area over rows 3 to 12 in a
        // block starting at row 10 that is row 10, yet the record below names row 3 and takes the
        // full rectangle, so text and borders are placed as if the area were all in view.
        const bool first_visible = row == std::max(r0, merge->start.row) && column == std::max(c0, merge->start.col);
        if (!(row == merge->start.row && column == merge->start.col) && !first_visible) continue;
        cr = merge->start.row;
        cc = merge->start.col;
        rect = vp.range_rect(*merge);
      } else {
        rect = vp.cell_rect(row, column);
      }
      // The top-left cell of a merge may lie outside the block; style_at then asks the sheet
      // itself.
      PaintRecord rec{cell_visual(wb, sheet, cr, cc, ctx.visuals, cells.style_at(cr, cc)), cr, cc, rect, merge};
      // Fills are painted while the list is built, so they are all down before the first content.
      // Text running over into the next cell would otherwise be covered by that cell's fill.
      paint_fill(painter, rec, wb.theme);
      records.push_back(std::move(rec));
    }
  }

  // Contents.
  for (const PaintRecord& rec : records) {
    const CellVisual& v = rec.visual;
    if (ctx.pictures != nullptr && ctx.pictures->paint_picture(painter, rec.rect, rec.row, rec.column)) continue;
    // Stands in for a missing value, so the code below can work with a reference and treat it as
    // empty.
    static const core::Value kBlank;
    const core::Value* stored = cells.value_ref(rec.row, rec.column);
    const core::Value& value = stored != nullptr ? *stored : kBlank;
    float icon_inset = 0.0f;
    if (v.cf && v.cf->bar) paint_data_bar(painter, rec.rect, *v.cf->bar);
    if (v.cf && v.cf->icon) {
      // The icon's box is 12 units square, two points from the left and centred on the cell's
      // height. At zoom 0.8 it ends 11.6 points in, and the text gives way by 12.
      const float my = (rec.rect.top + rec.rect.bottom) / 2.0f;
      paint_icon_glyph(painter, RectF{rec.rect.left + 2.0f, my - 6.0f * zoom, rec.rect.left + 2.0f + 12.0f * zoom, my + 6.0f * zoom},
                       *v.cf->icon);
      icon_inset = 15.0f * zoom;
    }
    const std::string_view code = v.style.num_fmt.code();
    // The checkbox format draws a box for a bool or an empty cell, the empty one unticked; other
    // values fall through and are painted as text.
    if (code == "checkbox" && (value.is_empty() || value.is_bool())) {
      paint_checkbox(painter, rec.rect, value.is_bool() && value.bool_value(), zoom);
      continue;
    }
    // Tested after the bar and the icon, so a conditional format that hides the value still shows
    // those.
    if (value.is_empty() || (v.cf && v.cf->hide_value)) continue;
    paint_record_text(painter, ctx, merges, rec, value, icon_inset, c0, c1);
  }
  // Empty places passed over count as cells too; those covered by a merge count once, through its
  // record.
  if (ctx.stats != nullptr) ctx.stats->cells += records.size() + passed_over;
  paint_overflow_from_outside(painter, ctx, merges, rows, c0, c1);

  // Borders and comment markers over everything else.
  for (const PaintRecord& rec : records) {
    paint_borders(painter, ctx, rec, r0, r1, c0, c1);
    const auto comment = sheet.comments.find(core::CellRef{rec.row, rec.column});
    if (comment != sheet.comments.end()) {
      // The corner mark scales with the zoom but not below 0.7: 6 points at zoom 1, 4.2 at 0.5. On
      // a merged area it stands for the comment of the top-left cell.
      const float s = std::max(zoom, 0.7f) * 6.0f;
      const PointF tri[] = {{rec.rect.right, rec.rect.top}, {rec.rect.right, rec.rect.top + s}, {rec.rect.right - s, rec.rect.top}};
      painter.fill_polygon(tri, comment->second.threaded ? Rgba{136, 85, 200, 255} : Rgba{208, 46, 46, 255});
    }
  }
  // Painted after the borders, so a button is not crossed by its cell's lines.
  paint_filter_buttons(painter, ctx, block);
}

void paint_viewport(Painter& painter, const SheetPaintContext& ctx) {
  // A right-to-left sheet is laid out left to right and mirrored about the
  // view's vertical axis as it is painted.
  const ViewportSpec& spec = ctx.viewport.spec();
  // The sum of the view's edges is the constant by which mirror_x reflects, so what is painted
  // here and what mirror_rect returns agree.
  MirrorPainter mirror(painter, spec.view_rect.left + spec.view_rect.right);
  Painter& target = spec.right_to_left ? static_cast<Painter&>(mirror) : painter;
  for (const GridPane& pane : ctx.viewport.panes()) {
    // A pane left without room by a frozen band that fills the cell area is passed over.
    if (pane.rect.empty()) continue;
    // Set on the same target that is painted to, so the unmirrored pane rectangle is right in both
    // directions. It holds until the end of this pass, which keeps one pane's overflowing text and
    // wide merges out of the next.
    ClipScope clip(target, pane.rect);
    target.fill_rect(pane.rect, ctx.background);
    // A named local, so this geometry stands for as long as paint_cells works with the context
    // made over it.
    const ViewportGeometry in_pane = ctx.viewport.in_pane(pane);
    paint_cells(target, ctx.over(in_pane), pane.first_row, pane.last_row, pane.first_column, pane.last_column);
  }
}

}  // namespace tabloom::view
