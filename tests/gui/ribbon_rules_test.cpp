// The ribbon's click rules over the parts alone, without the application:
// a click names where the layout offers its action and runs it through the
// program's one interface, an action the layout does not offer is refused
// with nothing run, a Picker keytip shows its control's tab and asks its
// drop-down open, or runs the control that opens none, and a click of each
// kind of action does what its control does through the program's steps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/executor.h"
#include "gui/internal/ui_state.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "ribbon_parts_fixture.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::RecordedCalls;
using test::RibbonFixture;

std::vector<std::string> gesture_of(std::string_view command) {
  const std::string c(command);
  return {"gesture_taken " + c, "prepare_gesture " + c, "gesture_taken " + c, "execute_and_report " + c,
          "after_gesture " + c};
}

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
    RecordedCalls calls;
    EXPECT_EQ(ribbon_control_place(c.action, c.tab), c.where);
    const core::Result<JsonValue> r = click_ribbon_control(calls, c.tab, c.action);
    if (*c.where == '\0') {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().find("`" + std::string(c.action) + "`"), std::string::npos) << r.error();
      EXPECT_TRUE(calls.calls.empty());
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().find("action")->as_string(), c.action);
    EXPECT_EQ(r.value().find("in")->as_string(), c.where);
    EXPECT_EQ(calls.calls, std::vector<std::string>{"run_ribbon_action " + std::string(c.action)});
  }
}

TEST(RibbonRules, APickerKeytipOpensItsControlsDropDownOrRunsTheControl) {
  // Font Color's drop-down: the Home tab shows, the ribbon opens, and the
  // drop-down is asked open by its target; nothing runs yet.
  {
    RecordedCalls calls;
    UiState ui;
    ui.ribbon_tab = "Data";
    ui.ribbon_collapsed = true;
    open_ribbon_picker(ui, calls, "home.fontColor");
    EXPECT_EQ(ui.ribbon_tab, "Home");
    EXPECT_FALSE(ui.ribbon_collapsed);
    EXPECT_EQ(ui.keytip_menu, std::optional<std::string>("home.fontColor"));
    EXPECT_TRUE(calls.calls.empty());
  }
  // Formula Bar opens nothing: its control runs, and the tab stays.
  {
    RecordedCalls calls;
    UiState ui;
    ui.ribbon_tab = "Data";
    open_ribbon_picker(ui, calls, "view.formulaBar");
    EXPECT_EQ(calls.calls, std::vector<std::string>{"run_ribbon_action view.formulaBar"});
    EXPECT_EQ(ui.ribbon_tab, "Data");
    EXPECT_FALSE(ui.keytip_menu.has_value());
  }
  // A target no control opens changes nothing.
  {
    RecordedCalls calls;
    UiState ui;
    ui.ribbon_tab = "Data";
    open_ribbon_picker(ui, calls, "no.such.picker");
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_EQ(ui.ribbon_tab, "Data");
    EXPECT_FALSE(ui.keytip_menu.has_value());
  }
}

TEST(RibbonRules, AClickOfEachKindGoesThroughTheProgramsStepsForIt) {
  struct Case {
    const char* action;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"home.bold", gesture_of("home.bold")},          {"dialog:protectSheet", {"run_command protectSheet"}},
      {"picker:home.fontColor", {"request_repaint"}},  {"tab:Formulas", {}},
      {"grid.openDropDown", {"carry_out_key_action"}}, {"no.such.action", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    RibbonFixture f;
    run_ribbon_action(f.parts(), c.action);
    EXPECT_EQ(f.calls.calls, c.calls);
  }
  RibbonFixture f;
  run_ribbon_action(f.parts(), "home.bold");
  EXPECT_TRUE(f.sheet_view.scroll_to_active);  // the grid follows a command's selection
  EXPECT_TRUE(f.ribbon.ran_in_panel);          // a collapsed group's panel closes after it
  run_ribbon_action(f.parts(), "picker:home.fontColor");
  EXPECT_EQ(f.ribbon.open_request, std::optional<std::string>("home.fontColor"));
  f.ui.ribbon_collapsed = true;
  run_ribbon_action(f.parts(), "tab:Formulas");
  EXPECT_EQ(f.ui.ribbon_tab, "Formulas");
  EXPECT_FALSE(f.ui.ribbon_collapsed);
}

TEST(RibbonRules, AClickNamesTheTableOrObjectItsCommandActsOn) {
  RibbonFixture f;
  auto run = [&f](std::string_view id, std::string_view params) {
    const core::Result<JsonValue> r = engine::execute(f.engine, id, core::json::parse(params).value());
    EXPECT_TRUE(r.ok()) << id << ": " << (r.ok() ? "" : r.error());
    return r.ok() ? r.value() : JsonValue::object();
  };
  run("cell.set", R"({"cell":"A1","input":"Name"})");
  run("cell.set", R"({"cell":"A2","input":"x"})");
  run("insert.table", R"({"range":"A1:A2"})");
  run("selection.set", R"({"range":"A2"})");
  run_ribbon_action(f.parts(), "table.totalRow");
  ASSERT_EQ(f.calls.calls, gesture_of("table.totalRow"));
  ASSERT_EQ(f.calls.reported.size(), 1u);
  EXPECT_NE(f.calls.reported[0].find("table"), nullptr);

  // Bring Forward without a selected object says so and runs nothing.
  f.calls.calls.clear();
  run_ribbon_action(f.parts(), "arrange.bringForward");
  EXPECT_EQ(f.calls.calls, (std::vector<std::string>{"gesture_taken arrange.bringForward",
                                                     "prepare_gesture arrange.bringForward"}));
  ASSERT_TRUE(f.messages.message_box.has_value());
  EXPECT_EQ(f.messages.message_box->text, "Select a picture, shape or chart first.");
  // With a shape selected it names the shape's kind and id.
  f.messages.message_box.reset();
  f.calls.calls.clear();
  const JsonValue shape = run("insert.shape", R"({"kind":"rectangle"})");
  const JsonValue* id = shape.find("shape");
  ASSERT_TRUE(id != nullptr && id->is_number());
  f.sheet_view.selected_chart = static_cast<std::uint32_t>(id->as_number().as_f64());
  run_ribbon_action(f.parts(), "arrange.bringForward");
  EXPECT_FALSE(f.messages.message_box.has_value());
  ASSERT_EQ(f.calls.calls, gesture_of("arrange.bringForward"));
  const JsonValue& sent = f.calls.reported.back();
  ASSERT_NE(sent.find("kind"), nullptr);
  EXPECT_EQ(sent.find("kind")->as_string(), "shape");
  ASSERT_NE(sent.find("id"), nullptr);
  EXPECT_EQ(sent.find("id")->as_number().as_f64(), id->as_number().as_f64());
}

}  // namespace
}  // namespace tabloom::gui
