// The ribbon's lists under the keyboard in the real program under Xvfb:
// the arrows and Enter in a filter list, as a person types them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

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

}  // namespace
}  // namespace tabloom::gui
