// The real program under Xvfb, its drop-down lists used from the real
// keyboard (xdotool): the Print page's orientation list, the Save As page's
// file types and the Sort dialog's "Sort On" box each open by a click, by
// Space or by Alt+Down on the box, walk with the arrows, Home and End, take
// a row with Enter and close with Escape, which leaves the page or the
// dialog open. Screenshots are kept in the build folder (gui-drop-down-*.png).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct KeyedBox {
  float x = 0, y = 0, w = 0, h = 0;
};

class ProgramDropDownKeys : public test::ProgramFixture {
 protected:
  ProgramDropDownKeys() : ProgramFixture("program-drop-down-keys-") {}

  void SetUp() override {
    ProgramFixture::SetUp();
    if (!started()) return;
    if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
    env_ = test::x_client_environment(started_.program->xauthority(), dir_);
    ASSERT_FALSE(env_.empty());
  }
  // Real key presses, as xdotool names them ("Down", "alt+Down", "Return"),
  // one after another, each once the frames after the one before have
  // been drawn: keys that reach the window within one frame (a loaded
  // machine's frames come slowly) would be seen by the toolkit at once,
  // the highlight's move and the Enter that takes it together.
  void keys(const std::string& names) {
    std::istringstream each(names);
    for (std::string name; each >> name;) {
      ASSERT_EQ(std::system((env_ + " xdotool key " + name + " > /dev/null 2>&1").c_str()), 0) << name;
      (void)settled();
    }
  }
  // The report once `ready` holds: real keys land a few frames later.
  JsonValue report_when(const std::function<bool(const JsonValue&)>& ready) { return test::inspect_until(client(), ready); }
  void click_at(float x, float y) {
    test::control_call(client(), "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
    test::wait_input_handled(client());
  }
  static const JsonValue* item(const JsonValue& r, std::string_view id) {
    const JsonValue* view = r.find("fileView");
    const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
    if (items == nullptr || !items->is_array()) return nullptr;
    for (const JsonValue& i : items->items())
      if (i.find("id")->as_string() == id) return &i;
    return nullptr;
  }
  static std::string label(const JsonValue& r, std::string_view id) {
    const JsonValue* i = item(r, id);
    return i != nullptr ? i->find("label")->as_string() : std::string("(none)");
  }
  static std::optional<KeyedBox> rect(const JsonValue& r, std::string_view id) {
    const JsonValue* i = item(r, id);
    if (i == nullptr) return std::nullopt;
    const auto& v = i->find("rect")->items();
    auto f = [&](std::size_t k) { return static_cast<float>(v[k].as_number().as_f64()); };
    return KeyedBox{f(0), f(1), f(2), f(3)};
  }
  std::optional<KeyedBox> dialog_control(std::string_view caption) {
    const core::Result<JsonValue> r =
        client().call("ui.button.rect", core::json::parse(R"({"caption":")" + std::string(caption) + R"("})").value());
    if (!r.ok()) return std::nullopt;
    const JsonValue& v = r.value();
    auto f = [&](std::string_view k) { return static_cast<float>(v.find(k)->as_number().as_f64()); };
    return KeyedBox{f("x"), f("y"), f("width"), f("height")};
  }
  // Waits until the Print page's printer search has ended: its status line
  // then takes another height and moves the controls below it. A search
  // that outlasts the wait (a scheduler slow to answer) is not this test's
  // concern: the boxes are then read as the page shows them.
  void wait_printer_search_ended() {
    for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
      const JsonValue s = test::control_call(client(), "command", R"({"command":"ui.printSettings","params":{}})");
      const JsonValue* r = s.find("result") != nullptr ? s.find("result") : &s;
      const JsonValue* searching = r->find("discovering");
      if (searching != nullptr && !searching->as_bool()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  static bool dialog_open(const JsonValue& r) {
    const JsonValue* d = r.find("dialog");
    return d != nullptr && d->is_object();
  }

  std::string env_;
};

TEST_F(ProgramDropDownKeys, ThePrintAndSaveAsListsTakeTheRealKeysAndEscapeLeavesThePage) {
  test::control_call(client(), "command", R"({"command":"ui.backstage","params":{"page":"print"}})");
  wait_printer_search_ended();
  (void)settled();
  JsonValue r = report_when([](const JsonValue& x) { return item(x, "combo:printOrientation") != nullptr; });
  const std::optional<KeyedBox> box = rect(r, "combo:printOrientation");
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(label(r, "combo:printOrientation"), "Portrait Orientation");
  // A click opens the list; Down and Enter take Landscape and send it to the sheet.
  click_at(box->x + box->w / 2, box->y + box->h / 2);
  r = report_when([](const JsonValue& x) { return item(x, "entry:printOrientation:1") != nullptr; });
  ASSERT_NE(item(r, "entry:printOrientation:1"), nullptr) << "the click did not open the list";
  keys("Down");
  (void)settled();
  (void)test::kept_screenshot(client(), "gui-drop-down-print-orientation.png");
  keys("Return");
  r = report_when([](const JsonValue& x) { return label(x, "combo:printOrientation") == "Landscape Orientation"; });
  EXPECT_EQ(label(r, "combo:printOrientation"), "Landscape Orientation");
  EXPECT_EQ(item(r, "entry:printOrientation:1"), nullptr) << "Enter left the list open";
  EXPECT_TRUE(r.find("backstage")->is_string()) << "Enter closed the File view";
  // The box kept the keyboard: Space opens it again, Up and Enter take Portrait.
  keys("space");
  r = report_when([](const JsonValue& x) { return item(x, "entry:printOrientation:0") != nullptr; });
  ASSERT_NE(item(r, "entry:printOrientation:0"), nullptr) << "Space did not open the focused box";
  keys("Up Return");
  r = report_when([](const JsonValue& x) { return label(x, "combo:printOrientation") == "Portrait Orientation"; });
  EXPECT_EQ(label(r, "combo:printOrientation"), "Portrait Orientation");
  // Alt+Down opens it; Escape closes only the list.
  keys("alt+Down");
  r = report_when([](const JsonValue& x) { return item(x, "entry:printOrientation:0") != nullptr; });
  ASSERT_NE(item(r, "entry:printOrientation:0"), nullptr) << "Alt+Down did not open the focused box";
  keys("Down Escape");
  r = report_when([](const JsonValue& x) { return item(x, "entry:printOrientation:0") == nullptr; });
  EXPECT_EQ(item(r, "entry:printOrientation:0"), nullptr) << "Escape left the list open";
  EXPECT_TRUE(r.find("backstage")->is_string()) << "Escape in the list closed the File view";
  EXPECT_EQ(label(r, "combo:printOrientation"), "Portrait Orientation") << "Escape took the highlighted row";

  // The Save As page's file types: End takes the last, Home the first.
  test::control_call(client(), "command", R"({"command":"ui.backstage","params":{"page":"saveAs"}})");
  r = report_when([](const JsonValue& x) { return item(x, "combo:saveAsType") != nullptr; });
  const std::string first = label(r, "combo:saveAsType");
  const std::optional<KeyedBox> types = rect(r, "combo:saveAsType");
  ASSERT_TRUE(types.has_value());
  click_at(types->x + types->w / 2, types->y + types->h / 2);
  r = report_when([](const JsonValue& x) { return item(x, "entry:saveAsType:csv") != nullptr; });
  ASSERT_NE(item(r, "entry:saveAsType:csv"), nullptr) << "the click did not open the list";
  keys("End");
  (void)settled();
  (void)test::kept_screenshot(client(), "gui-drop-down-save-as-types.png");
  keys("Return");
  r = report_when([&](const JsonValue& x) { return label(x, "combo:saveAsType") != first; });
  const std::string last = label(r, "combo:saveAsType");
  EXPECT_EQ(last, "PDF (*.pdf)");
  EXPECT_EQ(item(r, "entry:saveAsType:csv"), nullptr) << "Enter left the list open";
  keys("alt+Down");
  r = report_when([](const JsonValue& x) { return item(x, "entry:saveAsType:csv") != nullptr; });
  ASSERT_NE(item(r, "entry:saveAsType:csv"), nullptr);
  keys("Home Down Return");
  r = report_when([&](const JsonValue& x) { return label(x, "combo:saveAsType") != last; });
  EXPECT_EQ(label(r, "combo:saveAsType"), "CSV UTF-8 (Comma delimited) (*.csv)");
  EXPECT_TRUE(r.find("backstage")->is_string());
}

TEST_F(ProgramDropDownKeys, TheSortDialogsListTakesTheRealKeysAndEscapeLeavesTheDialog) {
  test::control_call(client(), "command", R"({"command":"range.setValues","params":{"range":"A1:A3","values":[["x"],["b"],["a"]]}})");
  test::control_call(client(), "command", R"({"command":"selection.set","params":{"range":"A1:A3"}})");
  test::control_call(client(), "ui.dialog", R"({"name":"sort"})");
  JsonValue r = dialog_settled();
  ASSERT_TRUE(dialog_open(r));
  std::optional<KeyedBox> box = dialog_control("Cell Values");
  ASSERT_TRUE(box.has_value());
  click_at(box->x + box->w / 2, box->y + box->h / 2);
  (void)settled();
  ASSERT_TRUE(dialog_control("Font Color").has_value()) << "the click did not open the list";
  keys("Down Down");
  (void)settled();
  (void)test::kept_screenshot(client(), "gui-drop-down-sort-on.png");
  keys("Return");
  r = settled();
  for (int i = 0; i < 100 && dialog_control("Cell Color").has_value(); ++i) r = settled();
  EXPECT_FALSE(dialog_control("Cell Color").has_value()) << "Enter left the list open";
  box = dialog_control("Font Color");
  EXPECT_TRUE(box.has_value()) << "the box does not show the row Enter took";
  ASSERT_TRUE(dialog_open(r)) << "the list's Enter confirmed the dialog";
  // Alt+Down opens the box again; Escape closes only the list.
  keys("alt+Down");
  r = settled();
  for (int i = 0; i < 100 && !dialog_control("Cell Color").has_value(); ++i) r = settled();
  ASSERT_TRUE(dialog_control("Cell Color").has_value()) << "Alt+Down did not open the box";
  keys("Escape");
  r = settled();
  for (int i = 0; i < 100 && dialog_control("Cell Color").has_value(); ++i) r = settled();
  EXPECT_FALSE(dialog_control("Cell Color").has_value()) << "Escape left the list open";
  EXPECT_TRUE(dialog_open(r)) << "Escape in the list closed the dialog";
  (void)test::kept_screenshot(client(), "gui-drop-down-sort-chosen.png");
  // Escape with no list open is the dialog's, which closes without sorting.
  keys("Escape");
  r = report_when([](const JsonValue& x) { return !dialog_open(x); });
  EXPECT_FALSE(dialog_open(r));
  const JsonValue a1 = test::control_call(client(), "cell.get", R"({"cell":"A1"})");
  EXPECT_EQ(a1.find("text")->as_string(), "x");
}

}  // namespace
}  // namespace tabloom::gui
