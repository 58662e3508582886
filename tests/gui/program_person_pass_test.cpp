// What a person meets in dialogs of the real program under Xvfb, in English
// and in other interface languages: boxes that say different things for
// different choices, and the choices doing what they say to the workbook.
// Screenshots go to person-pass/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "formula/language.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/i18n/function_words.h"
#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/gallery_samples.h"
#include "io/xlsx/workbook_reader.h"
#include "model/workbook.h"
#include "dialog_fit.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramPersonPass : public test::ProgramFixture {
 protected:
  ProgramPersonPass() : ProgramFixture("person-") {}

  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  JsonValue execute(std::string_view command, std::string_view params) {
    return call("command", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }
  // The box or list row showing `caption` in the open dialog, if one does.
  std::optional<test::CellBox> control(std::string_view caption) {
    JsonValue p = JsonValue::object();
    p.set("caption", std::string(caption));
    const core::Result<JsonValue> r = client().call("ui.button.rect", std::move(p));
    if (!r.ok()) return std::nullopt;
    const auto num = [&](std::string_view k) { return static_cast<float>(r.value().find(k)->as_number().as_f64()); };
    return test::CellBox{num("x"), num("y"), num("width"), num("height"), true};
  }
  // Waits until a box or row showing `caption` is drawn; none when it never is.
  std::optional<test::CellBox> control_when_drawn(std::string_view caption) {
    for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
      if (std::optional<test::CellBox> b = control(caption)) return b;
      (void)settled();
    }
    return std::nullopt;
  }
  void click_centre(const test::CellBox& b) {
    JsonValue p = JsonValue::object();
    p.set("x", static_cast<double>(b.x + b.w / 2));
    p.set("y", static_cast<double>(b.y + b.h / 2));
    (void)client().call("ui.click", std::move(p));
    (void)settled();
  }
  std::string dialog_name() {
    const JsonValue r = settled();
    const JsonValue* d = r.find("dialog");
    return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
  }
  std::string cell_text(std::string_view cell) {
    const JsonValue r = call("cell.get", R"({"cell":")" + std::string(cell) + R"("})");
    const JsonValue* t = r.find("text");
    return t != nullptr && t->is_string() ? t->as_string() : std::string();
  }
  // Clicks the File view's item `id` ("nav:export"); false when it is not shown.
  bool click_file_item(std::string_view id) {
    const JsonValue r = settled();
    const JsonValue* view = r.find("fileView");
    const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
    if (items == nullptr || !items->is_array()) return false;
    for (const JsonValue& it : items->items()) {
      if (it.find("id")->as_string() != id) continue;
      const std::vector<JsonValue>& rect = it.find("rect")->items();
      click_centre(test::CellBox{static_cast<float>(rect[0].as_number().as_f64()), static_cast<float>(rect[1].as_number().as_f64()),
                                 static_cast<float>(rect[2].as_number().as_f64()), static_cast<float>(rect[3].as_number().as_f64()), true});
      return true;
    }
    return false;
  }
  // The texts the open dialog `name` drew over the next frames.
  std::vector<std::string> dialog_texts(std::string_view name) {
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::vector<std::string> out;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() == "Dialog: " + std::string(name)) out.push_back(t.find("text")->as_string());
    }
    return out;
  }
  // What the open dialog `name` shows where a click would reach it, as the
  // accessibility tree of the last frame tells it: each name with its box.
  std::vector<std::pair<std::string, test::CellBox>> dialog_nodes(std::string_view name) {
    const JsonValue r = settled();
    std::vector<std::pair<std::string, test::CellBox>> out;
    for (const JsonValue& n : r.find("accessibility")->find("nodes")->items()) {
      const JsonValue* parent = n.find("parent");
      if (parent == nullptr || !parent->is_string() || parent->as_string() != "dialog:" + std::string(name)) continue;
      const std::vector<JsonValue>& rect = n.find("rect")->items();
      const auto at = [&](std::size_t i) { return static_cast<float>(rect[i].as_number().as_f64()); };
      out.emplace_back(n.find("name")->as_string(), test::CellBox{at(0), at(1), at(2), at(3), true});
    }
    return out;
  }
  // The texts the open dialog `name` drew over the next frames, each with
  // its key, size, glyph box and overrun as the program recorded them.
  std::vector<JsonValue> dialog_drawings(std::string_view name) {
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::vector<JsonValue> out;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() == "Dialog: " + std::string(name)) out.push_back(t);
    }
    return out;
  }
};

// The Sort dialog's level shows its basis ("Cell Values") and, beside it,
// the list that orders the values: that box names its own choice ("No
// Custom List") instead of showing "Cell Values" a second time, in every
// language shown here; picking a saved list there sorts by that list.
TEST_F(ProgramPersonPass, TheSortDialogsOrderBoxNamesItsOwnChoiceAndSortsByTheListPicked) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:A4","values":[["Size"],["Low"],["High"],["Mid"]]})");
  execute("options.addCustomList", R"({"items":["High","Mid","Low"]})");
  execute("selection.set", R"({"range":"A1:A4"})");
  for (const char* code : {"de", "ja", "en"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    call("ui.dialog", R"({"name":"sort"})");
    ASSERT_EQ(dialog_name(), "sort");
    (void)test::wait_glyphs_arrived(client());
    const std::string basis(i18n::translate(language, "Cell Values"));
    const std::string own(i18n::translate(language, "No Custom List"));
    ASSERT_NE(basis, own);
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), basis), texts.end()) << "the basis box is not drawn";
    EXPECT_NE(std::find(texts.begin(), texts.end(), own), texts.end()) << "the order box does not name its choice";
    EXPECT_TRUE(cut_texts("Dialog: sort").empty());
    const std::optional<test::CellBox> basis_box = control(basis);
    const std::optional<test::CellBox> order_box = control(own);
    ASSERT_TRUE(basis_box && order_box);
    // Two boxes on the level's line, the order box right of the basis box.
    EXPECT_NEAR(order_box->y, basis_box->y, 1.0f);
    EXPECT_GE(order_box->x, basis_box->x + basis_box->w);
    (void)test::save_screenshot(client(), "person-pass", std::string("sort-dialog-") + code + ".png");
    if (std::string_view(code) != "en") {
      call("ui.dialog.cancel");
      ASSERT_EQ(dialog_name(), "");
    }
  }
  // The saved list picked in the order box orders the sort.
  const std::optional<test::CellBox> order_box = control("No Custom List");
  ASSERT_TRUE(order_box);
  click_centre(*order_box);
  const std::optional<test::CellBox> row = control_when_drawn("Custom List 1");
  ASSERT_TRUE(row) << "the order box's list did not open";
  click_centre(*row);
  ASSERT_TRUE(control_when_drawn("Custom List 1")) << "the box does not show the list picked";
  EXPECT_FALSE(control("No Custom List")) << "the box still shows no list";
  call("ui.dialog.confirm");
  ASSERT_EQ(dialog_name(), "");
  EXPECT_EQ(cell_text("A1"), "Size");
  EXPECT_EQ(cell_text("A2"), "High");
  EXPECT_EQ(cell_text("A3"), "Mid");
  EXPECT_EQ(cell_text("A4"), "Low");
}


// The program's own file chooser names its button for what it does: Export
// from File > Export > Create PDF, where a click on it writes the PDF; Open
// and Save (not the File view's "上書き保存") in Japanese. None says OK, and
// a recent folder's long name is cut with an ellipsis inside its column.
TEST_F(ProgramPersonPass, TheFileChoosersButtonSaysWhatItDoesExportWritesThePdfAndLongPlacesEndInAnEllipsis) {
  if (!started()) return;
  execute("cell.set", R"({"cell":"A1","input":"42"})");
  call("command", R"({"command":"ui.backstage","params":{"page":"export"}})");
  ASSERT_TRUE(click_file_item("export:pdf")) << "the Export page shows no Create PDF";
  ASSERT_EQ(dialog_name(), "fileChooser");
  JsonValue folder = JsonValue::object();
  folder.set("field", "folder");
  folder.set("value", dir_.path().string());
  (void)client().call("ui.dialog.set", std::move(folder));
  const std::vector<std::string> texts = dialog_texts("fileChooser");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "   Export   "), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "   OK   "), texts.end());
  (void)test::save_screenshot(client(), "person-pass", "chooser-export.png");
  ASSERT_TRUE(test::press_dialog_control(client(), "   Export   "));
  EXPECT_EQ(dialog_name(), "");
  const std::filesystem::path pdf = dir_.path() / "Book1.pdf";
  for (int waited = 0; waited < test::kProgramWaitMs && !std::filesystem::exists(pdf); waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::string head(4, '\0');
  std::ifstream(pdf, std::ios::binary).read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");

  execute("app.language.set", R"({"language":"ja"})");
  struct Case {
    const char* purpose;
    const char* button;
  };
  for (const Case& c : {Case{"open", "開く"}, Case{"save", "保存"}}) {
    SCOPED_TRACE(c.purpose);
    call("ui.dialog", std::string(R"({"name":"fileChooser","purpose":")") + c.purpose + "\"}");
    ASSERT_EQ(dialog_name(), "fileChooser");
    (void)test::wait_glyphs_arrived(client());
    const std::vector<std::string> drawn = dialog_texts("fileChooser");
    std::string all;
    for (const std::string& t : drawn) all += "[" + t + "] ";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::string("   ") + c.button + "   "), drawn.end()) << all;
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "   OK   "), drawn.end());
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "   上書き保存   "), drawn.end());
    // The export made the test's long-named folder a recent one: its name
    // is cut with an ellipsis inside the places column, and nothing the
    // chooser draws runs past its box.
    const std::string leaf = dir_.path().filename().string();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const std::string& t) {
      return t.size() > 3 && t.ends_with("\u2026") && leaf.starts_with(t.substr(0, t.size() - 3));
    })) << all;
    EXPECT_EQ(cut_texts("Dialog: fileChooser"), std::vector<std::string>{});
    (void)test::save_screenshot(client(), "person-pass", std::string("chooser-") + c.purpose + "-ja.png");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
}

// OK in Goal Seek, Data Table and Consolidate with a box left empty says which box to
// fill, in the dialog's words and in the interface language, instead of the
// command's parameter names; the workbook stays as it was until the boxes
// are filled, and Goal Seek then finds the value.
TEST_F(ProgramPersonPass, GoalSeekDataTableAndConsolidateNameTheBoxLeftEmpty) {
  if (!started()) return;
  execute("cell.set", R"({"cell":"B1","input":"5"})");
  execute("cell.set", R"({"cell":"A1","input":"=B1*2"})");
  execute("selection.set", R"({"range":"A1"})");
  const auto message_after_ok = [&](const char* dialog) {
    (void)test::press_dialog_control(client(), "   OK   ");
    const JsonValue r = settled();
    EXPECT_EQ(dialog_name(), dialog) << "a refused OK closed the dialog";
    const JsonValue* m = r.find("message");
    return m != nullptr && m->is_object() ? m->find("text")->as_string() : std::string();
  };
  struct Case {
    const char* dialog;
    const char* sentence;
  };
  for (const Case& c : {Case{"goalSeek", "Enter a cell in By changing cell."},
                        Case{"dataTable", "Enter a row input cell, a column input cell or both."},
                        Case{"consolidate", "Enter at least one range in References."}}) {
    SCOPED_TRACE(c.dialog);
    for (const char* code : {"en", "de"}) {
      SCOPED_TRACE(code);
      execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
      call("ui.dialog", std::string(R"({"name":")") + c.dialog + "\"}");
      ASSERT_EQ(dialog_name(), c.dialog);
      EXPECT_EQ(message_after_ok(c.dialog), c.sentence);
      const std::string shown(i18n::translate(i18n::language_or_english(code), c.sentence));
      if (std::string_view(code) != "en") {
        EXPECT_NE(shown, c.sentence) << "the sentence has no translation";
      }
      const std::vector<std::string> texts = drawn_texts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << "the message box does not read " << shown;
      for (const std::string& t : texts) {
        EXPECT_EQ(t.find("rowInput"), std::string::npos) << t;
        EXPECT_EQ(t.find("Changing is not"), std::string::npos) << t;
        EXPECT_EQ(t.find("in sources"), std::string::npos) << t;
      }
      (void)test::save_screenshot(client(), "person-pass", std::string(c.dialog) + "-empty-" + code + ".png");
      call("ui.message.dismiss");
      call("ui.dialog.cancel");
      ASSERT_EQ(dialog_name(), "");
    }
  }
  EXPECT_EQ(cell_text("B1"), "5");
  EXPECT_EQ(cell_text("A1"), "10");
  // With every box filled Goal Seek changes B1 so that A1 reads 30.
  execute("app.language.set", R"({"language":"en"})");
  call("ui.dialog", R"({"name":"goalSeek"})");
  ASSERT_EQ(dialog_name(), "goalSeek");
  call("ui.dialog.set", R"({"field":"to","value":"30"})");
  call("ui.dialog.set", R"({"field":"changing","value":"B1"})");
  (void)test::press_dialog_control(client(), "   OK   ");
  (void)settled();
  for (int waited = 0; waited < test::kProgramWaitMs && cell_text("A1") != "30"; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(cell_text("A1"), "30");
  EXPECT_EQ(cell_text("B1"), "15");
}

// OK with a box left empty in a dialog built from its command's fields
// (Advanced Filter) names the box as its label does, without the label's
// colon, in the interface language; filled, the filter hides the rows that
// do not match.
TEST_F(ProgramPersonPass, AFormDialogNamesTheEmptyBoxByItsTranslatedLabel) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B4","values":[["Name","Qty"],["Apple",3],["Pear",5],["Plum",1]]})");
  execute("range.setValues", R"({"range":"E1:E2","values":[["Name"],["Pear"]]})");
  execute("selection.set", R"({"range":"A2"})");
  struct Case {
    const char* language;
    const char* sentence;
  };
  for (const Case& c : {Case{"en", "Enter a value for Criteria range."},
                        Case{"de", "Geben Sie unter \u201EKriterienbereich\u201C einen Wert ein."},
                        Case{"ja", "[検索条件範囲] に値を入力してください。"}}) {
    SCOPED_TRACE(c.language);
    execute("app.language.set", std::string(R"({"language":")") + c.language + "\"}");
    call("ui.dialog", R"({"name":"advancedFilter"})");
    ASSERT_EQ(dialog_name(), "advancedFilter");
    (void)test::press_dialog_control(client(), "   OK   ");
    ASSERT_EQ(dialog_name(), "advancedFilter") << "a refused OK closed the dialog";
    (void)test::wait_glyphs_arrived(client());
    const std::vector<std::string> texts = drawn_texts();
    std::string all;
    for (const std::string& t : texts) all += "[" + t + "] ";
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.sentence), texts.end()) << all;
    for (const std::string& t : texts) EXPECT_EQ(t.find(":."), std::string::npos) << t;
    (void)test::save_screenshot(client(), "person-pass", std::string("advanced-filter-empty-") + c.language + ".png");
    call("ui.message.dismiss");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
  // Filled, OK filters the list in place: only Pear's row keeps its height.
  call("ui.dialog", R"({"name":"advancedFilter"})");
  ASSERT_EQ(dialog_name(), "advancedFilter");
  call("ui.dialog.set", R"({"field":"range","value":"A1:B4"})");
  call("ui.dialog.set", R"({"field":"criteria","value":"E1:E2"})");
  (void)test::press_dialog_control(client(), "   OK   ");
  ASSERT_EQ(dialog_name(), "");
  const test::CellBox apple = test::cell_box(client(), "A2").value_or(test::CellBox{});
  const test::CellBox pear = test::cell_box(client(), "A3").value_or(test::CellBox{});
  const test::CellBox plum = test::cell_box(client(), "A4").value_or(test::CellBox{});
  EXPECT_GT(pear.h, 0.0f);
  EXPECT_EQ(apple.h, 0.0f);
  EXPECT_EQ(plum.h, 0.0f);
}

// A message box's title is bold only where the bold face has the title's
// letters: in Japanese, Chinese and Korean it is drawn in the font that has
// them, and nothing in the box is drawn as the missing glyph's box.
TEST_F(ProgramPersonPass, AMessageBoxTitleInAnEastAsianLanguageDrawsEveryLetter) {
  if (!started()) return;
  const auto missing_drawn = [&] {
    const JsonValue fonts = call("command", R"({"command":"ui.fonts"})");
    std::vector<std::string> out;
    const JsonValue* glyphs = fonts.find("glyphs");
    const JsonValue* missing = glyphs != nullptr ? glyphs->find("missingDrawn") : nullptr;
    if (missing == nullptr || !missing->is_array()) return std::vector<std::string>{"(no report)"};
    for (const JsonValue& c : missing->items()) out.push_back(c.as_string());
    return out;
  };
  for (const char* code : {"ja", "zh", "ko"}) {
    SCOPED_TRACE(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    call("ui.dialog", R"({"name":"goalSeek"})");
    ASSERT_EQ(dialog_name(), "goalSeek");
    // OK refuses the empty By changing cell with a message box.
    (void)client().call("ui.dialog.confirm", JsonValue::object());
    const JsonValue shown = settled();
    ASSERT_TRUE(shown.find("message") != nullptr && shown.find("message")->is_object()) << "no message box";
    (void)test::wait_glyphs_arrived(client());
    (void)missing_drawn();  // what was drawn before the atlas took the letters
    test::wait_frames(client(), 3);
    EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
    // The title is drawn in the font the dialog's own title bar draws it in,
    // which has its letters, not in the bold face, which has none of them.
    const std::string title(i18n::translate(i18n::language_or_english(code), "Goal Seek"));
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::string in_box, in_dialog;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("text")->as_string() != title) continue;
      const std::string screen = t.find("screen")->as_string();
      const std::string font = t.find("font")->is_string() ? t.find("font")->as_string() : "";
      if (screen == "Message box") in_box = font;
      if (screen == "Dialog: goalSeek") in_dialog = font;
    }
    ASSERT_FALSE(in_box.empty()) << "the message box draws no title " << title;
    ASSERT_FALSE(in_dialog.empty()) << "the dialog draws no title " << title;
    EXPECT_EQ(in_box, in_dialog);
    (void)test::save_screenshot(client(), "person-pass", std::string("message-box-title-") + code + ".png");
    call("ui.message.dismiss");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
}

// The header menus in German: the column header's Insert and Delete read
// "Spalten einfügen" / "Spalten löschen", the row header's "Zeilen
// einfügen" / "Zeilen löschen", never a text shown for two entries; Unhide
// is greyed and does nothing while no line in or beside the selection is
// hidden, and shows the hidden line once one is.
TEST_F(ProgramPersonPass, HeaderMenusNameTheirLinesAndOfferUnhideOnlyBesideAHiddenLine) {
  if (!started()) return;
  execute("app.language.set", R"({"language":"de"})");
  execute("range.setValues", R"({"range":"B1:D4","values":[["bee","sea","dee",""],["","","",""],["","3","",""],["","","",""]]})");
  struct Case {
    bool rows;
    const char* insert;
    const char* remove;
    const char* unhide_action;
    const char* hide;      // the command hiding the line beside the pressed one
    const char* shown;     // a cell of the hidden line
  };
  const std::vector<Case> cases = {
      {false, "Spalten einf\u00fcgen", "Spalten l\u00f6schen", "home.unhideColumns", R"({"cols":"D:D"})", "D1"},
      {true, "Zeilen einf\u00fcgen", "Zeilen l\u00f6schen", "home.unhideRows", R"({"rows":"4:4"})", "A4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows ? "row header" : "column header");
    execute("selection.set", R"({"cell":"A1"})");
    const auto open_menu = [&] {
      const std::optional<test::CellBox> b = test::cell_box(client(), c.rows ? "A3" : "C1");
      EXPECT_TRUE(b.has_value());
      const float x = c.rows ? b->x - 10 : b->x + b->w / 2, y = c.rows ? b->y + b->h / 2 : b->y - 8;
      (void)call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"button":"right"})");
      const JsonValue r = settled();
      const JsonValue* open = r.find("popup")->find("open");
      EXPECT_TRUE(open != nullptr && open->is_object()) << "no menu opened";
      return open != nullptr && open->is_object() ? *open : JsonValue();
    };
    const auto unhide_row = [&](const JsonValue& open) -> const JsonValue* {
      for (const JsonValue& row : open.find("rows")->items()) {
        const JsonValue* a = row.find("action");
        if (a != nullptr && a->is_string() && a->as_string() == c.unhide_action) return &row;
      }
      return nullptr;
    };
    JsonValue open = open_menu();
    if (!open.is_object()) return;
    (void)test::wait_glyphs_arrived(client());
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::vector<std::string> texts;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() == "Grid menu") texts.push_back(t.find("text")->as_string());
    }
    // Each frame draws every entry once: no text stands for two entries.
    std::vector<std::string> once = texts;
    std::sort(once.begin(), once.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    for (const std::string& t : once) {
      EXPECT_EQ(std::count(texts.begin(), texts.end(), t) * static_cast<long>(once.size()),
                static_cast<long>(texts.size()))
          << "\u201c" << t << "\u201d is drawn for more than one entry";
    }
    for (const char* want : {c.insert, c.remove, "Einf\u00fcgen"}) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want << " is not drawn";
    }
    for (const char* cells : {"Zellen einf\u00fcgen", "Zellen l\u00f6schen"}) {
      EXPECT_EQ(std::find(texts.begin(), texts.end(), cells), texts.end()) << cells << " names cells";
    }
    EXPECT_TRUE(cut_texts("Grid menu").empty());
    (void)test::save_screenshot(client(), "person-pass", std::string(c.rows ? "row" : "column") + "-header-menu-de.png");
    // With nothing hidden, Unhide is greyed and a click on it leaves the menu open and the workbook as it was.
    const JsonValue* unhide = unhide_row(open);
    ASSERT_NE(unhide, nullptr);
    const JsonValue* disabled = unhide->find("disabled");
    EXPECT_TRUE(disabled != nullptr && disabled->is_bool() && disabled->as_bool());
    const std::string before = core::json::to_string(call("document.inspect"));
    (void)call("ui.click", R"({"x":)" + std::to_string(unhide->find("x")->as_number().as_f64() + 20) + R"(,"y":)" +
                               std::to_string(unhide->find("y")->as_number().as_f64() + 8) + "}");
    EXPECT_TRUE(settled().find("popup")->find("open")->is_object()) << "a click on the greyed entry closed the menu";
    EXPECT_EQ(core::json::to_string(call("document.inspect")), before);
    (void)call("ui.key", R"({"key":"Escape"})");
    // A hidden line beside the pressed one: Unhide is offered and shows it.
    execute(c.rows ? "home.hideRows" : "home.hideColumns", c.hide);
    execute("selection.set", R"({"cell":"A1"})");
    const std::optional<test::CellBox> hidden = test::cell_box(client(), c.shown);
    EXPECT_TRUE(!hidden || (c.rows ? hidden->h : hidden->w) < 1.0f);
    open = open_menu();
    if (!open.is_object()) return;
    unhide = unhide_row(open);
    ASSERT_NE(unhide, nullptr);
    EXPECT_EQ(unhide->find("disabled"), nullptr);
    (void)call("ui.click", R"({"x":)" + std::to_string(unhide->find("x")->as_number().as_f64() + 20) + R"(,"y":)" +
                               std::to_string(unhide->find("y")->as_number().as_f64() + 8) + "}");
    EXPECT_TRUE(settled().find("popup")->find("open")->is_null());
    const std::optional<test::CellBox> shown = test::cell_box(client(), c.shown);
    ASSERT_TRUE(shown.has_value());
    EXPECT_GT(c.rows ? shown->h : shown->w, 10.0f);
  }
}

// Row Height shows a new sheet's row as 15 points and takes points: 30
// typed makes the row 40 sheet units, twice the row above it. Standard
// Width shows and takes characters, as Column Width does: 8.43 on a new
// sheet, 10 typed makes every column 75 units wide. Both labels name no
// unit the field does not hold.
TEST_F(ProgramPersonPass, RowHeightTakesPointsAndStandardWidthCharacters) {
  if (!started()) return;
  execute("app.language.set", R"({"language":"de"})");
  // The number the open dialog's field `key` holds; -1 for none.
  const auto field_value = [&](const char* key) {
    const JsonValue r = settled();
    const JsonValue* d = r.find("dialog");
    const JsonValue* v = d != nullptr && d->is_object() ? d->find("values")->find(key) : nullptr;
    return v != nullptr && v->is_number() ? v->as_number().as_f64() : -1.0;
  };
  const auto press_ok = [&] {
    const std::optional<test::CellBox> ok = control(i18n::translate(i18n::Language::de, "OK"));
    ASSERT_TRUE(ok.has_value());
    click_centre(*ok);
    ASSERT_EQ(dialog_name(), "");
  };
  const test::CellBox a1 = test::cell_box(client(), "A1").value_or(test::CellBox{});
  const test::CellBox b2_before = test::cell_box(client(), "B2").value_or(test::CellBox{});
  ASSERT_GT(b2_before.h, 5.0f);
  ASSERT_GT(a1.w, 20.0f);
  (void)call("ui.cell.click", R"({"cell":"B2"})");
  test::wait_input_handled(client());
  call("ui.dialog", R"({"name":"rowHeight"})");
  ASSERT_EQ(dialog_name(), "rowHeight");
  (void)test::wait_glyphs_arrived(client());
  EXPECT_DOUBLE_EQ(field_value("points"), 15.0);
  std::vector<std::string> texts = dialog_texts("rowHeight");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Zeilenh\u00f6he:"), texts.end());
  for (const std::string& t : texts) EXPECT_EQ(t.find("Pixel"), std::string::npos) << t;
  EXPECT_TRUE(cut_texts("Dialog: rowHeight").empty());
  (void)test::save_screenshot(client(), "person-pass", "row-height-de.png");
  call("ui.dialog.set", R"({"field":"points","value":30})");
  press_ok();
  const JsonValue undo = *call("document.inspect").find("undo");
  EXPECT_FALSE(undo.items().empty()) << "the height was not recorded as an edit";
  const test::CellBox b2 = test::cell_box(client(), "B2").value_or(test::CellBox{});
  const test::CellBox b1 = test::cell_box(client(), "B1").value_or(test::CellBox{});
  // 40 units against the 20 of row 1.
  EXPECT_NEAR(b2.h, 2.0f * b1.h, 1.0f);
  // Opened again, it reads the 30 points it was given.
  call("ui.dialog", R"({"name":"rowHeight"})");
  EXPECT_DOUBLE_EQ(field_value("points"), 30.0);
  call("ui.dialog.cancel");
  ASSERT_EQ(dialog_name(), "");

  call("ui.dialog", R"({"name":"defaultWidth"})");
  ASSERT_EQ(dialog_name(), "defaultWidth");
  EXPECT_DOUBLE_EQ(field_value("chars"), 8.43);
  texts = dialog_texts("defaultWidth");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Standardspaltenbreite:"), texts.end());
  for (const std::string& t : texts) EXPECT_EQ(t.find("Pixel"), std::string::npos) << t;
  EXPECT_TRUE(cut_texts("Dialog: defaultWidth").empty());
  (void)test::save_screenshot(client(), "person-pass", "standard-width-de.png");
  call("ui.dialog.set", R"({"field":"chars","value":10})");
  press_ok();
  // 10 characters are 75 units, against the 64 of a new sheet's column.
  const test::CellBox wide = test::cell_box(client(), "A1").value_or(test::CellBox{});
  EXPECT_NEAR(wide.w / a1.w, 75.0f / 64.0f, 0.02f);
}

// Save a Copy's button names what it does, "Speichern" in German, as the
// chooser's buttons do, and the warning over a file already there names
// that button; no OK is drawn. Pressed again, it replaces the file.
TEST_F(ProgramPersonPass, SaveACopysButtonSaysSaveAndTheReplaceWarningNamesIt) {
  if (!started()) return;
  execute("app.language.set", R"({"language":"de"})");
  execute("range.setValues", R"({"range":"A1","values":[[42]]})");
  const std::filesystem::path target = dir_.path() / "kept-copy.xlsx";
  {
    std::ofstream old(target, std::ios::binary);
    old << "an older file";
  }
  call("ui.dialog", R"({"name":"saveCopy","format":"xlsx"})");
  ASSERT_EQ(dialog_name(), "saveCopy");
  JsonValue set = JsonValue::object();
  set.set("field", "path");
  set.set("value", target.string());
  (void)call("ui.dialog.set", core::json::to_string(set));
  (void)test::wait_glyphs_arrived(client());
  const std::string save(i18n::translate(i18n::Language::de, "Save"));
  ASSERT_EQ(save, "Speichern");
  std::vector<std::string> texts = dialog_texts("saveCopy");
  const auto has = [&](std::string_view t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("   " + save + "   ")) << "the button does not say Speichern";
  EXPECT_FALSE(has("   OK   "));
  ASSERT_TRUE(test::press_dialog_control(client(), "   " + save + "   "));
  ASSERT_EQ(dialog_name(), "saveCopy") << "the file there was replaced without a warning";
  texts = dialog_texts("saveCopy");
  const std::string warning(
      i18n::translate(i18n::Language::de, "A file of that name exists. Press Save again to replace it."));
  EXPECT_NE(warning.find(save), std::string::npos) << warning;
  EXPECT_EQ(warning.find("OK"), std::string::npos) << warning;
  // The warning wraps over lines; every line drawn is part of it, the first one starts it.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
    return t.size() > 10 && warning.rfind(t, 0) == 0;
  })) << "the warning is not drawn";
  EXPECT_TRUE(cut_texts("Dialog: saveCopy").empty());
  (void)test::save_screenshot(client(), "person-pass", "save-a-copy-replace-de.png");
  ASSERT_TRUE(test::press_dialog_control(client(), "   " + save + "   "));
  EXPECT_EQ(dialog_name(), "");
  std::ifstream written(target, std::ios::binary);
  std::string head(2, '\0');
  written.read(head.data(), 2);
  EXPECT_EQ(head, "PK") << "the copy was not written over the older file";
}

// The Options page's sections stand equally far apart: the space between
// the last text of one section and the next heading is the same above
// Formulas as above Editing, Import, Save and the others.
TEST_F(ProgramPersonPass, TheOptionsPagesSectionsStandEquallyApart) {
  if (!started()) return;
  call("ui.resize", R"({"width":1440,"height":2000})");
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    execute("ui.backstage", R"({"page":"options"})");
    (void)test::wait_glyphs_arrived(client());
    (void)settled();
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    struct Placed {
      std::string text;
      double x, top, bottom;
    };
    std::vector<Placed> page;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      const JsonValue* box = t.find("box");
      if (!t.find("screen")->as_string().starts_with("File view") || box == nullptr) continue;
      const auto n = [&](const char* k) { return box->find(k)->as_number().as_f64(); };
      page.push_back({t.find("text")->as_string(), n("x"), n("y"), n("y") + n("h")});
    }
    const char* headings[] = {"Options|General", "Options|Editing", "Options|Import", "Options|Save",
                              "Formulas", "Display options for this workbook", "Custom Lists"};
    // Each heading's place; the page column is where the first heading starts.
    std::vector<Placed> found;
    for (const char* key : headings) {
      const std::string text(i18n::translate(language, key));
      const auto it = std::find_if(page.begin(), page.end(), [&](const Placed& p) { return p.text == text; });
      ASSERT_NE(it, page.end()) << key << " is not drawn";
      found.push_back(*it);
    }
    // The space above each heading, read from the screenshot: from the
    // lowest ink of the page column above it (a hint's letters, a check
    // box's frame) to the heading's top.
    const io::testing::DecodedImage shot =
        test::kept_screenshot(client(), std::string("person-pass/options-sections-") + code + ".png");
    ASSERT_GT(shot.width, 0u);
    const auto ink_at = [&](std::uint32_t x, std::uint32_t y, std::span<const std::uint8_t> paper) {
      const std::span<const std::uint8_t> p = shot.pixel(x, y);
      return std::abs(p[0] - paper[0]) + std::abs(p[1] - paper[1]) + std::abs(p[2] - paper[2]) > 60;
    };
    const std::uint32_t left = static_cast<std::uint32_t>(found[0].x) - 2, right = shot.width - 40;
    const std::span<const std::uint8_t> paper = shot.pixel(right - 10, static_cast<std::uint32_t>(found[0].top));
    std::vector<double> gaps;
    for (std::size_t i = 1; i < found.size(); ++i) {
      SCOPED_TRACE(headings[i]);
      std::uint32_t y = static_cast<std::uint32_t>(found[i].top) - 1;
      const std::uint32_t stop = static_cast<std::uint32_t>(found[i - 1].bottom);
      const auto row_inked = [&](std::uint32_t row) {
        for (std::uint32_t x = left; x < right; ++x) {
          if (ink_at(x, row, paper)) return true;
        }
        return false;
      };
      while (y > stop && !row_inked(y)) --y;
      gaps.push_back(found[i].top - (y + 1));
      EXPECT_GT(gaps.back(), 10.0);
    }
    const auto [low, high] = std::minmax_element(gaps.begin(), gaps.end());
    // A switch's label sits inside its box's padding, a hint's does not: a few pixels apart at most.
    EXPECT_LE(*high - *low, 6.0) << "the gaps above the sections run from " << *low << " to " << *high << " px";
    EXPECT_GE(gaps[3], *high - 6.0) << "the space above Formulas is smaller than above the others";
  }
}

// At 200 % the status bar's figures of a selection leave room for what the
// bar says: the copy prompt after Ctrl+C and the note that typing with a
// chart selected goes nowhere are drawn whole, in every language.
TEST_F(ProgramPersonPass, TheStatusBarsFiguresGiveWayToItsNoticesAt200Percent) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":800})");
  execute("view.interfaceScale", R"({"percent":200})");
  execute("range.setValues", R"({"range":"C1:C4","values":[["Size"],[1200.5],[2400.25],[3600.75]]})");
  const auto joined = [](const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += "[" + t + "] ";
    return out;
  };
  const auto notices = [&] {
    std::vector<std::string> out;
    const JsonValue r = settled();
    for (const JsonValue& n : r.find("bottom")->find("statusBar")->find("notices")->items())
      out.push_back(n.find("text")->as_string());
    return out;
  };
  for (const char* code : {"en", "de", "fr", "es", "pt", "cs", "ru", "sr", "ja", "zh", "ko"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    call("selection.set", R"({"range":"C2:C4"})");
    call("ui.key", R"({"key":"C","ctrl":true})");
    const std::string prompt(i18n::translate(language, "Select destination and press Enter or choose Paste"));
    std::vector<std::string> shown = notices();
    EXPECT_NE(std::find(shown.begin(), shown.end(), prompt), shown.end()) << "the copy prompt is not drawn whole: " << joined(shown);
    (void)test::save_screenshot(client(), "person-pass", std::string("copy-prompt-200-") + code + ".png");
    call("ui.key", R"({"key":"Escape"})");

    execute("insert.chart", R"({"range":"C1:C4","type":"column","at":"E2","width":300,"height":200})");
    (void)settled();
    ASSERT_FALSE(settled().find("selectedChart")->is_null()) << "the new chart is not selected";
    call("ui.text", R"({"text":"abc"})");
    const std::string dropped(
        i18n::translate(language, "An object is selected: click a cell to type."));
    shown = notices();
    EXPECT_NE(std::find(shown.begin(), shown.end(), dropped), shown.end()) << "the typing note is not drawn whole: " << joined(shown);
    (void)test::save_screenshot(client(), "person-pass", std::string("chart-typing-200-") + code + ".png");
    // Delete removes the chart; a click on a cell gives the keyboard back to the grid.
    call("ui.key", R"({"key":"Delete"})");
    call("ui.cell.click", R"({"cell":"A1"})");
    EXPECT_TRUE(settled().find("selectedChart")->is_null());
  }
}

// At 200 % in a window of 1280 by 800 the program's own file chooser from
// File > Export > CSV, and for Open and Save, fits the window whole: its
// lists give up height, so its window does not scroll the Folder row out of
// sight, in English and in Japanese.
TEST_F(ProgramPersonPass, TheFileChooserFitsAShortWindowAt200Percent) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":800})");
  execute("view.interfaceScale", R"({"percent":200})");
  for (const char* code : {"en", "ja"}) {
    SCOPED_TRACE(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    for (const char* purpose : {"export", "open", "save"}) {
      SCOPED_TRACE(purpose);
      if (std::string_view(purpose) == "export") {
        call("command", R"({"command":"ui.backstage","params":{"page":"export"}})");
        ASSERT_TRUE(click_file_item("export:csv")) << "the Export page shows no CSV";
      } else {
        call("ui.dialog", std::string(R"({"name":"fileChooser","purpose":")") + purpose + "\"}");
      }
      ASSERT_EQ(dialog_name(), "fileChooser");
      (void)settled();
      const JsonValue r = settled();
      const JsonValue& d = *r.find("dialog");
      // The window holds its body whole, and stays inside the program's.
      EXPECT_FALSE(d.find("contentTooTall")->as_bool()) << "the chooser's window scrolls";
      const JsonValue& w = *d.find("window");
      EXPECT_GE(w.find("y")->as_number().as_f64(), 0.0);
      EXPECT_LE(w.find("y")->as_number().as_f64() + w.find("height")->as_number().as_f64(), 800.0);
      (void)test::save_screenshot(client(), "person-pass", std::string("chooser-200-") + purpose + "-" + code + ".png");
      call("ui.dialog.cancel");
      ASSERT_EQ(dialog_name(), "");
      call("ui.key", R"({"key":"Escape"})");  // out of the File view
      (void)settled();
    }
  }
}

// A toast stands whole inside the grid's area: Trace Dependents on a cell
// whose dependents are on another sheet says so at 200 % in a window of
// 1280 by 800, in English, German and Russian, with nothing past its box.
TEST_F(ProgramPersonPass, AToastStandsWholeInsideTheWindowAt200Percent) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":800})");
  execute("view.interfaceScale", R"({"percent":200})");
  execute("cell.set", R"({"cell":"A1","input":"10"})");
  execute("home.insertSheet", R"({"name":"Other"})");
  execute("cell.set", R"({"cell":"B2","input":"=Sheet1!A1*2"})");
  execute("sheet.activate", R"({"sheet":0})");
  constexpr std::string_view kSaid = "The formulas that use this cell are on other sheets.";
  for (const char* code : {"en", "de", "ru"}) {
    SCOPED_TRACE(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    call("selection.set", R"({"range":"A1"})");
    (void)call("ui.drawnTexts", R"({"record":true})");
    execute("formulas.traceDependents", "{}");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    const std::string said(i18n::translate(i18n::language_or_english(code), kSaid));
    int shown = 0;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() != "Toast") continue;
      EXPECT_EQ(t.find("text")->as_string(), said);
      EXPECT_EQ(t.find("overrun"), nullptr) << t.find("text")->as_string() << " runs "
                                            << core::json::to_string(*t.find("overrun")) << " px past its box";
      ++shown;
    }
    EXPECT_GT(shown, 0) << "no toast is drawn";
    (void)test::save_screenshot(client(), "person-pass", std::string("toast-200-") + code + ".png");
  }
}

// At 200 % in a window of 1280 by 800 Insert Function fits the window whole,
// also with a function picked and its syntax and description shown under
// the list: the list gives up height, so the search box is never scrolled
// out of sight, in English and in German.
TEST_F(ProgramPersonPass, InsertFunctionFitsAShortWindowAt200Percent) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":800})");
  execute("view.interfaceScale", R"({"percent":200})");
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    call("ui.dialog", R"({"name":"insertFunction"})");
    ASSERT_EQ(dialog_name(), "insertFunction");
    (void)settled();
    EXPECT_FALSE(settled().find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
    const std::optional<test::CellBox> abs = control_when_drawn("ABS");
    ASSERT_TRUE(abs.has_value()) << "ABS is not listed";
    click_centre(*abs);
    (void)settled();
    const JsonValue r = settled();
    EXPECT_FALSE(r.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls with ABS picked";
    const JsonValue& w = *r.find("dialog")->find("window");
    EXPECT_LE(w.find("y")->as_number().as_f64() + w.find("height")->as_number().as_f64(), 800.0);
    (void)test::save_screenshot(client(), "person-pass", std::string("insert-function-200-") + code + ".png");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
}

// At 200 % in 1280 by 800 and in 800 by 500 the Solver's rows scroll in a
// part of their own above Close and Solve: the wheel over them brings the
// method's box and Options into sight while Close stays in the window, and
// Options opens a view whose OK is in the window too, in English, German
// and Russian.
TEST_F(ProgramPersonPass, TheSolversRowsScrollAboveItsButtonsAt200Percent) {
  if (!started()) return;
  execute("view.interfaceScale", R"({"percent":200})");
  struct Case {
    const char* code;
    int width, height;
  };
  for (const Case c : {Case{"en", 1280, 800}, Case{"de", 1280, 800}, Case{"ru", 1280, 800}, Case{"en", 800, 500},
                       Case{"de", 800, 500}, Case{"ru", 800, 500}}) {
    const char* code = c.code;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(std::string(code) + " " + size);
    call("ui.resize", R"({"width":)" + std::to_string(c.width) + R"(,"height":)" + std::to_string(c.height) + "}");
    const i18n::Language language = i18n::language_or_english(code);
    const std::string options(i18n::translate(language, "Options")), close(i18n::translate(language, "Close"));
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    call("ui.dialog", R"({"name":"solver"})");
    ASSERT_EQ(dialog_name(), "solver");
    for (int i = 0; i < 4; ++i) (void)settled();
    JsonValue r = settled();
    EXPECT_FALSE(r.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
    const JsonValue& w = *r.find("dialog")->find("window");
    const float left = static_cast<float>(w.find("x")->as_number().as_f64());
    const float top = static_cast<float>(w.find("y")->as_number().as_f64());
    const float bottom = top + static_cast<float>(w.find("height")->as_number().as_f64());
    const float right = left + static_cast<float>(w.find("width")->as_number().as_f64());
    EXPECT_LE(bottom, static_cast<float>(c.height));
    (void)test::save_screenshot(client(), "person-pass", std::string("solver-200-") + code + "-" + size + ".png");
    // Options, in the model's rows near the end, is scrolled out of sight.
    EXPECT_FALSE(control(options).has_value()) << "the rows do not scroll, or start scrolled";
    // The method's box, above Options, comes into sight on the way there
    // (where it starts out of sight, it is not told of).
    const std::string method_name(i18n::translate(language, "GRG Nonlinear"));
    std::optional<test::CellBox> method = control(method_name);
    std::optional<test::CellBox> shown;
    for (int notches = 0; notches < 20 && !shown; ++notches) {
      // Over the labels at the left of the rows.
      call("ui.wheel", R"({"x":)" + std::to_string(left + 20) + R"(,"y":)" + std::to_string((top + bottom) / 2) +
                           R"(,"dy":-48})");
      (void)settled();
      shown = control(options);
      if (!method && (method = control(method_name)))
        (void)test::save_screenshot(client(), "person-pass", std::string("solver-method-200-") + code + "-" + size + ".png");
      const std::optional<test::CellBox> closing = control(close);
      ASSERT_TRUE(closing.has_value()) << "Close is scrolled away with the rows";
      EXPECT_LE(closing->y + closing->h, bottom) << "Close is out of sight";
    }
    ASSERT_TRUE(shown.has_value()) << "the wheel does not bring Options into sight";
    EXPECT_LE(shown->y + shown->h, bottom);
    // The method's box, however long the method's name, ends inside the window.
    ASSERT_TRUE(method.has_value()) << "the solving method's box is never in sight";
    EXPECT_LE(method->x + method->w, right) << "the solving method's box runs past the window";
    click_centre(*shown);
    for (int i = 0; i < 4; ++i) (void)settled();
    r = settled();
    EXPECT_FALSE(r.find("dialog")->find("contentTooTall")->as_bool()) << "the Options view scrolls";
    const std::optional<test::CellBox> ok = control_when_drawn(i18n::translate(language, "OK"));
    ASSERT_TRUE(ok.has_value()) << "the Options view's OK is not drawn";
    EXPECT_LE(ok->y + ok->h, bottom);
    (void)test::save_screenshot(client(), "person-pass", std::string("solver-options-200-") + code + "-" + size + ".png");
    click_centre(*ok);
    EXPECT_TRUE(control_when_drawn(i18n::translate(language, "Solve")).has_value()) << "OK did not go back";
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
}

// A dialog too tall for its window reports `fitting` from its opening on
// (before its first frame and in it, when it has no size yet) and while it
// tries its tighter layouts, and stops once it has come to rest: from the
// first report that is not fitting on, nothing of the dialog moves and no
// later report says fitting again; while it was fitting, the layout did
// change. The reports are asked for as fast as the window answers, so that
// every frame of the fitting is seen.
TEST_F(ProgramPersonPass, ATooTallDialogReportsFittingUntilItComesToRest) {
  if (!started()) return;
  execute("view.interfaceScale", R"({"percent":200})");
  call("ui.resize", R"({"width":800,"height":500})");
  (void)settled();
  call("ui.dialog", R"({"name":"solver"})");
  struct Seen {
    double frame;
    bool fitting;
    std::string layout;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 400 && seen.size() < 40; ++i) {
    const JsonValue r = call("ui.inspect");
    const JsonValue* frames = r.find("perf")->find("framesDrawn");
    const double frame = frames != nullptr && frames->is_number() ? frames->as_number().as_f64() : -1;
    std::string layout = test::open_dialog_layout(r);
    if (layout.empty()) continue;  // not open yet
    if (seen.empty() || seen.back().frame != frame) seen.push_back({frame, test::dialog_fitting(r), std::move(layout)});
  }
  ASSERT_GE(seen.size(), 20u) << "the dialog was not drawn";
  const auto fitting = seen.begin();
  ASSERT_TRUE(fitting->fitting) << "the dialog, before it had its size, was reported at rest: "
                                << fitting->layout;
  const auto rest = std::find_if(fitting, seen.end(), [](const Seen& s) { return !s.fitting; });
  ASSERT_NE(rest, seen.end()) << "the dialog was still fitting after " << seen.size() << " frames";
  EXPECT_NE(fitting->layout, rest->layout) << "fitting was reported, but no tighter layout was tried";
  for (auto it = rest; it != seen.end(); ++it) {
    EXPECT_FALSE(it->fitting) << "fitting again at frame " << it->frame;
    EXPECT_EQ(it->layout, rest->layout) << "the dialog moved at frame " << it->frame << " after it said it was at rest";
  }
}

// At 200 % in Russian in 800 by 500 the Solver's long check box label wraps
// inside the rows' scrolling part: scrolled into sight, every line of it
// ends inside the part, the box reported is as tall as its lines, and a
// click on its second line toggles the box.
TEST_F(ProgramPersonPass, TheSolversLongCheckBoxLabelWrapsInsideItsRowsAt200Percent) {
  if (!started()) return;
  execute("view.interfaceScale", R"({"percent":200})");
  call("ui.resize", R"({"width":800,"height":500})");
  execute("app.language.set", R"({"language":"ru"})");
  (void)test::wait_glyphs_arrived(client());
  const std::string label(i18n::translate(i18n::language_or_english("ru"), "Make Unconstrained Variables Non-Negative"));
  call("ui.dialog", R"({"name":"solver"})");
  ASSERT_EQ(dialog_name(), "solver");
  const auto body = [&]() -> std::vector<JsonValue> {
    const JsonValue r = settled();
    const JsonValue* scroll = r.find("dialog")->find("bodyScroll");
    return scroll != nullptr && scroll->is_object() ? scroll->find("rect")->items() : std::vector<JsonValue>{};
  };
  // The window gives way to the rows step by step until they scroll.
  std::vector<JsonValue> area;
  for (int i = 0; i < 40 && (area.empty() || test::dialog_fitting(settled())); ++i) area = body();
  ASSERT_EQ(area.size(), 4u) << "the rows do not scroll in a part of their own";
  const auto at = [&](std::size_t i) { return static_cast<float>(area[i].as_number().as_f64()); };
  // Wheeled until the check box stands whole in the part.
  std::optional<test::CellBox> box;
  for (int notches = 0; notches < 20; ++notches) {
    box = control(label);
    if (box && box->y >= at(1) - 0.5f && box->y + box->h <= at(1) + at(3) + 0.5f) break;
    call("ui.wheel", R"({"x":)" + std::to_string(at(0) + 20) + R"(,"y":)" + std::to_string(at(1) + at(3) / 2) +
                         R"(,"dy":-24})");
    for (int i = 0; i < 3; ++i) (void)settled();
    area = body();
    ASSERT_EQ(area.size(), 4u);
  }
  ASSERT_TRUE(box.has_value()) << "the check box never comes into sight";
  (void)call("ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client(), 3);
  const JsonValue drawn = call("ui.drawnTexts");
  (void)call("ui.drawnTexts", R"({"record":false})");
  (void)test::save_screenshot(client(), "person-pass", "solver-check-box-wrapped-200-ru-800x500.png");
  std::optional<test::CellBox> lines;
  float line_height = 0;
  for (const JsonValue& t : drawn.find("texts")->items()) {
    if (t.find("text")->as_string() != label) continue;
    EXPECT_EQ(t.find("overrun"), nullptr) << "the label runs " << core::json::to_string(*t.find("overrun"))
                                          << " px past its part";
    const JsonValue* b = t.find("box") != nullptr ? t.find("box") : t.find("line");
    ASSERT_NE(b, nullptr);
    const auto num = [&](std::string_view k) { return static_cast<float>(b->find(k)->as_number().as_f64()); };
    lines = test::CellBox{num("x"), num("y"), num("w"), num("h"), true};
    line_height = static_cast<float>(t.find("pixels")->as_number().as_f64());
  }
  ASSERT_TRUE(lines.has_value()) << "the label is not drawn";
  EXPECT_GE(lines->h, 2 * line_height - 0.5f) << "the label is not wrapped";
  EXPECT_LE(lines->x + lines->w, at(0) + at(2)) << "the label's lines run past the rows' part";
  EXPECT_GE(box->h, lines->h) << "the box reported is not as tall as its label";
  EXPECT_GE(box->y + box->h, lines->y + lines->h);
  // A click on the label's second line toggles the box, and again back.
  const auto non_negative = [&] {
    const JsonValue r = settled();
    const JsonValue* on = r.find("dialog")->find("values")->find("nonNegative");
    return on != nullptr && on->is_bool() && on->as_bool();
  };
  const bool before = non_negative();
  const test::CellBox second{lines->x + 4, lines->y + line_height, 8, line_height, true};
  click_centre(second);
  EXPECT_NE(non_negative(), before) << "a click on the second line does not toggle the box";
  click_centre(second);
  EXPECT_EQ(non_negative(), before);
  call("ui.dialog.cancel");
  ASSERT_EQ(dialog_name(), "");
}

// How many lines of the open dialog `name` lie whole inside `area`
// (x, y, width, height): its texts, boxes and buttons, those beside each
// other counted once.
int lines_whole_inside(const std::vector<std::pair<std::string, test::CellBox>>& nodes, const std::vector<JsonValue>& area) {
  const float top = static_cast<float>(area[1].as_number().as_f64());
  const float bottom = top + static_cast<float>(area[3].as_number().as_f64());
  std::vector<std::pair<float, float>> spans;
  for (const auto& [name, box] : nodes) {
    if (box.y >= top - 0.5f && box.y + box.h <= bottom + 0.5f) spans.emplace_back(box.y, box.y + box.h);
  }
  std::sort(spans.begin(), spans.end());
  int lines = 0;
  float end = -1e9f;
  for (const auto& [from, to] : spans) {
    if (from >= end - 1.5f) ++lines;
    end = std::max(end, to);
  }
  return lines;
}

// At 200 % in 1280 by 800 and in 800 by 500 the local data query editor's
// rows scroll above its buttons, and what Preview shows scrolls with them,
// at their end: the window still does not scroll, the buttons stay in
// sight, the result's header and its whole box are brought into sight, and
// wheeled back to the top the rows show at least three lines whole to be
// edited in, the preview still open and its box reachable whole again at
// the end.
TEST_F(ProgramPersonPass, TheQueryEditorsRowsGiveRoomToItsPreviewAt200Percent) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B3","values":[["Item","Amount"],["Rent",900],["Food",300]]})");
  execute("view.interfaceScale", R"({"percent":200})");
  struct Size {
    int width, height;
  };
  struct Case {
    const char* code;
    Size size;
  };
  for (const Case c : {Case{"en", {1280, 800}}, Case{"de", {1280, 800}}, Case{"ru", {1280, 800}}, Case{"en", {800, 500}},
                       Case{"de", {800, 500}}, Case{"ru", {800, 500}}}) {
    const Size size = c.size;
    const std::string name = std::string(c.code) + "-" + std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    const i18n::Language language = i18n::language_or_english(c.code);
    execute("app.language.set", std::string(R"({"language":")") + c.code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    call("ui.resize", R"({"width":)" + std::to_string(size.width) + R"(,"height":)" + std::to_string(size.height) + "}");
    call("ui.dialog", R"({"name":"localQueries","range":"A1:B3","steps":[{"op":"removeBlankRows"}]})");
    ASSERT_EQ(dialog_name(), "localQueries");
    for (int i = 0; i < 4; ++i) (void)settled();
    EXPECT_FALSE(settled().find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
    const std::optional<test::CellBox> preview = control_when_drawn(i18n::translate(language, "Preview"));
    ASSERT_TRUE(preview.has_value()) << "Preview is not in sight";
    click_centre(*preview);
    for (int i = 0; i < 6; ++i) (void)settled();
    const JsonValue r = settled();
    (void)test::save_screenshot(client(), "person-pass", "local-queries-preview-200-" + name + ".png");
    EXPECT_FALSE(r.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls with the preview";
    const JsonValue& w = *r.find("dialog")->find("window");
    const float bottom = static_cast<float>(w.find("y")->as_number().as_f64() + w.find("height")->as_number().as_f64());
    EXPECT_LE(bottom, static_cast<float>(size.height));
    const float right = static_cast<float>(w.find("x")->as_number().as_f64() + w.find("width")->as_number().as_f64());
    for (const char* caption : {"Preview", "Delete saved"}) {
      const std::optional<test::CellBox> b = control(i18n::translate(language, caption));
      ASSERT_TRUE(b.has_value()) << caption << " is scrolled away";
      EXPECT_LE(b->y + b->h, bottom) << caption << " is out of sight";
      EXPECT_LE(b->x + b->w, right) << caption << " is cut by the window's right edge";
    }
    const std::optional<test::CellBox> box = control("###query_preview");
    ASSERT_TRUE(box.has_value()) << "the preview's box is not drawn";
    EXPECT_LE(box->y + box->h, bottom) << "the window cuts the preview's box";
    // Its header and a row of values at least.
    EXPECT_GE(box->h, 60.0f);
    const std::vector<std::string> texts = dialog_texts("localQueries");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Amount"), texts.end()) << "the preview's header is not drawn";
    // The rows scroll in a part of their own, the preview's box whole in it.
    const JsonValue* scroll = r.find("dialog")->find("bodyScroll");
    ASSERT_TRUE(scroll != nullptr && scroll->is_object()) << "the rows do not scroll in a part of their own";
    const std::vector<JsonValue> area = scroll->find("rect")->items();
    const float area_top = static_cast<float>(area[1].as_number().as_f64());
    const float area_bottom = area_top + static_cast<float>(area[3].as_number().as_f64());
    EXPECT_GE(box->y, area_top - 0.5f) << "the preview's box starts above the rows' part";
    EXPECT_LE(box->y + box->h, area_bottom + 0.5f) << "the preview's box is not in sight whole";
    // Wheeled over the rows' left edge, where their labels stand.
    const auto wheel = [&](int dy) {
      call("ui.wheel", R"({"x":)" + std::to_string(area[0].as_number().as_f64() + 10) + R"(,"y":)" +
                           std::to_string(area_top + 10) + R"(,"dy":)" + std::to_string(dy) + "}");
      for (int i = 0; i < 4; ++i) (void)settled();
    };
    wheel(48 * 40);
    EXPECT_LE(settled().find("dialog")->find("bodyScroll")->find("y")->as_number().as_f64(), 0.5)
        << "the rows do not scroll back to their top";
    const int lines = lines_whole_inside(dialog_nodes("localQueries"), area);
    (void)test::save_screenshot(client(), "person-pass", "local-queries-rows-200-" + name + ".png");
    EXPECT_GE(lines, 3) << "the rows show too few lines to be edited in beside the preview";
    wheel(-48 * 40);
    const std::optional<test::CellBox> again = control("###query_preview");
    ASSERT_TRUE(again.has_value()) << "the preview's box is not reached at the rows' end";
    EXPECT_LE(again->y + again->h, area_bottom + 0.5f) << "the preview's bottom cannot be scrolled to";
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
  execute("app.language.set", R"({"language":"en"})");
}

// Find and Replace: the "Replace with" box stands under the "Find what"
// box with the same left and right edges, in English and German at 100 %
// and at 200 %.
TEST_F(ProgramPersonPass, FindAndReplaceStandsItsTwoBoxesOneAboveTheOther) {
  if (!started()) return;
  call("ui.resize", R"({"width":1440,"height":900})");
  for (const int percent : {100, 200}) {
    execute("view.interfaceScale", "{\"percent\":" + std::to_string(percent) + "}");
    for (const char* code : {"en", "de"}) {
      SCOPED_TRACE(std::string(code) + " at " + std::to_string(percent) + " %");
      const i18n::Language language = i18n::language_or_english(code);
      execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
      (void)test::wait_glyphs_arrived(client());
      call("ui.dialog", R"({"name":"find","replace":true})");
      ASSERT_EQ(dialog_name(), "find");
      const std::optional<test::CellBox> what = control_when_drawn(i18n::translate(language, "Find what:"));
      const std::optional<test::CellBox> with = control_when_drawn(i18n::translate(language, "Replace with:"));
      ASSERT_TRUE(what.has_value() && with.has_value()) << "the two boxes are not drawn";
      // The boxes, not their labels: far wider than a label.
      EXPECT_GT(what->w, 200.0f * static_cast<float>(percent) / 100.0f);
      EXPECT_NEAR(with->x, what->x, 0.5f) << "left edges";
      EXPECT_NEAR(with->x + with->w, what->x + what->w, 0.5f) << "right edges: " << what->w << " and " << with->w;
      EXPECT_GE(with->y, what->y + what->h - 0.5f) << "the Replace box stands below";
      (void)test::save_screenshot(client(), "person-pass",
                                  std::string("find-replace-") + code + "-" + std::to_string(percent) + ".png");
      call("ui.dialog.cancel");
      ASSERT_EQ(dialog_name(), "");
    }
  }
  execute("view.interfaceScale", R"({"percent":100})");
}

bool shows_text(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string texts_listed(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += "[" + t + "] ";
  return all;
}

// A Chinese two-line ribbon label shown on one line joins its halves with
// no space, as Chinese is written ("排序和筛选", not "排序和 筛选").
TEST_F(ProgramPersonPass, AChineseRibbonLabelOnOneLineJoinsItsHalvesWithoutASpace) {
  if (!started()) return;
  call("ui.resize", R"({"width":1440,"height":900})");
  execute("app.language.set", R"({"language":"zh"})");
  call("ui.ribbon", R"({"tab":"Home"})");
  (void)test::wait_glyphs_arrived(client());
  const std::vector<std::string> texts = drawn_texts();
  EXPECT_TRUE(shows_text(texts, "\u6392\u5E8F\u548C\u7B5B\u9009")) << texts_listed(texts);
  for (const std::string& t : texts) {
    EXPECT_EQ(t.find("\u548C \u7B5B"), std::string::npos) << t;
    EXPECT_EQ(t.find("\u548C \u9009"), std::string::npos) << t;
  }
  (void)test::save_screenshot(client(), "person-pass", "ribbon-home-zh.png");
}

// In Russian the Data Validation kind Custom is "Другой" while a custom
// number format in the ribbon's box is "Все форматы", and the Cell Styles
// gallery names its sections in Russian.
TEST_F(ProgramPersonPass, RussianNamesTheCustomValidationTheCustomFormatAndTheStyleSectionsInItsOwnWords) {
  if (!started()) return;
  call("ui.resize", R"({"width":1440,"height":900})");
  execute("app.language.set", R"({"language":"ru"})");
  call("ui.dialog", R"({"name":"dataValidation"})");
  ASSERT_EQ(dialog_name(), "dataValidation");
  call("ui.dialog.set", R"({"field":"type","value":"custom"})");
  (void)test::wait_glyphs_arrived(client());
  {
    const std::vector<std::string> texts = dialog_texts("dataValidation");
    EXPECT_TRUE(shows_text(texts, "\u0414\u0440\u0443\u0433\u043E\u0439")) << texts_listed(texts);
    EXPECT_FALSE(shows_text(texts, "\u0412\u0441\u0435 \u0444\u043E\u0440\u043C\u0430\u0442\u044B")) << texts_listed(texts);
    (void)test::save_screenshot(client(), "person-pass", "validation-custom-ru.png");
  }
  call("ui.dialog.cancel");
  ASSERT_EQ(dialog_name(), "");

  execute("cell.set", R"({"cell":"A1","input":"12"})");
  execute("home.numberFormat", R"({"range":"A1","code":";;;"})");
  execute("selection.set", R"({"range":"A1"})");
  {
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_TRUE(shows_text(texts, "\u0412\u0441\u0435 \u0444\u043E\u0440\u043C\u0430\u0442\u044B"))
        << "the number format box does not name a custom format as Russian programs do: " << texts_listed(texts);
  }

  call("ui.ribbon", R"({"click":"picker:home.cellStyles"})");
  (void)test::wait_glyphs_arrived(client());
  {
    const std::vector<std::string> texts = drawn_texts();
    for (const char* heading : {"Good, Bad and Neutral", "Data and Model", "Titles and Headings", "Themed Cell Styles",
                                "Cell Styles|Number Format"}) {
      const std::string shown(i18n::translate(i18n::Language::ru, heading));
      EXPECT_NE(shown, i18n::translate(i18n::Language::en, heading)) << heading;
      EXPECT_TRUE(shows_text(texts, shown)) << heading << ": " << texts_listed(texts);
    }
    EXPECT_FALSE(shows_text(texts, "Good, Bad and Neutral")) << texts_listed(texts);
    (void)test::save_screenshot(client(), "person-pass", "cell-styles-ru.png");
  }
  call("ui.key", R"({"key":"Escape"})");
}

// Home > Cell Styles names each built-in style in the interface language,
// drawn whole inside its tile at 100 % and at 200 %, on two lines where one
// would shrink it below a readable size; a style picked there
// in German is the style the English name gives, and the saved workbook
// holds no German style name.
TEST_F(ProgramPersonPass, TheCellStyleTilesNameTheirStylesWholeInTheInterfaceLanguage) {
  if (!started()) return;
  call("ui.resize", R"({"width":1440,"height":1800})");
  // The gallery's tiles as a `ui.inspect` report places them.
  const auto gallery_tiles = [](const JsonValue& report) {
    std::string out;
    for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
      if (ctl.find("kind")->as_string() == "galleryTile")
        out += ctl.find("action")->as_string() + " " + core::json::to_string(*ctl.find("rect")) + "\n";
    }
    return out;
  };
  // The screen rectangles of the gallery's tiles, by style name.
  const auto tile_rects = [&] {
    std::vector<std::pair<std::string, std::array<double, 4>>> out;
    const JsonValue report = call("ui.inspect");
    for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
      if (ctl.find("kind")->as_string() != "galleryTile") continue;
      const std::vector<JsonValue>& r = ctl.find("rect")->items();
      out.emplace_back(ctl.find("action")->as_string(),
                       std::array<double, 4>{r[0].as_number().as_f64(), r[1].as_number().as_f64(),
                                             r[2].as_number().as_f64(), r[3].as_number().as_f64()});
    }
    return out;
  };
  for (const char* percent : {"100", "200"}) {
    execute("view.interfaceScale", std::string(R"({"percent":)") + percent + "}");
    for (const char* code : {"en", "de", "ru"}) {
      SCOPED_TRACE(std::string(code) + " at " + percent + " %");
      const i18n::Language language = i18n::language_or_english(code);
      execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
      call("ui.ribbon", R"({"tab":"Home"})");
      call("ui.ribbon", R"({"click":"picker:home.cellStyles"})");
      (void)test::wait_glyphs_arrived(client());
      // A drop-down's first frame only measures it: the gallery's texts are
      // recorded once its tiles stand still, at the places the report after
      // them gives.
      (void)test::inspect_when_still(client(), "the cell style gallery", gallery_tiles);
      (void)call("ui.drawnTexts", R"({"record":true})");
      test::wait_frames(client(), 3);
      const JsonValue drawn = call("ui.drawnTexts");
      (void)call("ui.drawnTexts", R"({"record":false})");
      const auto tiles = tile_rects();
      int checked = 0;
      // The smallest size a name is drawn at: readable, about 8 pixels at 100 %.
      double smallest = 1e9;
      std::string smallest_name;
      for (const auto& [section, names] : gallery_cell_styles()) {
        for (const char* name : names) {
          const std::string shown = shown_cell_style_name(language, name);
          const auto tile = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.first == name; });
          ASSERT_NE(tile, tiles.end()) << name << " has no tile";
          const auto& [x, y, w, h] = tile->second;
          struct Drawn {
            std::string text;
            const JsonValue* box;
            double pixels;
          };
          std::vector<Drawn> drawn_cells;
          bool english_drawn = false;
          std::string cells;  // the cell texts drawn, for a failure's message
          for (const JsonValue& t : drawn.find("texts")->items()) {
            if (!t.find("asIs")->is_string() || t.find("asIs")->as_string() != "cellContent") continue;
            // The accounting styles' formats pad a text with spaces.
            std::string text = t.find("text")->as_string();
            cells += " [" + text + "]";
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            drawn_cells.push_back({text, t.find("box"), t.find("pixels")->as_number().as_f64()});
            if (shown != name && text == name) english_drawn = true;
          }
          // A text drawn with its middle in the tile before one drawn elsewhere.
          // The tile's box as plain values, which a lambda can capture.
          const double tx = x, ty = y, tw = w, th = h;
          const auto drawn_as = [&](std::string_view text) -> const Drawn* {
            const Drawn* found = nullptr;
            for (const Drawn& d : drawn_cells) {
              if (d.text != text) continue;
              if (found == nullptr) found = &d;
              if (d.box == nullptr) continue;
              const double cx = d.box->find("x")->as_number().as_f64() + d.box->find("w")->as_number().as_f64() / 2;
              const double cy = d.box->find("y")->as_number().as_f64() + d.box->find("h")->as_number().as_f64() / 2;
              if (cx >= tx && cx <= tx + tw && cy >= ty && cy <= ty + th) return &d;
            }
            return found;
          };
          // The name on one line, or on two broken at one of its spaces.
          std::vector<const Drawn*> lines;
          if (const Drawn* one = drawn_as(shown)) lines = {one};
          for (std::size_t at = shown.find(' '); lines.empty() && at != std::string::npos; at = shown.find(' ', at + 1)) {
            const Drawn* first = drawn_as(shown.substr(0, at));
            const Drawn* second = drawn_as(shown.substr(at + 1));
            if (first != nullptr && second != nullptr && first->box != nullptr && second->box != nullptr &&
                first->box->find("y")->as_number().as_f64() < second->box->find("y")->as_number().as_f64())
              lines = {first, second};
          }
          EXPECT_FALSE(english_drawn) << name << " is drawn in English";
          ASSERT_FALSE(lines.empty()) << name << ": \"" << shown << "\" is not drawn; the cells show" << cells;
          for (const Drawn* line : lines) {
            ASSERT_NE(line->box, nullptr) << line->text;
            const JsonValue* box = line->box;
            const double bx = box->find("x")->as_number().as_f64(), by = box->find("y")->as_number().as_f64();
            const double bw = box->find("w")->as_number().as_f64(), bh = box->find("h")->as_number().as_f64();
            EXPECT_TRUE(bx >= x - 0.5 && bx + bw <= x + w + 0.5 && by >= y - 0.5 && by + bh <= y + h + 0.5)
                << name << ": \"" << line->text << "\" lies at " << bx << "," << by << " " << bw << "x" << bh
                << ", past its tile at " << x << "," << y << " " << w << "x" << h;
            smallest = std::min(smallest, line->pixels);
            if (line->pixels <= smallest) smallest_name = shown;
          }
          ++checked;
        }
      }
      EXPECT_EQ(checked, 47);
      EXPECT_GE(smallest, 8.0 * std::stod(percent) / 100 - 0.05) << "\"" << smallest_name << "\" is drawn at " << smallest << " px";
      (void)test::save_screenshot(client(), "person-pass",
                                  std::string("cell-style-tiles-") + code + "-" + percent + ".png");
      // Closed before the next language's click, which would otherwise close it.
      call("ui.key", R"({"key":"Escape"})");
      (void)settled();
    }
  }
  execute("view.interfaceScale", R"({"percent":100})");

  // Heading 1 picked from the German gallery on A1, and by its English name on B1.
  execute("app.language.set", R"({"language":"de"})");
  execute("range.setValues", R"({"range":"A1:B1","values":[["Umsatz","Umsatz"]]})");
  execute("selection.set", R"({"range":"A1"})");
  call("ui.ribbon", R"({"click":"picker:home.cellStyles"})");
  (void)test::wait_glyphs_arrived(client());
  (void)test::inspect_when_still(client(), "the cell style gallery", gallery_tiles);
  const auto tiles = tile_rects();
  const auto heading = std::find_if(tiles.begin(), tiles.end(), [](const auto& t) { return t.first == "Heading 1"; });
  ASSERT_NE(heading, tiles.end());
  click_centre(test::CellBox{static_cast<float>(heading->second[0]), static_cast<float>(heading->second[1]),
                             static_cast<float>(heading->second[2]), static_cast<float>(heading->second[3]), true});
  execute("home.cellStyle", R"({"range":"B1","name":"Heading 1"})");
  const std::filesystem::path target = dir_.path() / "styled-de.xlsx";
  JsonValue save = JsonValue::object();
  save.set("path", target.string());
  execute("file.saveAs", core::json::to_string(save));
  std::ifstream in(target, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const core::Result<io::ImportedWorkbook> read = io::xlsx::read_xlsx(bytes, nullptr);
  ASSERT_TRUE(read.ok()) << read.error();
  const model::Workbook& saved = read.value().workbook;
  const model::Sheet* sheet = saved.sheet(0);
  ASSERT_NE(sheet, nullptr);
  const model::Style& picked = saved.styles.get(sheet->style_at(0, 0));
  EXPECT_TRUE(picked.font.bold) << "the tile did not style A1";
  EXPECT_TRUE(picked == saved.styles.get(sheet->style_at(0, 1)))
      << "the German tile gave another style than the English name";
  for (const auto& [name, style] : saved.cell_styles) {
    EXPECT_EQ(name.find("\u00DCberschrift"), std::string::npos) << name;
  }
}

// The dialog that Insert Function opens is titled as the language's desktop
// spreadsheets title it, not with a word-for-word "Formula Builder".
TEST_F(ProgramPersonPass, TheInsertFunctionDialogIsTitledAsTheLanguagesOwnProgramsTitleIt) {
  if (!started()) return;
  struct Case {
    const char* language;
    const char* title;
  };
  for (const Case& c : {Case{"fr", "Ins\u00E9rer une fonction"},
                        Case{"ru", "\u041C\u0430\u0441\u0442\u0435\u0440 \u0444\u0443\u043D\u043A\u0446\u0438\u0439"},
                        Case{"de", "Funktion einf\u00FCgen"}, Case{"es", "Insertar funci\u00F3n"},
                        Case{"pt", "Inserir Fun\u00E7\u00E3o"}, Case{"cs", "Vlo\u017Eit funkci"},
                        Case{"sr", "Umetni funkciju"}}) {
    SCOPED_TRACE(c.language);
    execute("app.language.set", std::string(R"({"language":")") + c.language + "\"}");
    call("ui.ribbon", R"({"tab":"Formulas"})");
    call("ui.ribbon", R"({"click":"dialog:insertFunction"})");
    ASSERT_EQ(dialog_name(), "insertFunction");
    (void)test::wait_glyphs_arrived(client());
    const std::vector<std::string> texts = dialog_texts("insertFunction");
    EXPECT_TRUE(shows_text(texts, c.title)) << texts_listed(texts);
    (void)test::save_screenshot(client(), "person-pass", std::string("insert-function-") + c.language + ".png");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
}

// Recommended Charts over an empty cell says in the interface language that
// the chart needs data, in the message box a person reads.
TEST_F(ProgramPersonPass, RecommendedChartsOverAnEmptyCellAsksForDataInTheLanguage) {
  if (!started()) return;
  execute("selection.set", R"({"range":"C6"})");
  for (const char* code : {"ko", "zh", "ru", "fr"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    call("ui.ribbon", R"({"tab":"Insert"})");
    call("ui.ribbon", R"({"click":"insert.recommendedCharts"})");
    (void)test::wait_glyphs_arrived(client());
    const std::string asked(i18n::translate(language, "Select data for the chart first."));
    ASSERT_NE(asked, "Select data for the chart first.");
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_TRUE(shows_text(texts, asked)) << texts_listed(texts);
    EXPECT_FALSE(shows_text(texts, "Select data for the chart first.")) << texts_listed(texts);
    (void)test::save_screenshot(client(), "person-pass", std::string("chart-needs-data-") + code + ".png");
    call("ui.message.dismiss");
  }
}

// One drawing of an interface text, as `dialog_drawings` reports it.
struct Drawn {
  std::string text;
  float pixels = 0, left = 0, top = 0, width = 0, overrun = 0;
};

std::optional<Drawn> drawn_key(const std::vector<JsonValue>& drawings, std::string_view key) {
  for (const JsonValue& t : drawings) {
    const JsonValue* k = t.find("key");
    if (k == nullptr || !k->is_string() || k->as_string() != key) continue;
    Drawn d;
    d.text = t.find("text")->as_string();
    d.pixels = static_cast<float>(t.find("pixels")->as_number().as_f64());
    if (const JsonValue* o = t.find("overrun")) d.overrun = static_cast<float>(o->as_number().as_f64());
    if (const JsonValue* b = t.find("box")) {
      d.left = static_cast<float>(b->find("x")->as_number().as_f64());
      d.top = static_cast<float>(b->find("y")->as_number().as_f64());
      d.width = static_cast<float>(b->find("w")->as_number().as_f64());
    }
    return d;
  }
  return std::nullopt;
}

std::optional<Drawn> drawn_text(const std::vector<JsonValue>& drawings, std::string_view text) {
  for (const JsonValue& t : drawings) {
    if (t.find("text")->as_string() != text) continue;
    Drawn d;
    d.text = t.find("text")->as_string();
    d.pixels = static_cast<float>(t.find("pixels")->as_number().as_f64());
    if (const JsonValue* b = t.find("box")) {
      d.left = static_cast<float>(b->find("x")->as_number().as_f64());
      d.top = static_cast<float>(b->find("y")->as_number().as_f64());
      d.width = static_cast<float>(b->find("w")->as_number().as_f64());
    }
    return d;
  }
  return std::nullopt;
}

// The Solver in German and Japanese at 100 % and 200 %: the Options view's
// title, section names and option labels, the method's description and the
// button that adds a constraint are the language's own texts, none runs
// past its column or button, and each is drawn twice as large at 200 %.
// That button adds a row, so it does not say what Paste Special's
// arithmetic "Add" says.
TEST_F(ProgramPersonPass, TheSolversOptionsAndConstraintRowSpeakTheLanguageWholeAtEitherSize) {
  if (!started()) return;
  const std::vector<std::string_view> options_view = {
      "Solver Options", "All Methods", "Evolutionary", "Max Evaluations:", "Integer Optimality (%):", "Convergence:",
      "Mutation Rate:", "Population Size:", "Random Seed:", "Maximum Generations without Improvement:",
      "Require Bounds on Variables", "Cancel"};
  const std::vector<std::string_view> parameters = {
      "Solver|Add", "Delete", "Simplex LP",
      "Simplex LP: for linear models; integer, binary, and AllDifferent constraints by branch and bound."};
  call("ui.resize", R"({"width":1600,"height":1000})");
  for (const char* code : {"de", "ja"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    EXPECT_NE(i18n::translate(language, "Solver|Add"), i18n::translate(language, "Add"))
        << "the constraint's Add says what Paste Special's arithmetic says";
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    std::map<std::string, Drawn> at100;
    for (const int percent : {100, 200}) {
      SCOPED_TRACE(percent);
      execute("view.interfaceScale", R"({"percent":)" + std::to_string(percent) + "}");
      for (const bool options : {true, false}) {
        call("ui.dialog", options ? R"({"name":"solver","optionsView":true})" : R"({"name":"solver"})");
        ASSERT_EQ(dialog_name(), "solver");
        if (!options) call("ui.dialog.set", R"({"field":"method","value":"simplex"})");
        (void)test::wait_glyphs_arrived(client());
        for (int i = 0; i < 4; ++i) (void)settled();
        const std::vector<JsonValue> drawings = dialog_drawings("solver");
        const std::vector<std::pair<std::string, test::CellBox>> nodes = dialog_nodes("solver");
        for (const std::string_view key : options ? options_view : parameters) {
          SCOPED_TRACE(std::string(key));
          std::optional<Drawn> d = drawn_key(drawings, key);
          EXPECT_TRUE(d.has_value()) << "not drawn";
          if (!d) continue;
          // Its width as the window lays it out (a label, a button or a box);
          // the title, no control, by its glyphs where their drawing tells them.
          const bool title = key == "Solver Options";
          for (const auto& [shown, box] : nodes) {
            if (shown == d->text && !title) d->width = box.w;
          }
          if (!title) {
            EXPECT_GT(d->width, 0.0f) << "not in sight";
          }
          EXPECT_EQ(d->text, i18n::translate(language, key));
          EXPECT_NE(d->text, key) << "left in English";
          EXPECT_LE(d->overrun, 1.0f) << "cut by its box";
          if (percent == 100) {
            at100[std::string(key)] = *d;
          } else {
            const Drawn& small = at100[std::string(key)];
            EXPECT_FLOAT_EQ(d->pixels, 2 * small.pixels);
            EXPECT_NEAR(d->width, 2 * small.width, 2 + small.width * 0.04f);
          }
        }
        EXPECT_TRUE(cut_texts("Dialog: solver").empty());
        (void)test::save_screenshot(client(), "person-pass",
                                    std::string("solver-") + (options ? "options-" : "parameters-") + code + "-" +
                                        std::to_string(percent) + ".png");
        // From the Options view a cancel may first go back to the parameters.
        for (int i = 0; i < 2 && !dialog_name().empty(); ++i) call("ui.dialog.cancel");
        ASSERT_EQ(dialog_name(), "");
      }
    }
  }
  execute("view.interfaceScale", R"({"percent":100})");
}

// The query editor at 100 % in 800 by 500 and at 200 % in a window twice
// as large: its steps list and its preview are twice as high at 200 %, so
// they show as many rows in sight at either size, each row twice as far
// from the next; and the preview shows a number as the grid shows it
// ("900", not "900.0").
TEST_F(ProgramPersonPass, TheQueryEditorsListsGrowWithTheInterfaceAndItsPreviewShowsNumbersAsTheGrid) {
  if (!started()) return;
  std::string values = R"([["Item","Amount"])";
  for (int i = 1; i <= 30; ++i) values += R"(,["Row )" + std::to_string(i) + R"(",)" + std::to_string(i == 1 ? 900 : i) + "]";
  values += "]";
  execute("range.setValues", R"({"range":"A1:B31","values":)" + values + "}");
  std::string steps = "[";
  for (int i = 0; i < 12; ++i) steps += std::string(i > 0 ? "," : "") + R"({"op":"removeBlankRows"})";
  steps += "]";
  struct Rows {
    int in_sight = 0;
    float first = 0, pitch = 0;  // the first row's top, and the next one's distance from it
  };
  // The rows in sight whose name passes `is_row`, in drawing order.
  const auto rows_of = [](const std::vector<std::pair<std::string, test::CellBox>>& nodes, auto is_row) {
    Rows r;
    std::vector<float> tops;
    for (const auto& [name, box] : nodes) {
      if (is_row(name)) tops.push_back(box.y);
    }
    r.in_sight = static_cast<int>(tops.size());
    if (!tops.empty()) r.first = tops[0];
    if (tops.size() > 1) r.pitch = tops[1] - tops[0];
    return r;
  };
  const auto is_step = [](const std::string& name) { return name.find(". Remove blank rows") != std::string::npos; };
  const auto is_preview_row = [](const std::string& name) { return name.rfind("Row ", 0) == 0; };
  std::map<int, std::pair<Rows, Rows>> seen;  // percent: steps list, preview
  for (const int percent : {100, 200}) {
    SCOPED_TRACE(percent);
    call("ui.resize", R"({"width":)" + std::to_string(8 * percent) + R"(,"height":)" + std::to_string(5 * percent) + "}");
    execute("view.interfaceScale", R"({"percent":)" + std::to_string(percent) + "}");
    call("ui.dialog", R"({"name":"localQueries","range":"A1:B31","steps":)" + steps + "}");
    ASSERT_EQ(dialog_name(), "localQueries");
    for (int i = 0; i < 4; ++i) (void)settled();
    seen[percent].first = rows_of(dialog_nodes("localQueries"), is_step);
    const std::optional<test::CellBox> preview = control_when_drawn("Preview");
    ASSERT_TRUE(preview.has_value());
    click_centre(*preview);
    for (int i = 0; i < 4; ++i) (void)settled();
    const std::vector<JsonValue> drawings = dialog_drawings("localQueries");
    EXPECT_TRUE(drawn_text(drawings, "900").has_value()) << "the preview does not show 900";
    EXPECT_FALSE(drawn_text(drawings, "900.0").has_value()) << "the preview shows a number as 900.0";
    seen[percent].second = rows_of(dialog_nodes("localQueries"), is_preview_row);
    (void)test::save_screenshot(client(), "person-pass", "local-queries-lists-" + std::to_string(percent) + ".png");
    call("ui.dialog.cancel");
  }
  for (const bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "preview" : "steps list");
    const Rows& small = preview ? seen[100].second : seen[100].first;
    const Rows& large = preview ? seen[200].second : seen[200].first;
    EXPECT_GE(small.in_sight, 2);
    EXPECT_LT(small.in_sight, preview ? 30 : 12) << "all rows in sight: the box does not scroll";
    EXPECT_EQ(large.in_sight, small.in_sight) << "the box does not grow with the interface";
    EXPECT_NEAR(large.pitch, 2 * small.pitch, 1.5f);
  }
  execute("view.interfaceScale", R"({"percent":100})");
}

// What the Solver says after resetting the worksheet's saved model is said
// in the interface language, in its message box.
TEST_F(ProgramPersonPass, TheSolversModelMessagesAreInTheLanguage) {
  if (!started()) return;
  call("ui.resize", R"({"width":1600,"height":1000})");
  for (const char* code : {"de", "ja"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    call("ui.dialog", R"({"name":"solver"})");
    ASSERT_EQ(dialog_name(), "solver");
    (void)test::wait_glyphs_arrived(client());
    const std::optional<test::CellBox> reset = control_when_drawn(i18n::translate(language, "Reset All"));
    ASSERT_TRUE(reset.has_value());
    click_centre(*reset);
    const JsonValue r = settled();
    ASSERT_TRUE(r.find("message")->is_object()) << "no message box";
    const std::string_view key = "Saved Solver model reset for this worksheet.";
    EXPECT_EQ(r.find("message")->find("text")->as_string(), key);
    const std::vector<std::string> texts = drawn_texts();
    const std::string shown(i18n::translate(language, key));
    EXPECT_NE(shown, key);
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << "the message box does not say " << shown;
    (void)test::save_screenshot(client(), "person-pass", std::string("solver-reset-message-") + code + ".png");
    call("ui.message.dismiss");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
}

// The words of a description: its runs of letters between spaces and
// punctuation (a Japanese sentence is one run between its commas).
std::vector<std::string> description_words(std::string_view description) {
  std::vector<std::string> words;
  std::string word;
  const auto done = [&] {
    if (word.size() >= 4) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < description.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(description[i]);
    if (c < 0x80 && !std::isalpha(c)) {
      done();
    } else if (description.compare(i, 3, "\u3001") == 0 || description.compare(i, 3, "\u3002") == 0) {
      done();
      i += 2;
    } else {
      word += static_cast<char>(c);
    }
  }
  done();
  return words;
}

// The word of the function's description a person would search by: the one
// the fewest other descriptions of the language hold, so that the function
// is among the few rows the search leaves.
std::string searched_word(i18n::Language language, std::string_view description) {
  std::string best;
  std::size_t fewest = SIZE_MAX;
  for (const std::string& word : description_words(description)) {
    const std::string lower = core::to_lower_full(word);
    std::size_t holding = 0;
    for (const i18n::FunctionWords& row : i18n::function_words(language)) {
      holding += core::to_lower_full(row.description).find(lower) != std::string::npos ? 1 : 0;
    }
    if (holding < fewest || (holding == fewest && word.size() > best.size())) {
      fewest = holding;
      best = word;
    }
  }
  return best;
}

// Insert Function describes the picked function in the interface language,
// its search finds the function by a word of that description, and the
// argument tip under a formula being typed says the same; the function's
// name and signature stay in the formula language.
TEST_F(ProgramPersonPass, InsertFunctionAndTheArgumentTipDescribeAFunctionInTheInterfaceLanguage) {
  if (!started()) return;
  execute("selection.set", R"({"range":"B2"})");
  for (const char* code : {"de", "ja", "ru"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    const std::optional<std::string_view> description = i18n::function_description_in(language, "VLOOKUP");
    ASSERT_TRUE(description.has_value());
    const formula::FormulaLanguage formulas = formula_language_for(code);
    const std::string name(formula::localize_function_name(formulas, "VLOOKUP"));
    ASSERT_FALSE(name.empty());
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    call("ui.ribbon", R"({"tab":"Formulas"})");
    call("ui.ribbon", R"({"click":"dialog:insertFunction"})");
    ASSERT_EQ(dialog_name(), "insertFunction");
    (void)test::wait_glyphs_arrived(client());
    // A word of the translated description, typed into the search box.
    const std::string word = searched_word(language, *description);
    ASSERT_GE(word.size(), 4u) << *description;
    JsonValue typed = JsonValue::object();
    typed.set("text", word);
    (void)client().call("ui.text", std::move(typed));
    const std::optional<test::CellBox> row = control_when_drawn(name);
    ASSERT_TRUE(row.has_value()) << "searching for \u201c" << word << "\u201d does not list " << name;
    click_centre(*row);
    const std::vector<std::string> texts = dialog_texts("insertFunction");
    EXPECT_TRUE(shows_text(texts, *description)) << texts_listed(texts);
    const std::optional<std::string> signature = localized_function_signature("VLOOKUP", formulas);
    ASSERT_TRUE(signature.has_value());
    EXPECT_TRUE(shows_text(texts, *signature)) << texts_listed(texts);
    (void)test::save_screenshot(client(), "person-pass", std::string("insert-function-described-") + code + ".png");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
    // The argument tip of the same function while its formula is typed.
    call("ui.edit.begin", std::string(R"({"text":"=)") + name + R"((1"})");
    bool tipped = false;
    for (int waited = 0; waited < test::kProgramWaitMs && !tipped; waited += 20) {
      const JsonValue report = settled();
      const JsonValue* tip = report.find("argumentTip");
      tipped = tip != nullptr && tip->is_object();
    }
    ASSERT_TRUE(tipped) << "no argument tip under =" << name << "(1";
    // The description under the signature, in lines that fit the window:
    // the lines drawn, in the description's order, make it up whole.
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::vector<std::pair<std::size_t, std::string>> pieces;
    std::string listed;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() != "Formula completion") continue;
      const std::string& text = t.find("text")->as_string();
      listed += "[" + text + "] ";
      const JsonValue* overrun = t.find("overrun");
      EXPECT_TRUE(overrun == nullptr || !overrun->is_number() || overrun->as_number().as_f64() <= 1.0) << text;
      if (const std::size_t at = description->find(text); at != std::string_view::npos) pieces.emplace_back(at, text);
    }
    std::sort(pieces.begin(), pieces.end());
    std::size_t covered = 0;  // the description up to here is drawn, a line break's space aside
    for (const auto& [at, text] : pieces) {
      while (covered < description->size() && (*description)[covered] == ' ') ++covered;
      if (at == covered) covered += text.size();
    }
    EXPECT_EQ(covered, description->size()) << listed;
    (void)test::save_screenshot(client(), "person-pass", std::string("argument-tip-described-") + code + ".png");
    call("ui.edit.cancel");
  }
}

// A message box whose sentence the window composes around a typed value
// (Goal Seek's To value that is no number) is drawn in the interface
// language with the value as it was typed.
TEST_F(ProgramPersonPass, AMessageBoxComposedAroundATypedValueIsDrawnInTheLanguage) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B1","values":[["=B1*2",3]]})");
  for (const char* code : {"de", "ja"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    call("ui.dialog", R"({"name":"goalSeek","set":"A1","to":"12abc","changing":"B1"})");
    ASSERT_EQ(dialog_name(), "goalSeek");
    // OK refuses, and says why in a message box.
    EXPECT_FALSE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
    (void)test::wait_glyphs_arrived(client());
    const std::string english = "To value: \u201c12abc\u201d is not a number.";
    const std::string shown =
        i18n::translate_with_args(language, "Notice|To value: \u201c{value}\u201d is not a number.", {{"value", "12abc"}});
    ASSERT_NE(shown, english);
    ASSERT_NE(shown.find("12abc"), std::string::npos);
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_TRUE(shows_text(texts, shown)) << texts_listed(texts);
    EXPECT_FALSE(shows_text(texts, english)) << texts_listed(texts);
    (void)test::save_screenshot(client(), "person-pass", std::string("goal-seek-not-a-number-") + code + ".png");
    call("ui.message.dismiss");
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
}

// The longest description of a language still fits the window at 200 %:
// the argument tip breaks it into lines instead of running off the side.
TEST_F(ProgramPersonPass, TheArgumentTipOfTheLongestDescriptionFitsTheWindowAt200Percent) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":800})");
  execute("view.interfaceScale", R"({"percent":200})");
  execute("app.language.set", R"({"language":"de"})");
  (void)test::wait_glyphs_arrived(client());
  const auto rows = i18n::function_words(i18n::Language::de);
  ASSERT_FALSE(rows.empty());
  const i18n::FunctionWords longest = *std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.description.size() < b.description.size();
  });
  ASSERT_GT(longest.description.size(), 120u);
  const std::string name(formula::localize_function_name(formula::FormulaLanguage::German, longest.name));
  execute("selection.set", R"({"range":"A2"})");
  call("ui.edit.begin", std::string(R"({"text":"=)") + (name.empty() ? std::string(longest.name) : name) + R"(("})");
  JsonValue box;
  for (int waited = 0; waited < test::kProgramWaitMs && !box.is_array(); waited += 20) {
    const JsonValue report = settled();
    const JsonValue* tip = report.find("argumentTip");
    const JsonValue* popup = report.find("formulaPopup");
    if (tip != nullptr && tip->is_object() && popup != nullptr && popup->is_array()) box = *popup;
  }
  ASSERT_TRUE(box.is_array()) << "no argument tip for " << longest.name;
  const double x = box.items()[0].as_number().as_f64(), w = box.items()[2].as_number().as_f64();
  EXPECT_GE(x, 0.0);
  EXPECT_LE(x + w, 1280.0) << longest.name << ": the tip is " << w << " wide";
  (void)test::save_screenshot(client(), "person-pass", "argument-tip-longest-de-200.png");
  call("ui.edit.cancel");
}

// A list scrolled inside its window opens at its top again: Insert
// Function's list and the Comments pane's cards, each scrolled down by the
// wheel, stay where the wheel left them frame after frame while open, and
// show their first row where it first stood once closed and opened again.
TEST_F(ProgramPersonPass, AListScrolledInsideItsWindowOpensAtItsTopAgain) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":700})");
  for (int i = 1; i <= 30; ++i) {
    execute("review.newComment",
            R"({"cell":"A)" + std::to_string(i) + R"(","text":"Comment )" + std::to_string(i) + R"(","author":"Ana"})");
  }
  struct Case {
    const char* what;
    const char* first_row;  // the list's first row: a dialog's row caption, a pane's control
  };
  const Case cases[] = {{"insertFunction", "ABS"}, {"comments", "reply:A1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool dialog = std::string_view(c.what) == "insertFunction";
    const auto open = [&] {
      if (dialog) {
        call("ui.dialog", R"({"name":")" + std::string(c.what) + "\"}");
        ASSERT_EQ(dialog_name(), c.what);
      } else {
        execute("review.showComments", R"({"on":true})");
      }
      (void)test::wait_glyphs_arrived(client());
      for (int i = 0; i < 3; ++i) (void)settled();
    };
    const auto close = [&] {
      if (dialog) call("ui.dialog.cancel");
      else execute("review.showComments", R"({"on":false})");
      (void)settled();
    };
    // The first row's box as the last frame drew it; none when it is not drawn.
    const auto first_row = [&]() -> std::optional<test::CellBox> {
      if (dialog) return control(c.first_row);
      const JsonValue report = settled();
      for (const JsonValue& ctl : report.find("paneControls")->items()) {
        if (ctl.find("name")->as_string() != c.first_row) continue;
        const auto n = [&](std::string_view k) { return static_cast<float>(ctl.find(k)->as_number().as_f64()); };
        return test::CellBox{n("x"), n("y"), n("w"), n("h"), true};
      }
      return std::nullopt;
    };
    // Whether the first row stands higher than `top` or out of sight.
    const auto scrolled_past = [&](float top) {
      const std::optional<test::CellBox> b = first_row();
      return !b || b->y < top - 1.0f;
    };
    open();
    const std::optional<test::CellBox> start = first_row();
    ASSERT_TRUE(start.has_value()) << c.first_row << " is not drawn at the list's top";
    for (int notch = 0; notch < 6; ++notch) {
      JsonValue wheel = JsonValue::object();
      wheel.set("x", static_cast<double>(start->x + start->w / 2));
      wheel.set("y", static_cast<double>(start->y + start->h / 2));
      wheel.set("dy", -48.0);
      (void)client().call("ui.wheel", std::move(wheel));
      (void)settled();
    }
    ASSERT_TRUE(scrolled_past(start->y)) << "the wheel did not scroll the list";
    // While open the list stays where the wheel left it.
    for (int i = 0; i < 5; ++i) (void)settled();
    EXPECT_TRUE(scrolled_past(start->y)) << "the list went back to its top while open";
    (void)test::save_screenshot(client(), "person-pass", std::string("reopened-list-") + c.what + "-scrolled.png");
    close();
    open();
    const std::optional<test::CellBox> again = first_row();
    ASSERT_TRUE(again.has_value()) << "opened again, the list does not show " << c.first_row;
    EXPECT_NEAR(again->y, start->y, 1.0f) << "opened again, the list is not at its top";
    (void)test::save_screenshot(client(), "person-pass", std::string("reopened-list-") + c.what + "-again.png");
    close();
  }
}

// The Solver in German and Japanese from its model to its results: loading
// from cells that hold none says why, saving the model says where it went,
// saving again over it asks to replace it, loading it says so, and the
// Solver Results dialog names how the solve
// ended, the choice between the solution and the original values and the
// three reports, each in the language's own words and none cut. Restoring
// puts the original values back; keeping the solution with the Answer
// report leaves the solution in the cells.
TEST_F(ProgramPersonPass, TheSolversModelMessagesAndResultsSpeakTheLanguageWhole) {
  if (!started()) return;
  call("ui.resize", R"({"width":1600,"height":1000})");
  // Max 3x + 2y with x + y <= 4 and x <= 3: x = 3, y = 1.
  execute("cell.set", R"({"cell":"H3","input":"=3*H1+2*H2"})");
  execute("cell.set", R"({"cell":"H4","input":"=H1+H2"})");
  // The texts drawn on `screen` over the next frames.
  const auto drawings_on = [&](std::string_view screen) {
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::vector<JsonValue> out;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() == screen) out.push_back(t);
    }
    return out;
  };
  // Each key drawn on `screen` as the language's text, whole.
  const auto shown_whole = [&](i18n::Language language, std::string_view screen,
                               const std::vector<std::string_view>& keys) {
    const std::vector<JsonValue> drawings = drawings_on(screen);
    for (const std::string_view key : keys) {
      SCOPED_TRACE(std::string(key));
      const std::optional<Drawn> d = drawn_key(drawings, key);
      ASSERT_TRUE(d.has_value()) << "not drawn on " << screen;
      // A button's caption may be padded to the button's least width.
      std::string text = d->text;
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      EXPECT_EQ(text, i18n::translate(language, key));
      EXPECT_NE(text, key) << "left in English";
      EXPECT_LE(d->overrun, 1.0f) << "cut by its box";
    }
  };
  // The message box says the catalogue's `key` (its placeholders filled with
  // `args`) in the language, whole.
  const auto message_says = [&](i18n::Language language, std::string_view key,
                                const std::vector<std::pair<std::string, std::string>>& args) {
    const std::string shown = i18n::translate_with_args(language, key, args);
    EXPECT_NE(shown, i18n::translate_with_args(i18n::Language::en, key, args)) << "the table lacks " << key;
    const JsonValue r = settled();
    ASSERT_TRUE(r.find("message")->is_object()) << "no message box";
    // Its lines one after another, without the spaces where it wrapped.
    const auto spaceless = [](std::string t) {
      std::erase(t, ' ');
      return t;
    };
    std::string said;
    for (const JsonValue& t : drawings_on("Message box")) said += t.find("text")->as_string();
    EXPECT_NE(spaceless(said).find(spaceless(shown)), std::string::npos)
        << "the message box does not say " << shown << "; it says " << said;
    EXPECT_TRUE(cut_texts("Message box").empty());
  };
  const auto press = [&](i18n::Language language, std::string_view key) {
    const std::optional<test::CellBox> b = control_when_drawn(i18n::translate(language, key));
    ASSERT_TRUE(b.has_value()) << key << " is not drawn";
    click_centre(*b);
  };
  for (const char* code : {"de", "ja"}) {
    SCOPED_TRACE(code);
    const i18n::Language language = i18n::language_or_english(code);
    // Each language's model in cells of its own, clear of the other's block.
    const std::string at = std::string(code) == "de" ? "J1" : "J20";
    execute("app.language.set", std::string(R"({"language":")") + code + "\"}");
    execute("range.setValues", R"({"range":"H1:H2","values":[[0],[0]]})");
    execute("selection.set", R"({"range":"H3"})");
    call("ui.dialog", R"({"name":"solver"})");
    ASSERT_EQ(dialog_name(), "solver");
    call("ui.dialog.set", R"({"field":"objective","value":"H3"})");
    call("ui.dialog.set", R"({"field":"variables","value":"H1:H2"})");
    call("ui.dialog.set", R"({"field":"method","value":"simplex"})");
    call("ui.dialog.set", R"({"field":"constraints","value":["H4 <= 4","H1 <= 3"]})");
    call("ui.dialog.set", R"({"field":"saveAt","value":")" + at + "\"}");
    call("ui.dialog.set", R"({"field":"loadFrom","value":"A40"})");
    (void)test::wait_glyphs_arrived(client());
    (void)settled();

    // Loaded from cells that hold no model, it says why in the language.
    press(language, "Load Model");
    message_says(language,
                 "Notice|{cell} holds no formula before the model's options row, so {start} doesn't start a complete "
                 "model saved with Save Model.",
                 {{"cell", "A40"}, {"start", "A40"}});
    call("ui.message.dismiss");
    // So it does when the cells are a range with no options row at its end.
    call("ui.dialog.set", R"({"field":"loadFrom","value":"A40:A41"})");
    press(language, "Load Model");
    message_says(language,
                 "Notice|{range} doesn't end with the model's options row, so it isn't a complete model saved with "
                 "Save Model.",
                 {{"range", "A40:A41"}});
    call("ui.message.dismiss");
    call("ui.dialog.set", R"({"field":"loadFrom","value":")" + at + "\"}");

    press(language, "Save Model");
    message_says(language, "Notice|Model saved beginning at {cell}.", {{"cell", at}});
    (void)test::save_screenshot(client(), "person-pass", std::string("solver-saved-") + code + ".png");
    call("ui.message.dismiss");
    // Saved again over the same cells, it asks before replacing them.
    press(language, "Save Model");
    EXPECT_FALSE(settled().find("message")->is_object()) << "a message box instead of the question";
    shown_whole(language, "Dialog: solver",
                {"Replace saved model", "Cancel replace",
                 "Those cells contain data. Confirm Replace saved model to overwrite them."});
    EXPECT_TRUE(cut_texts("Dialog: solver").empty());
    (void)test::save_screenshot(client(), "person-pass", std::string("solver-replace-") + code + ".png");
    press(language, "Cancel replace");
    ASSERT_TRUE(control_when_drawn(i18n::translate(language, "Save Model")).has_value());

    press(language, "Load Model");
    message_says(language, "Saved model loaded into Solver Parameters.", {});
    call("ui.message.dismiss");

    press(language, "Solve");
    // The solve runs on a worker; each look settles a few frames.
    for (int looks = 0; looks < 100 && dialog_name() != "solverResults"; ++looks) (void)settled();
    ASSERT_EQ(dialog_name(), "solverResults");
    (void)test::wait_glyphs_arrived(client());
    shown_whole(language, "Dialog: solverResults",
                {"Solver found an optimal solution. All constraints are satisfied.", "Keep Solver Solution",
                 "Restore Original Values", "Reports:", "Answer", "Sensitivity", "Limits", "Cancel"});
    EXPECT_TRUE(cut_texts("Dialog: solverResults").empty());
    (void)test::save_screenshot(client(), "person-pass", std::string("solver-results-") + code + ".png");
    EXPECT_EQ(cell_text("H1"), "3");
    if (std::string(code) == "de") {
      press(language, "Restore Original Values");
      call("ui.dialog.confirm");
      ASSERT_EQ(dialog_name(), "");
      EXPECT_EQ(cell_text("H1"), "0");
      EXPECT_EQ(cell_text("H2"), "0");
    } else {
      press(language, "Answer");
      call("ui.dialog.confirm");
      ASSERT_EQ(dialog_name(), "");
      EXPECT_EQ(cell_text("H1"), "3");
      EXPECT_EQ(cell_text("H2"), "1");
    }
  }
}

// A workbook's own cell style with a long name of no space: in the Cell
// Styles gallery its button keeps within the gallery's width, a third of
// it, the name at the interface's size (never below 8 pixels at 100 %,
// scaled with the interface) and ending in an ellipsis there, whole in the
// button's tooltip; a short name shows whole.
TEST_F(ProgramPersonPass, ACustomCellStylesLongNameEndsInAnEllipsisWithinItsButtonAndShowsWholeInItsTooltip) {
  if (!started()) return;
  call("ui.resize", R"({"width":1440,"height":1800})");
  const std::string long_name = "QuarterlyRevenueForecastHighlightedTotalsForTheBoard";
  execute("home.newCellStyle", R"({"name":")" + long_name + "\"}");
  execute("home.newCellStyle", R"({"name":"Mine"})");
  for (const int percent : {100, 200}) {
    SCOPED_TRACE(percent);
    const double z = percent / 100.0;
    execute("view.interfaceScale", R"({"percent":)" + std::to_string(percent) + "}");
    call("ui.ribbon", R"({"tab":"Home"})");
    call("ui.ribbon", R"({"click":"picker:home.cellStyles"})");
    (void)test::wait_glyphs_arrived(client());
    (void)settled();
    // The gallery's controls by id: the custom buttons and the tiles.
    std::map<std::string, std::array<double, 4>> rects;
    const JsonValue report = settled();
    for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
      if (ctl.find("kind")->as_string() != "galleryTile") continue;
      const std::vector<JsonValue>& r = ctl.find("rect")->items();
      rects[ctl.find("action")->as_string()] = {r[0].as_number().as_f64(), r[1].as_number().as_f64(),
                                                r[2].as_number().as_f64(), r[3].as_number().as_f64()};
    }
    ASSERT_TRUE(rects.count("Normal") && rects.count("customStyle:" + long_name) && rects.count("customStyle:Mine"));
    const double left = rects["Normal"][0];
    const auto& button = rects["customStyle:" + long_name];
    EXPECT_GE(button[0], left - 0.5);
    EXPECT_LE(button[0] + button[2], left + 520 * z + 0.5) << "the button runs past the gallery";
    EXPECT_LE(button[2], (520 - 8) * z / 3 + 0.5) << "the button is wider than a third of the gallery";
    // What the buttons show.
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::optional<JsonValue> caption;
    bool mine = false;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      const std::string& text = t.find("text")->as_string();
      if (text == "Mine") mine = true;
      if (text.rfind("Quarterly", 0) == 0) caption = t;
    }
    EXPECT_TRUE(mine) << "the short name is not drawn whole";
    ASSERT_TRUE(caption.has_value()) << "the long name is not drawn";
    const std::string shown = caption->find("text")->as_string();
    EXPECT_NE(shown, long_name) << "drawn whole past its button";
    EXPECT_TRUE(shown.size() > 3 && shown.ends_with("\u2026")) << shown;
    EXPECT_TRUE(long_name.starts_with(shown.substr(0, shown.size() - 3))) << shown;
    EXPECT_GE(caption->find("pixels")->as_number().as_f64(), 8 * z - 0.05) << "the name is drawn tiny";
    if (const JsonValue* box = caption->find("box")) {
      const double bx = box->find("x")->as_number().as_f64(), bw = box->find("w")->as_number().as_f64();
      EXPECT_GE(bx, button[0] - 0.5);
      EXPECT_LE(bx + bw, button[0] + button[2] + 0.5) << "the name runs past its button";
    }
    // The pointer on the button: its tooltip names the style whole.
    JsonValue move = JsonValue::object();
    move.set("x", button[0] + button[2] / 2);
    move.set("y", button[1] + button[3] / 2);
    (void)client().call("ui.move", std::move(move));
    for (int i = 0; i < 3; ++i) (void)settled();
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), long_name), texts.end()) << "no tooltip names the style whole";
    (void)test::save_screenshot(client(), "person-pass", "cell-styles-long-custom-" + std::to_string(percent) + ".png");
    call("ui.key", R"({"key":"Escape"})");
    (void)settled();
  }
  execute("view.interfaceScale", R"({"percent":100})");
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// The local data query editor in German and in Japanese, a Trim step and a
// Filter step added by clicks in its lists: the operation list, the
// comparison and value-type lists, the step list's rows and the answers'
// sentences are the table's texts, none English and none cut by its box,
// while the steps keep their stored operations and the user's column names.
TEST_F(ProgramPersonPass, TheQueryEditorIsDrawnWhollyInTheInterfaceLanguage) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B3","values":[["Item","Amount"],["Rent",900],["Food",300]]})");
  call("ui.resize", R"({"width":1280,"height":800})");
  const std::vector<std::string_view> operations = {"Trim spaces",       "Select columns", "Rename column",
                                                    "Filter rows",       "Sort rows",      "Remove duplicates",
                                                    "Replace value",     "Remove blank rows"};
  const std::vector<std::string_view> comparisons = {"Equals",    "Does not equal", "Greater than",
                                                     "At least",  "Less than",      "At most"};
  const std::vector<std::string_view> value_types = {"Value type|Text", "Value type|Number", "Value type|Boolean",
                                                     "Value type|Empty"};
  struct Case {
    const char* code;
    const char* at;  // where the query's output goes
  };
  for (const Case c : {Case{"de", "J1"}, Case{"ja", "M1"}}) {
    SCOPED_TRACE(c.code);
    const i18n::Language language = i18n::language_or_english(c.code);
    const auto word = [&](std::string_view key) { return std::string(i18n::translate(language, key)); };
    const std::vector<std::string_view> held = i18n::translated_keys(language);
    // A text of the list as the table has it: held, drawn whole, and not the
    // English word (German writes a text's kind as English does).
    // A template's values fill the text both ways.
    const auto expect_drawn = [&](const std::vector<JsonValue>& drawings, std::string_view key, std::string_view what,
                                  const std::vector<std::pair<std::string, std::string>>& values = {}) {
      EXPECT_NE(std::find(held.begin(), held.end(), key), held.end()) << key << ": the table has no text for it";
      const std::optional<Drawn> d = drawn_key(drawings, key);
      ASSERT_TRUE(d.has_value()) << what << " does not draw " << key;
      EXPECT_EQ(d->text, i18n::translate_with_args(language, key, values)) << what;
      if (!(language == i18n::Language::de && key == "Value type|Text")) {
        EXPECT_NE(d->text, i18n::translate_with_args(i18n::Language::en, key, values))
            << what << " draws " << key << " in English";
      }
      EXPECT_LE(d->overrun, 1.0f) << what << ": " << d->text << " is cut by its box";
    };
    // What the dialog draws once it draws `key`, which a worker's answer may take a while to bring.
    const auto drawings_with = [&](std::string_view key) {
      std::vector<JsonValue> drawings;
      for (int i = 0; i < 100; ++i) {
        drawings = dialog_drawings("localQueries");
        if (drawn_key(drawings, key)) break;
      }
      return drawings;
    };
    execute("app.language.set", std::string(R"({"language":")") + c.code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    call("ui.dialog", std::string(R"({"name":"localQueries","range":"A1:B3","at":")") + c.at + "\"}");
    ASSERT_EQ(dialog_name(), "localQueries");
    call("ui.dialog.set", std::string(R"({"field":"name","value":"Query_)") + c.code + "\"}");
    call("ui.dialog.set", R"({"field":"columns","value":"Item"})");
    // The intro sentence and the first operation, chosen while none is.
    const std::optional<test::CellBox> add = control_when_drawn(word("Add step"));
    ASSERT_TRUE(add.has_value());
    const std::vector<JsonValue> opened = dialog_drawings("localQueries");
    expect_drawn(opened, "Clean and reshape workbook data without changing the source cells.", "the editor");
    click_centre(*add);
    // The operation list, opened from its box.
    const std::optional<test::CellBox> operation = control_when_drawn(word("Trim spaces"));
    ASSERT_TRUE(operation.has_value()) << "the operation box does not show " << word("Trim spaces");
    click_centre(*operation);
    const std::vector<JsonValue> listed = dialog_drawings("localQueries");
    for (std::string_view key : operations) expect_drawn(listed, key, "the operation list");
    (void)test::save_screenshot(client(), "person-pass", std::string("local-queries-operations-") + c.code + ".png");
    const std::optional<test::CellBox> filter = control(word("Filter rows"));
    ASSERT_TRUE(filter.has_value()) << "the list has no row " << word("Filter rows");
    click_centre(*filter);
    // The comparisons, then the value's kinds.
    const std::optional<test::CellBox> equals = control_when_drawn(word("Equals"));
    ASSERT_TRUE(equals.has_value()) << "the comparison box does not show " << word("Equals");
    click_centre(*equals);
    const std::vector<JsonValue> compared = dialog_drawings("localQueries");
    for (std::string_view key : comparisons) expect_drawn(compared, key, "the comparison list");
    const std::optional<test::CellBox> greater = control(word("Greater than"));
    ASSERT_TRUE(greater.has_value());
    click_centre(*greater);
    const std::optional<test::CellBox> text_kind = control_when_drawn(word("Value type|Text"));
    ASSERT_TRUE(text_kind.has_value()) << "the value type box does not show " << word("Value type|Text");
    click_centre(*text_kind);
    const std::vector<JsonValue> kinds = dialog_drawings("localQueries");
    for (std::string_view key : value_types) expect_drawn(kinds, key, "the value type list");
    for (std::string_view key : {"Column name", "Match value"}) expect_drawn(kinds, key, "the filter's rows");
    const std::optional<test::CellBox> number = control(word("Value type|Number"));
    ASSERT_TRUE(number.has_value());
    click_centre(*number);
    call("ui.dialog.set", R"({"field":"column","value":"Amount"})");
    call("ui.dialog.set", R"({"field":"matchValue","value":"300"})");
    // The filter's rows stand above the button now.
    const std::optional<test::CellBox> add_filter = control_when_drawn(word("Add step"));
    ASSERT_TRUE(add_filter.has_value());
    click_centre(*add_filter);
    // The step list: the operations in the language, the columns as typed.
    const std::vector<JsonValue> stepped = drawings_with("{step}. Filter rows {column}");
    expect_drawn(stepped, "{step}. Trim spaces {columns}", "the step list", {{"step", "1"}, {"columns", "Item"}});
    expect_drawn(stepped, "{step}. Filter rows {column}", "the step list", {{"step", "2"}, {"column", "Amount"}});
    // What Preview, Save query and Refresh saved answer.
    const std::optional<test::CellBox> preview = control(word("Preview"));
    ASSERT_TRUE(preview.has_value());
    click_centre(*preview);
    const std::string_view rows_key = "{totalRows} {totalRows|result row|result rows}; preview shows up to 100";
    const std::vector<JsonValue> previewed = drawings_with(rows_key);
    expect_drawn(previewed, rows_key, "the preview", {{"totalRows", "1"}});
    EXPECT_TRUE(drawn_text(previewed, "Rent").has_value()) << "the preview shows the user's cells as they are";
    EXPECT_FALSE(drawn_text(previewed, "Food").has_value()) << "the filter did not keep only Rent";
    (void)test::save_screenshot(client(), "person-pass", std::string("local-queries-preview-") + c.code + ".png");
    const std::optional<test::CellBox> save = control(word("Save query"));
    ASSERT_TRUE(save.has_value());
    click_centre(*save);
    expect_drawn(drawings_with("Query saved. Refresh it to load the output."),
                 "Query saved. Refresh it to load the output.", "Save query's answer");
    const std::optional<test::CellBox> refresh = control(word("Refresh saved"));
    ASSERT_TRUE(refresh.has_value());
    click_centre(*refresh);
    const std::vector<JsonValue> refreshed = drawings_with("Query output refreshed.");
    expect_drawn(refreshed, "Query output refreshed.", "Refresh saved's answer");
    // Nothing else the editor drew is left without its language's text.
    for (const std::vector<JsonValue>* drawings : {&opened, &listed, &compared, &kinds, &stepped, &previewed, &refreshed}) {
      for (const JsonValue& t : *drawings) {
        const JsonValue* key = t.find("key");
        if (key == nullptr || !key->is_string() || key->as_string().empty()) continue;
        EXPECT_NE(std::find(held.begin(), held.end(), key->as_string()), held.end())
            << "\u201c" << key->as_string() << "\u201d is drawn in English: the table has no text for it";
      }
    }
    // The stored steps are the editor's own, in no language.
    const JsonValue values = call("ui.dialog.set", R"({"field":"matchValue","value":"300"})");
    const JsonValue* steps = values.find("steps");
    ASSERT_TRUE(steps != nullptr && steps->is_array() && steps->items().size() == 2u)
        << core::json::to_string(values);
    EXPECT_EQ(core::json::to_string(*steps),
              R"([{"columns":["Item"],"op":"trim"},{"column":"Amount","comparison":"gt","op":"filter","value":300.0}])");
    EXPECT_EQ(cell_text(c.at), "Item") << "the output's header";
    call("ui.dialog.cancel");
    ASSERT_EQ(dialog_name(), "");
  }
  execute("app.language.set", R"({"language":"en"})");
}

}  // namespace
}  // namespace tabloom::gui
