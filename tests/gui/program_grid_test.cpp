// The real program under Xvfb painting a formatted sheet through the view
// module: fills, border styles, "#", overflow, merges, data bars and header
// highlighting checked in pixels and in the display list, at 100 %, 400 %
// and 10 %; frozen panes with their split lines; scrolling by injected and
// by real X wheel events; right to left; the Page Break Preview overlay;
// audit marks; the editor over a merged cell. The screenshots are kept in
// the build folder (grid-*.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <thread>

#include "core/addr.h"
#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "program_launcher.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

JsonValue ask(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << " " << params << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

void command(mcp::ControlClient& client, std::string_view id, std::string_view params) {
  ask(client, "command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
}

double frames_drawn(mcp::ControlClient& client) {
  core::Result<JsonValue> r = client.call("ui.inspect", JsonValue::object());
  const JsonValue* perf = r.ok() ? r.value().find("perf") : nullptr;
  const JsonValue* n = perf != nullptr ? perf->find("framesDrawn") : nullptr;
  return n != nullptr && n->is_number() ? n->as_number().as_f64() : -1;
}

// A screenshot of the next drawn frame, kept under `name` in the build folder.
// It waits first for two frames drawn since the commands before it: on a
// loaded machine the first frame at a new zoom (its glyphs made at new
// sizes) can take seconds, longer than the screenshot's own wait for three
// frames allows.
Image shot(mcp::ControlClient& client, const std::string& name = "") {
  const double before = frames_drawn(client);
  for (int waited = 0; waited < test::kProgramWaitMs && before >= 0 && frames_drawn(client) < before + 2; waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  JsonValue p = JsonValue::object();
  if (!name.empty()) p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
  core::Result<JsonValue> r = client.call("ui.screenshot", std::move(p));
  EXPECT_TRUE(r.ok()) << name << ": " << (r.ok() ? "" : r.error());
  std::string png;
  if (!name.empty()) {
    png = test::read_all((std::filesystem::path(YXO_BINARY_DIR) / name).string());
  } else if (r.ok() && r.value().find("base64") != nullptr) {
    png = io::decode_base64(r.value().find("base64")->as_string()).value_or("");
  }
  std::optional<Image> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image.has_value());
  return image.value_or(Image{});
}

bool near(std::span<const std::uint8_t> p, int r, int g, int b, int tolerance = 12) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// Pixels of the colour inside a rectangle of the screenshot.
int count_colour(const Image& image, float x, float y, float w, float h, int r, int g, int b, int tolerance = 12) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(std::max(y, 0.0f)); py < std::min<std::uint32_t>(image.height, y + h); ++py)
    for (auto px = static_cast<std::uint32_t>(std::max(x, 0.0f)); px < std::min<std::uint32_t>(image.width, x + w); ++px)
      n += near(image.pixel(px, py), r, g, b, tolerance);
  return n;
}

test::CellBox box(mcp::ControlClient& client, std::string_view cell) {
  const std::optional<test::CellBox> b = test::cell_box(client, cell);
  EXPECT_TRUE(b.has_value()) << cell;
  return b.value_or(test::CellBox{});
}

// The display list of the last frame over a range.
std::vector<JsonValue> shapes_over(mcp::ControlClient& client, std::string_view range) {
  const JsonValue r = ask(client, "ui.inspect", R"({"range":")" + std::string(range) + R"("})");
  const JsonValue* list = r.find("sheetView") != nullptr ? r.find("sheetView")->find("displayList") : nullptr;
  EXPECT_TRUE(list != nullptr && list->is_array());
  return list != nullptr && list->is_array() ? list->items() : std::vector<JsonValue>{};
}

std::vector<JsonValue> texts_in(const std::vector<JsonValue>& shapes, std::string_view text) {
  std::vector<JsonValue> out;
  for (const JsonValue& s : shapes) {
    const JsonValue* t = s.find("text");
    if (t != nullptr && t->is_string() && t->as_string() == text) out.push_back(s);
  }
  return out;
}

// The formatted fixture, entered through the engine's commands.
void build_fixture(mcp::ControlClient& c) {
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Region"}, {"B1", "Sales"}, {"A2", "North"}, {"B2", "1200"}, {"A3", "South"}, {"B3", "950"},
           {"D2", "Merged title"}, {"A8", "This text is long and overflows to the right"},
           {"C10", "123456789012"}, {"F2", "10"}, {"F3", "40"}, {"F4", "80"}}) {
    command(c, "cell.set", R"({"cell":")" + cell + R"(","input":")" + input + R"("})");
  }
  command(c, "home.fillColor", R"({"range":"A1:B1","color":"#FFD966"})");
  command(c, "home.borders", R"({"range":"A1:B3","preset":"all","style":"thin"})");
  command(c, "home.borders", R"({"range":"A4:B4","preset":"doubleBottom"})");
  command(c, "home.columnWidth", R"({"cols":"D:D","width":140})");
  command(c, "home.rowHeight", R"({"rows":"6:6","height":40})");
  command(c, "home.mergeCells", R"({"range":"D2:E3"})");
  command(c, "home.fillColor", R"({"range":"D2","color":"#DDEBF7"})");
  command(c, "home.numberFormat", R"({"range":"C10","code":"0"})");
  command(c, "home.conditionalFormat", R"({"range":"F2:F4","rule":{"type":"dataBar","color":"#5B9BD5"}})");
  command(c, "home.borders", R"({"range":"D6","preset":"thickOutside","style":"dashed","color":"#C00000"})");
  command(c, "selection.set", R"({"range":"B1:B3","active":"B2"})");
}

class ProgramGrid : public test::ProgramFixture {
 protected:
  ProgramGrid() : ProgramFixture("program-grid-") {}

};

TEST_F(ProgramGrid, PaintsTheFormattedFixtureAtThreeZooms) {
  mcp::ControlClient& c = client();
  build_fixture(c);
  const Image image = shot(c, "grid-fixture-100.png");
  // The fill of B1 beside its text, the real width of column D and row 6.
  const test::CellBox b1 = box(c, "B1"), a1 = box(c, "A1"), d6 = box(c, "D6"), a6 = box(c, "A5");
  EXPECT_GT(count_colour(image, a1.x + a1.w - 10, a1.y + 3, 6, a1.h - 6, 255, 217, 102), 20);
  EXPECT_NEAR(d6.w, a1.w * 140.0f / 64.0f, 1.0f);
  EXPECT_NEAR(d6.h, a6.h * 2, 0.5f);
  // The dashed red frame of D6: red pixels along its top with gaps between.
  const int red_top = count_colour(image, d6.x + 4, d6.y - 1, d6.w - 8, 4, 192, 0, 0, 40);
  EXPECT_GT(red_top, 20);
  EXPECT_LT(red_top, static_cast<int>((d6.w - 8) * 4 * 0.9f));
  // The double line under A4:B4: two dark lines with white between.
  const test::CellBox a4 = box(c, "A4");
  int dark_rows = 0;
  for (int dy = -4; dy <= 3; ++dy) dark_rows += count_colour(image, a4.x + 10, a4.y + a4.h + dy, 20, 1, 0, 0, 0, 150) > 15;
  EXPECT_GE(dark_rows, 2);
  // Data bars: the longest bar fills most of F4, the shortest a little of F2.
  const test::CellBox f2 = box(c, "F2"), f4 = box(c, "F4");
  const int bar2 = count_colour(image, f2.x, f2.y + 3, f2.w, f2.h - 6, 91, 155, 213, 60);
  const int bar4 = count_colour(image, f4.x, f4.y + 3, f4.w, f4.h - 6, 91, 155, 213, 60);
  EXPECT_GT(bar4, 3 * bar2);
  EXPECT_GT(bar2, 0);
  // Header highlighting: column B's header (selected) against D's (not).
  const float header_y = b1.y - 8;
  EXPECT_GT(count_colour(image, b1.x + 2, header_y, 6, 3, 225, 225, 225, 3), 10);
  EXPECT_GT(count_colour(image, d6.x + 2, header_y, 6, 3, 248, 248, 248, 3), 10);
  // The display list: the merged title painted once, the overflowing text
  // drawn from A8 across B8, "#" filling C10, text runs with their fonts.
  EXPECT_EQ(texts_in(shapes_over(c, "D2:E3"), "Merged title").size(), 1u);
  const std::vector<JsonValue> overflow = texts_in(shapes_over(c, "B8"), "This text is long and overflows to the right");
  ASSERT_EQ(overflow.size(), 1u);
  EXPECT_LT(overflow[0].find("x")->as_number().as_f64(), box(c, "B8").x);
  bool hashes = false;
  for (const JsonValue& s : shapes_over(c, "C10")) {
    const JsonValue* t = s.find("text");
    if (t != nullptr && t->is_string() && !t->as_string().empty() &&
        t->as_string().find_first_not_of('#') == std::string::npos) {
      hashes = true;
      EXPECT_GT(s.find("font")->find("size")->as_number().as_f64(), 10.0);
    }
  }
  EXPECT_TRUE(hashes);

  command(c, "view.zoom", R"({"percent":400})");
  (void)shot(c, "grid-fixture-400.png");
  EXPECT_NEAR(box(c, "A1").w, a1.w * 4, 0.5f);
  command(c, "view.zoom", R"({"percent":10})");
  const Image small = shot(c, "grid-fixture-10.png");
  EXPECT_NEAR(box(c, "A1").w, a1.w / 10, 0.1f);
  // At 10 % every row the cell area holds shows (some 380 below the title
  // bar and ribbon); the row header is as wide as three digits need.
  const JsonValue report = ask(c, "ui.inspect");
  const std::string visible = report.find("sheetView")->find("viewport")->find("visible")->as_string();
  EXPECT_NE(visible.find(":"), std::string::npos);
  const double grid_h = report.find("grid")->items()[3].as_number().as_f64();
  const int rows = std::stoi(visible.substr(visible.find_last_not_of("0123456789") + 1));
  EXPECT_GT(rows, 300) << visible;
  EXPECT_GE(rows, static_cast<int>(grid_h / box(c, "A1").h) - 2) << visible << " in " << grid_h;
  (void)small;
}

// Arrow keys pointing at cells in a formula past the window's edge scroll
// the pointed cell into view, as the active cell would.
TEST_F(ProgramGrid, KeyboardPointingPastTheEdgeScrollsThePointedCellIntoView) {
  mcp::ControlClient& c = client();
  command(c, "selection.set", R"({"range":"B2"})");
  const test::CellBox b2 = box(c, "B2");
  ASSERT_TRUE(b2.visible);
  EXPECT_FALSE(box(c, "AF90").visible);
  ask(c, "ui.edit.begin", R"({"text":"=1+"})");
  for (int i = 0; i < 88; ++i) ask(c, "ui.key", R"({"key":"ArrowDown"})");
  for (int i = 0; i < 30; ++i) ask(c, "ui.key", R"({"key":"ArrowRight"})");
  JsonValue report;
  for (int i = 0; i < 200; ++i) {
    report = ask(c, "ui.inspect");
    const JsonValue* pending = report.find("pendingInput");
    if (pending != nullptr && pending->is_number() && pending->as_number().as_f64() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  (void)shot(c, "grid-pointing-reveal.png");
  report = ask(c, "ui.inspect");
  ASSERT_TRUE(report.find("editor") != nullptr && report.find("editor")->is_object());
  const JsonValue* text = report.find("editor")->find("text");
  ASSERT_TRUE(text != nullptr && text->is_string()) << core::json::to_string(report);
  EXPECT_EQ(text->as_string(), "=1+AF90");
  const test::CellBox pointed = box(c, "AF90");
  EXPECT_TRUE(pointed.visible) << "the pointed cell stays out of view";
  EXPECT_FALSE(box(c, "B2").visible);
  // The pointed cell lies wholly inside the cells' area.
  const JsonValue* area = report.find("grid");
  ASSERT_TRUE(area != nullptr && area->is_array() && area->items().size() == 4);
  const double gx = area->items()[0].as_number().as_f64(), gy = area->items()[1].as_number().as_f64();
  const double gw = area->items()[2].as_number().as_f64(), gh = area->items()[3].as_number().as_f64();
  EXPECT_GE(pointed.x, gx);
  EXPECT_GE(pointed.y, gy);
  EXPECT_LE(pointed.x + pointed.w, gx + gw + 1);
  EXPECT_LE(pointed.y + pointed.h, gy + gh + 1);
  // The edit ends where it began: the active cell did not move.
  ask(c, "ui.key", R"({"key":"Escape"})");
  (void)shot(c);
  EXPECT_EQ(ask(c, "ui.inspect").find("nameBox")->as_string(), "B2");
}

TEST_F(ProgramGrid, FrozenPanesStayWhileTheWheelScrolls) {
  mcp::ControlClient& c = client();
  command(c, "cell.set", R"({"cell":"A1","input":"Title"})");
  command(c, "cell.set", R"({"cell":"A40","input":"Row forty"})");
  command(c, "view.freezePanes", R"({"cell":"B3"})");
  const test::CellBox a1 = box(c, "A1"), c3 = box(c, "C3");
  // Injected wheel events over the cells: twelve rows down per notch of 48 points... scrolled twice.
  for (int i = 0; i < 2; ++i)
    ask(c, "ui.wheel", R"({"x":)" + std::to_string(c3.x + 20) + R"(,"y":)" + std::to_string(c3.y + 40) + R"(,"dy":-240})");
  const Image image = shot(c, "grid-frozen-panes.png");
  const JsonValue report = ask(c, "ui.inspect");
  EXPECT_GT(report.find("scroll")->items()[1].as_number().as_f64(), 500.0);
  // The frozen rows and column stay; row 3 went under them; the scrolled rows moved up.
  const test::CellBox a1_after = box(c, "A1");
  EXPECT_EQ(a1_after.y, a1.y);
  EXPECT_TRUE(a1_after.visible);
  EXPECT_FALSE(box(c, "C3").visible);
  EXPECT_TRUE(box(c, "A40").visible);
  // The split lines, in the light interface's faint grey, along the frozen boundaries.
  EXPECT_GT(count_colour(image, c3.x + 30, c3.y - 1, 80, 2, 176, 176, 176, 6), 40);
  EXPECT_GT(count_colour(image, c3.x - box(c, "B3").w - 2, c3.y + 30, 4, 80, 176, 176, 176, 40), 40);
}

TEST_F(ProgramGrid, RealXWheelEventsScrollTheSheet) {
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  mcp::ControlClient& c = client();
  const test::CellBox c5 = box(c, "C5");
  const std::string env = test::x_client_environment(started_.program->xauthority(), dir_);
  ASSERT_FALSE(env.empty());
  const std::string wheel = env + " xdotool mousemove " + std::to_string(static_cast<int>(c5.x)) + " " +
                            std::to_string(static_cast<int>(c5.y)) + " click --repeat 4 --delay 30 5";
  ASSERT_EQ(std::system(wheel.c_str()), 0);
  // Four notches down: twelve default rows, once every notch has arrived.
  const double expected = 4 * 48 / 0.8;
  double scrolled = 0;
  for (int i = 0; i < 150 && std::abs(scrolled - expected) > 0.5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    scrolled = ask(c, "ui.inspect").find("scroll")->items()[1].as_number().as_f64();
  }
  EXPECT_NEAR(scrolled, expected, 0.5);
  EXPECT_FALSE(box(c, "A1").visible);
  (void)shot(c, "grid-real-wheel.png");
}

TEST_F(ProgramGrid, RightToLeftShowsA1AtTheRight) {
  mcp::ControlClient& c = client();
  command(c, "cell.set", R"({"cell":"A1","input":"Alpha"})");
  command(c, "home.fillColor", R"({"range":"B1","color":"#70AD47"})");
  command(c, "view.rightToLeft", R"({"on":true})");
  const Image image = shot(c, "grid-right-to-left.png");
  const test::CellBox a1 = box(c, "A1"), b1 = box(c, "B1");
  const JsonValue report = ask(c, "ui.inspect");
  const double view_right = report.find("sheetView")->find("viewport")->find("view")->items()[0].as_number().as_f64() +
                            report.find("sheetView")->find("viewport")->find("view")->items()[2].as_number().as_f64();
  EXPECT_GT(a1.x, view_right / 2);
  EXPECT_LT(b1.x, a1.x);
  // A1's text is inside A1 (reading left to right), B1's fill left of it.
  int ink = 0;
  for (float y = a1.y + 3; y < a1.y + a1.h - 3; ++y)
    for (float x = a1.x + 2; x < a1.x + a1.w - 2; ++x) {
      const auto p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      ink += p[0] + p[1] + p[2] < 3 * 120;
    }
  EXPECT_GT(ink, 10);
  EXPECT_GT(count_colour(image, b1.x + 4, b1.y + 4, b1.w - 8, b1.h - 8, 112, 173, 71), 50);
}

TEST_F(ProgramGrid, PageBreakPreviewAndAuditMarks) {
  mcp::ControlClient& c = client();
  for (int r = 1; r <= 60; r += 3)
    command(c, "cell.set", R"({"cell":"A)" + std::to_string(r) + R"(","input":"Line )" + std::to_string(r) + R"("})");
  command(c, "cell.set", R"({"cell":"H3","input":"wide"})");
  command(c, "view.pageBreakPreview", "{}");
  Image image;
  for (int i = 0; i < 50; ++i) {
    image = shot(c, "grid-page-break-preview.png");
    if (count_colour(image, 0, 0, static_cast<float>(image.width), static_cast<float>(image.height), 46, 111, 216, 20) > 200)
      break;
  }
  EXPECT_GT(count_colour(image, 0, 0, static_cast<float>(image.width), static_cast<float>(image.height), 46, 111, 216, 20), 200);
  const std::vector<JsonValue> all = shapes_over(c, "A1:Z60");
  // Page 1 is labelled in the view; page 2 begins below it (its label is out of view).
  EXPECT_FALSE(texts_in(all, "Page 1").empty());
  int dashes = 0;
  for (const JsonValue& s : all) {
    const JsonValue* color = s.find("color");
    dashes += s.find("kind")->as_string() == "line" && color->items()[0].as_number().as_f64() == 46 &&
              color->items()[2].as_number().as_f64() == 216;
  }
  EXPECT_GT(dashes, 50);

  command(c, "view.normal", "{}");
  command(c, "data.validation", R"({"range":"C2:C4","type":"whole","operator":"between","formula1":"1","formula2":"9"})");
  command(c, "cell.set", R"({"cell":"C3","input":"50"})");
  command(c, "cell.set", R"({"cell":"E6","input":"=C3*2"})");
  command(c, "data.circleInvalid", "{}");
  command(c, "selection.set", R"({"range":"E6"})");
  command(c, "formulas.tracePrecedents", "{}");
  const Image marks = shot(c, "grid-audit-marks.png");
  const test::CellBox c3 = box(c, "C3"), e6 = box(c, "E6");
  EXPECT_GT(count_colour(marks, c3.x - 4, c3.y - 4, c3.w + 8, c3.h + 8, 216, 36, 36, 30), 30);
  EXPECT_GT(count_colour(marks, c3.x + c3.w, c3.y, e6.x - c3.x - c3.w, e6.y + e6.h - c3.y, 31, 95, 201, 30), 20);
}

TEST_F(ProgramGrid, TheEditorOpensOverAMergedCell) {
  mcp::ControlClient& c = client();
  command(c, "home.mergeCells", R"({"range":"B2:D4"})");
  command(c, "selection.set", R"({"range":"B2"})");
  ask(c, "ui.text", R"({"text":"Typed"})");
  for (int i = 0; i < 50; ++i) {
    const JsonValue report = ask(c, "ui.inspect");
    const JsonValue* editor = report.find("editor");
    if (editor != nullptr && editor->is_object()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const Image image = shot(c, "grid-editor-over-merge.png");
  const test::CellBox b2 = box(c, "B2");
  EXPECT_NEAR(b2.w, 3 * box(c, "E2").w, 0.5f);
  // The editor's green frame runs along the merged area's right and bottom edges.
  EXPECT_GT(count_colour(image, b2.x + b2.w - 4, b2.y + 4, 5, b2.h - 8, 16, 124, 65, 30), static_cast<int>(b2.h - 8));
  EXPECT_GT(count_colour(image, b2.x + 4, b2.y + b2.h - 4, b2.w - 8, 5, 16, 124, 65, 30), static_cast<int>(b2.w - 8));
}

// A text cut at its cell's edge by the next cell's value: inside its cell
// the same pixels as when it runs on over the empty neighbour (the glyphs
// are cut, not dropped or moved), and nothing of it past the edge.
TEST_F(ProgramGrid, ATextIsCutExactlyAtItsCellsEdge) {
  mcp::ControlClient& c = client();
  command(c, "cell.set", R"({"cell":"B3","input":"WWWWWWWWWWWWWWWWWWWWWWWW"})");
  command(c, "home.fontSize", R"({"range":"B3","size":16})");
  const Image over = shot(c, "grid-text-overflowing.png");
  command(c, "cell.set", R"({"cell":"C3","input":"1"})");
  const Image cut = shot(c, "grid-text-cut.png");
  const test::CellBox b3 = box(c, "B3"), c3 = box(c, "C3");
  ASSERT_EQ(over.width, cut.width);
  auto dark = [](std::span<const std::uint8_t> p) { return p[0] + p[1] + p[2] < 3 * 140; };
  int differing = 0, inked = 0, edge_ink = 0;
  const auto left = static_cast<std::uint32_t>(b3.x + 2), right = static_cast<std::uint32_t>(b3.x + b3.w - 2);
  for (auto y = static_cast<std::uint32_t>(b3.y + 2); y < static_cast<std::uint32_t>(b3.y + b3.h - 2); ++y) {
    for (std::uint32_t x = left; x < right; ++x) {
      const auto a = over.pixel(x, y), b = cut.pixel(x, y);
      differing += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
      inked += dark(b);
      edge_ink += x + 4 >= right && dark(b);
    }
  }
  EXPECT_GT(inked, 100);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(edge_ink, 2);  // the last glyph is cut through at the edge
  // Past the edge: the run-on text before, none of it once C3 holds a value
  // (its "1" sits at C3's right end).
  auto ink_in_c3 = [&](const Image& image) {
    int n = 0;
    for (auto y = static_cast<std::uint32_t>(c3.y + 2); y < static_cast<std::uint32_t>(c3.y + c3.h - 2); ++y)
      for (auto x = static_cast<std::uint32_t>(c3.x + 2); x < static_cast<std::uint32_t>(c3.x + c3.w / 2); ++x)
        n += dark(image.pixel(x, y));
    return n;
  };
  EXPECT_GT(ink_in_c3(over), 50);
  EXPECT_EQ(ink_in_c3(cut), 0);
}

TEST_F(ProgramGrid, AnIdleWindowDrawsNothing) {
  mcp::ControlClient& c = client();
  auto perf = [&] {
    const JsonValue report = ask(c, "ui.inspect");
    const JsonValue* p = report.find("perf");
    return p != nullptr ? *p : JsonValue::object();
  };
  auto count = [](const JsonValue& p, const char* key) { return p.find(key)->as_number().as_f64(); };
  // Start from a quiet window: on a loaded machine the frames the start-up
  // asked for may still be coming 300 ms in. Quiet means a second passed in
  // which only the request itself drew.
  JsonValue before = perf();
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const JsonValue next = perf();
    const bool quiet = count(next, "framesDrawn") - count(before, "framesDrawn") <= 1.0;
    before = next;
    if (quiet) break;
  }
  // Three wake-ups of the idle timer pass; the state is what was last drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  const JsonValue after = perf();
  const double drawn = count(after, "framesDrawn") - count(before, "framesDrawn");
  const double skipped = count(after, "idleFramesSkipped") - count(before, "idleFramesSkipped");
  EXPECT_LE(drawn, 2.0);  // the frames the two requests themselves asked for
  EXPECT_GE(skipped, 2.0);
  // A change draws again at once.
  command(c, "cell.set", R"({"cell":"A1","input":"changed"})");
  (void)shot(c);
  EXPECT_GT(perf().find("framesDrawn")->as_number().as_f64(), after.find("framesDrawn")->as_number().as_f64());
}

// The older renderer (OpenGL 2.1) reads each draw list's vertices from its
// start: a screen of cut cell texts at 50 % passes 65,536 vertices, and
// still draws whole, up to its last cells, without ending the program.
class ProgramGridOlderRenderer : public ::testing::Test {
 protected:
  ProgramGridOlderRenderer() : dir_("program-grid-gl21") {}
  void SetUp() override {
    started_ = test::start_program(dir_, {}, {"env", "TABLOOM_GRAPHICS_BACKENDS=gl21"});
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    (void)test::inspect_when_drawn(*started_.client);
  }
  void TearDown() override {
    if (started_.client) {
      (void)started_.client->call("app.quit", JsonValue::object());
      (void)started_.program->wait_exit(10000);
    }
  }
  test::ScratchDir dir_;
  test::StartedProgram started_;
};

TEST_F(ProgramGridOlderRenderer, AScreenPastTheVertexLimitDrawsToItsLastCells) {
  mcp::ControlClient& c = *started_.client;
  command(c, "range.fill", R"({"range":"A1:DZ400","input":"Text that runs on 1234567890"})");
  command(c, "view.zoom", R"({"percent":50})");
  const Image image = shot(c, "grid-older-renderer-dense.png");
  const JsonValue report = ask(c, "ui.inspect");
  ASSERT_NE(report.find("sheetView"), nullptr) << "the program ended";
  const std::string visible = report.find("sheetView")->find("viewport")->find("visible")->as_string();
  // The last cells the view shows in full, two rows and columns in from its corner.
  const std::size_t colon = visible.find(':');
  ASSERT_NE(colon, std::string::npos) << visible;
  const core::CellRef last = core::CellRef::parse_a1(visible.substr(colon + 1)).value();
  ASSERT_GT(last.row, 60u);
  ASSERT_GT(last.col, 40u);
  for (const core::CellRef cell : {core::CellRef{2, 2}, core::CellRef{last.row - 2, last.col - 2}}) {
    const test::CellBox b = box(c, cell.to_a1());
    int ink = 0;
    for (float y = b.y + 1; y < b.y + b.h - 1; ++y)
      for (float x = b.x + 1; x < b.x + b.w - 1; ++x) {
        const auto p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        ink += p[0] + p[1] + p[2] < 3 * 150;
      }
    EXPECT_GT(ink, 10) << cell.to_a1();
  }
}

}  // namespace
}  // namespace tabloom::gui
