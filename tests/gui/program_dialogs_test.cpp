// Every registered dialog of the real program under Xvfb, opened over the
// control channel into a screenshot gallery (dialog-gallery/ beside the test
// binary), and the dialogs used end to end: a border drawn through Format
// Cells, a validation list through Data Validation, a name defined through
// its dialog, a command run through command search with typed keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/json.h"
#include "gui/views/internal/view_registry.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

JsonValue ask_dialog(mcp::ControlClient& client, std::string_view method, std::string_view params) {
  core::Result<JsonValue> p = core::json::parse(params);
  core::Result<JsonValue> r = client.call(method, p.value());
  return r.ok() ? std::move(r).value() : JsonValue();
}

JsonValue run_in_dialogs(mcp::ControlClient& client, std::string_view command, std::string_view params) {
  return ask_dialog(client, "engine.execute", R"({"command":")" + std::string(command) + R"(","params":)" +
                                           std::string(params) + "}");
}

// The screenshot as PNG bytes and decoded.
std::pair<std::string, Image> dialog_shot(mcp::ControlClient& client) {
  const JsonValue s = ask_dialog(client, "ui.screenshot", "{}");
  const JsonValue* b64 = s.find("base64");
  if (b64 == nullptr) return {};
  std::optional<std::string> png = io::decode_base64(b64->as_string());
  if (!png) return {};
  std::optional<Image> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()));
  return {*png, image.value_or(Image{})};
}

void settle_dialogs(mcp::ControlClient& client) {
  for (int i = 0; i < 4; ++i) (void)ask_dialog(client, "ui.inspect", "{}");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

std::string open_dialog_name(mcp::ControlClient& client) {
  const JsonValue report = ask_dialog(client, "ui.inspect", "{}");
  const JsonValue* d = report.find("dialog");
  if (d == nullptr || !d->is_object()) return {};
  return d->find("name")->as_string();
}

// Pixels around the screen's centre that differ from the screen without a
// dialog: the window is there and drawn over the grid, not an empty slot.
int window_pixels(const Image& image, const Image& bare) {
  int n = 0;
  if (image.width != bare.width || image.height != bare.height) return 0;
  for (std::uint32_t y = image.height * 2 / 5; y < image.height * 3 / 5; ++y) {
    for (std::uint32_t x = image.width * 2 / 5; x < image.width * 3 / 5; ++x) {
      const std::span<const std::uint8_t> p = image.pixel(x, y), q = bare.pixel(x, y);
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++n;
    }
  }
  return n;
}

TEST(ProgramDialogs, EveryDialogOpensIntoTheGallery) {
  test::ScratchDir dir("dialogs");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  run_in_dialogs(client, "range.setValues", R"({"range":"A1:B4","values":[["Item","Amount"],["Rent",900],["Food",300],["Rent",50]]})");
  run_in_dialogs(client, "formulas.defineName", R"({"name":"Amounts","refersTo":"=Sheet1!$B$2:$B$4"})");
  run_in_dialogs(client, "home.conditionalFormat",
      R"({"range":"B2:B4","rule":{"type":"cellIs","operator":"greater","value":"100","preset":"redText"}})");
  run_in_dialogs(client, "selection.set", R"({"range":"A1:B4"})");
  const JsonValue chart = run_in_dialogs(client, "insert.chart", R"({"type":"column"})");
  run_in_dialogs(client, "selection.set", R"({"range":"A5"})");
  const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "dialog-gallery";
  std::filesystem::create_directories(gallery);
  settle_dialogs(client);
  const Image bare = dialog_shot(client).second;
  int opened = 0;
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Dialog || row.placeholder) continue;
    SCOPED_TRACE(std::string(row.id));
    JsonValue open = JsonValue::object();
    open.set("name", std::string(row.id));
    if (row.id == "selectData" && chart.find("chart") != nullptr) open.set("chart", *chart.find("chart"));
    core::Result<JsonValue> r = client.call("ui.dialog", open);
    ASSERT_TRUE(r.ok());
    settle_dialogs(client);
    const std::string name = open_dialog_name(client);
    ASSERT_EQ(name, row.id == "comment" ? "comment" : std::string(row.id));
    ++opened;
    const auto [png, image] = dialog_shot(client);
    ASSERT_FALSE(png.empty());
    // Most of the centre is the window (the smallest dialogs are a few lines high).
    EXPECT_GT(window_pixels(image, bare), 3000) << "no dialog window drawn";
    std::ofstream(gallery / (std::string(row.id) + ".png"), std::ios::binary) << png;
    (void)ask_dialog(client, "ui.dialog.cancel", "{}");
    (void)ask_dialog(client, "ui.message.dismiss", "{}");
  }
  EXPECT_GT(opened, 55);
  // Format Cells once per tab.
  Image english_alignment;
  for (const char* tab : {"Alignment", "Font", "Border", "Fill", "Protection"}) {
    JsonValue open = JsonValue::object();
    open.set("name", "formatCells");
    open.set("tab", tab);
    ASSERT_TRUE(client.call("ui.dialog", open).ok());
    settle_dialogs(client);
    const auto [png, image] = dialog_shot(client);
    EXPECT_GT(window_pixels(image, bare), 3000) << tab;
    std::ofstream(gallery / (std::string("formatCells-") + tab + ".png"), std::ios::binary) << png;
    if (std::string_view(tab) == "Alignment") english_alignment = image;
    (void)ask_dialog(client, "ui.dialog.cancel", "{}");
  }
  // The same tab in German: its captions are the catalogue's, so the window
  // reads otherwise.
  (void)ask_dialog(client, "command", R"({"command":"app.language.set","params":{"language":"de"}})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"formatCells","tab":"Alignment"})");
  settle_dialogs(client);
  const auto [german_png, german] = dialog_shot(client);
  std::ofstream(gallery / "formatCells-Alignment-de.png", std::ios::binary) << german_png;
  // Pixels that differ above the status bar (whose mode word changes too).
  int differing = 0;
  if (german.width == english_alignment.width && german.height == english_alignment.height) {
    for (std::uint32_t y = 0; y + 30 < german.height; ++y) {
      for (std::uint32_t x = 0; x < german.width; ++x) {
        const std::span<const std::uint8_t> p = german.pixel(x, y), q = english_alignment.pixel(x, y);
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
      }
    }
  }
  EXPECT_GT(differing, 300) << "Format Cells drawn alike in German and English";
  (void)ask_dialog(client, "ui.dialog.cancel", "{}");
  (void)ask_dialog(client, "command", R"({"command":"app.language.english"})");
}

TEST(ProgramDialogs, BorderValidationNameAndCommandSearchEndToEnd) {
  test::ScratchDir dir("dialogs-e2e");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);

  // A thick bottom border through Format Cells' working style.
  run_in_dialogs(client, "selection.set", R"({"range":"B2"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"formatCells","tab":"Border"})");
  settle_dialogs(client);
  const JsonValue report = ask_dialog(client, "ui.inspect", "{}");
  JsonValue style = *report.find("dialog")->find("values")->find("style");
  JsonValue borders = *style.find("borders");
  borders.set("bottom", core::json::parse(R"({"color":"Auto","style":"Thick"})").value());
  style.set("borders", borders);
  JsonValue set = JsonValue::object();
  set.set("field", "style");
  set.set("value", style);
  (void)client.call("ui.dialog.set", set);
  (void)ask_dialog(client, "ui.dialog.confirm", "{}");
  settle_dialogs(client);
  EXPECT_EQ(open_dialog_name(client), "");
  const JsonValue cell = ask_dialog(client, "cell.get", R"({"cell":"B2"})");
  EXPECT_EQ(cell.find("style")->find("borders")->find("bottom")->find("style")->as_string(), "Thick");
  EXPECT_EQ(ask_dialog(client, "cell.get", R"({"cell":"C2"})").find("style")->find("borders")->find("bottom")->find("style")->as_string(), "None");

  // A list rule through Data Validation: its drop-down offers the items.
  run_in_dialogs(client, "selection.set", R"({"range":"D2"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"dataValidation"})");
  (void)ask_dialog(client, "ui.dialog.set", R"({"field":"formula1","value":"Red,Green"})");
  (void)ask_dialog(client, "ui.dialog.confirm", "{}");
  settle_dialogs(client);
  const JsonValue blue = run_in_dialogs(client, "data.validate", R"({"cell":"D2","input":"Blue"})");
  const JsonValue green = run_in_dialogs(client, "data.validate", R"({"cell":"D2","input":"Green"})");
  ASSERT_TRUE(blue.find("ok") != nullptr && green.find("ok") != nullptr) << core::json::to_string(blue);
  EXPECT_FALSE(blue.find("ok")->as_bool());
  EXPECT_TRUE(green.find("ok")->as_bool());

  // A name defined through its dialog.
  run_in_dialogs(client, "selection.set", R"({"range":"A1:A3"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"defineName"})");
  (void)ask_dialog(client, "ui.dialog.set", R"({"field":"name","value":"Block"})");
  (void)ask_dialog(client, "ui.dialog.confirm", "{}");
  const JsonValue names = run_in_dialogs(client, "formulas.nameManager", "{}");
  EXPECT_NE(core::json::to_string(names).find("Block"), std::string::npos);

  // Command search: typed, Enter runs the first match on the selection.
  run_in_dialogs(client, "selection.set", R"({"range":"F6"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"commandSearch"})");
  settle_dialogs(client);
  (void)ask_dialog(client, "ui.text", R"({"text":"home.bold"})");
  settle_dialogs(client);
  (void)ask_dialog(client, "ui.key", R"({"key":"Enter"})");
  settle_dialogs(client);
  EXPECT_EQ(open_dialog_name(client), "");
  EXPECT_TRUE(ask_dialog(client, "cell.get", R"({"cell":"F6"})").find("style")->find("font")->find("bold")->as_bool());
}

}  // namespace
}  // namespace tabloom::gui
