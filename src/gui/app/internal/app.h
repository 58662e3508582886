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
#include "gui/chrome/file_view/internal/file_view_state.h"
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
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

class ControlQueue;
class DesktopThemeChannel;
struct LongRun;
struct OpenJob;
struct PendingControlRequest;
namespace grid {
struct GridState;
}  // namespace grid
struct AccessibilityLayer;
namespace objects {
struct ObjectLayer;
}  // namespace objects
namespace page_layout {
struct PageLayoutState;
}  // namespace page_layout

enum class EditMode : std::uint8_t { Ready, Enter, Edit, Point };
std::string_view edit_mode_name(EditMode mode);

// One sheet of one open document: the document's id and the sheet's identity.
struct SheetKey {
  std::uint64_t document = 0;
  std::uint64_t sheet = 0;
  auto operator<=>(const SheetKey&) const = default;
};

// The buttons of the formula bar's row: beside the name box Cancel, Enter
// and Insert Function, and at the right end the expand button.
enum class FormulaBarButton : std::uint8_t { Cancel, Enter, InsertFunction, Expand };

// The open in-place edit of a text box's text.
struct TextBoxEdit {
  std::string text;
  std::string initial_text;  // the shape's text when the edit began
  SheetKey sheet;
  std::size_t cursor = 0;  // in characters; the editor widget's
  std::uint32_t shape_id = 0;
  bool just_opened = true;
  std::optional<Rect> editor_rect;  // where the editor was drawn last; none while scrolled out of view
  // On the Page Layout view's pages, every page's part of the editor as
  // last drawn (the box shows, and is edited, on each page it reaches).
  std::vector<Rect> editor_pieces;
  float scroll = 0;          // of the editor's text, in points
  float content_height = 0;  // of the editor's text when last drawn
};

// The cells that Circle Invalid Data marked on one sheet.
struct ValidationCircles {
  SheetKey sheet;
  std::vector<core::CellRef> cells;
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
  // The formula language of the interface when the edit began, as its byte.
  std::uint8_t formula_language = 0;
  // The other end of the selected text (a character index), while Shift
  // with the caret keys or Ctrl+A has selected some.
  std::optional<std::size_t> selection_anchor;
  bool wants_focus = true;         // the editor widget takes the keyboard
  bool wants_cursor_move = false;  // the widget's caret goes to `cursor`
  // Function-name completion: the offered names and the highlighted one.
  std::vector<std::string> completions;
  std::size_t completion_index = 0;
  // The input method's composition text, kept at the end of `text` while it lasts.
  std::optional<std::string> composition;
  // The bytes of `composition` the input method marks; none marks nothing.
  std::optional<std::pair<std::size_t, std::size_t>> composition_highlight;
  // The grid's input method began this edit and nothing is committed yet:
  // a composition cancelled now ends the edit with it.
  bool composing_for_grid = false;
  // The cell pointed at with the arrow keys in a formula, and the reference
  // text last written for it, which the next arrow replaces.
  std::optional<core::CellRef> pointed;
  std::optional<core::CellRef> point_anchor;                        // the fixed corner while Shift extends
  std::optional<std::pair<std::size_t, std::size_t>> pointed_span;  // bytes of the written reference
  std::optional<bool> pointed_lines;  // whole rows (true) or columns (false) pointed at by a header
};

// Where the last frame drew an editor's characters: the top-left of the
// caret before each character, then after the last; for clicks in the text.
struct EditorLayout {
  Rect area;
  float line_height = 0;
  std::vector<std::pair<float, float>> carets;
  bool right_to_left = false;  // the draft is drawn as a right-to-left paragraph
};

// The notice bar's one message, with an optional action (label, command id).
// `pdf_job`: the warnings of a PDF export or print job, which the next clean
// job takes down.
struct Notice {
  std::string text;
  bool warning = false;
  std::optional<std::pair<std::string, std::string>> action;
  bool pdf_job = false;
};

struct MessageBox {
  std::string title;
  std::string text;
  // Drawn on top for a whole frame: only then do Enter and Escape close it,
  // so the key that made it (a dialog's OK) does not also dismiss it.
  bool on_top_a_frame = false;
};

// The interface fonts the frame asks the shell to build before it draws:
// for a Japanese, Chinese or Korean interface the interface fonts carry that
// language's glyphs too (`glyph_language`, "ja", "zh" or "ko"; empty for
// the others), and every family of `families` that is installed is loaded
// for cells.
struct FontBuild {
  std::string glyph_language;
  std::set<std::string> families;
};

// What the toolkit showed and held when the last frame ended, as the shell
// hands it to the application before the frame's input.
struct ToolkitKeyboard {
  bool popup_open = false;      // a popup or menu of the toolkit is open
  bool widget_focused = false;  // a toolkit widget holds the keyboard
};

// What the frame asks of the window; the shell carries it out after the
// frame, except `fonts`, which it builds before this frame draws.
struct WindowRequests {
  std::vector<std::uint64_t> screenshots;  // serials of screenshots of the next frame
  std::optional<std::pair<float, float>> resize;
  bool focus = false;
  bool lose_focus = false;  // the window's queue gets the event of another window taking the focus
  bool close = false;
  std::optional<std::string> title;
  bool repaint = false;                    // run another frame at once
  bool repaint_soon = false;               // run another frame after 16 ms
  std::optional<double> repaint_after_ms;  // run another frame after this long
  // The active editor's caret, where the input method shows its candidates.
  std::optional<Rect> text_input_caret;
  std::optional<FontBuild> fonts;
  // The toolkit's visuals to install before this frame draws: dark or light.
  std::optional<bool> visuals_dark;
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

// The rows of the name box's list of names, and its least width.
inline constexpr float kNameBoxListRow = 20.0f;
inline constexpr float kNameBoxListWidth = 180.0f;

// Times of the frames drawn while measuring (ui.perf): the grid's work, the
// frame's logic and drawing, and the whole frame to the finished picture
// (the renderer waited for before the swap), milliseconds, the last 1,024.
struct FrameTimes {
  bool measuring = false;
  struct Sample {
    double grid_ms = 0;
    double build_ms = 0;
    double frame_ms = 0;
  };
  std::vector<Sample> samples;
  std::size_t next = 0;
  void add(const Sample& s) {
    if (samples.size() < 1024) {
      samples.push_back(s);
    } else {
      samples[next] = s;
      next = (next + 1) % samples.size();
    }
  }
};

// One cached engine query of a side pane.
struct PaneQuery {
  bool asked = false;
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  // A change of window state (a watch removed) installs a new snapshot
  // under the same revision.
  const void* snapshot = nullptr;
  core::json::JsonValue result;
};

// ---- the parts the application object owns ----

// The open edits: a cell's (in place or in the formula bar) with the
// editors' layouts as the last frame drew them, and a text box's.
struct EditSession {
  EditMode edit_mode = EditMode::Ready;
  std::optional<CellEditor> cell_editor;
  // The editors as the last frame drew them, in the bar and over the cell,
  // and whether the primary button is selecting text in one of them.
  std::optional<EditorLayout> bar_editor_layout;
  std::optional<EditorLayout> cell_editor_layout;
  // The rows of the completion list as the last frame drew them, for clicks.
  std::vector<Rect> completion_rows;
  bool editor_drag = false;
  bool pointing_drag = false;  // the pointer, held down, points at cells for a formula
  // The formula pop-up's argument tip as last drawn: the signature and its bold argument.
  std::optional<std::pair<std::string, std::string>> argument_tip;
  std::optional<TextBoxEdit> text_box_edit;
  bool focus_text_box_editor = false;  // the text box editor takes the keyboard next frame
  // A row typed with Tab from a single cell: the document, sheet and
  // column it started in, and the cell the last Tab landed on. Enter there
  // goes back to that column one row down; a move by other means leaves
  // the active cell elsewhere, and the run no longer counts.
  struct TabRun {
    std::uint64_t document = 0;
    std::uint32_t sheet = 0;
    std::int64_t start_col = 0;
    core::CellRef landed;
  };
  std::optional<TabRun> tab_run;
};

// The formula bar's row: the name box while it is being typed into
// (`name_box_fresh`: nothing typed yet, so the first text replaces what it
// showed), its list, and the places the frame recorded.
struct FormulaBarState {
  std::optional<std::string> name_box_draft;
  bool name_box_fresh = false;
  std::optional<Rect> name_box_area;  // recorded by the frame
  bool name_box_list_open = false;    // the arrow's list of defined names is shown
  std::optional<Rect> area;           // recorded by the frame
};

// The interface fonts: built for the language (`applied`), in use from the
// next frame (`ready`), and built again for the workbook's families in the
// frame marked `settling`; nothing is drawn until they are ready and
// settled. `glyph_language`: the East Asian language whose glyphs they
// carry, empty for none (unknown before the first build).
struct InterfaceFonts {
  bool ready = false;
  bool applied = false;
  bool settling = false;
  std::optional<std::string> glyph_language;
  // The font families the interface fonts were last built for, and the
  // sheet and workbook snapshot they were compared for.
  std::set<std::string> workbook_fonts;
  std::optional<SheetKey> check_key;
  const void* check_workbook = nullptr;  // the snapshot seen at that check
};

// The control channel (absent without a port) and the input it injects.
struct ControlChannelState {
  std::shared_ptr<ControlQueue> requests;
  // The confinement of what control requests may do (commands, files read
  // and written); installed on the engine only while a request is served,
  // so the user's own actions in the window are not confined.
  engine::AutomationPolicyRef policy;
  std::deque<InputBatch> injected_input;
  // The first batch of `injected_input` is the input of a frame that drew
  // nothing: it comes before the window's events of the next frame.
  bool held_back_input = false;
  // An injected batch was taken into this frame's input and is handled only
  // after the requests of this frame are served: a report made now must not
  // say that nothing is pending.
  bool injected_batch_in_frame = false;
};

// Screenshots asked for and the replies waiting for their images.
struct ScreenshotQueue {
  std::uint64_t serial = 0;
  std::vector<PendingScreenshot> pending;
  std::vector<PendingScreenshotReply> replies;
};

// The frames' times and counts.
struct FrameClock {
  double frame_build_ms = 0;
  double sheet_view_ms = 0;
  FrameTimes frame_times;
  // Frames drawn, and wake-ups of an idle window that drew nothing: a frame
  // whose state is the one last drawn (idle_signature) is not drawn again.
  std::uint64_t frames_drawn = 0;
  std::uint64_t idle_frames_skipped = 0;
  std::uint64_t last_drawn_signature = 0;
  double frames_per_second = 0;
  double last_frame_at = 0;
  double frame_started_at = 0;
  // Engine commands the interface has run, counted for the idle-frame check.
  std::uint64_t engine_commands_run = 0;
  // The large opaque fills the last drawn frame drew unblended.
  std::uint64_t opaque_runs = 0;
  // Frames kept and only changed in parts: the areas moved (a scroll) over
  // every frame drawn, and the pixels the last frame drew again (all of
  // them when drawn whole).
  std::uint64_t kept_moves = 0;
  std::uint64_t kept_redrawn_pixels = 0;
};

// What the window system and the toolkit last reported, and what the
// program last handed them.
struct DisplayState {
  // The window's drawing area, as recorded by the frame.
  std::pair<float, float> window_size{0, 0};
  bool window_maximized = false;  // as the window system last reported it
  std::string window_title;
  // The largest window side the renderer can draw, in window units (its
  // viewport and texture limits); none before a renderer started.
  std::optional<float> largest_window_side;
  // The input method's cursor as last handed to the window, which keeps it.
  std::optional<Rect> input_method_caret;
  // The toolkit's popups and keyboard focus as the shell saw them.
  ToolkitKeyboard toolkit_keyboard;
  // The frames of the toolkit's popups that the last drawn frame shaded.
  std::vector<Rect> shadowed_popups;
  bool focus_lost = false;  // the window lost the keyboard focus since the last frame
  // The desktop's dark setting as the watcher thread last reported it
  // (none until it has said), and the watcher's channel.
  std::shared_ptr<DesktopThemeChannel> desktop_theme;
  std::optional<bool> desktop_dark;
  // The visuals the toolkit was last given: dark or light (none before the first frame).
  std::optional<bool> toolkit_dark;
  // A desktop reader listens on the accessibility bus (the bridge started).
  bool accessibility_read = false;
};

// The sheet view's side of the frame: where the panel and its cells were
// placed, scroll offsets, pointer gestures and selected floating objects,
// and what the keyboard map asks of the grid for its next frame.
struct SheetViewRequests {
  // Recorded by the frame: the panel the sheet view fills and the cell area in it.
  std::optional<Rect> grid_area;
  std::optional<Rect> grid_rect;
  // Scroll offsets in sheet units of the sheets seen in this session, from
  // the first unfrozen column and row.
  std::map<SheetKey, std::pair<float, float>> sheet_scroll;
  std::pair<float, float> scratch_scroll{0, 0};
  std::optional<ValidationCircles> validation_circles;
  bool drag_selecting = false;
  std::optional<core::CellRef> drag_anchor;
  std::optional<core::CellRef> drag_last;
  // The last primary press (frame time, position), for double presses.
  double last_press_at = -1.0;
  float last_press_x = 0, last_press_y = 0;
  // Bring the active cell (or, after an extension, the selection's far
  // corner) into view, open the cell menu at a point, the in-cell list or
  // filter menu of a cell.
  bool scroll_to_active = false;
  bool reveal_far_corner = false;
  std::optional<std::pair<float, float>> context_menu_at;
  std::optional<core::CellRef> open_cell_list;
  std::optional<core::CellRef> open_filter_menu;
  // The selected floating object, and the objects a Ctrl press added to it
  // (that one first); they count only while it stays selected.
  std::optional<std::uint32_t> selected_chart;
  std::pair<std::uint32_t, std::vector<std::uint32_t>> more_selected_objects;
};

// The active sheet of `engine` as the key of the per-sheet memories; none without one.
std::optional<SheetKey> active_sheet_key_of(const engine::Engine& engine);
// The scroll kept for the active sheet, else the one its saved view stands for.
std::pair<float, float> kept_sheet_scroll(const engine::Engine& engine, const SheetViewRequests& sheet_view);

// A side pane's control as the last frame placed it, named for the control
// channel and the accessibility layer.
struct PaneControl {
  std::string name;
  std::string label;
  Rect rect;
};

// The task pane the user opened ("formatChart", "comments", "watch",
// "selection") and the panes' queries, controls, drafts and last refusal.
struct PaneHost {
  std::optional<std::string> open_pane;
  // Comments were shown when the panes were last decided: Show Comments
  // turning them on since then replaces the pane that is open.
  bool comments_shown = false;
  std::map<std::string, PaneQuery> pane_queries;
  std::vector<PaneControl> pane_controls;
  // The texts typed into the panes (reply drafts, Format Chart's fields)
  // kept across frames and across a refused command, and the last
  // refusal's message.
  std::map<std::string, std::string> pane_drafts;
  std::optional<std::string> pane_error;
};

// The File view's page ("home", "open" ...) while it is shown, what this
// opening of it keeps (made afresh when it opens), and the calculation
// drafts, which outlive it.
struct FileViewHost {
  std::optional<std::string> backstage;
  FileViewState file_view;
  CalculationDrafts calculation_drafts;
  bool backstage_enabled = true;
};

// The workbook session's switches and memory: AutoSave, a confirmed close,
// and the clipboard's memory (the system's text right after a copy or cut
// run through the router, and the text of the last cut).
// The work running on worker threads while the frames go on.
struct WorkerJobs {
  // A dialog's long command (dialogs/host/long_run.h).
  std::shared_ptr<LongRun> long_run;
  // A large workbook file being read (app/internal/open_job.h).
  std::shared_ptr<OpenJob> open_job;
};

struct WorkbookSession {
  bool close_confirmed = false;
  bool auto_save = false;  // the AutoSave switch
  double auto_save_checked_at = 0;
  std::optional<std::string> copied_text;
  std::optional<std::string> cut_text;
};

// What the program tells the user outside dialogs: the message box, the
// notice bar and a toast (its text and when it was shown).
struct UserMessages {
  std::optional<MessageBox> message_box;
  std::optional<Notice> notice;
  std::optional<std::pair<std::string, double>> toast;
};

// The print settings and the job being printed; the status last told to the user.
struct PrintingState {
  PrintPanel print_panel;
  std::optional<PrintStatus> last_print_status;
};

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

// A command's result with its failure as text, for callers that only show
// or hand on the text.
core::Result<core::json::JsonValue> with_error_text(engine::CommandResult<core::json::JsonValue> result);

class GuiApp : public AppCommands {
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
  void drain_host_requests();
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

  // ---- clipboard ----
  void copy_to_system_clipboard(std::string_view id);
  void paste_into_selection();
  void paste_text(const std::string& text);
  std::optional<std::string> read_clipboard_text() const;
  // Opens the dialog, pane or File-view page that the view registry names
  // `id` (after storing an open text-box edit); an unknown id or a view
  // that cannot open is told to the user in the message box. A view the
  // user cannot use now (Paste Special with nothing to paste) opens only
  // when `asked_by_name`, as the control channel's ui.dialog asks.
  void run_command(std::string_view id, const core::json::JsonValue& params, bool asked_by_name = false) override;
  // Shows the File view on a page, after storing an open cell draft.
  void open_backstage(std::string page);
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

  void move_after_commit(int row_step, int col_step, bool tab_or_enter = false);
  // A Tab or Enter from a single active cell, typed or not: Tab moves
  // across and extends the row being typed; Enter at the end of such a row
  // goes back to the column it started in, one row down, else down. Both
  // move by `selection.move`; `forward` false is Shift+Tab or Shift+Enter.
  void tab_or_enter_move(bool tab, bool forward);

  // ---- file flows ----
  // Save As in `format` ("xlsx", "csv" ...): a path from the save dialog
  // (the format's extension added when it has none; a CSV save always ends
  // in ".csv"), else the bytes handed to the host's download. True once the
  // file was written or handed over; a failure is reported.
  bool save_as(std::string_view format = "xlsx");
  // Saves the active workbook at a path the user chose, in `format` (a
  // workbook keeps a typed extension; other formats get their own).
  bool save_to_chosen_path(const std::string& chosen, std::string_view format);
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
  // The "warnings" of a "file.exportPdf" or "file.print" result (`printed`)
  // on the notice bar: characters printed as "?", pictures or pages left out.
  void show_pdf_job_notes(const core::json::JsonValue& result, bool printed);
  core::Result<core::json::JsonValue> print_to_worker(const core::json::JsonValue& options);
  void print_workbook(const core::json::JsonValue& options);
  void export_pdf_with_dialog(const core::json::JsonValue& params);
  void deliver_exported_pdf(const core::json::JsonValue& result);

  // ---- per-sheet helpers ----
  std::optional<SheetKey> active_sheet_key() const;
  // The scroll offset the active sheet's saved view stands for.
  std::pair<float, float> saved_view_scroll() const;
  std::pair<float, float> active_sheet_scroll() const;
  std::pair<float, float>& active_sheet_scroll_mut();
  // Writes the top-left cells that the remembered offsets show into the
  // active document's sheets, so a saved file reopens at the same place.
  void store_scroll_positions();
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

}  // namespace tabloom::gui
