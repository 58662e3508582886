// The real program under Xvfb draws Chinese, Japanese and Korean interface
// text as dark and as sharp as Latin text of the same style: the File
// view's page title ("Info" at its 28 points) in each language at 100 %
// and at 200 % interface scale, measured in the screenshot. The Latin
// title of the English interface at the same scale is the measure: its
// darkest pixels are the text colour, and the share of its inked pixels
// that reach (nearly) that colour tells a stroke drawn at its size from
// one scaled up, whose every edge and stem is spread over half-tone pixels.
// The runs of the East Asian title are drawn in the faces the printed page
// takes for their letters, in a regular weight, not a light or thin one,
// and so are the page's labels. Text of the chrome's sized faces (the
// workbook's name on the Info page in bold, the page title, a ribbon tab)
// and of the interface font (the page's "Not saved yet", a menu entry, a
// dialog's label) is drawn at 200 % as dark and as sharp as at 100 %, in
// English, German, Russian, Chinese, Japanese and Korean: its glyphs are
// rasterised at the size they are drawn, not the 100 % pictures enlarged.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::control_call;

struct InkBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// How a text's pixels are inked: its darkest pixel's darkness against the
// lightest pixel of its box (the page), and the share of its inked pixels
// (a tenth of `full` dark or more) that are nine tenths of `full` dark or
// more.
struct Ink {
  double darkest = 0;
  double full_share = 0;
  std::size_t inked = 0;
};

Ink ink_of(const io::testing::DecodedImage& shot, const InkBox& box, double full) {
  const auto lum = [&](std::uint32_t x, std::uint32_t y) {
    const auto p = shot.pixel(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  const auto x0 = static_cast<std::uint32_t>(std::max(0.0, box.x));
  const auto y0 = static_cast<std::uint32_t>(std::max(0.0, box.y));
  const auto x1 = std::min(shot.width, static_cast<std::uint32_t>(box.x + box.w + 1));
  const auto y1 = std::min(shot.height, static_cast<std::uint32_t>(box.y + box.h + 1));
  double page = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) page = std::max(page, lum(x, y));
  }
  Ink ink;
  std::size_t at_full = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      const double dark = page - lum(x, y);
      ink.darkest = std::max(ink.darkest, dark);
      if (full <= 0 || dark < 0.1 * full) continue;
      ++ink.inked;
      if (dark >= 0.9 * full) ++at_full;
    }
  }
  ink.full_share = ink.inked > 0 ? static_cast<double>(at_full) / static_cast<double>(ink.inked) : 0.0;
  return ink;
}

class ProgramEastAsianInk : public test::ProgramFixture, public ::testing::WithParamInterface<i18n::Language> {
 protected:
  ProgramEastAsianInk() : ProgramFixture("east-asian-ink-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
  void command(std::string_view name, std::string_view params) {
    call("command", std::string(R"({"command":")") + std::string(name) + R"(","params":)" + std::string(params) + "}");
  }

  // The File view's Info page in the language at the scale: the title's
  // box (the largest text drawn that reads as the language's "Info"), the
  // screenshot, and the face runs drawn for it.
  struct Page {
    std::optional<InkBox> title;
    io::testing::DecodedImage shot;
    std::vector<std::string> title_faces;
    std::vector<std::string> lines_in_faces;  // every line drawn in faces
  };
  Page info_page(i18n::Language language, int scale) {
    const std::string code(i18n::code(language));
    if (language == i18n::Language::en) {
      command("app.language.english", "{}");
    } else {
      command("app.language.set", R"({"language":")" + code + R"("})");
    }
    command("view.interfaceScale", R"({"percent":)" + std::to_string(scale) + "}");
    command("ui.backstage", R"({"page":"info"})");
    EXPECT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
    const std::string title(i18n::translate(language, "Info"));
    Page page;
    call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    double tallest = 0;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      const JsonValue* box = t.find("box");
      if (t.find("text")->as_string() != title || box == nullptr || !box->is_object()) continue;
      const double h = box->find("h")->as_number().as_f64();
      if (h <= tallest) continue;
      tallest = h;
      page.title = InkBox{box->find("x")->as_number().as_f64(), box->find("y")->as_number().as_f64(),
                          box->find("w")->as_number().as_f64(), h};
    }
    const JsonValue report = call("ui.inspect");
    if (const JsonValue* runs = report.find("faceRuns"); runs != nullptr && runs->is_array() && page.title) {
      for (const JsonValue& r : runs->items()) {
        page.lines_in_faces.push_back(r.find("line")->as_string());
        if (r.find("line")->as_string() != title) continue;
        const double left = r.find("pens")->items().empty() ? -1 : r.find("pens")->items()[0].items()[0].as_number().as_f64();
        if (left < page.title->x - 1 || left > page.title->x + page.title->w) continue;
        page.title_faces.push_back(r.find("path")->as_string());
      }
    }
    call("ui.drawnTexts", R"({"record":false})");
    page.shot = test::kept_screenshot(client(), "east-asian-ink/" + code + "-" + std::to_string(scale) + "-file-info.png");
    return page;
  }
};

TEST_P(ProgramEastAsianInk, PageTitleIsAsDarkAndSharpAsLatinText) {
  if (!started()) return;
  const i18n::Language language = GetParam();
  const std::string code(i18n::code(language));
  if (!east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  call("ui.resize", R"({"width":1600,"height":900})");
  for (const int scale : {100, 200}) {
    SCOPED_TRACE(code + " at " + std::to_string(scale) + " %");
    const Page latin = info_page(i18n::Language::en, scale);
    const Page east = info_page(language, scale);
    ASSERT_TRUE(latin.title.has_value()) << "no Latin title drawn";
    ASSERT_TRUE(east.title.has_value()) << "no " << code << " title drawn";
    ASSERT_GT(latin.shot.width, 0u);
    ASSERT_GT(east.shot.width, 0u);
    // Both titles stand as tall: the same style at the same scale.
    EXPECT_NEAR(east.title->h, latin.title->h, 1.0);
    const Ink reference = ink_of(latin.shot, *latin.title, 0);
    ASSERT_GT(reference.darkest, 100) << "the Latin title is not drawn dark on a light page";
    const Ink l = ink_of(latin.shot, *latin.title, reference.darkest);
    const Ink e = ink_of(east.shot, *east.title, reference.darkest);
    ASSERT_GT(e.inked, 50u) << "the title draws almost nothing";
    // Full ink: the darkest pixels as dark as the Latin text's.
    EXPECT_GE(e.darkest, 0.95 * reference.darkest);
    // Sharp: as large a share of its ink at (nearly) the text colour as
    // the Latin title has, not its strokes spread over half-tone pixels.
    EXPECT_GE(e.full_share, 0.7 * l.full_share)
        << "of the inked pixels, " << e.full_share << " reach the text colour against the Latin title's "
        << l.full_share;
    // In the faces the printed page takes for the letters, regular ones.
    EXPECT_FALSE(east.title_faces.empty()) << "the title is not drawn in the faces of its letters";
    for (const std::string& path : east.title_faces) {
      for (const char* weight : {"Light", "Thin", "ExtraLight", "Bold"}) {
        EXPECT_EQ(path.find(weight), std::string::npos) << path;
      }
    }
    // The page's labels too, which the toolkit lays out: the properties'
    // names are drawn at their size in the same faces, not scaled up.
    const std::string location(i18n::translate(language, "Location"));
    EXPECT_NE(std::find(east.lines_in_faces.begin(), east.lines_in_faces.end(), location), east.lines_in_faces.end())
        << "\u201c" << location << "\u201d is not drawn in the faces of its letters";
  }
  command("view.interfaceScale", R"({"percent":100})");
  command("app.language.english", "{}");
}

// A dialog's title bar and a message box over the dialog draw their titles
// in these languages as dark and as sharp as the English ones, at the same
// height (Goal Seek, whose OK refuses an empty box with a message box), at
// 100 % and 200 %: their letters are made at the size they are drawn, in
// bold (Korean's bold face; Chinese and Japanese letters struck twice on
// whole pixels, which only the ink tells), and both titles are drawn in
// the same font.
class ProgramEastAsianTitles : public ProgramEastAsianInk {
 protected:
  struct Title {
    std::optional<InkBox> box;
    std::string font;
    std::vector<std::string> faces;  // the files its runs were drawn in
  };
  struct Titles {
    Title dialog, message;
    io::testing::DecodedImage dialog_shot, message_shot;
  };
  // The drawn title's box and font on the screen, and the faces of its runs.
  Title recorded_title(const std::string& title, const std::string& screen) {
    call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    const JsonValue report = call("ui.inspect");
    call("ui.drawnTexts", R"({"record":false})");
    Title out;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("text")->as_string() != title || t.find("screen")->as_string() != screen) continue;
      if (t.find("font")->is_string()) out.font = t.find("font")->as_string();
      const JsonValue* box = t.find("box");
      if (box == nullptr || !box->is_object()) box = t.find("line");
      if (box == nullptr || !box->is_object()) continue;
      out.box = InkBox{box->find("x")->as_number().as_f64(), box->find("y")->as_number().as_f64(),
                       box->find("w")->as_number().as_f64(), box->find("h")->as_number().as_f64()};
    }
    if (const JsonValue* runs = report.find("faceRuns"); runs != nullptr && runs->is_array()) {
      for (const JsonValue& r : runs->items()) {
        if (r.find("line")->as_string() == title) out.faces.push_back(r.find("path")->as_string());
      }
    }
    return out;
  }
  Titles goal_seek_titles(i18n::Language language, int scale) {
    const std::string code(i18n::code(language));
    if (language == i18n::Language::en) {
      command("app.language.english", "{}");
    } else {
      command("app.language.set", R"({"language":")" + code + R"("})");
    }
    command("view.interfaceScale", R"({"percent":)" + std::to_string(scale) + "}");
    const std::string title(i18n::translate(language, "Goal Seek"));
    const std::string stem = "east-asian-ink/" + code + "-" + std::to_string(scale);
    Titles out;
    call("ui.dialog", R"({"name":"goalSeek"})");
    EXPECT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
    out.dialog = recorded_title(title, "Dialog: goalSeek");
    out.dialog_shot = test::kept_screenshot(client(), stem + "-dialog-title.png");
    // OK refuses the empty By changing cell with a message box, which dims
    // the dialog under it: its title is measured before.
    (void)client().call("ui.dialog.confirm", JsonValue::object());
    const JsonValue shown = settled();
    EXPECT_TRUE(shown.find("message") != nullptr && shown.find("message")->is_object()) << "no message box";
    (void)test::wait_glyphs_arrived(client());
    out.message = recorded_title(title, "Message box");
    out.message_shot = test::kept_screenshot(client(), stem + "-message-box-title.png");
    call("ui.message.dismiss");
    call("ui.dialog.cancel");
    return out;
  }
};

TEST_P(ProgramEastAsianTitles, DialogAndMessageBoxTitlesAreAsDarkAndSharpAsLatinOnes) {
  if (!started()) return;
  const i18n::Language language = GetParam();
  const std::string code(i18n::code(language));
  if (!east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  call("ui.resize", R"({"width":1600,"height":900})");
  for (const int scale : {100, 200}) {
    const Titles latin = goal_seek_titles(i18n::Language::en, scale);
    const Titles east = goal_seek_titles(language, scale);
    EXPECT_EQ(east.message.font, east.dialog.font) << "the two titles are drawn in different fonts";
    struct Measured {
      const char* where;
      const Title& latin;
      const Title& east;
      const io::testing::DecodedImage& latin_shot;
      const io::testing::DecodedImage& east_shot;
    };
    for (const Measured& m : {Measured{"dialog", latin.dialog, east.dialog, latin.dialog_shot, east.dialog_shot},
                              Measured{"message box", latin.message, east.message, latin.message_shot,
                                       east.message_shot}}) {
      SCOPED_TRACE(code + " " + m.where + " title at " + std::to_string(scale) + " %");
      ASSERT_TRUE(m.latin.box.has_value()) << "no Latin title drawn";
      ASSERT_TRUE(m.east.box.has_value()) << "no " << code << " title drawn where it can be measured";
      ASSERT_GT(m.latin_shot.width, 0u);
      ASSERT_GT(m.east_shot.width, 0u);
      // The same style at the same scale: as tall as the English title.
      EXPECT_NEAR(m.east.box->h, m.latin.box->h, 1.0);
      const Ink reference = ink_of(m.latin_shot, *m.latin.box, 0);
      ASSERT_GT(reference.darkest, 100) << "the Latin title is not drawn dark on a light bar";
      const Ink l = ink_of(m.latin_shot, *m.latin.box, reference.darkest);
      const Ink e = ink_of(m.east_shot, *m.east.box, reference.darkest);
      ASSERT_GT(e.inked, 50u) << "the title draws almost nothing";
      EXPECT_GE(e.darkest, 0.95 * reference.darkest);
      EXPECT_GE(e.full_share, 0.7 * l.full_share)
          << "of the inked pixels, " << e.full_share << " reach the text colour against the Latin title's "
          << l.full_share;
      // Drawn in the faces of its letters; Korean's in its bold face.
      EXPECT_FALSE(m.east.faces.empty()) << "the title is not drawn in the faces of its letters";
      if (language == i18n::Language::ko) {
        for (const std::string& path : m.east.faces) EXPECT_NE(path.find("Bold"), std::string::npos) << path;
      }
    }
  }
  command("view.interfaceScale", R"({"percent":100})");
  command("app.language.english", "{}");
}

// The selected ribbon tab's caption is bold in these languages as in
// English: its letters are drawn in a bold face, or struck twice when the
// size has none; the tabs beside it are not.
TEST_P(ProgramEastAsianInk, TheSelectedRibbonTabIsDrawnBold) {
  if (!started()) return;
  const i18n::Language language = GetParam();
  const std::string code(i18n::code(language));
  if (!east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  call("ui.resize", R"({"width":1600,"height":900})");
  command("app.language.set", R"({"language":")" + code + R"("})");
  command("view.interfaceScale", R"({"percent":100})");
  EXPECT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
  call("ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client(), 3);
  const JsonValue report = call("ui.inspect");
  call("ui.drawnTexts", R"({"record":false})");
  (void)test::kept_screenshot(client(), "east-asian-ink/" + code + "-100-ribbon-tabs.png");
  // How a caption's runs were drawn: in a bold face, or twice over.
  struct Drawn {
    int runs = 0;
    bool bold_face = false;
    std::vector<std::string> pieces;
    std::vector<double> lefts;
  };
  const auto drawn_as = [&](const std::string& caption) {
    Drawn d;
    for (const JsonValue& r : report.find("faceRuns")->items()) {
      if (r.find("line")->as_string() != caption || r.find("surface")->as_string() != "interface") continue;
      ++d.runs;
      const std::string path = r.find("path")->as_string();
      if (path.find("Bold") != std::string::npos || path.find("bold") != std::string::npos) d.bold_face = true;
      d.pieces.push_back(r.find("text")->as_string());
      const auto& pens = r.find("pens")->items();
      d.lefts.push_back(pens.empty() ? -1000.0 : pens[0].items()[0].as_number().as_f64());
    }
    return d;
  };
  const auto struck_twice = [](const Drawn& d) {
    for (std::size_t i = 0; i < d.pieces.size(); ++i) {
      for (std::size_t j = i + 1; j < d.pieces.size(); ++j) {
        // The same letters drawn again a fraction of a pixel on.
        if (d.pieces[i] == d.pieces[j] && std::abs(d.lefts[i] - d.lefts[j]) < 1.5) return true;
      }
    }
    return false;
  };
  const Drawn home = drawn_as(std::string(i18n::translate(language, "Home")));
  const Drawn insert = drawn_as(std::string(i18n::translate(language, "Tab|Insert")));
  ASSERT_GT(home.runs, 0) << "the Home tab is not drawn in the faces of its letters";
  ASSERT_GT(insert.runs, 0) << "the Insert tab is not drawn in the faces of its letters";
  EXPECT_FALSE(insert.bold_face || struck_twice(insert)) << "a tab not selected is drawn bold";
  // Korean's face has a bold one of its own; the Chinese and Japanese
  // faces here have none, and their letters are thickened in their
  // pictures, which the recorded runs do not tell (see the screenshots).
  if (language == i18n::Language::ko) {
    EXPECT_TRUE(home.bold_face || struck_twice(home)) << "the selected tab is drawn regular";
  }
  command("app.language.english", "{}");
}

// The tallest box each of `texts` is drawn in over a few frames, by text
// (a label's line where it has no box of its own).
std::vector<std::optional<InkBox>> drawn_boxes(mcp::ControlClient& client, const std::vector<std::string>& texts) {
  control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  const JsonValue drawn = control_call(client, "ui.drawnTexts");
  control_call(client, "ui.drawnTexts", R"({"record":false})");
  std::vector<std::optional<InkBox>> boxes(texts.size());
  for (const JsonValue& t : drawn.find("texts")->items()) {
    const JsonValue* box = t.find("box");
    // A label the toolkit lays out is recorded with its line's box.
    if (box == nullptr || !box->is_object()) box = t.find("line");
    if (box == nullptr || !box->is_object()) continue;
    const auto at = std::find(texts.begin(), texts.end(), t.find("text")->as_string());
    if (at == texts.end()) continue;
    std::optional<InkBox>& kept = boxes[static_cast<std::size_t>(at - texts.begin())];
    const double h = box->find("h")->as_number().as_f64();
    if (kept && kept->h >= h) continue;
    kept = InkBox{box->find("x")->as_number().as_f64(), box->find("y")->as_number().as_f64(),
                  box->find("w")->as_number().as_f64(), h};
  }
  return boxes;
}

// A place of the interface whose texts are measured: how it is shown and
// left, and the texts (as drawn there) measured in it.
struct InkPlace {
  std::string name;  // of its screenshots
  std::function<void()> show;
  std::function<void()> leave;
  std::vector<std::string> texts;
};

// Each text's ink at 100 % and at 200 % interface scale, in the order of
// the places and their texts; the full ink of both is the darkness of the
// text at 100 %. A text not drawn fails the test.
struct MeasuredInk {
  std::string text;
  Ink ink[2];
};
std::vector<MeasuredInk> ink_at_both_scales(mcp::ControlClient& client, const std::string& code,
                                            const std::vector<InkPlace>& places, bool wait_for_glyphs) {
  std::vector<MeasuredInk> out;
  for (const InkPlace& place : places) {
    for (const std::string& text : place.texts) out.push_back(MeasuredInk{text, {}});
  }
  const int scales[] = {100, 200};
  for (int s = 0; s < 2; ++s) {
    control_call(client, "command",
                 R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(scales[s]) + "}}");
    std::size_t first = 0;
    for (const InkPlace& place : places) {
      place.show();
      if (wait_for_glyphs) {
        EXPECT_FALSE(test::wait_glyphs_arrived(client).is_null()) << code << ": the glyphs never arrived";
      }
      const std::vector<std::optional<InkBox>> boxes = drawn_boxes(client, place.texts);
      const io::testing::DecodedImage shot = test::kept_screenshot(
          client, "latin-ink/" + code + "-" + std::to_string(scales[s]) + "-" + place.name + ".png");
      place.leave();
      test::wait_frames(client, 2);  // a key given to leave is taken before the next place shows
      EXPECT_GT(shot.width, 0u);
      for (std::size_t i = 0; i < place.texts.size(); ++i) {
        SCOPED_TRACE(place.texts[i] + " at " + std::to_string(scales[s]) + " %");
        MeasuredInk& m = out[first + i];
        if (!boxes[i]) {
          ADD_FAILURE() << "not drawn";
          continue;
        }
        const Ink bare = ink_of(shot, *boxes[i], 0);
        EXPECT_GT(bare.darkest, 100) << "not drawn dark on a light page";
        m.ink[s] = ink_of(shot, *boxes[i], s == 0 ? bare.darkest : m.ink[0].darkest);
      }
      first += place.texts.size();
    }
  }
  control_call(client, "command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
  return out;
}

// Texts at 200 % as dark as at 100 % and at least as large a share of
// their ink at the text colour.
void expect_as_sharp_at_twice_the_scale(const std::vector<MeasuredInk>& measured) {
  for (const MeasuredInk& m : measured) {
    SCOPED_TRACE(m.text);
    ASSERT_GT(m.ink[1].inked, 20u) << "draws almost nothing at 200 %";
    EXPECT_GE(m.ink[1].darkest, 0.97 * m.ink[0].darkest);
    EXPECT_GE(m.ink[1].full_share, m.ink[0].full_share)
        << "at 200 %, " << m.ink[1].full_share << " of the inked pixels reach the text colour against "
        << m.ink[0].full_share << " at 100 %";
  }
}

// The places measured: the File view's Info page (the workbook's name in
// bold, the page title, the "Not saved yet" of its properties), the
// ribbon's tabs, the cell's menu and the Find and Replace dialog, each
// with the language's texts.
std::vector<InkPlace> ink_places(mcp::ControlClient& client, i18n::Language language) {
  const auto run = [&client](std::string_view command, std::string_view params) {
    control_call(client, "command",
                 std::string(R"({"command":")") + std::string(command) + R"(","params":)" + std::string(params) + "}");
  };
  const auto tr = [language](std::string_view key) { return std::string(i18n::translate(language, key)); };
  std::vector<InkPlace> places;
  places.push_back(InkPlace{"file-info", [run] { run("ui.backstage", R"({"page":"info"})"); },
                            [run] { run("ui.backstage", R"({"page":"close"})"); },
                            {"Book1", tr("Info"), tr("Not saved yet")}});
  places.push_back(InkPlace{"ribbon", [] {}, [] {}, {tr("Home")}});
  places.push_back(InkPlace{"cell-menu",
                            [&client] {
                              const std::optional<test::CellBox> b2 = test::cell_box(client, "B2");
                              ASSERT_TRUE(b2.has_value());
                              control_call(client, "ui.click",
                                           R"({"x":)" + std::to_string(b2->x + 10) + R"(,"y":)" +
                                               std::to_string(b2->y + b2->h / 2) + R"(,"button":"right"})");
                            },
                            [&client] { control_call(client, "ui.key", R"({"key":"Escape"})"); },
                            {tr("Format Cells…")}});
  places.push_back(InkPlace{"find-dialog", [&client] { control_call(client, "ui.dialog", R"({"name":"find"})"); },
                            [&client] { control_call(client, "ui.dialog.cancel"); },
                            {tr("Find what:")}});
  return places;
}

class ProgramLatinInk : public test::ProgramFixture {
 protected:
  ProgramLatinInk() : ProgramFixture("latin-ink-") {}
};

// Each text's ink at 100 % is the measure of the same text at 200 %: a
// picture enlarged twofold spreads every stem's edge over half-tone pixels
// and draws its thin strokes lighter than the text colour. The chrome's
// sized faces (the workbook's name, the page title, a tab) and the
// interface font (the page's properties, a menu entry, a dialog's label)
// are both rasterised at the size they are drawn.
TEST_F(ProgramLatinInk, ChromeTextAtTwiceTheScaleIsAsDarkAndSharpAsAtItsOwn) {
  if (!started()) return;
  control_call(client(), "ui.resize", R"({"width":1600,"height":900})");
  control_call(client(), "command", R"({"command":"app.language.english","params":{}})");
  expect_as_sharp_at_twice_the_scale(
      ink_at_both_scales(client(), "en", ink_places(client(), i18n::Language::en), false));
}

// The same in other languages: Cyrillic and the German letters beyond
// ASCII, and the East Asian pictures merged into the interface font, are
// made at the interface scale too, as are the texts drawn in the faces of
// their letters (Chinese, Japanese and Korean in the chrome).
class ProgramInterfaceInk : public test::ProgramFixture, public ::testing::WithParamInterface<i18n::Language> {
 protected:
  ProgramInterfaceInk() : ProgramFixture("interface-ink-") {}
};

TEST_P(ProgramInterfaceInk, TextAtTwiceTheScaleIsAsDarkAndSharpAsAtItsOwn) {
  if (!started()) return;
  const i18n::Language language = GetParam();
  const std::string code(i18n::code(language));
  if ((code == "ko" || code == "zh" || code == "ja") && !east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  control_call(client(), "ui.resize", R"({"width":1600,"height":900})");
  control_call(client(), "command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  std::vector<InkPlace> places = ink_places(client(), language);
  // The workbook's name is the same Latin text in every language.
  places.front().texts.erase(places.front().texts.begin());
  expect_as_sharp_at_twice_the_scale(ink_at_both_scales(client(), code, places, true));
  control_call(client(), "command", R"({"command":"app.language.english","params":{}})");
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramInterfaceInk,
                         ::testing::Values(i18n::Language::de, i18n::Language::ru, i18n::Language::ko, i18n::Language::zh, i18n::Language::ja),
                         [](const ::testing::TestParamInfo<i18n::Language>& info) {
                           return std::string(i18n::code(info.param));
                         });

// Korean at 200 %: the whole syllable block as pictures at twice the size,
// put into the room a build left for them or placed whole by a later build
// (back from English, the pictures kept), keeps the atlas's texture within
// 4096 texels each way, and its texts draw no missing glyph.
class ProgramKoreanAtlas : public test::ProgramFixture {
 protected:
  ProgramKoreanAtlas() : ProgramFixture("korean-atlas-") {}
};

TEST_F(ProgramKoreanAtlas, TheTextureStaysWithin4096TexelsEachWayAtTwiceTheScale) {
  if (!started()) return;
  if (!east_asian_font("ko")) GTEST_SKIP() << "no font for ko";
  control_call(client(), "command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first in Korean" : "back from English");
    control_call(client(), "command", R"({"command":"app.language.set","params":{"language":"ko"}})");
    control_call(client(), "ui.dialog", R"({"name":"find"})");
    const JsonValue glyphs = test::wait_glyphs_arrived(client());
    ASSERT_FALSE(glyphs.is_null()) << "the glyphs never arrived";
    (void)test::kept_screenshot(client(), "latin-ink/ko-200-atlas-" + std::to_string(round) + ".png");
    const JsonValue* texture = glyphs.find("texture");
    ASSERT_NE(texture, nullptr);
    const double w = texture->find("w")->as_number().as_f64(), h = texture->find("h")->as_number().as_f64();
    EXPECT_GT(w * h, 0);
    EXPECT_LE(w, 4096);
    EXPECT_LE(h, 4096);
    EXPECT_GE(glyphs.find("pictures")->as_number().as_f64(), 11172) << "not the whole syllable block";
    // What drew as the missing glyph since the language was set.
    const JsonValue again = test::wait_glyphs_arrived(client());
    EXPECT_TRUE(again.find("missingDrawn")->items().empty()) << core::json::to_string(*again.find("missingDrawn"));
    control_call(client(), "ui.dialog.cancel");
    control_call(client(), "command", R"({"command":"app.language.english","params":{}})");
    test::wait_frames(client(), 2);
  }
  control_call(client(), "command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
}

// A change of interface scale in a Chinese or Korean interface: while the
// worker makes the interface font's pictures at the new size, the texts
// on screen (the ribbon, the Find and Replace dialog) draw each glyph from
// its picture at the old size, never the missing-glyph mark, up to
// twice the scale, back, and on coming back to the language after the
// scale changed in another; the texture stays within 4096 texels each way. The
// dialog's label drawn meanwhile (in a screenshot taken before the
// pictures arrive) carries as much ink as once its own pictures are in:
// the mark is a filled diamond, far darker.
class ProgramScaleStandIns : public test::ProgramFixture, public ::testing::WithParamInterface<i18n::Language> {
 protected:
  ProgramScaleStandIns() : ProgramFixture("scale-stand-ins-") {}
};

// The darkness of the box's pixels against its lightest, summed.
double total_ink(const io::testing::DecodedImage& shot, const InkBox& box) {
  const auto lum = [&](std::uint32_t x, std::uint32_t y) {
    const auto p = shot.pixel(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  const auto x0 = static_cast<std::uint32_t>(std::max(0.0, box.x));
  const auto y0 = static_cast<std::uint32_t>(std::max(0.0, box.y));
  const auto x1 = std::min(shot.width, static_cast<std::uint32_t>(box.x + box.w + 1));
  const auto y1 = std::min(shot.height, static_cast<std::uint32_t>(box.y + box.h + 1));
  double page = 0, ink = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) page = std::max(page, lum(x, y));
  }
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) ink += page - lum(x, y);
  }
  return ink;
}

TEST_P(ProgramScaleStandIns, NoMissingGlyphIsDrawnWhileThePicturesForANewScaleAreMade) {
  if (!started()) return;
  const i18n::Language language = GetParam();
  const std::string code(i18n::code(language));
  if (!east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  const auto scale = [this](int percent) {
    control_call(client(), "command",
                 R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
  };
  control_call(client(), "ui.resize", R"({"width":1000,"height":640})");
  scale(100);
  control_call(client(), "command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  control_call(client(), "ui.dialog", R"({"name":"find"})");
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << "the glyphs never arrived";
  const auto glyphs = [this] { return *control_call(client(), "command", R"({"command":"ui.fonts"})").find("glyphs"); };
  (void)glyphs();  // what was drawn as missing until now
  const std::string label(i18n::translate(language, "Find what:"));
  const auto set_language = [this](const std::string& to) {
    control_call(client(), "command", R"({"command":"app.language.set","params":{"language":")" + to + R"("}})");
  };
  // Up to twice the scale, back, and back to the language from English
  // after the scale changed there (its pictures kept at the old size).
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"200", [&] { scale(200); }},
      {"100", [&] { scale(100); }},
      {"200-from-en",
       [&] {
         control_call(client(), "ui.dialog.cancel");
         set_language("en");
         test::wait_frames(client(), 2);
         scale(200);
         test::wait_frames(client(), 2);
         (void)glyphs();
         set_language(code);
         control_call(client(), "ui.dialog", R"({"name":"find"})");
       }},
  };
  int caught = 0;  // changes whose stand-ins a screenshot caught before the pictures arrived
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE("to " + name);
    const std::string shots = "scale-stand-ins/" + code + "-" + name;
    change();
    test::wait_frames(client(), 1);  // the fonts are built for it before the frame
    // Every frame until the pictures at the new size are in and drawn: the
    // report gathers what drew as missing since it was last asked.
    std::vector<std::string> missing;
    double widest = 0, tallest = 0;  // the texture's, stand-ins and all
    const auto gather = [&](const JsonValue& report) {
      for (const JsonValue& c : report.find("missingDrawn")->items()) missing.push_back(c.as_string());
      widest = std::max(widest, report.find("texture")->find("w")->as_number().as_f64());
      tallest = std::max(tallest, report.find("texture")->find("h")->as_number().as_f64());
      return report.find("pending")->as_bool();
    };
    std::optional<io::testing::DecodedImage> meanwhile;
    bool pending = gather(glyphs());
    if (pending) {
      io::testing::DecodedImage shot = test::kept_screenshot(client(), shots + "-stand-ins.png");
      // Only a screenshot taken before the pictures arrived shows stand-ins.
      if (gather(glyphs())) meanwhile = std::move(shot);
    }
    for (int polls = 0; pending && polls < 1000; ++polls) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pending = gather(glyphs());
    }
    ASSERT_FALSE(pending) << "the glyphs never arrived";
    const std::vector<std::optional<InkBox>> boxes = drawn_boxes(client(), {label});
    const JsonValue settled = glyphs();
    (void)gather(settled);
    std::string shown;
    for (const std::string& c : missing) shown += c;
    EXPECT_TRUE(missing.empty()) << missing.size() << " characters drew as missing: " << shown;
    EXPECT_LE(widest, 4096);
    EXPECT_LE(tallest, 4096);
    std::cout << code << " to " << name << ": texture at most " << widest << " x " << tallest << "\n";
    const io::testing::DecodedImage own = test::kept_screenshot(client(), shots + "-own.png");
    // Only where a screenshot came before the pictures: a loaded machine
    // may take the screenshot after the worker is done.
    if (!meanwhile) continue;
    ++caught;
    ASSERT_TRUE(boxes[0].has_value()) << label << " is not drawn";
    InkBox box = *boxes[0];
    box.x -= 4;
    box.y -= 4;
    box.w += 8;
    box.h += 8;
    const double before = total_ink(*meanwhile, box), after = total_ink(own, box);
    ASSERT_GT(after, 0);
    EXPECT_GT(before / after, 0.7) << label << " drew lighter than its own glyphs before they arrived";
    EXPECT_LT(before / after, 1.4) << label << " drew darker than its own glyphs before they arrived (missing-glyph marks)";
  }
  // Korean's whole syllable block keeps the worker long enough for a
  // screenshot meanwhile in at least one of the changes; Chinese's smaller
  // set is often made sooner.
  if (language == i18n::Language::ko) {
    EXPECT_GE(caught, 1) << "no frame was seen before the pictures at a new size arrived";
  }
  control_call(client(), "ui.dialog.cancel");
  control_call(client(), "command", R"({"command":"app.language.english","params":{}})");
  scale(100);
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramScaleStandIns, ::testing::Values(i18n::Language::ko, i18n::Language::zh),
                         [](const ::testing::TestParamInfo<i18n::Language>& info) {
                           return std::string(i18n::code(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Languages, ProgramEastAsianInk,
                         ::testing::Values(i18n::Language::ko, i18n::Language::zh, i18n::Language::ja),
                         [](const ::testing::TestParamInfo<i18n::Language>& info) {
                           return std::string(i18n::code(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(Languages, ProgramEastAsianTitles,
                         ::testing::Values(i18n::Language::ko, i18n::Language::zh, i18n::Language::ja),
                         [](const ::testing::TestParamInfo<i18n::Language>& info) {
                           return std::string(i18n::code(info.param));
                         });

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// A Korean hint wrapped on the File view's Save As page: its drawn lines
// are its words, each line ending where a word ends, not between two
// syllables of one word.
class ProgramKoreanLines : public test::ProgramFixture {
 protected:
  ProgramKoreanLines() : ProgramFixture("korean-lines-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
};

TEST_F(ProgramKoreanLines, AWrappedHintBreaksOnlyBetweenWords) {
  if (!started()) return;
  if (!east_asian_font("ko")) GTEST_SKIP() << "no font for ko";
  const std::string hint(i18n::translate(
      i18n::Language::ko, "CSV keeps only the active sheet's values. A web page or PDF is a copy of the workbook."));
  ASSERT_NE(hint.find(' '), std::string::npos);
  call("ui.resize", R"({"width":720,"height":800})");
  call("command", R"({"command":"app.language.set","params":{"language":"ko"}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
  call("command", R"({"command":"ui.backstage","params":{"page":"saveAs"}})");
  EXPECT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << "the glyphs never arrived";
  // The hint's lines as drawn, in the order drawn (top to bottom): the
  // lines of the runs drawn in faces that are pieces of it. A line of
  // Latin and Korean letters is drawn as several runs of one line.
  call("ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client(), 3);
  const JsonValue report = call("ui.inspect");
  call("ui.drawnTexts", R"({"record":false})");
  std::vector<std::string> lines;
  for (const JsonValue& r : report.find("faceRuns")->items()) {
    const std::string line = r.find("line")->as_string();
    if (line.size() < 4 || hint.find(line) == std::string::npos) continue;
    if (lines.empty() || lines.back() != line) lines.push_back(line);
  }
  (void)test::kept_screenshot(client(), "korean-lines/ko-100-save-as-hint.png");
  ASSERT_GE(lines.size(), 2u) << "the hint is not wrapped at this window's width";
  std::string joined;
  for (const std::string& text : lines) {
    SCOPED_TRACE(text);
    // Each line is whole words: it neither starts nor ends inside one.
    const std::size_t at = hint.find(text);
    EXPECT_TRUE(at == 0 || hint[at - 1] == ' ');
    EXPECT_TRUE(at + text.size() == hint.size() || hint[at + text.size()] == ' ');
    joined += (joined.empty() ? "" : " ") + text;
  }
  EXPECT_EQ(joined, hint);
  call("command", R"({"command":"app.language.english","params":{}})");
}

// The text of a cell as the grid painted it: each line's runs joined left
// to right, lines top to bottom, the spaces at either end left out.
std::vector<std::string> painted_lines(mcp::ControlClient& client, const std::string& cell) {
  const JsonValue r = control_call(client, "ui.inspect", R"({"range":")" + cell + R"("})");
  std::vector<std::pair<double, std::pair<double, std::string>>> runs;  // (top, (x, text))
  for (const JsonValue& s : r.find("sheetView")->find("displayList")->items()) {
    if (s.find("kind")->as_string() != "text") continue;
    runs.push_back({s.find("rect")->items()[1].as_number().as_f64(),
                    {s.find("x")->as_number().as_f64(), s.find("text")->as_string()}});
  }
  std::sort(runs.begin(), runs.end());
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i == 0 || runs[i].first > runs[i - 1].first + 0.5) lines.emplace_back();
    lines.back() += runs[i].second.second;
  }
  for (std::string& line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  }
  return lines;
}

// A wrapped cell of Korean in the grid ends its lines between words, never
// between two syllables of a word that fits the cell; a word wider than
// the cell is split between its syllables, every letter kept.
TEST_F(ProgramKoreanLines, AWrappedKoreanCellBreaksOnlyBetweenWords) {
  if (!started()) return;
  if (!east_asian_font("ko")) GTEST_SKIP() << "no font for ko";
  const std::string sentence = "오늘 회의 자료를 모두 정리해서 내일 아침까지 팀장님께 보내 주세요";
  const std::string long_word = "가나다라마바사아자차카타파하";
  call("ui.resize", R"({"width":1200,"height":800})");
  const auto command = [&](const std::string& name, const std::string& params) {
    call("command", R"({"command":")" + name + R"(","params":)" + params + "}");
  };
  command("home.columnWidth", R"({"cols":"B:B","width":90})");
  command("home.rowHeight", R"({"rows":"2:3","height":160})");
  command("home.wrapText", R"({"range":"B2:B3","on":true})");
  command("cell.set", R"({"cell":"B2","input":")" + sentence + R"("})");
  command("cell.set", R"({"cell":"B3","input":")" + long_word + R"("})");
  EXPECT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << "the glyphs never arrived";
  test::wait_frames(client(), 3);
  const std::vector<std::string> lines = painted_lines(client(), "B2");
  (void)test::kept_screenshot(client(), "korean-lines/ko-100-wrapped-cells.png");
  ASSERT_GE(lines.size(), 3u) << "the sentence does not wrap in a column 90 pixels wide";
  std::string joined;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::size_t at = sentence.find(line);
    ASSERT_NE(at, std::string::npos) << "a line that is not a piece of the sentence";
    EXPECT_TRUE(at == 0 || sentence[at - 1] == ' ') << "a line starts inside a word";
    EXPECT_TRUE(at + line.size() == sentence.size() || sentence[at + line.size()] == ' ') << "a line ends inside a word";
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, sentence);
  const std::vector<std::string> pieces = painted_lines(client(), "B3");
  EXPECT_GE(pieces.size(), 2u) << "a word wider than the cell is not split";
  std::string letters;
  for (const std::string& piece : pieces) letters += piece;
  EXPECT_EQ(letters, long_word);
}

}  // namespace
}  // namespace tabloom::gui
