// A dialog's range-reference row in the real program under Xvfb: collapsed
// onto its field, the arrow keys drive the grid's selection and the field
// follows; F4 rewrites the reference under the caret, and the caret comes
// back where it was when the bar takes the keyboard again. Screenshots go
// to reference-row/ beside the test binary.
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

class ProgramReferenceRow : public test::ProgramFixture {
 protected:
  ProgramReferenceRow() : ProgramFixture("reference-row-") {}

  JsonValue rr_call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  // A frame per call, and a frame takes one injected batch.
  // Until every injected event has been handled, then a few frames more:
  // the last batch is handled after the frame that took it.
  void rr_settle() {
    test::wait_input_handled(client());
    for (int i = 0; i < 4; ++i) (void)client().call("ui.inspect", JsonValue::object());
  }
  void rr_key(std::string_view key, bool shift = false, bool ctrl = false) {
    JsonValue p = JsonValue::object();
    p.set("key", key);
    if (shift) p.set("shift", true);
    if (ctrl) p.set("ctrl", true);
    ASSERT_TRUE(client().call("ui.key", p).ok());
    rr_settle();
  }
  bool rr_press(std::string_view caption, std::size_t nth = 0) {
    rr_settle();
    JsonValue p = JsonValue::object();
    p.set("caption", caption);
    p.set("nth", static_cast<std::uint64_t>(nth));
    core::Result<JsonValue> rect = client().call("ui.button.rect", p);
    // A dialog just opened draws its controls a frame or two later.
    for (int turn = 0; turn < 50 && !rect.ok(); ++turn) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      rect = client().call("ui.button.rect", p);
    }
    EXPECT_TRUE(rect.ok()) << caption << ": " << (rect.ok() ? "" : rect.error());
    if (!rect.ok()) return false;
    auto num = [&](const char* k) { return rect.value().find(k)->as_number().as_f64(); };
    JsonValue click = JsonValue::object();
    click.set("x", num("x") + num("width") / 2);
    click.set("y", num("y") + num("height") / 2);
    click.set("toX", num("x") + num("width") / 2);
    click.set("toY", num("y") + num("height") / 2);
    click.set("steps", 1);
    (void)client().call("ui.drag", click);
    rr_settle();
    return true;
  }
  JsonValue rr_dialog() {
    const JsonValue r = rr_call("ui.inspect");
    const JsonValue* d = r.find("dialog");
    return d != nullptr ? *d : JsonValue();
  }
  std::string rr_value(std::string_view key) {
    const JsonValue d = rr_dialog();
    const JsonValue* values = d.is_object() ? d.find("values") : nullptr;
    const JsonValue* v = values != nullptr && values->is_object() ? values->find(key) : nullptr;
    return v != nullptr && v->is_string() ? v->as_string() : std::string();
  }
  std::string rr_collapsed_on() {
    const JsonValue d = rr_dialog();
    const JsonValue* c = d.is_object() ? d.find("collapsedOn") : nullptr;
    return c != nullptr && c->is_string() ? c->as_string() : std::string();
  }
  std::string rr_selection() {
    const JsonValue r = rr_call("document.inspect");
    const JsonValue* s = r.find("selection");
    return s != nullptr && s->is_string() ? s->as_string() : std::string();
  }
  std::vector<std::string> rr_drawn() {
    (void)rr_call("ui.drawnTexts", R"({"record":true})");
    rr_settle();
    return test::drawn_text_list(rr_call("ui.drawnTexts"));
  }
  void rr_shot(const std::string& name) {
    rr_settle();
    ASSERT_TRUE(test::save_screenshot(client(), "reference-row", name));
  }
};

bool rr_has(const std::vector<std::string>& drawn, std::string_view text) {
  return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
}

TEST_F(ProgramReferenceRow, ArrowKeysF4AndTheCaretWhileCollapsed) {
  if (!started()) return;
  (void)rr_call("selection.set", R"({"range":"B2"})");
  (void)rr_call("ui.dialog", R"({"name":"dataTable"})");
  // The first row's button collapses the dialog onto "Table range:".
  ASSERT_TRUE(rr_press("\xE2\x86\x98", 0));
  ASSERT_EQ(rr_collapsed_on(), "range");
  rr_key("Down", true);
  rr_key("Down", true);
  EXPECT_EQ(rr_selection(), "B2:B4");
  EXPECT_EQ(rr_value("range"), "B2:B4");
  const std::vector<std::string> drawn = rr_drawn();
  EXPECT_TRUE(rr_has(drawn, "Table range:"));
  EXPECT_TRUE(rr_has(drawn, "\xE2\x86\x97"));  // the bar's own button, which expands it again
  EXPECT_FALSE(rr_has(drawn, "Row input cell (optional):"));  // only the one row is drawn
  rr_shot("collapsed-extended.png");
  // The caret went to the end with the pick: F4 anchors that range.
  rr_key("F4");
  EXPECT_EQ(rr_value("range"), "$B$2:$B$4");
  // Typed text, the caret moved to its start, the dialog expanded and
  // collapsed again: the caret is back at the start, so F4 anchors A1.
  rr_key("a", false, true);
  ASSERT_TRUE(client().call("ui.text", core::json::parse(R"({"text":"A1,C3"})").value()).ok());
  rr_settle();
  EXPECT_EQ(rr_value("range"), "A1,C3");
  rr_key("Home");
  ASSERT_TRUE(rr_press("\xE2\x86\x97"));
  EXPECT_EQ(rr_collapsed_on(), "");
  ASSERT_TRUE(rr_press("\xE2\x86\x98", 0));
  ASSERT_EQ(rr_collapsed_on(), "range");
  rr_key("F4");
  EXPECT_EQ(rr_value("range"), "$A$1,C3");
  // A cell picked on the grid replaces the text; Ctrl+Right then jumps to
  // the sheet's last column and the field follows.
  (void)rr_call("ui.cell.click", R"({"cell":"D5"})");
  rr_settle();
  EXPECT_EQ(rr_value("range"), "D5");
  rr_key("Right", false, true);
  EXPECT_EQ(rr_value("range"), "XFD5");
  EXPECT_EQ(rr_selection(), "XFD5");
  const std::optional<test::CellBox> far = test::cell_box(client(), "XFD5");
  EXPECT_TRUE(far && far->visible);  // the grid went along
  rr_key("Left", true);
  EXPECT_EQ(rr_value("range"), "XFC5:XFD5");
  rr_key("F4");
  EXPECT_EQ(rr_value("range"), "$XFC$5:$XFD$5");
  rr_shot("collapsed-anchored.png");
}

}  // namespace
}  // namespace tabloom::gui
