// The dialog window in the real program under Xvfb: its width is in points,
// so it grows with the interface size, and what its body draws stays inside
// it at 100% and 200%.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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
    const char* params = "{}";
  };
  // With the dialogs whose fields stand beside their labels, which grow with the interface size too.
  const Case cases[] = {{"start", 380},
                        {"defineName", 380},
                        {"nameManager", 520},
                        {"formatCells", 560},
                        {"find", 380, R"({"replace":true,"what":"total","with":"sum"})"},
                        {"goTo", 380},
                        {"insertFunction", 520},
                        {"localQueries", 600},
                        {"analysisToolPak", 420, R"({"tool":"descriptive"})"},
                        {"macros", 700}};
  for (const int percent : {100, 200}) {
    interface_scale(percent);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(percent) + "%");
      const JsonValue report = open(c.kind, c.params);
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

// A German title longer than the collapsed reference bar's width in points:
// the window widens so that the whole title and the close button fit; and a
// dialog taller than the program's window keeps its title bar inside it.
TEST_F(ProgramDialogWindow, TheWindowHoldsItsWholeTitleInsideTheProgramsWindow) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1440,"height":900})");
  (void)call("command", R"({"command":"app.language.set","params":{"language":"de"}})");
  (void)call("ui.drawnTexts", R"({"record":true})");
  const std::string title = "Bearbeiten von Bereichen zulassen";  // Allow Edit Ranges
  // The title as the last frames drew it: whether it was drawn in the
  // window, and how far it ran past its bar.
  const auto title_overrun = [&]() -> std::optional<double> {
    std::optional<double> out;
    const JsonValue drawn = call("ui.drawnTexts");
    const JsonValue* texts = drawn.find("texts");
    if (texts == nullptr || !texts->is_array()) return out;
    for (const JsonValue& t : texts->items()) {
      if (t.find("screen")->as_string() != "Dialog: allowEditRanges" || t.find("text")->as_string() != title) continue;
      const JsonValue* overrun = t.find("overrun");
      out = std::max(out.value_or(0.0), overrun != nullptr && overrun->is_number() ? overrun->as_number().as_f64() : 0.0);
    }
    return out;
  };
  const auto inside_the_program = [&](const JsonValue& report) {
    EXPECT_GE(window(report, "x"), 0.0);
    EXPECT_GE(window(report, "y"), 0.0);
    EXPECT_LE(window(report, "x") + window(report, "width"), 1440.0);
    EXPECT_LE(window(report, "y") + window(report, "height"), 900.0);
  };
  for (const int percent : {100, 200}) {
    SCOPED_TRACE(percent);
    interface_scale(percent);
    (void)call("ui.drawnTexts");  // what came before
    const JsonValue report = open("allowEditRanges");
    ASSERT_EQ(dialog_name(report), "allowEditRanges");
    EXPECT_EQ(title_overrun(), std::optional<double>(0.0));
    // At 200% the body is taller than the program's window: the window
    // stands inside it and its body scrolls.
    inside_the_program(report);
    (void)test::save_screenshot(client(), "dialog-window", "title-de-" + std::to_string(percent) + ".png");
    // Collapsed onto its reference, the bar is 300 points wide: less than the title needs.
    ASSERT_TRUE(test::press_dialog_control(client(), "\xE2\x86\x98"));
    (void)test::inspect_until(client(), [](const JsonValue& r) {
      const JsonValue* d = r.find("dialog");
      const JsonValue* on = d != nullptr && d->is_object() ? d->find("collapsedOn") : nullptr;
      return on != nullptr && on->is_string() && !on->as_string().empty();
    });
    test::wait_frames(client(), 3);
    (void)call("ui.drawnTexts");
    test::wait_frames(client(), 2);
    EXPECT_EQ(title_overrun(), std::optional<double>(0.0));
    const JsonValue collapsed = call("ui.inspect");
    EXPECT_GT(window(collapsed, "width"), 300.0 * percent / 100.0 + 1.0);
    inside_the_program(collapsed);
    (void)test::save_screenshot(client(), "dialog-window", "title-collapsed-de-" + std::to_string(percent) + ".png");
    (void)call("ui.dialog.cancel");
    (void)test::inspect_until(client(), [](const JsonValue& r) { return dialog_name(r).empty(); });
  }
  (void)call("ui.drawnTexts", R"({"record":false})");
  (void)call("command", R"({"command":"app.language.english"})");
}

}  // namespace
}  // namespace tabloom::gui
