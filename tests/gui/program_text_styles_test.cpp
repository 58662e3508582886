// The real program under Xvfb: the chrome's titles and headings drawn in
// faces of their own size (the File view's page title at 28, its section
// headings bold at 15, a dialog's title bold at 18, the active sheet tab
// bold at 13, the status bar at 12.5), read from what the window records it
// drew and from the title's ink; a Japanese interface keeps those sizes in
// the interface font, which has its glyphs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "core/json.h"
#include "io/base64.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct StyledText {
  std::string screen, text, font;
  float pixels = 0;
};

class ProgramTextStyles : public test::ProgramFixture {
 protected:
  ProgramTextStyles() : ProgramFixture("yxo-text-styles-") {}

  // The texts the next frames draw, with the size and font of each.
  std::vector<StyledText> drawn() {
    test::control_call(client(), "ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue reply = test::control_call(client(), "ui.drawnTexts");
    std::vector<StyledText> out;
    const JsonValue* texts = reply.find("texts");
    if (texts == nullptr || !texts->is_array()) return out;
    for (const JsonValue& t : texts->items()) {
      const JsonValue* px = t.find("pixels");
      out.push_back(StyledText{t.find("screen")->as_string(), t.find("text")->as_string(), t.find("font")->as_string(),
                               px != nullptr && px->is_number() ? static_cast<float>(px->as_number().as_f64()) : 0});
    }
    return out;
  }
};

// Each drawing of the text on the screen (the File view's "Info" is both
// the page's title and its entry in the navigation column).
std::vector<StyledText> styled(const std::vector<StyledText>& texts, std::string_view screen, std::string_view text) {
  std::vector<StyledText> out;
  for (const StyledText& t : texts) {
    if (t.screen == screen && t.text == text) out.push_back(t);
  }
  return out;
}

// The rows and columns of the title's ink in the page area's top band.
struct InkBox {
  int top = -1, bottom = -1, left = -1, right = -1;
};
InkBox title_ink(const io::testing::DecodedImage& image) {
  InkBox box;
  if (image.width == 0) return box;
  // Right of the navigation column, above the first section.
  const std::uint32_t x0 = 230, x1 = std::min<std::uint32_t>(image.width, 700), y0 = 10, y1 = 70;
  const auto base = image.pixel(x1 - 1, y0);
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      const auto p = image.pixel(x, y);
      if (std::abs((p[0] + p[1] + p[2]) - (base[0] + base[1] + base[2])) < 300) continue;
      const int xi = static_cast<int>(x), yi = static_cast<int>(y);
      if (box.top < 0) box = InkBox{yi, yi, xi, xi};
      box.top = std::min(box.top, yi);
      box.bottom = std::max(box.bottom, yi);
      box.left = std::min(box.left, xi);
      box.right = std::max(box.right, xi);
    }
  }
  return box;
}

TEST_F(ProgramTextStyles, TitlesHeadingsTabsAndTheStatusBarHaveFacesOfTheirOwnSize) {
  if (!started()) return;
  const std::vector<StyledText> sheet = drawn();
  test::control_call(client(), "command", R"({"command":"ui.backstage","params":{"page":"info"}})");
  test::wait_input_handled(client());
  const std::vector<StyledText> info = drawn();
  const io::testing::DecodedImage shot = test::kept_screenshot(client(), "gui-text-styles-info.png");
  test::control_call(client(), "command", R"({"command":"ui.backstage","params":{"page":"close"}})");
  test::control_call(client(), "ui.dialog", R"({"name":"goTo"})");
  test::wait_input_handled(client());
  const std::vector<StyledText> dialog = drawn();
  ASSERT_FALSE(dialog.empty()) << started_.program->log();
  (void)test::save_screenshot(client(), "", "gui-text-styles-dialog.png");

  struct Case {
    const std::vector<StyledText>* texts;
    const char* screen;
    const char* text;
    float pixels;
    const char* font;
  };
  const Case cases[] = {
      {&info, "File view", "Info", 28.0f, "DejaVuSans.ttf, 28px"},
      {&info, "File view", "Properties", 15.0f, "DejaVuSans-Bold.ttf, 15px"},
      {&dialog, "Dialog: goTo", "Go To", 18.0f, "DejaVuSans-Bold.ttf, 18px"},
      {&sheet, "Sheet tabs", "Sheet1", 13.0f, "DejaVuSans-Bold.ttf, 13px"},
      {&sheet, "Status bar", "Ready", 12.5f, "DejaVuSans.ttf, 12.5px"},
      // The navigation column keeps the interface font's own size.
      {&info, "File view", "Save As", 14.0f, "DejaVuSans.ttf, 14px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + ": " + c.text);
    const std::vector<StyledText> found = styled(*c.texts, c.screen, c.text);
    ASSERT_FALSE(found.empty());
    std::string seen;
    bool sized = false;
    for (const StyledText& t : found) {
      sized = sized || (t.pixels == c.pixels && t.font == c.font);
      seen += t.font + " at " + std::to_string(t.pixels) + "; ";
    }
    EXPECT_TRUE(sized) << seen;
  }
  // The title's ink: "Info" at 28 pixels is about 18 pixels from the top of
  // the f to the baseline and 45 across (at the 14-pixel size, half that).
  const InkBox ink = title_ink(shot);
  ASSERT_GE(ink.top, 0);
  EXPECT_NEAR(ink.bottom - ink.top + 1, 20, 3);
  EXPECT_NEAR(ink.right - ink.left + 1, 45, 5);
}

TEST_F(ProgramTextStyles, AJapaneseTitleKeepsItsSizeInTheInterfaceFont) {
  if (!started()) return;
  test::control_call(client(), "command", R"({"command":"app.language.set","params":{"language":"ja"}})");
  test::control_call(client(), "command", R"({"command":"ui.backstage","params":{"page":"info"}})");
  test::wait_input_handled(client());
  test::wait_frames(client(), 3);
  const std::vector<StyledText> info = drawn();
  bool found = false;
  for (const StyledText& t : info) {
    if (t.screen != "File view" || t.pixels != 28.0f) continue;
    found = true;
    // The title's own sized face, whose Latin and Cyrillic letters the
    // atlas holds: its kana and kanji are drawn in the faces of their
    // letters at the title's size, not the 14-pixel font's scaled up.
    EXPECT_EQ(t.font, "DejaVuSans.ttf, 28px") << t.text;
  }
  EXPECT_TRUE(found);
  test::control_call(client(), "command", R"({"command":"app.language.english"})");
}

// `ui.fonts` tells the fonts in force: the interface families that found a
// file and the workbook's families loaded for cells, and the East Asian
// glyphs of the atlas with the interface language they were made for.
TEST_F(ProgramTextStyles, TheFontsInForceAreReadThroughTheControlChannel) {
  if (!started()) return;
  auto in_use = [&] {
    std::set<std::string> out;
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    const JsonValue* list = fonts.find("inUse");
    if (list != nullptr && list->is_array()) {
      for (const JsonValue& f : list->items()) out.insert(f.as_string());
    }
    return out;
  };
  const std::set<std::string> first = in_use();
  for (const char* family : {"ui", "ui-bold", "cell", "cell-bold", "cell-italic", "cell-bold-italic"}) {
    EXPECT_TRUE(first.contains(family)) << family;
  }
  EXPECT_FALSE(first.contains("DejaVu Serif"));
  // A cell in an installed family: the family is loaded once the scan has found it.
  test::control_call(client(), "cell.set", R"({"cell":"A1","input":"Serif"})");
  test::control_call(client(), "home.fontName", R"({"range":"A1","name":"DejaVu Serif"})");
  std::set<std::string> later;
  for (int i = 0; i < 500 && !later.contains("DejaVu Serif"); ++i) {
    later = in_use();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(later.contains("DejaVu Serif"));
  EXPECT_TRUE(later.contains("ui"));
  // A Japanese interface: its glyphs arrive for Japanese.
  test::control_call(client(), "command", R"({"command":"app.language.set","params":{"language":"ja"}})");
  JsonValue glyphs;
  for (int i = 0; i < 50; ++i) {
    glyphs = test::wait_glyphs_arrived(client());
    if (glyphs.is_object() && glyphs.find("language")->as_string() == "ja") break;
  }
  ASSERT_TRUE(glyphs.is_object());
  EXPECT_EQ(glyphs.find("language")->as_string(), "ja");
  EXPECT_GT(glyphs.find("pictures")->as_number().as_f64(), 2000.0);  // the kana and the common kanji
  test::control_call(client(), "command", R"({"command":"app.language.english"})");
}

// The atlas is built once for an empty book: its Calibri resolves to no
// installed family, so the font scan finding that out builds nothing again;
// a family that is installed builds it once more.
TEST_F(ProgramTextStyles, AnEmptyBookBuildsTheFontAtlasOnce) {
  if (!started()) return;
  const auto builds = [&] {
    const std::string log = started_.program->log();
    std::size_t count = 0;
    for (std::size_t at = log.find("interface fonts built"); at != std::string::npos;
         at = log.find("interface fonts built", at + 1)) {
      ++count;
    }
    return count;
  };
  for (int i = 0; i < 500; ++i) {
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    const JsonValue* scanning = fonts.find("scanning");
    if (scanning != nullptr && !scanning->as_bool()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The frames after the scan compare the workbook's families.
  test::control_call(client(), "cell.set", R"({"cell":"A1","input":"Plain"})");
  test::wait_input_handled(client());
  test::wait_frames(client(), 4);
  EXPECT_EQ(builds(), 1u) << started_.program->log();
  test::control_call(client(), "home.fontName", R"({"range":"A1","name":"DejaVu Serif"})");
  for (int i = 0; i < 500 && builds() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  test::wait_frames(client(), 4);
  EXPECT_EQ(builds(), 2u) << started_.program->log();
}

// Cells draw in the faces their printed pages embed: Calibri in Carlito
// with its bold and italic, Times New Roman in Liberation Serif's italic,
// Courier New in Liberation Mono's bold; the painter's record names the
// face of each cell's text, and `ui.fonts` the file of each family.
TEST_F(ProgramTextStyles, ACellDrawsInTheFamilyOfItsFont) {
  if (!started()) return;
  const struct {
    const char* cell;
    const char* text;
    const char* style;
    const char* font;
  } cases[] = {
      {"A1", "Plain", R"({})", "Carlito-Regular.ttf, 14px"},
      {"A2", "Total", R"({"font":{"bold":true}})", "Carlito-Bold.ttf, 14px"},
      {"A3", "Aside", R"({"font":{"italic":true}})", "Carlito-Italic.ttf, 14px"},
      {"A4", "Roman", R"({"font":{"name":"Times New Roman","italic":true}})", "LiberationSerif-Italic.ttf, 14px"},
      {"A5", "Typed", R"({"font":{"name":"Courier New","bold":true}})", "LiberationMono-Bold.ttf, 14px"},
  };
  for (const auto& c : cases) {
    test::control_call(client(), "cell.set", std::string(R"({"cell":")") + c.cell + R"(","input":")" + c.text + R"("})");
    test::control_call(client(), "home.formatCells",
                       std::string(R"({"range":")") + c.cell + R"(","style":)" + c.style + "}");
  }
  test::wait_input_handled(client());
  // Times New Roman and Courier New take faces of their own once the font scan has run.
  for (int i = 0; i < 500; ++i) {
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    const JsonValue* files = fonts.find("familyFiles");
    if (files != nullptr && files->is_object() && files->find("fnt:Times New Roman:ni") != nullptr &&
        files->find("fnt:Courier New:bn") != nullptr)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  test::wait_frames(client(), 2);
  const std::vector<StyledText> texts = drawn();
  (void)test::save_screenshot(client(), "", "gui-cell-font-families.png");
  const std::vector<StyledText> first = styled(texts, "Grid", cases[0].text);
  ASSERT_FALSE(first.empty());
  EXPECT_GT(first.front().pixels, 10.0f);
  for (const auto& c : cases) {
    const std::vector<StyledText> shown = styled(texts, "Grid", c.text);
    ASSERT_FALSE(shown.empty()) << c.text;
    EXPECT_EQ(shown.front().font, c.font) << c.text;
    EXPECT_FLOAT_EQ(shown.front().pixels, first.front().pixels) << c.text;  // all 11 points
  }
  const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
  const JsonValue* files = fonts.find("familyFiles");
  ASSERT_TRUE(files != nullptr && files->is_object());
  EXPECT_EQ(files->find("cell-bold")->as_string(), "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf");
  EXPECT_EQ(files->find("serif")->as_string(), "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
  EXPECT_EQ(files->find("ui")->as_string(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

// The monospaced text style: the journal's records and the control
// dialog's commands draw in the "mono" family's face at 12 points.
TEST_F(ProgramTextStyles, RecordsAndCommandsDrawInTheMonospacedStyle) {
  if (!started()) return;
  test::control_call(client(), "cell.set", R"({"cell":"A1","input":"42"})");
  test::control_call(client(), "ui.dialog", R"({"name":"journal"})");
  test::wait_input_handled(client());
  const std::vector<StyledText> journal = drawn();
  (void)test::save_screenshot(client(), "", "gui-journal-mono.png");
  bool record = false;
  for (const StyledText& t : journal) {
    if (t.screen != "Dialog: journal" || t.text.find("cell.set") == std::string::npos) continue;
    record = true;
    EXPECT_EQ(t.font, "DejaVuSansMono.ttf, 12px") << t.text;
    EXPECT_FLOAT_EQ(t.pixels, 12.0f);
  }
  EXPECT_TRUE(record) << "no journal record drawn";
  test::control_call(client(), "ui.dialog", R"({"name":"agents"})");
  test::wait_input_handled(client());
  const std::vector<StyledText> agent = drawn();
  const std::vector<StyledText> command = styled(agent, "Dialog: agents", "yxo-sheets --control 7979");
  ASSERT_FALSE(command.empty());
  EXPECT_EQ(command.front().font, "DejaVuSansMono.ttf, 12px");
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// A program's output, or empty when it cannot be run.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  ::pclose(pipe);
  return out;
}

// The PostScript name of a font file's first face, as a PDF names an embedded subset of it.
std::string postscript_name(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  std::string name;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    if (const char* n = FT_Get_Postscript_Name(face)) name = n;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return name;
}

// The screen draws a workbook in the files its PDF embeds: Calibri in the
// cell family's Carlito, Cambria in Caladea, Arial in Liberation Sans and
// Thai text in the Thai fallback, as `ui.fonts` reports them, and pdffonts
// lists exactly those fonts, each embedded as a subset, in the PDF of the
// same workbook.
TEST_F(ProgramTextStyles, TheScreenDrawsInTheFilesThePdfEmbeds) {
  if (!started()) return;
  if (output_of("command -v pdffonts").empty()) GTEST_SKIP() << "poppler-utils is not installed";
  const char* thai = "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22";  // "the Thai language"
  const struct {
    const char* cell;
    const char* text;
    const char* family;  // none: the workbook's Calibri
  } cells[] = {{"A1", "Calibri text", nullptr}, {"A2", "Cambria text", "Cambria"}, {"A3", "Arial text", "Arial"},
               {"A4", thai, nullptr}};
  for (const auto& c : cells) {
    test::control_call(client(), "cell.set", std::string(R"({"cell":")") + c.cell + R"(","input":")" + c.text + R"("})");
    if (c.family != nullptr)
      test::control_call(client(), "home.fontName",
                         std::string(R"({"range":")") + c.cell + R"(","name":")" + c.family + R"("})");
  }
  // The workbook's families are loaded once the font scan has run.
  JsonValue fonts;
  const auto file_of = [&](std::string_view key) -> std::string {
    const JsonValue* files = fonts.find("familyFiles");
    const JsonValue* file = files != nullptr && files->is_object() ? files->find(key) : nullptr;
    return file != nullptr && file->is_string() ? file->as_string() : std::string();
  };
  for (int i = 0; i < 500; ++i) {
    fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    if (!file_of("fnt:Cambria:nn").empty() && !file_of("fnt:Arial:nn").empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string thai_file;
  if (const JsonValue* scripts = fonts.find("scripts"); scripts != nullptr && scripts->is_array()) {
    for (const JsonValue& s : scripts->items()) {
      if (s.find("family")->as_string() == "sys-thai" && s.find("file")->is_string()) thai_file = s.find("file")->as_string();
    }
  }
  const std::string screen_files[] = {file_of("cell"), file_of("fnt:Cambria:nn"), file_of("fnt:Arial:nn"), thai_file};
  std::set<std::string> on_screen;
  for (const std::string& f : screen_files) {
    ASSERT_FALSE(f.empty()) << core::json::to_string(fonts);
    on_screen.insert(postscript_name(f));
  }
  // The cells are drawn in those faces.
  const std::vector<StyledText> texts = drawn();
  const auto drawn_in = [&](const char* text) {
    const std::vector<StyledText> shown = styled(texts, "Grid", text);
    return shown.empty() ? std::string() : shown.front().font;
  };
  const auto named = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1) + ", 14px"; };
  EXPECT_EQ(drawn_in("Calibri text"), named(file_of("cell")));
  EXPECT_EQ(drawn_in("Cambria text"), named(file_of("fnt:Cambria:nn")));
  EXPECT_EQ(drawn_in("Arial text"), named(file_of("fnt:Arial:nn")));
  if (std::filesystem::exists("/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf")) {
    EXPECT_EQ(file_of("fnt:Cambria:nn"), "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf");
    EXPECT_EQ(file_of("cell"), "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  }

  // The PDF of the same workbook embeds subsets of those files, and no other.
  const JsonValue exported =
      test::control_call(client(), "engine.execute", R"({"command":"file.exportPdf","params":{}})");
  const JsonValue* result = exported.find("result") != nullptr ? exported.find("result") : &exported;
  const JsonValue* b64 = result->find("base64");
  ASSERT_TRUE(b64 != nullptr && b64->is_string()) << core::json::to_string(exported);
  const std::optional<std::string> pdf = io::decode_base64(b64->as_string());
  ASSERT_TRUE(pdf.has_value());
  const std::filesystem::path path = std::filesystem::path(YXO_BINARY_DIR) / "gui-screen-fonts.pdf";
  {
    std::ofstream out(path, std::ios::binary);
    out << *pdf;
  }
  const std::string listed = output_of("pdffonts '" + path.string() + "'");
  std::set<std::string> embedded;
  std::istringstream lines(listed);
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2 || line.empty()) continue;  // the heading and its rule
    const std::string name = line.substr(0, line.find(' '));
    const std::size_t plus = name.find('+');
    EXPECT_EQ(plus, 6u) << line;  // a subset
    EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << line;  // embedded, subset, with ToUnicode
    embedded.insert(plus == std::string::npos ? name : name.substr(plus + 1));
  }
  EXPECT_EQ(embedded, on_screen) << listed;
}

}  // namespace
}  // namespace tabloom::gui
