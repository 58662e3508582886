// The real program under Xvfb: a column chart over the grid with its bars
// at the heights of their values, a two-colour picture fitted in a cell, a
// filled rectangle, a rainbow ink stroke and a slicer; the chart moved whole
// on a right-to-left sheet; a slicer's rounded panel in the light and the
// dark palette; a pen stroke thickening with its pressure and a rainbow
// stroke. The screenshots stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "io/builtin_codecs.h"
#include "model/features.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "io/image/png_encode.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Shot = io::testing::DecodedImage;

Shot objects_screenshot(mcp::ControlClient& client, const std::string& keep) {
  return test::kept_screenshot(client, keep);
}

struct ObjectsPx {
  int r, g, b;
};
ObjectsPx objects_px_at(const Shot& s, float x, float y) {
  const auto p = s.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  return ObjectsPx{p[0], p[1], p[2]};
}
bool objects_saturated(const ObjectsPx& p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60; }

// The bars in a box: runs of columns of saturated pixels, with the height
// of each run's tallest column, left to right.
struct ObjectsBar {
  float left, right, height;
};
std::vector<ObjectsBar> objects_bars_in_box(const Shot& s, float x0, float y0, float x1, float y1) {
  std::vector<ObjectsBar> bars;
  std::optional<ObjectsBar> open;
  for (float x = x0; x < x1; x += 1) {
    float count = 0;
    for (float y = y0; y < y1; y += 1)
      if (objects_saturated(objects_px_at(s, x, y))) ++count;
    if (count > 8) {
      if (!open) open = ObjectsBar{x, x, 0};
      open->right = x;
      open->height = std::max(open->height, count);
    } else if (open) {
      if (open->right - open->left > 4) bars.push_back(*open);
      open.reset();
    }
  }
  return bars;
}

float objects_number(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.find(key);
  return m != nullptr && m->is_number() ? static_cast<float>(m->as_number().as_f64()) : 0.0f;
}

// A PNG of 40 × 20 pixels, red (230, 20, 20) at the left half and blue
// (20, 20, 230) at the right, in base64.
std::string objects_red_blue_png_base64() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool left = x < 20;
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(left ? 230 : 20), 20, static_cast<std::uint8_t>(left ? 20 : 230), 255});
    }
  const std::vector<std::uint8_t> png = io::encode_png_rgba(rgba, 40, 20).value();
  return io::encode_base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

TEST(ProgramObjects, ChartPictureShapeInkAndSlicerOverTheGridAndAMirroredChart) {
  test::ScratchDir dir("program-objects");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  const JsonValue report = test::inspect_when_drawn(client);
  const float zoom = objects_number(*report.find("sheetView")->find("viewport"), "zoom");
  ASSERT_GT(zoom, 0.0f);

  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Region"}, {"B1", "Sales"}, {"A2", "North"}, {"B2", "10"}, {"A3", "South"}, {"B3", "40"}}) {
    test::control_call(client, "engine.execute",
                       R"({"command":"cell.set","params":{"cell":")" + cell + R"(","input":")" + input + R"("}})");
  }
  test::control_call(client, "engine.execute",
                     R"({"command":"insert.chart","params":{"range":"A1:B3","type":"column","at":"D2","width":300,"height":220}})");
  // A picture of two halves, red and blue, twice as wide as tall, in B6.
  const std::string b64 = objects_red_blue_png_base64();
  test::control_call(client, "engine.execute", R"({"command":"home.rowHeight","params":{"rows":"6:6","height":40}})");
  test::control_call(client, "engine.execute",
                     R"({"command":"insert.picture","params":{"base64":")" + b64 +
                         R"(","mime":"image/png","at":"B6","placement":"cell"}})");
  test::control_call(client, "engine.execute",
                     R"({"command":"insert.shape","params":{"kind":"rectangle","at":"A12","width":120,"height":60,"fill":"00B050"}})");
  test::control_call(client, "engine.execute",
                     R"({"command":"draw.stroke","params":{"points":[[300,290],[360,300],[420,290],[480,300],[540,290]],"width":8,"effect":"rainbow"}})");
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"K1", "Team"}, {"K2", "Red"}, {"K3", "Blue"}, {"K4", "Red"}}) {
    test::control_call(client, "engine.execute",
                       R"({"command":"cell.set","params":{"cell":")" + cell + R"(","input":")" + input + R"("}})");
  }
  test::control_call(client, "engine.execute", R"({"command":"insert.table","params":{"range":"K1:K4"}})");
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"K2","active":"K2"}})");
  test::control_call(client, "engine.execute",
                     R"({"command":"insert.slicer","params":{"column":"Team","at":"M2","width":150,"height":140}})");
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A20","active":"A20"}})");

  const Shot shot = objects_screenshot(client, "objects-grid.png");
  ASSERT_GT(shot.width, 0u) << started.program->log();
  const std::optional<test::CellBox> d2 = test::cell_box(client, "D2");
  ASSERT_TRUE(d2.has_value());
  const float cw = 300 * zoom, ch = 220 * zoom;
  const std::vector<ObjectsBar> bars = objects_bars_in_box(shot, d2->x + 2, d2->y + 2, d2->x + cw - 2, d2->y + ch - 2);
  ASSERT_EQ(bars.size(), 2u) << "bars in the chart";
  EXPECT_NEAR(bars[1].height / bars[0].height, 4.0, 0.4);  // South is four times North
  EXPECT_LT(bars[0].left, bars[1].left);

  // The picture keeps its shape in B6: red at the left, blue at the right of its middle row.
  const std::optional<test::CellBox> b6 = test::cell_box(client, "B6");
  ASSERT_TRUE(b6.has_value());
  const float mid_x = b6->x + b6->w / 2, mid_y = b6->y + b6->h / 2;
  const ObjectsPx left = objects_px_at(shot, mid_x - 8, mid_y), right = objects_px_at(shot, mid_x + 8, mid_y);
  EXPECT_GT(left.r, 150);
  EXPECT_LT(left.b, 100);
  EXPECT_GT(right.b, 150);
  EXPECT_LT(right.r, 100);
  // Fitted, not stretched: the cell's corners stay white.
  const ObjectsPx corner = objects_px_at(shot, b6->x + 2, b6->y + 2);
  EXPECT_GT(corner.r + corner.g + corner.b, 3 * 230);

  const std::optional<test::CellBox> a12 = test::cell_box(client, "A12");
  ASSERT_TRUE(a12.has_value());
  const ObjectsPx green = objects_px_at(shot, a12->x + 60 * zoom, a12->y + 30 * zoom);
  EXPECT_EQ(green.r, 0);
  EXPECT_EQ(green.g, 176);
  EXPECT_EQ(green.b, 80);

  // The slicer's selected buttons are filled green, one 22-unit row each.
  const std::optional<test::CellBox> m2 = test::cell_box(client, "M2");
  ASSERT_TRUE(m2.has_value());
  int tinted = 0;
  for (float y = m2->y + 26 * zoom; y < m2->y + 140 * zoom; y += 1) {
    const ObjectsPx p = objects_px_at(shot, m2->x + 75 * zoom, y);
    if (p.r == 16 && p.g == 124 && p.b == 65) ++tinted;
  }
  EXPECT_GE(tinted, static_cast<int>(2 * (22 * zoom - 2)));
  EXPECT_LE(tinted, static_cast<int>(2 * (22 * zoom + 1)));
  // Its outline shows whole, the right edge included: the rightmost grey
  // column of the panel runs its whole height.
  auto outline_grey = [](const ObjectsPx& p) {
    return std::abs(p.r - 224) <= 8 && std::abs(p.g - 224) <= 8 && std::abs(p.b - 224) <= 8;
  };
  std::optional<float> edge;
  for (float x = m2->x + 200 * zoom; x > m2->x + 100 * zoom && !edge; x -= 1) {
    if (outline_grey(objects_px_at(shot, x, m2->y + 60 * zoom))) edge = x;
  }
  ASSERT_TRUE(edge.has_value()) << "the slicer's right edge";
  int slicer_edge = 0;
  for (float y = m2->y + 32 * zoom; y < m2->y + 130 * zoom; y += 1) slicer_edge += outline_grey(objects_px_at(shot, *edge, y));
  EXPECT_GT(slicer_edge, static_cast<int>(0.95f * 98 * zoom));

  // On a right-to-left sheet the chart stands at the mirrored place, North still first.
  test::control_call(client, "engine.execute", R"({"command":"view.rightToLeft","params":{"on":true}})");
  const Shot mirrored = objects_screenshot(client, "objects-rtl.png");
  const std::optional<test::CellBox> d2r = test::cell_box(client, "D2");
  ASSERT_TRUE(d2r.has_value());
  const float right_edge = d2r->x + d2r->w;
  const std::vector<ObjectsBar> rtl = objects_bars_in_box(mirrored, right_edge - cw + 2, d2r->y + 2, right_edge - 2, d2r->y + ch - 2);
  ASSERT_EQ(rtl.size(), 2u);
  EXPECT_LT(rtl[0].height, rtl[1].height);
  EXPECT_NEAR(rtl[0].left - (right_edge - cw), bars[0].left - d2->x, 3.0);

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

TEST(ProgramObjects, AnImageFormulaFillsItsCellWithAnotherCellsPicture) {
  test::ScratchDir dir("program-cell-image");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  // Red at the left, blue at the right, twice as wide as tall, in B2.
  const std::string b64 = objects_red_blue_png_base64();
  test::control_call(client, "engine.execute", R"({"command":"home.rowHeight","params":{"rows":"2:4","height":40}})");
  test::control_call(client, "engine.execute",
                     R"({"command":"insert.picture","params":{"base64":")" + b64 +
                         R"(","mime":"image/png","at":"B2","placement":"cell"}})");
  test::control_call(client, "engine.execute",
                     R"j({"command":"cell.set","params":{"cell":"D4","input":"=IMAGE(\"yxo-cell:B2\",,1)"}})j");
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A20","active":"A20"}})");
  const Shot shot = objects_screenshot(client, "objects-cell-image-fill.png");
  ASSERT_GT(shot.width, 0u) << started.program->log();
  const std::optional<test::CellBox> d4 = test::cell_box(client, "D4");
  ASSERT_TRUE(d4.has_value());
  // Filled: the picture reaches the cell's corners, red at the left, blue at the right.
  const ObjectsPx top_left = objects_px_at(shot, d4->x + 3, d4->y + 3);
  const ObjectsPx bottom_right = objects_px_at(shot, d4->x + d4->w - 3, d4->y + d4->h - 3);
  EXPECT_GT(top_left.r, 150);
  EXPECT_LT(top_left.b, 100);
  EXPECT_GT(bottom_right.b, 150);
  EXPECT_LT(bottom_right.r, 100);
  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

TEST(ProgramObjects, ASlicerHasRoundedCornersAndTheColoursOfEachPalette) {
  test::ScratchDir dir("program-slicer-palettes");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  const JsonValue report = test::inspect_when_drawn(client);
  const float z = objects_number(*report.find("sheetView")->find("viewport"), "zoom");
  ASSERT_GT(z, 0.0f);
  for (const auto& [cell, input] :
       std::vector<std::pair<std::string, std::string>>{{"A1", "Team"}, {"A2", "Red"}, {"A3", "Blue"}, {"A4", "Red"}}) {
    test::control_call(client, "engine.execute",
                       R"({"command":"cell.set","params":{"cell":")" + cell + R"(","input":")" + input + R"("}})");
  }
  // The panel stands below the table, whose rows the filter hides.
  test::control_call(client, "engine.execute", R"({"command":"insert.table","params":{"range":"A1:A4"}})");
  const JsonValue inserted = test::control_call(
      client, "engine.execute", R"({"command":"insert.slicer","params":{"column":"Team","at":"C6","width":150,"height":140}})");
  const JsonValue* result = inserted.find("result") != nullptr ? inserted.find("result") : &inserted;
  const float id = objects_number(*result, "slicer");
  test::control_call(client, "engine.execute",
                     R"({"command":"slicer.toggle","params":{"slicer":)" + std::to_string(static_cast<int>(id)) +
                         R"(,"value":"Blue"}})");
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A20","active":"A20"}})");
  const struct {
    bool dark;
    const char* keep;
    ObjectsPx body, header, chosen, unchosen;
  } palettes[] = {{false, "objects-slicer-light.png", {243, 243, 243}, {223, 241, 230}, {16, 124, 65}, {235, 235, 235}},
                  {true, "objects-slicer-dark.png", {41, 41, 41}, {35, 69, 49}, {92, 197, 135}, {66, 66, 66}}};
  for (const auto& c : palettes) {
    test::control_call(client, "ui.set", c.dark ? R"({"dark":true})" : R"({"dark":false})");
    const Shot shot = objects_screenshot(client, c.keep);
    ASSERT_GT(shot.width, 0u) << started.program->log();
    const std::optional<test::CellBox> c6 = test::cell_box(client, "C6");
    ASSERT_TRUE(c6.has_value());
    const auto is = [](const ObjectsPx& p, const ObjectsPx& want) {
      return std::abs(p.r - want.r) <= 2 && std::abs(p.g - want.g) <= 2 && std::abs(p.b - want.b) <= 2;
    };
    // The panel's top and left edges, where the header's colour starts near C6's corner.
    std::optional<float> top, left;
    for (float y = c6->y - 2; y < c6->y + 10 && !top; y += 1)
      if (is(objects_px_at(shot, c6->x + 100 * z, y), c.header)) top = y;
    ASSERT_TRUE(top.has_value()) << c.keep;
    for (float x = c6->x - 2; x < c6->x + 10 && !left; x += 1)
      if (is(objects_px_at(shot, x, *top + 12 * z), c.header)) left = x;
    ASSERT_TRUE(left.has_value()) << c.keep;
    const auto at = [&](float x, float y) { return objects_px_at(shot, *left + x * z, *top + y * z); };
    // The header band, the body between it and the first button, then Red
    // (not chosen) and Blue (chosen) one under the other.
    EXPECT_TRUE(is(at(100, 5), c.header)) << c.keep;
    EXPECT_TRUE(is(at(75, 29), c.body)) << c.keep;
    EXPECT_TRUE(is(at(135, 43), c.unchosen)) << c.keep;
    EXPECT_TRUE(is(at(135, 68), c.chosen)) << c.keep;
    // Below the last button the panel's body again, down to its rounded bottom.
    EXPECT_TRUE(is(at(75, 120), c.body)) << c.keep;
    // The corners are cut round: the very corner pixel shows the cell behind, not the header.
    const ObjectsPx corner = objects_px_at(shot, *left, *top);
    EXPECT_FALSE(is(corner, c.header)) << c.keep << " " << corner.r << "," << corner.g << "," << corner.b;
    EXPECT_TRUE(is(at(6, 6), c.header)) << c.keep;
    // A button's corner is cut as well: its first pixel is the body, not its fill.
    EXPECT_FALSE(is(at(6.3f, 57.3f), c.chosen)) << c.keep;
    EXPECT_TRUE(is(at(135, 60), c.chosen)) << c.keep;
  }
  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// A workbook whose B2 holds a GIF, which no cell shows (only PNG and JPEG
// pictures are drawn; commands refuse to put one there, a file can), and
// whose D4 shows B2's picture by an IMAGE formula.
std::string objects_book_with_a_gif(const test::ScratchDir& dir) {
  io::install_builtin_codecs();
  engine::Engine e;
  e.new_workbook();
  auto run = [&](std::string_view id, const std::string& params) {
    core::Result<JsonValue> r = engine::execute(e, id, core::json::parse(params).value());
    EXPECT_TRUE(r.ok()) << id << ": " << r.error();
  };
  run("home.rowHeight", R"({"rows":"2:4","height":40})");
  run("cell.set", R"j({"cell":"D4","input":"=IMAGE(\"yxo-cell:B2\",,1)"})j");
  const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0, ';'};
  const_cast<model::Workbook&>(*e.documents()[0].workbook)
      .sheet_mut(0)
      ->set_cell_picture(1, 1, model::CellPicture{model::make_shared_bytes(gif), "image/gif", ""});
  const std::string path = dir.str("Gif.json");
  JsonValue p = JsonValue::object();
  p.set("path", path);
  run("file.saveAs", core::json::to_string(p));
  return path;
}

TEST(ProgramObjects, APictureThatCannotBeShownDrawsTheGreyPictureIconInItsCellAndInACellThatNamesIt) {
  test::ScratchDir dir("program-cell-placeholder");
  const std::string book = objects_book_with_a_gif(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A20","active":"A20"}})");
  const Shot shot = objects_screenshot(client, "objects-cell-placeholder.png");
  ASSERT_GT(shot.width, 0u) << started.program->log();
  const JsonValue report = test::control_call(client, "ui.inspect");
  const float z = objects_number(*report.find("sheetView")->find("viewport"), "zoom");
  for (const char* cell : {"B2", "D4"}) {
    const std::optional<test::CellBox> box = test::cell_box(client, cell);
    ASSERT_TRUE(box.has_value()) << cell;
    // The icon's grey stands inside the cell less 2 points, none of it in that margin.
    auto grey_in = [&](float x0, float y0, float x1, float y1) {
      int n = 0;
      for (float y = y0; y < y1; y += 1)
        for (float x = x0; x < x1; x += 1) {
          const ObjectsPx p = objects_px_at(shot, x, y);
          n += std::abs(p.r - 130) <= 12 && std::abs(p.g - 130) <= 12 && std::abs(p.b - 130) <= 12;
        }
      return n;
    };
    const float m = 2 * z;
    EXPECT_GT(grey_in(box->x + m, box->y + m, box->x + box->w - m, box->y + box->h - m), 10) << cell;  // its frame
    EXPECT_EQ(grey_in(box->x + 1, box->y + 1, box->x + m - 0.5f, box->y + box->h - 1), 0) << cell;
    EXPECT_EQ(grey_in(box->x + 1, box->y + 1, box->x + box->w - 1, box->y + m - 0.5f), 0) << cell;
    // No value text: only the icon.
    int dark_text = 0;
    for (float y = box->y + m; y < box->y + box->h - m; y += 1)
      for (float x = box->x + m; x < box->x + box->w - m; x += 1) {
        const ObjectsPx p = objects_px_at(shot, x, y);
        dark_text += p.r < 60 && p.g < 60 && p.b < 60;
      }
    EXPECT_EQ(dark_text, 0) << cell;
  }
  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// Where a level stroke lies in a box of the screenshot: the columns that
// hold its pixels (those passing `test`), each with how many it holds.
template <class Test>
std::vector<std::pair<float, int>> objects_stroke_columns(const Shot& s, float x0, float y0, float x1, float y1,
                                                          Test&& test) {
  std::vector<std::pair<float, int>> out;
  for (float x = x0; x < x1; x += 1) {
    int n = 0;
    for (float y = y0; y < y1; y += 1) n += test(objects_px_at(s, x, y)) ? 1 : 0;
    if (n > 0) out.emplace_back(x, n);
  }
  return out;
}

// The thickness of the stroke at a fraction of its length.
int objects_thickness_at(const std::vector<std::pair<float, int>>& columns, float fraction) {
  if (columns.empty()) return 0;
  const float x = columns.front().first + fraction * (columns.back().first - columns.front().first);
  for (const auto& [cx, n] : columns)
    if (cx >= x) return n;
  return 0;
}

// A level pen stroke pressed ever harder is drawn ever thicker; a rainbow
// stroke changes colour along its length.
TEST(ProgramObjects, APressedStrokeThickensWithThePressureAndARainbowStrokeChangesColourAlongIt) {
  test::ScratchDir dir("program-ink-pressure");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  const JsonValue report = test::inspect_when_drawn(client);
  const float zoom = objects_number(*report.find("sheetView")->find("viewport"), "zoom");
  ASSERT_GT(zoom, 0.0f);
  // Each segment is drawn at the pressure of its end point (a quarter of the
  // width plus three quarters times the pressure): 2,000, 16,000, then the
  // whole 32,767 twice. Eight units wide, both strokes stay opaque.
  test::control_call(client, "engine.execute",
                     R"({"command":"draw.stroke","params":{"points":[[100,100],[200,100],[300,100],[400,100],[500,100]],)"
                     R"("width":8,"color":"#1F5FC9","pressure":[2000,2000,16000,32767,32767]}})");
  test::control_call(client, "engine.execute",
                     R"({"command":"draw.stroke","params":{"points":[[100,300],[200,300],[300,300],[400,300],[500,300]],)"
                     R"("width":8,"effect":"rainbow"}})");
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A40","active":"A40"}})");
  const Shot shot = objects_screenshot(client, "objects-ink-pressure-rainbow.png");
  ASSERT_GT(shot.width, 0u) << started.program->log();
  const std::optional<test::CellBox> a1 = test::cell_box(client, "A1");
  ASSERT_TRUE(a1.has_value());
  const float x0 = a1->x + 4, x1 = a1->x + 600 * zoom;

  auto pen_blue = [](const ObjectsPx& p) { return p.b > 150 && p.b - p.r > 100; };
  const auto pen = objects_stroke_columns(shot, x0, a1->y + 4, x1, a1->y + 160 * zoom, pen_blue);
  ASSERT_GT(pen.size(), 100u) << "the pen stroke's columns";
  const int light = objects_thickness_at(pen, 0.125f), middle = objects_thickness_at(pen, 0.375f);
  const int heavy = objects_thickness_at(pen, 0.875f);
  // 8 × (0.25 + 0.75 × 2,000 / 32,767) = 2.4 against 8 units.
  EXPECT_GT(light, 0);
  EXPECT_GT(middle, light);
  EXPECT_GT(heavy, middle);
  EXPECT_GE(heavy, 2 * light) << light << " then " << heavy;

  const auto rainbow = objects_stroke_columns(shot, x0, a1->y + 180 * zoom, x1, a1->y + 330 * zoom, objects_saturated);
  ASSERT_GT(rainbow.size(), 100u) << "the rainbow stroke's columns";
  // The colour in the middle of the stroke's thickness near each end.
  auto colour_at = [&](float fraction) {
    const float x = rainbow.front().first + fraction * (rainbow.back().first - rainbow.front().first);
    std::optional<float> top, bottom;
    for (float y = a1->y + 180 * zoom; y < a1->y + 330 * zoom; y += 1) {
      if (!objects_saturated(objects_px_at(shot, x, y))) continue;
      if (!top) top = y;
      bottom = y;
    }
    return objects_px_at(shot, x, top ? (*top + *bottom) / 2 : a1->y);
  };
  const ObjectsPx start = colour_at(0.05f), end = colour_at(0.95f);
  EXPECT_TRUE(objects_saturated(start)) << start.r << "," << start.g << "," << start.b;
  EXPECT_TRUE(objects_saturated(end)) << end.r << "," << end.g << "," << end.b;
  EXPECT_GT(std::abs(start.r - end.r) + std::abs(start.g - end.g) + std::abs(start.b - end.b), 150)
      << "the rainbow's two ends are of different colours";

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
