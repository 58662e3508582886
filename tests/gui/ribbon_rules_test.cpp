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
#include "gui/internal/ui_state.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "ribbon_parts_fixture.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::RecordedCalls;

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

}  // namespace
}  // namespace tabloom::gui
