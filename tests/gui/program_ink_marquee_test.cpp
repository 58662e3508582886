// The real program under Xvfb: an ink stroke stamped with a brush texture
// (its stamps in the display list and their stripes on the screen), the
// moving dashes around copied cells, the ranges of a formula being typed
// framed on the grid, and the text box editor inside its box with Ctrl+S
// saving. The screenshots stay in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/json.h"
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

float pim_number(const JsonValue& v, std::size_t i) { return static_cast<float>(v.items()[i].as_number().as_f64()); }

float pim_zoom(const JsonValue& report) {
  return static_cast<float>(report.find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
}

// The display list's shapes of one kind that meet the range.
std::vector<JsonValue> pim_drawn(mcp::ControlClient& c, std::string_view kind, std::string_view range = "A1:Z60") {
  std::vector<JsonValue> out;
  const JsonValue drawn = test::control_call(c, "ui.inspect", R"({"range":")" + std::string(range) + R"("})");
  const JsonValue* view = drawn.find("sheetView");
  const JsonValue* list = view != nullptr ? view->find("displayList") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& s : list->items())
    if (s.find("kind")->as_string() == kind) out.push_back(s);
  return out;
}

std::string pim_colour(const JsonValue& shape) { return core::json::to_string(*shape.find("color")); }

bool pim_reddish(const Shot& s, std::uint32_t x, std::uint32_t y) {
  const auto p = s.pixel(x, y);
  return p[0] > 140 && p[1] < 90 && p[2] < 90;
}

TEST(ProgramInk, ATexturedStrokeIsStampedAlongItsPointsInStripesOfItsTexture) {
  test::ScratchDir dir("program-textured-ink");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& c = *started.client;
  const float zoom = pim_zoom(test::inspect_when_drawn(c));
  ASSERT_GT(zoom, 0.0f);

  // An 8 × 8 texture: its left half opaque white, its right half clear, so
  // each stamp shows as a stripe half its length in the stroke's colour.
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) rgba.insert(rgba.end(), {255, 255, 255, static_cast<std::uint8_t>(x < 4 ? 255 : 0)});
  const std::vector<std::uint8_t> png = io::encode_png_rgba(rgba, 8, 8).value();
  const std::string b64 = io::encode_base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  const JsonValue imported = test::control_call(
      c, "engine.execute", R"({"command":"draw.textureImport","params":{"name":"Stripe","mime":"image/png","base64":")" + b64 + R"("}})");
  const JsonValue* result = imported.find("result");
  const JsonValue* id = result != nullptr ? result->find("id") : imported.find("id");
  ASSERT_TRUE(id != nullptr && id->is_string()) << core::json::to_string(imported);
  test::control_call(c, "engine.execute",
                     R"({"command":"draw.stroke","params":{"points":[[100,200],[400,200]],"width":6,"color":"C00000","texture":")" +
                         id->as_string() + R"("}})");
  test::control_call(c, "engine.execute", R"({"command":"selection.set","params":{"range":"A1","active":"A1"}})");
  test::wait_frames(c);

  // One mesh of quads stamped every 4 × the width on the screen, in the stroke's colour.
  const std::vector<JsonValue> meshes = pim_drawn(c, "mesh");
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(pim_colour(meshes[0]), "[192,0,0,255]");
  const std::vector<JsonValue>& pts = meshes[0].find("points")->items();
  ASSERT_EQ(pts.size() % 6, 0u);
  const std::size_t quads = pts.size() / 6;
  const float width = 6 * zoom, spacing = 4 * width, length = 300 * zoom;
  EXPECT_EQ(quads, static_cast<std::size_t>(std::floor(length / spacing)) + 1);
  // Consecutive stamps stand one stamp length apart along the line.
  auto centre_x = [&](std::size_t q) { return (pim_number(pts[6 * q], 0) + pim_number(pts[6 * q + 2], 0)) / 2; };
  EXPECT_NEAR(centre_x(1) - centre_x(0), spacing, 0.01);

  const Shot shot = test::kept_screenshot(c, "objects-textured-ink.png");
  ASSERT_GT(shot.width, 0u) << started.program->log();
  const std::optional<test::CellBox> a1 = test::cell_box(c, "A1");
  ASSERT_TRUE(a1.has_value());
  // Along the stroke's middle: red stripes half a stamp long with the sheet between them.
  const auto y = static_cast<std::uint32_t>(a1->y + 200 * zoom);
  std::vector<int> runs;
  int run = 0;
  for (auto x = static_cast<std::uint32_t>(a1->x + 100 * zoom + spacing / 2); x < a1->x + 400 * zoom - spacing / 2; ++x) {
    if (pim_reddish(shot, x, y)) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  ASSERT_GE(runs.size(), quads - 3) << "stripes along the stroke";
  for (int r : runs) {
    EXPECT_GE(r, static_cast<int>(spacing / 2) - 3);
    EXPECT_LE(r, static_cast<int>(spacing / 2) + 3);
  }
  test::control_call(c, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// The copied cells' dashes: the green segments of the display list along the range's outline.
std::vector<std::string> pim_dashes(mcp::ControlClient& c) {
  std::vector<std::string> out;
  for (const JsonValue& line : pim_drawn(c, "line", "A1:F10"))
    if (pim_colour(line) == "[16,124,65,255]" && line.find("width")->as_number().as_f64() == 2.0)
      out.push_back(core::json::to_string(*line.find("points")));
  return out;
}

TEST(ProgramCopyMarquee, TheDashesAroundCopiedCellsMoveWhileNothingElseHappens) {
  test::ScratchDir dir("program-copy-marquee");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& c = *started.client;
  (void)test::inspect_when_drawn(c);
  test::control_call(c, "command", R"({"command":"edit.copy","params":{"range":"B2:C4"}})");
  test::wait_frames(c);
  const std::vector<std::string> first = pim_dashes(c);
  ASSERT_FALSE(first.empty());
  // The window keeps drawing by itself (every 60 ms) and the dashes march.
  std::vector<std::string> later;
  for (int i = 0; i < 50 && (later.empty() || later == first); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    later = pim_dashes(c);
  }
  EXPECT_FALSE(later.empty());
  EXPECT_NE(later, first);
  (void)test::kept_screenshot(c, "grid-copy-marquee.png");
  // Escape ends the marquee: no dashes, and the window goes quiet.
  test::control_call(c, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(c);
  test::wait_frames(c);
  EXPECT_TRUE(pim_dashes(c).empty());
  test::control_call(c, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

TEST(ProgramReferenceFrames, AFormulaTypedInACellShadesAndFramesTheRangesItNames) {
  test::ScratchDir dir("program-reference-frames");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& c = *started.client;
  (void)test::inspect_when_drawn(c);
  test::control_call(c, "engine.execute", R"({"command":"selection.set","params":{"range":"F8","active":"F8"}})");
  test::control_call(c, "ui.text", R"({"text":"=B2+C4:D6"})");
  test::wait_input_handled(c);
  test::wait_frames(c);
  const Shot shot = test::kept_screenshot(c, "grid-reference-frames.png");
  ASSERT_GT(shot.width, 0u);
  const std::optional<test::CellBox> b2 = test::cell_box(c, "B2"), c4 = test::cell_box(c, "C4"), d6 = test::cell_box(c, "D6");
  ASSERT_TRUE(b2 && c4 && d6);
  // B2 is framed in blue (46, 111, 216) and C4:D6 in red (208, 60, 60), each
  // with its colour's light shade inside.
  auto near = [&](float x, float y, int r, int g, int b, int tolerance) {
    const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
  };
  EXPECT_TRUE(near(b2->x + b2->w / 2, b2->y + 0.5f, 46, 111, 216, 30));
  EXPECT_TRUE(near(c4->x + 0.5f, c4->y + c4->h * 2, 208, 60, 60, 30));
  EXPECT_TRUE(near(d6->x + d6->w - 1, d6->y + d6->h / 2, 208, 60, 60, 30));
  // Inside: white tinted 12 % towards the colour.
  EXPECT_TRUE(near(c4->x + c4->w * 1.5f, c4->y + c4->h * 1.5f, 255 - (255 - 208) * 12 / 100, 255 - (255 - 60) * 12 / 100,
                   255 - (255 - 60) * 12 / 100, 6));
  // The formula's cell itself is not framed, and nothing outside the ranges is tinted.
  EXPECT_TRUE(near(b2->x + b2->w * 6.5f, b2->y + b2->h * 2.5f, 255, 255, 255, 2));
  test::control_call(c, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(c);
  test::wait_frames(c);
  const Shot after = test::kept_screenshot(c, "grid-reference-frames-gone.png");
  const auto p = after.pixel(static_cast<std::uint32_t>(c4->x + c4->w * 1.5f), static_cast<std::uint32_t>(c4->y + c4->h * 1.5f));
  EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << "the shade goes with the edit";
  test::control_call(c, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

TEST(ProgramTextBoxEditor, TheEditorSitsFourPointsInsideTheBoxAndCtrlSSavesTheTypedText) {
  test::ScratchDir dir("program-text-box-editor");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& c = *started.client;
  const float zoom = pim_zoom(test::inspect_when_drawn(c));
  // The workbook has a file, so that Ctrl+S writes it without asking.
  const std::string path = dir.str("notes.xlsx");
  JsonValue p = JsonValue::object();
  p.set("path", path);
  JsonValue call = JsonValue::object();
  call.set("command", "file.saveAs");
  call.set("params", std::move(p));
  test::control_call(c, "engine.execute", core::json::to_string(call));
  const auto written = std::filesystem::last_write_time(path);
  test::control_call(c, "engine.execute", R"({"command":"insert.textBox","params":{"at":"C3","width":160,"height":60,"text":"Plan"}})");
  const test::CellBox c3 = test::cell_box(c, "C3").value();
  const float cx = c3.x + 80 * zoom, cy = c3.y + 30 * zoom;
  test::control_call(c, "ui.click", R"({"x":)" + std::to_string(cx) + R"(,"y":)" + std::to_string(cy) + R"(,"count":2})");
  test::wait_input_handled(c);
  test::wait_frames(c);
  JsonValue state = test::control_call(c, "ui.inspect");
  const JsonValue* edit = state.find("textBox");
  ASSERT_TRUE(edit != nullptr && edit->is_object()) << core::json::to_string(state);
  const JsonValue* editor = edit->find("editor");
  ASSERT_TRUE(editor != nullptr && editor->is_array());
  EXPECT_NEAR(pim_number(*editor, 0), c3.x + 4, 0.01);
  EXPECT_NEAR(pim_number(*editor, 1), c3.y + 4, 0.01);
  EXPECT_NEAR(pim_number(*editor, 2), 160 * zoom - 8, 0.01);
  EXPECT_NEAR(pim_number(*editor, 3), 60 * zoom - 8, 0.01);
  (void)test::kept_screenshot(c, "gui-text-box-editor.png");

  test::control_call(c, "ui.text", R"({"text":" ahead"})");
  test::control_call(c, "ui.key", R"({"key":"S","ctrl":true})");
  test::wait_input_handled(c);
  test::wait_frames(c);
  // Saved: the file is newer and holds the typed text; no "s" was typed.
  for (int i = 0; i < 100 && std::filesystem::last_write_time(path) == written; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(std::filesystem::last_write_time(path), written);
  // The edit was stored before the save; opened again it shows the typed text.
  state = test::control_call(c, "ui.inspect");
  EXPECT_TRUE(state.find("textBox")->is_null());
  test::control_call(c, "ui.click", R"({"x":)" + std::to_string(cx) + R"(,"y":)" + std::to_string(cy) + R"(,"count":2})");
  test::wait_input_handled(c);
  test::wait_frames(c);
  state = test::control_call(c, "ui.inspect");
  ASSERT_TRUE(state.find("textBox")->is_object());
  EXPECT_EQ(state.find("textBox")->find("text")->as_string(), "Plan ahead");
  test::control_call(c, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
