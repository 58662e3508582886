// The real program under Xvfb: shapes of several kinds over the grid, read
// from the display list (rounded corners, a 64-point ellipse, an arrow's
// head, an icon by its name, white centred text on a shape and black text
// in a text box) and
// from the screen (a selected text box's handles over its frame). The
// screenshot stays in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "image_fixtures.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

float psh_number(const JsonValue& v, std::size_t i) { return static_cast<float>(v.items()[i].as_number().as_f64()); }

bool psh_colour_is(const JsonValue& shape, int r, int g, int b) {
  const JsonValue& c = *shape.find("color");
  return psh_number(c, 0) == r && psh_number(c, 1) == g && psh_number(c, 2) == b && psh_number(c, 3) == 255;
}

std::vector<JsonValue> psh_display_list(mcp::ControlClient& c) {
  const JsonValue drawn = test::control_call(c, "ui.inspect", R"({"range":"A1:P30"})");
  const JsonValue* list = drawn.find("sheetView") != nullptr ? drawn.find("sheetView")->find("displayList") : nullptr;
  return list != nullptr && list->is_array() ? list->items() : std::vector<JsonValue>{};
}

// The display list once a frame has drawn every one of `colours` and
// `texts` (the inserted objects are drawn a frame or more after their
// commands); the last list, and a failure, when one never came.
std::vector<JsonValue> psh_display_list_with(mcp::ControlClient& c, const std::vector<std::array<int, 3>>& colours,
                                             const std::vector<std::string>& texts) {
  std::vector<JsonValue> list;
  const auto complete = [&] {
    for (const std::array<int, 3>& colour : colours) {
      if (std::none_of(list.begin(), list.end(), [&](const JsonValue& s) {
            return psh_colour_is(s, colour[0], colour[1], colour[2]);
          })) {
        return false;
      }
    }
    for (const std::string& t : texts) {
      if (std::none_of(list.begin(), list.end(), [&](const JsonValue& s) {
            return s.find("kind")->as_string() == "text" && s.find("text")->as_string() == t;
          })) {
        return false;
      }
    }
    return true;
  };
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
    list = psh_display_list(c);
    if (complete()) return list;
    test::wait_frames(c, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the inserted shapes were never all drawn";
  return list;
}

void psh_insert(mcp::ControlClient& c, const std::string& command, const std::string& params) {
  test::control_call(c, "engine.execute", R"({"command":")" + command + R"(","params":)" + params + "}");
}

TEST(ProgramShapes, KindsAreDrawnWithTheirGeometryTextAndHandlesOverATextBox) {
  test::ScratchDir dir("program-shapes");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& c = *started.client;
  const JsonValue report = test::inspect_when_drawn(c);
  const float zoom =
      static_cast<float>(report.find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
  psh_insert(c, "insert.shape",
             R"({"kind":"roundedRectangle","at":"B2","width":160,"height":80,"fill":"1F4E79","line":"C00000","text":"Go"})");
  psh_insert(c, "insert.shape", R"({"kind":"ellipse","at":"F2","width":120,"height":80,"fill":"70AD47"})");
  psh_insert(c, "insert.shape", R"({"kind":"arrow","at":"J2","width":100,"height":60,"line":"7030A0"})");
  psh_insert(c, "insert.textBox", R"({"at":"B9","width":180,"height":70,"text":"Left and top"})");
  psh_insert(c, "insert.icons", R"({"name":"filter","at":"N2","size":60,"color":"00B0F0"})");
  test::wait_frames(c);
  const test::CellBox b2 = test::cell_box(c, "B2").value();
  const test::CellBox j2 = test::cell_box(c, "J2").value();
  const test::CellBox b9 = test::cell_box(c, "B9").value();
  const test::CellBox n2 = test::cell_box(c, "N2").value();
  const std::vector<JsonValue> list = psh_display_list_with(
      c, {{0x1F, 0x4E, 0x79}, {0x70, 0xAD, 0x47}, {0x70, 0x30, 0xA0}, {0x00, 0xB0, 0xF0}}, {"Go", "Left and top"});
  ASSERT_FALSE(list.empty());

  // The rounded rectangle: its top edge is straight from 10 × zoom in from each corner.
  bool rounded = false, ellipse = false, head = false;
  for (const JsonValue& s : list) {
    if (s.find("kind")->as_string() != "polygon") continue;
    const std::vector<JsonValue>& pts = s.find("points")->items();
    if (psh_colour_is(s, 0x1F, 0x4E, 0x79)) {
      float first = 1e9f, last = -1e9f;
      for (const JsonValue& p : pts) {
        if (std::abs(psh_number(p, 1) - b2.y) > 0.01f) continue;
        first = std::min(first, psh_number(p, 0));
        last = std::max(last, psh_number(p, 0));
      }
      EXPECT_NEAR(first, b2.x + 10 * zoom, 0.05);
      EXPECT_NEAR(last, b2.x + 160 * zoom - 10 * zoom, 0.05);
      rounded = true;
    }
    if (psh_colour_is(s, 0x70, 0xAD, 0x47)) ellipse = pts.size() == 64;
    // The arrow's head: its tip at the bottom-right corner, 10 points long whatever the zoom.
    if (psh_colour_is(s, 0x70, 0x30, 0xA0) && pts.size() == 3) {
      const float tx = j2.x + 100 * zoom, ty = j2.y + 60 * zoom;
      EXPECT_NEAR(psh_number(pts[0], 0), tx, 0.05);
      EXPECT_NEAR(psh_number(pts[0], 1), ty, 0.05);
      const float mx = (psh_number(pts[1], 0) + psh_number(pts[2], 0)) / 2 - tx;
      const float my = (psh_number(pts[1], 1) + psh_number(pts[2], 1)) / 2 - ty;
      EXPECT_NEAR(std::hypot(mx, my), 10.0, 0.05);
      EXPECT_NEAR(std::hypot(psh_number(pts[1], 0) - psh_number(pts[2], 0), psh_number(pts[1], 1) - psh_number(pts[2], 1)),
                  10.0, 0.05);
      head = true;
    }
  }
  // The icon's picture in its colour, inside its square.
  const float ix = n2.x + 4 * zoom, iy = n2.y + 4 * zoom, side = 60 * zoom;
  int icon_parts = 0;
  for (const JsonValue& s : list) {
    if (!psh_colour_is(s, 0x00, 0xB0, 0xF0)) continue;
    const JsonValue& r = *s.find("rect");
    EXPECT_GE(psh_number(r, 0), ix - 1);
    EXPECT_GE(psh_number(r, 1), iy - 1);
    EXPECT_LE(psh_number(r, 0) + psh_number(r, 2), ix + side + 1);
    EXPECT_LE(psh_number(r, 1) + psh_number(r, 3), iy + side + 1);
    ++icon_parts;
  }
  EXPECT_GT(icon_parts, 0);
  EXPECT_TRUE(rounded);
  EXPECT_TRUE(ellipse);
  EXPECT_TRUE(head);
  // Texts: white and centred on the shape, black and 4 points in within the text box, both 14 × zoom.
  bool go = false, boxed = false;
  for (const JsonValue& s : list) {
    if (s.find("kind")->as_string() != "text") continue;
    const JsonValue& font = *s.find("font");
    if (s.find("text")->as_string() == "Go") {
      EXPECT_TRUE(psh_colour_is(s, 255, 255, 255));
      EXPECT_NEAR(psh_number(*s.find("rect"), 0) + psh_number(*s.find("rect"), 2) / 2, b2.x + 80 * zoom, 1.0);
      EXPECT_NEAR(font.find("size")->as_number().as_f64(), 14 * zoom, 0.01);
      go = true;
    }
    if (s.find("text")->as_string() == "Left and top") {
      EXPECT_TRUE(psh_colour_is(s, 0, 0, 0));
      EXPECT_NEAR(psh_number(*s.find("rect"), 0), b9.x + 4, 0.5);
      EXPECT_NEAR(font.find("size")->as_number().as_f64(), 14 * zoom, 0.01);
      boxed = true;
    }
  }
  EXPECT_TRUE(go);
  EXPECT_TRUE(boxed);

  // A click selects the text box: its corner handles are drawn over its grey frame.
  const float bx = b9.x, by = b9.y, bw = 180 * zoom, bh = 70 * zoom;
  test::control_call(c, "ui.click", R"({"x":)" + std::to_string(bx + bw / 2) + R"(,"y":)" + std::to_string(by + bh / 2) + "}");
  test::wait_input_handled(c);
  test::wait_frames(c);
  io::testing::DecodedImage shot;
  auto near_rgb = [&](float x, float y, int r, int g, int b) {
    const auto p = shot.pixel(static_cast<std::uint32_t>(std::lround(x)), static_cast<std::uint32_t>(std::lround(y)));
    return std::abs(p[0] - r) <= 16 && std::abs(p[1] - g) <= 16 && std::abs(p[2] - b) <= 16;
  };
  const std::pair<float, float> handles[] = {{bx, by}, {bx + bw, by}, {bx, by + bh}, {bx + bw, by + bh}, {bx + bw / 2, by}};
  // The handle's white middle covers the frame's corner; the frame shows beside the handle.
  const auto handle_shown = [&](float hx, float hy) {
    return near_rgb(hx + (hx > bx + 1 ? -1.0f : 1.0f), hy + (hy > by + 1 ? -1.0f : 1.0f), 255, 255, 255);
  };
  // The selection is drawn in a frame after the click: frames run until
  // the handles show.
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
    shot = test::kept_screenshot(c, "gui-shapes.png");
    if (shot.width > 0 &&
        std::all_of(std::begin(handles), std::end(handles), [&](const auto& h) { return handle_shown(h.first, h.second); })) {
      break;
    }
    test::wait_frames(c, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(shot.width, 0u);
  for (const auto& [hx, hy] : handles) {
    SCOPED_TRACE(std::to_string(hx) + "," + std::to_string(hy));
    EXPECT_TRUE(handle_shown(hx, hy));
  }
  // The frame between the handles, in the box's grey line colour.
  bool frame = false;
  for (float x = bx - 1; x <= bx + 2; x += 1) frame = frame || near_rgb(x, by + bh / 2 + 12, 128, 128, 128);
  EXPECT_TRUE(frame);
  // Light letters on the dark blue shape.
  int light = 0;
  for (float y = b2.y + 30 * zoom; y < b2.y + 50 * zoom; y += 1) {
    for (float x = b2.x + 60 * zoom; x < b2.x + 100 * zoom; x += 1) {
      const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      light += p[0] > 190 && p[1] > 190 && p[2] > 190 ? 1 : 0;
    }
  }
  EXPECT_GT(light, 5);
  test::control_call(c, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
