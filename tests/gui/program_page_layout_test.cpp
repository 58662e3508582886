// The real program under Xvfb: the Page Layout view with its rulers, the
// header band showing the page number as printing expands it, and a blank
// page past the data offering "Click to add data". The screenshot stays in
// the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using LayoutShot = io::testing::DecodedImage;

LayoutShot layout_screenshot(mcp::ControlClient& client, const std::string& keep) {
  const std::filesystem::path path = std::filesystem::path(YXO_BINARY_DIR) / keep;
  test::control_call(client, "ui.screenshot", R"({"path":")" + path.string() + R"("})");
  const JsonValue shot = test::control_call(client, "ui.screenshot", "{}");
  const JsonValue* b64 = shot.find("base64");
  if (b64 == nullptr) return {};
  const std::optional<std::string> png = io::decode_base64(b64->as_string());
  if (!png) return {};
  return io::testing::decode_png_rgba(
             std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
      .value_or(LayoutShot{});
}

// Pixels of the rectangle within `tolerance` of the colour.
int layout_pixels_like(const LayoutShot& s, float x0, float y0, float x1, float y1, int r, int g, int b, int tolerance) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(y0, 0.0f)); y < static_cast<std::uint32_t>(y1) && y < s.height; ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(x0, 0.0f)); x < static_cast<std::uint32_t>(x1) && x < s.width; ++x) {
      const auto p = s.pixel(x, y);
      if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) ++n;
    }
  return n;
}

std::vector<float> layout_rect(const JsonValue& v, std::string_view key) {
  std::vector<float> out;
  if (const JsonValue* a = v.find(key); a != nullptr && a->is_array())
    for (const JsonValue& n : a->items()) out.push_back(static_cast<float>(n.as_number().as_f64()));
  return out;
}

TEST(ProgramPageLayout, RulersTheHeaderWithItsPageNumberAndABlankPage) {
  test::ScratchDir dir("program-page-layout");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"pageLayout.pageSetup","params":{"header":"&CPage &P"}})");
  test::control_call(client, "engine.execute", R"({"command":"view.pageLayout","params":{}})");
  JsonValue layout;
  for (int i = 0; i < 100 && !layout.is_object(); ++i) {
    const JsonValue report = test::control_call(client, "ui.inspect");
    if (const JsonValue* p = report.find("pageLayout"); p != nullptr && p->is_object()) layout = *p;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(layout.is_object()) << started.program->log();
  EXPECT_GE(layout.find("pages")->as_number().as_f64(), 1.0);
  EXPECT_GE(layout.find("blankPages")->as_number().as_f64(), 1.0);
  const LayoutShot shot = layout_screenshot(client, "gui-page-layout-view.png");
  ASSERT_GT(shot.width, 0u);
  const std::vector<float> page = layout_rect(layout, "firstPage");
  const std::vector<float> inner = layout_rect(layout, "firstPrintable");
  const std::vector<float> ruler = layout_rect(layout, "topRuler");
  ASSERT_EQ(page.size(), 4u);
  ASSERT_EQ(inner.size(), 4u);
  ASSERT_EQ(ruler.size(), 4u);
  // The ruler: light grey margins and a white printable span over the page.
  EXPECT_GT(layout_pixels_like(shot, page[0] + 2, ruler[1] + 4, inner[0] - 2, ruler[3] - 4, 214, 214, 214, 2), 10);
  EXPECT_GT(layout_pixels_like(shot, inner[0] + 40, ruler[1] + 3, inner[0] + 60, ruler[1] + 5, 255, 255, 255, 0), 10);
  // The header's "Page 1" in the top margin's middle, dark on white.
  const float mid = (inner[0] + inner[2]) / 2;
  EXPECT_GT(layout_pixels_like(shot, mid - 40, page[1] + 4, mid + 40, inner[1] - 2, 0, 0, 0, 110), 20);
  // The first cell's text inside the printable area.
  EXPECT_GT(layout_pixels_like(shot, inner[0] + 2, inner[1] + 2, inner[0] + 90, inner[1] + 18, 0, 0, 0, 110), 20);
  // A blank page past the data: its hint in grey.
  const std::vector<float> blank = layout_rect(layout, "firstBlank");
  ASSERT_EQ(blank.size(), 4u);
  EXPECT_GT(layout_pixels_like(shot, blank[0], (blank[1] + blank[3]) / 2 - 15, blank[2], (blank[1] + blank[3]) / 2 + 15, 150,
                               150, 150, 30),
            20);
  // The header edited in place: a click on the band's left part, typed text
  // with an ampersand, Enter; stored with the ampersand doubled and printed as typed.
  const float band_y = (page[1] + inner[1]) / 2;
  const std::string bx = std::to_string(inner[0] + 20), by = std::to_string(band_y);
  test::control_call(client, "ui.drag", R"({"x":)" + bx + R"(,"y":)" + by + R"(,"toX":)" + bx + R"(,"toY":)" + by + R"(,"steps":1})");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  test::control_call(client, "ui.text", R"({"text":"R&D"})");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  layout_screenshot(client, "gui-header-editor.png");
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  std::string header;
  for (int i = 0; i < 100 && header.empty(); ++i) {
    const JsonValue r = test::control_call(client, "engine.execute", R"({"command":"pageLayout.pageSetup","params":{}})");
    const JsonValue* result = r.find("result") != nullptr ? r.find("result") : &r;
    const JsonValue* h = result->find("header");
    if (h != nullptr && h->is_string() && h->as_string().find("R&&D") != std::string::npos) header = h->as_string();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(header, "&LR&&D&CPage &P");
  const LayoutShot stored = layout_screenshot(client, "gui-page-layout-header.png");
  EXPECT_GT(layout_pixels_like(stored, inner[0], page[1] + 4, inner[0] + 60, inner[1] - 2, 0, 0, 0, 110), 10);

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
