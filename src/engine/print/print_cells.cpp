// Cells on printed pages beyond what the view's painter does for a screen:
// conditional formats and table looks from the engine, in-cell pictures
// from the job's store, and blocks too large to visit position by position.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/format/cond_format_eval.h"
#include "engine/print/internal/print_job.h"
#include "io/image/image_header.h"
#include "engine/tables/internal/table_style.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/decorations.h"

namespace tabloom::engine::print {

PrintCellVisuals::PrintCellVisuals(const model::Workbook& workbook, std::size_t sheet_index, CfStatsCache& stats)
    : workbook_(workbook), sheet_index_(sheet_index), sheet_(workbook.sheet(sheet_index)), stats_(stats) {}

std::optional<view::ConditionalVisual> PrintCellVisuals::conditional(std::uint32_t row, std::uint32_t column) {
  if (sheet_ == nullptr || sheet_->cond_formats.empty()) return std::nullopt;
  const std::optional<CfResult> r = evaluate_conditional_formats(workbook_, stats_, sheet_index_, row, column);
  if (!r) return std::nullopt;
  view::ConditionalVisual v;
  v.style = r->style;
  v.hide_value = r->hide_value;
  if (r->bar) {
    v.bar = view::DataBarVisual{r->bar->length, view::Rgba{r->bar->color.r, r->bar->color.g, r->bar->color.b, 255},
                                r->bar->gradient};
  }
  if (r->scale_color) v.scale_color = view::Rgba{r->scale_color->r, r->scale_color->g, r->scale_color->b, 255};
  if (r->icon) v.icon = view::IconVisual{r->icon->set, r->icon->index};
  return v;
}

std::optional<model::Style> PrintCellVisuals::table_style(std::uint32_t row, std::uint32_t column) {
  if (sheet_ == nullptr) return std::nullopt;
  const model::Table* table = sheet_->table_at(row, column);
  if (table == nullptr) return std::nullopt;
  return table_cell_style(workbook_, sheet_index_, *table, row, column);
}

std::optional<view::ImageView> PrintCellPictures::picture(std::uint32_t row, std::uint32_t column) {
  const auto it = sheet_.cell_pictures.find(core::CellRef{row, column});
  if (it == sheet_.cell_pictures.end()) return std::nullopt;
  const float inset = 4 * f_;
  const float iw = std::max(sheet_.col_width(column) * f_ - inset, 0.0f);
  const float ih = std::max(sheet_.row_height(row) * f_ - inset, 0.0f);
  if (!(iw > 0) || !(ih > 0)) return std::nullopt;
  const io::DecodedPixels* px =
      job_.pictures.get(it->second.bytes(), cell_picture_limits(), print_pixels(iw), print_pixels(ih));
  // A picture that cannot be shown still hides the cell's error value.
  if (px == nullptr) return view::ImageView{};
  return view::ImageView{px->rgba.data(), static_cast<int>(px->width), static_cast<int>(px->height)};
}

bool PrintCellPictures::paint_picture(view::Painter& painter, const view::RectF& cell, std::uint32_t row,
                                      std::uint32_t column) {
  const std::optional<view::ShownCellPicture> shown = view::shown_cell_picture(sheet_, row, column);
  if (!shown) return false;
  if (!(cell.width() > 0) || !(cell.height() > 0) || cell.intersect(painter.clip()).empty()) return true;
  const std::span<const std::uint8_t> bytes = shown->picture->bytes();
  const std::optional<io::HeaderImageSize> size =
      io::image_size_from_header(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const auto [w, h] = view::cell_picture_decode_size(cell.width(), cell.height(),
                                                     size ? static_cast<float>(size->width) : 0.0f,
                                                     size ? static_cast<float>(size->height) : 0.0f, shown->mode);
  const io::DecodedPixels* px = job_.pictures.get(bytes, cell_picture_limits(), print_pixels(w), print_pixels(h));
  if (px == nullptr) return true;  // the value stays hidden
  const view::ClipScope clip(painter, cell);
  view::paint_cell_picture(painter, cell,
                           view::ImageView{px->rgba.data(), static_cast<int>(px->width), static_cast<int>(px->height)},
                           shown->mode);
  return true;
}

namespace {

// The flat colour a style's fill prints in: the solid colour, or for a
// hatch one quarter of the pattern colour over the background.
std::optional<view::Rgba> style_fill(const model::Style& style, const model::Theme& theme) {
  const model::Fill& fill = style.fill;
  if (fill.pattern == model::PatternType::None) return std::nullopt;
  if (fill.pattern == model::PatternType::Solid) {
    const view::Rgba c = view::resolve_color_or(fill.fg, theme, view::Rgba{0, 0, 0, 0});
    if (c.a == 0) return std::nullopt;
    return c;
  }
  const view::Rgba fg = view::resolve_color_or(fill.fg, theme, view::kBlack);
  const view::Rgba bg = view::resolve_color_or(fill.bg, theme, view::kWhite);
  return view::flat_pattern_color(fg, bg);
}

// Runs of consecutive lines in first..last whose records give one fill,
// painted as one rectangle each across the block.
template <class Paint>
void paint_line_runs(const model::LineMap& lines, std::uint32_t first, std::uint32_t last,
                     const model::Workbook& wb, Paint&& paint) {
  bool open = false;
  std::uint32_t run_start = 0;
  std::uint32_t run_end = 0;
  view::Rgba run_color;
  for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it) {
    std::optional<view::Rgba> color;
    if (it->second.style) color = style_fill(wb.styles.get(*it->second.style), wb.theme);
    if (open && (it->first != run_end + 1 || !color || *color != run_color)) {
      paint(run_start, run_end, run_color);
      open = false;
    }
    if (!color) continue;
    if (!open) {
      open = true;
      run_start = it->first;
      run_color = *color;
    }
    run_end = it->first;
  }
  if (open) paint(run_start, run_end, run_color);
}

// Where a block's column and row edges land on the page.
class BlockEdges {
 public:
  BlockEdges(const model::Sheet& sheet, const PageBlock& block)
      : sheet_(sheet), block_(block), left_(sheet.col_offset(block.cols.first)), top_(sheet.row_offset(block.rows.first)) {}
  float x(std::uint32_t column) const { return block_.x + static_cast<float>(sheet_.col_offset(column) - left_) * block_.f; }
  float y(std::uint32_t row) const { return block_.y + static_cast<float>(sheet_.row_offset(row) - top_) * block_.f; }

 private:
  const model::Sheet& sheet_;
  const PageBlock& block_;
  double left_;
  double top_;
};

}  // namespace

void paint_block_gridlines(view::Painter& painter, const model::Sheet& sheet, const PageBlock& block, float scale) {
  const BlockEdges edges(sheet, block);
  auto col_x = [&](std::uint32_t c) { return edges.x(c); };
  auto row_y = [&](std::uint32_t r) { return edges.y(r); };
  const float right = block.x + block.width;
  const float bottom = block.y + block.height;
  // One line per edge, except edges that fall within 0.01 point of the last
  // one drawn (hidden lines, or a scale too small to tell them apart).
  const view::Stroke grid{std::clamp(scale * 0.35f, 0.1f, 0.5f), kPrintGridline};
  float last = -1e30f;
  for (std::uint32_t c = block.cols.first;; ++c) {
    const float x = col_x(c);
    if (x - last >= 0.01f) {
      painter.line({x, block.y}, {x, bottom}, grid);
      last = x;
    }
    if (c > block.cols.second) break;
  }
  last = -1e30f;
  for (std::uint32_t r = block.rows.first;; ++r) {
    const float y = row_y(r);
    if (y - last >= 0.01f) {
      painter.line({block.x, y}, {right, y}, grid);
      last = y;
    }
    if (r > block.rows.second) break;
  }
}

void paint_sparse_block(view::Painter& painter, const view::SheetPaintContext& ctx, const PageBlock& block,
                        const pdf::PdfPage& page) {
  const model::Sheet& sheet = ctx.sheet;
  const model::Workbook& wb = ctx.workbook;
  const BlockEdges edges(sheet, block);
  auto col_x = [&](std::uint32_t c) { return edges.x(c); };
  auto row_y = [&](std::uint32_t r) { return edges.y(r); };
  const float right = block.x + block.width;
  const float bottom = block.y + block.height;

  // Whole columns, then whole rows over them: a row's style wins where no cell is stored.
  paint_line_runs(sheet.cols, block.cols.first, block.cols.second, wb,
                  [&](std::uint32_t a, std::uint32_t b, view::Rgba c) {
                    painter.fill_rect(view::RectF{col_x(a), block.y, col_x(b + 1), bottom}, c);
                  });
  paint_line_runs(sheet.rows, block.rows.first, block.rows.second, wb,
                  [&](std::uint32_t a, std::uint32_t b, view::Rgba c) {
                    painter.fill_rect(view::RectF{block.x, row_y(a), right, row_y(b + 1)}, c);
                  });

  // Stored cells, spilled positions and the first cell of each merged area
  // in the block, each painted as a block of one (a merged area whole).
  const core::RangeRef range = core::RangeRef::make(block.rows.first, block.cols.first, block.rows.second, block.cols.second);
  std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
  for (auto [pos, cell] : sheet.cells.iter_range(range)) {
    (void)cell;
    cells.emplace(pos.row, pos.col);
  }
  for (auto it = sheet.spill_values.lower_bound(range.start); it != sheet.spill_values.end() && it->first.row <= range.end.row;
       ++it)
    if (range.contains(it->first.row, it->first.col)) cells.emplace(it->first.row, it->first.col);
  for (const core::RangeRef& m : sheet.merges) {
    if (!m.intersects(range)) continue;
    for (auto it = cells.lower_bound({std::max(m.start.row, range.start.row), 0}); it != cells.end() && it->first <= m.end.row;)
      it = m.contains(it->first, it->second) ? cells.erase(it) : std::next(it);
    cells.emplace(std::max(m.start.row, range.start.row), std::max(m.start.col, range.start.col));
  }
  for (const auto& [row, col] : cells) {
    // A page whose content is full takes nothing more.
    if (page.content().size() > pdf::kMaxContentBytes) break;
    view::paint_cells(painter, ctx, row, row, col, col);
  }
}

}  // namespace tabloom::engine::print
