// The real program under Xvfb with a small workbook given on its command
// line: the screenshot shows the workbook's texts in their cells and
// nothing in the empty ones, and start-up logs the time to the first
// painted frame. The screenshot is kept in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>

#include "core/json.h"
#include "image_fixtures.h"
#include "kept_results_workbook.h"
#include "io/base64.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

JsonValue ask_program(mcp::ControlClient& client, std::string_view method, std::string_view params) {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

// Pixels inside the cell (its lines and the selection frame left out) far
// darker than the white cell: the strokes of text.
int ink_in_cell(const Image& image, float x, float y, float w, float h) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(y) + 3; py + 3 < static_cast<std::uint32_t>(y + h); ++py) {
    for (auto px = static_cast<std::uint32_t>(x) + 3; px + 3 < static_cast<std::uint32_t>(x + w); ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (p[0] + p[1] + p[2] < 3 * 128) ++n;
    }
  }
  return n;
}

bool has_colour(const Image& image, int r, int g, int b) {
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::span<const std::uint8_t> p = image.pixel(x, y);
      if (std::abs(p[0] - r) < 4 && std::abs(p[1] - g) < 4 && std::abs(p[2] - b) < 4) return true;
    }
  }
  return false;
}

Image screenshot_of(mcp::ControlClient& client) {
  const JsonValue shot = ask_program(client, "ui.screenshot", "{}");
  const JsonValue* b64 = shot.find("base64");
  const std::optional<std::string> png = b64 != nullptr ? io::decode_base64(b64->as_string()) : std::nullopt;
  std::optional<Image> image = png ? io::testing::decode_png_rgba(std::span<const std::uint8_t>(
                                         reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
                                   : std::nullopt;
  EXPECT_TRUE(image.has_value());
  return image.value_or(Image{});
}

TEST(ProgramWorkbook, OpensAWorkbookAndShowsItsCellsInTheScreenshot) {
  test::ScratchDir dir("program-workbook");
  const std::string book = test::write_kept_results_workbook(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  test::LaunchedProgram& program = *started.program;
  std::unique_ptr<mcp::ControlClient>& client = started.client;

  EXPECT_EQ(ask_program(*client, "cell.get", R"({"cell":"B4"})").find("value")->as_number().as_f64(), 19.0);
  const JsonValue report = test::inspect_when_drawn(*client);
  const JsonValue* grid = report.find("grid");
  ASSERT_TRUE(grid != nullptr && grid->is_array()) << core::json::to_string(report);
  // Where A1 lies and how large a default cell is, as the program lays them out.
  const std::optional<test::CellBox> a1 = test::cell_box(*client, "A1");
  ASSERT_TRUE(a1.has_value());
  const float gx = a1->x;
  const float gy = a1->y;
  const float kW = a1->w, kH = a1->h;

  // The open's note about kept formula results is up as a message box with
  // its gold badge; it is closed so that the grid shows whole.
  const JsonValue* message = report.find("message");
  ASSERT_TRUE(message != nullptr && message->is_object()) << core::json::to_string(report);
  // The box is laid out a frame or two after the first one; a loaded machine
  // may take a few screenshots to see it.
  bool badge = false;
  for (int attempt = 0; attempt < 20 && !badge; ++attempt) badge = has_colour(screenshot_of(*client), 242, 195, 46);
  EXPECT_TRUE(badge);
  ask_program(*client, "ui.message.dismiss", "{}");
  const std::filesystem::path kept = std::filesystem::path(YXO_BINARY_DIR) / "gui-workbook-screenshot.png";
  std::filesystem::remove(kept);
  JsonValue params = JsonValue::object();
  params.set("path", kept.string());
  ASSERT_TRUE(client->call("ui.screenshot", params).ok());
  ASSERT_TRUE(std::filesystem::exists(kept));
  const std::string png = test::read_all(kept.string());
  const std::optional<Image> shot = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(shot.has_value());
  ASSERT_GT(shot->width, static_cast<std::uint32_t>(gx + 4 * kW));

  auto ink = [&](int col, int row) {
    return ink_in_cell(*shot, gx + static_cast<float>(col) * kW, gy + static_cast<float>(row) * kH, kW, kH);
  };
  // Every filled cell of A1:B4 shows text; the cells around them show none.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 2; ++col) EXPECT_GT(ink(col, row), 4) << "column " << col << " row " << row;
    EXPECT_EQ(ink(2, row), 0) << "C" << row + 1;
  }
  EXPECT_EQ(ink(0, 4), 0);
  EXPECT_EQ(ink(1, 4), 0);
  // More characters, more ink: "Apples" against "7", "19" against "7".
  EXPECT_GT(ink(0, 1), 2 * ink(1, 2));
  EXPECT_GT(ink(1, 3), ink(1, 2));

  // The open's note stays as a notice bar; its text is longer than the row,
  // so it ends in an ellipsis before the close button instead of running
  // under it: the rows of the bar (its fill at the left edge) have text ink
  // at the left and none just before the button.
  int notice_rows = 0;
  int text_ink = 0;
  int ink_before_button = 0;
  for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(gy); ++y) {
    const std::span<const std::uint8_t> edge = shot->pixel(4, y);
    if (std::abs(edge[0] - 234) >= 4 || std::abs(edge[1] - 242) >= 4 || std::abs(edge[2] - 251) >= 4) continue;
    ++notice_rows;
    for (std::uint32_t x = 40; x < 400; ++x) text_ink += shot->pixel(x, y)[0] < 128 ? 1 : 0;
    for (std::uint32_t x = shot->width - 56; x < shot->width - 46; ++x) {
      ink_before_button += shot->pixel(x, y)[0] < 128 ? 1 : 0;
    }
  }
  EXPECT_GT(notice_rows, 10);
  EXPECT_GT(text_ink, 50);
  EXPECT_EQ(ink_before_button, 0);

  // Ctrl+C on A2 and Ctrl+V on D6 go through the desktop's clipboard (HTML
  // beside the text): D6 receives the copied cell.
  ask_program(*client, "selection.set", R"({"range":"A2"})");
  ask_program(*client, "ui.key", R"({"key":"c","ctrl":true})");
  (void)screenshot_of(*client);  // the key's frame has run
  ask_program(*client, "selection.set", R"({"range":"D6"})");
  ask_program(*client, "ui.key", R"({"key":"v","ctrl":true})");
  (void)screenshot_of(*client);
  const JsonValue pasted = ask_program(*client, "cell.get", R"({"cell":"D6"})");
  ASSERT_NE(pasted.find("value"), nullptr) << core::json::to_string(pasted);
  EXPECT_EQ(core::json::to_string(*pasted.find("value")), "\"Apples\"") << core::json::to_string(pasted);

  // The Comments pane takes its place at the right of the grid, and gives it back.
  auto grid_width = [&client] {
    const JsonValue inspected = ask_program(*client, "ui.inspect", "{}");
    const JsonValue* g = inspected.find("grid");
    return g != nullptr && g->is_array() ? g->items()[2].as_number().as_f64() : 0.0;
  };
  const double full = grid_width();
  ask_program(*client, "review.showComments", R"({"on":true})");
  (void)screenshot_of(*client);  // a frame drawn with the pane
  EXPECT_NEAR(grid_width(), full - 300, 1.0);
  // Frames drawn while nothing happens run no engine command.
  auto engine_commands = [&client] {
    const JsonValue inspected = ask_program(*client, "ui.inspect", "{}");
    return inspected.find("perf")->find("engineCommands")->as_number().as_f64();
  };
  const double commands = engine_commands();
  for (int i = 0; i < 3; ++i) (void)screenshot_of(*client);
  EXPECT_EQ(engine_commands(), commands);
  ask_program(*client, "review.showComments", R"({"on":false})");
  (void)screenshot_of(*client);
  EXPECT_NEAR(grid_width(), full, 1.0);
  // A PivotTable under the active cell brings up its Fields pane; leaving it hides the pane.
  ask_program(*client, "insert.pivotTable",
              R"({"source":"Sheet1!A1:B3","destination":"Sheet1!H3","rows":["Fruit"],"values":["Qty"]})");
  ask_program(*client, "selection.set", R"({"range":"H3"})");
  (void)screenshot_of(*client);
  EXPECT_NEAR(grid_width(), full - 280, 1.0);
  ask_program(*client, "selection.set", R"({"range":"A1"})");
  (void)screenshot_of(*client);
  EXPECT_NEAR(grid_width(), full, 1.0);

  ask_program(*client, "app.quit", "{}");
  const std::optional<int> code = program.wait_exit(10000);
  ASSERT_TRUE(code.has_value()) << program.log();
  EXPECT_EQ(*code, 0) << program.log();
  // The timed line of start-up (read by people; no time is asserted).
  const std::string log = program.log();
  const std::size_t at = log.find("first frame painted");
  ASSERT_NE(at, std::string::npos) << log;
  std::cout << log.substr(at, log.find('\n', at) - at) << "\n";
}

}  // namespace
}  // namespace tabloom::gui
