// The real program under Xvfb: the multi-line boxes of its dialogs (a new
// comment's, a new note's, the Macros dialog's script editor) draw each
// line's letters in faces that have them, as the single-line fields do,
// whatever the script; a password box draws a bullet for each character,
// from a face that has it, in every interface language; and a cell's
// Japanese text the program had not drawn before shows its glyphs in the
// first frame that shows it.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "gui/i18n/language.h"
#include "languages_with_tables.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// A run the window drew in the faces of its letters.
struct FieldRun {
  std::string family;
  std::string path;
  std::uint32_t index = 0;
  std::string text;
  bool missing = false;
};

// Whether a face of a font file has a glyph for every character of a text
// (line feeds and direction marks, which draw nothing, aside). Faces are
// opened once.
bool face_has_every_character(const std::string& path, std::uint32_t index, std::string_view text) {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  static std::map<std::pair<std::string, std::uint32_t>, FT_Face> faces;
  if (library == nullptr) return false;
  auto [at, added] = faces.try_emplace({path, index}, nullptr);
  if (added && FT_New_Face(library, path.c_str(), static_cast<FT_Long>(index), &at->second) != 0)
    at->second = nullptr;
  if (at->second == nullptr) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    if (c < 0x20 || c == 0x200E || c == 0x200F) continue;
    if (FT_Get_Char_Index(at->second, c) == 0) return false;
  }
  return true;
}

std::string bytes_in_order(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

class ProgramFieldFaces : public test::ProgramFixture {
 protected:
  ProgramFieldFaces() : ProgramFixture("field-faces-") {}

  void SetUp() override {
    ProgramFixture::SetUp();
    if (!started()) return;
    (void)test::control_call(client(), "ui.drawnTexts", R"({"record":true})");
  }

  void command(const std::string& name, const JsonValue& params) {
    JsonValue c = JsonValue::object();
    c.set("command", name);
    c.set("params", params);
    (void)test::control_call(client(), "command", core::json::to_string(c));
  }
  void key(const std::string& name, bool ctrl = false) {
    JsonValue p = JsonValue::object();
    p.set("key", name);
    if (ctrl) p.set("ctrl", true);
    (void)test::control_call(client(), "ui.key", core::json::to_string(p));
    test::wait_input_handled(client());
  }
  void type(const std::string& text) {
    JsonValue p = JsonValue::object();
    p.set("text", text);
    (void)test::control_call(client(), "ui.text", core::json::to_string(p));
    test::wait_input_handled(client());
  }
  // The report once the frames asked for their glyph pictures and drew them.
  JsonValue settled_report() {
    (void)test::wait_glyphs_arrived(client());
    test::wait_frames(client(), 4);
    return test::control_call(client(), "ui.inspect");
  }
  // What texts drew as the missing glyph since the last call.
  std::vector<std::string> missing_drawn() {
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    std::vector<std::string> out;
    const JsonValue* glyphs = fonts.find("glyphs");
    const JsonValue* missing = glyphs != nullptr ? glyphs->find("missingDrawn") : nullptr;
    if (missing == nullptr || !missing->is_array()) return {"(no report)"};
    for (const JsonValue& c : missing->items()) out.push_back(c.as_string());
    return out;
  }
  // The runs of a line drawn on a surface in the report's frame.
  static std::vector<FieldRun> runs_of(const JsonValue& report, std::string_view surface,
                                       std::string_view line) {
    std::vector<FieldRun> out;
    const JsonValue* runs = report.find("faceRuns");
    if (runs == nullptr || !runs->is_array()) return out;
    for (const JsonValue& r : runs->items()) {
      if (r.find("surface")->as_string() != surface || r.find("line")->as_string() != line) continue;
      out.push_back(FieldRun{r.find("family")->as_string(), r.find("path")->as_string(),
                             static_cast<std::uint32_t>(r.find("index")->as_number().as_f64()),
                             r.find("text")->as_string(), r.find("missingGlyph")->as_bool()});
    }
    return out;
  }
  // A line drawn whole in faces that have its letters: its runs' glyphs
  // stand for each of its bytes once, none is the missing glyph, and each
  // run's face has every character the run draws.
  static void expect_drawn_in_faces_that_have_it(const std::vector<FieldRun>& runs, const std::string& line) {
    std::string bytes;
    for (const FieldRun& r : runs) {
      bytes += r.text;
      EXPECT_FALSE(r.missing) << r.family << " drew a missing glyph for " << r.text;
      EXPECT_TRUE(face_has_every_character(r.path, r.index, r.text))
          << r.path << " lacks a character of " << r.text;
    }
    EXPECT_EQ(bytes_in_order(bytes), bytes_in_order(line))
        << "not every character drawn in the faces of its letters";
  }
};

// The multi-line box of a new comment and of a new note, with two lines
// typed in Vietnamese, Yoruba, Hebrew, Thai or Japanese: a Latin line, then
// the script's: every line holding letters the interface font would not
// draw whole is drawn in faces that have them, the caret steps over the
// last character cluster as one, nothing anywhere is drawn as the missing
// glyph, and the box holds what was typed.
TEST_F(ProgramFieldFaces, MultiLineBoxesDrawEachLineInFacesThatHaveItsLetters) {
  if (!started()) return;
  const struct {
    const char* script;
    std::string text;
  } cases[] = {
      {"Vietnamese", "Ti\u1EBFng Vi\u1EC7t"},
      {"Yoruba", "\u1EB8\u0300k\u1ECD\u0301 \u1ECC\u0300y\u1ECD\u0301"},  // Ẹ̀kọ́ Ọ̀yọ́
      {"Hebrew", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},    // שלום עולם
      {"Thai", "\u0E19\u0E49\u0E33\u0E43\u0E08 \u0E1C\u0E39\u0E49\u0E43\u0E2B\u0E0D\u0E48"},  // น้ำใจ ผู้ใหญ่
      {"Japanese", "\u6771\u4EAC\u90FD\u306E\u8868"},  // 東京都の表
  };
  // A new comment's Enter posts it: its line is broken with Ctrl+Enter.
  const struct {
    const char* name;
    const char* open;
    bool ctrl_breaks;
  } boxes[] = {{"comment", R"({"name":"comment"})", true}, {"note", R"({"name":"comment","threaded":false})", false}};
  for (const auto& box : boxes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(box.name) + ", " + c.script);
      (void)missing_drawn();
      (void)test::control_call(client(), "ui.dialog", box.open);
      test::wait_frames(client(), 3);
      const std::string first = "Line one";
      type(first);
      key("Enter", box.ctrl_breaks);
      type(c.text);
      JsonValue report = settled_report();
      ASSERT_TRUE(report.find("dialog")->is_object());
      EXPECT_EQ(report.find("dialog")->find("values")->find("text")->as_string(), first + "\n" + c.text);
      const std::vector<FieldRun> runs = runs_of(report, "field", c.text);
      // Japanese may come from the interface font once its atlas took the
      // ideographs; until then, and every other script always, from faces.
      const bool east_asian = std::string_view(c.script) == "Japanese";
      if (!east_asian || !runs.empty()) expect_drawn_in_faces_that_have_it(runs, c.text);
      EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
      (void)test::kept_screenshot(client(),
                                  std::string("gui-field-lines-") + box.name + "-" + c.script + ".png");
      // Left steps over the last cluster whole: a letter typed lands before it.
      const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(c.text);
      ASSERT_GE(clusters.size(), 2u);
      std::string stepped = c.text;
      stepped.insert(clusters[clusters.size() - 2], "X");
      key("ArrowLeft");
      type("X");
      test::wait_frames(client(), 2);
      report = test::control_call(client(), "ui.inspect");
      EXPECT_EQ(report.find("dialog")->find("values")->find("text")->as_string(), first + "\n" + stepped);
      (void)test::control_call(client(), "ui.dialog.cancel");
      test::wait_frames(client(), 2);
    }
  }
}

// The Macros dialog's script editor, a multi-line box of the script's
// JSON: its Hebrew, Thai and Japanese texts are each drawn in a face that
// has their letters, and nothing is drawn as the missing glyph.
TEST_F(ProgramFieldFaces, TheScriptEditorDrawsEachScriptInAFaceThatHasItsLetters) {
  if (!started()) return;
  const std::vector<std::string> texts = {"\u05E9\u05DC\u05D5\u05DD",                    // שלום
                                          "\u0E19\u0E49\u0E33\u0E43\u0E08",              // น้ำใจ
                                          "\u9E92\u9E9F\u9B23"};  // 麒麟鬣, of one script
  (void)test::control_call(client(), "ui.dialog", R"({"name":"macros"})");
  (void)settled_report();
  std::string script = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    script += std::string(i > 0 ? "," : "") + R"({"command":"cell.set","params":{"cell":"A)" +
              std::to_string(i + 1) + R"(","input":")" + texts[i] + R"("}})";
  }
  script += "]";
  JsonValue set = JsonValue::object();
  set.set("field", "scriptEditor");
  set.set("value", script);
  (void)test::control_call(client(), "ui.dialog.set", core::json::to_string(set));
  (void)settled_report();
  // The editor shows under its heading, opened with a click.
  JsonValue caption = JsonValue::object();
  caption.set("caption", "Advanced JSON fallback (optional)");
  std::optional<JsonValue> rect;
  for (int turn = 0; turn < 12 && !rect; ++turn) {
    core::Result<JsonValue> r = client().call("ui.button.rect", caption);
    if (r.ok()) {
      rect = std::move(r).value();
    } else {
      (void)test::control_call(client(), "ui.wheel", R"({"x":720,"y":450,"dy":-3})");
      (void)settled_report();
    }
  }
  ASSERT_TRUE(rect.has_value()) << "no heading of the script editor";
  const auto num = [&](const char* k) { return rect->find(k)->as_number().as_f64(); };
  JsonValue click = JsonValue::object();
  click.set("x", num("x") + num("width") / 2);
  click.set("y", num("y") + num("height") / 2);
  (void)test::control_call(client(), "ui.click", core::json::to_string(click));
  test::wait_input_handled(client());
  (void)missing_drawn();
  (void)test::control_call(client(), "ui.wheel", R"({"x":720,"y":450,"dy":-3})");
  const JsonValue report = settled_report();
  (void)test::kept_screenshot(client(), "gui-field-lines-script-editor.png");
  // Each text is drawn by a run of its own, in a face of its letters.
  std::size_t checked = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    bool drawn = false;
    for (const JsonValue& r : report.find("faceRuns")->items()) {
      const std::string& glyphs = r.find("text")->as_string();
      if (r.find("surface")->as_string() != "field" || bytes_in_order(glyphs) != bytes_in_order(text)) continue;
      EXPECT_FALSE(r.find("missingGlyph")->as_bool()) << r.find("family")->as_string();
      EXPECT_TRUE(face_has_every_character(r.find("path")->as_string(),
                                           static_cast<std::uint32_t>(r.find("index")->as_number().as_f64()), glyphs))
          << r.find("path")->as_string();
      drawn = true;
    }
    checked += drawn ? 1 : 0;
  }
  EXPECT_EQ(checked, texts.size()) << "not every script's text drawn in faces";
  EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
}

// A password box shows a bullet for each character typed, whatever the
// characters (a letter with a mark, Hebrew, an ideograph, a space), drawn
// from a face that has the bullet, in every interface language.
TEST_F(ProgramFieldFaces, APasswordBoxDrawsABulletForEachCharacterInEveryLanguage) {
  if (!started()) return;
  const std::string typed =
      "k\u1ECD\u0301\u05E9\u6771 9";  // Latin, a mark, Hebrew, an ideograph, a space, a digit
  std::string bullets;
  for (std::size_t pos = 0; pos < typed.size();) {
    (void)core::decode_utf8(typed, pos);
    bullets += "\u2022";
  }
  for (const i18n::Language language : test::languages_with_tables()) {
    const std::string code(i18n::code(language));
    SCOPED_TRACE(code);
    command("app.language.set", core::json::parse(R"({"language":")" + code + R"("})").value());
    (void)settled_report();
    (void)missing_drawn();
    (void)test::control_call(client(), "ui.dialog", R"({"name":"protectSheet"})");
    test::wait_frames(client(), 3);
    key("Tab");  // the password box, the dialog's first
    type(typed);
    const JsonValue report = settled_report();
    ASSERT_TRUE(report.find("dialog")->is_object());
    const std::vector<FieldRun> runs = runs_of(report, "field", bullets);
    ASSERT_FALSE(runs.empty()) << "the password's bullets are not drawn";
    expect_drawn_in_faces_that_have_it(runs, bullets);
    EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
    if (code == "en" || code == "ja")
      (void)test::kept_screenshot(client(), "gui-field-password-" + code + ".png");
    (void)test::control_call(client(), "ui.dialog.cancel");
    test::wait_frames(client(), 2);
  }
}

// A cell's Japanese text of ideographs the program had not drawn before,
// set through the control port, in a cell font whose face has no
// ideographs (drawn in the faces of its page) and in one whose face has
// them (drawn from the interface atlas once its pictures come): from the
// first frame that shows the text, no frame draws any of its characters
// as the missing glyph, and the first report that shows it has its glyphs
// drawn, each from a face that has it.
TEST_F(ProgramFieldFaces, NewJapaneseTextInACellShowsItsGlyphsFromTheFirstFrameThatShowsIt) {
  if (!started()) return;
  const struct {
    const char* cell;
    const char* font;
    std::string text;
  } cases[] = {
      {"B2", "Calibri", "鬱蒼と茂る森"},              // 鬱蒼と茂る森
      {"B4", "WenQuanYi Micro Hei", "麒麟の鬣と翼"},  // 麒麟の鬣と翼
      {"B6", "Droid Sans Fallback", "蜴蜓と蟷蟀"},    // 蜴蜓と蟷螀
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    JsonValue font = JsonValue::object();
    font.set("range", c.cell);
    font.set("name", c.font);
    command("home.fontName", font);
    (void)settled_report();
    (void)missing_drawn();
    JsonValue set = JsonValue::object();
    set.set("cell", c.cell);
    set.set("input", c.text);
    command("cell.set", set);
    // The first report whose frame paints the cell's text.
    JsonValue first;
    JsonValue range = JsonValue::object();
    range.set("range", c.cell);
    for (int tries = 0; tries < 500 && first.is_null(); ++tries) {
      const JsonValue r = test::control_call(client(), "ui.inspect", core::json::to_string(range));
      for (const JsonValue& item : r.find("sheetView")->find("displayList")->items()) {
        if (item.find("kind")->as_string() == "text" && item.find("text")->as_string() == c.text) first = r;
      }
    }
    ASSERT_FALSE(first.is_null()) << "the cell's text was never painted";
    EXPECT_EQ(missing_drawn(), std::vector<std::string>{}) << "the first frames drew the missing glyph";
    const std::vector<FieldRun> runs = runs_of(first, "grid", c.text);
    if (!runs.empty()) expect_drawn_in_faces_that_have_it(runs, c.text);
    (void)test::kept_screenshot(client(), std::string("gui-cell-new-ideographs-") + c.cell + ".png");
    // Once the atlas took them, still none.
    (void)settled_report();
    EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tabloom::gui
