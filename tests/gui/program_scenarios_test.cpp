// The Scenario Manager in the real program under Xvfb, opened from the Data
// tab's What-If menu and pressed through its buttons: two scenarios added
// with their own values, one shown, edited, shown again, the other deleted,
// and a summary sheet made, each press one undo step. Screenshots go to
// scenarios/ beside the test binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/json.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

std::string sc_text(const JsonValue& object, std::string_view key);

class ProgramScenarios : public test::ProgramFixture {
 protected:
  ProgramScenarios() : ProgramFixture("scenarios-") {}

  JsonValue sc_call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  // Until every injected event has been handled, then a few frames more:
  // the last batch is handled after the frame that took it.
  void sc_settle() {
    test::wait_input_handled(client());
    for (int i = 0; i < 4; ++i) (void)client().call("ui.inspect", JsonValue::object());
  }
  bool sc_press(std::string_view caption) {
    sc_settle();
    JsonValue p = JsonValue::object();
    p.set("caption", caption);
    core::Result<JsonValue> rect = client().call("ui.button.rect", p);
    // A dialog just opened draws its controls a frame or two later.
    for (int turn = 0; turn < 50 && !rect.ok(); ++turn) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      rect = client().call("ui.button.rect", p);
    }
    EXPECT_TRUE(rect.ok()) << caption << ": " << (rect.ok() ? "" : rect.error());
    if (!rect.ok()) return false;
    // Where it lies once the window has settled: the same place twice running.
    for (int turn = 0; turn < 8; ++turn) {
      sc_settle();
      core::Result<JsonValue> again = client().call("ui.button.rect", p);
      if (!again.ok()) return false;
      const bool same = again.value() == rect.value();
      rect = std::move(again);
      if (same) break;
    }
    auto num = [&](const char* k) { return rect.value().find(k)->as_number().as_f64(); };
    JsonValue click = JsonValue::object();
    click.set("x", num("x") + num("width") / 2);
    click.set("y", num("y") + num("height") / 2);
    click.set("toX", num("x") + num("width") / 2);
    click.set("toY", num("y") + num("height") / 2);
    click.set("steps", 1);
    (void)client().call("ui.drag", click);
    sc_settle();
    return true;
  }
  // A press whose effect can be seen and that may be repeated safely (a
  // row chosen, a form opened): pressed again while the effect is missing,
  // as a press landing in a busy frame may be lost.
  bool sc_press_until(std::string_view caption, std::string_view key, std::string_view want) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!sc_press(caption)) return false;
      if (sc_text(sc_values(), key) == want) return true;
    }
    ADD_FAILURE() << caption << " did not make " << key << " " << want << ": " << core::json::to_string(sc_values());
    return false;
  }
  void sc_set(std::string_view field, JsonValue value) {
    JsonValue p = JsonValue::object();
    p.set("field", field);
    p.set("value", std::move(value));
    ASSERT_TRUE(client().call("ui.dialog.set", p).ok());
    sc_settle();
  }
  JsonValue sc_dialog() {
    const JsonValue r = sc_call("ui.inspect");
    const JsonValue* d = r.find("dialog");
    return d != nullptr ? *d : JsonValue();
  }
  JsonValue sc_values() {
    const JsonValue d = sc_dialog();
    const JsonValue* v = d.is_object() ? d.find("values") : nullptr;
    return v != nullptr ? *v : JsonValue();
  }
  std::string sc_cell(std::string_view a1) {
    const JsonValue r = sc_call("cell.get", R"({"cell":")" + std::string(a1) + R"("})");
    const JsonValue* t = r.find("text");
    return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(r);
  }
  std::size_t sc_undo_steps() {
    const JsonValue r = sc_call("document.inspect");
    const JsonValue* u = r.find("undo");
    return u != nullptr && u->is_array() ? u->items().size() : 0;
  }
  std::vector<std::string> sc_scenarios() {
    const JsonValue r = sc_call("data.scenarioManager");
    std::vector<std::string> out;
    const JsonValue* list = r.find("scenarios");
    if (list == nullptr || !list->is_array()) return out;
    for (const JsonValue& s : list->items()) out.push_back(sc_text(s, "name"));
    return out;
  }
  std::vector<std::string> sc_drawn() {
    (void)sc_call("ui.drawnTexts", R"({"record":true})");
    sc_settle();
    return test::drawn_text_list(sc_call("ui.drawnTexts"));
  }
  void sc_shot(const std::string& name) {
    sc_settle();
    ASSERT_TRUE(test::save_screenshot(client(), "scenarios", name));
  }
  // Add… with a name, the cells and one typed value per cell, then OK.
  void sc_add(std::string_view name, std::string_view changing, std::string_view values_json) {
    ASSERT_TRUE(sc_press_until("Add\xE2\x80\xA6", "stage", "add"));
    sc_set("name", name);
    sc_set("changing", changing);
    sc_set("cellValues", core::json::parse(values_json).value());
    const std::size_t before = sc_undo_steps();
    ASSERT_TRUE(sc_press_until("   OK   ", "stage", "list"));
    EXPECT_EQ(sc_undo_steps(), before + 1);
  }
};

std::string sc_text(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.is_object() ? object.find(key) : nullptr;
  return v == nullptr ? std::string("(none)") : v->is_string() ? v->as_string() : core::json::to_string(*v);
}

std::string scenario_stage_of(const JsonValue& values) { return sc_text(values, "stage"); }

bool sc_has(const std::vector<std::string>& drawn, std::string_view text) {
  return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
}

TEST_F(ProgramScenarios, AddShowEditDeleteAndSummaryFromTheWhatIfMenu) {
  if (!started()) return;
  (void)sc_call("cell.set", R"({"cell":"B1","input":"10"})");
  (void)sc_call("cell.set", R"({"cell":"B2","input":"20"})");
  (void)sc_call("cell.set", R"({"cell":"B3","input":"=B1*B2"})");
  (void)sc_call("selection.set", R"({"range":"B1:B2"})");
  (void)sc_call("ui.ribbon", R"({"tab":"Data"})");
  sc_settle();
  (void)sc_call("ui.ribbon", R"({"click":"dialog:scenarioManager"})");
  sc_settle();
  ASSERT_EQ(sc_text(sc_dialog(), "name"), "scenarioManager");
  EXPECT_TRUE(sc_has(sc_drawn(), "No Scenarios defined. Choose Add to add scenarios."));
  // Add… starts from the selection and what its cells hold now.
  ASSERT_TRUE(sc_press_until("Add\xE2\x80\xA6", "stage", "add"));
  JsonValue v = sc_values();
  EXPECT_EQ(sc_text(v, "changing"), "B1:B2");
  EXPECT_EQ(sc_text(v, "cellValues"), R"(["10","20"])");
  ASSERT_TRUE(sc_press_until(" Cancel ", "stage", "list"));
  sc_add("Low", "B1:B2", R"(["1","2"])");
  sc_add("High", "B1:B2", R"(["100","200"])");
  EXPECT_EQ(sc_scenarios(), (std::vector<std::string>{"Low", "High"}));
  sc_shot("list.png");
  // Show writes the selected scenario's values.
  ASSERT_TRUE(sc_press_until("High", "selected", "High"));
  std::size_t before = sc_undo_steps();
  ASSERT_TRUE(sc_press("Show"));
  EXPECT_EQ(sc_cell("B1"), "100");
  EXPECT_EQ(sc_cell("B3"), "20000");
  EXPECT_EQ(sc_undo_steps(), before + 1);
  // Edit… on Low opens its own values; new ones replace it in place.
  ASSERT_TRUE(sc_press_until("Low", "selected", "Low"));
  ASSERT_TRUE(sc_press_until("Edit\xE2\x80\xA6", "stage", "edit"));
  v = sc_values();
  EXPECT_EQ(sc_text(v, "cellValues"), R"(["1","2"])");
  sc_set("cellValues", core::json::parse(R"(["5","TRUE"])").value());
  sc_shot("edit.png");
  ASSERT_TRUE(sc_press_until("   OK   ", "stage", "list"));
  EXPECT_EQ(sc_scenarios(), (std::vector<std::string>{"Low", "High"}));
  ASSERT_TRUE(sc_press("Show"));
  EXPECT_EQ(sc_cell("B1"), "5");
  EXPECT_EQ(sc_cell("B2"), "TRUE");
  // Delete takes the selected one only.
  ASSERT_TRUE(sc_press_until("High", "selected", "High"));
  before = sc_undo_steps();
  ASSERT_TRUE(sc_press("Delete"));
  EXPECT_EQ(sc_scenarios(), std::vector<std::string>{"Low"});
  EXPECT_EQ(sc_undo_steps(), before + 1);
  EXPECT_EQ(sc_text(sc_values(), "selected"), "Low");  // the selection moves to a row still there
  EXPECT_FALSE(sc_has(sc_drawn(), "High"));
  // Summary… with a result cell inserts the summary sheet and closes.
  ASSERT_TRUE(sc_press_until("Summary\xE2\x80\xA6", "stage", "summary"));
  sc_set("resultCells", "B3");
  ASSERT_TRUE(sc_press("   OK   "));
  EXPECT_TRUE(sc_dialog().is_null());
  const JsonValue doc = sc_call("document.inspect");
  bool summary = false;
  const JsonValue* sheets = doc.find("sheets");
  ASSERT_TRUE(sheets != nullptr && sheets->is_array());
  for (const JsonValue& s : sheets->items()) {
    const JsonValue* name = s.is_object() ? s.find("name") : &s;
    summary = summary || (name != nullptr && name->is_string() && name->as_string() == "Scenario Summary");
  }
  EXPECT_TRUE(summary) << core::json::to_string(*sheets);
}

// Merge… takes another open workbook's sheet: the workbook chosen from its
// list by real clicks, the count of scenarios drawn, one command for OK
// (same names renamed), one undo step. Edit… then renames a scenario in its
// place.
TEST_F(ProgramScenarios, MergeFromAnotherWorkbookAndRenameInEdit) {
  if (!started()) return;
  (void)sc_call("data.scenarioAdd", R"({"name":"Base","changing":"B1","values":[1]})");
  (void)sc_call("file.new");
  (void)sc_call("sheet.rename", R"({"sheet":0,"name":"Plan"})");
  (void)sc_call("data.scenarioAdd", R"({"name":"Base","changing":"B1:B2","values":[7,8]})");
  (void)sc_call("data.scenarioAdd", R"({"name":"Peak","changing":"B1","values":[99]})");
  (void)sc_call("window.activate", R"({"index":0})");
  sc_settle();
  (void)sc_call("ui.ribbon", R"({"tab":"Data"})");
  sc_settle();
  (void)sc_call("ui.ribbon", R"({"click":"dialog:scenarioManager"})");
  sc_settle();
  ASSERT_EQ(sc_text(sc_dialog(), "name"), "scenarioManager");
  ASSERT_TRUE(sc_press_until("Merge\xE2\x80\xA6", "stage", "merge"));
  // It starts on the other workbook's active sheet.
  const std::string from = sc_text(sc_values(), "mergeFrom");
  EXPECT_EQ(sc_text(sc_values(), "mergeSheet"), "Plan");
  std::vector<std::string> drawn = sc_drawn();
  EXPECT_TRUE(sc_has(drawn, "Scenarios on the source sheet: 2"));
  EXPECT_TRUE(sc_has(drawn, "Book2"));
  // This workbook chosen from the list: its only sheet is the active one,
  // with one scenario, and the count follows.
  ASSERT_TRUE(sc_press("Book2"));
  ASSERT_TRUE(sc_press("Book1"));
  EXPECT_NE(sc_text(sc_values(), "mergeFrom"), from);
  EXPECT_TRUE(sc_has(sc_drawn(), "Scenarios on the source sheet: 1"));
  // Back to Book2, its sheet pressed in the list.
  ASSERT_TRUE(sc_press("Book1"));
  ASSERT_TRUE(sc_press("Book2"));
  ASSERT_TRUE(sc_press("Plan"));
  EXPECT_EQ(sc_text(sc_values(), "mergeFrom"), from);
  sc_shot("merge.png");
  const std::size_t journal = test::control_call(client(), "engine.journal").items().size();
  const std::size_t before = sc_undo_steps();
  ASSERT_TRUE(sc_press_until("   OK   ", "stage", "list"));
  EXPECT_EQ(sc_scenarios(), (std::vector<std::string>{"Base", "Base (2)", "Peak"}));
  EXPECT_EQ(sc_undo_steps(), before + 1);
  const JsonValue entries = test::control_call(client(), "engine.journal");
  ASSERT_EQ(entries.items().size(), journal + 1);
  EXPECT_EQ(sc_text(entries.items().back(), "command"), "data.scenarioMerge");
  EXPECT_EQ(core::json::to_string(*entries.items().back().find("params")),
            R"({"from":")" + from + R"(","sheet":"Plan"})");
  drawn = sc_drawn();
  EXPECT_TRUE(sc_has(drawn, "Base (2)"));
  EXPECT_TRUE(sc_has(drawn, "Peak"));
  // Edit… renames the merged copy where it stands.
  ASSERT_TRUE(sc_press_until("Base (2)", "selected", "Base (2)"));
  ASSERT_TRUE(sc_press_until("Edit\xE2\x80\xA6", "stage", "edit"));
  sc_set("name", "Theirs");
  ASSERT_TRUE(sc_press_until("   OK   ", "stage", "list"));
  EXPECT_EQ(sc_scenarios(), (std::vector<std::string>{"Base", "Theirs", "Peak"}));
  EXPECT_EQ(sc_text(sc_values(), "selected"), "Theirs");
  EXPECT_EQ(sc_undo_steps(), before + 2);
  // A rename to a name taken stays in the form with nothing changed.
  ASSERT_TRUE(sc_press_until("Edit\xE2\x80\xA6", "stage", "edit"));
  sc_set("name", "peak");
  ASSERT_TRUE(sc_press("   OK   "));
  EXPECT_EQ(scenario_stage_of(sc_values()), "edit");
  EXPECT_EQ(sc_scenarios(), (std::vector<std::string>{"Base", "Theirs", "Peak"}));
  EXPECT_EQ(sc_undo_steps(), before + 2);
}

}  // namespace
}  // namespace tabloom::gui
