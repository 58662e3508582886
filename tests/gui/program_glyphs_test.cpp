// The real program under Xvfb draws every character its texts hold: cells
// with letters and combining marks (Vietnamese, Yoruba, Navajo) and the
// chrome of the Japanese, Chinese and Korean interfaces, whose selected
// ribbon tab is drawn bold. Nothing is drawn as the missing glyph, as the
// window reports what it drew that way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramGlyphs : public test::ProgramFixture {
 protected:
  ProgramGlyphs() : ProgramFixture("yxo-glyphs-") {}

  // The characters the frames drew as the missing glyph since the last ask.
  std::vector<std::string> missing_drawn() {
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    std::vector<std::string> out;
    const JsonValue* glyphs = fonts.find("glyphs");
    const JsonValue* missing = glyphs != nullptr ? glyphs->find("missingDrawn") : nullptr;
    if (missing == nullptr || !missing->is_array()) {
      out.push_back("(no report)");
      return out;
    }
    for (const JsonValue& c : missing->items()) out.push_back(c.as_string());
    return out;
  }
  // What the frames drawn once the atlas has settled draw as missing.
  std::vector<std::string> missing_once_settled() {
    (void)test::wait_glyphs_arrived(client());
    test::wait_frames(client(), 3);
    (void)missing_drawn();  // what was drawn before the atlas took the characters
    test::wait_frames(client(), 3);
    return missing_drawn();
  }
};

TEST_F(ProgramGlyphs, CellsWithMarksDrawEveryCharacter) {
  if (!started()) return;
  const char* texts[] = {
      "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t",
      "\xE1\xBA\xB8\xCC\x80k\xE1\xBB\x8D\xCC\x81 \xE1\xBB\x8C\xCC\x80y\xE1\xBB\x8D\xCC\x81",
      "Din\xC3\xA9 bizaad \xC4\x85\xCC\x81\xC4\x85\xCC\x81",
      "x\xCC\x83 q\xCC\x87",
  };
  int row = 1;
  for (const char* t : texts) {
    JsonValue params = JsonValue::object();
    params.set("cell", "A" + std::to_string(row++));
    params.set("input", std::string(t));
    (void)test::control_call(client(), "cell.set", core::json::to_string(params));
  }
  // The same texts in Cambria, whose face has other characters.
  (void)test::control_call(client(), "cell.set", R"({"cell":"B1","input":"=A1"})");
  (void)test::control_call(client(), "cell.set", R"({"cell":"B2","input":"=A2"})");
  (void)test::control_call(client(), "home.fontName", R"({"range":"B1:B2","name":"Cambria"})");
  EXPECT_EQ(missing_once_settled(), std::vector<std::string>{});
  (void)test::kept_screenshot(client(), "gui-glyphs-marks.png");
  // A character no font has is reported, once drawn.
  (void)test::control_call(client(), "cell.set", "{\"cell\":\"A6\",\"input\":\"\xF4\x8F\xBF\xBD\"}");
  EXPECT_EQ(missing_once_settled(), std::vector<std::string>{"\xF4\x8F\xBF\xBD"});
}

TEST_F(ProgramGlyphs, EastAsianInterfacesDrawTheirChromeWhole) {
  if (!started()) return;
  for (const char* language : {"ja", "zh", "ko"}) {
    SCOPED_TRACE(language);
    (void)test::control_call(client(), "command",
                             std::string(R"({"command":"app.language.set","params":{"language":")") + language + "\"}}");
    EXPECT_EQ(missing_once_settled(), std::vector<std::string>{});
    (void)test::kept_screenshot(client(), std::string("gui-glyphs-") + language + ".png");
  }
}

}  // namespace
}  // namespace tabloom::gui
