// Dialog bodies in the real program under Xvfb: the start page, the Save
// Changes prompt, Insert Picture and the Macros dialog's list, nothing of
// them drawn outside their windows at 100% and 200% interface size, their
// buttons pressed as a person would, and the workbooks as they leave them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "dialog_fit.h"
#include "image_fixtures.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramDialogBodies : public test::ProgramFixture {
 protected:
  ProgramDialogBodies() : ProgramFixture("dialog-bodies-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  JsonValue run(std::string_view command, std::string_view params) {
    return call("engine.execute", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }
  // The open dialog once drawn: `ui.inspect` when its name is `kind`.
  JsonValue open(std::string_view kind, std::string_view params = "{}") {
    JsonValue p = core::json::parse(params).value();
    p.set("name", std::string(kind));
    (void)call("ui.dialog", core::json::to_string(p));
    return test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == kind; });
  }
  static std::string dialog_name(const JsonValue& report) {
    const JsonValue* d = report.find("dialog");
    return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
  }
  // The names of the dialog's buttons as assistive tools read them.
  static std::vector<std::string> buttons(const JsonValue& report) {
    std::vector<std::string> out;
    const std::string parent = "dialog:" + dialog_name(report);
    for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
      if (n.find("parent")->as_string() == parent && n.find("role")->as_string() == "button")
        out.push_back(n.find("name")->as_string());
    }
    return out;
  }
  void interface_scale(int percent) {
    (void)call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    test::wait_frames(client(), 3);
  }
  std::size_t documents() { return call("ui.inspect").find("documents")->items().size(); }
};

TEST_F(ProgramDialogBodies, TheStartPageFitsAndOpensASampleOrARecentWorkbook) {
  if (!started()) return;
  // A workbook saved and opened once is the recent one.
  const std::string saved = dir_.str("Ledger.json");
  run("file.saveAs", R"({"path":")" + saved + R"("})");
  (void)call("app.open", R"({"path":")" + saved + R"("})");
  for (const int percent : {200, 100}) {
    SCOPED_TRACE(percent);
    interface_scale(percent);
    const JsonValue report = open("start");
    ASSERT_EQ(dialog_name(report), "start");
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    const std::vector<std::string> shown = buttons(report);
    for (const char* b : {"Blank workbook", "Household Budget", "Quarterly Sales Dashboard", "Gradebook",
                          "Ledger.json", "Open\xE2\x80\xA6"}) {
      EXPECT_NE(std::find(shown.begin(), shown.end(), b), shown.end()) << b << " is not drawn";
    }
    (void)test::save_screenshot(client(), "dialog-gallery", "start-" + std::to_string(percent) + ".png");
    if (percent == 200) (void)call("ui.dialog.cancel");
  }
  const std::size_t before = documents();
  ASSERT_TRUE(test::press_dialog_control(client(), "Gradebook"));
  const JsonValue after = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r).empty(); });
  EXPECT_EQ(dialog_name(after), "");
  EXPECT_EQ(after.find("documents")->items().size(), before + 1);
  // A recent workbook's button opens that file.
  (void)open("start");
  ASSERT_TRUE(test::press_dialog_control(client(), "Ledger.json"));
  const JsonValue opened = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r).empty(); });
  const JsonValue& docs = *opened.find("documents");
  const std::size_t active = static_cast<std::size_t>(opened.find("activeDocument")->as_number().as_f64());
  ASSERT_LT(active, docs.items().size());
  EXPECT_EQ(docs.items()[active].find("title")->as_string(), "Ledger.json");
}

TEST_F(ProgramDialogBodies, SaveChangesDontSaveAndSaveCsvClose) {
  if (!started()) return;
  run("file.new", "{}");
  run("cell.set", R"({"cell":"A1","input":"unsaved"})");
  const std::size_t before = documents();
  run("file.close", "{}");
  JsonValue report = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == "saveChanges"; });
  ASSERT_EQ(dialog_name(report), "saveChanges");
  EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
  ASSERT_TRUE(test::press_dialog_control(client(), "Don't Save"));
  report = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r).empty(); });
  EXPECT_EQ(dialog_name(report), "");
  EXPECT_EQ(report.find("documents")->items().size(), before - 1);

  // A CSV file: the prompt says what CSV keeps, and its Save writes and closes.
  const std::string csv = dir_.str("book.csv");
  run("file.new", "{}");
  run("file.saveAs", R"({"path":")" + csv + R"("})");
  (void)test::inspect_until(client(), [](const JsonValue& r) { return !r.find("message")->is_null(); });
  (void)call("ui.message.dismiss");  // what a CSV file keeps
  run("cell.set", R"({"cell":"A1","input":"second"})");
  const std::size_t with_csv = documents();
  interface_scale(200);
  run("file.close", "{}");
  report = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == "saveChanges"; });
  EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
  (void)test::save_screenshot(client(), "dialog-gallery", "saveChanges-csv-200.png");
  ASSERT_TRUE(test::press_dialog_control(client(), "Save CSV/TSV and Close"));
  report = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r).empty(); });
  EXPECT_EQ(report.find("documents")->items().size(), with_csv - 1);
  std::ifstream in(csv);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.substr(0, 6), "second");
}

TEST_F(ProgramDialogBodies, InsertPictureTakesAPathAndADescriptionOnItsOwnSheet) {
  if (!started()) return;
  const std::vector<std::uint8_t> png = io::testing::make_png(8, 8, 90);
  const std::string path = dir_.str("logo.png");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  run("home.insertSheet", "{}");
  run("sheet.activate", R"({"sheet":0})");
  run("selection.set", R"({"range":"B2"})");
  (void)call("ui.drawnTexts", R"({"record":true})");
  JsonValue report = open("insertPicture", R"({"placement":"cell"})");
  ASSERT_EQ(dialog_name(report), "insertPicture");
  test::wait_frames(client(), 2);
  const std::vector<std::string> texts = test::drawn_text_list(call("ui.drawnTexts"));
  (void)call("ui.drawnTexts", R"({"record":false})");
  for (const char* t : {"Picture file path (PNG or JPEG):", "Description (optional):",
                        "Fits inside the selected cell and moves with its content."}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t << " is not drawn";
  }
  EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
  (void)call("ui.dialog.set", R"({"field":"path","value":")" + path + R"("})");
  (void)call("ui.dialog.set", R"({"field":"alt","value":"Logo"})");
  // Confirmed on another sheet: refused, the dialog stays.
  run("sheet.activate", R"({"sheet":1})");
  ASSERT_TRUE(test::press_dialog_control(client(), "   OK   "));
  report = test::inspect_until(client(), [](const JsonValue& r) { return !r.find("message")->is_null(); });
  ASSERT_FALSE(report.find("message")->is_null());
  EXPECT_EQ(report.find("message")->find("text")->as_string(),
            "Return to the original worksheet to insert this picture, or cancel and choose another cell.");
  EXPECT_EQ(dialog_name(report), "insertPicture");
  (void)call("ui.message.dismiss");
  // On its sheet it places the picture in B2 with its description.
  run("sheet.activate", R"({"sheet":0})");
  (void)test::save_screenshot(client(), "dialog-gallery", "insertPicture-cell.png");
  ASSERT_TRUE(test::press_dialog_control(client(), "   OK   "));
  report = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r).empty(); });
  EXPECT_EQ(dialog_name(report), "");
  const JsonValue cell = run("cell.get", R"({"cell":"B2"})");
  const JsonValue* picture = cell.find("picture");
  ASSERT_TRUE(picture != nullptr && picture->is_object()) << core::json::to_string(cell);
  EXPECT_EQ(picture->find("alt")->as_string(), "Logo");
}

TEST_F(ProgramDialogBodies, TheMacrosDialogListsTheScriptsWithTheirStepsAndDescriptions) {
  if (!started()) return;
  (void)call("ui.drawnTexts", R"({"record":true})");
  (void)open("macros");
  test::wait_frames(client(), 2);
  std::vector<std::string> texts = test::drawn_text_list(call("ui.drawnTexts"));
  for (const char* t : {"YXO scripts belong to YXO Sheets. Workbook-stored VBA is separate, is never run automatically, "
                        "and a supported parameterless procedure runs only through the limited runner after explicit "
                        "opt-in.",
                        "No YXO scripts are available."}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t << " is not drawn";
  }
  (void)call("ui.dialog.cancel");
  test::wait_frames(client(), 2);
  (void)call("ui.drawnTexts");  // what the first dialog drew
  run("automate.newScript", R"({"name":"Tidy","description":"Clears the totals","shortcut":"Ctrl+Shift+T",)"
                            R"("commands":[{"command":"cell.set","params":{"cell":"A1","input":"x"}},)"
                            R"({"command":"home.bold","params":{"range":"A1"}}]})");
  run("automate.newScript", R"({"name":"One","commands":[{"command":"cell.set","params":{"cell":"B1","input":"y"}}]})");
  interface_scale(200);
  const JsonValue report = open("macros");
  test::wait_frames(client(), 2);
  texts = test::drawn_text_list(call("ui.drawnTexts"));
  (void)call("ui.drawnTexts", R"({"record":false})");
  for (const char* t : {"Tidy", "\xE2\x80\x94 2 steps", "\xC2\xB7 CTRL+SHIFT+T", "Clears the totals", "One",
                        "\xE2\x80\x94 1 step"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t << " is not drawn";
  }
  EXPECT_EQ(std::find(texts.begin(), texts.end(), std::string("No YXO scripts are available.")), texts.end());
  EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
  (void)test::save_screenshot(client(), "dialog-gallery", "macros-list-200.png");
  // Nothing ran: the list only shows.
  EXPECT_EQ(run("cell.get", R"({"cell":"A1"})").find("input")->as_string(), "");
}

// The dialog is as tall as the program's window lets it grow, and its Close
// row shows whole inside it, under the body, with nothing to scroll to.
TEST_F(ProgramDialogBodies, TheMacrosDialogKeepsItsCloseButtonInView) {
  if (!started()) return;
  (void)open("macros");
  test::wait_frames(client(), 2);
  const JsonValue settled = test::inspect_until(client(), [](const JsonValue& r) { return dialog_name(r) == "macros"; });
  const JsonValue close = call("ui.button.rect", R"({"caption":"Close"})");
  const JsonValue* window = settled.find("dialog")->find("window");
  ASSERT_NE(window, nullptr);
  auto number = [](const JsonValue& v, const char* key) { return v.find(key)->as_number().as_f64(); };
  const double top = number(*window, "y"), bottom = top + number(*window, "height");
  EXPECT_GE(number(close, "y"), top);
  EXPECT_LE(number(close, "y") + number(close, "height"), bottom) << "Close runs out of the window's bottom";
  EXPECT_LE(bottom, settled.find("window")->items()[1].as_number().as_f64())
      << "the dialog runs out of the program's window";
}

}  // namespace
}  // namespace tabloom::gui
