// The parts the ribbon's rules and renderer are handed, held by a test
// without the application: an engine with a workbook, the interface state,
// the ribbon's memory and the rest, and a recorder of the program's calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "gui/actions/internal/actions.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/state/internal/workbook_session.h"

namespace tabloom::gui::test {

// Every call of the program, in order, as "<call> <id>" (the id, command
// or action it names; the call's name alone where it names none).
class RecordedCalls final : public AppCommands {
 public:
  // Tests compare this whole list for equality, so one extra, missing or reordered call fails
  // them. Clear it between clicks to check each alone.
  std::vector<std::string> calls;
  // The parameters of each command run with its failure reported, in order.
  std::vector<core::json::JsonValue> reported;

  // Only noted, not passed on to the free run_ribbon_action, so a click through
  // click_ribbon_control leaves exactly one entry, such as "run_ribbon_action home.bold".
  void run_ribbon_action(std::string_view action_id) override { note("run_ribbon_action", action_id); }
  engine::CommandResult<core::json::JsonValue> run_action(std::string_view id,
                                                          core::json::JsonValue) override {
    note("run_action", id);
    // Success with an empty object: the caller goes on as after a command that worked, though no
    // engine was touched.
    return core::json::JsonValue::object();
  }
  core::Result<core::json::JsonValue> run_engine_command(std::string_view id,
                                                         core::json::JsonValue) override {
    note("run_engine_command", id);
    return core::json::JsonValue::object();
  }
  void execute_and_report(std::string_view id, core::json::JsonValue params) override {
    note("execute_and_report", id);
    // Kept apart from the call list, so clearing calls leaves earlier parameters here; after such
    // a clear, the latest click's are at reported.back().
    reported.push_back(std::move(params));
  }
  // The parameters and the flag are dropped; a click on "dialog:protectSheet" shows up as
  // "run_command protectSheet".
  void run_command(std::string_view id, const core::json::JsonValue&, bool) override {
    note("run_command", id);
  }
  void report_command_error(const engine::CommandError&) override { note("report_command_error"); }
  void report_error(std::string_view) override { note("report_error"); }
  void run_menu_command(std::string_view id, core::json::JsonValue) override { note("run_menu_command", id); }
  void carry_out_key_action(const KeyAction&, const Modifiers&) override { note("carry_out_key_action"); }
  void tab_or_enter_move(bool, bool) override { note("tab_or_enter_move"); }
  // The stage is not recorded, so a gesture asked about at two stages leaves two identical
  // entries, one before prepare_gesture and one before execute_and_report.
  bool gesture_taken(std::string_view command, HookStage, core::json::JsonValue&, ActionSurface) override {
    note("gesture_taken", command);
    // False lets the gesture go on to its remaining steps; true would claim it as already handled.
    return false;
  }
  void prepare_gesture(std::string_view command, core::json::JsonValue&, ActionSurface) override {
    note("prepare_gesture", command);
  }
  void after_gesture(std::string_view command, const core::json::JsonValue*, ActionSurface) override {
    note("after_gesture", command);
  }
  void begin_cell_edit(std::optional<std::string>, bool) override { note("begin_cell_edit"); }
  bool commit_cell_edit(int, int, bool, bool, bool) override {
    note("commit_cell_edit");
    return true;
  }
  void open_workbook_payload(const std::string&) override { note("open_workbook_payload"); }
  void drain_host_requests() override { note("drain_host_requests"); }
  bool save_as(std::string_view format) override {
    note("save_as", format);
    return false;
  }
  void print_workbook(const core::json::JsonValue&) override { note("print_workbook"); }
  void store_scroll_positions() override { note("store_scroll_positions"); }
  // The const queries leave no entry: note() appends to calls, which a const method cannot do.
  // Their answers are fixed: no rectangle, no clipboard text, no run under way.
  std::optional<Rect> cell_screen_rect(std::uint32_t, std::uint32_t) const override { return std::nullopt; }
  void show_toast(std::string) override { note("show_toast"); }
  // No pane and an empty pane name both come out as "show_pane" alone.
  void show_pane(std::optional<std::string> pane) override { note("show_pane", pane.value_or("")); }
  void request_repaint() override { note("request_repaint"); }
  void quit_without_asking() override { note("quit_without_asking"); }
  void open_backstage(std::string page) override { note("open_backstage", page); }
  void close_backstage() override { note("close_backstage"); }
  bool save_to_chosen_path(const std::string&, std::string_view format) override {
    note("save_to_chosen_path", format);
    return false;
  }
  void choose_export_path(std::string_view format, std::string_view) override {
    note("choose_export_path", format);
  }
  std::optional<std::string> read_clipboard_text() const override { return std::nullopt; }
  bool is_own_clipboard_copy(const std::string&) const override { return false; }
  // The completion callback is dropped without being called, so what should follow the end of a
  // run does not happen here.
  core::Result<core::json::JsonValue> start_long_run(const DialogState&, std::string command,
                                                     core::json::JsonValue, LongRunDone) override {
    note("start_long_run", command);
    return core::json::JsonValue::object();
  }
  bool long_run_active() const override { return false; }

 private:
  // An empty id adds no trailing space: "request_repaint" stays as it is, while "run_command" with
  // "protectSheet" becomes "run_command protectSheet".
  void note(std::string_view call, std::string_view id = {}) {
    calls.push_back(id.empty() ? std::string(call) : std::string(call) + " " + std::string(id));
  }
};

// The parts refer to these members, so a test changes state here before a click and reads the
// effects here afterwards. The fixture must outlive any parts taken from it.
struct RibbonFixture {
  // Runs after all members are built, so commands a test executes on the engine already have a
  // workbook to act on.
  RibbonFixture() { engine.new_workbook(); }

  RibbonParts parts() {
    // Designated initializers must follow the order in which RibbonParts declares its fields.
    // There is no page layout, and the backstage is enabled.
    return RibbonParts{.commands = calls,
                       .engine = engine,
                       .ui = ui,
                       .ribbon = ribbon,
                       .keytip_mode = keytip_mode,
                       .action_states = action_states,
                       .sheet_view = sheet_view,
                       .messages = messages,
                       .session = session,
                       .display = display,
                       .clock = clock,
                       .page_layout = nullptr,
                       .backstage_enabled = true};
  }

  RecordedCalls calls;
  // Clicked commands stop at the recorder and do not change this engine; tests prepare cells,
  // tables and shapes by calling engine::execute on it directly.
  engine::Engine engine;
  UiState ui;
  RibbonState ribbon;
  KeytipMode keytip_mode;
  ActionStates action_states;
  // Setting selected_chart to a shape's id makes that shape the selected object for the arrange
  // commands.
  SheetViewRequests sheet_view;
  // A message box stays set until a test resets it, so reset it before checking that a later click
  // shows none.
  UserMessages messages;
  WorkbookSession session;
  DisplayState display;
  FrameClock clock;
};

}  // namespace tabloom::gui::test
