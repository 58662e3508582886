// The sheet view over an application object without a window.
#include "gui/grid/offscreen_sheet_view.h"

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/objects/internal/objects_layer.h"

namespace tabloom::gui::grid {

// Drives the ordinary sheet view for a caller that supplies its own painter. The constructor wraps
// one workbook in an engine and an application object, and each paint sets the scroll, runs one
// frame step and paints the viewport it yields. The statistics are read from the grid state and
// object layer that the application keeps between paints.
struct OffscreenSheetView::State {
  std::unique_ptr<GuiApp> app;
};

OffscreenSheetView::OffscreenSheetView(model::Workbook workbook, const view::RectF& area)
    : state_(std::make_unique<State>()) {
  engine::Engine e;
  e.add_document(engine::Document::make_new(std::move(workbook), std::nullopt, "Sheet view"));
  state_->app = std::make_unique<GuiApp>(std::move(e));
  state_->app->sheet_view.grid_area = Rect{area.left, area.top, area.width(), area.height()};
}

OffscreenSheetView::~OffscreenSheetView() = default;

void OffscreenSheetView::paint(view::Painter& painter, const view::TextMeasure& measure, double scroll_x,
                               double scroll_y) {
  GuiApp& app = *state_->app;
  app.active_sheet_scroll_mut() = {scroll_x, scroll_y};
  // Both flags are copied on each paint because `drop_caches` swaps in a new grid state that
  // doesn't know them.
  app.grid->build_accessibility = accessibility_;
  app.grid->record = recording_;
  if (const std::optional<GridViewport> v = update_sheet_view(app, 0)) paint_sheet_view(app, painter, measure, *v, {});
}

// The paint statistics and the line-table build count restart with the new state; the object layer
// hangs on the application, so its counters carry on.
void OffscreenSheetView::drop_caches() { state_->app->grid = std::make_unique<GridState>(); }

// The reference points into the grid state and is dead after `drop_caches`.
const view::PaintStats& OffscreenSheetView::last_stats() const { return state_->app->grid->paint_stats; }

std::uint64_t OffscreenSheetView::line_table_builds() const { return state_->app->grid->cache.builds(); }

OffscreenSheetView::ObjectStats OffscreenSheetView::object_stats() const {
  objects::ObjectLayer& layer = objects::object_layer(state_->app->objects);
  ObjectStats out;
  out.chart_resolves = layer.charts.resolution_stats().misses;
  out.chart_renders = layer.charts.scene_stats().misses;
  out.picture_decodes = layer.pictures.stats().decodes;
  out.charts_painted = layer.counters.charts_painted;
  out.pictures_painted = layer.counters.pictures_painted;
  out.shape_texts_read = layer.shape_texts.texts_read();
  out.shape_texts_wrapped = layer.shape_texts.wraps();
  return out;
}

}  // namespace tabloom::gui::grid
