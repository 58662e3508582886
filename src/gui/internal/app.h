// The application object of the desktop program: it owns the engine and the
// interface state, and has the per-frame steps that the window shell calls.
// Nothing here names the window system or the drawing toolkit, so every step
// runs in tests without a display.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/automation.h"
#include "engine/engine.h"
#include "gui/internal/events.h"
#include "gui/internal/host.h"
#include "gui/internal/print_panel.h"
#include "gui/internal/ui_state.h"

namespace tabloom::gui {

class ControlQueue;
class DesktopThemeChannel;
struct PendingControlRequest;

enum class EditMode : std::uint8_t { Ready, Enter, Edit, Point };
std::string_view edit_mode_name(EditMode mode);

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

// The open edit of one cell.
struct CellEditor {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string text;
  std::size_t cursor = 0;  // in characters
  bool typing = false;     // typing started the edit (its text replaced the content)
  bool formula_bar = false;
  std::optional<std::string> suggestion;  // AutoComplete from the column
};

// The one open dialog; the dialog builders come later.
struct DialogState {
  std::string kind;
  std::string title;
  core::json::JsonValue values = core::json::JsonValue::object();
  std::string tab;
  std::optional<std::string> submit_command;
};

// The notice bar's one message, with an optional action (label, command id).
struct Notice {
  std::string text;
  bool warning = false;
  std::optional<std::pair<std::string, std::string>> action;
};

struct MessageBox {
  std::string title;
  std::string text;
};

// What the frame asks of the window; the shell carries it out after the frame.
struct WindowRequests {
  std::vector<std::uint64_t> screenshots;  // serials of screenshots of the next frame
  std::optional<std::pair<float, float>> resize;
  bool focus = false;
  bool close = false;
  std::optional<std::string> title;
  bool repaint = false;       // run another frame at once
  bool repaint_soon = false;  // run another frame after 16 ms
};

struct PendingScreenshot {
  std::uint64_t serial = 0;
  double not_before = 0;
  std::uint32_t frames = 0;
};
struct PendingScreenshotReply {
  std::shared_ptr<std::promise<core::json::JsonValue>> reply;
  std::optional<std::string> path;
  std::uint64_t serial = 0;
  double deadline = 0;
};

// A screenshot image delivered by the shell: RGBA rows, top row first.
struct ScreenshotImage {
  std::uint64_t serial = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Fixed sizes of the grid in points at 100 %, shared by the drawing and the
// control methods that find a cell on the screen.
inline constexpr float kColumnWidth = 64.0f;
inline constexpr float kRowHeight = 20.0f;
inline constexpr float kRowHeaderWidth = 44.0f;
inline constexpr float kColumnHeaderHeight = 20.0f;

// One cached engine query of a side pane.
struct PaneQuery {
  bool asked = false;
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  core::json::JsonValue result;
};

class GuiApp {
 public:
  explicit GuiApp(engine::Engine engine);
  ~GuiApp();
  GuiApp(const GuiApp&) = delete;
  GuiApp& operator=(const GuiApp&) = delete;

  engine::Engine engine;
  UiState ui_state;
  EditMode edit_mode = EditMode::Ready;
  std::optional<CellEditor> cell_editor;
  std::optional<DialogState> dialog;
  std::optional<MessageBox> message_box;
  std::optional<Notice> notice;
  // The File view's page ("home", "open" ...) while it is shown.
  std::optional<std::string> backstage;
  // The name box while it is being typed into; `name_box_fresh`: nothing
  // typed yet, so the first text replaces what it showed.
  std::optional<std::string> name_box_draft;
  bool name_box_fresh = false;
  std::optional<Rect> name_box_area;     // recorded by the frame
  std::optional<Rect> formula_bar_area;  // recorded by the frame
  bool backstage_enabled = true;
  std::optional<std::pair<std::string, double>> toast;
  bool close_confirmed = false;
  bool auto_save = false;  // the AutoSave switch
  double auto_save_checked_at = 0;
  HostServices host;
  // Clipboard memory: the system's text right after a copy or cut run
  // through the router, and the text of the last cut.
  std::optional<std::string> copied_text;
  std::optional<std::string> cut_text;
  bool drag_selecting = false;
  std::optional<core::CellRef> drag_anchor;
  std::optional<core::CellRef> drag_last;

  // Control channel (absent without a port) and injected input.
  std::shared_ptr<ControlQueue> control_requests;
  // The confinement of what control requests may do (commands, files read
  // and written); installed on the engine only while a request is served,
  // so the user's own actions in the window are not confined.
  engine::AutomationPolicyRef control_policy;
  std::deque<InputBatch> injected_input;
  std::uint64_t screenshot_serial = 0;
  std::vector<PendingScreenshot> pending_screenshots;
  std::vector<PendingScreenshotReply> pending_screenshot_replies;

  // Recorded by the frame: the window's drawing area and the grid's rectangles.
  std::pair<float, float> window_size{0, 0};
  std::optional<Rect> grid_area;
  std::optional<Rect> grid_rect;
  double frame_build_ms = 0;
  double sheet_view_ms = 0;
  double frames_per_second = 0;
  double last_frame_at = 0;
  double frame_started_at = 0;
  std::string window_title;
  WindowRequests window;

  // What the keyboard map asks of the grid for its next frame: bring the
  // active cell (or, after an extension, the selection's far corner) into
  // view, open the cell menu at a point, the in-cell list or filter menu of a cell.
  bool scroll_to_active = false;
  bool reveal_far_corner = false;
  std::optional<std::pair<float, float>> context_menu_at;
  std::optional<core::CellRef> open_cell_list;
  std::optional<core::CellRef> open_filter_menu;

  // The print settings and the job being printed; the status last told to the user.
  PrintPanel print_panel;
  std::optional<PrintStatus> last_print_status;

  // The task pane the user opened ("formatChart", "comments", "watch",
  // "selection"), the selected floating object, and the panes' queries.
  std::optional<std::string> open_pane;
  std::optional<std::uint32_t> selected_chart;
  std::map<std::string, PaneQuery> pane_queries;

  // The desktop's dark setting as the watcher thread last reported it
  // (none until it has said), and the watcher's channel.
  std::shared_ptr<DesktopThemeChannel> desktop_theme;
  std::optional<bool> desktop_dark;

  // Engine commands the interface has run, counted for the idle-frame check.
  std::uint64_t engine_commands_run = 0;

  // ---- frame cycle ----
  // Frame logic at time `now_ms`: the control pump, then a workbook when none is open.
  void begin_frame(double now_ms);
  // The oldest injected batch, appended to the frame's own events.
  void inject_queued_input(InputBatch& frame_events);
  // The frame's input as the grid and cell editor see it.
  void handle_input(const InputBatch& events);
  // End of the frame's drawing: screenshot ticks, delivered images, timing, title.
  void end_frame(double now_ms, std::vector<ScreenshotImage> images);
  // Saves the active workbook in place when AutoSave is on, nothing is
  // being edited, 2 s have passed since the last check, and it has unsaved
  // changes and an .xlsx path. Errors are dropped (the switch stays on).
  void run_auto_save(double now_ms);
  void toggle_auto_save() { auto_save = !auto_save; }

  // ---- commands ----
  // Every action of the interface that changes a workbook goes through here
  // and from here to the engine's one executor.
  core::Result<core::json::JsonValue> run_engine_command(std::string_view id, core::json::JsonValue params);
  // The router: commits an open draft first where the command needs it;
  // the interface's own ids never reach the engine.
  core::Result<core::json::JsonValue> execute_tracking_clipboard(std::string_view id,
                                                                 core::json::JsonValue params);
  void drain_host_requests();
  // Failures of user actions: "not available right now" as a toast, the
  // others in the message box without their command id.
  void report_command_error(std::string_view error);
  void execute_and_report(std::string_view id, core::json::JsonValue params);

  // ---- clipboard ----
  void copy_to_system_clipboard(std::string_view id);
  void paste_into_selection();
  void paste_text(const std::string& text);
  std::optional<std::string> read_clipboard_text() const;
  // Opens a dialog by its id; the dialog builders come with the dialogs.
  void run_command(std::string_view id, const core::json::JsonValue& params);
  // Shows the File view on a page, after storing an open cell draft.
  void open_backstage(std::string page);
  // The answer to the prompt about a cell draft that cannot be stored
  // when the window or the workbook closes: "edit" or "exitAnyway".
  core::Result<core::json::JsonValue> answer_invalid_draft_prompt(std::string_view choice);
  // After a failed commit: the message box's text becomes the prompt's reason.
  void open_invalid_draft_prompt(std::string_view action);
  // The window was asked to close: false when it has to stay open (a draft
  // that cannot be stored; the prompt is then shown).
  bool allow_close();

  // A press on a cell selects it, a drag selects the range it covers.
  void pointer_input(const InputEvent& e);
  // A key or text while the name box is being typed into.
  void name_box_input(const InputEvent& e);

  // ---- cell editing ----
  void begin_cell_edit(std::optional<std::string> initial_text, bool in_formula_bar);
  bool commit_cell_edit(int row_step, int col_step, bool array, bool fill_selection);
  void cancel_cell_edit();
  // The editor's AutoComplete suggestion for its text as it is now.
  void refresh_suggestion();

  // ---- per-sheet helpers ----
  std::string name_box_text() const;
  // What Enter in the name box does with its text: go to a reference or an
  // existing name, else define the text as a name for the selection.
  void submit_name_box(std::string_view text);
  // The text names a defined name visible from the active sheet, or a table.
  bool is_existing_name(std::string_view text) const;
  // The centre of the cell in window points as laid out in the last frame.
  std::optional<std::pair<float, float>> cell_screen_center(std::uint32_t row, std::uint32_t col) const;
  // The cell's rectangle in the grid at the current scale (no scrolling yet).
  Rect cell_rect(const Rect& area, std::uint32_t row, std::uint32_t col) const;
  // The cell under a point of the grid in the last frame's layout; none
  // outside the cells (headers included).
  std::optional<core::CellRef> cell_at(float x, float y) const;
  float grid_zoom() const { return static_cast<float>(ui_state.grid_scale) / 100.0f; }

  // ---- control channel ----
  void control_pump(double now_ms);
};

}  // namespace tabloom::gui
