// The sheet view over the parts of an application without a window.
#include "gui/sheet/offscreen_sheet_view.h"

#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/internal/ui_state.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"

namespace tabloom::gui::grid {

using core::json::JsonValue;

// The program's calls as a view without a window has them: commands go to
// the engine, and what would need a window (views, panes, files, the
// clipboard, messages) is left undone.
class WindowlessCommands final : public AppCommands {
 public:
  // Keeps only a reference, so the engine must outlive this object; State sees to that by
  // declaring its engine before its commands.
  explicit WindowlessCommands(engine::Engine& engine) : engine_(engine) {}
  engine::CommandResult<JsonValue> run_action(std::string_view id, JsonValue params) override {
    return engine::dispatch_command(engine_, id, std::move(params));
  }
  // Goes to engine::execute without passing dispatch_command; update_sheet_view sends the zoom
  // level a gesture ends at this way.
  core::Result<JsonValue> run_engine_command(std::string_view id, JsonValue params) override {
    return engine::execute(engine_, id, std::move(params));
  }
  // The result is dropped: a failing command leaves no trace here, as the reporting calls below do
  // nothing either.
  void execute_and_report(std::string_view id, JsonValue params) override {
    (void)run_action(id, std::move(params));
  }
  void run_command(std::string_view, const JsonValue&, bool) override {}
  void report_command_error(const engine::CommandError&) override {}
  void report_error(std::string_view) override {}
  void run_menu_command(std::string_view command, JsonValue params) override {
    (void)run_action(command, std::move(params));
  }
  void run_ribbon_action(std::string_view) override {}
  void carry_out_key_action(const KeyAction&, const Modifiers&) override {}
  bool gesture_taken(std::string_view, HookStage, JsonValue&, ActionSurface) override { return false; }
  void prepare_gesture(std::string_view, JsonValue&, ActionSurface) override {}
  void after_gesture(std::string_view, const JsonValue*, ActionSurface) override {}
  void begin_cell_edit(std::optional<std::string>, bool) override {}
  // Answers that the draft is stored, so a caller that stops on false goes on; begin_cell_edit
  // opens no editor, so there is no draft to lose.
  bool commit_cell_edit(int, int, bool, bool, bool) override { return true; }
  void tab_or_enter_move(bool, bool) override {}
  void open_workbook_payload(const std::string&) override {}
  void drain_host_requests() override {}
  bool save_as(std::string_view) override { return false; }
  void print_workbook(const JsonValue&) override {}
  void store_scroll_positions() override {}
  std::optional<Rect> cell_screen_rect(std::uint32_t, std::uint32_t) const override { return std::nullopt; }
  void show_toast(std::string) override {}
  void show_pane(std::optional<std::string>) override {}
  void request_repaint() override {}
  void quit_without_asking() override {}
  void open_backstage(std::string) override {}
  void close_backstage() override {}
  bool save_to_chosen_path(const std::string&, std::string_view) override { return false; }
  void choose_export_path(std::string_view, std::string_view) override {}
  std::optional<std::string> read_clipboard_text() const override { return std::nullopt; }
  bool is_own_clipboard_copy(const std::string&) const override { return false; }
  // Refuses at once with an error instead of starting anything; the completion callback is dropped
  // uncalled, which agrees with long_run_active staying false.
  core::Result<JsonValue> start_long_run(const DialogState&, std::string, JsonValue, LongRunDone) override {
    return core::make_error("Long commands need the window.");
  }
  bool long_run_active() const override { return false; }

 private:
  engine::Engine& engine_;
};

// Owns everything a GridParts refers to. It lives on the heap behind state_, so those references
// hold while the view exists.
struct OffscreenSheetView::State {
  engine::Engine engine;
  UiState ui = UiState::new_default();
  // Held by pointer so that drop_caches can swap in a new one while the rest of the state stays.
  std::unique_ptr<GridState> grid = std::make_unique<GridState>();
  SheetViewRequests sheet_view;
  EditSession editing;
  WindowRequests window;
  UserMessages messages;
  FrameClock clock;
  DisplayState display;
  HostServices host;
  std::shared_ptr<objects::ObjectLayer> objects;
  std::shared_ptr<page_layout::PageLayoutState> pages;
  // Must stay below engine: members are destroyed in reverse order, so the commands go before the
  // engine they refer to.
  WindowlessCommands commands{engine};

  // Made anew for each frame because it binds to *grid; one kept across drop_caches would refer to
  // a destroyed GridState.
  GridParts parts() {
    return GridParts{commands, engine, *grid,   sheet_view, ui,      editing, window,
                     messages, clock,  display, host,       objects, pages,   std::nullopt};
  }
};

OffscreenSheetView::OffscreenSheetView(model::Workbook workbook, const view::RectF& area)
    : state_(std::make_unique<State>()) {
  state_->engine.add_document(engine::Document::make_new(std::move(workbook), std::nullopt, "Sheet view"));
  state_->engine.set_format_region(state_->ui.format_region);
  // Set before the first frame, since update_sheet_view gives no viewport without an area. Edges
  // become a corner and a size: left 10 and right 110 give x 10 and width 100.
  state_->sheet_view.grid_area = Rect{area.left, area.top, area.width(), area.height()};
}

// Defaulted here, where State is complete, because the unique_ptr needs the full type to delete
// it.
OffscreenSheetView::~OffscreenSheetView() = default;

void OffscreenSheetView::paint(view::Painter& painter, const view::TextMeasure& measure, double scroll_x,
                               double scroll_y) {
  State& s = *state_;
  // Stored as given; update_sheet_view clamps it, so a scroll past the end shows the last
  // reachable position.
  kept_sheet_scroll_mut(s.engine, s.sheet_view) = {scroll_x, scroll_y};
  // Both flags are written again for every frame, as a GridState made by drop_caches starts
  // without them.
  s.grid->build_accessibility = accessibility_;
  s.grid->record = recording_;
  const GridParts parts = s.parts();
  // The time is a constant 0, so frames do not depend on the clock: a zoom animation would advance
  // by the fixed first-frame step.
  if (const std::optional<GridViewport> v = update_sheet_view(parts, 0))
    paint_sheet_view(parts, painter, measure, *v, {});
}

// Also discards the paint statistics and the line table count, and ends the life of the reference
// last_stats returned. The objects layer is kept, so its chart and picture caches stay warm.
void OffscreenSheetView::drop_caches() { state_->grid = std::make_unique<GridState>(); }

// The reference points into the present GridState: copy the figures before calling drop_caches.
const view::PaintStats& OffscreenSheetView::last_stats() const { return state_->grid->paint_stats; }

std::uint64_t OffscreenSheetView::line_table_builds() const { return state_->grid->cache.builds(); }

OffscreenSheetView::ObjectStats OffscreenSheetView::object_stats() const {
  // Reached through object_layer and not by dereferencing the pointer, which starts out null.
  objects::ObjectLayer& layer = objects::object_layer(state_->objects);
  ObjectStats out;
  // Misses count the work really done: a chart served from the cache adds nothing.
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
