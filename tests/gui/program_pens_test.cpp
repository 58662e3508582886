// The Draw tab's pen editor in the real program under Xvfb, pressed as a
// person would: the brush's kind chosen from its list, a colour swatch, the
// size slider dragged (one command when it is let go), a name typed and
// "Save as new"; the saved pen chosen again, updated and deleted, and the
// pens kept in prefs.json when the program ends. Screenshots go to pens/
// beside the test binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/json.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct PenBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool found = false;
  bool enabled = false;
};

class ProgramPens : public test::ProgramFixture {
 protected:
  ProgramPens() : ProgramFixture("pens-") {}

  JsonValue pn_call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  JsonValue pn_settle() {
    JsonValue r;
    test::wait_input_handled(client());
    for (int i = 0; i < 4; ++i) {
      core::Result<JsonValue> got = client().call("ui.inspect", JsonValue::object());
      if (got.ok()) r = std::move(got).value();
    }
    return r;
  }
  // A control the last frame recorded, waiting a few frames for it.
  PenBox pn_control(std::string_view action) {
    for (int turn = 0; turn < 50; ++turn) {
      const JsonValue r = pn_settle();
      const JsonValue* ribbon = r.find("ribbon");
      const JsonValue* controls = ribbon != nullptr ? ribbon->find("controls") : nullptr;
      if (controls != nullptr && controls->is_array()) {
        for (const JsonValue& c : controls->items()) {
          const JsonValue* a = c.find("action");
          if (a == nullptr || !a->is_string() || a->as_string() != action) continue;
          const auto& rect = c.find("rect")->items();
          return PenBox{rect[0].as_number().as_f64(), rect[1].as_number().as_f64(), rect[2].as_number().as_f64(),
                        rect[3].as_number().as_f64(), true, c.find("enabled")->as_bool()};
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "no control " << action;
    return {};
  }
  bool pn_click(std::string_view action) {
    const PenBox b = pn_control(action);
    if (!b.found) return false;
    JsonValue p = JsonValue::object();
    p.set("x", b.x + b.w / 2);
    p.set("y", b.y + b.h / 2);
    p.set("toX", b.x + b.w / 2);
    p.set("toY", b.y + b.h / 2);
    p.set("steps", 1);
    (void)client().call("ui.drag", p);
    pn_settle();
    return true;
  }
  void pn_open() {
    (void)pn_call("ui.ribbon", R"({"tab":"Draw"})");
    pn_settle();
    (void)pn_call("ui.ribbon", R"({"click":"picker:draw.pens"})");
    pn_settle();
  }
  double pn_commands() {
    const JsonValue r = pn_settle();
    return r.find("perf")->find("engineCommands")->as_number().as_f64();
  }
  JsonValue pn_pens() {
    const JsonValue r = pn_call("draw.penList");
    const JsonValue* pens = r.find("pens");
    return pens != nullptr ? *pens : JsonValue::array();
  }
  void pn_shot(const std::string& name) {
    pn_settle();
    const std::filesystem::path dir = std::filesystem::path(YXO_BINARY_DIR) / "pens";
    std::filesystem::create_directories(dir);
    const JsonValue s = pn_call("ui.screenshot");
    const JsonValue* b64 = s.find("base64");
    ASSERT_NE(b64, nullptr);
    std::optional<std::string> png = io::decode_base64(b64->as_string());
    ASSERT_TRUE(png);
    std::ofstream(dir / name, std::ios::binary) << *png;
  }
};

std::string pn_text(const JsonValue& o, std::string_view key) {
  const JsonValue* v = o.is_object() ? o.find(key) : nullptr;
  return v == nullptr ? std::string("(none)") : v->is_string() ? v->as_string() : core::json::to_string(*v);
}

TEST_F(ProgramPens, TheEditorSavesTheBrushAsACustomPenAndKeepsItInThePreferences) {
  if (!started()) return;
  pn_open();
  // Save as new waits for a name.
  EXPECT_FALSE(pn_control("pens.saveAsNew").enabled);
  ASSERT_TRUE(pn_click("pens.tool"));
  ASSERT_TRUE(pn_click("pens.tool.pencil"));
  ASSERT_TRUE(pn_click("pens.color.#D13B2F"));
  // The size follows the drag and goes to the engine once, at the release.
  const PenBox size = pn_control("pens.size");
  ASSERT_TRUE(size.found);
  const double before = pn_commands();
  JsonValue drag = JsonValue::object();
  drag.set("x", size.x + 4);
  drag.set("y", size.y + size.h / 2);
  drag.set("toX", size.x + size.w * 0.6);
  drag.set("toY", size.y + size.h / 2);
  drag.set("steps", 8);
  (void)client().call("ui.drag", drag);
  pn_settle();
  EXPECT_EQ(pn_commands(), before + 1);
  ASSERT_TRUE(pn_click("pens.name"));
  ASSERT_TRUE(client().call("ui.text", core::json::parse(R"({"text":"Red pencil"})").value()).ok());
  pn_settle();
  EXPECT_TRUE(pn_control("pens.saveAsNew").enabled);
  pn_shot("editor.png");
  ASSERT_TRUE(pn_click("pens.saveAsNew"));
  JsonValue pens = pn_pens();
  ASSERT_EQ(pens.items().size(), 1u) << core::json::to_string(pens);
  const JsonValue pen = pens.items()[0];
  EXPECT_EQ(pn_text(pen, "name"), "Red pencil");
  EXPECT_EQ(pn_text(pen, "tool"), "pencil");
  EXPECT_EQ(pn_text(pen, "color"), "#D13B2F");
  const double width = pen.find("width")->as_number().as_f64();
  EXPECT_GT(width, 15.0);
  EXPECT_LT(width, 35.0);
  // Chosen from the custom-pen list, then given another kind and updated.
  pn_open();
  ASSERT_TRUE(pn_click("pens.customPen"));
  ASSERT_TRUE(pn_click("pens.customPen.Red pencil"));
  pn_open();
  EXPECT_TRUE(pn_control("pens.update").found);
  ASSERT_TRUE(pn_click("pens.tool"));
  ASSERT_TRUE(pn_click("pens.tool.highlighter"));
  ASSERT_TRUE(pn_click("pens.update"));
  pens = pn_pens();
  ASSERT_EQ(pens.items().size(), 1u);
  EXPECT_EQ(pn_text(pens.items()[0], "tool"), "highlighter");
  EXPECT_EQ(pn_text(pens.items()[0], "name"), "Red pencil");
  // A second pen, then the first deleted.
  pn_open();
  ASSERT_TRUE(pn_click("pens.name"));
  ASSERT_TRUE(client().call("ui.key", core::json::parse(R"({"key":"a","ctrl":true})").value()).ok());
  ASSERT_TRUE(client().call("ui.text", core::json::parse(R"({"text":"Marker"})").value()).ok());
  pn_settle();
  ASSERT_TRUE(pn_click("pens.saveAsNew"));
  ASSERT_EQ(pn_pens().items().size(), 2u);
  pn_open();
  ASSERT_TRUE(pn_click("pens.customPen"));
  ASSERT_TRUE(pn_click("pens.customPen.Red pencil"));
  pn_open();
  ASSERT_TRUE(pn_click("pens.delete"));
  pens = pn_pens();
  ASSERT_EQ(pens.items().size(), 1u);
  EXPECT_EQ(pn_text(pens.items()[0], "name"), "Marker");
  // The pens are the preferences' own: prefs.json holds them after the program ends.
  (void)client().call("app.quit", JsonValue::object());
  (void)started_.program->wait_exit(10000);
  started_.client.reset();
  std::string prefs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    if (entry.path().filename() != "prefs.json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    prefs = text.str();
  }
  ASSERT_FALSE(prefs.empty());
  const JsonValue saved = core::json::parse(prefs).value();
  const JsonValue* list = saved.find("customInkPens");
  ASSERT_TRUE(list != nullptr && list->is_array()) << prefs;
  ASSERT_EQ(list->items().size(), 1u) << prefs;
  EXPECT_EQ(pn_text(list->items()[0], "name"), "Marker");
  EXPECT_EQ(pn_text(list->items()[0], "tool"), "highlighter");
}

}  // namespace
}  // namespace tabloom::gui
