// The ribbon in a window too narrow for its groups, in the real program
// under Xvfb: at 1440 by 900 in German at 100% and in English at 200%
// every group of every tab is drawn inside the window with no label run
// past its box and nothing to scroll, the tab strip inside it too; a
// collapsed group's button opens a panel holding the group's controls,
// and a click on one of them changes the workbook; at 1920 wide no group
// is collapsed. Pictures are kept as gui-ribbon-fit-*.png in the build
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct FitBox {
  double x = 0, y = 0, w = 0, h = 0;
};
FitBox fit_box(const JsonValue& rect) {
  const auto& a = rect.items();
  return FitBox{a[0].as_number().as_f64(), a[1].as_number().as_f64(), a[2].as_number().as_f64(),
                a[3].as_number().as_f64()};
}

JsonValue fit_settled(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  return test::control_call(client, "ui.inspect");
}

const JsonValue& fit_ribbon(const JsonValue& report) { return *report.find("ribbon"); }

// The control of the ribbon's body or its drop-downs (not the title bar's).
std::optional<FitBox> fit_control(const JsonValue& report, std::string_view action) {
  const double below = fit_box(*fit_ribbon(report).find("panel")).y;
  for (const JsonValue& c : fit_ribbon(report).find("controls")->items()) {
    const FitBox b = fit_box(*c.find("rect"));
    if (c.find("action")->as_string() == action && b.y >= below) return b;
  }
  return std::nullopt;
}

std::string fit_of(const JsonValue& report, std::string_view group) {
  for (const JsonValue& g : fit_ribbon(report).find("groups")->items()) {
    if (g.find("name")->as_string() == group) return g.find("fit")->as_string();
  }
  return {};
}

void fit_click(mcp::ControlClient& client, const FitBox& b) {
  test::control_call(client, "ui.click",
                     R"({"x":)" + std::to_string(b.x + b.w / 2) + R"(,"y":)" + std::to_string(b.y + b.h / 2) + "}");
}

// The actions of a group's buttons, toggles, splits and menus as the layout
// lists them (custom controls record what they draw under names of their own).
std::vector<std::string> group_actions(std::string_view tab, std::string_view name) {
  std::vector<std::string> out;
  for (const RibbonGroup& g : ribbon_groups(tab)) {
    if (g.name != name) continue;
    for (const RibbonColumn& c : g.columns) {
      for (const auto& row : c.rows) {
        for (const RibbonRow* r : row) {
          if (r->kind == RibbonKind::Button || r->kind == RibbonKind::Toggle || r->kind == RibbonKind::Split ||
              r->kind == RibbonKind::Menu) {
            out.emplace_back(r->action);
          }
        }
      }
    }
  }
  return out;
}

class ProgramRibbonFit : public test::ProgramFixture {
 protected:
  ProgramRibbonFit() : ProgramFixture("program-ribbon-fit-") {}
  void SetUp() override {
    ProgramFixture::SetUp();
    if (!started()) return;
    (void)test::control_call(client(), "ui.message.dismiss");
  }
  void size(int width, int height, std::string_view language, int percent) {
    test::control_call(client(), "ui.resize",
                       R"({"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) + "}");
    test::control_call(client(), "command",
                       R"({"command":"app.language.set","params":{"language":")" + std::string(language) + R"("}})");
    test::control_call(client(), "command",
                       R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
  }
  void tab(std::string_view caption) {
    test::control_call(client(), "ui.ribbon", R"({"tab":")" + std::string(caption) + R"("})");
  }
};

struct FitCase {
  const char* language;
  int percent;
};

class ProgramRibbonFitAt : public ProgramRibbonFit, public ::testing::WithParamInterface<FitCase> {};

std::string fit_case_name(const ::testing::TestParamInfo<FitCase>& info) {
  return std::string(info.param.language) + std::to_string(info.param.percent);
}

TEST_P(ProgramRibbonFitAt, EveryGroupOfEveryTabIsDrawnInsideTheWindow) {
  mcp::ControlClient& c = client();
  const FitCase at = GetParam();
  size(1440, 900, at.language, at.percent);
  JsonValue report = test::inspect_until(c, [](const JsonValue& r) {
    return r.find("window")->items()[0].as_number().as_f64() == 1440;
  });
  std::set<std::string> fits_seen;
  for (std::string_view caption : fixed_ribbon_tabs()) {
    tab(caption);
    (void)fit_settled(c);
    test::control_call(c, "ui.drawnTexts", R"({"record":true})");
    report = fit_settled(c);
    const JsonValue texts = test::control_call(c, "ui.drawnTexts");
    const JsonValue& ribbon = fit_ribbon(report);
    ASSERT_EQ(ribbon.find("body")->as_string(), caption);
    const double window = report.find("window")->items()[0].as_number().as_f64();
    const FitBox panel = fit_box(*ribbon.find("panel"));
    // Nothing to scroll: the groups are narrowed instead, to the body's width.
    EXPECT_LE(ribbon.find("contentWidth")->as_number().as_f64(), ribbon.find("bodyWidth")->as_number().as_f64() + 0.5)
        << caption;
    // Each group of the layout is drawn, inside the window's body.
    const std::vector<RibbonGroup>& layout = ribbon_groups(caption);
    const auto& groups = ribbon.find("groups")->items();
    ASSERT_EQ(groups.size(), layout.size()) << caption;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const std::string name = groups[i].find("name")->as_string();
      const std::string fit = groups[i].find("fit")->as_string();
      EXPECT_EQ(name, layout[i].name) << caption;
      fits_seen.insert(fit);
      const FitBox g = fit_box(*groups[i].find("rect"));
      EXPECT_GE(g.x, panel.x + 10) << caption << " " << name;
      EXPECT_LE(g.x + g.w, window - 10) << caption << " " << name << " (" << fit << ")";
      // A group drawn in the body shows every control of its own.
      if (fit == "collapsed" || fit == "overflow") {
        const std::string opener = fit == "collapsed" ? "ribbonGroup:" + std::string(caption) + "/" + name
                                                      : "ribbonGroup:" + std::string(caption) + "/";
        EXPECT_TRUE(fit_control(report, opener).has_value()) << caption << " " << name;
        continue;
      }
      for (const std::string& action : group_actions(caption, name)) {
        const std::optional<FitBox> b = fit_control(report, action);
        ASSERT_TRUE(b.has_value()) << caption << " " << name << " " << action;
        EXPECT_GE(b->x, g.x - 0.5) << caption << " " << action;
        EXPECT_LE(b->x + b->w, g.x + g.w + 0.5) << caption << " " << action;
      }
    }
    // The tabs shown lie inside the window too.
    for (const JsonValue& t : ribbon.find("tabs")->items()) {
      const FitBox b = fit_box(*t.find("rect"));
      EXPECT_LE(b.x + b.w, window) << t.find("caption")->as_string();
    }
    // No label of the ribbon runs past its box.
    for (const JsonValue& t : texts.find("texts")->items()) {
      const JsonValue* overrun = t.find("overrun");
      if (t.find("screen")->as_string() != "Ribbon" || overrun == nullptr) continue;
      EXPECT_LE(overrun->as_number().as_f64(), 1.0) << caption << ": " << t.find("text")->as_string();
    }
    if (caption == "Home" || caption == "Insert") {
      std::string name = std::string("gui-ribbon-fit-") + at.language + "-" + std::to_string(at.percent) + "-" +
                         std::string(caption) + ".png";
      JsonValue p = JsonValue::object();
      p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
      test::control_call(c, "ui.screenshot", core::json::to_string(p));
    }
  }
  // The window is narrow enough for some group to be narrowed.
  EXPECT_GT(fits_seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramRibbonFitAt, ::testing::Values(FitCase{"de", 100}, FitCase{"en", 200}),
                         fit_case_name);

// At 200% the Home tab's Font group is one button; a click opens its panel
// with every control of the group, Bold there makes the active cell bold
// and the panel closes after it.
TEST_F(ProgramRibbonFit, ACollapsedGroupOpensItsControlsInAPanel) {
  mcp::ControlClient& c = client();
  size(1440, 900, "en", 200);
  tab("Home");
  JsonValue report = fit_settled(c);
  ASSERT_EQ(fit_of(report, "Font"), "collapsed");
  const std::optional<FitBox> opener = fit_control(report, "ribbonGroup:Home/Font");
  ASSERT_TRUE(opener.has_value());
  // None of the group's controls is drawn before the panel opens.
  EXPECT_FALSE(fit_control(report, "home.bold").has_value());
  fit_click(c, *opener);
  report = fit_settled(c);
  report = fit_settled(c);
  const JsonValue* open = fit_ribbon(report).find("openMenu");
  ASSERT_TRUE(open != nullptr && open->is_string());
  EXPECT_EQ(open->as_string(), "ribbon_group_ribbonGroup:Home/Font");
  const std::vector<std::string> actions = group_actions("Home", "Font");
  ASSERT_GT(actions.size(), 5u);
  for (const std::string& action : actions) {
    const std::optional<FitBox> b = fit_control(report, action);
    ASSERT_TRUE(b.has_value()) << action;
    // Below the button, in the panel.
    EXPECT_GE(b->y, opener->y + opener->h - 1) << action;
  }
  {
    JsonValue p = JsonValue::object();
    p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / "gui-ribbon-fit-panel-en-200.png").string());
    test::control_call(c, "ui.screenshot", core::json::to_string(p));
  }
  const std::optional<FitBox> bold = fit_control(report, "home.bold");
  ASSERT_TRUE(bold.has_value());
  fit_click(c, *bold);
  report = fit_settled(c);
  const JsonValue a1 = test::control_call(c, "cell.get", R"({"cell":"A1"})");
  EXPECT_TRUE(a1.find("style")->find("font")->find("bold")->as_bool());
  report = fit_settled(c);
  EXPECT_FALSE(fit_control(report, "home.bold").has_value()) << "the panel stayed open";
  // Its keytip still runs a control of the collapsed group: Alt, H, 1 is Bold.
  test::control_call(c, "ui.key", R"({"key":"AltLeft"})");
  for (const char* key : {"H", "1"}) test::control_call(c, "ui.key", std::string(R"({"key":")") + key + R"("})");
  (void)fit_settled(c);
  const JsonValue again = test::control_call(c, "cell.get", R"({"cell":"A1"})");
  EXPECT_FALSE(again.find("style")->find("font")->find("bold")->as_bool());
}

// A window 1920 wide has room for every group of every tab as laid out, in
// English and in German.
TEST_F(ProgramRibbonFit, AWideWindowCollapsesNoGroup) {
  mcp::ControlClient& c = client();
  for (const char* language : {"en", "de"}) {
    size(1920, 1000, language, 100);
    (void)test::inspect_until(c, [](const JsonValue& r) {
      return r.find("window")->items()[0].as_number().as_f64() == 1920;
    });
    for (std::string_view caption : fixed_ribbon_tabs()) {
      tab(caption);
      const JsonValue report = fit_settled(c);
      ASSERT_EQ(fit_ribbon(report).find("body")->as_string(), caption);
      for (const JsonValue& g : fit_ribbon(report).find("groups")->items()) {
        const std::string fit = g.find("fit")->as_string();
        EXPECT_NE(fit, "collapsed") << language << " " << caption << " " << g.find("name")->as_string();
        EXPECT_NE(fit, "overflow") << language << " " << caption << " " << g.find("name")->as_string();
        if (std::string_view(language) == "en") {
          EXPECT_EQ(fit, "full") << caption << " " << g.find("name")->as_string();
        }
      }
      if (caption == "Home") {
        JsonValue p = JsonValue::object();
        p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / ("gui-ribbon-fit-" + std::string(language) + "-1920.png")).string());
        test::control_call(c, "ui.screenshot", core::json::to_string(p));
      }
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
