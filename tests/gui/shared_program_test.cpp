// The program shared by the cases of a suite: what tells a case's leftovers
// apart, the reset that closes and sets back what a case opened, and the
// failure that names a case whose change the reset cannot undo.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string_view>
#include <string>

#include "core/json.h"
#include "shared_program.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// A report of a program at rest, as far as `resting_state` reads it, with
// one member replaced.
JsonValue report_with(const std::string& member, const std::string& value) {
  // A null or absent member reads as "none" in `resting_state`, so the empty "bottom" object
  // counts as no sheet tab menu.
  JsonValue r = core::json::parse(R"({"dialog":null,"message":null,"backstage":null,
      "ribbon":{"openMenu":null,"tab":"Home"},"popup":{"open":null},"bottom":{},"formulaBarRow":{"nameBoxList":null},
      "pane":null,"editor":null,"textBox":null,"mode":"Ready","nameBox":"A1","scroll":[0,0],"selectedChart":null,
      "ui":{"language":"en","interfaceScale":100,"dark":false},"window":[1600,1000],"windowMaximized":false,
      "documents":[{"dirty":false,"title":"Book1"}],"activeDocument":0})")
                    .value();
  // The whole top-level member is replaced, not merged: a value for "ribbon" must repeat
  // "tab":"Home", or the ribbon tab would show as a second change. The value is parsed as JSON, so
  // a string needs its own quotes.
  if (!member.empty()) r.set(member, core::json::parse(value).value());
  return r;
}

TEST(SharedProgramState, EachLeftoverIsToldByItsPartAndWhatItWasAndIs) {
  const std::map<std::string, std::string> at_rest = test::resting_state(report_with("", ""));
  struct Case {
    const char* member;
    const char* value;
    const char* told;
  };
  const Case cases[] = {
      {"dialog", R"({"name":"sort"})", R"(dialog: was none, now "sort")"},
      {"message", R"({"title":"Notice"})", R"(message: was none, now "Notice")"},
      {"backstage", R"("print")", R"(File view: was none, now "print")"},
      {"ribbon", R"({"openMenu":"picker:home.borders","tab":"Home"})", R"(ribbon menu: was none, now "picker:home.borders")"},
      {"bottom", R"({"menuFrame":[1,2,3,4]})", "sheet tab menu: was none, now [1,2,3,4]"},
      {"editor", R"({"cell":"B2"})", R"(cell editor: was none, now "B2")"},
      {"nameBox", R"("C3")", R"(selection: was "A1", now "C3")"},
      {"window", "[800,500]", "window: was [1600,1000], now [800,500]"},
      {"documents", R"([{"dirty":true,"title":"Book1"}])", "workbooks: was "},
  };
  for (const Case& c : cases) {
    const std::string told = test::resting_changes(at_rest, test::resting_state(report_with(c.member, c.value)));
    EXPECT_NE(told.find(c.told), std::string::npos) << c.member << ": " << told;
    // `resting_changes` joins parts with "; ", so a semicolon means that more than one part
    // differs. This holds as long as no value in the table contains one.
    EXPECT_EQ(told.find(';'), std::string::npos) << c.member << " changed one part only: " << told;
  }
  EXPECT_EQ(test::resting_changes(at_rest, test::resting_state(report_with("", ""))), "");
  // A language and a size told as the settings they are.
  const std::string settings = test::resting_changes(
      at_rest, test::resting_state(report_with("ui", R"({"language":"de","interfaceScale":200,"dark":false})")));
  // The settings are compared and printed as one JSON object, so changing the language and the
  // scale still gives a single "settings" part. Looking for fragments keeps the check free of the
  // order of its members.
  EXPECT_NE(settings.find("settings: was "), std::string::npos) << settings;
  EXPECT_NE(settings.find(R"("language":"de")"), std::string::npos) << settings;
}

// Passing itself as the template argument gives this suite its own static slot for the kept
// program.
class SharedProgramHarness : public test::SharedProgramFixture<SharedProgramHarness> {
 protected:
  SharedProgramHarness() : SharedProgramFixture("shared-program-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  // Static because GoogleTest builds a new fixture object for each case; an ordinary member would
  // start at zero every time.
  static int cases_run_;  // the cases of the suite that ran to their end
};
int SharedProgramHarness::cases_run_ = 0;

TEST_F(SharedProgramHarness, WhatACaseOpensAndSetsIsPutBackAndTheProgramKept) {
  // `client()` dereferences the kept program, which is gone when `SetUp` skipped or failed.
  if (!started()) return;
  call("ui.resize", R"({"width":900,"height":700})");
  call("command", R"({"command":"app.language.set","params":{"language":"de"}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  call("command", R"({"command":"view.theme","params":{"mode":"dark"}})");
  call("selection.set", R"({"range":"C3"})");
  (void)settled();
  // The wheel over a cell in sight, once the window has its new size.
  const std::optional<test::CellBox> d4 = test::cell_box(client(), "D4");
  ASSERT_TRUE(d4.has_value() && d4->visible);
  // The wheel is sent to the middle of the cell: a box at x 100 with width 64 gives 132.
  call("ui.wheel", R"({"x":)" + std::to_string(d4->x + d4->w / 2) + R"(,"y":)" + std::to_string(d4->y + d4->h / 2) +
                       R"(,"dy":-960})");
  EXPECT_GT(settled().find("scroll")->items()[1].as_number().as_f64(), 0) << "the wheel did not scroll the sheet";
  call("ui.ribbon", R"({"tab":"Data"})");
  call("ui.dialog", R"({"name":"sort"})");
  const JsonValue open = settled();
  ASSERT_TRUE(open.find("dialog")->is_object()) << "the dialog did not open";
  // An empty result means every part equals the state recorded before the suite's first case. The
  // call can be repeated within a case, and `TearDown` makes it once more.
  EXPECT_EQ(left_over(), "");
  const JsonValue back = call("ui.inspect");
  EXPECT_TRUE(back.find("dialog")->is_null());
  // These literal values check the resting state itself, which `left_over` only compares with what
  // was recorded.
  EXPECT_EQ(back.find("nameBox")->as_string(), "A1");
  EXPECT_EQ(back.find("ui")->find("language")->as_string(), "en");
  // The File view and a grid menu are closed too.
  call("command", R"({"command":"ui.backstage","params":{"page":"print"}})");
  EXPECT_FALSE(settled().find("backstage")->is_null()) << "the File view did not open";
  const std::optional<test::CellBox> b2 = test::cell_box(client(), "B2");
  ASSERT_TRUE(b2.has_value());
  EXPECT_EQ(left_over(), "");
  call("ui.click", R"({"x":)" + std::to_string(b2->x + 5) + R"(,"y":)" + std::to_string(b2->y + 5) +
                       R"(,"button":"right"})");
  // Looks at "open" itself, and treats a missing member like null. It serves both as the condition
  // to wait for and as the check on the report that comes back.
  const auto menu_open = [](const JsonValue& r) {
    const JsonValue* open = test::report_member(r, {"popup", "open"});
    return open != nullptr && !open->is_null();
  };
  EXPECT_TRUE(menu_open(test::inspect_until(client(), menu_open))) << "the cell's menu did not open";
  EXPECT_EQ(left_over(), "");
  ++cases_run_;
}

TEST_F(SharedProgramHarness, ACaseAfterAnotherHasTheSameProgramAtRest) {
  if (!started()) return;
  // When this case runs alone or first, no earlier case has been served, so sharing is checked
  // only after another body reached its end.
  if (cases_run_ > 0) {
    EXPECT_GT(cases_served(), 0) << "the case before this one had a program of its own";
  }
  const JsonValue report = settled();
  EXPECT_TRUE(report.find("dialog")->is_null());
  EXPECT_TRUE(report.find("backstage")->is_null());
  EXPECT_FALSE(report.find("documents")->items()[0].find("dirty")->as_bool());
  EXPECT_EQ(report.find("ui")->find("language")->as_string(), "en");
  ++cases_run_;
}

// The reset has no step for the "workbooks" part, so an edited cell outlasts its rounds, and
// `left_over` polls for its full 5000 ms before it returns the difference.
TEST_F(SharedProgramHarness, AChangeTheResetCannotUndoIsToldWithTheCaseThatMadeIt) {
  if (!started()) return;
  call("engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"kept"}})");
  const std::string changes = left_over();
  EXPECT_NE(changes.find("workbooks: was "), std::string::npos) << changes;
  // The message is built here directly, since letting `TearDown` find the change would fail this
  // case. Once the program is ended, `TearDown` finds none kept and returns early.
  const std::string told = left_over_message(test::current_case_name(), changes);
  EXPECT_NE(told.find("SharedProgramHarness.AChangeTheResetCannotUndoIsToldWithTheCaseThatMadeIt left the shared "
                      "program changed"),
            std::string::npos)
      << told;
  // This case's change stays: the next case gets a program of its own.
  end_program();
}

}  // namespace
}  // namespace tabloom::gui
