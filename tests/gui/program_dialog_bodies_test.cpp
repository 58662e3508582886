// Dialog bodies in the real program under Xvfb: the start page, the Save
// Changes prompt, Insert Picture and the Macros dialog's list, nothing of
// them drawn outside their windows at 100% and 200% interface size, their
// buttons pressed as a person would, and the workbooks as they leave them.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Fixture for the dialog tests: every step goes through the control channel as JSON text, and what
// the window shows is read back from `ui.inspect` reports. `run` wraps an engine command in
// `call`, while `open` brings up a dialog and waits for it. The static helpers read a report
// already taken, so they see the state of that moment and not a later one.
class ProgramDialogBodies : public test::ProgramFixture {
 protected:
  ProgramDialogBodies() : ProgramFixture("dialog-bodies-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  // Both arguments are pasted into the request as they stand, so `params` must already be valid
  // JSON. For example, `cell.get` with `{"cell":"B2"}` becomes
  // `{"command":"cell.get","params":{"cell":"B2"}}`.
  JsonValue run(std::string_view command, std::string_view params) {
    return call("engine.execute", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }
  // The open dialog once drawn: `ui.inspect` when its name is `kind`.
  JsonValue open(std::string_view kind, std::string_view params = "{}") {
    // The dialog's name travels in the same object as its options: `insertPicture` with
    // `{"placement":"cell"}` is sent with both `placement` and `name`. Even without options
    // `params` has to parse as an object, hence the default `{}`.
    JsonValue p = core::json::parse(params).value();
    p.set("name", std::string(kind));
    (void)call("ui.dialog", core::json::to_string(p));
    // Callers check the name in the returned report again, or use what only that dialog can show,
    // instead of relying on the wait alone.
    return test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == kind; });
  }
  // Gives an empty string when no dialog is open, whether the report lacks the field or holds
  // something other than an object. The waits for a dialog to close rest on this.
  static std::string dialog_name(const JsonValue& report) {
    const JsonValue* d = report.find("dialog");
    return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
  }
  // The names of the dialog's buttons as assistive tools read them.
  static std::vector<std::string> buttons(const JsonValue& report) {
    std::vector<std::string> out;
    // A node belongs to the dialog when its parent is `dialog:` followed by the dialog's name, for
    // instance `dialog:start`. Nodes of the ribbon or the grid have other parents and are passed
    // over.
    const std::string parent = "dialog:" + dialog_name(report);
    for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
      if (n.find("parent")->as_string() == parent && n.find("role")->as_string() == "button")
        out.push_back(n.find("name")->as_string());
    }
    return out;
  }
  // Waits three frames after the change, so that rectangles and texts read next come from a layout
  // at the new size.
  void interface_scale(int percent) {
    (void)call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    test::wait_frames(client(), 3);
  }
  // Takes a fresh report on each call, so a count meant as a baseline must be stored before the
  // action it is compared with.
  std::size_t documents() { return call("ui.inspect").find("documents")->items().size(); }
};

TEST_F(ProgramDialogBodies, TheStartPageFitsAndOpensASampleOrARecentWorkbook) {
  if (!started()) return;
  // A workbook saved and opened once is the recent one.
  const std::string saved = dir_.str("Ledger.json");
  run("file.saveAs", R"({"path":")" + saved + R"("})");
  (void)call("app.open", R"({"path":")" + saved + R"("})");
  // The order matters: the pass at 200 closes the start page so that it can be opened anew, and
  // the pass at 100 comes last and leaves it open for the click on Gradebook below.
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
  // Counted while the start page is still open, before the sample is chosen; the sample must then
  // add exactly one document and replace none.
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
  // The active document is reported as an index into `documents`. The bound is asserted before the
  // index is used, since a value past the end would otherwise read outside the list.
  const std::size_t active = static_cast<std::size_t>(opened.find("activeDocument")->as_number().as_f64());
  ASSERT_LT(active, docs.items().size());
  EXPECT_EQ(docs.items()[active].find("title")->as_string(), "Ledger.json");
}

// Runs the prompt twice, first discarding a never saved workbook and then saving one already bound
// to a CSV file. In both cases the document count has to drop by exactly one.
TEST_F(ProgramDialogBodies, SaveChangesDontSaveAndSaveCsvClose) {
  if (!started()) return;
  run("file.new", "{}");
  // The edit gives the workbook an unsaved change, which is what makes `file.close` ask instead of
  // closing at once.
  run("cell.set", R"({"cell":"A1","input":"unsaved"})");
  // This count includes the new workbook, which stays open behind the prompt, so Don't Save must
  // bring it to `before - 1`.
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
  // Typed after the save, so the file on disk does not hold it yet. Finding `second` in the file
  // later proves that the prompt's button wrote it, not the earlier `file.saveAs`.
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
  // Read only after the dialog has gone and the document has left the list, when the save behind
  // the button is done.
  std::ifstream in(csv);
  std::string first;
  std::getline(in, first);
  // Only the first six characters, the length of `second`, are compared, so separators or a
  // carriage return after the first cell do not matter.
  EXPECT_EQ(first.substr(0, 6), "second");
}

// A file's name is never broken at its dot when the prompt's sentence wraps.
TEST_F(ProgramDialogBodies, TheSaveChangesPromptKeepsAFileNameWhole) {
  if (!started()) return;
  const std::string path = dir_.str("groceries.xlsx");
  run("file.new", "{}");
  run("file.saveAs", R"({"path":")" + path + R"("})");
  // An edit after the save makes the workbook differ from its file again, so that closing brings
  // up the prompt with the file's name in its sentence.
  run("cell.set", R"({"cell":"A1","input":"milk"})");
  interface_scale(200);
  run("file.close", "{}");
  const JsonValue report = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == "saveChanges"; });
  ASSERT_EQ(dialog_name(report), "saveChanges");
  EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
  (void)test::save_screenshot(client(), "dialog-gallery", "saveChanges-file-name-200.png");
  // Cancel ends the prompt without a choice between saving and discarding, and the interface size
  // is then put back to 100.
  ASSERT_TRUE(test::press_dialog_control(client(), "Cancel"));
  interface_scale(100);
}

TEST_F(ProgramDialogBodies, InsertPictureTakesAPathAndADescriptionOnItsOwnSheet) {
  if (!started()) return;
  const std::vector<std::uint8_t> png = io::testing::make_png(8, 8, 90);
  const std::string path = dir_.str("logo.png");
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file, so the program finds the whole picture when it reads the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // A second sheet is needed for the refusal further down. Sheet 0 is then activated explicitly,
  // so that B2 is selected on the sheet where the dialog opens.
  run("home.insertSheet", "{}");
  run("sheet.activate", R"({"sheet":0})");
  run("selection.set", R"({"range":"B2"})");
  (void)call("ui.drawnTexts", R"({"record":true})");
  // Recording of drawn texts was switched on just before this, so the labels of the dialog's first
  // frames are caught as well.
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
  // The refusal must keep the dialog open with its fields, because the second OK below sends the
  // same path and description without setting them again.
  EXPECT_EQ(dialog_name(report), "insertPicture");
  (void)call("ui.message.dismiss");
  // On its sheet it places the picture in B2 with its description.
  run("sheet.activate", R"({"sheet":0})");
  (void)test::save_screenshot(client(), "dialog-gallery", "insertPicture-cell.png");
  ASSERT_TRUE(test::press_dialog_control(client(), "   OK   "));
  report = test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r).empty(); });
  EXPECT_EQ(dialog_name(report), "");
  // Reads the cell back through the engine, so the check covers the workbook's content and not
  // just the closed dialog. `alt` must carry the text given in the description field.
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
  // Tidy has two commands and a shortcut, One has a single command and neither shortcut nor
  // description. Together they cover the plural `2 steps`, the singular `1 step` and the optional
  // parts of a row.
  run("automate.newScript", R"({"name":"Tidy","description":"Clears the totals","shortcut":"Ctrl+Shift+T",)"
                            R"("commands":[{"command":"cell.set","params":{"cell":"A1","input":"x"}},)"
                            R"({"command":"home.bold","params":{"range":"A1"}}]})");
  run("automate.newScript", R"({"name":"One","commands":[{"command":"cell.set","params":{"cell":"B1","input":"y"}}]})");
  interface_scale(200);
  const JsonValue report = open("macros");
  test::wait_frames(client(), 2);
  texts = test::drawn_text_list(call("ui.drawnTexts"));
  (void)call("ui.drawnTexts", R"({"record":false})");
  // Name, step count, shortcut and description are looked up as separate drawn texts, each matched
  // whole. The shortcut is given as `Ctrl+Shift+T` but drawn in capitals.
  for (const char* t : {"Tidy", "\xE2\x80\x94 2 steps", "\xC2\xB7 CTRL+SHIFT+T", "Clears the totals", "One",
                        "\xE2\x80\x94 1 step"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t << " is not drawn";
  }
  // The notice for an empty list was drawn by the first dialog, so this check depends on that
  // dialog's texts having been fetched before the scripts were made.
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
  // The window's rectangle comes from this report and the button's from a separate call, so frames
  // are let pass first; otherwise the two could describe different layouts.
  const JsonValue settled = test::inspect_until(client(), [](const JsonValue& r) { return dialog_name(r) == "macros"; });
  const JsonValue close = call("ui.button.rect", R"({"caption":"Close"})");
  const JsonValue* window = settled.find("dialog")->find("window");
  ASSERT_NE(window, nullptr);
  auto number = [](const JsonValue& v, const char* key) { return v.find(key)->as_number().as_f64(); };
  const double top = number(*window, "y"), bottom = top + number(*window, "height");
  EXPECT_GE(number(close, "y"), top);
  EXPECT_LE(number(close, "y") + number(close, "height"), bottom) << "Close runs out of the window's bottom";
  // The second entry of the program's `window` is its height, the limit for the dialog's bottom
  // edge.
  EXPECT_LE(bottom, settled.find("window")->items()[1].as_number().as_f64())
      << "the dialog runs out of the program's window";
}

// The accessibility node of the dialog's control `name` (a button, a row):
// its rectangle when this frame drew it, none when it is out of sight.
std::optional<std::array<double, 4>> dialog_node(const JsonValue& report, std::string_view name) {
  const std::string parent = "dialog:" + report.find("dialog")->find("name")->as_string();
  for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
    if (n.find("parent")->as_string() != parent || n.find("name")->as_string() != name) continue;
    const auto& r = n.find("rect")->items();
    return std::array<double, 4>{r[0].as_number().as_f64(), r[1].as_number().as_f64(), r[2].as_number().as_f64(),
                                 r[3].as_number().as_f64()};
  }
  return std::nullopt;
}

// In a window of 1280 by 800 at every interface size the Macros dialog's
// body is no wider than its window, and the wheel over its scroll bar brings
// every part of it into view: at its end the step list's rows and the step
// builder's last button are drawn inside the window, none of their texts
// past its box.
TEST_F(ProgramDialogBodies, AtEveryInterfaceSizeTheMacrosBodyScrollsToItsLastControlInASmallWindow) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1280,"height":800})");
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    interface_scale(percent);
    (void)open("macros");
    JsonValue p = JsonValue::object();
    p.set("field", "scriptEditor");
    // The step list is passed as a string that itself holds JSON. The second step carries a
    // breakpoint, which gives its row the text `Clear BP` that is searched for at the end.
    p.set("value", R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}},)"
                   R"({"breakpoint":true,"command":"cell.set","params":{"cell":"A2","input":"2"}}])");
    (void)call("ui.dialog.set", core::json::to_string(p));
    JsonValue report = settled();
    EXPECT_FALSE(report.find("dialog")->find("contentTooWide")->as_bool()) << "the body is wider than the window";
    const JsonValue* window = report.find("dialog")->find("window");
    ASSERT_NE(window, nullptr);
    const double left = window->find("x")->as_number().as_f64(), top = window->find("y")->as_number().as_f64();
    const double right = left + window->find("width")->as_number().as_f64();
    const double bottom = top + window->find("height")->as_number().as_f64();
    EXPECT_LE(right, 1280.0);
    // The wheel over the body's scroll bar at its right edge.
    (void)call("ui.drawnTexts", R"({"record":true})");
    report = settled();
    // Starts with what was drawn before any scrolling and grows after each notch. Rows that have
    // left the view by the end are thus still checked for overrun.
    std::vector<JsonValue> texts = call("ui.drawnTexts").find("texts")->items();
    for (int notches = 0; notches < 40; ++notches) {
      const JsonValue* scroll = report.find("dialog")->find("bodyScroll");
      ASSERT_NE(scroll, nullptr);
      // Half a unit of slack absorbs rounding in the scroll position. A body that needs no
      // scrolling has reached its end at once, and the limit of 40 notches keeps a body that does
      // not move from looping forever.
      if (scroll->find("y")->as_number().as_f64() >= scroll->find("max")->as_number().as_f64() - 0.5) break;
      const auto& body = scroll->find("rect")->items();
      // The pointer is placed 5 units in from the right edge, scaled with the interface: 5 at 100,
      // 7.5 at 150 and 10 at 200. This keeps it over the scroll bar as the bar grows.
      const double bx = body[0].as_number().as_f64() + body[2].as_number().as_f64() - 5.0 * percent / 100;
      const double by = body[1].as_number().as_f64() + body[3].as_number().as_f64() / 2;
      (void)call("ui.wheel", R"({"x":)" + std::to_string(bx) + R"(,"y":)" + std::to_string(by) + R"(,"dy":-48})");
      report = settled();
      const JsonValue drawn = call("ui.drawnTexts");
      for (const JsonValue& t : drawn.find("texts")->items()) texts.push_back(t);
    }
    (void)call("ui.drawnTexts", R"({"record":false})");
    const JsonValue* scroll = report.find("dialog")->find("bodyScroll");
    EXPECT_GE(scroll->find("y")->as_number().as_f64(), scroll->find("max")->as_number().as_f64() - 0.5)
        << "the wheel did not bring the body's end into view";
    for (const char* control : {"Remove", "Save script", "Add step", "Close"}) {
      // A control out of sight has no node, so finding one already shows that it was drawn; the
      // four comparisons then require its whole rectangle to lie within the dialog's window.
      const std::optional<std::array<double, 4>> r = dialog_node(report, control);
      ASSERT_TRUE(r.has_value()) << control << " is not drawn at the body's end";
      EXPECT_GE((*r)[0], left - 0.5) << control;
      EXPECT_GE((*r)[1], top - 0.5) << control;
      EXPECT_LE((*r)[0] + (*r)[2], right + 0.5) << control;
      EXPECT_LE((*r)[1] + (*r)[3], bottom + 0.5) << control;
    }
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    bool step_rows = false;
    for (const JsonValue& t : texts) {
      const std::string& text = t.find("text")->as_string();
      // One sighting in any of the collected frames is enough, since the step rows may be scrolled
      // away when the body reaches its end.
      step_rows = step_rows || text == "Clear BP";
      const JsonValue* overrun = t.find("overrun");
      // A text without an `overrun` entry passes, and one unit is tolerated when there is an
      // entry.
      EXPECT_TRUE(overrun == nullptr || overrun->as_number().as_f64() <= 1.0) << "\u201c" << text << "\u201d runs past its box";
    }
    EXPECT_TRUE(step_rows) << "the step list was never drawn";
    (void)test::save_screenshot(client(), "dialog-gallery", "macros-end-" + std::to_string(percent) + ".png");
    (void)call("ui.dialog.cancel");
  }
  interface_scale(100);
}

}  // namespace
}  // namespace tabloom::gui
