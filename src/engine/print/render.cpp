// Rendering of laid-out pages through the view's sheet painter.
#include "engine/print/render.h"

#include <algorithm>

#include "engine/print/pdf_painter.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf/document.h"
#include "view/layout_cache.h"
#include "view/sheet_geometry.h"
#include "view/sheet_paint.h"

namespace tabloom::engine::print {
namespace {

// What painting one sheet's pages shares: the sheet as printed (gridlines as
// the page setup says), its axes, the measure and the line-layout cache.
struct SheetJob {
  const model::Workbook& workbook;
  model::Sheet sheet;
  view::SheetGeometry geometry;
  const PdfTextMeasure& measure;
  view::LayoutCache& cache;
};

// Paints rows r0..r1 and columns c0..c1 with their top-left corner at (x, y).
void paint_block(view::Painter& painter, SheetJob& job, float units_to_points, float x, float y, LineSpan rows,
                 LineSpan cols) {
  const float w = static_cast<float>(job.geometry.columns.offset(cols.second + 1) - job.geometry.columns.offset(cols.first)) *
                  units_to_points;
  const float h =
      static_cast<float>(job.geometry.rows.offset(rows.second + 1) - job.geometry.rows.offset(rows.first)) * units_to_points;
  if (!(w > 0) || !(h > 0)) return;
  view::ViewportSpec spec;
  spec.cells_rect = view::RectF{x, y, x + w, y + h};
  spec.view_rect = spec.cells_rect;
  spec.scroll_x = static_cast<float>(job.geometry.columns.offset(cols.first));
  spec.scroll_y = static_cast<float>(job.geometry.rows.offset(rows.first));
  spec.zoom = units_to_points;
  const view::ViewportGeometry viewport(job.geometry, spec);
  const view::SheetPaintContext ctx{job.workbook,    job.sheet, viewport, job.measure, job.cache, nullptr, {},
                                    {192, 192, 192, 255}, view::kWhite, nullptr};
  view::ClipScope clip(painter, spec.cells_rect);
  view::paint_cells(painter, ctx, rows.first, rows.second, cols.first, cols.second);
}

// Title lines printed before a segment starting at `start`.
std::optional<LineSpan> titles_before(const std::optional<LineSpan>& titles, std::uint32_t start) {
  if (!titles || titles->first >= start) return std::nullopt;
  return LineSpan{titles->first, std::min(titles->second, start - 1)};
}

float span_size(const view::AxisGeometry& axis, std::optional<LineSpan> span, float units_to_points) {
  if (!span) return 0;
  return static_cast<float>(axis.offset(span->second + 1) - axis.offset(span->first)) * units_to_points;
}

void render_page(pdf::PdfPage& page, SheetJob& job, const SheetPages& layout, const PrintPage& p) {
  const LineSpan rows = layout.row_segments[p.row_segment];
  const LineSpan cols = layout.col_segments[p.col_segment];
  const float k = layout.units_to_points();
  const std::optional<LineSpan> title_rows = titles_before(layout.title_rows, rows.first);
  const std::optional<LineSpan> title_cols = titles_before(layout.title_cols, cols.first);
  const float title_h = span_size(job.geometry.rows, title_rows, k);
  const float title_w = span_size(job.geometry.columns, title_cols, k);
  const float body_w = span_size(job.geometry.columns, cols, k);
  const float body_h = span_size(job.geometry.rows, rows, k);
  const auto [printable_w, printable_h] = layout.printable_size();
  float x = layout.margins[0] + layout.heading_width * k;
  float y = layout.margins[2] + layout.heading_height * k;
  const float used_w = layout.heading_width * k + title_w + body_w;
  const float used_h = layout.heading_height * k + title_h + body_h;
  if (layout.settings.center_h) x += std::max((printable_w - used_w) / 2, 0.0f);
  if (layout.settings.center_v) y += std::max((printable_h - used_h) / 2, 0.0f);

  PdfPainter painter(page);
  if (title_rows && title_cols) paint_block(painter, job, k, x, y, *title_rows, *title_cols);
  if (title_rows) paint_block(painter, job, k, x + title_w, y, *title_rows, cols);
  if (title_cols) paint_block(painter, job, k, x, y + title_h, rows, *title_cols);
  paint_block(painter, job, k, x + title_w, y + title_h, rows, cols);
}

std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

RenderedPdf render_pdf_document(const model::Workbook& workbook, const std::vector<SheetPages>& layouts) {
  pdf::PdfDocument doc;
  const PdfTextMeasure measure;
  view::LayoutCache cache;
  RenderedPdf out;
  std::size_t replaced = 0;
  std::size_t cut_pages = 0;
  std::size_t left_out = 0;
  for (const SheetPages& layout : layouts) {
    left_out += layout.pages_left_out;
    const model::Sheet* sheet = workbook.sheet(layout.sheet);
    if (sheet == nullptr) continue;
    SheetJob job{workbook, *sheet, view::SheetGeometry::of_sheet(*sheet), measure, cache};
    job.sheet.show_gridlines = layout.settings.gridlines;
    for (const PrintPage& p : layout.pages) {
      pdf::PdfPage& page = doc.add_page(layout.page_width, layout.page_height);
      render_page(page, job, layout, p);
      replaced += page.replaced_characters();
      if (page.dropped_operations() > 0) ++cut_pages;
    }
  }
  if (replaced > 0) {
    out.warnings.push_back(count_text(replaced, "character", "characters") +
                           " that the standard PDF fonts cannot show printed as \"?\".");
  }
  if (cut_pages > 0) {
    out.warnings.push_back(count_text(cut_pages, "page was", "pages were") +
                           " cut short: a page's content passed 64 MiB.");
  }
  if (left_out > 0) {
    out.warnings.push_back(count_text(left_out, "page was", "pages were") + " left out: at most " +
                           std::to_string(kMaxPrintPages) + " pages are printed.");
  }
  out.page_count = doc.page_count();
  out.bytes = std::move(doc).finish();
  return out;
}

}  // namespace tabloom::engine::print
