// The ribbon in the real program under Xvfb: every tab in both palettes at
// 100 % and 150 % (kept as gui-ribbon-<Tab>-<light|dark>-<100|150>.png in
// the build folder; the selected tab's accent underline and the controls
// inside the panel checked), controls clicked at their drawn rectangles and
// checked against the journal, the dialog or the interface's state, idle
// frames that run no command, keytip badges after Alt and Alt, H, the
// contextual tabs, narrowed groups in a narrow window, the collapsed ribbon,
// Ctrl chords through real X keys, and the window title as the window
// manager reads it.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_x_keys.h"
#include "shared_program.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using RibbonImage = io::testing::DecodedImage;

JsonValue ribbon_ask(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << " " << params << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

void ribbon_command(mcp::ControlClient& client, std::string_view id, std::string_view params = "{}") {
  ribbon_ask(client, "command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
}

// The report once the injected input has been handled and drawn.
JsonValue ribbon_settled(mcp::ControlClient& client) {
  JsonValue report;
  for (int i = 0; i < 200; ++i) {
    report = ribbon_ask(client, "ui.inspect");
    const JsonValue* pending = report.find("pendingInput");
    if (pending != nullptr && pending->is_number() && pending->as_number().as_f64() == 0 && i >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  return ribbon_ask(client, "ui.inspect");
}

// Asks until the report satisfies `done`; the last report.
JsonValue ribbon_inspect_until(mcp::ControlClient& client, const std::function<bool(const JsonValue&)>& done) {
  JsonValue report = ribbon_ask(client, "ui.inspect");
  for (int i = 0; i < 100 && !done(report); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    report = ribbon_ask(client, "ui.inspect");
  }
  return report;
}

const JsonValue& ribbon_of(const JsonValue& report) { return *report.find("ribbon"); }

struct RibbonBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool found = false;
};
RibbonBox rect_of(const JsonValue& rect) {
  const auto& a = rect.items();
  return RibbonBox{static_cast<float>(a[0].as_number().as_f64()), static_cast<float>(a[1].as_number().as_f64()),
                   static_cast<float>(a[2].as_number().as_f64()), static_cast<float>(a[3].as_number().as_f64()), true};
}
RibbonBox control_rect(const JsonValue& report, std::string_view action) {
  for (const JsonValue& c : ribbon_of(report).find("controls")->items()) {
    if (c.find("action")->as_string() == action) return rect_of(*c.find("rect"));
  }
  return {};
}
RibbonBox tab_rect(const JsonValue& report, std::string_view caption) {
  for (const JsonValue& t : ribbon_of(report).find("tabs")->items()) {
    if (t.find("caption")->as_string() == caption) return rect_of(*t.find("rect"));
  }
  return {};
}
std::vector<std::string> badge_texts(const JsonValue& report) {
  std::vector<std::string> out;
  for (const JsonValue& b : ribbon_of(report).find("badges")->items()) out.push_back(b.find("text")->as_string());
  return out;
}
bool has(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

RibbonImage ribbon_shot(mcp::ControlClient& client, const std::string& name) {
  const std::string path = (std::filesystem::path(YXO_BINARY_DIR) / name).string();
  JsonValue p = JsonValue::object();
  p.set("path", path);
  core::Result<JsonValue> r = client.call("ui.screenshot", std::move(p));
  EXPECT_TRUE(r.ok());
  const std::string png = test::read_all(path);
  std::optional<RibbonImage> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image.has_value()) << name;
  return image.value_or(RibbonImage{});
}

int ribbon_count_colour(const RibbonImage& image, float x, float y, float w, float h, int r, int g, int b, int tol = 16) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(std::max(y, 0.0f)); py < std::min<std::uint32_t>(image.height, y + h); ++py) {
    for (auto px = static_cast<std::uint32_t>(std::max(x, 0.0f)); px < std::min<std::uint32_t>(image.width, x + w); ++px) {
      const auto p = image.pixel(px, py);
      n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    }
  }
  return n;
}

std::size_t journal_size(mcp::ControlClient& client) { return ribbon_ask(client, "engine.journal").items().size(); }
JsonValue last_journal(mcp::ControlClient& client) {
  const JsonValue j = ribbon_ask(client, "engine.journal");
  return j.items().empty() ? JsonValue() : j.items().back();
}
double engine_commands(const JsonValue& report) {
  return report.find("perf")->find("engineCommands")->as_number().as_f64();
}

// The control's rectangle as the settled frame drew it. The body never
// scrolls, so it lies whole inside the body's 20 points of margin.
RibbonBox shown_control(mcp::ControlClient& client, std::string_view action) {
  const JsonValue report = ribbon_settled(client);
  const RibbonBox b = control_rect(report, action);
  const RibbonBox panel = rect_of(*ribbon_of(report).find("panel"));
  if (b.found) {
    EXPECT_GE(b.x, panel.x + 20 - 0.5f) << action;
    EXPECT_LE(b.x + b.w, panel.x + panel.w - 20 + 0.5f) << action;
  }
  return b;
}

void click_at(mcp::ControlClient& client, const RibbonBox& b) {
  ribbon_ask(client, "ui.click",
             R"({"x":)" + std::to_string(b.x + b.w / 2) + R"(,"y":)" + std::to_string(b.y + b.h / 2) + "}");
}

class ProgramRibbon : public test::ProgramFixture {
 protected:
  ProgramRibbon() : ProgramFixture("program-ribbon-") {}
  void SetUp() override {
    ProgramFixture::SetUp();
    if (!started()) return;
    (void)ribbon_ask(*started_.client, "ui.message.dismiss");
  }
  // The X display of the program, for xdotool and xprop.
  std::string x_env() { return test::x_client_environment(started_.program->xauthority(), dir_); }
  // The first of the window tests' tools that is not installed; none.
  static const char* missing_window_tool() {
    for (const char* tool : {"xdotool", "xprop", "openbox"}) {
      if (std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) != 0) return tool;
    }
    return nullptr;
  }
  // A window manager started on the program's display (logging to wm.log)
  // for the rest of the test; the program's window id, empty (with the
  // failure recorded) when it cannot be found.
  std::string with_window_manager() {
    const std::string env = x_env();
    if (env.empty()) {
      ADD_FAILURE() << "no X display for the program";
      return {};
    }
    const std::string pid_file = dir_.str("wm.pid"), ids = dir_.str("windows.txt");
    if (std::system((env + " openbox --sm-disable > " + dir_.str("wm.log") + " 2>&1 & echo $! > " + pid_file).c_str()) != 0) {
      ADD_FAILURE() << "openbox did not start";
      return {};
    }
    window_manager_.pid = static_cast<pid_t>(std::stol(test::read_all(pid_file)));
    EXPECT_EQ(std::system((env + " xdotool search --name 'Book1' > " + ids + " 2>/dev/null").c_str()), 0);
    std::string id = test::read_all(ids);
    id = id.substr(0, id.find('\n'));
    EXPECT_FALSE(id.empty()) << "the program's window was not found";
    return id;
  }

 private:
  struct StopWindowManager {
    pid_t pid = 0;
    ~StopWindowManager() {
      if (pid > 0) ::kill(pid, SIGTERM);
    }
  } window_manager_;

};

// The built-in tabs, each swept by tests of its own program.
const char* const kRibbonTabs[] = {"Home", "Insert", "Draw", "Page Layout", "Formulas",
                                   "Data", "Review", "View", "Automate", "Developer"};

// The tabs' cases share one program: each shows its tab in palettes and
// sizes or points over it, and the palette, the size and the tab are set
// back after it.
class ProgramRibbonTab : public test::SharedProgramFixture<ProgramRibbonTab>,
                         public ::testing::WithParamInterface<const char*> {
 protected:
  ProgramRibbonTab() : SharedProgramFixture("program-ribbon-tab-") {}
  void prepare() override { (void)ribbon_ask(client(), "ui.message.dismiss"); }
  // The pointer leaves the ribbon, where a fresh program has no hover.
  void undo_case() override { (void)ribbon_ask(client(), "ui.move", R"({"x":800,"y":600})"); }
};

std::string ribbon_tab_test_name(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  std::erase(name, ' ');
  return name;
}

TEST_P(ProgramRibbonTab, InBothPalettesAtTwoSizes) {
  mcp::ControlClient& c = client();
  const std::string tab = GetParam();
  for (int scale : {100, 150}) {
    ribbon_command(c, "view.interfaceScale", R"({"percent":)" + std::to_string(scale) + "}");
    for (bool dark : {false, true}) {
      ribbon_ask(c, "ui.set", dark ? R"({"dark":true})" : R"({"dark":false})");
      ribbon_ask(c, "ui.ribbon", R"({"tab":")" + tab + R"("})");
      const JsonValue report = ribbon_settled(c);
      const JsonValue& ribbon = ribbon_of(report);
      EXPECT_EQ(ribbon.find("body")->as_string(), tab);
      std::string file = "gui-ribbon-" + tab + "-" + (dark ? "dark" : "light") + "-" + std::to_string(scale) + ".png";
      std::replace(file.begin(), file.end(), ' ', '_');
      const RibbonImage image = ribbon_shot(c, file);
      // The selected tab's accent underline: the palette's accent under its caption.
      const RibbonBox t = tab_rect(report, tab);
      ASSERT_TRUE(t.found) << tab;
      const int accent = dark ? ribbon_count_colour(image, t.x, t.y + t.h - 8 * scale / 100.0f, t.w, 8 * scale / 100.0f, 0x5C, 0xC5, 0x87)
                              : ribbon_count_colour(image, t.x, t.y + t.h - 8 * scale / 100.0f, t.w, 8 * scale / 100.0f, 0x10, 0x7C, 0x41);
      EXPECT_GT(accent, 30 * scale / 100) << file;
      // Every drawn control lies inside the panel, below the tab strip (the
      // body scrolls: the ones scrolled out are clipped, not moved out).
      const RibbonBox panel = rect_of(*ribbon.find("panel"));
      std::size_t controls = 0;
      for (const JsonValue& ctl : ribbon.find("controls")->items()) {
        if (ctl.find("kind")->as_string() == "titleButton" || ctl.find("action")->as_string() == "autoSave" ||
            ctl.find("action")->as_string() == "title.share")
          continue;
        if (ctl.find("kind")->as_string() == "menuEntry" || ctl.find("kind")->as_string() == "galleryTile") continue;
        const RibbonBox b = rect_of(*ctl.find("rect"));
        EXPECT_GE(b.y, panel.y + 30 * scale / 100.0f) << file << " " << ctl.find("action")->as_string();
        EXPECT_LE(b.y + b.h, panel.y + panel.h + 0.5f) << file << " " << ctl.find("action")->as_string();
        ++controls;
      }
      EXPECT_GT(controls, 3u) << file;
    }
  }
  ribbon_command(c, "view.interfaceScale", R"({"percent":100})");
}

// 200 frames with the pointer moving over the tab's controls (hover, no
// press) run no command, journal nothing and draw the ribbon quickly.
TEST_P(ProgramRibbonTab, IdleFramesRunNoCommand) {
  mcp::ControlClient& c = client();
  const std::string tab = GetParam();
  ribbon_ask(c, "ui.ribbon", R"({"tab":")" + tab + R"("})");
  const JsonValue before = ribbon_settled(c);
  EXPECT_EQ(ribbon_of(before).find("body")->as_string(), tab);
  const double commands = engine_commands(before);
  const double drawn = before.find("perf")->find("framesDrawn")->as_number().as_f64();
  const std::size_t journal = journal_size(c);
  const RibbonBox panel = rect_of(*ribbon_of(before).find("panel"));
  for (int i = 0; i < 200; ++i) {
    const float x = panel.x + 20 + static_cast<float>((i * 37) % static_cast<int>(panel.w - 40));
    ribbon_ask(c, "ui.move", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(panel.y + 70) + "}");
  }
  const JsonValue after = ribbon_settled(c);
  EXPECT_GE(after.find("perf")->find("framesDrawn")->as_number().as_f64(), drawn + 100);
  EXPECT_EQ(engine_commands(after), commands);
  EXPECT_EQ(journal_size(c), journal);
  EXPECT_LT(ribbon_of(after).find("drawMs")->as_number().as_f64(), 50.0);
}

INSTANTIATE_TEST_SUITE_P(EveryTab, ProgramRibbonTab, ::testing::ValuesIn(kRibbonTabs), ribbon_tab_test_name);

TEST_F(ProgramRibbon, ClicksAtDrawnRectanglesReachTheirTargets) {
  mcp::ControlClient& c = client();
  ribbon_command(c, "cell.set", R"({"cell":"A1","input":"5"})");
  ribbon_command(c, "cell.set", R"({"cell":"A2","input":"7"})");
  ribbon_command(c, "selection.set", R"({"range":"A1:A2"})");
  struct Click {
    const char* tab;
    const char* action;
    const char* journal;  // the command the journal gets; "" when a dialog or state is checked instead
    const char* dialog;
  };
  const Click clicks[] = {
      {"Home", "home.bold", "home.bold", ""},
      {"Home", "home.italic", "home.italic", ""},
      {"Home", "home.alignCenter", "home.alignCenter", ""},
      {"Home", "home.wrapText", "home.wrapText", ""},
      {"Home", "home.percent", "home.percent", ""},
      {"Home", "home.increaseDecimal", "home.increaseDecimal", ""},
      {"Home", "home.increaseFontSize", "home.increaseFontSize", ""},
      {"Page Layout", "dialog:pageSetup", "", "pageSetup"},
      {"Page Layout", "pageLayout.printGridlines", "pageLayout.printGridlines", ""},
      {"Formulas", "dialog:insertFunction", "", "insertFunction"},
      {"Formulas", "dialog:nameManager", "", "nameManager"},
      {"Formulas", "dialog:defineName", "", "defineName"},
      {"Data", "data.sortDescending", "data.sortDescending", ""},
      {"Data", "dialog:sort", "", "sort"},
      {"Data", "dialog:removeDuplicates", "", "removeDuplicates"},
      {"Review", "dialog:accessibility", "", "accessibility"},
      {"Review", "dialog:statistics", "", "statistics"},
      {"View", "view.gridlines", "view.gridlines", ""},
      {"View", "dialog:zoom", "", "zoom"},
      {"View", "view.zoom:100", "view.zoom", ""},
      {"Automate", "dialog:macros", "", "macros"},
      {"Automate", "dialog:journal", "", "journal"},
      {"Insert", "insert.textBox", "insert.textBox", ""},
      {"Insert", "dialog:insertLink", "", "insertLink"},
      {"Home", "home.mergeCenter", "home.mergeCenter", ""},
  };
  for (const Click& k : clicks) {
    ribbon_ask(c, "ui.ribbon", R"({"tab":")" + std::string(k.tab) + R"("})");
    const RibbonBox b = shown_control(c, k.action);
    const JsonValue report = ribbon_settled(c);
    ASSERT_TRUE(b.found) << k.tab << " / " << k.action << " is not drawn";
    const std::size_t before = journal_size(c);
    const double commands = engine_commands(report);
    click_at(c, b);
    const JsonValue after = ribbon_settled(c);
    if (*k.dialog != '\0') {
      const JsonValue* d = after.find("dialog");
      ASSERT_TRUE(d != nullptr && d->is_object()) << k.action << ": no dialog";
      EXPECT_EQ(d->find("name")->as_string(), k.dialog) << k.action;
      ribbon_ask(c, "ui.dialog.cancel");
      (void)ribbon_settled(c);
    } else if (*k.journal != '\0') {
      EXPECT_GT(journal_size(c), before) << k.action;
      EXPECT_EQ(last_journal(c).find("command")->as_string(), k.journal) << k.action;
    } else {
      EXPECT_GT(engine_commands(after), commands) << k.action << " ran nothing";
    }
    EXPECT_TRUE(after.find("message")->is_null()) << k.action << ": " << core::json::to_string(*after.find("message"));
    ribbon_ask(c, "ui.message.dismiss");
  }
  // Show Formulas is a toggle: a click turns it on, and it is drawn checked.
  ribbon_ask(c, "ui.ribbon", R"({"tab":"Formulas"})");
  click_at(c, shown_control(c, "formulas.showFormulas"));
  JsonValue formulas = ribbon_settled(c);
  for (const JsonValue& ctl : ribbon_of(formulas).find("controls")->items()) {
    if (ctl.find("action")->as_string() == "formulas.showFormulas") {
      EXPECT_TRUE(ctl.find("checked")->as_bool());
    }
  }
  // A press on the ribbon's empty body reaches nothing below it.
  ribbon_ask(c, "ui.ribbon", R"({"tab":"Home"})");
  JsonValue report = ribbon_settled(c);
  const RibbonBox panel = rect_of(*ribbon_of(report).find("panel"));
  const std::string before = report.find("nameBox")->as_string();
  ribbon_ask(c, "ui.click", R"({"x":)" + std::to_string(panel.x + panel.w - 5) + R"(,"y":)" + std::to_string(panel.y + panel.h - 8) + "}");
  report = ribbon_settled(c);
  EXPECT_EQ(report.find("nameBox")->as_string(), before);
}

TEST_F(ProgramRibbon, DropDownsOpenAtTheirControlsAndRunTheirEntries) {
  mcp::ControlClient& c = client();
  ribbon_command(c, "cell.set", R"({"cell":"B2","input":"x"})");
  ribbon_command(c, "selection.set", R"({"range":"B2"})");
  // The Borders arrow opens the preset list; Thick Bottom Border is applied and remembered.
  JsonValue report = ribbon_settled(c);
  const RibbonBox borders = control_rect(report, "home.borders");
  ASSERT_TRUE(borders.found);
  ribbon_ask(c, "ui.click", R"({"x":)" + std::to_string(borders.x + borders.w - 5) + R"(,"y":)" + std::to_string(borders.y + borders.h / 2) + "}");
  report = ribbon_inspect_until(c, [](const JsonValue& r) { return control_rect(r, "home.borders:thickBottom").found; });
  EXPECT_EQ(ribbon_of(report).find("openMenu")->as_string(), "ribbon_menu_borders");
  (void)ribbon_shot(c, "gui-ribbon-borders-menu.png");
  click_at(c, control_rect(report, "home.borders:thickBottom"));
  (void)ribbon_settled(c);
  const JsonValue last = last_journal(c);
  EXPECT_EQ(last.find("command")->as_string(), "home.borders");
  EXPECT_EQ(last.find("params")->find("preset")->as_string(), "thickBottom");
  // A drop-down asked open over the channel opens, and its entries are drawn.
  ribbon_ask(c, "ui.ribbon", R"({"click":"picker:home.sortFilter"})");
  report = ribbon_inspect_until(c, [](const JsonValue& r) { return control_rect(r, "data.sortAscending").found; });
  EXPECT_TRUE(control_rect(report, "dialog:sort").found);
  ribbon_ask(c, "ui.key", R"({"key":"Escape"})");
}

// Escape closes whichever drop-down the ribbon or the title bar has open,
// and goes no further: the armed Format Painter (which an Escape on the
// sheet would turn off) stays armed, nothing is run.
TEST_F(ProgramRibbon, EscapeClosesTheDropDownAndGoesNoFurther) {
  mcp::ControlClient& c = client();
  ribbon_command(c, "cell.set", R"({"cell":"B2","input":"x"})");
  ribbon_command(c, "selection.set", R"({"range":"B2"})");
  auto painter_armed = [](const JsonValue& r) {
    for (const JsonValue& ctl : ribbon_of(r).find("controls")->items()) {
      if (ctl.find("action")->as_string() == "edit.formatPainter") return ctl.find("checked")->as_bool();
    }
    return false;
  };
  auto open_menu = [](const JsonValue& r) {
    const JsonValue* m = ribbon_of(r).find("openMenu");
    return m != nullptr && m->is_string() ? m->as_string() : std::string();
  };
  struct EscapeCase {
    const char* opener;    // a control clicked where drawn, or a drop-down asked open over the channel
    bool drawn_click;
    const char* menu;      // the drop-down then open
    const char* entry;     // a control drawn inside it
  };
  const EscapeCase cases[] = {
      {"picker:home.findSelect", false, "ribbon_menu_home.findSelect", "dialog:goTo"},
      {"picker:home.cellStyles", false, "ribbon_gallery_cellStyles", ""},
      {"picker:home.fontName", false, "ribbon_combo_font", ""},
      {"picker:home.conditionalFormatting", false, "ribbon_menu_home.conditionalFormatting", "dialog:manageRules"},
      {"title.more", true, "title_more", "title.more/file.new"},
  };
  for (const EscapeCase& k : cases) {
    ribbon_ask(c, "ui.ribbon", R"({"tab":"Home"})");
    ribbon_command(c, "edit.formatPainter", R"({"sticky":true})");
    JsonValue report = ribbon_inspect_until(c, painter_armed);
    ASSERT_TRUE(painter_armed(report)) << k.opener;
    if (k.drawn_click) {
      click_at(c, control_rect(report, k.opener));
    } else {
      ribbon_ask(c, "ui.ribbon", R"({"click":")" + std::string(k.opener) + R"("})");
    }
    report = ribbon_inspect_until(c, [&](const JsonValue& r) {
      return open_menu(r) == k.menu && (*k.entry == '\0' || control_rect(r, k.entry).found);
    });
    ASSERT_EQ(open_menu(report), k.menu) << k.opener;
    const std::size_t journal = journal_size(c);
    ribbon_ask(c, "ui.key", R"({"key":"Escape"})");
    report = ribbon_inspect_until(c, [&](const JsonValue& r) { return open_menu(r).empty(); });
    EXPECT_EQ(open_menu(report), "") << k.opener << ": Escape left it open";
    if (*k.entry != '\0') {
      EXPECT_FALSE(control_rect(report, k.entry).found) << k.opener;
    }
    report = ribbon_settled(c);
    EXPECT_TRUE(painter_armed(report)) << k.opener << ": the Escape reached the sheet";
    EXPECT_EQ(journal_size(c), journal) << k.opener;
    // The next Escape is the sheet's: it turns the painter off.
    ribbon_ask(c, "ui.key", R"({"key":"Escape"})");
    report = ribbon_inspect_until(c, [&](const JsonValue& r) { return !painter_armed(r); });
    EXPECT_FALSE(painter_armed(report)) << k.opener;
  }
}

TEST_F(ProgramRibbon, KeytipBadgesAfterAltAndAltH) {
  mcp::ControlClient& c = client();
  ribbon_ask(c, "ui.ribbon", R"({"tab":"Data"})");
  ribbon_ask(c, "ui.key", R"({"key":"AltLeft"})");
  JsonValue report = ribbon_inspect_until(c, [](const JsonValue& r) { return !badge_texts(r).empty(); });
  std::vector<std::string> badges = badge_texts(report);
  for (const char* key : {"F", "H", "N", "JI", "P", "M", "A", "R", "W", "Y"}) EXPECT_TRUE(has(badges, key)) << key;
  EXPECT_EQ(badges.size(), 10u);  // the File button's and the tabs', none on Automate
  (void)ribbon_shot(c, "gui-ribbon-keytips-alt.png");
  ribbon_ask(c, "ui.key", R"({"key":"H"})");
  report = ribbon_inspect_until(c, [](const JsonValue& r) { return ribbon_of(r).find("body")->as_string() == "Home" && has(badge_texts(r), "1"); });
  badges = badge_texts(report);
  EXPECT_EQ(ribbon_of(report).find("body")->as_string(), "Home");
  EXPECT_TRUE(has(badges, "1")) << "Bold";
  EXPECT_TRUE(has(badges, "2")) << "Italic";
  EXPECT_TRUE(has(badges, "FC")) << "Font Color";
  EXPECT_TRUE(has(badges, "C")) << "Copy";
  // The tabs' badges are gone: every badge now sits on the body.
  const RibbonBox panel = rect_of(*ribbon_of(report).find("panel"));
  for (const JsonValue& b : ribbon_of(report).find("badges")->items())
    EXPECT_GT(b.find("y")->as_number().as_f64(), panel.y + 32) << b.find("text")->as_string();
  (void)ribbon_shot(c, "gui-ribbon-keytips-alt-h.png");
  // "1" then runs Bold.
  const std::size_t journal = journal_size(c);
  ribbon_ask(c, "ui.key", R"({"key":"1"})");
  (void)ribbon_settled(c);
  EXPECT_EQ(journal_size(c), journal + 1);
  EXPECT_EQ(last_journal(c).find("command")->as_string(), "home.bold");
}

TEST_F(ProgramRibbon, ContextualTabsForATableCellAndASelectedChart) {
  mcp::ControlClient& c = client();
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Region"}, {"B1", "Sales"}, {"A2", "North"}, {"B2", "10"}, {"A3", "South"}, {"B3", "20"}}) {
    ribbon_command(c, "cell.set", R"({"cell":")" + cell + R"(","input":")" + input + R"("})");
  }
  ribbon_command(c, "insert.table", R"({"range":"A1:B3"})");
  ribbon_command(c, "selection.set", R"({"range":"A2"})");
  JsonValue report = ribbon_settled(c);
  auto contextual = [](const JsonValue& r) {
    std::vector<std::string> out;
    for (const JsonValue& t : ribbon_of(r).find("contextual")->items()) out.push_back(t.as_string());
    return out;
  };
  EXPECT_EQ(contextual(report), std::vector<std::string>{"Table Design"});
  const RibbonBox tab = tab_rect(report, "Table Design");
  ASSERT_TRUE(tab.found);
  click_at(c, tab);
  report = ribbon_settled(c);
  EXPECT_EQ(ribbon_of(report).find("body")->as_string(), "Table Design");
  // Its check boxes show the table's options; a click on Banded Rows flips it.
  auto checked = [](const JsonValue& r, std::string_view action) {
    for (const JsonValue& ctl : ribbon_of(r).find("controls")->items()) {
      if (ctl.find("action")->as_string() == action) return ctl.find("checked")->as_bool();
    }
    return false;
  };
  const bool banded_before = checked(report, "table.bandedRows");
  const RibbonBox banded = control_rect(report, "table.bandedRows");
  ASSERT_TRUE(banded.found);
  click_at(c, banded);
  report = ribbon_settled(c);
  EXPECT_EQ(last_journal(c).find("command")->as_string(), "table.bandedRows");
  EXPECT_EQ(last_journal(c).find("params")->find("table")->as_string(), "Table1");
  EXPECT_NE(checked(report, "table.bandedRows"), banded_before);
  EXPECT_TRUE(checked(report, "table.headerRow"));
  (void)ribbon_shot(c, "gui-ribbon-table-design.png");
  // A chart made from the table, selected: Chart Design follows Table Design.
  ribbon_ask(c, "ui.ribbon", R"({"tab":"Insert"})");
  (void)ribbon_settled(c);
  ribbon_ask(c, "ui.ribbon", R"({"click":"insert.recommendedCharts"})");
  report = ribbon_inspect_until(c, [](const JsonValue& r) { return !r.find("selectedChart")->is_null(); });
  ASSERT_FALSE(report.find("selectedChart")->is_null()) << core::json::to_string(*report.find("message"));
  ribbon_ask(c, "ui.ribbon", R"({"tab":"Chart Design"})");
  report = ribbon_settled(c);
  EXPECT_EQ(contextual(report), (std::vector<std::string>{"Table Design", "Chart Design"}));
  EXPECT_TRUE(control_rect(report, "chart.switchRowColumn").found);
  (void)ribbon_shot(c, "gui-ribbon-chart-design.png");
  click_at(c, control_rect(report, "chart.delete"));
  report = ribbon_settled(c);
  EXPECT_TRUE(report.find("selectedChart")->is_null());
  EXPECT_EQ(contextual(report), std::vector<std::string>{"Table Design"});
}

TEST_F(ProgramRibbon, NarrowWindowNarrowsTheGroupsAndTheRibbonCollapses) {
  mcp::ControlClient& c = client();
  ribbon_ask(c, "ui.resize", R"({"width":720,"height":600})");
  JsonValue report = ribbon_inspect_until(c, [](const JsonValue& r) { return r.find("window")->items()[0].as_number().as_f64() < 800; });
  report = ribbon_settled(c);
  // Nothing to scroll: the groups narrow until every one is inside the
  // window, the right-most furthest.
  EXPECT_LE(ribbon_of(report).find("contentWidth")->as_number().as_f64(),
            ribbon_of(report).find("bodyWidth")->as_number().as_f64() + 0.5);
  const auto& groups = ribbon_of(report).find("groups")->items();
  ASSERT_EQ(groups.size(), 7u);
  for (const JsonValue& g : groups) {
    const RibbonBox b = rect_of(*g.find("rect"));
    EXPECT_LE(b.x + b.w, 720 - 10) << g.find("name")->as_string();
  }
  EXPECT_EQ(groups.front().find("fit")->as_string(), "full");
  EXPECT_NE(groups.back().find("fit")->as_string(), "full");
  (void)ribbon_shot(c, "gui-ribbon-narrow.png");
  // A click on the selected tab collapses the ribbon to its strip; the grid moves up.
  ribbon_ask(c, "ui.resize", R"({"width":1440,"height":900})");
  report = ribbon_settled(c);
  const double grid_top = report.find("grid")->items()[1].as_number().as_f64();
  click_at(c, tab_rect(report, "Home"));
  report = ribbon_settled(c);
  EXPECT_TRUE(ribbon_of(report).find("collapsed")->as_bool());
  EXPECT_NEAR(rect_of(*ribbon_of(report).find("panel")).h, 34, 0.5);
  EXPECT_NEAR(report.find("grid")->items()[1].as_number().as_f64(), grid_top - 100, 0.5);
  (void)ribbon_shot(c, "gui-ribbon-collapsed.png");
  // Any tab then expands it.
  click_at(c, tab_rect(report, "View"));
  report = ribbon_settled(c);
  EXPECT_FALSE(ribbon_of(report).find("collapsed")->as_bool());
  EXPECT_EQ(ribbon_of(report).find("body")->as_string(), "View");
}

TEST_F(ProgramRibbon, RealCtrlChordsAndTheWindowTitle) {
  if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  mcp::ControlClient& c = client();
  const std::string env = x_env();
  ASSERT_FALSE(env.empty());
  ribbon_command(c, "cell.set", R"({"cell":"A1","input":"5"})");
  ribbon_command(c, "selection.set", R"({"range":"A1"})");
  (void)ribbon_settled(c);
  // Without a window manager the keyboard follows the pointer: over the grid.
  const std::optional<test::CellBox> c5 = test::cell_box(c, "C5");
  ASSERT_TRUE(c5.has_value());
  ASSERT_EQ(std::system((env + " xdotool mousemove " + std::to_string(static_cast<int>(c5->x + 5)) + " " +
                         std::to_string(static_cast<int>(c5->y + 5)) + " > /dev/null 2>&1").c_str()),
            0);
  auto key = [&](const char* chord) {
    ASSERT_EQ(std::system((env + " xdotool key --clearmodifiers " + chord + " > /dev/null 2>&1").c_str()), 0) << chord;
  };
  const std::size_t journal = journal_size(c);
  key("ctrl+b");
  JsonValue report = ribbon_inspect_until(c, [&](const JsonValue&) { return journal_size(c) > journal; });
  EXPECT_EQ(last_journal(c).find("command")->as_string(), "home.bold");
  key("ctrl+z");
  report = ribbon_inspect_until(c, [&](const JsonValue&) { return last_journal(c).find("command")->as_string() == "edit.undo"; });
  EXPECT_EQ(last_journal(c).find("command")->as_string(), "edit.undo");
  key("ctrl+y");
  report = ribbon_inspect_until(c, [&](const JsonValue&) { return last_journal(c).find("command")->as_string() == "edit.redo"; });
  EXPECT_EQ(last_journal(c).find("command")->as_string(), "edit.redo");
  key("ctrl+grave");
  report = ribbon_inspect_until(c, [&](const JsonValue&) { return last_journal(c).find("command")->as_string() == "formulas.showFormulas"; });
  EXPECT_EQ(last_journal(c).find("command")->as_string(), "formulas.showFormulas");
  // The edited workbook's title reaches the window manager whole, in UTF-8.
  if (std::system("command -v xprop > /dev/null 2>&1") == 0) {
    const std::string ids = dir_.str("windows.txt"), out = dir_.str("xprop.txt");
    ASSERT_EQ(std::system((env + " xdotool search --name 'Book1' > " + ids + " 2>/dev/null").c_str()), 0);
    std::string id = test::read_all(ids);
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty());
    std::string title;
    for (int i = 0; i < 50 && title.find("Edited") == std::string::npos; ++i) {
      (void)std::system((env + " xprop -id " + id + " _NET_WM_NAME WM_NAME > " + out + " 2>/dev/null").c_str());
      title = test::read_all(out);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_NE(title.find("_NET_WM_NAME(UTF8_STRING) = \"Book1 \u2014 Edited\""), std::string::npos) << title;
  }
}

// The window manager carries out what the title bar asks: a double-click
// on it maximises the window (the window system's state and the size the
// program reports), another restores it. A window manager is started on
// the test's own display for this.
TEST_F(ProgramRibbon, DoubleClickingTheTitleBarMaximisesAndRestoresTheWindow) {
  if (const char* missing = missing_window_tool()) GTEST_SKIP() << missing << " is not installed";
  const std::string id = with_window_manager();
  ASSERT_FALSE(id.empty());
  mcp::ControlClient& c = client();
  const std::string env = x_env(), wm_log = dir_.str("wm.log"), state = dir_.str("state.txt");
  auto wm_state = [&] {
    (void)std::system((env + " xprop -id " + id + " _NET_WM_STATE > " + state + " 2>/dev/null").c_str());
    return test::read_all(state);
  };
  auto reported = [&c] {
    const JsonValue r = ribbon_ask(c, "ui.inspect");
    const JsonValue* m = r.find("windowMaximized");
    const auto& size = r.find("window")->items();
    return std::make_pair(m != nullptr && m->as_bool(), size[0].as_number().as_f64());
  };
  // The manager has taken the window once it can answer for it.
  for (int i = 0; i < 100 && std::system((env + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window").c_str()) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::pair<bool, double> before = reported();
  const double width_before = before.second;
  ASSERT_FALSE(before.first);
  const JsonValue report = ribbon_settled(c);
  const RibbonBox bar = rect_of(*ribbon_of(report).find("titleBar"));
  ASSERT_GT(bar.h, 0);
  // A point of the bar away from its buttons and its top edge.
  const std::string at = std::to_string(static_cast<int>(bar.x + bar.w * 0.42f)) + " " + std::to_string(static_cast<int>(bar.y + bar.h / 2));
  // Each press held as a hand holds it: the window manager's move, which a
  // press on the bar starts, ends at its release before the second press.
  // A manager slower than the hold can still take the second press into
  // the move it started; the double-click is then given again.
  auto double_click_until = [&](const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      EXPECT_EQ(std::system((env + " xdotool mousemove --window " + id + " " + at +
                             " mousedown 1 sleep 0.15 mouseup 1 sleep 0.05 mousedown 1 sleep 0.15 mouseup 1 > /dev/null 2>&1")
                                .c_str()),
                0);
      for (int i = 0; i < 50; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    }
    return false;
  };
  const bool maximised = double_click_until([&] {
    const auto [on, width] = reported();
    return wm_state().find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos && on && width > width_before;
  });
  EXPECT_TRUE(maximised) << "the window fills the screen: " << wm_state() << test::read_all(wm_log);
  (void)ribbon_shot(c, "gui-title-bar-maximised.png");
  const bool restored = double_click_until([&] {
    const auto [on, width] = reported();
    return wm_state().find("_NET_WM_STATE_MAXIMIZED_VERT") == std::string::npos && !on && width == width_before;
  });
  EXPECT_TRUE(restored) << "the window is back at its size: " << wm_state();
}

// A maximised window dragged by its bar is restored to its own size under
// the pointer and follows it; the pointer stays on the bar at the share of
// its width it was pressed at. The window manager runs on the test's display.
TEST_F(ProgramRibbon, DraggingAMaximisedWindowByItsBarRestoresAndMovesIt) {
  if (const char* missing = missing_window_tool()) GTEST_SKIP() << missing << " is not installed";
  const std::string id = with_window_manager();
  ASSERT_FALSE(id.empty());
  mcp::ControlClient& c = client();
  const std::string env = x_env(), wm_log = dir_.str("wm.log"), out = dir_.str("out.txt");
  auto shell = [&](const std::string& command) {
    (void)std::system((env + " " + command + " > " + out + " 2>/dev/null").c_str());
    return test::read_all(out);
  };
  // "X=.. Y=.. WIDTH=.. HEIGHT=.." of the window, "X=.. Y=.." of the pointer.
  auto number_after = [](const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key + "=");
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size() + 1));
  };
  auto maximised = [&] { return shell("xprop -id " + id + " _NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos; };
  for (int i = 0; i < 100 && std::system((env + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window").c_str()) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string before = shell("xdotool getwindowgeometry --shell " + id);
  const double own_w = number_after(before, "WIDTH"), own_h = number_after(before, "HEIGHT");
  ASSERT_GT(own_w, 0);
  const RibbonBox bar = rect_of(*ribbon_of(ribbon_settled(c)).find("titleBar"));
  ASSERT_GT(bar.h, 0);
  const std::string at = std::to_string(static_cast<int>(bar.x + bar.w * 0.42f)) + " " + std::to_string(static_cast<int>(bar.y + bar.h / 2));
  // Maximised by a double-click on the bar (given again when a slow
  // manager took a press into its move).
  for (int attempt = 0; attempt < 3 && !maximised(); ++attempt) {
    (void)shell("xdotool mousemove --window " + id + " " + at +
                " mousedown 1 sleep 0.15 mouseup 1 sleep 0.05 mousedown 1 sleep 0.15 mouseup 1");
    for (int i = 0; i < 50 && !maximised(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  ASSERT_TRUE(maximised()) << test::read_all(wm_log);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string full = shell("xdotool getwindowgeometry --shell " + id);
  const double full_w = number_after(full, "WIDTH");
  ASSERT_GT(full_w, own_w);
  // Pressed at 30 % of the bar, dragged down and right in small steps with
  // the button held, then let go.
  const int press_x = static_cast<int>(full_w * 0.3), press_y = static_cast<int>(bar.y + bar.h / 2);
  std::string moves = "xdotool mousemove --window " + id + " " + std::to_string(press_x) + " " + std::to_string(press_y) +
                      " mousedown 1 sleep 0.1";
  for (int step = 0; step < 12; ++step) moves += " mousemove_relative -- 15 12 sleep 0.04";
  moves += " sleep 0.3 mouseup 1";
  (void)shell(moves);
  bool restored = false;
  for (int i = 0; i < 50 && !restored; ++i) {
    restored = !maximised();
    if (!restored) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  EXPECT_TRUE(restored) << "the drag restores the window";
  std::string after;
  for (int i = 0; i < 50; ++i) {
    after = shell("xdotool getwindowgeometry --shell " + id);
    if (number_after(after, "WIDTH") == own_w) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  EXPECT_EQ(number_after(after, "WIDTH"), own_w) << after;
  EXPECT_EQ(number_after(after, "HEIGHT"), own_h) << after;
  const std::string pointer = shell("xdotool getmouselocation --shell");
  const double px = number_after(pointer, "X"), py = number_after(pointer, "Y");
  const double wx = number_after(after, "X"), wy = number_after(after, "Y");
  EXPECT_NEAR(px - wx, own_w * 0.3, 3.0) << pointer << after;  // the same share of the bar
  EXPECT_GE(py - wy, bar.y) << pointer << after << full;
  EXPECT_LE(py - wy, bar.y + bar.h) << pointer << after;      // still on the bar
  EXPECT_GT(wy, 60.0) << "the window moved down with the pointer: " << after;
  (void)ribbon_shot(c, "gui-title-bar-dragged.png");
  const JsonValue report = ribbon_ask(c, "ui.inspect");
  EXPECT_FALSE(report.find("windowMaximized")->as_bool());
}

}  // namespace
}  // namespace tabloom::gui
