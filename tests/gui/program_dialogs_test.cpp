// Every registered dialog of the real program under Xvfb, opened over the
// control channel into a screenshot gallery (dialog-gallery/ beside the test
// binary), and the dialogs used end to end: a border drawn through Format
// Cells, a validation list through Data Validation, a name defined through
// its dialog, a command run through command search with typed keys, and
// fields, radio buttons and drag boxes pressed where their labels say, and a
// value set into the box that holds the keyboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "dialog_fit.h"
#include "dialogs_workbook.h"
#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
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

// The report once the injected input is handled and the open dialog, if
// any, has come to rest where the next picture shows it.
JsonValue settle_dialogs(mcp::ControlClient& client) {
  return test::inspect_when_still(client, "the open dialog", test::open_dialog_layout);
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

// The workbook the dialogs open on (see test::dialogs_workbook).
JsonValue gallery_workbook(mcp::ControlClient& client) {
  return test::dialogs_workbook(
      [&](std::string_view command, std::string_view params) { return run_in_dialogs(client, command, params); });
}

std::filesystem::path dialog_gallery() {
  const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "dialog-gallery";
  std::filesystem::create_directories(gallery);
  return gallery;
}

std::vector<const ViewRow*> registered_dialogs() {
  std::vector<const ViewRow*> dialogs;
  for (const ViewRow& row : view_registry()) {
    if (row.kind == ViewKind::Dialog) dialogs.push_back(&row);
  }
  return dialogs;
}

// The gallery's dialogs, in parts of a program each.
TEST(ProgramDialogs, TheRegistryHoldsTheGallerysDialogs) { EXPECT_GT(registered_dialogs().size(), 55u); }

class ProgramDialogGallery : public ::testing::TestWithParam<int> {};
constexpr int kGalleryParts = 6;

TEST_P(ProgramDialogGallery, EveryDialogOpensIntoTheGallery) {
  test::ScratchDir dir("dialogs-" + test::scratch_name_of_test());
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const JsonValue chart = gallery_workbook(client);
  const std::filesystem::path gallery = dialog_gallery();
  settle_dialogs(client);
  const Image bare = dialog_shot(client).second;
  const std::vector<const ViewRow*> part = test::sweep_part(registered_dialogs(), GetParam(), kGalleryParts);
  ASSERT_FALSE(part.empty());
  for (const ViewRow* row : part) {
    SCOPED_TRACE(std::string(row->id));
    JsonValue open = JsonValue::object();
    open.set("name", std::string(row->id));
    if (row->id == "selectData" && chart.find("chart") != nullptr) open.set("chart", *chart.find("chart"));
    core::Result<JsonValue> r = client.call("ui.dialog", open);
    ASSERT_TRUE(r.ok());
    settle_dialogs(client);
    const std::string name = open_dialog_name(client);
    ASSERT_EQ(name, row->id == "comment" ? "comment" : std::string(row->id));
    const auto [png, image] = dialog_shot(client);
    ASSERT_FALSE(png.empty());
    // Most of the centre is the window (the smallest dialogs are a few lines high).
    EXPECT_GT(window_pixels(image, bare), 3000) << "no dialog window drawn";
    std::ofstream(gallery / (std::string(row->id) + ".png"), std::ios::binary) << png;
    (void)ask_dialog(client, "ui.dialog.cancel", "{}");
    (void)ask_dialog(client, "ui.message.dismiss", "{}");
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, ProgramDialogGallery, ::testing::Range(0, kGalleryParts), test::part_name);

// At 200 % in a window of 1280 by 800 every registered dialog fits the
// window whole, in English and in German: its window does not scroll (so OK
// and Cancel are in sight without scrolling) and its bottom edge lies inside
// the program's window. Screenshots go to dialog-gallery/ as NAME-200-LANG.png.
class ProgramDialogsAt200Percent : public ::testing::TestWithParam<int> {};

// The button at the foot of these bodies, which must be drawn (a control
// scrolled out of the window is not) and lie inside the window.
const std::map<std::string_view, std::string_view> kButtonAtTheFoot = {
    {"localQueries", "Delete saved"}, {"nameManager", "Close"}, {"recommendedCharts", "OK"},
    {"solver", "Solve"}};

TEST_P(ProgramDialogsAt200Percent, EveryDialogFitsAShortWindow) {
  test::ScratchDir dir("dialogs-" + test::scratch_name_of_test());
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const JsonValue chart = gallery_workbook(client);
  const std::filesystem::path gallery = dialog_gallery();
  (void)ask_dialog(client, "ui.resize", R"({"width":1280,"height":800})");
  (void)ask_dialog(client, "command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  const std::vector<const ViewRow*> part = test::sweep_part(registered_dialogs(), GetParam(), kGalleryParts);
  ASSERT_FALSE(part.empty());
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    (void)ask_dialog(client, "command", std::string(R"({"command":"app.language.set","params":{"language":")") + code + "\"}}");
    (void)test::wait_glyphs_arrived(client);
    for (const ViewRow* row : part) {
      SCOPED_TRACE(std::string(row->id));
      JsonValue open = JsonValue::object();
      open.set("name", std::string(row->id));
      if (row->id == "selectData" && chart.find("chart") != nullptr) open.set("chart", *chart.find("chart"));
      ASSERT_TRUE(client.call("ui.dialog", open).ok());
      // A form that gives way to the short window takes a few frames to.
      const JsonValue report = settle_dialogs(client);
      const JsonValue* d = report.find("dialog");
      ASSERT_TRUE(d != nullptr && d->is_object()) << "the dialog did not open";
      const JsonValue& w = *d->find("window");
      const double top = w.find("y")->as_number().as_f64();
      const double bottom = top + w.find("height")->as_number().as_f64();
      EXPECT_GE(top, 0.0);
      EXPECT_LE(bottom, 800.0);
      EXPECT_FALSE(d->find("contentTooTall")->as_bool()) << "the window scrolls";
      // Cancel, where the dialog has one, is drawn whole inside the window.
      JsonValue cancel = JsonValue::object();
      cancel.set("caption", std::string(i18n::translate(i18n::language_or_english(code), "Cancel")));
      if (const core::Result<JsonValue> c = client.call("ui.button.rect", cancel);
          c.ok()) {
        const double y = c.value().find("y")->as_number().as_f64();
        EXPECT_GE(y, top);
        EXPECT_LE(y + c.value().find("height")->as_number().as_f64(), bottom) << "Cancel is out of sight";
      }
      if (const auto foot = kButtonAtTheFoot.find(row->id); foot != kButtonAtTheFoot.end()) {
        JsonValue button = JsonValue::object();
        button.set("caption", std::string(i18n::translate(i18n::language_or_english(code), foot->second)));
        const core::Result<JsonValue> c = client.call("ui.button.rect", button);
        ASSERT_TRUE(c.ok()) << foot->second << " is not drawn";
        const double y = c.value().find("y")->as_number().as_f64();
        EXPECT_GE(y, top);
        EXPECT_LE(y + c.value().find("height")->as_number().as_f64(), bottom)
            << foot->second << " is out of sight";
      }
      const auto [png, image] = dialog_shot(client);
      std::ofstream(gallery / (std::string(row->id) + "-200-" + code + ".png"), std::ios::binary) << png;
      (void)ask_dialog(client, "ui.dialog.cancel", "{}");
      (void)ask_dialog(client, "ui.message.dismiss", "{}");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, ProgramDialogsAt200Percent, ::testing::Range(0, kGalleryParts), test::part_name);

// Format Cells once per tab into the gallery, then its Alignment tab in German.
TEST(ProgramDialogs, FormatCellsOpensOnEachTabIntoTheGallery) {
  test::ScratchDir dir("dialogs-format-cells");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)gallery_workbook(client);
  const std::filesystem::path gallery = dialog_gallery();
  settle_dialogs(client);
  const Image bare = dialog_shot(client).second;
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
  (void)ask_dialog(client, "ui.dialog.set", R"({"field":"type","value":"list"})");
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

// Dark pixels on the row y between x0 and x1.
int dark_on_row(const Image& image, int x0, int x1, int y) {
  int n = 0;
  for (int x = x0; x < x1; ++x) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= image.width || static_cast<std::uint32_t>(y) >= image.height)
      continue;
    const std::span<const std::uint8_t> p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    if (p[0] < 120 && p[1] < 120 && p[2] < 120) ++n;
  }
  return n;
}

int differing_pixels(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 0;
  int n = 0;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const std::span<const std::uint8_t> p = a.pixel(x, y), q = b.pixel(x, y);
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++n;
    }
  }
  return n;
}

// Gives the open Format Cells dialog a linear gradient fill of two stops,
// white at 0 % and green at 100 %, and lets it draw the gradient's editor.
void set_two_stop_gradient(mcp::ControlClient& client) {
  JsonValue style = *ask_dialog(client, "ui.inspect", "{}").find("dialog")->find("values")->find("style");
  style.set("fill", core::json::parse(R"({"pattern":"None","fg":"Auto","bg":"Auto","gradient":{"kind":"Linear",)"
                                      R"("angle":0,"left":0,"right":0,"top":0,"bottom":0,"stops":[)"
                                      R"({"position":0,"color":{"Rgb":16777215}},{"position":100000,"color":)"
                                      R"({"Rgb":4485828}},{"position":0,"color":"Auto"},{"position":0,"color":)"
                                      R"("Auto"},{"position":0,"color":"Auto"},{"position":0,"color":"Auto"},)"
                                      R"({"position":0,"color":"Auto"},{"position":0,"color":"Auto"}],)"
                                      R"("stop_count":2}})")
                        .value());
  JsonValue set = JsonValue::object();
  set.set("field", "style");
  set.set("value", style);
  ASSERT_TRUE(client.call("ui.dialog.set", set).ok());
  settle_dialogs(client);
}

TEST(ProgramDialogs, FormatCellsSampleBorderClicksAndGradient) {
  test::ScratchDir dir("dialogs-format-cells");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "dialog-gallery";
  std::filesystem::create_directories(gallery);

  // The Number tab's sample and its code buttons, as drawn.
  run_in_dialogs(client, "range.setValues", R"({"range":"A1","values":[[1234.5]]})");
  run_in_dialogs(client, "selection.set", R"({"range":"A1"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"formatCells","tab":"Number"})");
  settle_dialogs(client);
  JsonValue style = *ask_dialog(client, "ui.inspect", "{}").find("dialog")->find("values")->find("style");
  style.set("num_fmt", "#,##0.00");
  JsonValue set = JsonValue::object();
  set.set("field", "style");
  set.set("value", style);
  ASSERT_TRUE(client.call("ui.dialog.set", set).ok());
  (void)ask_dialog(client, "ui.drawnTexts", R"({"record":true})");
  settle_dialogs(client);
  const std::string texts = core::json::to_string(ask_dialog(client, "ui.drawnTexts", "{}"));
  (void)ask_dialog(client, "ui.drawnTexts", R"({"record":false})");
  EXPECT_NE(texts.find(R"("text":"1,234.50")"), std::string::npos) << "no sample through the edited code";
  EXPECT_NE(texts.find(R"("text":"#,##0;[Red]-#,##0")"), std::string::npos) << "a code button cut at ##";
  std::ofstream(gallery / "formatCells-Number-sample.png", std::ios::binary) << dialog_shot(client).first;
  (void)ask_dialog(client, "ui.dialog.cancel", "{}");

  // The Border tab: four clicks on the preview's outer edges, then OK, draw
  // an outline around the selection, not a box around every cell.
  run_in_dialogs(client, "selection.set", R"({"range":"B2:D4","active":"B2"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"formatCells","tab":"Border"})");
  settle_dialogs(client);
  const JsonValue border_report = ask_dialog(client, "ui.inspect", "{}");
  const JsonValue* area = border_report.find("dialog")->find("values")->find("previewArea");
  ASSERT_TRUE(area != nullptr && area->is_array() && area->items().size() == 4);
  const int px = static_cast<int>(area->items()[0].as_number().as_f64());
  const int py = static_cast<int>(area->items()[1].as_number().as_f64());
  // The box is the control "Border preview" (as the accessibility layer names it), 248 by 104 points.
  const JsonValue named = ask_dialog(client, "ui.button.rect", R"({"caption":"Border preview"})");
  ASSERT_TRUE(named.find("width") != nullptr) << core::json::to_string(named);
  EXPECT_EQ(named.find("x")->as_number().as_f64(), area->items()[0].as_number().as_f64());
  EXPECT_EQ(named.find("width")->as_number().as_f64(), 248.0);
  EXPECT_EQ(named.find("height")->as_number().as_f64(), 104.0);
  const Image before = dialog_shot(client).second;
  // The preview box's inner box runs from (30, 20) to (218, 84); unset edges are light dotted guides.
  EXPECT_LT(dark_on_row(before, px + 50, px + 110, py + 20), 5);
  // Each press and release in a frame of its own, as a hand makes them (a
  // drag of one step that does not move).
  for (const auto& [x, y] : {std::pair{80, 20}, {80, 84}, {30, 50}, {218, 50}}) {
    const std::string at = std::to_string(px + x) + R"(,"y":)" + std::to_string(py + y);
    const std::string to = std::to_string(px + x) + R"(,"toY":)" + std::to_string(py + y);
    (void)ask_dialog(client, "ui.drag", R"({"x":)" + at + R"(,"toX":)" + to + R"(,"steps":1})");
    settle_dialogs(client);
  }
  const auto [border_png, after] = dialog_shot(client);
  std::ofstream(gallery / "formatCells-Border-selection.png", std::ios::binary) << border_png;
  EXPECT_GT(dark_on_row(after, px + 50, px + 110, py + 20), 50) << "the clicked top edge is not drawn";
  EXPECT_LT(dark_on_row(after, px + 50, px + 110, py + 52), 5) << "an inside line was drawn";
  const JsonValue edges = *ask_dialog(client, "ui.inspect", "{}").find("dialog")->find("values")->find("edges");
  EXPECT_EQ(edges.find("top")->find("style")->as_string(), "Thin") << core::json::to_string(edges);
  (void)ask_dialog(client, "ui.dialog.confirm", "{}");
  settle_dialogs(client);
  EXPECT_EQ(open_dialog_name(client), "");
  const auto side = [&](const char* cell, const char* edge) {
    const JsonValue c = ask_dialog(client, "cell.get", std::string(R"({"cell":")") + cell + R"("})");
    return c.find("style")->find("borders")->find(edge)->find("style")->as_string();
  };
  EXPECT_EQ(side("B2", "top"), "Thin");
  EXPECT_EQ(side("B2", "left"), "Thin");
  EXPECT_EQ(side("B2", "right"), "None");
  EXPECT_EQ(side("C3", "top"), "None");
  EXPECT_EQ(side("C3", "left"), "None");
  EXPECT_EQ(side("D4", "bottom"), "Thin");
  EXPECT_EQ(side("D4", "right"), "Thin");

  // The Fill tab with a linear gradient: its editor and the painted preview.
  (void)ask_dialog(client, "ui.dialog", R"({"name":"formatCells","tab":"Fill"})");
  settle_dialogs(client);
  const Image no_fill = dialog_shot(client).second;
  set_two_stop_gradient(client);
  const auto [fill_png, gradient] = dialog_shot(client);
  std::ofstream(gallery / "formatCells-Fill-gradient.png", std::ios::binary) << fill_png;
  // The angle slider, two stop rows and a 38-point preview strip replace the colour button.
  EXPECT_GT(differing_pixels(gradient, no_fill), 6000);
  (void)ask_dialog(client, "ui.dialog.cancel", "{}");
}

// The open dialog's node in the accessibility report of `report` (a
// `ui.inspect` reply) with this role and name; null when there is none.
const JsonValue* dialog_node(const JsonValue& report, std::string_view role, std::string_view name) {
  const JsonValue* access = report.find("accessibility");
  const JsonValue* nodes = access != nullptr ? access->find("nodes") : nullptr;
  if (nodes == nullptr || !nodes->is_array()) return nullptr;
  for (const JsonValue& n : nodes->items()) {
    const JsonValue* r = n.find("role");
    const JsonValue* m = n.find("name");
    const JsonValue* parent = n.find("parent");
    const bool of_dialog = parent != nullptr && parent->is_string() && parent->as_string().rfind("dialog:", 0) == 0;
    if (of_dialog && r != nullptr && r->is_string() && r->as_string() == role && m != nullptr && m->is_string() &&
        m->as_string() == name)
      return &n;
  }
  return nullptr;
}

bool node_has_state(const JsonValue* node, std::string_view state) {
  const JsonValue* states = node != nullptr ? node->find("states") : nullptr;
  if (states == nullptr || !states->is_array()) return false;
  for (const JsonValue& s : states->items())
    if (s.is_string() && s.as_string() == state) return true;
  return false;
}

std::string node_text(const JsonValue* node) {
  const JsonValue* t = node != nullptr ? node->find("text") : nullptr;
  return t != nullptr && t->is_string() ? t->as_string() : "(none)";
}

double dialog_number(const JsonValue& report, std::string_view key) {
  const JsonValue* d = report.find("dialog");
  const JsonValue* values = d != nullptr && d->is_object() ? d->find("values") : nullptr;
  const JsonValue* v = values != nullptr ? values->find(key) : nullptr;
  return v != nullptr && v->is_number() ? v->as_number().as_f64() : -1;
}

// A dialog's text boxes, radio buttons, drag boxes and sliders are found by
// the labels they are read by, where the last frame drew them: a click or a
// drag there reaches them, and the accessibility tree holds each with its
// role and what it shows.
TEST(ProgramDialogs, FieldsRadioButtonsDragBoxesAndSlidersAreFoundByTheirLabels) {
  test::ScratchDir dir("dialogs-fields");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);

  // Go To: the click on "Reference:" lands in its box, which takes the typing.
  run_in_dialogs(client, "selection.set", R"({"range":"C3"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"goTo"})");
  settle_dialogs(client);
  ASSERT_TRUE(test::press_dialog_control(client, "Reference:"));
  (void)ask_dialog(client, "ui.key", R"({"key":"A","ctrl":true})");
  (void)ask_dialog(client, "ui.text", R"({"text":"D9"})");
  test::wait_input_handled(client);
  settle_dialogs(client);
  JsonValue report = ask_dialog(client, "ui.inspect", "{}");
  const JsonValue* reference = dialog_node(report, "text", "Reference:");
  ASSERT_NE(reference, nullptr) << core::json::to_string(*report.find("accessibility"));
  EXPECT_EQ(node_text(reference), "D9");
  EXPECT_TRUE(node_has_state(reference, "focused"));
  ASSERT_TRUE(test::press_dialog_control(client, "OK"));
  settle_dialogs(client);
  EXPECT_EQ(open_dialog_name(client), "");
  EXPECT_EQ(ask_dialog(client, "document.inspect", "{}").find("selection")->as_string(), "D9");

  // Series: a click on the "Growth" radio button chooses it, a drag along
  // "Step value:" raises the step, and OK fills with what they show.
  run_in_dialogs(client, "range.setValues", R"({"range":"A1","values":[[2]]})");
  run_in_dialogs(client, "selection.set", R"({"range":"A1:A4"})");
  (void)ask_dialog(client, "ui.dialog", R"({"name":"series"})");
  settle_dialogs(client);
  ASSERT_TRUE(test::press_dialog_control(client, "Growth"));
  const JsonValue step_box = ask_dialog(client, "ui.button.rect", R"({"caption":"Step value:"})");
  ASSERT_NE(step_box.find("x"), nullptr) << "no drag box read by \u201cStep value:\u201d";
  const double x = step_box.find("x")->as_number().as_f64() + step_box.find("width")->as_number().as_f64() / 2;
  const double y = step_box.find("y")->as_number().as_f64() + step_box.find("height")->as_number().as_f64() / 2;
  JsonValue drag = JsonValue::object();
  drag.set("x", x);
  drag.set("y", y);
  drag.set("toX", x + 40);
  drag.set("toY", y);
  drag.set("steps", 8);
  (void)test::control_call(client, "ui.drag", core::json::to_string(drag));
  test::wait_input_handled(client);
  settle_dialogs(client);
  report = ask_dialog(client, "ui.inspect", "{}");
  EXPECT_EQ(report.find("dialog")->find("values")->find("type")->as_string(), "growth");
  const double step = dialog_number(report, "step");
  EXPECT_GT(step, 2.0) << "the drag did not reach the step's box";
  const JsonValue* growth = dialog_node(report, "radioButton", "Growth");
  const JsonValue* linear = dialog_node(report, "radioButton", "Linear");
  ASSERT_TRUE(growth != nullptr && linear != nullptr);
  EXPECT_TRUE(node_has_state(growth, "checked"));
  EXPECT_FALSE(node_has_state(linear, "checked"));
  const JsonValue* step_node = dialog_node(report, "spinButton", "Step value:");
  ASSERT_NE(step_node, nullptr);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", step);
  EXPECT_EQ(node_text(step_node), shown);
  ASSERT_TRUE(test::press_dialog_control(client, "OK"));
  settle_dialogs(client);
  EXPECT_EQ(open_dialog_name(client), "");
  EXPECT_DOUBLE_EQ(ask_dialog(client, "cell.get", R"({"cell":"A2"})").find("value")->as_number().as_f64(), 2 * step);
  EXPECT_DOUBLE_EQ(ask_dialog(client, "cell.get", R"({"cell":"A3"})").find("value")->as_number().as_f64(),
                   2 * step * step);

  // Format Cells' gradient stops: a click in the middle of the first stop's
  // "Position" slider moves that stop to 50 %, and each stop's slider is a
  // slider node showing its stop's place.
  (void)ask_dialog(client, "ui.dialog", R"({"name":"formatCells","tab":"Fill"})");
  settle_dialogs(client);
  set_two_stop_gradient(client);
  ASSERT_TRUE(test::press_dialog_control(client, "Position"));
  settle_dialogs(client);
  report = ask_dialog(client, "ui.inspect", "{}");
  const JsonValue* stops =
      report.find("dialog")->find("values")->find("style")->find("fill")->find("gradient")->find("stops");
  ASSERT_TRUE(stops != nullptr && stops->is_array() && stops->items().size() >= 2);
  EXPECT_DOUBLE_EQ(stops->items()[0].find("position")->as_number().as_f64(), 50000);
  EXPECT_DOUBLE_EQ(stops->items()[1].find("position")->as_number().as_f64(), 100000);
  std::vector<std::string> shown_places;
  for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
    if (n.find("role")->as_string() == "slider" && n.find("name")->as_string() == "Position")
      shown_places.push_back(node_text(&n));
  }
  EXPECT_EQ(shown_places, (std::vector<std::string>{"50%", "100%"}));
  (void)ask_dialog(client, "ui.dialog.cancel", "{}");
}

std::string dialog_text(const JsonValue& report, std::string_view key) {
  const JsonValue* d = report.find("dialog");
  const JsonValue* values = d != nullptr && d->is_object() ? d->find("values") : nullptr;
  const JsonValue* v = values != nullptr ? values->find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : "(none)";
}

// A value set over the control channel into the text box that holds the
// keyboard stays set in the frames after, and what a person types next
// goes after it: a plain box, a box over a typed dialog's value, and a
// reference box.
TEST(ProgramDialogs, AValueSetIntoTheFocusedBoxStaysAndTypingFollowsIt) {
  struct Case {
    const char* dialog;
    const char* label;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"find", "Find what:", "what", "total"},
      {"goTo", "Reference:", "reference", "B7"},
      {"goalSeek", "Set cell:", "set", "C4"},
  };
  test::ScratchDir dir("dialogs-set-focused");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    (void)ask_dialog(client, "ui.dialog", std::string(R"({"name":")") + c.dialog + "\"}");
    settle_dialogs(client);
    ASSERT_TRUE(test::press_dialog_control(client, c.label));
    test::wait_input_handled(client);
    settle_dialogs(client);
    JsonValue set = JsonValue::object();
    set.set("field", c.key);
    set.set("value", c.value);
    const JsonValue answer = ask_dialog(client, "ui.dialog.set", core::json::to_string(set));
    ASSERT_NE(answer.find(c.key), nullptr) << core::json::to_string(answer);
    EXPECT_EQ(answer.find(c.key)->as_string(), c.value);
    settle_dialogs(client);
    JsonValue report = ask_dialog(client, "ui.inspect", "{}");
    EXPECT_EQ(dialog_text(report, c.key), c.value);
    const JsonValue* box = dialog_node(report, "text", c.label);
    ASSERT_NE(box, nullptr) << core::json::to_string(*report.find("accessibility"));
    EXPECT_EQ(node_text(box), c.value);
    EXPECT_TRUE(node_has_state(box, "focused"));
    (void)ask_dialog(client, "ui.text", R"({"text":"9"})");
    test::wait_input_handled(client);
    settle_dialogs(client);
    report = ask_dialog(client, "ui.inspect", "{}");
    EXPECT_EQ(dialog_text(report, c.key), std::string(c.value) + "9");
    EXPECT_EQ(node_text(dialog_node(report, "text", c.label)), std::string(c.value) + "9");
    (void)ask_dialog(client, "ui.dialog.cancel", "{}");
    settle_dialogs(client);
    ASSERT_EQ(open_dialog_name(client), "");
  }
}

}  // namespace
}  // namespace tabloom::gui
