// Behaviours a person notices, in the real program under Xvfb: keytips that
// open galleries, Paste's context menu, each picture's own description, the
// Print page's word on a missing printer, the Rules Manager's top-10
// sentence and the Insert Function list's columns. Screenshots go to
// left-open/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// A default-made box has found false, so a search can return an empty one to say that nothing
// matched. Only left_open_box below sets found, which is how a missing control differs from one
// drawn at 0, 0 with no size.
struct LeftOpenBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool found = false;
};

// Reads the report's rectangle as an array in the order x, y, width, height. The size is not
// checked here, so the caller must pass an array of at least four numbers.
LeftOpenBox left_open_box(const JsonValue& rect) {
  const auto& r = rect.items();
  return LeftOpenBox{r[0].as_number().as_f64(), r[1].as_number().as_f64(), r[2].as_number().as_f64(), r[3].as_number().as_f64(),
             true};
}

// Every test on this fixture returns first when started() is false, before it touches client().
// The helpers rely on that and do not check for a running program themselves.
class ProgramLeftOpen : public test::ProgramFixture {
 protected:
  ProgramLeftOpen() : ProgramFixture("left-open-") {}

  // The params are JSON text and are passed on as written, so the caller does the quoting and
  // escaping.
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  // Polls the inspection report until ready accepts it. Tests that go on to use a control's
  // position take it from the returned report and assert that it is there, so a wait that did not
  // reach its state shows up as a failed check and not as a stray click.
  JsonValue until(const std::function<bool(const JsonValue&)>& ready) { return test::inspect_until(client(), ready); }
  // The key's name is pasted between quotes without escaping, so it must hold no quote or
  // backslash; the names used here are plain ones such as AltLeft or N.
  void key(std::string_view k) { call("ui.key", std::string(R"({"key":")") + std::string(k) + "\"}"); }
  void click(double x, double y, std::string_view button = "left") {
    call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"button":")" +
                         std::string(button) + "\"}");
  }
  // Clicks the middle: a box at 10, 20 that is 40 wide and 30 high is clicked at 30, 35. The found
  // flag is not looked at, and an empty box would click at 0, 0, so callers assert found
  // beforehand.
  void click(const LeftOpenBox& b) { click(b.x + b.w / 2, b.y + b.h / 2); }
  void shot(const std::string& name) { (void)test::save_screenshot(client(), "left-open", name); }

  // Returns the first control with this action in report order. An action can occur twice while a
  // menu is open, as a button and as an entry, so a caller that needs the second one has to walk
  // the list itself. A report without ribbon or controls gives an unfound box, which lets the
  // function be used as a wait condition.
  static LeftOpenBox ribbon_control(const JsonValue& report, std::string_view action) {
    const JsonValue* ribbon = report.find("ribbon");
    const JsonValue* controls = ribbon != nullptr ? ribbon->find("controls") : nullptr;
    if (controls == nullptr || !controls->is_array()) return {};
    for (const JsonValue& c : controls->items()) {
      const JsonValue* a = c.find("action");
      if (a != nullptr && a->is_string() && a->as_string() == action) return left_open_box(*c.find("rect"));
    }
    return {};
  }
  // An empty result stands for no open menu and also for a report without a ribbon. The tests wait
  // for it to become empty to know that a pick has closed the menu.
  static std::string open_menu(const JsonValue& report) {
    const JsonValue* ribbon = report.find("ribbon");
    const JsonValue* menu = ribbon != nullptr ? ribbon->find("openMenu") : nullptr;
    return menu != nullptr && menu->is_string() ? menu->as_string() : std::string();
  }
  // Joins the newest entry's command and its serialised params with a space, as in insert.symbol
  // {"char":"€"}. Expected texts must therefore match the serialiser's spacing and key order
  // exactly. An empty journal gives an empty string.
  std::string last_journal() {
    const JsonValue j = call("engine.journal");
    if (!j.is_array() || j.items().empty()) return {};
    const JsonValue& e = j.items().back();
    return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
  }
};

// Alt N U opens the Symbol gallery and Alt N N S the Icons gallery, where a
// pick inserts the symbol or the icon; neither key sequence runs a command
// without its choice.
TEST_F(ProgramLeftOpen, KeytipsOpenTheSymbolAndIconGalleries) {
  if (!started()) return;
  // The cell starts with text, so the last check of this test can tell that the symbol was added
  // behind it and did not replace it.
  call("engine.execute", R"({"command":"cell.set","params":{"cell":"B2","input":"Price"}})");
  call("engine.execute", R"({"command":"selection.set","params":{"range":"B2"}})");
  // The keys are pressed one by one in order. The item is the action name of the gallery entry to
  // click, and picked is the whole journal line that the click must leave behind.
  struct Case {
    std::vector<std::string_view> keys;
    std::string_view popup;
    std::string_view item;
    std::string_view picked;
    std::string_view screenshot;
  };
  const Case cases[] = {
      {{"AltLeft", "N", "U"}, "ribbon_gallery_symbols", "insert.symbol/€", R"(insert.symbol {"char":"€"})",
       "keytips-symbol-gallery.png"},
      {{"AltLeft", "N", "N", "S"}, "ribbon_gallery_icons", "insert.icons/check", R"(insert.icons {"name":"check"})",
       "keytips-icon-gallery.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popup);
    // Read anew for each gallery, because the second round begins with the symbol pick from the
    // first round as the newest entry.
    const std::string journal_before = last_journal();
    for (std::string_view k : c.keys) key(k);
    // Waits for the gallery's name and for the entry together: the menu has to be the right one,
    // and the entry needs a rectangle before it can be clicked.
    const JsonValue report = until([&](const JsonValue& r) {
      return open_menu(r) == c.popup && ribbon_control(r, c.item).found;
    });
    ASSERT_EQ(open_menu(report), c.popup) << core::json::to_string(*report.find("ribbon")->find("openMenu"));
    EXPECT_EQ(last_journal(), journal_before) << "the keys ran a command instead of opening the gallery";
    shot(std::string(c.screenshot));
    const LeftOpenBox item = ribbon_control(report, c.item);
    ASSERT_TRUE(item.found);
    click(item);
    (void)until([&](const JsonValue& r) { return open_menu(r).empty(); });
    EXPECT_EQ(last_journal(), c.picked);
  }
  // Read after both picks, so it also shows that inserting the icon left the cell's text alone.
  // The value is compared in serialised form, which is why the expected text carries its own
  // quotes.
  const JsonValue b2 = call("cell.get", R"({"cell":"B2"})");
  EXPECT_EQ(core::json::to_string(*b2.find("value")), "\"Price€\"");
}

// A secondary click on Paste opens its menu where the pointer is, and an
// entry of it pastes.
TEST_F(ProgramLeftOpen, RightClickOnPasteOpensItsMenuAtThePointer) {
  if (!started()) return;
  call("ui.ribbon", R"({"tab":"Home"})");
  // A formula is copied so that pasting values can be told from a plain paste: the target must
  // hold 3 and no formula.
  call("engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"=1+2"}})");
  call("engine.execute", R"({"command":"selection.set","params":{"range":"A1"}})");
  call("engine.execute", R"({"command":"edit.copy","params":{}})");
  call("engine.execute", R"({"command":"selection.set","params":{"range":"C3"}})");
  JsonValue report = until([&](const JsonValue& r) { return ribbon_control(r, "edit.paste").found; });
  const LeftOpenBox paste = ribbon_control(report, "edit.paste");
  ASSERT_TRUE(paste.found);
  // The pointer is put near the button's top edge so that a menu at the pointer and a menu below
  // the button lie well apart. With a button at y 40 and 66 high, the pointer is at 52 and the
  // lower edge at 106, far beyond the tolerance of 16 used below.
  const double px = paste.x + paste.w / 2, py = paste.y + 12;
  click(px, py, "right");
  // Waits for the values entry and not for edit.paste, since the button itself already carries
  // that action before any menu opens.
  report = until([&](const JsonValue& r) { return ribbon_control(r, "edit.pasteSpecial:values").found; });
  EXPECT_EQ(open_menu(report), "ribbon_menu_paste");
  const LeftOpenBox values = ribbon_control(report, "edit.pasteSpecial:values");
  ASSERT_TRUE(values.found) << "no Paste menu after a right-click on Paste";
  // The menu's first entry (Paste) starts at the pointer, not below the button.
  std::optional<LeftOpenBox> entry;
  // The button and the menu's first entry share the action edit.paste, so they are told apart by
  // position: whatever does not sit exactly at the button's corner is the entry. The exact
  // comparison needs the button to stay put between the two reports.
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
    if (c.find("action")->as_string() != "edit.paste") continue;
    const LeftOpenBox b = left_open_box(*c.find("rect"));
    if (b.x != paste.x || b.y != paste.y) entry = b;
  }
  ASSERT_TRUE(entry.has_value()) << "the menu has no Paste entry";
  EXPECT_NEAR(entry->x, px, 16);
  EXPECT_NEAR(entry->y, py, 16) << "the menu opened away from the pointer (below the button at " << paste.y + paste.h
                                << ")";
  shot("paste-context-menu.png");
  click(values);
  (void)until([&](const JsonValue& r) { return open_menu(r).empty(); });
  // Only the command's name is checked here; the checks on C3 below show that the values variant
  // was the one that ran.
  EXPECT_TRUE(last_journal().starts_with("edit.pasteSpecial")) << last_journal();
  const JsonValue c3 = call("cell.get", R"({"cell":"C3"})");
  ASSERT_TRUE(c3.find("value") != nullptr && c3.find("value")->is_number()) << core::json::to_string(c3);
  EXPECT_EQ(c3.find("value")->as_number().as_f64(), 3.0);
  // A formula that is absent and one that is null both count as a plain value.
  EXPECT_TRUE(c3.find("formula") == nullptr || c3.find("formula")->is_null()) << core::json::to_string(c3);
}


// File items of the Print page (id to label) as last drawn.
std::map<std::string, std::string> left_open_file_items(const JsonValue& report) {
  // A report without a file view or items gives an empty map, so a wait can call this before the
  // page is drawn. Where an id occurs twice, the later label wins.
  std::map<std::string, std::string> out;
  const JsonValue* view = report.find("fileView");
  const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
  if (items == nullptr || !items->is_array()) return out;
  for (const JsonValue& i : items->items()) out[i.find("id")->as_string()] = i.find("label")->as_string();
  return out;
}

// With the default empty params this only asks for the current settings; with a printer name it
// also chooses that printer. The command's result is unwrapped from the reply, and a reply without
// one is returned whole so that it can be printed in a failure message.
JsonValue left_open_print_settings(mcp::ControlClient& client, std::string_view params = "{}") {
  const JsonValue r = test::control_call(
      client, "engine.execute", std::string(R"({"command":"ui.printSettings","params":)") + std::string(params) + "}");
  return r.find("result") != nullptr ? *r.find("result") : r;
}

// With printers found and none chosen, the Print page says a printer is
// to be chosen (not ready), and once one is chosen it says nothing more.
TEST(ProgramLeftOpenPrint, ThePrintPageSaysAPrinterIsToBeChosen) {
  test::ScratchDir dir("left-open-print");
  // The variable is set through env, so it reaches the started program and not the test process.
  // The part before the first equals sign in its value, Office, is the name by which the printer
  // is chosen further down.
  test::StartedProgram started =
      test::start_program(dir, {}, {"env", "TABLOOM_PRINTER_URI=Office=ipp://127.0.0.1:9/ipp/print"});
  // The skip is checked before the client: a machine that cannot run the program skips the test,
  // while a program that started without a client fails with its log.
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"ui.backstage","params":{"page":"print"}})");
  JsonValue report = test::inspect_until(client, [](const JsonValue& r) {
    return left_open_file_items(r).count("hint:printMissing") > 0;
  });
  const JsonValue settings = left_open_print_settings(client);
  EXPECT_FALSE(settings.find("ready")->as_bool()) << core::json::to_string(settings);
  EXPECT_EQ(settings.find("printer")->as_string(), "");
  std::map<std::string, std::string> items = left_open_file_items(report);
  // This must stop the test when the hint is missing, because the subscript on the next line would
  // otherwise add an empty label to the map.
  ASSERT_TRUE(items.count("hint:printMissing")) << core::json::to_string(settings);
  EXPECT_EQ(items["hint:printMissing"], "Choose a printer to print.");
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  // Texts are recorded only while recording is on, so it is switched on first, then frames are
  // drawn, then the list is read. This checks what is painted, whereas the items above only show
  // what the page reports.
  test::wait_frames(client, 2);
  const std::vector<std::string> texts = test::drawn_text_list(test::control_call(client, "ui.drawnTexts"));
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Choose a printer to print."), texts.end());
  (void)test::save_screenshot(client, "left-open", "print-page-no-printer.png");

  (void)left_open_print_settings(client, R"({"printer":"Office"})");
  // The hint goes away with a later drawing of the page, not with the reply to the command, so its
  // absence is polled for.
  report = test::inspect_until(client, [](const JsonValue& r) {
    return left_open_file_items(r).count("hint:printMissing") == 0;
  });
  EXPECT_EQ(left_open_file_items(report).count("hint:printMissing"), 0u);
  EXPECT_TRUE(left_open_print_settings(client).find("ready")->as_bool());
  test::control_call(client, "app.quit");
  (void)started.program->wait_exit(10000);
}

// With no printer at all (a print scheduler that is not there), the Print
// page says that none was found and what to do instead, and its Print
// tile sends nothing.
TEST(ProgramLeftOpenPrint, ThePrintPageSaysWhenThereIsNoPrinterAtAll) {
  test::ScratchDir dir("left-open-no-printer");
  // The printer variable is removed in case the tester's own environment sets it. The scheduler
  // address points at a socket name in the scratch directory that this test does not create, so
  // the machine's real printers stay out of the result.
  test::StartedProgram started =
      test::start_program(dir, {}, {"env", "-u", "TABLOOM_PRINTER_URI", "CUPS_SERVER=" + dir.str("no-scheduler.sock")});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"ui.backstage","params":{"page":"print"}})");
  constexpr std::string_view kNone = "No printers found. Configure a system printer or export a PDF.";
  std::vector<std::string> texts;
  // The message is looked for in what is drawn, so the usual wait on the report does not serve
  // here. Each round records two fresh frames and replaces the list; 250 rounds with a pause of 20
  // ms give at least 5 seconds before the check below fails.
  for (int i = 0; i < 250; ++i) {
    (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client, 2);
    texts = test::drawn_text_list(test::control_call(client, "ui.drawnTexts"));
    if (std::find(texts.begin(), texts.end(), kNone) != texts.end()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  EXPECT_NE(std::find(texts.begin(), texts.end(), kNone), texts.end()) << ::testing::PrintToString(texts);
  // The two hints exclude each other: asking for a choice makes no sense when there is nothing to
  // choose from.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Choose a printer to print."), texts.end());
  const JsonValue settings = left_open_print_settings(client);
  EXPECT_FALSE(settings.find("ready")->as_bool()) << core::json::to_string(settings);
  (void)test::save_screenshot(client, "left-open", "print-page-no-printers.png");
  // The Print tile is greyed: a click on it sends no job.
  const JsonValue report = test::control_call(client, "ui.inspect");
  std::optional<LeftOpenBox> tile;
  for (const JsonValue& i : report.find("fileView")->find("items")->items())
    if (i.find("id")->as_string() == "tile:print") tile = left_open_box(*i.find("rect"));
  ASSERT_TRUE(tile.has_value());
  // Counted only now, after the settings command above, so that nothing but the click can change
  // the number.
  const std::size_t journal = test::control_call(client, "engine.journal").items().size();
  test::control_call(client, "ui.click",
                     R"({"x":)" + std::to_string(tile->x + tile->w / 2) + R"(,"y":)" + std::to_string(tile->y + tile->h / 2) + "}");
  // Nothing is expected to change, so there is no state to wait for; a few frames give the click
  // time to take effect if it were going to.
  test::wait_frames(client, 3);
  EXPECT_EQ(test::control_call(client, "engine.journal").items().size(), journal);
  // The page must still be open, which shows that the click did not act as a finished print and
  // close it.
  EXPECT_EQ(test::control_call(client, "ui.inspect").find("backstage")->as_string(), "print");
  test::control_call(client, "app.quit");
  (void)started.program->wait_exit(10000);
}

// The Rules Manager shows a top-10 rule as a sentence, in the interface's
// language.
TEST_F(ProgramLeftOpen, TheRulesManagerSaysATopTenRuleAsASentence) {
  if (!started()) return;
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"B1:B4","values":[[4],[8],[15],[16]]}})");
  call("engine.execute",
       R"({"command":"home.conditionalFormat","params":{"range":"B1:B4","rule":{"type":"top10","rank":10}}})");
  // The second rule differs in each part of the sentence: bottom for top, percent for items, and 5
  // for 10. Rules are listed newest first, so this one is expected as number 1 and the first as
  // number 2.
  call("engine.execute", R"({"command":"home.conditionalFormat","params":{"range":"B1:B4",)"
                         R"("rule":{"type":"top10","rank":5,"bottom":true,"percent":true}}})");
  struct Case {
    const char* language;
    const char* screenshot;
  };
  // Outlives the loop so that the German round can be compared with the English one; English must
  // therefore come first in the list of cases.
  std::vector<std::string> english;
  for (const Case& c : {Case{"en", "rules-manager-top10.png"}, Case{"de", "rules-manager-top10-de.png"}}) {
    SCOPED_TRACE(c.language);
    // The language is set while the dialog is closed, and recording starts before it opens, so its
    // first drawing is already caught in the new language.
    call("engine.execute", std::string(R"({"command":"app.language.set","params":{"language":")") + c.language + "\"}}");
    (void)call("ui.drawnTexts", R"({"record":true})");
    call("ui.dialog", R"({"name":"manageRules"})");
    (void)until([](const JsonValue& r) {
      const JsonValue* d = r.find("dialog");
      return d != nullptr && d->is_object() && d->find("name")->as_string() == "manageRules";
    });
    test::wait_frames(client(), 2);
    const std::vector<std::string> texts = test::drawn_text_list(call("ui.drawnTexts"));
    (void)call("ui.drawnTexts", R"({"record":false})");
    shot(c.screenshot);
    std::vector<std::string> lines;
    // A rule's line is numbered and ends with its ranges ("applies to" is translated too).
    for (const std::string& t : texts) {
      // A line such as "2. Top 10 items  applies to B1:B4" passes by its number and its last five
      // characters, neither of which depends on the language. The size test comes first because
      // the subtraction is unsigned and would wrap for a text shorter than the range.
      const bool numbered = t.rfind("1. ", 0) == 0 || t.rfind("2. ", 0) == 0;
      if (numbered && t.size() > 5 && t.compare(t.size() - 5, 5, "B1:B4") == 0) lines.push_back(t);
    }
    ASSERT_EQ(lines.size(), 2u) << "no rule lines drawn";
    for (const std::string& line : lines) {
      // Neither the rule's internal type name nor a raw flag value may show through in the
      // sentence.
      EXPECT_EQ(line.find("Top10"), std::string::npos) << line;
      EXPECT_EQ(line.find("false"), std::string::npos) << line;
    }
    if (std::string_view(c.language) == "en") {
      english = lines;
      EXPECT_NE(std::find(lines.begin(), lines.end(), "1. Bottom 5 %  applies to B1:B4"), lines.end());
      EXPECT_NE(std::find(lines.begin(), lines.end(), "2. Top 10 items  applies to B1:B4"), lines.end());
    } else {
      EXPECT_NE(lines, english) << "the sentences went through the translation";
    }
    // The dialog has to be gone before the next round, or the wait there would be met at once by
    // the old dialog in the previous language.
    call("ui.dialog.cancel");
    (void)until([](const JsonValue& r) { return !r.find("dialog")->is_object(); });
  }
}

// Insert Function lists each function's category in a column of its own:
// every row's category starts at the same x, right of the names.
TEST_F(ProgramLeftOpen, InsertFunctionDrawsTheCategoryInAColumnOfItsOwn) {
  if (!started()) return;
  call("ui.dialog", R"({"name":"insertFunction"})");
  struct Node {
    std::string role, name;
    LeftOpenBox box;
  };
  std::vector<Node> nodes;
  // Refills the shared nodes list from one report, keeping only direct children of the dialog. It
  // clears the list first, since the wait below calls it once for each report it looks at.
  auto dialog_nodes = [&](const JsonValue& r) {
    nodes.clear();
    const JsonValue* access = r.find("accessibility");
    const JsonValue* list = access != nullptr ? access->find("nodes") : nullptr;
    if (list == nullptr || !list->is_array()) return;
    for (const JsonValue& n : list->items()) {
      if (n.find("parent")->as_string() != "dialog:insertFunction") continue;
      nodes.push_back({n.find("role")->as_string(), n.find("name")->as_string(), left_open_box(*n.find("rect"))});
    }
  };
  const JsonValue report = until([&](const JsonValue& r) {
    dialog_nodes(r);
    return std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.role == "listItem"; }) >= 5;
  });
  // Filled once more from the returned report, so that the nodes measured below belong to the same
  // report that the failure message prints.
  dialog_nodes(report);
  shot("insert-function-columns.png");
  // The rows (the function's name only) and the texts drawn on them.
  std::vector<LeftOpenBox> rows;
  std::vector<std::string> names;
  for (const Node& n : nodes) {
    if (n.role == "listItem") {
      rows.push_back(n.box);
      names.push_back(n.name);
    }
  }
  ASSERT_GE(rows.size(), 3u) << core::json::to_string(*report.find("accessibility"));
  // A space would mean that the category had been joined to the function's name in the row's own
  // text.
  for (const std::string& name : names) EXPECT_EQ(name.find(' '), std::string::npos) << "a row's name is the function's";
  std::vector<double> category_x;
  for (const LeftOpenBox& row : rows) {
    for (const Node& n : nodes) {
      const double cy = n.box.y + n.box.h / 2;
      // A label counts as a row's category when it starts more than 40 to the right of the row's
      // left edge and its middle lies within the row's height. For a row at 100, 200 that is 20
      // high, a label at 260, 203 that is 14 high has its middle at 210 and counts; one starting
      // at 104 is the name and does not.
      if (n.role == "label" && n.box.x > row.x + 40 && cy > row.y && cy < row.y + row.h) category_x.push_back(n.box.x);
    }
  }
  ASSERT_GE(category_x.size(), rows.size()) << "each row draws its category";
  // The first category is the reference, and half a unit allows for rounding only, so categories
  // that merely follow names of different lengths would fail.
  for (const double x : category_x) EXPECT_NEAR(x, category_x.front(), 0.5) << "the categories form one column";
}

// The File view's pages, the print settings and the PivotTable Fields pane
// are sized in points: at 200 % each field, list and tile is twice as wide
// (and a box twice as high) as at 100 %, so it holds as much text.
TEST_F(ProgramLeftOpen, FileViewPagesAndThePivotPaneAreSizedInPoints) {
  if (!started()) return;
  call("engine.execute",
       R"({"command":"range.setValues","params":{"range":"A1:C5","values":[["Region","Fruit","Qty"],)"
       R"(["North","apple",3],["South","pear",12],["North","pear",5],["East","fig",7]]}})");
  // The table is placed at F2, so the cell F3 clicked by pane_sizes lies inside it and brings up
  // its fields pane.
  call("engine.execute", R"({"command":"insert.pivotTable","params":{"range":"A1:C5","destination":"Sheet1!F2",)"
                         R"("rows":["Region"],"values":["Qty"]}})");
  // The ids are the items whose sizes are compared, and all of them must be present before a page
  // is measured.
  struct Page {
    const char* page;
    std::vector<const char*> ids;
  };
  const std::vector<Page> pages = {
      {"print", {"combo:printer", "combo:printScope", "combo:printOrientation", "combo:printPaper", "field:fromPage",
                 "drag:copies", "tile:print"}},
      {"options", {"combo:theme", "combo:language", "combo:region"}},
      {"saveAs", {"combo:saveAsType", "tile:saveAs"}},
      {"open", {"tile:browse"}},
      {"export", {"export:pdf", "export:csv", "export:html"}},
  };
  using Sizes = std::map<std::string, std::pair<double, double>>;
  // Opens the page, waits for its listed items and returns the width and height of every item in
  // the view by id. It is run once at each scale, and reopening the page makes the second run
  // independent of what was shown last.
  auto file_view_sizes = [&](const Page& page) {
    call("engine.execute", std::string(R"({"command":"ui.backstage","params":{"page":")") + page.page + "\"}}");
    Sizes out;
    const JsonValue report = until([&](const JsonValue& r) {
      const JsonValue* view = r.find("fileView");
      const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
      if (items == nullptr || !items->is_array()) return false;
      std::size_t found = 0;
      for (const JsonValue& i : items->items())
        for (const char* id : page.ids) found += i.find("id")->as_string() == id ? 1 : 0;
      // The count must match exactly, so each listed id has to occur once: the print page is ready
      // at seven matches. This also keeps items of the page shown before from being measured by
      // mistake.
      return found == page.ids.size();
    });
    for (const JsonValue& i : report.find("fileView")->find("items")->items()) {
      const LeftOpenBox b = left_open_box(*i.find("rect"));
      out.emplace(i.find("id")->as_string(), std::pair{b.w, b.h});
    }
    return out;
  };
  // The File view is closed first, since the click on the cell has to reach the sheet. The click
  // selects the pivot table, and the wait for the Report Layout box shows that its pane is there
  // to be measured.
  auto pane_sizes = [&] {
    call("engine.execute", R"({"command":"ui.backstage","params":{"page":"close"}})");
    call("ui.cell.click", R"({"cell":"F3"})");
    Sizes out;
    const JsonValue report = until([](const JsonValue& r) {
      const JsonValue* controls = r.find("paneControls");
      if (controls == nullptr || !controls->is_array()) return false;
      for (const JsonValue& c : controls->items())
        if (c.find("name")->as_string() == "pivotFields.reportLayout") return true;
      return false;
    });
    for (const JsonValue& c : report.find("paneControls")->items()) {
      out.emplace(c.find("name")->as_string(), std::pair{c.find("w")->as_number().as_f64(), c.find("h")->as_number().as_f64()});
    }
    return out;
  };
  // Both lists follow the order of pages, so the same index means the same page in each.
  // Everything at 100 % must be measured before the scale command below.
  std::vector<Sizes> at100, at200;
  for (const Page& page : pages) at100.push_back(file_view_sizes(page));
  const Sizes pane100 = pane_sizes();
  call("command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  // Lets frames at the new scale be drawn first, so that the sizes read next do not come from the
  // old layout.
  test::wait_frames(client(), 3);
  for (const Page& page : pages) {
    at200.push_back(file_view_sizes(page));
    shot(std::string("file-view-") + page.page + "-200.png");
  }
  const Sizes pane200 = pane_sizes();
  shot("pivot-fields-pane-200.png");
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const char* id : pages[p].ids) {
      SCOPED_TRACE(std::string(pages[p].page) + " " + id);
      // Without this check the subscripts below would add missing ids with sizes of zero, and
      // twice zero equals zero, so an absent item would pass.
      ASSERT_TRUE(at100[p].count(id) && at200[p].count(id));
      if (std::string_view(pages[p].page) == "export") {
        // An Export row is twice as high, to hold its two lines, and as
        // wide as the page leaves, up to twice its width.
        EXPECT_NEAR(at200[p][id].second, 2 * at100[p][id].second, 2.0);
        // The width has to grow but may stop at the page's edge: a row 300 wide at 100 % passes at
        // anything above 300 up to 602.
        EXPECT_GT(at200[p][id].first, at100[p][id].first);
        EXPECT_LE(at200[p][id].first, 2 * at100[p][id].first + 2.0);
      } else {
        // Only the width is compared here. A field 180 wide must come out between 358 and 362,
        // which leaves room for rounding to whole pixels.
        EXPECT_NEAR(at200[p][id].first, 2 * at100[p][id].first, 2.0);
      }
    }
  }
  // The Report Layout box is twice as wide, the area boxes twice as high.
  ASSERT_TRUE(pane100.count("pivotFields.reportLayout") && pane200.count("pivotFields.reportLayout"));
  EXPECT_NEAR(pane200.at("pivotFields.reportLayout").first, 2 * pane100.at("pivotFields.reportLayout").first, 3.0);
  // Only the height is compared for the area boxes, as their width is not expected to double here.
  for (const char* name : {"pivotFields.area.rows", "pivotFields.area.values", "pivotFields.area.filters"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(pane100.count(name) && pane200.count(name));
    EXPECT_NEAR(pane200.at(name).second, 2 * pane100.at(name).second, 3.0);
  }
}

}  // namespace
}  // namespace tabloom::gui
