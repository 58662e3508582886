// The real program under Xvfb driven by injected pointer events: a shape
// dragged by its body shows a dashed outline where it goes and moves at the
// release, one command; a corner handle resizes it; the pen's stroke shows
// while it is drawn and becomes one stroke at the release; the eraser takes
// it. Screenshots stay in the build folder (objects-drag-*.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// Waits until every injected event has been handled, then a few frames more.
JsonValue pog_settled(mcp::ControlClient& client) {
  JsonValue r;
  for (int i = 0; i < 300; ++i) {
    r = test::control_call(client, "ui.inspect");
    const JsonValue* pending = r.find("pendingInput");
    if (pending != nullptr && pending->as_number().as_f64() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (int i = 0; i < 3; ++i) r = test::control_call(client, "ui.inspect");
  return r;
}

double pog_engine_commands(const JsonValue& inspect) {
  return inspect.find("perf")->find("engineCommands")->as_number().as_f64();
}

std::string pog_point(float x, float y) { return R"("x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y); }

std::string pog_last_journal(mcp::ControlClient& client) {
  const JsonValue j = test::control_call(client, "engine.journal");
  if (!j.is_array() || j.items().empty()) return {};
  const JsonValue& e = j.items().back();
  return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
}

io::testing::DecodedImage pog_shot(mcp::ControlClient& client, const std::string& name) {
  const std::string path = (std::filesystem::path(YXO_BINARY_DIR) / name).string();
  JsonValue p = JsonValue::object();
  p.set("path", path);
  EXPECT_TRUE(client.call("ui.screenshot", std::move(p)).ok());
  const std::string png = test::read_all(path);
  return io::testing::decode_png_rgba(
             std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()))
      .value_or(io::testing::DecodedImage{});
}

int pog_count(const io::testing::DecodedImage& image, float x, float y, float w, float h, int r, int g, int b) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(std::max(y, 0.0f)); py < std::min<std::uint32_t>(image.height, y + h); ++py)
    for (auto px = static_cast<std::uint32_t>(std::max(x, 0.0f)); px < std::min<std::uint32_t>(image.width, x + w); ++px) {
      const auto p = image.pixel(px, py);
      n += std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
    }
  return n;
}

// The dashed outline's segments in the display list: their bounding boxes.
std::vector<std::array<float, 4>> pog_outline_segments(mcp::ControlClient& client) {
  std::vector<std::array<float, 4>> out;
  const JsonValue drawn = test::control_call(client, "ui.inspect", R"({"range":"A1:L20"})");
  const JsonValue* view = drawn.find("sheetView");
  const JsonValue* list = view != nullptr ? view->find("displayList") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& shape : list->items()) {
    if (shape.find("kind")->as_string() != "line") continue;
    if (core::json::to_string(*shape.find("color")) != "[60,60,60,255]") continue;
    const std::vector<JsonValue>& rect = shape.find("rect")->items();
    if (rect.size() != 4) continue;
    out.push_back({static_cast<float>(rect[0].as_number().as_f64()), static_cast<float>(rect[1].as_number().as_f64()),
                   static_cast<float>(rect[2].as_number().as_f64()), static_cast<float>(rect[3].as_number().as_f64())});
  }
  return out;
}

TEST(ProgramObjectGestures, AShapeIsDraggedResizedDrawnOverAndErasedByThePointer) {
  test::ScratchDir dir("program-object-gestures");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& c = *started.client;
  const JsonValue report = test::inspect_when_drawn(c);
  const float zoom = static_cast<float>(report.find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
  ASSERT_GT(zoom, 0.0f);
  test::control_call(c, "engine.execute",
                     R"({"command":"insert.shape","params":{"kind":"rectangle","at":"C3","width":100,"height":50,"fill":"C00000"}})");
  test::control_call(c, "engine.execute", R"({"command":"selection.set","params":{"range":"A20"}})");
  const test::CellBox c3 = test::cell_box(c, "C3").value();
  const test::CellBox d3 = test::cell_box(c, "D3").value();
  pog_settled(c);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = pog_engine_commands(pog_settled(c));

  // Held 80 units right: the outline shows where it goes, and nothing is sent.
  const float px = c3.x + 30 * zoom, py = c3.y + 20 * zoom;
  test::control_call(c, "ui.drag", "{" + pog_point(px, py) + R"(,"toX":)" + std::to_string(px + 80 * zoom) + R"(,"toY":)" +
                                       std::to_string(py) + R"(,"steps":6,"hold":true})");
  const JsonValue mid = pog_settled(c);
  EXPECT_EQ(pog_engine_commands(mid), before);
  const io::testing::DecodedImage held = pog_shot(c, "objects-drag-outline.png");
  const std::vector<std::array<float, 4>> segments = pog_outline_segments(c);
  // Dashes along the top edge, from 80 units right of C3's left edge to 100 units further.
  int top_dashes = 0;
  for (const auto& s : segments) {
    if (std::abs(s[1] - c3.y) < 1.5f && s[3] < 1.5f && s[0] >= c3.x + 80 * zoom - 1 && s[0] + s[2] <= c3.x + 180 * zoom + 1)
      ++top_dashes;
  }
  EXPECT_GT(top_dashes, 5) << segments.size() << " outline segments";
  // The shape is still drawn where it was.
  EXPECT_GT(pog_count(held, c3.x + 5, c3.y + 5, 20, 20, 192, 0, 0), 300);
  test::control_call(c, "ui.release", "{" + pog_point(px + 80 * zoom, py) + "}");
  pog_settled(c);
  EXPECT_EQ(pog_last_journal(c), R"(object.move {"at":"D3","dx":16.0,"dy":0.0,"id":1,"kind":"shape"})");
  const io::testing::DecodedImage moved = pog_shot(c, "objects-drag-moved.png");
  EXPECT_LT(pog_count(moved, c3.x + 2, c3.y + 5, 10, 20, 192, 0, 0), 5);
  EXPECT_GT(pog_count(moved, d3.x + 16 * zoom + 3, d3.y + 5, 20, 20, 192, 0, 0), 300);

  // The bottom-right handle 40 units right and down.
  const float hx = d3.x + 116 * zoom, hy = d3.y + 50 * zoom;
  test::control_call(c, "ui.drag", "{" + pog_point(hx, hy) + R"(,"toX":)" + std::to_string(hx + 40 * zoom) + R"(,"toY":)" +
                                       std::to_string(hy + 40 * zoom) + R"(,"steps":6})");
  pog_settled(c);
  EXPECT_EQ(pog_last_journal(c),
            R"(object.move {"at":"D3","dx":16.0,"dy":0.0,"height":90.0,"id":1,"kind":"shape","width":140.0})");

  // The pen: the stroke shows in blue while drawn, and is one stroke at the release.
  test::control_call(c, "engine.execute", R"({"command":"draw.pen","params":{"on":true}})");
  const test::CellBox b12 = test::cell_box(c, "B12").value();
  const float sx = b12.x + 5, sy = b12.y + 5;
  test::control_call(c, "ui.drag", "{" + pog_point(sx, sy) + R"(,"toX":)" + std::to_string(sx + 200) + R"(,"toY":)" +
                                       std::to_string(sy + 40) + R"(,"steps":8,"hold":true})");
  pog_settled(c);
  const io::testing::DecodedImage stroke = pog_shot(c, "objects-drag-pen.png");
  EXPECT_GT(pog_count(stroke, sx, sy - 5, 200, 50, 31, 95, 201), 150);
  test::control_call(c, "ui.release", "{" + pog_point(sx + 200, sy + 40) + "}");
  pog_settled(c);
  const std::string drawn = pog_last_journal(c);
  EXPECT_EQ(drawn.rfind(R"(draw.stroke {"points":[[)", 0), 0u) << drawn;

  // The eraser across the stroke's middle takes it, one command.
  test::control_call(c, "engine.execute", R"({"command":"draw.eraser","params":{"on":true}})");
  test::control_call(c, "ui.drag", "{" + pog_point(sx + 100, sy - 30) + R"(,"toX":)" + std::to_string(sx + 100) +
                                       R"(,"toY":)" + std::to_string(sy + 80) + R"(,"steps":8})");
  pog_settled(c);
  EXPECT_EQ(pog_last_journal(c), R"(object.delete {"ids":[2],"kind":"shape"})");
  test::control_call(c, "engine.execute", R"({"command":"draw.eraser","params":{"on":false}})");
  const io::testing::DecodedImage erased = pog_shot(c, "objects-drag-erased.png");
  EXPECT_EQ(pog_count(erased, sx, sy - 5, 200, 50, 31, 95, 201), 0);

  test::control_call(c, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
