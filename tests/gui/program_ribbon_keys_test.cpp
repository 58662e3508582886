// The ribbon's lists under the keyboard in the real program under Xvfb:
// the arrows and Enter in a filter list, as a person types them.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramRibbonKeys : public test::ProgramFixture {
 protected:
  ProgramRibbonKeys() : ProgramFixture("ribbon-keys-") {}
};

// The keyboard in a filter list (the font size's): the arrows move the
// highlighted row from the current size, Enter takes it, and a size the
// list does not hold is taken as typed.
TEST_F(ProgramRibbonKeys, TheFontSizeListFollowsTheArrowsAndEnter) {
  if (!started()) return;
  (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Home"})");
  const auto last_command = [&] {
    const JsonValue j = test::control_call(client(), "engine.journal");
    if (j.items().empty()) return std::string();
    const JsonValue& e = j.items().back();
    return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
  };
  const auto keys = [&](std::initializer_list<const char*> names) {
    for (const char* k : names) {
      JsonValue p = JsonValue::object();
      p.set("key", std::string(k));
      (void)client().call("ui.key", p);
      test::wait_input_handled(client());
    }
  };
  const auto open_sizes = [&] {
    (void)test::control_call(client(), "ui.ribbon", R"({"click":"picker:home.fontSize"})");
    test::wait_frames(client(), 3);
  };
  struct Turn {
    std::initializer_list<const char*> keys;
    const char* typed;
    const char* sent;
  };
  // From 11: two rows down is 14; from 14 one up is 12; from 12 up past the
  // top wraps to 72; 13, which the list lacks, goes as typed.
  const Turn turns[] = {{{"Down", "Down", "Enter"}, "", R"(home.fontSize {"size":14.0})"},
                        {{"Up", "Enter"}, "", R"(home.fontSize {"size":12.0})"},
                        {{"Up", "Up", "Up", "Up", "Up", "Enter"}, "", R"(home.fontSize {"size":72.0})"},
                        {{"Enter"}, "13", R"(home.fontSize {"size":13.0})"}};
  for (const Turn& t : turns) {
    open_sizes();
    if (*t.typed != '\0') {
      JsonValue p = JsonValue::object();
      p.set("text", std::string(t.typed));
      (void)client().call("ui.text", p);
      test::wait_input_handled(client());
    }
    keys(t.keys);
    test::wait_frames(client(), 2);
    EXPECT_EQ(last_command(), t.sent);
  }
}

// A list stays open while the window builds its fonts again for a family
// the workbook starts to use (frames that draw nothing), and while it sits
// idle: it closes only when the user closes it, and its keys still work.
TEST_F(ProgramRibbonKeys, AnOpenListStaysOpenWhileTheFontsAreBuiltAgainOrTheWindowIdles) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  (void)test::control_call(c, "ui.ribbon", R"({"tab":"Home"})");
  const auto open_menu = [&] {
    const JsonValue r = test::control_call(c, "ui.inspect");
    const JsonValue* m = r.find("ribbon")->find("openMenu");
    return m != nullptr && m->is_string() ? m->as_string() : std::string();
  };
  (void)test::control_call(c, "ui.ribbon", R"({"click":"picker:home.fontSize"})");
  test::wait_frames(c, 3);
  ASSERT_EQ(open_menu(), "ribbon_combo_size");
  // D9 in a family the workbook did not use: the fonts are built again.
  (void)test::control_call(c, "command", R"({"command":"home.fontName","params":{"range":"D9","name":"DejaVu Serif"}})");
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // long enough for the idle timer
    test::wait_frames(c, 2);
    EXPECT_EQ(open_menu(), "ribbon_combo_size") << "after " << (i + 1) * 1200 << " ms";
  }
  JsonValue p = JsonValue::object();
  p.set("key", std::string("Down"));
  (void)c.call("ui.key", p);
  test::wait_input_handled(c);
  p.set("key", std::string("Enter"));
  (void)c.call("ui.key", p);
  test::wait_input_handled(c);
  test::wait_frames(c, 2);
  const JsonValue j = test::control_call(c, "engine.journal");
  ASSERT_FALSE(j.items().empty());
  const JsonValue& e = j.items().back();
  EXPECT_EQ(e.find("command")->as_string() + " " + core::json::to_string(*e.find("params")),
            R"(home.fontSize {"size":12.0})");
  EXPECT_EQ(open_menu(), "");
}

}  // namespace
}  // namespace tabloom::gui
