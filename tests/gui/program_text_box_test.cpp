// The real program under Xvfb: a text box is drawn at its anchor over the
// grid, a double click opens it for editing, typed text and Ctrl+Enter
// store it. Skipped where Xvfb or OpenGL is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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
using Image = io::testing::DecodedImage;

JsonValue call_program(mcp::ControlClient& client, std::string_view method, std::string_view params) {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

Image program_screenshot(mcp::ControlClient& client) {
  const JsonValue shot = call_program(client, "ui.screenshot", "{}");
  const JsonValue* b64 = shot.find("base64");
  if (b64 == nullptr) return {};
  const std::optional<std::string> png = io::decode_base64(b64->as_string());
  std::optional<Image> image = png ? io::testing::decode_png_rgba(std::span<const std::uint8_t>(
                                         reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
                                   : std::nullopt;
  return image.value_or(Image{});
}

// Pixels darker than the grid's lines in the rectangle (text and frames).
int dark_in(const Image& image, float x, float y, float w, float h) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(y); py < static_cast<std::uint32_t>(y + h); ++py) {
    for (auto px = static_cast<std::uint32_t>(x); px < static_cast<std::uint32_t>(x + w); ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (p[0] + p[1] + p[2] < 3 * 110) ++n;
    }
  }
  return n;
}

// Pixels of the box's grey outline (128, 128, 128) in the rectangle.
int outline_grey_in(const Image& image, float x, float y, float w, float h) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(y); py < static_cast<std::uint32_t>(y + h); ++py) {
    for (auto px = static_cast<std::uint32_t>(x); px < static_cast<std::uint32_t>(x + w); ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (std::abs(p[0] - 128) <= 12 && std::abs(p[1] - 128) <= 12 && std::abs(p[2] - 128) <= 12) ++n;
    }
  }
  return n;
}

// The inspection's text box edit once it is open (or closed) as wanted,
// asked a few times: injected input reaches the program a frame or two later.
JsonValue text_box_state(mcp::ControlClient& client, bool want_open) {
  JsonValue state;
  for (int i = 0; i < 50; ++i) {
    state = call_program(client, "ui.inspect", "{}");
    const JsonValue* t = state.find("textBox");
    if (t != nullptr && t->is_object() == want_open) return *t;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const JsonValue* t = state.find("textBox");
  return t != nullptr ? *t : JsonValue();
}

TEST(ProgramTextBox, DrawnAtItsAnchorAndEditedAfterADoubleClick) {
  if (::access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  test::ScratchDir dir("program-text-box");
  test::LaunchedProgram program(dir, {});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> opened = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no display: " << program.log();
  ASSERT_TRUE(opened) << program.log();
  mcp::ControlClient& client = *opened;

  const JsonValue report = test::inspect_when_drawn(client);
  const JsonValue* grid = report.find("grid");
  ASSERT_TRUE(grid != nullptr && grid->is_array());
  const float gx = static_cast<float>(grid->items()[0].as_number().as_f64());
  // The box lies at C3's corner, its size in sheet units at the grid's zoom.
  const std::optional<test::CellBox> c3 = test::cell_box(client, "C3");
  ASSERT_TRUE(c3.has_value());
  const float zoom = static_cast<float>(
      report.find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
  const float bx = c3->x, by = c3->y, bw = 160 * zoom, bh = 60 * zoom;
  const Image before = program_screenshot(client);
  ASSERT_GT(before.width, 0u);

  call_program(client, "insert.textBox", R"({"at":"C3","width":160,"height":60,"text":"Notes"})");
  const Image drawn = program_screenshot(client);
  // The box's inside held only grid lines; now it shows its text. Its
  // frame is drawn along its edges in the box's grey line colour.
  EXPECT_EQ(dark_in(before, bx + 3, by + 3, bw - 6, bh - 6), 0);
  EXPECT_GT(dark_in(drawn, bx + 3, by + 3, bw - 6, bh - 6), 10);
  EXPECT_EQ(outline_grey_in(before, bx - 1, by + 10, 3, bh - 20), 0);
  EXPECT_GT(outline_grey_in(drawn, bx - 1, by + 10, 3, bh - 20), 20);

  call_program(client, "ui.click", R"({"x":)" + std::to_string(bx + bw / 2) + R"(,"y":)" +
                                       std::to_string(by + bh / 2) + R"(,"count":2})");
  JsonValue edit = text_box_state(client, true);
  ASSERT_TRUE(edit.is_object()) << program.log();
  EXPECT_EQ(edit.find("text")->as_string(), "Notes");
  call_program(client, "ui.text", R"({"text":" for Q1"})");
  call_program(client, "ui.key", R"({"key":"Enter","ctrl":true})");
  edit = text_box_state(client, false);
  EXPECT_TRUE(edit.is_null());
  // Stored as one undoable step; opening the box again shows the stored text.
  const JsonValue doc = call_program(client, "document.inspect", "{}");
  const JsonValue* undo = doc.find("undo");
  ASSERT_TRUE(undo != nullptr && undo->is_array() && !undo->items().empty()) << core::json::to_string(doc);
  EXPECT_EQ(undo->items().front().as_string(), "Edit Text Box");  // latest first
  call_program(client, "ui.click", R"({"x":)" + std::to_string(bx + bw / 2) + R"(,"y":)" +
                                       std::to_string(by + bh / 2) + R"(,"count":2})");
  edit = text_box_state(client, true);
  ASSERT_TRUE(edit.is_object());
  EXPECT_EQ(edit.find("text")->as_string(), "Notes for Q1");
  call_program(client, "ui.key", R"({"key":"Escape"})");
  EXPECT_TRUE(text_box_state(client, false).is_null());

  // With a row group the cells make room for the outline gutter, and the
  // box moves with its cell.
  call_program(client, "data.group", R"({"rows":"2:5"})");
  // The screenshot's frame is drawn with the group; the grid's place is
  // recorded by drawing, so it is asked for after that frame.
  const Image outlined = program_screenshot(client);
  const JsonValue grouped = call_program(client, "ui.inspect", "{}");
  const float moved = static_cast<float>(grouped.find("grid")->items()[0].as_number().as_f64());
  EXPECT_GT(moved, gx);
  const std::filesystem::path keep = std::filesystem::path(YXO_BINARY_DIR) / "gui-text-box-screenshot.png";
  call_program(client, "ui.screenshot", R"({"path":")" + keep.string() + R"("})");
  EXPECT_GT(dark_in(outlined, bx + (moved - gx) + 3, by + 3, bw - 6, bh - 6), 10);

  call_program(client, "app.quit", "{}");
  EXPECT_EQ(program.wait_exit(10000), std::optional<int>(0)) << program.log();
}

}  // namespace
}  // namespace tabloom::gui
