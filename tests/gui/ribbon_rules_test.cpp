// The ribbon's click rules over the parts alone, without the application:
// a click names where the layout offers its action and runs it through the
// program's one interface, an action the layout does not offer is refused
// with nothing run, and a Picker keytip shows its control's tab and asks its
// drop-down open, or runs the control that opens none.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/ribbon/internal/ribbon_state.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// The program's calls as a list of the ribbon actions run; every other call
// is recorded as a failure of the rule under test.
class RibbonCalls final : public AppCommands {
 public:
  std::vector<std::string> ran;

  void run_ribbon_action(std::string_view action_id) override { ran.emplace_back(action_id); }

  engine::CommandResult<JsonValue> run_action(std::string_view id, JsonValue) override {
    ADD_FAILURE() << "run_action " << id;
    return JsonValue::object();
  }
  core::Result<JsonValue> run_engine_command(std::string_view id, JsonValue) override {
    ADD_FAILURE() << "run_engine_command " << id;
    return JsonValue::object();
  }
  void execute_and_report(std::string_view id, JsonValue) override {
    ADD_FAILURE() << "execute_and_report " << id;
  }
  void run_command(std::string_view id, const JsonValue&, bool) override {
    ADD_FAILURE() << "run_command " << id;
  }
  void report_command_error(const engine::CommandError&) override { ADD_FAILURE() << "report_command_error"; }
  void report_error(std::string_view error) override { ADD_FAILURE() << "report_error " << error; }
  void run_menu_command(std::string_view id, JsonValue) override {
    ADD_FAILURE() << "run_menu_command " << id;
  }
  void begin_cell_edit(std::optional<std::string>, bool) override { ADD_FAILURE() << "begin_cell_edit"; }
  bool commit_cell_edit(int, int, bool, bool, bool) override {
    ADD_FAILURE() << "commit_cell_edit";
    return false;
  }
  void open_workbook_payload(const std::string&) override { ADD_FAILURE() << "open_workbook_payload"; }
  void drain_host_requests() override { ADD_FAILURE() << "drain_host_requests"; }
  bool save_as(std::string_view) override {
    ADD_FAILURE() << "save_as";
    return false;
  }
  void print_workbook(const JsonValue&) override { ADD_FAILURE() << "print_workbook"; }
  void store_scroll_positions() override { ADD_FAILURE() << "store_scroll_positions"; }
  std::optional<Rect> cell_screen_rect(std::uint32_t, std::uint32_t) const override { return std::nullopt; }
  void show_toast(std::string text) override { ADD_FAILURE() << "show_toast " << text; }
  void show_pane(std::optional<std::string>) override { ADD_FAILURE() << "show_pane"; }
  void request_repaint() override {}
  void quit_without_asking() override { ADD_FAILURE() << "quit_without_asking"; }
  void open_backstage(std::string page) override { ADD_FAILURE() << "open_backstage " << page; }
  void close_backstage() override { ADD_FAILURE() << "close_backstage"; }
  bool save_to_chosen_path(const std::string&, std::string_view) override {
    ADD_FAILURE() << "save_to_chosen_path";
    return false;
  }
  void choose_export_path(std::string_view, std::string_view) override {
    ADD_FAILURE() << "choose_export_path";
  }
  std::optional<std::string> read_clipboard_text() const override { return std::nullopt; }
  bool is_own_clipboard_copy(const std::string&) const override { return false; }
  core::Result<JsonValue> start_long_run(const DialogState&, std::string command, JsonValue,
                                         LongRunDone) override {
    ADD_FAILURE() << "start_long_run " << command;
    return JsonValue::object();
  }
  bool long_run_active() const override { return false; }
};

struct ClickCase {
  const char* action;
  const char* tab;    // the tab shown when clicked
  const char* where;  // where the layout offers it; empty: nowhere
};

TEST(RibbonRules, AClickRunsWhatTheLayoutOffersAndRefusesTheRest) {
  const ClickCase cases[] = {
      {"home.bold", "Home", "Home"},
      // A control of another tab than the one shown is still the layout's.
      {"home.bold", "Data", "Home"},
      {"view.formulaBar", "Home", "View"},
      // An entry of a drop-down menu names its menu.
      {"home.borders:top", "Home", "borders"},
      {"home.nothing", "Home", ""},
      {"", "Home", ""},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " on " + c.tab);
    RibbonCalls calls;
    EXPECT_EQ(ribbon_control_place(c.action, c.tab), c.where);
    const core::Result<JsonValue> r = click_ribbon_control(calls, c.tab, c.action);
    if (*c.where == '\0') {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().find("`" + std::string(c.action) + "`"), std::string::npos) << r.error();
      EXPECT_TRUE(calls.ran.empty());
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().find("action")->as_string(), c.action);
    EXPECT_EQ(r.value().find("in")->as_string(), c.where);
    EXPECT_EQ(calls.ran, std::vector<std::string>{c.action});
  }
}

TEST(RibbonRules, APickerKeytipOpensItsControlsDropDownOrRunsTheControl) {
  // Font Color's drop-down: the Home tab shows, the ribbon opens, and the
  // drop-down is asked open by its target; nothing runs yet.
  {
    RibbonCalls calls;
    UiState ui;
    ui.ribbon_tab = "Data";
    ui.ribbon_collapsed = true;
    open_ribbon_picker(ui, calls, "home.fontColor");
    EXPECT_EQ(ui.ribbon_tab, "Home");
    EXPECT_FALSE(ui.ribbon_collapsed);
    EXPECT_EQ(ui.keytip_menu, std::optional<std::string>("home.fontColor"));
    EXPECT_TRUE(calls.ran.empty());
  }
  // Formula Bar opens nothing: its control runs, and the tab stays.
  {
    RibbonCalls calls;
    UiState ui;
    ui.ribbon_tab = "Data";
    open_ribbon_picker(ui, calls, "view.formulaBar");
    EXPECT_EQ(calls.ran, std::vector<std::string>{"view.formulaBar"});
    EXPECT_EQ(ui.ribbon_tab, "Data");
    EXPECT_FALSE(ui.keytip_menu.has_value());
  }
  // A target no control opens changes nothing.
  {
    RibbonCalls calls;
    UiState ui;
    ui.ribbon_tab = "Data";
    open_ribbon_picker(ui, calls, "no.such.picker");
    EXPECT_TRUE(calls.ran.empty());
    EXPECT_EQ(ui.ribbon_tab, "Data");
    EXPECT_FALSE(ui.keytip_menu.has_value());
  }
}

}  // namespace
}  // namespace tabloom::gui
