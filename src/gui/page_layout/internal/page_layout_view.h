// The Page Layout view of the grid: the sheet's pages as paper with
// shadows, laid out by the print pagination (`PageLayoutGeometry`, cached per
// snapshot and sheet and grown in steps as the view scrolls), each page's
// cells painted by the view module's cell painter, the header and footer
// bands expanded by the print code (so the screen shows what prints), blank
// pages past the data with "Click to add data", and the rulers in inches or
// centimetres with the margins marked. Dragging a margin mark on a ruler
// re-flows the pages live and sends one `pageLayout.pageSetup` at release. Toolkit-free.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/print/page_layout.h"
#include "gui/grid/internal/gesture_states.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/page_layout/internal/header_editor.h"
#include "gui/widgets/internal/interface_palette.h"
#include "view/painter.h"
#include "view/text_measure.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {
struct InputEvent;
}  // namespace tabloom::gui

namespace tabloom::gui::page_layout {

inline constexpr float kRulerSize = 18.0f;
// The geometry grows to multiples of these many rows and columns.
inline constexpr std::uint32_t kGrowRows = 512;
inline constexpr std::uint32_t kGrowColumns = 32;

// A margin being dragged on a ruler: which (0 left, 1 right, 2 top, 3 bottom),
// the margins in inches when it began and now.
struct MarginDrag {
  int margin = 0;  // a MarginKind: left, right, top, bottom, header, footer
  std::size_t page = 0;  // the page column (left, right) or page row grabbed
  std::array<float, 6> start{};
  std::array<float, 6> now{};
  float press = 0;  // pointer position along the ruler when pressed
  view::PointF pointer{};
  // The pages laid out with the dragged margin's value `preview_for`, shown
  // while the drag runs; built again only when the value changes.
  std::shared_ptr<const engine::print::PageLayoutFrame> preview;
  float preview_for = 0;
  std::uint64_t previews_built = 0;
};

// A margin mark the pointer rests on, for its tooltip.
struct MarginHover {
  int margin = 0;
  view::PointF pointer{};
};

// The cells one painted page shows, and where (its printable area on the
// screen, cut to the paper area).
struct PageBlock {
  std::size_t page_row = 0;
  std::size_t page_column = 0;
  std::uint32_t first_row = 0, last_row = 0, first_column = 0, last_column = 0;
  view::RectF rect;
};

// What the last frame of the view painted: the pages with paper and the
// blank ones past the data, the first page's paper and printable
// rectangles and the first blank page (screen points), and the objects
// placed over the pages.
struct PaintedPages {
  std::size_t pages = 0;
  std::size_t blank_pages = 0;
  std::optional<view::RectF> first_page, first_printable, first_blank;
  std::size_t objects_placed = 0;
};

struct PageLayoutState {
  Palette palette = Palette::light();  // this frame's roles
  engine::print::PageLayoutCache cache{4};
  std::shared_ptr<const engine::print::PageLayoutFrame> frame;
  std::uint32_t want_rows = kGrowRows - 1;
  std::uint32_t want_columns = kGrowColumns - 1;
  std::optional<MarginDrag> drag;
  std::optional<MarginHover> hover;
  std::optional<view::HeaderFooterHit> hover_band;  // the band under the pointer
  std::optional<HeaderEditor> header_editor;
  // Insert › Header & Footer asked for the editor on the first printed page.
  bool open_request = false;
  bool open_request_footer = false;
  std::uint64_t growth_steps = 0;
  // Where the last frame put the rulers and the paper (screen points).
  view::RectF top_ruler, left_ruler, paper;
  float origin_x = 0, origin_y = 0;  // screen position of the paper grid's origin
  float zoom = 0.8f;
  PaintedPages painted;
  std::vector<PageBlock> blocks;  // of the last frame, in painting order
  view::RectF column_headings, row_headings;  // empty when the sheet hides its headings
  // The page the grid's gesture under way was pressed on (page row, page column).
  std::optional<std::pair<std::size_t, std::size_t>> gesture_page;
};

PageLayoutState& page_layout_state(std::shared_ptr<PageLayoutState>& pages);

// The pages to show while a margin is dragged: laid out from a copy of the
// workbook whose sheet has the dragged value, as far as `laid_out` reaches;
// `laid_out` itself while the value is the stored one or the layout fails.
std::shared_ptr<const engine::print::PageLayoutFrame> margin_preview(
    MarginDrag& drag, const model::Workbook& workbook, std::size_t sheet,
    const std::shared_ptr<const engine::print::PageLayoutFrame>& laid_out);

// The extent to lay out so that the view down to sheet units (x, y) of the
// paper grid is covered: rounded up to the growth steps.
std::pair<std::uint32_t, std::uint32_t> grown_extent(std::uint32_t rows, std::uint32_t columns);

// Paints the view into the cell area of the viewport (and the rulers along
// its top and left edges); true when the sheet is in the Page Layout view.
bool paint_page_layout_view(const grid::GridParts& parts, view::Painter& painter,
                            const view::TextMeasure& measure, const grid::GridViewport& v,
                            const Palette& palette);

// What the last frame of the view showed, for the control channel: pages
// and blank pages painted, the first page's paper and printable rectangles,
// the first blank page and the top ruler (screen points); null when the
// active sheet is not in the view.
core::json::JsonValue page_layout_report(const engine::Engine& engine, const PageLayoutState* pages);

// The cursor over a ruler: a margin's resize cursor on its mark (and
// wherever the pointer goes while a margin is dragged), the arrow beside
// the marks; none off the rulers.
std::optional<grid::input::GridCursor> ruler_cursor(const engine::Engine& engine, const PageLayoutState* pages,
                                                    view::PointF screen);

// Presses, drags and releases on the rulers' margin marks; true when the
// event was the rulers'.
bool page_layout_pointer_input(const grid::GridParts& parts, const InputEvent& e);

}  // namespace tabloom::gui::page_layout
