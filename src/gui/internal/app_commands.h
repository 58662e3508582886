// The calls a part of the interface makes of the program beside the state
// it is handed: run an action or a query, open a view, a pane or the File
// view, run a ribbon action or a shortcut map's action, run the interface's
// steps around a gesture's command, tell the user of a failure or pass a toast,
// start or end a cell edit, open, save or print a file, run a long command
// on a worker, close the window. `GuiApp` implements them; a function that
// needs these and one or two parts takes `AppCommands&` with those parts
// instead of the whole application. The interface holds no state and gives
// no access to any part: a function that reads a part is handed it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "engine/command_error.h"
#include "gui/internal/rect.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogState;
struct KeyAction;
struct Modifiers;

// Where a user's gesture came from; the interface's steps around a command
// (app/internal/command_hooks.h) name the surfaces they serve.
enum class ActionSurface : std::uint8_t {
  Ribbon = 1,     // a ribbon control, or a keytip that does what its control does
  Keytip = 2,     // a keytip sequence naming a command
  Menu = 4,       // an entry of the cell's menu
  Keyboard = 8,   // the worksheet's shortcut map
  Reported = 16,  // any caller that has a failure told to the user
};
inline constexpr std::uint8_t kGestureSurfaces = 1 | 2 | 4 | 8;

enum class HookStage : std::uint8_t {
  // Runs in place of the gesture before anything else; returns true when it
  // did (false: the gesture goes on).
  Instead,
  // Completes the parameters before the command runs.
  Prepare,
  // Before every run, from any caller, ahead of the engine: may answer in
  // the command's place (its answer is then the command's result).
  Guard,
  // Runs the command in its own way once the parameters are complete;
  // returns true when it did (false: the command runs as asked).
  Run,
  // After the command ran from a surface, whether or not it succeeded
  // (`result` is null after a failure).
  AfterGesture,
  // After every successful run, from any caller, before or after the
  // requests the command left for the host are carried out.
  BeforeHostRequests,
  AfterHostRequests,
  // After a successful run through the router's run_action (the gestures
  // that run a command their own way do their own keeping).
  AfterAction,
};

// What the dialog that started a long command does with its answer. `dialog`
// is the dialog of the run's kind taken out of the slot (none when it was
// closed meanwhile); the answer says whether it stays open.
using LongRunDone = std::function<bool(const DialogContext& ctx, DialogState* dialog,
                                       const core::Result<core::json::JsonValue>& answer)>;

// A command's result with its failure as text, for callers that only show
// or hand on the text.
core::Result<core::json::JsonValue> with_error_text(engine::CommandResult<core::json::JsonValue> result);

class AppCommands {
 public:
  // Every action of the interface that changes a workbook: an open draft is
  // stored first where the command needs it, the interface's own ids are
  // answered without the engine, and the engine's failure keeps its kind.
  virtual engine::CommandResult<core::json::JsonValue> run_action(std::string_view id,
                                                                  core::json::JsonValue params) = 0;
  // The interface's own queries of the engine (a selection read, a list for
  // a pane): straight to the engine's executor.
  virtual core::Result<core::json::JsonValue> run_engine_command(std::string_view id,
                                                                 core::json::JsonValue params) = 0;
  // run_action with a failure told to the user, after the command's own way
  // of running where it has one.
  virtual void execute_and_report(std::string_view id, core::json::JsonValue params) = 0;
  // Opens the dialog, pane or File-view page the view registry names `id`.
  virtual void run_command(std::string_view id, const core::json::JsonValue& params, bool asked_by_name = false) = 0;
  // A failure as a person's sentence: a passing notice as a toast, the
  // others in the message box.
  virtual void report_command_error(const engine::CommandError& error) = 0;
  virtual void report_error(std::string_view error) = 0;
  // The command of a menu entry: its own way of running from a menu where
  // it has one, else run with a failure told to the user.
  virtual void run_menu_command(std::string_view command, core::json::JsonValue params) = 0;
  // Runs a row of the interface's action table as a press on its ribbon
  // control does (a command, a dialog, a picker, a tab).
  virtual void run_ribbon_action(std::string_view action_id) = 0;
  // Carries out one action of a shortcut map as its key press does
  // (commands with failures shown, dialogs opened, the grid's own moves).
  virtual void carry_out_key_action(const KeyAction& action, const Modifiers& modifiers) = 0;
  // The interface's steps around a command a gesture from `surface` runs:
  // those of an Instead or Run stage (true when one took the command), those
  // that complete its parameters, and those after it (`result` null after a
  // failure).
  virtual bool gesture_taken(std::string_view command, HookStage stage, core::json::JsonValue& params,
                             ActionSurface surface) = 0;
  virtual void prepare_gesture(std::string_view command, core::json::JsonValue& params, ActionSurface surface) = 0;
  virtual void after_gesture(std::string_view command, const core::json::JsonValue* result,
                             ActionSurface surface) = 0;
  virtual void begin_cell_edit(std::optional<std::string> initial_text, bool in_formula_bar) = 0;
  virtual bool commit_cell_edit(int row_step, int col_step, bool array, bool fill_selection,
                                bool tab_or_enter = false) = 0;
  virtual void open_workbook_payload(const std::string& path) = 0;
  // Hands what the engine's commands asked of the window host (the
  // clipboard, a download, a file to open) over to it.
  virtual void drain_host_requests() = 0;
  // Save As in `format` ("xlsx", "csv" ...) through the save dialog or the
  // host's download; true once the file was written or handed over.
  virtual bool save_as(std::string_view format = "xlsx") = 0;
  // Prints the active workbook with the Print page's options.
  virtual void print_workbook(const core::json::JsonValue& options) = 0;
  // Writes the top-left cells the sheets are scrolled to into the active
  // document, so a file written now reopens at the same place.
  virtual void store_scroll_positions() = 0;
  // The cell's screen rectangle as the grid lays it out now; none before
  // the grid is placed.
  virtual std::optional<Rect> cell_screen_rect(std::uint32_t row, std::uint32_t col) const = 0;
  // A passing message, stamped now.
  virtual void show_toast(std::string text) = 0;
  // Shows the docked pane named `pane`; none closes the open one.
  virtual void show_pane(std::optional<std::string> pane) = 0;
  // Asks the window for another frame.
  virtual void request_repaint() = 0;
  // The window closes without asking again: the user has chosen to.
  virtual void quit_without_asking() = 0;
  // The File view on a page, after storing an open cell draft; and closed.
  virtual void open_backstage(std::string page) = 0;
  virtual void close_backstage() = 0;
  // Saves the active workbook at a path the user chose, in `format`.
  virtual bool save_to_chosen_path(const std::string& chosen, std::string_view format) = 0;
  // The program's own chooser, where the desktop has none, for an export:
  // OK runs `command` with the chosen path of a `format` file.
  virtual void choose_export_path(std::string_view format, std::string_view command) = 0;
  // The system clipboard's text; and whether a text is the program's own
  // last copy or cut, which the engine pastes itself, formats and all.
  virtual std::optional<std::string> read_clipboard_text() const = 0;
  virtual bool is_own_clipboard_copy(const std::string& text) const = 0;
  // Runs `command` on a worker over a copy of the engine, for the dialog
  // (its kind and title name the run): the reply is {"running": true}, and
  // `done` gets the answer at a later frame. A second run while one is under
  // way is refused.
  virtual core::Result<core::json::JsonValue> start_long_run(const DialogState& dialog, std::string command,
                                                             core::json::JsonValue params, LongRunDone done) = 0;
  virtual bool long_run_active() const = 0;

 protected:
  AppCommands() = default;
  AppCommands(const AppCommands&) = default;
  AppCommands& operator=(const AppCommands&) = default;
  ~AppCommands() = default;
};

}  // namespace tabloom::gui
