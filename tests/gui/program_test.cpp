// The real program under Xvfb, driven over its control channel: type into a
// cell through injected input, read the value back, take screenshots and
// compare the parts that matter. Skipped where Xvfb or OpenGL is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

using Image = io::testing::DecodedImage;

// Pixels in the rectangle darker than the grid's light lines: text.
int dark_pixels(const Image& image, float x, float y, float w, float h) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(y) + 2; py + 2 < static_cast<std::uint32_t>(y + h); ++py) {
    for (auto px = static_cast<std::uint32_t>(x) + 2; px + 2 < static_cast<std::uint32_t>(x + w); ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (p[0] + p[1] + p[2] < 3 * 110) ++n;
    }
  }
  return n;
}

bool has_accent_pixel(const Image& image, float x, float y, float w, float h) {
  for (auto py = static_cast<std::uint32_t>(y) - 2; py <= static_cast<std::uint32_t>(y + h) + 1; ++py) {
    for (auto px = static_cast<std::uint32_t>(x) - 2; px <= static_cast<std::uint32_t>(x + w) + 1; ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (p[0] < 60 && p[1] > 95 && p[1] < 135 && p[2] < 95 && p[2] > 45) return true;
    }
  }
  return false;
}

// Some pixel in the rectangle close to the colour: strokes of coloured text.
bool has_colour_near(const Image& image, float x, float y, float w, float h, int r, int g, int b) {
  for (auto py = static_cast<std::uint32_t>(y); py < static_cast<std::uint32_t>(y + h); ++py) {
    for (auto px = static_cast<std::uint32_t>(x); px < static_cast<std::uint32_t>(x + w); ++px) {
      const std::span<const std::uint8_t> p = image.pixel(px, py);
      if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) return true;
    }
  }
  return false;
}

JsonValue call(mcp::ControlClient& client, std::string_view method, std::string_view params) {
  core::Result<JsonValue> p = core::json::parse(params);
  core::Result<JsonValue> r = client.call(method, p.value());
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

Image screenshot(mcp::ControlClient& client) {
  const JsonValue shot = call(client, "ui.screenshot", "{}");
  const JsonValue* b64 = shot.find("base64");
  EXPECT_NE(b64, nullptr);
  if (b64 == nullptr) return {};
  const std::optional<std::string> png = io::decode_base64(b64->as_string());
  std::optional<Image> image = png ? io::testing::decode_png_rgba(std::span<const std::uint8_t>(
                                         reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
                                   : std::nullopt;
  EXPECT_TRUE(image.has_value());
  return image.value_or(Image{});
}

// Until the cell editor holds the text (typed text reaches it a frame or
// two after the request), at most 2 s.
void wait_for_editor_text(mcp::ControlClient& client, std::string_view text) {
  for (int i = 0; i < 100; ++i) {
    const JsonValue report = call(client, "ui.inspect", "{}");
    const JsonValue* editor = report.find("editor");
    if (editor != nullptr && editor->is_object() && editor->find("text")->as_string() == text) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The size of a default cell as the program lays it out (asked once the
// grid is drawn); every cell these tests look at has it.
float kCellW = 0, kCellH = 0;

// The top-left corner of cell A1 once the window has drawn the grid; the
// default cell size is taken from A1 too.
std::optional<std::pair<float, float>> drawn_grid_origin(mcp::ControlClient& client) {
  const JsonValue report = test::inspect_when_drawn(client);
  const JsonValue* grid = report.find("grid");
  if (grid == nullptr || !grid->is_array() || grid->items().size() < 2) return std::nullopt;
  const std::optional<test::CellBox> a1 = test::cell_box(client, "A1");
  if (!a1) return std::nullopt;
  kCellW = a1->w;
  kCellH = a1->h;
  return std::make_pair(a1->x, a1->y);
}

TEST(Program, TypesIntoACellAndShowsItInTheScreenshot) {
  test::ScratchDir dir("program");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  test::LaunchedProgram& program = *started.program;
  const std::string token_file = program.token_file();
  mcp::ControlClient& client = *started.client;

  const std::optional<std::pair<float, float>> origin = drawn_grid_origin(client);
  ASSERT_TRUE(origin.has_value()) << program.log();
  const float gx = origin->first;
  const float gy = origin->second;
  const JsonValue report = call(client, "ui.inspect", "{}");
  const Image before = screenshot(client);
  ASSERT_GT(before.width, 0u);
  EXPECT_EQ(before.width, static_cast<std::uint32_t>(report.find("window")->items()[0].as_number().as_f64()));

  // A small workbook: typed as a user types, plus a formula set by command.
  call(client, "ui.text", R"({"text":"42"})");
  call(client, "ui.key", R"({"key":"Enter"})");
  call(client, "cell.set", R"({"cell":"B1","input":"=A1*2"})");
  const JsonValue a1 = call(client, "cell.get", R"({"cell":"A1"})");
  const JsonValue* value = a1.find("value");
  ASSERT_NE(value, nullptr) << core::json::to_string(a1);
  // The typed text reaches the cell only after two frames; ask until it has.
  for (int i = 0; i < 50 && value->is_null(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const JsonValue again = call(client, "cell.get", R"({"cell":"A1"})");
    if (again.find("value") != nullptr && !again.find("value")->is_null()) {
      value = nullptr;
      EXPECT_EQ(again.find("value")->as_number().as_f64(), 42.0);
      break;
    }
  }
  if (value != nullptr) {
    EXPECT_EQ(value->as_number().as_f64(), 42.0);
  }
  EXPECT_EQ(call(client, "cell.get", R"({"cell":"B1"})").find("value")->as_number().as_f64(), 84.0);
  EXPECT_EQ(call(client, "ui.inspect", "{}").find("nameBox")->as_string(), "A2");

  const Image after = screenshot(client);
  ASSERT_EQ(after.width, before.width);
  const std::filesystem::path keep = std::filesystem::path(YXO_BINARY_DIR) / "gui-program-screenshot.png";
  call(client, "ui.screenshot", R"({"path":")" + keep.string() + R"("})");
  // A1 and B1 were empty and now show text; C1 stays empty; the active
  // cell's frame moved from A1 to A2.
  // (The active cell's fill handle stands over its lower right corner.)
  EXPECT_EQ(dark_pixels(before, gx, gy, kCellW - 6, kCellH), 0);
  EXPECT_GT(dark_pixels(after, gx, gy, kCellW, kCellH), 10);
  EXPECT_GT(dark_pixels(after, gx + kCellW, gy, kCellW, kCellH), 10);
  EXPECT_EQ(dark_pixels(after, gx + 2 * kCellW, gy, kCellW, kCellH), 0);
  EXPECT_TRUE(has_accent_pixel(before, gx, gy, kCellW, kCellH));
  EXPECT_TRUE(has_accent_pixel(after, gx, gy + kCellH, kCellW, kCellH));

  // The formula editor over A2 draws each reference in its own colour: A1
  // blue, B1 red; the plain text A2 showed before has neither.
  call(client, "ui.text", R"({"text":"=A1+B1"})");
  wait_for_editor_text(client, "=A1+B1");
  const Image editing = screenshot(client);
  EXPECT_FALSE(has_colour_near(after, gx, gy + kCellH, kCellW, kCellH, 46, 111, 216));
  EXPECT_TRUE(has_colour_near(editing, gx, gy + kCellH, kCellW, kCellH, 46, 111, 216));
  EXPECT_TRUE(has_colour_near(editing, gx, gy + kCellH, kCellW, kCellH, 208, 60, 60));
  call(client, "ui.key", R"({"key":"Escape"})");

  // The dark visuals: the row headers turn from light to dark; the cells
  // stay white, as a sheet's paper does in both.
  auto shade = [&](const Image& image, float x, float y) {
    const std::span<const std::uint8_t> p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return p[0] + p[1] + p[2];
  };
  const float header_x = gx - 3, cell_x = gx + 3.5f * kCellW, y = gy + 4.5f * kCellH;
  EXPECT_GT(shade(after, header_x, y), 3 * 240);
  EXPECT_GT(shade(after, cell_x, y), 3 * 240);
  call(client, "ui.set", R"({"dark":true})");
  const Image dark = screenshot(client);
  EXPECT_LT(shade(dark, header_x, y), 3 * 60);
  EXPECT_GT(shade(dark, cell_x, y), 3 * 240);

  call(client, "app.quit", "{}");
  const std::optional<int> code = program.wait_exit(10000);
  ASSERT_TRUE(code.has_value()) << program.log();
  EXPECT_EQ(*code, 0) << program.log();
  // The token file goes with the program, so the next start is not blocked.
  EXPECT_FALSE(std::filesystem::exists(token_file));
  EXPECT_NE(program.log().find("first frame painted"), std::string::npos);
}

// Asks the program to quit and expects it to end with status 0.
void quit_cleanly(test::StartedProgram& started) {
  call(*started.client, "app.quit", "{}");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// A program started for one test, its grid drawn at (gx, gy); skipped where
// Xvfb or OpenGL is missing.
class DrawnProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    started_ = test::start_program(dir_);
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    const std::optional<std::pair<float, float>> origin = drawn_grid_origin(*started_.client);
    ASSERT_TRUE(origin.has_value()) << started_.program->log();
    gx = origin->first;
    gy = origin->second;
  }
  void TearDown() override {
    if (started_.client && !HasFatalFailure()) quit_cleanly(started_);
  }
  mcp::ControlClient& client() { return *started_.client; }
  std::string log() const { return started_.program->log(); }
  // The ink of columns A and B of the row in the next screenshot that shows
  // both cells filled and, when `differ`, with A drawn unlike B (at most 2 s).
  std::pair<int, int> row_inks(bool differ, int row = 0) {
    std::pair<int, int> inks{0, 0};
    const float y = gy + static_cast<float>(row) * kCellH;
    for (int i = 0; i < 100; ++i) {
      const Image shot = screenshot(client());
      inks = {dark_pixels(shot, gx, y, kCellW, kCellH), dark_pixels(shot, gx + kCellW, y, kCellW, kCellH)};
      if (inks.first > 0 && inks.second > 0 && (inks.first != inks.second) == differ) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return inks;
  }
  // The same once two screenshots in a row agree: the interface's font
  // atlas grows by the characters drawn texts asked for one build after
  // another, so a row can show one cell's glyphs merged and the other's not yet.
  std::pair<int, int> settled_row_inks(bool differ, int row = 0) {
    (void)test::wait_glyphs_arrived(client());
    std::pair<int, int> inks = row_inks(differ, row);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      const std::pair<int, int> again = row_inks(differ, row);
      if (again == inks) break;
      inks = again;
    }
    return inks;
  }

  float gx = 0, gy = 0;

 private:
  test::ScratchDir dir_{std::string("program-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  test::StartedProgram started_;
};

// A status bar hidden by the interface state file: the grid reaches the
// bottom of the window, and no status text is drawn there.
TEST(Program, HiddenStatusBarGivesItsRowToTheSheetTabs) {
  test::ScratchDir dir("program-status");
  std::filesystem::create_directories(dir.path() / "config" / "YXOSheets");
  std::ofstream(dir.str("config/YXOSheets/ui.json")) << R"({"statusBar": false})";
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  const JsonValue report = test::inspect_when_drawn(client);
  const JsonValue* grid = report.find("grid");
  ASSERT_TRUE(grid != nullptr && grid->is_array()) << core::json::to_string(report);
  EXPECT_FALSE(report.find("ui")->find("statusBar")->as_bool());
  // The sheet view (its horizontal scrollbar included) ends at the window's bottom.
  const JsonValue* area = report.find("sheetArea");
  ASSERT_TRUE(area != nullptr && area->is_array()) << core::json::to_string(report);
  const double bottom = area->items()[1].as_number().as_f64() + area->items()[3].as_number().as_f64();
  const double window_height = report.find("window")->items()[1].as_number().as_f64();
  // The sheet tabs' panel (32 points) becomes the lowest strip, directly below the grid.
  EXPECT_DOUBLE_EQ(bottom, window_height - 32);
  const JsonValue& tab = report.find("bottom")->find("tabs")->items().at(0);
  const double tab_bottom = tab.find("rect")->items()[1].as_number().as_f64() + tab.find("rect")->items()[3].as_number().as_f64();
  EXPECT_NEAR(tab_bottom, window_height - 1, 0.01);
  quit_cleanly(started);
}

// The argument hint below the cell editor: a LAMBDA name of the workbook
// shows its parameters there; a name nothing knows shows no hint.
TEST_F(DrawnProgram, LambdaNamesGetAnArgumentHint) {
  mcp::ControlClient& client = this->client();
  call(client, "formulas.defineName", R"j({"name":"ADDTAX","refersTo":"=LAMBDA(price, rate, price*(1+rate))"})j");
  // The ink of the rows below A1 while A1's editor holds the text.
  auto hint_ink = [&](const std::string& text) {
    call(client, "ui.text", R"({"text":")" + text + R"("})");
    wait_for_editor_text(client, text);
    const int ink = dark_pixels(screenshot(client), gx, gy + kCellH, 3 * kCellW, 2 * kCellH);
    call(client, "ui.key", R"({"key":"Escape"})");
    return ink;
  };
  EXPECT_EQ(hint_ink("=NOSUCH("), 0);
  EXPECT_GT(hint_ink("=ADDTAX("), 20);
}

// The toolkit's own windows follow the theme: the message box is light on
// the light theme, with the light visuals' dark shade over the grid behind
// it, and dark on the dark theme.
TEST_F(DrawnProgram, MessageBoxFollowsTheTheme) {
  mcp::ControlClient& client = this->client();
  call(client, "ui.set", R"({"dark":false})");
  call(client, "ui.text", R"({"text":"=1+"})");
  call(client, "ui.key", R"({"key":"Enter"})");  // a formula that cannot be stored: the message box
  for (int i = 0; i < 100; ++i) {
    const JsonValue report = call(client, "ui.inspect", "{}");
    if (report.find("message") != nullptr && report.find("message")->is_object()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The brightness of the message box below its text, and of the grid far from it.
  auto shades = [&](const Image& image) {
    const std::span<const std::uint8_t> box = image.pixel(image.width / 2, image.height / 2 + 24);
    const std::span<const std::uint8_t> grid = image.pixel(static_cast<std::uint32_t>(gx + 14.5f * kCellW),
                                                           static_cast<std::uint32_t>(gy + 30.5f * kCellH));
    return std::make_pair(box[0] + box[1] + box[2], grid[0] + grid[1] + grid[2]);
  };
  const std::pair<int, int> light = shades(screenshot(client));
  EXPECT_GT(light.first, 3 * 200);
  EXPECT_LT(light.second, 3 * 215);  // white cells under a dark shade
  call(client, "ui.set", R"({"dark":true})");
  const std::pair<int, int> dark = shades(screenshot(client));
  EXPECT_LT(dark.first, 3 * 80);
  call(client, "ui.message.dismiss", "{}");
  call(client, "ui.edit.cancel", "{}");
}

// Signs beyond Latin-1 that cells and interface texts use are drawn, not
// replaced by "?": the euro, Greek and Cyrillic letters, the ellipsis.
TEST_F(DrawnProgram, EuroGreekCyrillicAndPunctuationAreDrawn) {
  mcp::ControlClient& client = this->client();
  call(client, "cell.set", "{\"cell\":\"A1\",\"input\":\"\u20ac\u03bb\u0436\u2026\"}");  // €λж…
  call(client, "cell.set", R"({"cell":"B1","input":"????"})");
  const std::pair<int, int> inks = row_inks(true);
  EXPECT_NE(inks.first, inks.second);
  EXPECT_GT(inks.first, 10);
}

// Japanese text drawn in any interface: in English its glyphs come from
// the script fallback fonts once a frame has asked for them, in Japanese
// from the interface font built for the language, and again in English;
// never the missing glyphs B1 shows (as many replacement characters as A1
// has characters).
TEST_F(DrawnProgram, JapaneseInterfaceDrawsJapaneseGlyphs) {
  if (!east_asian_font("ja")) {
    GTEST_SKIP() << "no Japanese font is installed";
  }
  mcp::ControlClient& client = this->client();
  call(client, "ui.text", "{\"text\":\"\u65e5\u672c\u8a9e\"}");  // 日本語, typed into A1
  call(client, "ui.key", R"({"key":"Tab"})");
  call(client, "ui.text", "{\"text\":\"\ufffd\ufffd\ufffd\"}");  // three replacement characters
  call(client, "ui.key", R"({"key":"Enter"})");
  const std::pair<int, int> english = settled_row_inks(true);
  ASSERT_GT(english.second, 10) << log();
  EXPECT_GT(english.first, 10) << log();
  EXPECT_NE(english.first, english.second) << log();  // glyphs, not B1's missing ones

  call(client, "command", R"({"command":"app.language.japanese"})");
  const std::pair<int, int> japanese = settled_row_inks(true);
  // Ink, and not the missing glyphs' (B1 and A1 before).
  EXPECT_GT(japanese.first, 10) << log();
  EXPECT_NE(japanese.first, japanese.second) << log();
  EXPECT_EQ(japanese.second, english.second);  // B1 unchanged
  EXPECT_NE(log().find("interface fonts built for Japanese"), std::string::npos);
  const std::filesystem::path keep = std::filesystem::path(YXO_BINARY_DIR) / "gui-program-japanese.png";
  call(client, "ui.screenshot", R"({"path":")" + keep.string() + R"("})");

  // A cell whose font family is installed is drawn in that family, which
  // takes the Japanese glyphs too.
  call(client, "cell.set", "{\"cell\":\"A2\",\"input\":\"\u65e5\u672c\u8a9e\"}");
  call(client, "cell.set", "{\"cell\":\"B2\",\"input\":\"\ufffd\ufffd\ufffd\"}");
  call(client, "home.fontName", R"({"range":"A2:B2","name":"DejaVu Serif"})");
  for (int i = 0; i < 250 && log().find("for Japanese with 1 of the workbook") == std::string::npos; ++i) {
    (void)call(client, "ui.inspect", "{}");  // frames go on while the font scan runs
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(log().find("for Japanese with 1 of the workbook"), std::string::npos) << log();
  const std::pair<int, int> family = row_inks(true, 1);
  EXPECT_GT(family.first, 10) << log();
  EXPECT_NE(family.first, family.second) << log();

  call(client, "command", R"({"command":"app.language.english"})");
  const std::pair<int, int> back = settled_row_inks(true);
  EXPECT_NE(back.first, back.second);
  EXPECT_EQ(back.second, english.second);
}

// Chinese and Korean interfaces draw their own translated texts: each row
// holds one language's translation of "Paste" in A and as many replacement
// characters in B. Every interface draws both rows in glyphs: English and
// the other language's interface take them from the script fallback fonts,
// the language's own interface from the font built for it.
TEST_F(DrawnProgram, ChineseAndKoreanInterfacesDrawTheirGlyphs) {
  if (!east_asian_font("zh") || !east_asian_font("ko")) {
    GTEST_SKIP() << "no Chinese or no Korean font is installed";
  }
  struct Case {
    i18n::Language language;
    const char* built;  // the log's words for the build
  };
  const Case cases[] = {{i18n::Language::zh, "interface fonts built for Chinese"},
                        {i18n::Language::ko, "interface fonts built for Korean"}};
  mcp::ControlClient& client = this->client();
  std::vector<std::pair<int, int>> english;
  for (int row = 0; row < 2; ++row) {
    const std::string_view text = i18n::translate(cases[row].language, "Paste");
    ASSERT_NE(text, "Paste");
    std::string missing;
    for (char c : text) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) missing += "\ufffd";  // one per character
    }
    const std::string n = std::to_string(row + 1);
    call(client, "cell.set", R"({"cell":"A)" + n + R"(","input":")" + std::string(text) + R"("})");
    call(client, "cell.set", R"({"cell":"B)" + n + R"(","input":")" + missing + R"("})");
    english.push_back(settled_row_inks(true, row));
    ASSERT_GT(english.back().second, 10) << log();
    EXPECT_NE(english.back().first, english.back().second) << code(cases[row].language);
  }
  for (int row = 0; row < 2; ++row) {
    const std::string code(i18n::code(cases[row].language));
    call(client, "command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
    const std::pair<int, int> drawn = settled_row_inks(true, row);
    EXPECT_GT(drawn.first, 10) << code << log();
    EXPECT_EQ(drawn.second, english[row].second) << code;  // B unchanged
    EXPECT_NE(log().find(cases[row].built), std::string::npos) << log();
    const std::pair<int, int> other = row_inks(true, 1 - row);
    EXPECT_NE(other.first, other.second) << code << ": the other language's glyphs are missing";
    const std::filesystem::path keep = std::filesystem::path(YXO_BINARY_DIR) / ("gui-program-" + code + ".png");
    call(client, "ui.screenshot", R"({"path":")" + keep.string() + R"("})");
  }
  call(client, "command", R"({"command":"app.language.english"})");
  for (int row = 0; row < 2; ++row) {
    const std::pair<int, int> back = settled_row_inks(true, row);
    EXPECT_NE(back.first, back.second);
    EXPECT_EQ(back.second, english[row].second);
  }
}

// A Korean interface keeps its font texture small with several workbook
// families: the interface font takes every Hangul syllable, the regular
// style of each family only the 2,350 of the national character set. A
// cell of such a family holding a rarer syllable (똠) is drawn in the
// interface font, not as the missing glyph that B1 shows in the same
// family; 한국어 in another family draws its own glyphs.
TEST_F(DrawnProgram, KoreanAtlasStaysSmallAndDrawsRareSyllables) {
  if (!east_asian_font("ko")) {
    GTEST_SKIP() << "no Korean font is installed";
  }
  mcp::ControlClient& client = this->client();
  call(client, "cell.set", "{\"cell\":\"A1\",\"input\":\"\ub620\"}");  // 똠
  call(client, "cell.set", "{\"cell\":\"B1\",\"input\":\"\ufffd\"}");
  call(client, "cell.set", "{\"cell\":\"A2\",\"input\":\"\ud55c\uad6d\uc5b4\"}");  // 한국어
  call(client, "home.fontName", R"({"range":"A1:B1","name":"DejaVu Serif"})");
  call(client, "cell.set", "{\"cell\":\"B2\",\"input\":\"\ufffd\ufffd\ufffd\"}");
  call(client, "home.fontName", R"({"range":"A2:B2","name":"Liberation Sans"})");
  call(client, "home.fontName", R"({"range":"A3","name":"Liberation Serif"})");
  call(client, "command", R"({"command":"app.language.set","params":{"language":"ko"}})");
  // The build with the workbook's families, and the texture it made.
  const std::string marker = "interface fonts built for Korean with ";
  std::size_t at = std::string::npos;
  for (int i = 0; i < 500; ++i) {
    const std::string text = log();
    at = text.rfind(marker);
    if (at != std::string::npos && text.compare(at + marker.size(), 2, "0 ") != 0 &&
        text.find(" texture", at) != std::string::npos) {
      break;
    }
    at = std::string::npos;
    (void)call(client, "ui.inspect", "{}");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(at, std::string::npos) << log();
  const std::string line = log().substr(at, log().find('\n', at) - at);
  // "... in N ms, WIDTHxHEIGHT texture"
  const std::size_t size_end = line.rfind(" texture");
  const std::size_t size_at = line.rfind(' ', size_end - 1) + 1;
  const std::string size = line.substr(size_at, size_end - size_at);
  const int width = std::stoi(size.substr(0, size.find('x')));
  const int height = std::stoi(size.substr(size.find('x') + 1));
  std::cout << "[ atlas    ] " << line << "\n";
  EXPECT_GE(std::stoi(line.substr(marker.size())), 3) << line;
  // Every syllable in each style of each family made 4096 x 32768 here; the
  // common set in the regular styles keeps it within 4096 x 4096.
  EXPECT_LE(static_cast<long>(width) * height, 4096L * 4096L) << line;
  EXPECT_LE(height, 8192) << line;
  const std::pair<int, int> inks = row_inks(true);
  // One thin syllable at the cell font's size leaves only a few dark pixels.
  EXPECT_GT(inks.first, 2) << log();
  EXPECT_NE(inks.first, inks.second) << "똠 drawn as the missing glyph";
  const std::pair<int, int> common = row_inks(true, 1);
  EXPECT_GT(common.first, 10) << log();
  EXPECT_NE(common.first, common.second) << "한국어 drawn as missing glyphs";
  const std::filesystem::path keep = std::filesystem::path(YXO_BINARY_DIR) / "gui-program-ko-families.png";
  call(client, "ui.screenshot", R"({"path":")" + keep.string() + R"("})");
  call(client, "command", R"({"command":"app.language.english"})");
}

}  // namespace
}  // namespace tabloom::gui
