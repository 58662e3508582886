// What one print job shares between its pages: decoded pictures under a
// job-wide budget (each picture decoded once and placed as one image
// object), the chart cache and the standard fonts' measure for charts, and
// the block painters of cells and sheet objects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "chart/cache.h"
#include "chart/scene.h"
#include "engine/print/pages.h"
#include "engine/print/pdf_painter.h"
#include "io/image/image_pixels.h"
#include "view/sheet_paint.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine::print {

// Decoded picture bytes a job keeps at most; pictures past it are left out.
inline constexpr std::uint64_t kMaxJobPictureBytes = 256u << 20;
// Blocks of more positions than this are painted from their records.
inline constexpr std::uint64_t kMaxBlockPositions = 60'000;

// The decode limits of floating pictures and of in-cell pictures.
io::PixelDecodeLimits floating_picture_limits();
io::PixelDecodeLimits cell_picture_limits();
// Pixels for a printed length in points at 150 dots per inch, 1..4000.
std::uint32_t print_pixels(float points);

class PrintPictures {
 public:
  explicit PrintPictures(std::uint64_t budget = kMaxJobPictureBytes) : budget_(budget) {}
  // The picture fitted within max_w × max_h pixels, decoded once per job;
  // null when it cannot be read, breaks a limit or passes the budget.
  const io::DecodedPixels* get(std::span<const std::uint8_t> bytes, const io::PixelDecodeLimits& limits,
                               std::uint32_t max_w, std::uint32_t max_h);
  std::size_t unreadable() const { return unreadable_; }
  std::size_t over_budget() const { return over_budget_; }
  std::uint64_t used() const { return used_; }

 private:
  using Key = std::tuple<const std::uint8_t*, std::size_t, std::uint32_t, std::uint32_t>;
  std::map<Key, std::unique_ptr<io::DecodedPixels>> decoded_;
  std::uint64_t budget_;
  std::uint64_t used_ = 0;
  std::size_t unreadable_ = 0;
  std::size_t over_budget_ = 0;
};

// Chart widths in the face printed charts draw in (Helvetica's twin).
class PdfChartMeasure final : public chart::TextMeasure {
 public:
  float measure(std::string_view text, float size, bool bold) const override;
};

struct PrintJob {
  const model::Workbook& workbook;
  std::shared_ptr<const model::Workbook> workbook_ref;  // not owning: the chart cache's key
  PrintPictures pictures;
  PdfImageShare images;
  chart::ChartCache charts;
  PdfChartMeasure chart_measure;
  PdfTextMeasure measure;
  view::LayoutCache layouts;

  explicit PrintJob(const model::Workbook& wb);
};

// One block of cells on a page: its lines and where its top-left corner lands.
struct PageBlock {
  LineSpan rows;
  LineSpan cols;
  float x = 0;
  float y = 0;
  float f = 0.75f;  // points per sheet unit
  float width = 0;  // points
  float height = 0;
};

// Lines of text wrapped to `max_width` points in the font: paragraphs at
// line feeds, words at spaces, an overlong word between characters; at
// most 2,000 lines. The widths come from `width`, or from a standard font.
std::vector<std::string> wrap_text_lines(std::string_view text, const std::function<float(std::string_view)>& width,
                                         float max_width);
std::vector<std::string> wrap_text_lines(std::string_view text, pdf::StandardFont font, float size, float max_width);

// Floating content of the sheet over the page's own block, clipped to it:
// sparklines, pictures, shapes, charts.
void paint_sheet_objects(view::Painter& painter, PrintJob& job, std::size_t sheet_index, const model::Sheet& sheet,
                         const PageBlock& block);

inline constexpr view::Rgba kPrintGridline{176, 176, 176, 255};

// A line at every column and row edge of the block (edges closer than 0.01
// point drawn once), clamp(scale × 0.35, 0.1, 0.5) wide.
void paint_block_gridlines(view::Painter& painter, const model::Sheet& sheet, const PageBlock& block, float scale);

// Cells of a block painted from the sheet's records when it holds more than
// kMaxBlockPositions positions: whole-row and whole-column fills as runs,
// then each stored, spilled or merged cell. Stops once the page is full.
void paint_sparse_block(view::Painter& painter, const view::SheetPaintContext& ctx, const PageBlock& block,
                        const pdf::PdfPage& page);

}  // namespace tabloom::engine::print

namespace tabloom::engine {
class CfStatsCache;
}

namespace tabloom::engine::print {

// Conditional formats and table looks of one printed sheet, evaluated by
// the engine for the cells the painter asks about.
class PrintCellVisuals final : public view::CellVisualSource {
 public:
  PrintCellVisuals(const model::Workbook& workbook, std::size_t sheet_index, CfStatsCache& stats);
  std::optional<view::ConditionalVisual> conditional(std::uint32_t row, std::uint32_t column) override;
  std::optional<model::Style> table_style(std::uint32_t row, std::uint32_t column) override;

 private:
  const model::Workbook& workbook_;
  std::size_t sheet_index_;
  const model::Sheet* sheet_;
  CfStatsCache& stats_;
};

// In-cell pictures of one sheet, decoded through the job's store at 150
// dots per inch of the printed cell. A cell prints the picture it shows on
// screen: the one its IMAGE formula names, fitted into the whole cell or
// filling it, else its own fitted; one that cannot be decoded leaves the
// cell blank.
class PrintCellPictures final : public view::CellPictureSource {
 public:
  PrintCellPictures(PrintJob& job, const model::Sheet& sheet, float points_per_unit)
      : job_(job), sheet_(sheet), f_(points_per_unit) {}
  std::optional<view::ImageView> picture(std::uint32_t row, std::uint32_t column) override;
  bool paint_picture(view::Painter& painter, const view::RectF& cell, std::uint32_t row, std::uint32_t column) override;

 private:
  PrintJob& job_;
  const model::Sheet& sheet_;
  float f_;
};

}  // namespace tabloom::engine::print
