// The real program under Xvfb draws every character its texts hold: cells
// with letters and combining marks (Vietnamese, Yoruba, Navajo) and the
// chrome of the Japanese, Chinese and Korean interfaces, whose selected
// ribbon tab is drawn bold. Nothing is drawn as the missing glyph, as the
// window reports what it drew that way.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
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

// Japanese cells zoomed step by step: each step's pictures go into the
// atlas's spare room (or a nearby em's stand in while the zoom runs, and
// some do), so no step builds the atlas again, and every character is drawn.
TEST_F(ProgramGlyphs, ZoomingThroughJapaneseCellsBuildsTheAtlasNoMore) {
  if (!started()) return;
  const char* texts[] = {
      "\xE5\x90\x84\xE9\x83\xA8\xE7\xBD\xB2\xE3\x80\x81\xE5\x90\x84\xE6\x8B\x85\xE5\xBD\x93\xE8\x80\x85",
      "\xE3\x82\xA6\xE3\x82\xA7\xE3\x83\x96\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC",
      "\xE7\xA2\xBA\xE8\xAA\x8D\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84",
  };
  int row = 1;
  for (const char* t : texts) {
    JsonValue params = JsonValue::object();
    params.set("cell", "A" + std::to_string(row++));
    params.set("input", std::string(t));
    (void)test::control_call(client(), "cell.set", core::json::to_string(params));
  }
  EXPECT_EQ(missing_once_settled(), std::vector<std::string>{});
  const auto counts = [this] {
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    const JsonValue* glyphs = fonts.find("glyphs");
    const JsonValue* builds = glyphs != nullptr ? glyphs->find("cellPictureBuilds") : nullptr;
    const JsonValue* added = glyphs != nullptr ? glyphs->find("cellPicturesAdded") : nullptr;
    const JsonValue* stand_ins = glyphs != nullptr ? glyphs->find("cellPictureStandIns") : nullptr;
    return std::tuple<double, double, double>{builds != nullptr ? builds->as_number().as_f64() : -1,
                                              added != nullptr ? added->as_number().as_f64() : -1,
                                              stand_ins != nullptr ? stand_ins->as_number().as_f64() : -1};
  };
  const auto [builds, added, stand_ins] = counts();
  ASSERT_GE(builds, 1);
  for (const int percent : {110, 120, 130, 145, 160, 180}) {
    (void)test::control_call(client(), "command",
                             R"({"command":"view.zoom","params":{"percent":)" + std::to_string(percent) + "}}");
    test::wait_frames(client(), 2);
  }
  EXPECT_EQ(missing_once_settled(), std::vector<std::string>{});
  // A worker makes the pictures while the window goes on drawing: on a
  // loaded machine they may come some frames after the zoom's last step.
  auto after = counts();
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
    if (std::get<1>(after) > added && std::get<2>(after) > stand_ins) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    after = counts();
  }
  const auto [builds_after, added_after, stand_ins_after] = after;
  EXPECT_EQ(builds_after, builds);
  EXPECT_GT(added_after, added);
  EXPECT_GE(stand_ins, 0);
  EXPECT_GT(stand_ins_after, stand_ins) << "the zoom drew glyphs from pictures of nearby ems";
  (void)test::kept_screenshot(client(), "gui-glyphs-zoomed-ja.png");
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

// Switching the interface to Japanese builds the atlas once, for the
// language; the language's East Asian pictures, made on a worker, then go
// into the room that build left for them, and the dialogs opened after it
// (their titles, labels and buttons in Japanese) build no whole atlas
// either, every character drawn.
TEST_F(ProgramGlyphs, SwitchingToJapaneseAndOpeningNewDialogsBuildsNoWholeAtlasForTheirPictures) {
  if (!started()) return;
  const auto counts = [&] {
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    const JsonValue* glyphs = fonts.find("glyphs");
    const auto number = [&](const char* name) {
      const JsonValue* v = glyphs != nullptr ? glyphs->find(name) : nullptr;
      return v != nullptr && v->is_number() ? v->as_number().as_f64() : -1.0;
    };
    return std::pair<double, double>{number("cellPictureBuilds"), number("interfacePicturesAdded")};
  };
  EXPECT_EQ(missing_once_settled(), std::vector<std::string>{});
  const auto [builds, added] = counts();
  ASSERT_GE(builds, 1);
  (void)test::control_call(client(), "command", R"({"command":"app.language.set","params":{"language":"ja"}})");
  EXPECT_EQ(missing_once_settled(), std::vector<std::string>{});
  const auto [switched_builds, switched_added] = counts();
  EXPECT_EQ(switched_builds, builds + 1) << "one whole build, for the language";
  EXPECT_GT(switched_added, added) << "the language's pictures went into the room the build left";
  for (const char* dialog : {"find", "goalSeek", "formatCells", "insertFunction", "sort"}) {
    SCOPED_TRACE(dialog);
    (void)test::control_call(client(), "ui.dialog", std::string(R"({"name":")") + dialog + "\"}");
    EXPECT_EQ(missing_once_settled(), std::vector<std::string>{});
    EXPECT_TRUE(test::control_call(client(), "ui.inspect").find("dialog")->is_object()) << "not opened";
    (void)test::kept_screenshot(client(), std::string("gui-glyphs-ja-") + dialog + ".png");
    (void)test::control_call(client(), "ui.dialog.cancel");
    test::wait_frames(client(), 2);
  }
  EXPECT_EQ(counts().first, switched_builds) << "the dialogs built no whole atlas";
}

}  // namespace
}  // namespace tabloom::gui
