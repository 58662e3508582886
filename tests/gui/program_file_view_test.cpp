// The real program under Xvfb: each page of the File view drawn over the
// whole window (the navigation column in the accent colour, the page's
// title, the current entry marked), a click on an entry going to its page,
// the Print page's preview showing the page's cells, and Back returning to
// the sheet; and Thai, Hebrew and Arabic cell text drawn with real glyphs,
// not replacement marks. The screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <thread>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "image_fixtures.h"
#include "io/builtin_codecs.h"
#include "platform/run_program.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using FvImage = io::testing::DecodedImage;

JsonValue fv_call(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

FvImage fv_screenshot(mcp::ControlClient& client, const std::string& name) {
  const std::filesystem::path kept = std::filesystem::path(YXO_BINARY_DIR) / name;
  std::filesystem::remove(kept);
  JsonValue p = JsonValue::object();
  p.set("path", kept.string());
  EXPECT_TRUE(client.call("ui.screenshot", p).ok());
  const std::string png = test::read_all(kept.string());
  std::optional<FvImage> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image.has_value()) << name;
  return image.value_or(FvImage{});
}

// Pixels in a box darker (or, on a dark fill, lighter) than the fill at its corner.
int fv_ink(const FvImage& image, float x, float y, float w, float h) {
  if (image.width == 0) return 0;
  const auto fill = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  const int base = fill[0] + fill[1] + fill[2];
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(y); py < static_cast<std::uint32_t>(y + h) && py < image.height; ++py) {
    for (auto px = static_cast<std::uint32_t>(x); px < static_cast<std::uint32_t>(x + w) && px < image.width; ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (std::abs(p[0] + p[1] + p[2] - base) > 150) ++n;
    }
  }
  return n;
}

std::string value_of_backstage(const JsonValue& report) {
  const JsonValue* page = report.find("backstage");
  return page != nullptr && page->is_string() ? page->as_string() : std::string("(closed)");
}

struct FvItem {
  std::string id, label;
  float x = 0, y = 0, w = 0, h = 0;
  bool selected = false;
};

std::vector<FvItem> fv_items(const JsonValue& report) {
  std::vector<FvItem> out;
  const JsonValue* view = report.find("fileView");
  const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
  if (items == nullptr || !items->is_array()) return out;
  for (const JsonValue& i : items->items()) {
    const auto& r = i.find("rect")->items();
    out.push_back(FvItem{i.find("id")->as_string(), i.find("label")->as_string(),
                         static_cast<float>(r[0].as_number().as_f64()), static_cast<float>(r[1].as_number().as_f64()),
                         static_cast<float>(r[2].as_number().as_f64()), static_cast<float>(r[3].as_number().as_f64()),
                         i.find("selected")->as_bool()});
  }
  return out;
}

const FvItem* fv_find(const std::vector<FvItem>& items, std::string_view id) {
  for (const FvItem& i : items) {
    if (i.id == id) return &i;
  }
  return nullptr;
}

// The report once the File view shows `page` (null: closed) with its items drawn.
JsonValue fv_report_on(mcp::ControlClient& client, const std::optional<std::string>& page) {
  JsonValue report;
  for (int waited = 0; waited < 5000; waited += 20) {
    report = fv_call(client, "ui.inspect");
    const JsonValue* shown = report.find("backstage");
    const bool closed = shown == nullptr || shown->is_null();
    const JsonValue* pending = report.find("pendingInput");
    // The Print page's page list comes from a worker: its preview is drawn once it is back.
    const bool idle = (pending == nullptr || pending->as_number().as_f64() == 0) && !test::print_preview_busy(report);
    // The items are the last drawn frame's: the page's own entry is marked once it has been drawn.
    const std::vector<FvItem> drawn = fv_items(report);
    const FvItem* entry = page ? fv_find(drawn, "nav:" + *page) : nullptr;
    if (idle && (page ? !closed && shown->as_string() == *page && entry != nullptr && entry->selected : closed)) {
      (void)fv_call(client, "ui.inspect");  // that frame has been drawn
      return fv_call(client, "ui.inspect");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return report;
}

double fv_engine_commands(mcp::ControlClient& client) {
  return fv_call(client, "ui.inspect").find("perf")->find("engineCommands")->as_number().as_f64();
}

std::string fv_write_book(const test::ScratchDir& dir) {
  io::install_builtin_codecs();
  engine::Engine e;
  e.new_workbook();
  auto run = [&](std::string_view id, std::string_view params) {
    core::Result<JsonValue> r = engine::execute(e, id, core::json::parse(params).value());
    EXPECT_TRUE(r.ok()) << id << ": " << r.error();
  };
  run("range.setValues", R"({"range":"A1:C4","values":[["Item","Month","Cost"],["Rent","Jan",900],)"
                         R"(["Power","Jan",120],["Water","Feb",45]]})");
  run("pageLayout.pageSetup", R"({"gridlines":true})");
  const std::string path = dir.str("Household.xlsx");
  JsonValue p = JsonValue::object();
  p.set("path", path);
  run("file.saveAs", core::json::to_string(p));
  return path;
}

TEST(ProgramFileView, EveryPageIsDrawnAndTheColumnNavigates) {
  test::ScratchDir dir("program-file-view");
  const std::string book = fv_write_book(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);

  for (const char* page : {"home", "new", "open", "info", "saveAs", "print", "export", "options"}) {
    SCOPED_TRACE(page);
    fv_call(client, "command", std::string(R"({"command":"ui.backstage","params":{"page":")") + page + "\"}}");
    const JsonValue report = fv_report_on(client, std::string(page));
    const std::vector<FvItem> items = fv_items(report);
    const FvItem* entry = fv_find(items, "nav:" + std::string(page));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->selected);
    const double commands = fv_engine_commands(client);
    const FvImage shot = fv_screenshot(client, "gui-file-view-" + std::string(page) + ".png");
    ASSERT_GT(shot.width, 0u);
    // The column is the accent green of the light interface below its entries.
    const auto column = shot.pixel(100, static_cast<std::uint32_t>(shot.height * 0.75));
    EXPECT_EQ((std::array<int, 3>{column[0], column[1], column[2]}), (std::array<int, 3>{0x10, 0x7C, 0x41}));
    // The entries' labels and the page's title are drawn.
    EXPECT_GT(fv_ink(shot, entry->x + 48, entry->y + 8, 120, entry->h - 16), 15);
    EXPECT_GT(fv_ink(shot, 240, 26, 300, 34), 60);
    // Drawing the page again and again runs no command.
    for (int i = 0; i < 10; ++i) (void)fv_call(client, "ui.inspect");
    EXPECT_EQ(fv_engine_commands(client), commands);
    if (std::string_view(page) == "open") {
      const FvItem* recent = fv_find(items, "recent:0");
      ASSERT_NE(recent, nullptr);
      EXPECT_EQ(recent->label, "Household.xlsx");
      EXPECT_GT(fv_ink(shot, recent->x + 40, recent->y + 4, 150, recent->h - 8), 30);
    }
    if (std::string_view(page) == "print") {
      const FvItem* preview = fv_find(items, "preview:page");
      ASSERT_NE(preview, nullptr);
      // The paper is white with the page's cells on it: text in its top left quarter.
      EXPECT_GT(fv_ink(shot, preview->x + 4, preview->y + 4, preview->w / 2, preview->h / 4), 40);
      EXPECT_LT(preview->w, 441.0f);
      EXPECT_LE(preview->h, 520.5f);
    }
  }
  // The dark interface: the column in the soft accent, the page on the dark
  // surface, its text light on it; then the German interface's labels.
  fv_call(client, "command", R"({"command":"view.theme","params":{"mode":"dark"}})");
  fv_call(client, "command", R"({"command":"ui.backstage","params":{"page":"options"}})");
  (void)fv_report_on(client, std::string("options"));
  (void)fv_call(client, "ui.inspect");
  const FvImage dark = fv_screenshot(client, "gui-file-view-options-dark.png");
  ASSERT_GT(dark.width, 0u);
  const auto dark_column = dark.pixel(100, static_cast<std::uint32_t>(dark.height * 0.75));
  EXPECT_EQ((std::array<int, 3>{dark_column[0], dark_column[1], dark_column[2]}), (std::array<int, 3>{0x23, 0x45, 0x31}));
  const auto surface = dark.pixel(1200, 60);
  EXPECT_EQ((std::array<int, 3>{surface[0], surface[1], surface[2]}), (std::array<int, 3>{0x33, 0x33, 0x33}));
  // The title's strokes are light: the brightest pixel of its box is near the text colour.
  int brightest = 0;
  for (std::uint32_t y = 26; y < 60; ++y) {
    for (std::uint32_t x = 240; x < 420; ++x) {
      const auto px = dark.pixel(x, y);
      brightest = std::max(brightest, px[0] + px[1] + px[2]);
    }
  }
  EXPECT_GT(brightest, 3 * 200);
  fv_call(client, "command", R"({"command":"app.language.set","params":{"language":"de"}})");
  std::vector<FvItem> german;
  for (int i = 0; i < 50; ++i) {
    german = fv_items(fv_report_on(client, std::string("options")));
    const FvItem* home = fv_find(german, "nav:home");
    if (home != nullptr && home->label != "Home") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(fv_find(german, "nav:home"), nullptr);
  EXPECT_NE(fv_find(german, "nav:home")->label, "Home");
  (void)fv_screenshot(client, "gui-file-view-options-de.png");
  fv_call(client, "command", R"({"command":"app.language.set","params":{"language":"en"}})");
  fv_call(client, "command", R"({"command":"view.theme","params":{"mode":"light"}})");

  // A click on an entry goes to its page; Back goes back to the sheet.
  std::vector<FvItem> items = fv_items(fv_report_on(client, std::string("options")));
  const FvItem* info = fv_find(items, "nav:info");
  ASSERT_NE(info, nullptr);
  JsonValue p = JsonValue::object();
  p.set("x", static_cast<double>(info->x + info->w / 2));
  p.set("y", static_cast<double>(info->y + info->h / 2));
  fv_call(client, "ui.click", core::json::to_string(p));
  items = fv_items(fv_report_on(client, std::string("info")));
  ASSERT_FALSE(items.empty());
  const FvItem* back = fv_find(items, "nav:back");
  ASSERT_NE(back, nullptr);
  p.set("x", static_cast<double>(back->x + back->w / 2));
  p.set("y", static_cast<double>(back->y + back->h / 2));
  fv_call(client, "ui.click", core::json::to_string(p));
  const JsonValue closed = fv_report_on(client, std::nullopt);
  EXPECT_TRUE(closed.find("backstage")->is_null()) << back->x << "," << back->y << " " << core::json::to_string(closed).substr(0, 3000);
}

// At 100, 150 and 200 % every entry of the column lies inside the window
// without overlapping the next, the print preview's page lies right of the
// settings and inside the window, and no text the view draws runs past its box.
TEST(ProgramFileView, AtEveryInterfaceSizeTheColumnAndThePreviewStayInsideTheWindow) {
  test::ScratchDir dir("program-file-view-sizes");
  const std::string book = fv_write_book(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  for (const int scale : {100, 150, 200}) {
    SCOPED_TRACE(scale);
    fv_call(client, "command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(scale) + "}}");
    fv_call(client, "command", R"({"command":"ui.backstage","params":{"page":"print"}})");
    (void)fv_report_on(client, std::string("print"));
    (void)fv_call(client, "ui.drawnTexts", R"({"record":true})");
    const std::vector<FvItem> items = fv_items(fv_report_on(client, std::string("print")));
    const JsonValue drawn = fv_call(client, "ui.drawnTexts");
    (void)fv_call(client, "ui.drawnTexts", R"({"record":false})");
    const FvImage shot = fv_screenshot(client, "gui-file-view-print-" + std::to_string(scale) + ".png");
    ASSERT_GT(shot.width, 0u);
    const auto width = static_cast<float>(shot.width), height = static_cast<float>(shot.height);
    std::vector<const FvItem*> column;
    for (const FvItem& i : items)
      if (i.id.starts_with("nav:")) column.push_back(&i);
    ASSERT_EQ(column.size(), 11u);
    float column_right = 0;
    for (std::size_t k = 0; k < column.size(); ++k) {
      const FvItem& e = *column[k];
      SCOPED_TRACE(e.id);
      EXPECT_GE(e.y, 0.0f);
      EXPECT_LE(e.y + e.h, height + 0.5f);
      if (k > 0) {
        EXPECT_GE(e.y, column[k - 1]->y + column[k - 1]->h - 0.5f);
      }
      column_right = std::max(column_right, e.x + e.w);
    }
    EXPECT_NEAR(column_right, 196.0f * static_cast<float>(scale) / 100.0f, 1.0f);
    const FvItem* preview = fv_find(items, "preview:page");
    ASSERT_NE(preview, nullptr);
    const FvItem* print = fv_find(items, "tile:print");
    ASSERT_NE(print, nullptr);
    EXPECT_GE(preview->x, print->x + print->w);
    EXPECT_LE(preview->x + preview->w, width - 0.5f) << preview->x << " + " << preview->w;
    EXPECT_LE(preview->y + preview->h, height - 0.5f) << preview->y << " + " << preview->h;
    EXPECT_GT(preview->w, 150.0f);
    // The page's cells are drawn on it.
    EXPECT_GT(fv_ink(shot, preview->x + 4, preview->y + 4, preview->w / 2, preview->h / 4), 40);
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (!t.find("screen")->as_string().starts_with("File view")) continue;
      EXPECT_EQ(t.find("overrun"), nullptr) << t.find("text")->as_string() << " runs past its box by "
                                            << core::json::to_string(*t.find("overrun"));
    }
  }
}

// Escape while a page's field is being typed in is the field's: it leaves
// the field, and what was typed is stored; the next Escape, with no field
// holding the keyboard, leaves the view.
TEST(ProgramFileView, EscapeInAFieldLeavesTheFieldBeforeTheView) {
  test::ScratchDir dir("program-file-view-escape");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  fv_call(client, "command", R"({"command":"ui.backstage","params":{"page":"info"}})");
  const std::vector<FvItem> items = fv_items(fv_report_on(client, std::string("info")));
  const FvItem* title = fv_find(items, "property:title");
  ASSERT_NE(title, nullptr) << items.size();
  JsonValue p = JsonValue::object();
  p.set("x", static_cast<double>(title->x + title->w / 2));
  p.set("y", static_cast<double>(title->y + title->h / 2));
  fv_call(client, "ui.click", core::json::to_string(p));
  fv_call(client, "ui.text", R"({"text":"Half typ"})");
  (void)fv_report_on(client, std::string("info"));
  const std::size_t journal_before = fv_call(client, "engine.journal").items().size();
  fv_call(client, "ui.key", R"({"key":"Escape"})");
  const JsonValue kept = fv_report_on(client, std::string("info"));
  EXPECT_EQ(value_of_backstage(kept), "info");
  // Escape left the field with what was typed, and leaving it stored that.
  const JsonValue journal = fv_call(client, "engine.journal");
  ASSERT_EQ(journal.items().size(), journal_before + 1);
  const JsonValue& stored = journal.items().back();
  EXPECT_EQ(stored.find("command")->as_string(), "file.properties");
  EXPECT_EQ(core::json::to_string(*stored.find("params")), R"({"title":"Half typ"})");
  fv_call(client, "ui.key", R"({"key":"Escape"})");
  const JsonValue closed = fv_report_on(client, std::nullopt);
  EXPECT_TRUE(closed.find("backstage")->is_null());
}

// The box holding the dark pixels (text, not the grey gridlines) of an
// area: left, top, right, bottom; all zero when there are none.
std::array<int, 4> fv_text_box(const FvImage& image, int x0, int y0, int w, int h) {
  std::array<int, 4> box{1 << 30, 1 << 30, -1, -1};
  for (int y = std::max(y0, 0); y < y0 + h && y < static_cast<int>(image.height); ++y) {
    for (int x = std::max(x0, 0); x < x0 + w && x < static_cast<int>(image.width); ++x) {
      const auto p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (p[0] + p[1] + p[2] >= 3 * 110) continue;
      box = {std::min(box[0], x - x0), std::min(box[1], y - y0), std::max(box[2], x - x0), std::max(box[3], y - y0)};
    }
  }
  return box[2] < 0 ? std::array<int, 4>{} : box;
}

// The focused item of the File view once every key sent has been handled.
std::string fv_focused_after_key(mcp::ControlClient& client, std::string_view key, bool shift = false) {
  fv_call(client, "ui.key", R"({"key":")" + std::string(key) + R"(","shift":)" + (shift ? "true" : "false") + "}");
  JsonValue report;
  for (int i = 0; i < 100; ++i) {
    report = fv_call(client, "ui.inspect");
    const JsonValue* pending = report.find("pendingInput");
    if (pending == nullptr || pending->as_number().as_f64() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  report = fv_call(client, "ui.inspect");  // drawn with the focus it moved to
  const JsonValue* view = report.find("fileView");
  const JsonValue* focused = view != nullptr ? view->find("focused") : nullptr;
  return focused != nullptr && focused->is_string() ? focused->as_string() : std::string();
}

TEST(ProgramFileView, TheKeyboardMovesTheFocusAndActivatesItems) {
  test::ScratchDir dir("program-file-view-keys");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  fv_call(client, "command", R"({"command":"ui.backstage","params":{"page":"home"}})");
  (void)fv_report_on(client, std::string("home"));
  EXPECT_EQ(fv_focused_after_key(client, "Down"), "nav:home");  // the current page's entry first
  EXPECT_EQ(fv_focused_after_key(client, "Down"), "nav:new");
  EXPECT_EQ(fv_focused_after_key(client, "Up"), "nav:home");
  EXPECT_EQ(fv_focused_after_key(client, "Down"), "nav:new");
  // The ring: the entry's edge in the column's white, where the unfocused
  // entry below it shows the column's green.
  const JsonValue report = fv_call(client, "ui.inspect");
  const std::vector<FvItem> drawn = fv_items(report);  // the items the pointers below point into
  const FvItem* focused = fv_find(drawn, "nav:new");
  const FvItem* other = fv_find(drawn, "nav:open");
  ASSERT_TRUE(focused != nullptr && other != nullptr);
  const FvImage shot = fv_screenshot(client, "gui-file-view-focus.png");
  auto shade = [&shot](float x, float y) {
    const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return p[0] + p[1] + p[2];
  };
  EXPECT_GT(shade(focused->x + focused->w - 2, focused->y + focused->h / 2), 3 * 200);
  EXPECT_LT(shade(other->x + other->w - 2, other->y + other->h / 2), 3 * 150);
  // Enter goes to the focused entry's page; Right takes the focus into it.
  fv_call(client, "ui.key", R"({"key":"Enter"})");
  const JsonValue on_new = fv_report_on(client, std::string("new"));
  ASSERT_NE(fv_find(fv_items(on_new), "nav:new"), nullptr);
  const std::string first_tile = fv_focused_after_key(client, "Right");
  EXPECT_TRUE(first_tile.starts_with("tile:")) << first_tile;
  (void)fv_screenshot(client, "gui-file-view-focus-tile.png");
  // Tab goes on through the page's items; Shift+Tab comes back.
  const std::string second = fv_focused_after_key(client, "Tab");
  EXPECT_NE(second, first_tile);
  EXPECT_EQ(fv_focused_after_key(client, "Tab", true), first_tile);
  EXPECT_EQ(fv_focused_after_key(client, "Left"), "nav:new");
  // Space on Back closes the view.
  for (int i = 0; i < 8 && fv_focused_after_key(client, "Up") != "nav:back"; ++i) {
  }
  fv_call(client, "ui.key", R"({"key":"Space"})");
  const JsonValue closed = fv_report_on(client, std::nullopt);
  const JsonValue* shown = closed.find("backstage");
  EXPECT_TRUE(shown == nullptr || shown->is_null());
}

TEST(ProgramFileView, ThePreviewPutsTheTextWhereThePrintedPageHasIt) {
  if (!platform::program_on_path("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  test::ScratchDir dir("program-file-view-preview");
  const std::string book = fv_write_book(dir);
  test::StartedProgram started = test::start_program(dir, {book});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  // Text far down and across the page too, so both ends of the page are compared.
  fv_call(client, "cell.set", R"({"cell":"F40","value":"Total due"})");
  fv_call(client, "command", R"({"command":"ui.backstage","params":{"page":"print"}})");
  const std::vector<FvItem> items = fv_items(fv_report_on(client, std::string("print")));
  const FvItem* preview = fv_find(items, "preview:page");
  ASSERT_NE(preview, nullptr);
  const FvImage shot = fv_screenshot(client, "gui-file-view-print-preview.png");
  const std::string pdf = dir.str("printed.pdf");
  JsonValue p = JsonValue::object();
  JsonValue params = JsonValue::object();
  params.set("path", pdf);
  p.set("command", "file.exportPdf");
  p.set("params", std::move(params));
  fv_call(client, "engine.execute", core::json::to_string(p));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // The printed page rendered at the preview's size (a Letter page, 612 points wide).
  const double dpi = 72.0 * preview->w / 612.0;
  const std::filesystem::path rendered = std::filesystem::path(YXO_BINARY_DIR) / "gui-file-view-print-pdftoppm";
  const std::optional<platform::ProgramOutput> ran = platform::run_program(
      {"pdftoppm", "-png", "-singlefile", "-r", std::to_string(dpi), pdf, rendered.string()}, true);
  ASSERT_TRUE(ran.has_value());
  const std::string png = test::read_all(rendered.string() + ".png");
  std::optional<FvImage> page = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(page.has_value());
  const std::array<int, 4> on_screen = fv_text_box(shot, static_cast<int>(preview->x) + 2, static_cast<int>(preview->y) + 2,
                                                   static_cast<int>(preview->w) - 4, static_cast<int>(preview->h) - 4);
  const std::array<int, 4> printed = fv_text_box(*page, 2, 2, static_cast<int>(page->width) - 4, static_cast<int>(page->height) - 4);
  ASSERT_GT(on_screen[2], 0);
  ASSERT_GT(printed[2], 0);
  // The text's extent agrees within a few points: the top-left cell's text
  // and the last cell's, across and down the page.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(on_screen[k], printed[k], 5) << "edge " << k;
}

TEST(ProgramFileView, ThaiHebrewAndArabicCellsShowGlyphsNotReplacementMarks) {
  test::ScratchDir dir("program-script-fonts");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  // Each word, and beside it as many replacement marks as it has letters:
  // what a font without the script would draw.
  const struct {
    const char* script;
    const char* word;
    int letters;
  } words[] = {{"Thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", 6},
               {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 4},
               {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 5}};
  for (std::size_t i = 0; i < std::size(words); ++i) {
    std::string marks;
    for (int k = 0; k < words[i].letters; ++k) marks += "\xEF\xBF\xBD";
    JsonValue a = JsonValue::object();
    a.set("cell", "A" + std::to_string(i + 1));
    a.set("value", std::string(words[i].word));
    fv_call(client, "cell.set", core::json::to_string(a));
    JsonValue b = JsonValue::object();
    b.set("cell", "C" + std::to_string(i + 1));
    b.set("value", marks);
    fv_call(client, "cell.set", core::json::to_string(b));
  }
  fv_call(client, "selection.set", R"({"range":"E8"})");
  (void)fv_call(client, "ui.inspect");
  (void)fv_call(client, "ui.inspect");
  const FvImage shot = fv_screenshot(client, "gui-script-fonts.png");
  for (std::size_t i = 0; i < std::size(words); ++i) {
    SCOPED_TRACE(words[i].script);
    const std::optional<test::CellBox> word = test::cell_box(client, "A" + std::to_string(i + 1));
    const std::optional<test::CellBox> marks = test::cell_box(client, "C" + std::to_string(i + 1));
    ASSERT_TRUE(word && marks && word->visible && marks->visible);
    // Both cells carry ink, and their pictures differ: the word is drawn in its letters.
    const int word_ink = fv_ink(shot, word->x + 2, word->y + 2, word->w - 4, word->h - 4);
    const int marks_ink = fv_ink(shot, marks->x + 2, marks->y + 2, marks->w - 4, marks->h - 4);
    EXPECT_GT(word_ink, 10);
    EXPECT_GT(marks_ink, 10);
    int differing = 0;
    for (int y = 2; y < static_cast<int>(word->h) - 2; ++y) {
      for (int x = 2; x < static_cast<int>(word->w) - 2; ++x) {
        const auto p = shot.pixel(static_cast<std::uint32_t>(word->x + x), static_cast<std::uint32_t>(word->y + y));
        const auto q = shot.pixel(static_cast<std::uint32_t>(marks->x + x), static_cast<std::uint32_t>(marks->y + y));
        if (std::abs((p[0] + p[1] + p[2]) - (q[0] + q[1] + q[2])) > 150) ++differing;
      }
    }
    EXPECT_GT(differing, std::min(word_ink, marks_ink) / 3) << "the word looks like replacement marks";
  }
}

// The dark pixels of a box as offsets from the leftmost one: the picture of
// a text wherever in the box it stands.
std::set<std::pair<int, int>> fv_ink_shape(const FvImage& image, const test::CellBox& box) {
  std::vector<std::pair<int, int>> dark;
  for (int y = 2; y < static_cast<int>(box.h) - 2; ++y) {
    for (int x = 2; x < static_cast<int>(box.w) - 2; ++x) {
      const auto p = image.pixel(static_cast<std::uint32_t>(box.x + x), static_cast<std::uint32_t>(box.y + y));
      if (p[0] + p[1] + p[2] < 400) dark.emplace_back(x, y);
    }
  }
  int left = 1 << 20;
  for (const auto& d : dark) left = std::min(left, d.first);
  std::set<std::pair<int, int>> out;
  for (const auto& [x, y] : dark) out.emplace(x - left, y);
  return out;
}

std::size_t fv_shape_difference(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
  std::size_t n = 0;
  for (const auto& p : a) n += b.contains(p) ? 0 : 1;
  for (const auto& p : b) n += a.contains(p) ? 0 : 1;
  return n;
}

TEST(ProgramScriptText, HebrewRunsRightToLeftArabicJoinsAndEastAsianTextFindsItsFont) {
  test::ScratchDir dir("program-script-order");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const std::string lro = "\xE2\x80\xAD", pdf = "\xE2\x80\xAC", zwnj = "\xE2\x80\x8C";
  const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";          // as written
  const std::string reversed = "\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9";        // its letters the other way round
  const std::string salam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
  const std::string letters = "\xD8\xB3" + zwnj + "\xD9\x84" + zwnj + "\xD8\xA7" + zwnj + "\xD9\x85";
  const struct {
    const char* cell;
    std::string text;
  } cells[] = {
      {"A1", shalom},
      {"A2", lro + reversed + pdf},  // forced left to right: what the word must look like
      {"A3", lro + shalom + pdf},    // forced left to right as written: the wrong order
      {"A4", salam},
      {"A5", letters},  // non-joiners between the letters: their isolated forms
      {"A6", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},            // Japanese
      {"A7", "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94"},            // Korean
      {"A8", "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C"},                          // Chinese
      {"C6", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"C7", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"C8", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cells) {
    JsonValue a = JsonValue::object();
    a.set("cell", std::string(c.cell));
    a.set("value", c.text);
    fv_call(client, "cell.set", core::json::to_string(a));
  }
  fv_call(client, "selection.set", R"({"range":"A4"})");
  // The cells' glyphs are pictured from the faces their printed page takes
  // once a frame has asked for them: each of the cells' distinct East
  // Asian characters has its picture, and the Hebrew and Arabic letters.
  const JsonValue glyphs = test::wait_glyphs_arrived(client);
  ASSERT_TRUE(glyphs.is_object()) << "the glyphs never arrived";
  EXPECT_FALSE(glyphs.find("pending")->as_bool());
  EXPECT_GE(glyphs.find("cellPictures")->as_number().as_f64(), 14.0 + 8.0);  // こんにちは 안녕하세요 你好世界 שלום سلام
  const FvImage shot = fv_screenshot(client, "gui-script-order.png");
  std::map<std::string, test::CellBox> box;
  for (const auto& c : cells) {
    const std::optional<test::CellBox> b = test::cell_box(client, c.cell);
    ASSERT_TRUE(b && b->visible) << c.cell;
    box[c.cell] = *b;
  }
  const auto a1 = fv_ink_shape(shot, box["A1"]), a2 = fv_ink_shape(shot, box["A2"]), a3 = fv_ink_shape(shot, box["A3"]);
  ASSERT_GT(a1.size(), 20u);
  // The Hebrew word is drawn right to left: as its reversed letters forced
  // left to right, not as its own letters forced so.
  EXPECT_LE(fv_shape_difference(a1, a2), a1.size() / 20) << "Hebrew is not drawn right to left";
  EXPECT_GT(fv_shape_difference(a1, a3), a1.size() / 3);
  // The Arabic word joins: its picture is not that of its isolated letters.
  const auto a4 = fv_ink_shape(shot, box["A4"]), a5 = fv_ink_shape(shot, box["A5"]);
  ASSERT_GT(a4.size(), 20u);
  ASSERT_GT(a5.size(), 20u);
  EXPECT_GT(fv_shape_difference(a4, a5), std::min(a4.size(), a5.size()) / 3) << "Arabic is drawn in isolated forms";
  // Japanese, Korean and Chinese draw glyphs, not replacement marks.
  for (const char* row : {"6", "7", "8"}) {
    SCOPED_TRACE(row);
    const auto word = fv_ink_shape(shot, box[std::string("A") + row]);
    const auto marks = fv_ink_shape(shot, box[std::string("C") + row]);
    EXPECT_GT(word.size(), 20u);
    EXPECT_GT(fv_shape_difference(word, marks), std::min(word.size(), marks.size()) / 3);
  }
  // The families per script: one Chinese, Japanese or Korean family has a file.
  const JsonValue fonts = fv_call(client, "command", R"({"command":"ui.fonts"})");
  const JsonValue* scripts = fonts.find("scripts");
  ASSERT_TRUE(scripts != nullptr && scripts->is_array());
  bool east_asian = false;
  for (const JsonValue& s : scripts->items()) {
    if (s.find("family")->as_string().starts_with("sys-cjk-") && !s.find("file")->is_null()) east_asian = true;
  }
  EXPECT_TRUE(east_asian) << core::json::to_string(*scripts);
}

// The height of the near-black strokes (text and caret, not the green frame) in a box.
int fv_stroke_height(const FvImage& image, float x0, float y0, float w, float h) {
  int top = -1, bottom = -1;
  for (auto y = static_cast<std::uint32_t>(y0); y < static_cast<std::uint32_t>(y0 + h) && y < image.height; ++y) {
    for (auto x = static_cast<std::uint32_t>(x0); x < static_cast<std::uint32_t>(x0 + w) && x < image.width; ++x) {
      const auto p = image.pixel(x, y);
      if (p[0] < 110 && p[1] < 110 && p[2] < 110) {
        if (top < 0) top = static_cast<int>(y);
        bottom = static_cast<int>(y);
      }
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST(ProgramCellEditor, TheDraftIsDrawnInTheCellsFontSize) {
  test::ScratchDir dir("program-cell-editor-font");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  fv_call(client, "home.formatCells", R"({"range":"B3","style":{"font":{"size":28}}})");
  // The same draft typed over a cell of the default size and over the large one.
  auto edited_height = [&](const char* cell, const std::string& shot) {
    JsonValue p = JsonValue::object();
    p.set("range", std::string(cell));
    fv_call(client, "selection.set", core::json::to_string(p));
    fv_call(client, "ui.text", R"({"text":"Hg"})");
    for (int i = 0; i < 100; ++i) {
      const JsonValue r = fv_call(client, "ui.inspect");
      const JsonValue* editor = r.find("editor");
      if (editor != nullptr && editor->is_object()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    (void)fv_call(client, "ui.inspect");
    const std::optional<test::CellBox> box = test::cell_box(client, cell);
    EXPECT_TRUE(box.has_value());
    const FvImage image = fv_screenshot(client, shot);
    fv_call(client, "ui.key", R"({"key":"Escape"})");
    return box ? fv_stroke_height(image, box->x + 3, box->y + 3, 120, 60) : 0;
  };
  const int normal = edited_height("E3", "gui-cell-editor-11pt.png");
  const int large = edited_height("B3", "gui-cell-editor-28pt.png");
  EXPECT_GT(normal, 6);
  // 28 points against the default 11: the strokes grow with the font (at least twice as tall).
  EXPECT_GT(large, 2 * normal) << normal << " " << large;
}

TEST(ProgramCellEditor, TheDraftIsDrawnInTheCellsOwnFace) {
  test::ScratchDir dir("program-cell-editor-face");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  fv_call(client, "command", R"({"command":"home.columnWidth","params":{"cols":"B:B","width":140}})");
  fv_call(client, "cell.set", R"({"cell":"B3","value":"Hello"})");
  fv_call(client, "home.formatCells",
          R"({"range":"B3","style":{"font":{"name":"DejaVu Serif","size":16,"bold":true,"italic":true,"color":{"Rgb":255}},)"
          R"("fill":{"pattern":"Solid","fg":{"Rgb":65535}},"align":{"h":"Center"}}})");
  fv_call(client, "selection.set", R"({"range":"B3"})");
  for (int i = 0; i < 3; ++i) (void)test::inspect_when_drawn(client);
  const std::optional<test::CellBox> box = test::cell_box(client, "B3");
  ASSERT_TRUE(box && box->visible);
  const FvImage shown = fv_screenshot(client, "gui-cell-editor-face-cell.png");
  fv_call(client, "ui.key", R"({"key":"F2"})");
  for (int i = 0; i < 100; ++i) {
    const JsonValue r = fv_call(client, "ui.inspect");
    const JsonValue* editor = r.find("editor");
    if (editor != nullptr && editor->is_object()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  (void)fv_call(client, "ui.inspect");
  const FvImage edited = fv_screenshot(client, "gui-cell-editor-face-editing.png");
  fv_call(client, "ui.key", R"({"key":"Escape"})");
  // The same word in the same face, size and colour: as wide, as tall and
  // as heavy as the cell drew it (a regular, upright or 11-point draft is
  // narrower and lighter), standing where the cell's text stands.
  struct Extent {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    std::size_t ink = 0;
  };
  // The word's blue (not the caret's line) up to column `last`.
  auto extent = [&box](const FvImage& image, int last) {
    Extent e;
    const auto fill = image.pixel(static_cast<std::uint32_t>(box->x + 4), static_cast<std::uint32_t>(box->y + 4));
    for (int y = 4; y < static_cast<int>(box->h) - 4; ++y) {
      for (int x = 4; x < std::min(last + 1, static_cast<int>(box->w) - 4); ++x) {
        const auto p = image.pixel(static_cast<std::uint32_t>(box->x + x), static_cast<std::uint32_t>(box->y + y));
        if (p[2] < 160 || p[0] > 120 || p[1] > 120) continue;
        if (std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) < 200) continue;
        ++e.ink;
        e.left = std::min(e.left, x), e.right = std::max(e.right, x);
        e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
      }
    }
    return e;
  };
  const Extent cell = extent(shown, 1 << 20);
  // The caret is the editor's rightmost column of ink: the word ends before it.
  const Extent with_caret = extent(edited, 1 << 20);
  const Extent editor = extent(edited, with_caret.right - 2);
  ASSERT_GT(cell.ink, 40u);
  EXPECT_NEAR(editor.right - editor.left, cell.right - cell.left, 3);
  EXPECT_NEAR(editor.bottom - editor.top, cell.bottom - cell.top, 2);
  EXPECT_NEAR(editor.left, cell.left, 3) << "centred as the cell";
  EXPECT_NEAR(static_cast<double>(editor.ink), static_cast<double>(cell.ink), cell.ink / 5.0);
  // The formula bar keeps the draft at its start, whatever the cell's
  // alignment: right of the name box, above the column headers, its text
  // begins where it began before the edit.
  const std::optional<test::CellBox> first_row = test::cell_box(client, "B1");
  ASSERT_TRUE(first_row.has_value());
  auto bar_text_left = [&first_row](const FvImage& image) {
    for (std::uint32_t x = 200; x + 40 < image.width; ++x) {
      for (auto y = static_cast<std::uint32_t>(first_row->y - 60); y < static_cast<std::uint32_t>(first_row->y - 24); ++y) {
        const auto p = image.pixel(x, y);
        if (p[0] + p[1] + p[2] < 300) return static_cast<int>(x);
      }
    }
    return -1;
  };
  EXPECT_GT(bar_text_left(shown), 0);
  EXPECT_NEAR(bar_text_left(edited), bar_text_left(shown), 3) << "the formula bar moved its text";
  // The fill stays the cell's.
  const auto a = shown.pixel(static_cast<std::uint32_t>(box->x + 4), static_cast<std::uint32_t>(box->y + 4));
  const auto b = edited.pixel(static_cast<std::uint32_t>(box->x + 4), static_cast<std::uint32_t>(box->y + 4));
  EXPECT_EQ((std::array<int, 3>{a[0], a[1], a[2]}), (std::array<int, 3>{b[0], b[1], b[2]}));
}

}  // namespace
}  // namespace tabloom::gui
