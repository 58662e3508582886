// The real program under Xvfb with a workbook of three sheets: the tabs
// are drawn at the bottom left, a click on one shows that sheet's cells,
// a double-click renames it by typing, a drag moves it, the right-click
// menu opens above the tab, and the status bar shows the statistics of a
// selected range. The screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <functional>
#include <thread>
#include <span>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "io/builtin_codecs.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

JsonValue ask_with(mcp::ControlClient& client, std::string_view method, const JsonValue& params) {
  core::Result<JsonValue> r = client.call(method, params);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}
JsonValue ask_tabs(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  return ask_with(client, method, core::json::parse(params).value());
}

// Kept as `name` in the build folder, and decoded.
Image screenshot(mcp::ControlClient& client, const std::string& name) {
  const std::filesystem::path kept = std::filesystem::path(YXO_BINARY_DIR) / name;
  std::filesystem::remove(kept);
  JsonValue p = JsonValue::object();
  p.set("path", kept.string());
  ask_with(client, "ui.screenshot", p);
  const std::string png = test::read_all(kept.string());
  std::optional<Image> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image.has_value()) << name;
  return image.value_or(Image{});
}

// Dark pixels in a box: strokes of text.
int ink(const Image& image, float x, float y, float w, float h) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(y); py < static_cast<std::uint32_t>(y + h) && py < image.height; ++py) {
    for (auto px = static_cast<std::uint32_t>(x); px < static_cast<std::uint32_t>(x + w) && px < image.width; ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (p[0] + p[1] + p[2] < 3 * 140) ++n;
    }
  }
  return n;
}

std::string write_three_sheets(const test::ScratchDir& dir) {
  io::install_builtin_codecs();
  engine::Engine e;
  e.new_workbook();
  auto run = [&](std::string_view id, std::string_view params) {
    core::Result<JsonValue> r = engine::execute(e, id, core::json::parse(params).value());
    EXPECT_TRUE(r.ok()) << id << ": " << r.error();
  };
  run("cell.set", R"({"cell":"A1","input":"1000"})");
  run("cell.set", R"({"cell":"A2","input":"2000"})");
  run("home.insertSheet", R"({"name":"Second"})");
  run("cell.set", R"({"cell":"D5","input":"Only on the second sheet"})");
  run("home.insertSheet", R"({"name":"Third"})");
  run("sheet.activate", R"({"sheet":0})");
  const std::string path = dir.str("three.xlsx");
  JsonValue p = JsonValue::object();
  p.set("path", path);
  run("file.saveAs", core::json::to_string(p));
  return path;
}

struct Tab {
  std::string name;
  bool active = false;
  float x = 0, y = 0, w = 0, h = 0;
};

std::vector<Tab> tabs_of(mcp::ControlClient& client) {
  std::vector<Tab> out;
  const JsonValue report = ask_tabs(client, "ui.inspect");
  const JsonValue* tabs = test::report_member(report, {"bottom", "tabs"});
  if (tabs == nullptr || !tabs->is_array()) return out;
  for (const JsonValue& t : tabs->items()) {
    const JsonValue* name = t.find("name");
    const JsonValue* active = t.find("active");
    const std::optional<std::vector<float>> r = test::report_numbers(t.find("rect"), 4);
    if (name == nullptr || active == nullptr || !r) continue;
    out.push_back(Tab{name->as_string(), active->as_bool(), (*r)[0], (*r)[1], (*r)[2], (*r)[3]});
  }
  return out;
}

std::vector<std::string> names_of(const std::vector<Tab>& tabs) {
  std::vector<std::string> names;
  for (const Tab& t : tabs) names.push_back(t.name);
  return names;
}

// Injected input is handled one batch a frame after the request that
// queued it: the report is asked for until it shows what is awaited, or
// until the generous wait for a loaded machine has passed.
JsonValue report_until(mcp::ControlClient& client, const std::function<bool(const JsonValue&)>& ready) {
  JsonValue report;
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
    report = ask_tabs(client, "ui.inspect");
    if (ready(report)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return report;
}

bool tabs_input_done(const JsonValue& report) {
  const JsonValue* pending = report.find("pendingInput");
  return pending == nullptr || pending->as_number().as_f64() == 0;
}

void settle(mcp::ControlClient& client) {
  (void)report_until(client, tabs_input_done);
  (void)ask_tabs(client, "ui.inspect");  // the frame that handled the last batch has drawn
}

void click(mcp::ControlClient& client, float x, float y, int count = 1, std::string_view button = "left") {
  JsonValue p = JsonValue::object();
  p.set("x", static_cast<double>(x));
  p.set("y", static_cast<double>(y));
  p.set("count", static_cast<std::uint64_t>(count));
  p.set("button", std::string(button));
  ask_with(client, "ui.click", p);
  settle(client);
}

struct MenuRow {
  std::string label;
  bool enabled = false;
  float x = 0, y = 0, w = 0, h = 0;
};

float menu_number(const JsonValue& v) { return static_cast<float>(v.as_number().as_f64()); }

std::vector<MenuRow> menu_rows(const JsonValue& report) {
  std::vector<MenuRow> out;
  const JsonValue* bottom = report.find("bottom");
  const JsonValue* menu = bottom != nullptr ? bottom->find("menu") : nullptr;
  if (menu == nullptr || !menu->is_array()) return out;
  for (const JsonValue& m : menu->items()) {
    const JsonValue* label = m.find("label");
    const JsonValue* enabled = m.find("enabled");
    const std::optional<std::vector<float>> r = test::report_numbers(m.find("rect"), 4);
    if (label == nullptr || enabled == nullptr || !r) continue;
    out.push_back(MenuRow{label->as_string(), enabled->as_bool(), (*r)[0], (*r)[1], (*r)[2], (*r)[3]});
  }
  return out;
}

// The open tab menu's frame (x, y, width, height) and how far it scrolls,
// none while no menu is drawn: a slow frame may not have drawn the menu a
// click opened yet.
struct MenuFrame {
  float x = 0, y = 0, w = 0, h = 0, max_scroll = 0;
};
std::optional<MenuFrame> menu_frame(const JsonValue& report) {
  const std::optional<std::vector<float>> f = test::report_numbers(test::report_member(report, {"bottom", "menuFrame"}), 4);
  const JsonValue* max_scroll = test::report_member(report, {"bottom", "menuMaxScroll"});
  if (!f || max_scroll == nullptr || !max_scroll->is_number()) return std::nullopt;
  return MenuFrame{(*f)[0], (*f)[1], (*f)[2], (*f)[3], menu_number(*max_scroll)};
}

// The report once the tab menu is drawn (the last report when it never is).
JsonValue report_with_menu(mcp::ControlClient& client) {
  return report_until(client, [](const JsonValue& r) { return menu_frame(r).has_value(); });
}

// The tabs once the window has taken the size asked for and the strip is
// laid out for it: a resize comes back from the window system some frames
// later, and the strip is laid out again at a new interface size a frame
// after that. Two reports some frames apart agree on every tab's place
// (none when they never do within the wait).
std::vector<Tab> tabs_when_laid_out(mcp::ControlClient& client, float width, float height) {
  const auto sized = [&](const JsonValue& r) {
    const std::optional<std::vector<float>> size = test::report_numbers(r.find("window"), 2);
    return size && (*size)[0] == width && (*size)[1] == height;
  };
  (void)report_until(client, sized);
  std::vector<Tab> tabs = tabs_of(client);
  const auto same_places = [](const std::vector<Tab>& a, const std::vector<Tab>& b) {
    return !a.empty() && a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Tab& x, const Tab& y) {
             return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h;
           });
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kProgramWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    test::wait_frames(client, 3);
    const std::vector<Tab> again = tabs_of(client);
    const bool still = same_places(again, tabs) && sized(ask_tabs(client, "ui.inspect"));
    tabs = again;
    if (still) return tabs;
  }
  ADD_FAILURE() << "the sheet tabs were never laid out for a window of " << width << " by " << height;
  return {};
}

TEST(ProgramSheetTabs, TabsSwitchRenameMoveAndTheStatusBarSumsTheSelection) {
  test::ScratchDir dir("program-sheet-tabs");
  const std::string book = write_three_sheets(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  const JsonValue first = test::inspect_when_drawn(client);
  const auto& grid = first.find("grid")->items();
  const float gy = static_cast<float>(grid[1].as_number().as_f64());

  // Three tabs at the bottom left, below the grid, the first active.
  std::vector<Tab> tabs = tabs_of(client);
  ASSERT_EQ(names_of(tabs), (std::vector<std::string>{"Sheet1", "Second", "Third"}));
  EXPECT_TRUE(tabs[0].active);
  EXPECT_LT(tabs[0].x, 200.0f);
  EXPECT_GT(tabs[0].y, gy + static_cast<float>(grid[3].as_number().as_f64()) - 1);
  Image shot = screenshot(client, "gui-sheet-tabs.png");
  // Each tab's name is ink inside its tab.
  for (const Tab& t : tabs) EXPECT_GT(ink(shot, t.x + 8, t.y + 6, t.w - 16, t.h - 12), 20) << t.name;
  // D5 of the second sheet is empty on the first.
  const std::optional<test::CellBox> d5 = test::cell_box(client, "D5");
  ASSERT_TRUE(d5 && d5->visible);
  EXPECT_EQ(ink(shot, d5->x + 3, d5->y + 2, d5->w - 6, d5->h - 4), 0);

  // A click on "Second" makes it active, and the grid shows its D5.
  click(client, tabs[1].x + tabs[1].w / 2, tabs[1].y + tabs[1].h / 2);
  tabs = tabs_of(client);
  EXPECT_TRUE(tabs[1].active);
  EXPECT_EQ(ask_tabs(client, "cell.get", R"({"cell":"D5"})").find("value")->as_string(), "Only on the second sheet");
  shot = screenshot(client, "gui-sheet-tabs-second.png");
  EXPECT_GT(ink(shot, d5->x + 3, d5->y + 2, d5->w - 6, d5->h - 4), 10);

  // A double-click opens the rename field with the name; typed text replaces it, Enter stores it.
  click(client, tabs[2].x + tabs[2].w / 2, tabs[2].y + tabs[2].h / 2, 2);
  JsonValue report = ask_tabs(client, "ui.inspect");
  EXPECT_EQ(report.find("bottom")->find("renaming")->as_string(), "Third");
  for (int i = 0; i < 5; ++i) ask_tabs(client, "ui.key", R"({"key":"Backspace"})");
  ask_tabs(client, "ui.text", R"({"text":"Budget 2027"})");
  settle(client);
  screenshot(client, "gui-sheet-tabs-rename.png");
  ask_tabs(client, "ui.key", R"({"key":"Enter"})");
  settle(client);
  tabs = tabs_of(client);
  EXPECT_EQ(names_of(tabs), (std::vector<std::string>{"Sheet1", "Second", "Budget 2027"}));
  EXPECT_TRUE(ask_tabs(client, "ui.inspect").find("bottom")->find("renaming")->is_null());

  // "Sheet1" dragged far past the last tab moves to the end, with no error box.
  JsonValue drag = JsonValue::object();
  drag.set("x", static_cast<double>(tabs[0].x + tabs[0].w / 2));
  drag.set("y", static_cast<double>(tabs[0].y + tabs[0].h / 2));
  drag.set("toX", static_cast<double>(tabs[2].x + tabs[2].w * 4));
  drag.set("toY", static_cast<double>(tabs[0].y + tabs[0].h / 2));
  ask_with(client, "ui.drag", drag);
  settle(client);
  // The release's move lands in a later frame on a loaded machine.
  const std::vector<std::string> moved{"Second", "Budget 2027", "Sheet1"};
  tabs = tabs_of(client);
  for (int i = 0; i < 150 && names_of(tabs) != moved; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tabs = tabs_of(client);
  }
  EXPECT_EQ(names_of(tabs), moved);
  EXPECT_TRUE(ask_tabs(client, "ui.inspect").find("message")->is_null());

  // On Sheet1 (now active), A1:A2 selected: the status bar reads Sum: 3,000.
  ask_tabs(client, "selection.set", R"({"range":"A1:A2"})");
  settle(client);
  shot = screenshot(client, "gui-status-bar-sum.png");
  report = ask_tabs(client, "ui.inspect");
  const JsonValue& stats = *report.find("bottom")->find("statusBar")->find("stats");
  std::vector<std::string> texts;
  for (const JsonValue& s : stats.items()) texts.push_back(s.find("text")->as_string());
  EXPECT_EQ(texts, (std::vector<std::string>{"Average: 1,500", "Count: 2", "Sum: 3,000"}));
  const auto& sum_rect = stats.items().back().find("rect")->items();
  EXPECT_GT(ink(shot, static_cast<float>(sum_rect[0].as_number().as_f64()),
                static_cast<float>(sum_rect[1].as_number().as_f64()),
                static_cast<float>(sum_rect[2].as_number().as_f64()),
                static_cast<float>(sum_rect[3].as_number().as_f64())),
            30);

  // Idle frames with the range selected ask the engine nothing more.
  auto engine_commands = [&] {
    return ask_tabs(client, "ui.inspect").find("perf")->find("engineCommands")->as_number().as_f64();
  };
  const double asked = engine_commands();
  for (int i = 0; i < 60; ++i) (void)ask_tabs(client, "ui.inspect");
  EXPECT_EQ(engine_commands(), asked);

  // The right-click menu opens above the tab with its rows; Hide hides that sheet.
  click(client, tabs[2].x + tabs[2].w / 2, tabs[2].y + tabs[2].h / 2, 1, "right");
  report = report_with_menu(client);
  const JsonValue* menu_rows_drawn = test::report_member(report, {"bottom", "menu"});
  ASSERT_TRUE(menu_rows_drawn != nullptr && menu_rows_drawn->is_array()) << "the right click drew no tab menu";
  const JsonValue& menu = *menu_rows_drawn;
  ASSERT_EQ(menu.items().size(), 10u);
  shot = screenshot(client, "gui-sheet-tab-menu.png");
  float hide_x = 0, hide_y = 0;
  for (const JsonValue& row : menu.items()) {
    const auto& r = row.find("rect")->items();
    const float x = static_cast<float>(r[0].as_number().as_f64()), y = static_cast<float>(r[1].as_number().as_f64());
    if (row.find("enabled")->as_bool()) {
      EXPECT_GT(ink(shot, x + 6, y + 3, 120, 18), 10) << row.find("label")->as_string();
    }
    EXPECT_LE(y + 24, tabs[0].y);  // above the tabs, which stay readable
    if (row.find("label")->as_string() == "Hide") {
      hide_x = x + 20;
      hide_y = y + 10;
    }
  }
  click(client, hide_x, hide_y);
  tabs = tabs_of(client);
  EXPECT_EQ(names_of(tabs), (std::vector<std::string>{"Second", "Budget 2027"}));

  // The dark interface: the strip and the status bar take the dark roles,
  // the active tab its lighter fill, and the names stay light on dark.
  ask_tabs(client, "command", R"({"command":"view.theme","params":{"mode":"dark"}})");
  settle(client);
  shot = screenshot(client, "gui-sheet-tabs-dark.png");
  auto pixel_is = [&](float x, float y, int r, int g, int b) {
    const std::span<const std::uint8_t> p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return std::abs(p[0] - r) < 4 && std::abs(p[1] - g) < 4 && std::abs(p[2] - b) < 4;
  };
  EXPECT_TRUE(pixel_is(3, tabs[0].y + tabs[0].h / 2, 0x29, 0x29, 0x29));
  EXPECT_TRUE(pixel_is(300, static_cast<float>(shot.height) - 4, 0x29, 0x29, 0x29));
  const Tab& active = tabs[0].active ? tabs[0] : tabs[1];
  EXPECT_TRUE(pixel_is(active.x + 3, active.y + 6, 0x3A, 0x3A, 0x3A));
  int light = 0;
  for (const Tab& t : tabs) {
    for (auto y = static_cast<std::uint32_t>(t.y + 6); y < static_cast<std::uint32_t>(t.y + t.h - 6); ++y) {
      for (auto x = static_cast<std::uint32_t>(t.x + 8); x < static_cast<std::uint32_t>(t.x + t.w - 8); ++x) {
        const std::span<const std::uint8_t> p = shot.pixel(x, y);
        if (p[0] + p[1] + p[2] > 3 * 160) ++light;
      }
    }
  }
  EXPECT_GT(light, 40);
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {


// At 200 % in a window of 1280 by 500 the tab menu is taller than the
// window: its frame fills the window's height, the rows it shows lie in it,
// and the wheel over it brings every row into the frame, where a click on
// it does its part (the last row's closes the menu, the one before opens
// its dialog).
TEST(ProgramSheetTabs, TheTabMenuScrollsInAShortWindow) {
  test::ScratchDir dir("program-sheet-tab-menu-scroll");
  const std::string book = write_three_sheets(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  ask_tabs(client, "ui.resize", R"({"width":1280,"height":500})");
  ask_tabs(client, "command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  settle(client);
  const float window_h = 500;
  // The tabs are clicked where the short window at 200 % draws them.
  ASSERT_EQ(tabs_when_laid_out(client, 1280, window_h).size(), 3u);
  const std::vector<std::string> all{"Insert Sheet", "Delete", "Rename", "Move or Copy\u2026", "Duplicate",
                                     "Tab Color", "Hide", "Unhide\u2026", "Protect Sheet\u2026", "Select All Sheets"};

  // Opens the menu and scrolls it until `label` lies whole in its frame;
  // every report on the way keeps the frame and the rows inside the window.
  const auto reach = [&](const std::string& label, std::vector<std::string>* seen) -> std::optional<MenuRow> {
    std::vector<Tab> tabs = tabs_of(client);
    if (tabs.empty()) return std::nullopt;
    click(client, tabs[0].x + tabs[0].w / 2, tabs[0].y + tabs[0].h / 2, 1, "right");
    for (int step = 0; step < 40; ++step) {
      // A slow frame may not have drawn the menu yet: waited for, never read
      // past what the report holds.
      const JsonValue report = report_with_menu(client);
      const std::optional<MenuFrame> frame = menu_frame(report);
      if (!frame) {
        ADD_FAILURE() << "the tab menu was not drawn within " << test::kProgramWaitMs / 1000 << " s";
        return std::nullopt;
      }
      const float fy = frame->y, fh = frame->h;
      EXPECT_GE(fy, 0.0f);
      EXPECT_LE(fy + fh, window_h);
      EXPECT_GT(frame->max_scroll, 0.0f);
      std::optional<MenuRow> found;
      for (const MenuRow& r : menu_rows(report)) {
        EXPECT_LT(r.y, fy + fh) << r.label;
        EXPECT_GT(r.y + r.h, fy) << r.label;
        const bool whole = r.y >= fy && r.y + r.h <= fy + fh;
        if (whole && seen != nullptr && std::find(seen->begin(), seen->end(), r.label) == seen->end()) {
          seen->push_back(r.label);
        }
        if (whole && r.label == label) found = r;
      }
      if (found) return found;
      JsonValue p = JsonValue::object();
      p.set("x", static_cast<double>(frame->x + frame->w / 2));
      p.set("y", static_cast<double>(fy + fh / 2));
      p.set("dy", -48.0);
      ask_with(client, "ui.wheel", p);
      settle(client);
    }
    return std::nullopt;
  };

  // Opened, the menu does not fit: some rows are not in it until scrolled to.
  std::vector<Tab> tabs = tabs_of(client);
  ASSERT_FALSE(tabs.empty());
  click(client, tabs[0].x + tabs[0].w / 2, tabs[0].y + tabs[0].h / 2, 1, "right");
  {
    const JsonValue opened = report_with_menu(client);
    const std::optional<MenuFrame> frame = menu_frame(opened);
    ASSERT_TRUE(frame.has_value()) << "the right click drew no tab menu";
    const float fy = frame->y, fh = frame->h;
    std::size_t whole = 0;
    for (const MenuRow& r : menu_rows(opened)) whole += r.y >= fy && r.y + r.h <= fy + fh ? 1 : 0;
    EXPECT_LT(whole, all.size());
  }
  screenshot(client, "gui-sheet-tab-menu-short.png");
  ask_tabs(client, "ui.key", R"({"key":"Escape"})");
  settle(client);

  // Protect Sheet…, near the end, opens its dialog.
  std::vector<std::string> seen;
  std::optional<MenuRow> protect = reach("Protect Sheet\u2026", &seen);
  ASSERT_TRUE(protect.has_value()) << "Protect Sheet\u2026 is never whole in the frame";
  screenshot(client, "gui-sheet-tab-menu-scrolled.png");
  click(client, protect->x + 20, protect->y + protect->h / 2);
  JsonValue report = report_until(client, [](const JsonValue& r) {
    const JsonValue* dialog = r.find("dialog");
    return dialog != nullptr && dialog->is_object();
  });
  ASSERT_NE(report.find("dialog"), nullptr);
  EXPECT_NE(core::json::to_string(*report.find("dialog")).find("protectSheet"), std::string::npos)
      << core::json::to_string(*report.find("dialog"));
  ask_tabs(client, "ui.dialog.cancel");
  settle(client);

  // The last row, reached the same way, closes the menu; on the way every
  // row was whole in the frame once.
  std::optional<MenuRow> last = reach("Select All Sheets", &seen);
  ASSERT_TRUE(last.has_value()) << "Select All Sheets is never whole in the frame";
  for (const std::string& label : all) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), label), seen.end()) << label << " never shown whole";
  }
  click(client, last->x + 20, last->y + last->h / 2);
  EXPECT_TRUE(menu_rows(ask_tabs(client, "ui.inspect")).empty());
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

bool overlaps(float ax, float ay, float aw, float ah, const Tab& t) {
  return ax < t.x + t.w && t.x < ax + aw && ay < t.y + t.h && t.y < ay + ah;
}

// At 200 % in windows of 1280 by 600 and by 800 the tab menu opened on the
// first and on the last tab leaves that tab in sight: its frame lies in the
// window and off the tab's rectangle, every row is whole in the frame at
// some scroll, and a click on the last row closes the menu.
TEST(ProgramSheetTabs, TheTabMenuAt200PercentLeavesItsTabInSight) {
  test::ScratchDir dir("program-sheet-tab-menu-beside");
  const std::string book = write_three_sheets(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const std::vector<std::string> all{"Insert Sheet", "Delete", "Rename", "Move or Copy\u2026", "Duplicate",
                                     "Tab Color", "Hide", "Unhide\u2026", "Protect Sheet\u2026", "Select All Sheets"};
  ask_tabs(client, "command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  for (const int height : {600, 800}) {
    JsonValue size = JsonValue::object();
    size.set("width", 1280.0);
    size.set("height", static_cast<double>(height));
    ask_with(client, "ui.resize", size);
    settle(client);
    (void)test::wait_glyphs_arrived(client);
    for (const std::size_t which : {std::size_t{0}, std::size_t{2}}) {
      const std::string where = std::to_string(height) + " high, tab " + std::to_string(which);
      // The tabs as laid out at this size: two reports in a row agree.
      std::vector<Tab> tabs = tabs_of(client);
      for (int i = 0; i < 100; ++i) {
        settle(client);
        const std::vector<Tab> again = tabs_of(client);
        const bool same = again.size() == tabs.size() &&
                          std::equal(again.begin(), again.end(), tabs.begin(), [](const Tab& a, const Tab& b) {
                            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
                          });
        tabs = again;
        if (same) break;
      }
      ASSERT_EQ(tabs.size(), 3u) << where;
      const Tab tab = tabs[which];
      click(client, tab.x + tab.w / 2, tab.y + tab.h / 2, 1, "right");
      screenshot(client, "gui-sheet-tab-menu-200-" + std::to_string(height) + "-" + std::to_string(which) + ".png");
      std::vector<std::string> seen;
      std::optional<MenuRow> last;
      for (int step = 0; step < 40 && !last; ++step) {
        const JsonValue report = report_with_menu(client);
        const std::optional<MenuFrame> frame = menu_frame(report);
        ASSERT_TRUE(frame.has_value()) << where << ": the tab menu was not drawn";
        const float fx = frame->x, fy = frame->y, fw = frame->w, fh = frame->h;
        EXPECT_FALSE(overlaps(fx, fy, fw, fh, tab)) << where << ": the frame covers the tab";
        EXPECT_GE(fy, 0.0f) << where;
        EXPECT_LE(fy + fh, static_cast<float>(height)) << where;
        EXPECT_GE(fx, 0.0f) << where;
        EXPECT_LE(fx + fw, 1280.0f) << where;
        for (const MenuRow& r : menu_rows(report)) {
          if (r.y < fy || r.y + r.h > fy + fh) continue;
          if (std::find(seen.begin(), seen.end(), r.label) == seen.end()) seen.push_back(r.label);
          if (r.label == all.back()) last = r;
        }
        if (last) break;
        JsonValue p = JsonValue::object();
        p.set("x", static_cast<double>(fx + fw / 2));
        p.set("y", static_cast<double>(fy + fh / 2));
        p.set("dy", -48.0);
        ask_with(client, "ui.wheel", p);
        settle(client);
      }
      ASSERT_TRUE(last.has_value()) << where << ": the last row is never whole in the frame";
      for (const std::string& label : all) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), label), seen.end()) << where << ": " << label;
      }
      click(client, last->x + 20, last->y + last->h / 2);
      EXPECT_TRUE(menu_rows(ask_tabs(client, "ui.inspect")).empty()) << where;
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
