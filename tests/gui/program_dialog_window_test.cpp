// The dialog window in the real program under Xvfb: its width is in points,
// so it grows with the interface size, and what its body draws stays inside
// it at 100% and 200%.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "dialog_fit.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramDialogWindow : public test::ProgramFixture {
 protected:
  ProgramDialogWindow() : ProgramFixture("dialog-window-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  static std::string dialog_name(const JsonValue& report) {
    const JsonValue* d = report.find("dialog");
    return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
  }
  // The dialog once drawn and settled (two reports of the same window).
  JsonValue open(std::string_view kind, std::string_view params = "{}") {
    JsonValue p = core::json::parse(params).value();
    p.set("name", std::string(kind));
    (void)call("ui.dialog", core::json::to_string(p));
    (void)test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == kind; });
    test::wait_frames(client(), 3);
    return call("ui.inspect");
  }
  static double window(const JsonValue& report, const char* member) {
    return report.find("dialog")->find("window")->find(member)->as_number().as_f64();
  }
  void interface_scale(int percent) {
    (void)call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    test::wait_frames(client(), 3);
  }
};

TEST_F(ProgramDialogWindow, TheWindowIsItsPointsWideAtTheInterfaceSizeAndNothingIsCut) {
  if (!started()) return;
  struct Case {
    const char* kind;
    double points;
  };
  const Case cases[] = {{"start", 380}, {"defineName", 380}, {"nameManager", 520}, {"formatCells", 560}};
  for (const int percent : {100, 200}) {
    interface_scale(percent);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(percent) + "%");
      const JsonValue report = open(c.kind);
      ASSERT_EQ(dialog_name(report), c.kind);
      EXPECT_NEAR(window(report, "width"), c.points * percent / 100.0, 1.0);
      EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
      (void)test::save_screenshot(client(), "dialog-window",
                                  std::string(c.kind) + "-" + std::to_string(percent) + ".png");
      (void)call("ui.dialog.cancel");
      (void)test::inspect_until(client(), [](const JsonValue& r) { return dialog_name(r).empty(); });
    }
  }
}

TEST_F(ProgramDialogWindow, InsertPictureIsAtLeast240PointsHigh) {
  if (!started()) return;
  for (const int percent : {100, 200}) {
    SCOPED_TRACE(percent);
    interface_scale(percent);
    // Over cells the body has no note, so it is shorter than 240 points.
    const JsonValue report = open("insertPicture", R"({"placement":"overCells"})");
    ASSERT_EQ(dialog_name(report), "insertPicture");
    EXPECT_NEAR(window(report, "width"), 380.0 * percent / 100.0, 1.0);
    EXPECT_NEAR(window(report, "height"), 240.0 * percent / 100.0, 1.0);
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    (void)call("ui.dialog.cancel");
    (void)test::inspect_until(client(), [](const JsonValue& r) { return dialog_name(r).empty(); });
  }
}

}  // namespace
}  // namespace tabloom::gui
