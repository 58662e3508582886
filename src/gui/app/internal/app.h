// The application object of the desktop program: it owns the engine and the
// interface state, and has the per-frame steps that the window shell calls.
// Nothing here names the window system or the drawing toolkit, so every step
// runs in tests without a display.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/automation.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "gui/actions/internal/actions.h"
#include "gui/i18n/language.h"
#include "gui/state/internal/control_channel.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/state/internal/interface_fonts.h"
#include "gui/state/internal/pane_host.h"
#include "gui/state/internal/screenshots.h"
#include "gui/state/internal/sheet_key.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/state/internal/workbook_session.h"
#include "gui/state/internal/file_view_state.h"
#include "gui/chrome/sheet_tabs/internal/sheet_tabs.h"
#include "gui/chrome/status_bar/internal/status_bar.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/internal/host.h"
#include "gui/internal/rect.h"
#include "gui/internal/ui_state.h"
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/print/internal/print_panel.h"
#include "gui/quick_analysis/internal/quick_analysis_state.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::view {
class Painter;
}  // namespace tabloom::view

namespace tabloom::gui {

namespace grid {
struct GridState;
}  // namespace grid
struct AccessibilityLayer;
struct AccessibleScene;
struct AccessRequestParts;
namespace objects {
struct ObjectLayer;
}  // namespace objects
namespace page_layout {
struct PageLayoutState;
}  // namespace page_layout
struct FormulaEditParts;
struct OpenJobParts;
struct RibbonParts;
struct SheetTabParts;
struct ShortcutParts;
struct StatusBarParts;
namespace grid::popups {
struct PopupParts;
struct PopupScene;
}  // namespace grid::popups
namespace grid {
class GridViewport;
struct GridParts;
struct SheetViewParts;
}  // namespace grid

// ---- the parts the application object owns ----

// The window's chrome: the title bar's and ribbon's memory and what their
// last frame drew, keytip mode, the actions' enabled and checked states,
// the sheet tabs and status bar, and the Quick Analysis button.
struct ChromeState {
  RibbonState ribbon;
  // Keytip mode: on, and the sequence typed so far.
  KeytipMode keytip_mode;
  // Whether each action of the action table is enabled and checked, kept
  // for the active snapshot and selection.
  ActionStates action_states;
  SheetTabsState sheet_tabs;
  StatusBarState status_bar;
  // The Quick Analysis button of the selection (quick_analysis/).
  std::optional<quick_analysis::QuickAnalysisState> quick_analysis;
};

enum class ClipboardTake : std::uint8_t { Copy, Cut };

class GuiApp final : public AppCommands {
 public:
  explicit GuiApp(engine::Engine engine);
  ~GuiApp();
  GuiApp(const GuiApp&) = delete;
  GuiApp& operator=(const GuiApp&) = delete;
  using PaneControl = gui::PaneControl;

  engine::Engine engine;
  UiState ui_state;
  HostServices host;
  std::optional<DialogState> dialog;
  WorkerJobs workers;
  // What the frame asks of the window.
  WindowRequests window;
  // The grid's state between frames: line tables, its caches, the last
  // viewport, gestures, the display list and accessibility nodes.
  std::unique_ptr<grid::GridState> grid;
  // What floats over the cells: the chart cache, the picture store and the
  // objects placed in the last frame (made at the first frame).
  std::shared_ptr<objects::ObjectLayer> objects;
  // The Page Layout view's geometry cache, rulers and margin drag.
  std::shared_ptr<page_layout::PageLayoutState> page_layout;
  // What the frames tell assistive technology, and the bridge to it (made
  // at the first drawn frame).
  std::shared_ptr<AccessibilityLayer> accessibility;

  EditSession editing;
  FormulaBarState formula_bar;
  InterfaceFonts fonts;
  ControlChannelState control;
  ScreenshotQueue screenshots;
  FrameClock clock;
  DisplayState display;
  SheetViewRequests sheet_view;
  PaneHost panes;
  FileViewHost file_host;
  WorkbookSession session;
  UserMessages messages;
  PrintingState printing;
  ChromeState chrome;

  // Records a primary press at (x, y) now: true when it is the second of a
  // double press (within 4 points in under 450 ms; a third starts over).
  bool note_primary_press(float x, float y);
  // ---- frame cycle ----
  // Frame logic at time `now_ms`: fonts, the control pump, then a workbook when none is open.
  void begin_frame(double now_ms);
  // The fonts' step of the frame: a change of the interface language that
  // changes the East Asian glyphs it needs (Japanese, Chinese, Korean or
  // none) builds the interface fonts again; once they are in use,
  // the workbook's families are compared.
  void update_fonts();
  // The interface fonts of the interface language alone, as the first frame
  // (or a change of language) asks for them: the shell builds them ahead,
  // while the window starts.
  FontBuild interface_font_build() const;
  // The frame's dark-mode step: the toolkit's visuals follow the theme
  // setting (or the desktop's, when the setting follows the system).
  void update_visuals();
  // Whether this frame draws: not before the fonts are ready and settled
  // (another frame is asked for then).
  bool frame_draws();
  // Whether the fonts this frame draws with are built and settled.
  bool fonts_in_use() const;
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
  void toggle_auto_save() { session.auto_save = !session.auto_save; }

  // ---- commands ----
  // The interface's own queries of the engine (a selection read, a list for
  // a pane): straight to the engine's one executor, counted.
  core::Result<core::json::JsonValue> run_engine_command(std::string_view id, core::json::JsonValue params) override;
  // Every action of the interface that changes a workbook goes through here:
  // an open draft or text-box edit is stored first where the command needs
  // it, the interface's own ids are answered here and never reach the
  // engine, the engine's failure keeps its kind, what the interface keeps of
  // a result is kept (command_hooks.h), and a copy or cut is remembered
  // beside the system clipboard's text.
  engine::CommandResult<core::json::JsonValue> run_action(std::string_view id, core::json::JsonValue params) override;
  // run_action without the clipboard's memory, for the copy that fills the
  // system clipboard itself.
  engine::CommandResult<core::json::JsonValue> run_guarded(std::string_view id, core::json::JsonValue params);
  void drain_host_requests() override;
  // Failures of user actions as a person's sentence (refusal_text): a
  // passing notice (nothing to paste, a command not available right now)
  // as a toast, the others in the message box.
  void report_command_error(const engine::CommandError& error) override;
  // The same for a failure that reached the window as text only.
  void report_error(std::string_view error) override;
  // run_action with a failure told to the user, after the command's own
  // way of running where it has one (Print opens the Print page).
  void execute_and_report(std::string_view id, core::json::JsonValue params) override;
  // Keytip mode takes its keys out of the frame's events (only while nothing
  // else holds the keyboard) and the actions of complete sequences run.
  void run_queued_key_actions(InputBatch& events);
  // Whether keytips and shortcuts may take this frame's keys: no editor,
  // dialog, message, text entry or toolkit popup is open, and a sequence is
  // under way or no toolkit widget holds the keyboard.
  bool keytips_may_act() const;
  // Tabs, commands, dialogs and ribbon menus asked for by keytips.
  void run_key_action(const QueuedKeyAction& action);
  void run_ribbon_action(std::string_view action_id) override;
  void run_menu_command(std::string_view command, core::json::JsonValue params) override;
  void carry_out_key_action(const KeyAction& action, const Modifiers& modifiers) override;
  bool gesture_taken(std::string_view command, HookStage stage, core::json::JsonValue& params,
                     ActionSurface surface) override;
  void prepare_gesture(std::string_view command, core::json::JsonValue& params, ActionSurface surface) override;
  void after_gesture(std::string_view command, const core::json::JsonValue* result, ActionSurface surface) override;

  // ---- clipboard ----
  // Copy or Cut with the engine's flavours put on the system clipboard.
  void copy_to_system_clipboard(ClipboardTake take);
  void paste_into_selection();
  void paste_text(const std::string& text);
  std::optional<std::string> read_clipboard_text() const override;
  bool is_own_clipboard_copy(const std::string& text) const override;
  // Opens the dialog, pane or File-view page that the view registry names
  // `id` (after storing an open text-box edit); an unknown id or a view
  // that cannot open is told to the user in the message box. A view the
  // user cannot use now (Paste Special with nothing to paste) opens only
  // when `asked_by_name`, as the control channel's ui.dialog asks.
  void run_command(std::string_view id, const core::json::JsonValue& params, bool asked_by_name = false) override;
  // Shows the File view on a page, after storing an open cell draft.
  void open_backstage(std::string page) override;
  void close_backstage() override;
  // The window was asked to close: false when it has to stay open (a draft
  // that cannot be stored; the prompt is then shown).
  bool allow_close();

  // A press on a cell selects it, a drag selects the range it covers.
  void pointer_input(const InputEvent& e);
  // A key or text while the name box is being typed into.
  void name_box_input(const InputEvent& e);

  // ---- cell editing ----
  void begin_cell_edit(std::optional<std::string> initial_text, bool in_formula_bar) override;
  // `tab_or_enter`: the move is Tab's or Enter's, which a row typed with
  // Tab ends in its first column (an arrow key's is not).
  bool commit_cell_edit(int row_step, int col_step, bool array, bool fill_selection,
                        bool tab_or_enter = false) override;
  void cancel_cell_edit();
  // The editor's AutoComplete suggestion for its text as it is now.
  void refresh_suggestion();
  // A dialog that has just come up closes the menus and lists it would
  // stand over: the sheet tab's menu, the list of sheets, the grid's menus
  // and the Name Box's list.
  void close_menus_under_new_dialog();

  void move_after_commit(int row_step, int col_step, bool tab_or_enter = false);
  // A Tab or Enter from a single active cell, typed or not: Tab moves
  // across and extends the row being typed; Enter at the end of such a row
  // goes back to the column it started in, one row down, else down. Both
  // move by `selection.move`; `forward` false is Shift+Tab or Shift+Enter.
  void tab_or_enter_move(bool tab, bool forward) override;

  // ---- file flows ----
  // Save As in `format` ("xlsx", "csv" ...): a path from the save dialog
  // (the format's extension added when it has none; a CSV save always ends
  // in ".csv"), else the bytes handed to the host's download. True once the
  // file was written or handed over; a failure is reported.
  bool save_as(std::string_view format = "xlsx") override;
  // Saves the active workbook at a path the user chose, in `format` (a
  // workbook keeps a typed extension; other formats get their own).
  bool save_to_chosen_path(const std::string& chosen, std::string_view format) override;
  void choose_export_path(std::string_view format, std::string_view command) override;
  void open_workbook_payload(const std::string& path) override;
  // Opens every workbook the host queued as bytes, in arrival order.
  void open_queued_workbooks();
  // "file.open" with `params`; a password prompt gets `password_params`.
  void open_workbook_with(const core::json::JsonValue& params, const core::json::JsonValue& password_params,
                          const std::optional<std::string>& path);
  // What an open's answer leads to: the password prompt, the message box
  // saying why it failed, or the recent list and the open's notes.
  void finish_workbook_open(const engine::CommandResult<core::json::JsonValue>& done,
                            const core::json::JsonValue& password_params, const std::optional<std::string>& path);
  void after_workbook_opened(const std::optional<std::string>& path, const core::json::JsonValue& result);
  void show_open_notes(const core::json::JsonValue& result);
  // The notice that the active workbook's scripts wait for the user's
  // trust, with the button that asks; false when they need none.
  bool show_script_trust_notice();
  // The "warnings" of a "file.exportPdf" or "file.print" result (`printed`)
  // on the notice bar: characters printed as "?", pictures or pages left out.
  void show_pdf_job_notes(const core::json::JsonValue& result, bool printed);
  core::Result<core::json::JsonValue> print_to_worker(const core::json::JsonValue& options);
  void print_workbook(const core::json::JsonValue& options) override;
  void export_pdf_with_dialog(const core::json::JsonValue& params);
  void deliver_exported_pdf(const core::json::JsonValue& result);

  // ---- per-sheet helpers ----
  std::optional<SheetKey> active_sheet_key() const;
  // The scroll offset the active sheet's saved view stands for.
  std::pair<double, double> saved_view_scroll() const;
  std::pair<double, double> active_sheet_scroll() const;
  std::pair<double, double>& active_sheet_scroll_mut();
  // Writes the top-left cells that the remembered offsets show into the
  // active document's sheets, so a saved file reopens at the same place.
  void store_scroll_positions() override;
  // Font names the active workbook can draw with: its styles', its theme's
  // two and its shapes'.
  std::set<std::string> workbook_font_families() const;
  // Once the system font scan has finished: when the active sheet or its
  // document changed and the workbook names other font families, asks for
  // new fonts and lets them settle for a frame (a font applied to a cell
  // shows without a change of sheet).
  void check_workbook_fonts();
  std::string name_box_text() const;
  // What Enter in the name box does with its text: go to a reference or an
  // existing name, else define the text as a name for the selection.
  void submit_name_box(std::string_view text);
  // The text names a defined name visible from the active sheet, or a table.
  bool is_existing_name(std::string_view text) const;
  // The name box's arrow at its right end, and the list it opens below the
  // box: one row per defined name of the active workbook, in the
  // workbook's order (sheet-level and hidden ones too), or one row saying
  // there are none. None before the frame has placed the name box.
  std::optional<Rect> name_box_arrow() const;
  std::optional<Rect> name_box_list_rect() const;
  float name_box_list_row() const;  // one row of that list, at the interface size
  std::vector<std::string> name_box_names() const;
  // A name chosen in the list is gone to; a failure is not reported.
  void choose_name_box_entry(std::string_view name);
  // The formula bar's buttons where the last frame placed the name box and
  // the editor area; none before it has.
  std::vector<std::pair<FormulaBarButton, Rect>> formula_bar_buttons() const;
  // Cancel and Enter end an open edit (Enter stores it without moving),
  // Insert Function opens its dialog, the expand button toggles the bar's height.
  void press_formula_bar_button(FormulaBarButton button);
  // The centre of the cell (or of the merged area holding it) in window
  // points, as the grid lays it out now.
  std::optional<std::pair<float, float>> cell_screen_center(std::uint32_t row, std::uint32_t col) const;
  // The cell's screen rectangle (mirrored on a right-to-left sheet), as the
  // grid lays it out now; none before the grid is placed.
  std::optional<Rect> cell_screen_rect(std::uint32_t row, std::uint32_t col) const override;
  // The toast, stamped at the frame's start.
  void show_toast(std::string text) override;
  void show_pane(std::optional<std::string> pane) override;
  void request_repaint() override;
  void quit_without_asking() override;
  // Long commands of the dialogs (dialogs/host/internal/long_run.h).
  core::Result<core::json::JsonValue> start_long_run(const DialogState& dialog, std::string command,
                                                     core::json::JsonValue params, LongRunDone done) override;
  bool long_run_active() const override;
  // The cell under a point of the grid; none outside the cells (headers included).
  std::optional<core::CellRef> cell_at(float x, float y) const;
  // A digest of what the window shows: a frame with the digest of the last
  // drawn one, woken only by the idle timer, draws nothing.
  std::uint64_t idle_signature() const;
  // Control requests are waiting to be served (animations then jump to their end).
  bool control_work_waiting() const;

  // ---- control channel ----
  void control_pump(double now_ms);
};

// The visuals in force for the application's interface state and display
// (state/internal/desktop_theme.h).
bool effective_dark(const GuiApp& app);

// The parts of the application a view's opener, OK and Cancel and a
// dialog's actions work with.
DialogContext dialog_context_of(GuiApp& app);

// The parts the sheet tabs' and the status bar's presses work with.
SheetTabParts sheet_tab_parts_of(GuiApp& app);
StatusBarParts status_bar_parts_of(GuiApp& app);

// What the accessible nodes are read from, and what readers' requests act
// through (app/internal/accessibility_tree.h); the layer is made at the first ask.
AccessibleScene accessible_scene_of(const GuiApp& app);
AccessibilityLayer& accessibility_layer_of(GuiApp& app);
AccessRequestParts access_request_parts_of(GuiApp& app);
// After each drawn frame: the frame's nodes and announcements go to the
// bridge, and whether a desktop reader may listen is kept.
void publish_accessibility(GuiApp& app, float window_x, float window_y, bool active);

// The parts an open on a worker works with (state/internal/open_job.h).
OpenJobParts open_job_parts_of(GuiApp& app);

// The parts the shortcut maps' actions work with.
ShortcutParts shortcut_parts_of(GuiApp& app);

// The parts the formula editor works with.
FormulaEditParts formula_edit_parts_of(GuiApp& app);

// The parts the grid's popups act on and read, as the application holds them.
grid::popups::PopupParts popup_parts_of(GuiApp& app);
grid::popups::PopupScene popup_scene_of(const GuiApp& app);

// The parts the grid, the composed sheet view and the Page Layout view read
// and change, as the application holds them.
grid::SheetViewParts sheet_view_parts_of(const GuiApp& app);
grid::GridParts grid_parts_of(GuiApp& app);
// The grid's cells take the keys: no editor, field, dialog, message, popup
// or keytip holds the keyboard.
bool grid_holds_keyboard(const GuiApp& app);
// A dialog, the File view or the ribbon's open drop-down lies over the
// pointer's last place, keeping the grid's cursor and tips away.
bool grid_covered_elsewhere(const GuiApp& app);
// What the sheet view paints over the selection for the ribbon: the Borders
// preset its drop-down points at, taken for this frame.
std::function<void(view::Painter&, const grid::GridViewport&)> ribbon_over_selection(GuiApp& app);
// The parts the title bar and the ribbon draw from and act on.
RibbonParts ribbon_parts_of(GuiApp& app);
// What the action table's queries read of the application now.
ActionScene action_scene_of(const GuiApp& app);

// The notice of AutoSave paused before a save over `doc`'s source file that
// would lose `lost` (engine::save_over_source_losses).
std::string auto_save_paused_text(const engine::Document& doc, const std::vector<std::string>& lost,
                                  i18n::Language language);

}  // namespace tabloom::gui
