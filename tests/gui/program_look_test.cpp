// The real program under Xvfb as a person meets it in Japanese, Chinese,
// Korean, Russian, German, French and Serbian, at 100% and at 200%: every
// ribbon tab, the File view's pages, the sheet tab's and the cell's menus and the dialogs and
// panes a person opens first, each kept as a picture for people to look at
// (build/tests/gui/look/). Every text drawn on them is checked for what a
// person notices: a text cut at its box, an interface text the language's
// table lacks, so that it shows in English, and a report dialog showing
// "null" where it has nothing to say.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "io/base64.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::control_call;

// One run of the test: an interface language and an interface scale in percent. Both go into the
// test's name, the picture names and the failure messages.
struct Look {
  i18n::Language language;
  int scale;
};

std::string look_name(const ::testing::TestParamInfo<Look>& info) {
  // gtest accepts only letters, digits and underscores in a parameter's name and wants each name
  // unique, so "At" joins the two parts: code ja with scale 200 gives jaAt200. A dash here would
  // be refused.
  return std::string(i18n::code(info.param.language)) + "At" + std::to_string(info.param.scale);
}

// One text as drawn: where, what, from which key, and how far past its box.
struct LookText {
  // `screen` is the look's name, " / " and the screen the program reports, so one text met in two
  // looks stays apart. `key` is empty when the program gives none.
  std::string screen, text, key;
  double overrun = 0;
};

// Each look adds its texts to `drawn_` and writes its picture at once; the texts are judged
// together at the end of the test. gtest builds a new fixture object for each parameter, so
// `drawn_` starts empty every time.
class ProgramLook : public test::ProgramFixture, public ::testing::WithParamInterface<Look> {
 protected:
  ProgramLook() : ProgramFixture("program-look-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
  // `params` is pasted in as it stands, so it must be a complete JSON object, and `name` is not
  // escaped.
  void command(std::string_view name, std::string_view params) {
    call("command", std::string(R"({"command":")") + std::string(name) + R"(","params":)" + std::string(params) + "}");
  }
  // Acts, lets the frames draw it, keeps a picture named `name` and the
  // texts drawn by then.
  void look(const std::string& name, const std::function<void()>& act) {
    (void)call("ui.drawnTexts");
    act();
    // The action only sends input. Reading before it is handled and drawn would record the screen
    // as it was before the menu or dialog appeared.
    test::wait_input_handled(client());
    test::wait_frames(client(), 3);
    const JsonValue r = call("ui.drawnTexts");
    if (const JsonValue* texts = r.find("texts"); texts != nullptr && texts->is_array()) {
      for (const JsonValue& t : texts->items()) {
        const JsonValue* key = t.find("key");
        const JsonValue* overrun = t.find("overrun");
        // A text without a string key is stored with an empty one, and a missing overrun counts as
        // 0, which is a fit.
        drawn_.push_back({name + " / " + t.find("screen")->as_string(), t.find("text")->as_string(),
                          key != nullptr && key->is_string() ? key->as_string() : std::string(),
                          overrun != nullptr && overrun->is_number() ? overrun->as_number().as_f64() : 0.0});
      }
    }
    const JsonValue shot = call("ui.screenshot");
    if (const std::optional<std::string> png = io::decode_base64(shot.find("base64")->as_string())) {
      std::ofstream(folder_ / (prefix_ + name + ".png"), std::ios::binary | std::ios::trunc) << *png;
    }
  }
  void right_click(double x, double y) {
    call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"button":"right"})");
  }

  std::vector<LookText> drawn_;
  std::filesystem::path folder_ = std::filesystem::path(YXO_BINARY_DIR) / "look";
  std::string prefix_;
};

TEST_P(ProgramLook, WhatAPersonOpensFirstIsWholeAndInTheLanguage) {
  if (!started()) return;
  const Look at = GetParam();
  const std::string code(i18n::code(at.language));
  if ((at.language == i18n::Language::ja || at.language == i18n::Language::zh || at.language == i18n::Language::ko) &&
      !east_asian_font(code)) {
    GTEST_SKIP() << "no font for " << code;
  }
  // An ofstream does not create folders, so this has to come before the first look.
  std::filesystem::create_directories(folder_);
  // All runs share one folder; the prefix keeps their pictures apart, as in
  // "ja-200-ribbon-Home.png".
  prefix_ = code + "-" + std::to_string(at.scale) + "-";
  call("ui.resize", R"({"width":1440,"height":900})");
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"A1:B4",)"
                         R"("values":[["Fruit","Qty"],["Apples",12],["Pears",7],["Plums",30]]}})");
  // Rank 2 over 12, 7 and 30 picks out 12 and 30.
  call("engine.execute", R"({"command":"home.conditionalFormat","params":{"range":"B2:B4","rule":{"type":"top10","rank":2}}})");
  command("review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
  call("selection.set", R"({"range":"B2:B4"})");
  command("app.language.set", R"({"language":")" + code + R"("})");
  command("view.interfaceScale", R"({"percent":)" + std::to_string(at.scale) + "}");
  // The wait follows the change of language and scale, since both decide which glyphs are needed.
  // Recording starts only after it, so no look is taken with glyphs still on their way.
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
  call("ui.drawnTexts", R"({"record":true})");
  for (std::string_view tab : fixed_ribbon_tabs()) {
    look("ribbon-" + std::string(tab), [&] { call("ui.ribbon", R"({"tab":")" + std::string(tab) + R"("})"); });
  }
  call("ui.ribbon", R"({"tab":"Home"})");
  for (const char* page : {"home", "info", "open", "saveAs", "export", "print", "options"}) {
    look(std::string("file-") + page, [&] { command("ui.backstage", R"({"page":")" + std::string(page) + R"("})"); });
  }
  // Leaves the File view, so that the grid is showing when the cell's box is asked for.
  call("ui.key", R"({"key":"Escape"})");
  test::wait_frames(client(), 2);
  // Asked only now, because the box depends on the interface scale set above.
  const std::optional<test::CellBox> a1 = test::cell_box(client(), "A1");
  ASSERT_TRUE(a1.has_value());
  look("cell-menu", [&] { right_click(a1->x + 10, a1->y + a1->h / 2); });
  // Closes the menu before the next right click, which is meant for the sheet tab.
  call("ui.key", R"({"key":"Escape"})");
  const JsonValue report = call("ui.inspect");
  const JsonValue* bottom = report.find("bottom");
  const JsonValue* tabs = bottom != nullptr ? bottom->find("tabs") : nullptr;
  ASSERT_TRUE(tabs != nullptr && tabs->is_array() && !tabs->items().empty());
  // The rectangle is x, y, width, height, and the click goes to its middle: [20, 870, 80, 24]
  // gives (60, 882). `rect` refers into `report`, which must outlive it.
  const auto& rect = tabs->items()[0].find("rect")->items();
  look("sheet-tab-menu", [&] {
    right_click(rect[0].as_number().as_f64() + rect[2].as_number().as_f64() / 2,
                rect[1].as_number().as_f64() + rect[3].as_number().as_f64() / 2);
  });
  call("ui.key", R"({"key":"Escape"})");
  for (const char* dialog : {"find", "sort", "formatCells", "insertFunction", "manageRules", "dataValidation", "statistics", "accessibility", "errorChecking", "evaluateFormula"}) {
    look(dialog, [&] { call("ui.dialog", R"({"name":")" + std::string(dialog) + R"("})"); });
    call("ui.dialog.cancel");
  }
  // The loop above cancelled this dialog after one picture, so it is opened again and kept open
  // while its other tabs are chosen in turn.
  call("ui.dialog", R"({"name":"formatCells"})");
  for (const char* tab : {"Alignment", "Font", "Border", "Fill", "Protection"}) {
    look(std::string("formatCells-") + tab,
         [&] { call("ui.dialog.set", R"({"field":"tab","value":")" + std::string(tab) + R"("})"); });
  }
  call("ui.dialog.cancel");
  look("comments-pane", [&] { call("ui.dialog", R"({"name":"commentsPane"})"); });
  const std::vector<std::string_view> translated = i18n::translated_keys(at.language);
  const std::set<std::string_view> held(translated.begin(), translated.end());
  // Sets, so a text drawn in many frames of one look fails once. The entry in `cut` includes the
  // whole pixels: overruns of 3.2 and 3.9 merge into "3 px", while 3.9 and 4.1 stay two entries.
  std::set<std::pair<std::string, std::string>> english, cut;
  for (const LookText& d : drawn_) {
    // Stands before the key test, because a bare "null" counts whether or not it has a key.
    if (d.text == "null") ADD_FAILURE() << code << " " << at.scale << "%: \u201c" << d.screen << "\u201d shows \u201cnull\u201d";
    // Texts without a key, such as what a cell holds, are checked neither for English nor for
    // being cut.
    if (d.key.empty()) continue;
    // Both conditions are needed: a translation may rightly equal its English key, and that passes
    // because the table holds the key.
    if (!held.contains(d.key) && d.text == d.key) english.emplace(d.screen, d.key);
    // Up to one pixel is let pass. The cast drops the fraction, so 2.7 is reported as "2 px".
    if (d.overrun > 1.0) cut.emplace(d.screen, d.text + " (" + std::to_string(static_cast<int>(d.overrun)) + " px)");
  }
  // Insert Function lists each function's category in the language's words.
  EXPECT_TRUE(std::any_of(drawn_.begin(), drawn_.end(), [](const LookText& d) {
    // The prefix is the look name given in the dialog loop, so renaming that dialog there breaks
    // this match. It shows only that the category was drawn by its key; the loop below reports it
    // if it is in English.
    return d.screen.starts_with("insertFunction /") && d.key == "Math & Trig";
  })) << code << ": Insert Function shows no translated category";
  // ADD_FAILURE does not end the test, so one run lists every fault found.
  for (const auto& [screen, key] : english) {
    ADD_FAILURE() << code << " " << at.scale << "%: \u201c" << screen << "\u201d draws \u201c" << key << "\u201d in English";
  }
  for (const auto& [screen, text] : cut) {
    ADD_FAILURE() << code << " " << at.scale << "%: \u201c" << screen << "\u201d cuts \u201c" << text << "\u201d";
  }
  // Reached only when no ASSERT above has ended the body early.
  command("app.language.english", "{}");
}

// Seven languages at two scales make fourteen runs. A further East Asian language also needs
// adding to the font test at the top of the body, or it runs without its font being looked for.
INSTANTIATE_TEST_SUITE_P(People, ProgramLook,
                         ::testing::Values(Look{i18n::Language::ja, 100}, Look{i18n::Language::ja, 200},
                                           Look{i18n::Language::ko, 100}, Look{i18n::Language::ko, 200},
                                           Look{i18n::Language::ru, 100}, Look{i18n::Language::ru, 200},
                                           Look{i18n::Language::de, 100}, Look{i18n::Language::de, 200},
                                           Look{i18n::Language::zh, 100}, Look{i18n::Language::zh, 200},
                                           Look{i18n::Language::fr, 100}, Look{i18n::Language::fr, 200},
                                           Look{i18n::Language::sr, 100}, Look{i18n::Language::sr, 200}),
                         look_name);

}  // namespace
}  // namespace tabloom::gui
