// The real program under Xvfb, driven over its control channel through
// every screen built so far while it records each text it draws: every
// interface text must be a key of the translation catalogue, every other
// text must say why it is shown as it is (cell contents, names, numbers,
// file names ...). The catalogue's keys that no screen draws yet are
// listed for the screens still to come. Then the language is switched and
// the next frame draws the same screens in German and in Japanese.
//
// A screen that fails here draws an interface text the catalogue lacks:
// draw the catalogue's text for it (src/gui/i18n/catalogue/keys_*.txt),
// or, when it is never translated, draw it with ui::as_is(text, why)
// (src/gui/shell/internal/ui_text.h). Screens are named by
// i18n::TextScreen where they are drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/state/internal/file_view_state.h"
#include "gui/views/internal/view_registry.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "kept_results_workbook.h"
#include "language_sweeps.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::control_call;

// Interface texts the built screens draw that no table of the catalogue
// holds: these show in English in every language until their screens draw
// a catalogue text instead. A text
// drawn here and not listed fails the test; a listed text that no screen
// draws any more fails it too, so the list only shrinks.
const std::set<std::string, std::less<>> kInterfaceTextsWithoutKey = {};

// The captions of Format Cells' tabs.
const std::set<std::string, std::less<>> kFormatCellsTabCaptions = {
    "Format Cells|Number", "Alignment", "Format Cells|Font", "Border", "Format Cells|Fill", "Protection"};

// The screens that show the notices the engine and the window compose:
// each must be found in the catalogue, as a key or by a notice template.
const std::set<std::string, std::less<>> kNoticeScreens = {"Notice bar", "Status bar", "Toast", "Message box"};

// One text as the program reported it.
struct Seen {
  std::string screen, text, key, as_is;
  double overrun = 0;  // pixels past the box it was drawn in
};

std::vector<Seen> take_texts(mcp::ControlClient& client) {
  std::vector<Seen> seen;
  const JsonValue r = control_call(client, "ui.drawnTexts");
  const JsonValue* texts = r.find("texts");
  if (texts == nullptr || !texts->is_array()) return seen;
  for (const JsonValue& t : texts->items()) {
    const JsonValue* key = t.find("key");
    const JsonValue* as_is = t.find("asIs");
    const JsonValue* overrun = t.find("overrun");
    seen.push_back(Seen{t.find("screen")->as_string(), t.find("text")->as_string(),
                        key != nullptr && key->is_string() ? key->as_string() : std::string(),
                        as_is != nullptr && as_is->is_string() ? as_is->as_string() : std::string(),
                        overrun != nullptr && overrun->is_number() ? overrun->as_number().as_f64() : 0.0});
  }
  return seen;
}

// Waits until the injected input is taken and two more frames are drawn:
// what the input opened is drawn by then.
void two_frames(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 2);
}

// The program on a workbook whose open leaves a notice, recording texts.
class ProgramTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string book = test::write_kept_results_workbook(dir_);
    started_ = test::start_program(dir_, {book});
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    const JsonValue report = test::inspect_when_drawn(client());
    ASSERT_TRUE(report.find("grid") != nullptr && report.find("grid")->is_array()) << started_.program->log();
    control_call(client(), "ui.drawnTexts", R"({"record":true})");
  }
  void TearDown() override {
    if (!started_.client || HasFatalFailure()) return;
    control_call(client(), "app.quit");
    EXPECT_EQ(started_.program->wait_exit(10000), std::optional<int>(0)) << started_.program->log();
  }
  mcp::ControlClient& client() { return *started_.client; }
  std::string log() const { return started_.program->log(); }

  // Runs a step, lets two frames draw it and keeps what they drew, each
  // text marked with the step's number in step_of_.
  void step(const std::function<void()>& act) {
    act();
    two_frames(client());
    for (Seen& s : take_texts(client())) {
      seen_.push_back(std::move(s));
      step_of_.push_back(steps_);
    }
    ++steps_;
  }
  // A right click at the point, its menu drawn, then Escape.
  void right_click(double x, double y) {
    step([&] {
      call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"button":"right"})");
    });
    step([&] { call("ui.key", R"({"key":"Escape"})"); });
  }
  void call(std::string_view method, std::string_view params = "{}") { control_call(client(), method, params); }
  // Two steps in the open Macros dialog's script editor, the second with a
  // breakpoint: the rows' buttons have long words in some languages.
  void two_script_steps() {
    JsonValue p = JsonValue::object();
    p.set("field", "scriptEditor");
    p.set("value", R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}},)"
                   R"({"breakpoint":true,"command":"cell.set","params":{"cell":"A2","input":"2"}}])");
    call("ui.dialog.set", core::json::to_string(p));
  }

  // The open dialog's own scrolling body (the Macros dialog's) wheeled
  // down over its scroll bar a notch at a time to its end, each notch a
  // step: what lies below its visible part is drawn and checked too.
  void scroll_dialog_body_to_end() {
    for (int notch = 0; notch < 40; ++notch) {
      const JsonValue report = control_call(client(), "ui.inspect");
      const JsonValue* dialog = report.find("dialog");
      const JsonValue* scroll = dialog != nullptr && dialog->is_object() ? dialog->find("bodyScroll") : nullptr;
      if (scroll == nullptr || scroll->find("y")->as_number().as_f64() >= scroll->find("max")->as_number().as_f64() - 0.5)
        return;
      const auto& body = scroll->find("rect")->items();
      const double x = body[0].as_number().as_f64() + body[2].as_number().as_f64() - 4;
      const double y = body[1].as_number().as_f64() + body[3].as_number().as_f64() / 2;
      step([&] { call("ui.wheel", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"dy":-48})"); });
    }
    ADD_FAILURE() << "the dialog's body never reached its end";
  }

  std::vector<Seen> seen_;
  std::vector<int> step_of_;
  int steps_ = 0;

 private:
  test::ScratchDir dir_{std::string("program-texts-") + test::scratch_name_of_test()};
  test::StartedProgram started_;
};

// What the texts seen say: each text's fault is recorded once (a text
// drawn without saying what it is, an interface text no table of the
// catalogue holds); the catalogue keys drawn, the listed texts drawn
// without a key and the screens that drew texts are returned.
struct TextsChecked {
  std::set<std::string, std::less<>> keys, listed;
  std::map<std::string, int> screens;
};

TextsChecked check_seen(const std::vector<Seen>& seen) {
  TextsChecked out;
  std::set<std::pair<std::string, std::string>> told;  // each fault once
  for (const Seen& s : seen) {
    ++out.screens[s.screen];
    if (!told.emplace(s.screen, s.key.empty() ? s.text : s.key).second) continue;
    if (s.as_is == "message" && kNoticeScreens.contains(s.screen)) {
      ADD_FAILURE() << "The screen \u201c" << s.screen << "\u201d shows the notice \u201c" << s.text
                    << "\u201d in English in every language: give the catalogue a key for it, or a notice "
                       "template \u201cNotice|\u2026{count}\u2026\u201d for a notice with parts filled in "
                       "(src/gui/i18n/message_text.h).";
      continue;
    }
    if (!s.as_is.empty()) continue;
    if (s.key.empty()) {
      ADD_FAILURE() << "The screen \u201c" << s.screen << "\u201d drew \u201c" << s.text
                    << "\u201d without saying what it is: draw it with ui::tr(...) or ui::as_is(...).";
      continue;
    }
    if (i18n::is_catalogue_key(s.key)) {
      out.keys.insert(s.key);
    } else if (kInterfaceTextsWithoutKey.contains(s.key)) {
      out.listed.insert(s.key);
    } else {
      ADD_FAILURE() << "The screen \u201c" << s.screen << "\u201d draws the interface text \u201c" << s.key
                    << "\u201d, which no table of the catalogue holds. Draw the catalogue's text for it "
                       "(src/gui/i18n/catalogue/keys_common.txt, keys_extended.txt), or, when it is never "
                       "translated (cell contents, names, numbers, file names), draw it with "
                       "ui::as_is(text, ui::AsIs::...) from src/gui/shell/internal/ui_text.h.";
    }
  }
  return out;
}

// For people to read: every text the running test saw, by screen, and the
// catalogue keys it drew, in folders of the build folder with a file per
// test; then the keys that no test of this file has drawn so far, for the
// screens still to come.
void keep_drawn_texts(const std::vector<Seen>& seen, const std::set<std::string, std::less<>>& keys) {
  const std::filesystem::path root(YXO_BINARY_DIR);
  const std::string name = test::scratch_name_of_test() + ".txt";
  std::filesystem::create_directories(root / "i18n-drawn-texts");
  std::filesystem::create_directories(root / "i18n-drawn-keys");
  std::ofstream drawn(root / "i18n-drawn-texts" / name);
  std::set<std::tuple<std::string, std::string, std::string>> lines;
  for (const Seen& s : seen) lines.emplace(s.screen, s.as_is.empty() ? "key" : s.as_is, s.text);
  for (const auto& [screen, why, text] : lines) drawn << screen << "\t" << why << "\t" << text << "\n";
  const auto one_line = [](std::string_view key) {
    std::string line(key);
    for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2)) {
      line.replace(at, 1, "\\n");
    }
    return line;
  };
  {
    std::ofstream own(root / "i18n-drawn-keys" / name);
    for (const std::string& key : keys) own << one_line(key) << "\n";
  }
  std::set<std::string, std::less<>> drawn_by_any;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(root / "i18n-drawn-keys")) {
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) drawn_by_any.insert(line);
  }
  const std::vector<std::string_view>& all = i18n::catalogue_keys();
  std::vector<std::string> waiting;
  for (std::string_view key : all) {
    if (!drawn_by_any.contains(one_line(key))) waiting.push_back(one_line(key));
  }
  const std::filesystem::path list = root / "i18n-keys-not-drawn.txt";
  std::ofstream out(list);
  out << "# The catalogue's keys that no built screen draws yet (" << waiting.size() << " of " << all.size()
      << "), a line break written \\n.\n";
  for (const std::string& key : waiting) out << key << "\n";
  std::cout << "[ texts    ] " << keys.size() << " catalogue keys drawn here, " << waiting.size() << " of " << all.size()
            << " not drawn by any test of this file so far (listed in " << list.string() << ")\n";
}

// The comment, text box, chart, watch and PivotTable whose panes and menus
// have something to show.
void add_objects(const std::function<void(std::string_view, std::string_view)>& call) {
  call("review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
  call("insert.textBox", R"({"at":"F2","width":160,"height":60,"text":"Note to self"})");
  call("insert.chart", R"({"range":"A1:B3","at":"H2"})");
  call("formulas.watchWindow", R"({"add":"Sheet1!B2"})");
  call("insert.pivotTable", R"({"range":"A1:B3","destination":"Sheet1!D8","rows":["Fruit"],"values":["Qty"]})");
}

// The screens outside the registry's dialogs and panes; those are drawn by
// the tests of ProgramTextsOfViews below.
TEST_F(ProgramTexts, EveryDrawnInterfaceTextIsACatalogueKey) {
  // The window as it opens: the grid with the workbook, the notice bar
  // and the message box with the open's note, the status bar; the notice's
  // close button under the pointer shows its tooltip.
  step([] {});
  step([&] { call("ui.message.dismiss"); });
  const JsonValue opened = control_call(client(), "ui.inspect");
  const double width = opened.find("window")->items()[0].as_number().as_f64();
  // Above the sheet area: the formula bar (30 high), above it the notice bar (30).
  const double sheet_top = opened.find("sheetArea")->items()[1].as_number().as_f64();
  const auto& arrow = opened.find("formulaBarRow")->find("nameBoxArrow")->items();
  const std::string name_box_arrow =
      R"({"x":)" + std::to_string(arrow[0].as_number().as_f64() + arrow[2].as_number().as_f64() / 2) + R"(,"y":)" +
      std::to_string(arrow[1].as_number().as_f64() + arrow[3].as_number().as_f64() / 2) + "}";
  step([&] { call("ui.move", R"({"x":)" + std::to_string(width - 30) + R"(,"y":)" + std::to_string(sheet_top - 45) + "}"); });
  // The name box's list with no names, then with one.
  step([&] { call("ui.click", name_box_arrow); });
  step([&] { call("ui.key", R"({"key":"Escape"})"); });
  call("formulas.defineName", R"({"name":"Prices","refersTo":"=Sheet1!$B$2:$B$3"})");
  step([&] { call("ui.click", name_box_arrow); });
  step([&] { call("ui.key", R"({"key":"Escape"})"); });
  // The status bar's modes: typing, editing, pointing; the completion
  // list, the argument hint and the AutoComplete suggestion.
  step([&] { call("ui.cell.click", R"({"cell":"D2"})"); });
  step([&] { call("ui.text", R"({"text":"Ap"})"); });
  step([&] { call("ui.key", R"({"key":"F2"})"); });
  step([&] { call("ui.key", R"({"key":"Escape"})"); });
  step([&] { call("ui.edit.begin", R"({"text":"=SU"})"); });
  step([&] { call("ui.edit.text", R"({"text":"=SUM("})"); });
  step([&] { call("ui.key", R"({"key":"Down"})"); });
  step([&] { call("ui.edit.cancel"); });
  // A formula that cannot be stored: the message box.
  step([&] { call("ui.edit.begin", R"({"text":"=1+"})"); });
  step([&] { call("ui.key", R"({"key":"Enter"})"); });
  step([&] {
    call("ui.message.dismiss");
    call("ui.edit.cancel");
  });
  // Quitting with that draft: the invalid-draft prompt.
  step([&] { call("ui.edit.begin", R"({"text":"=1+"})"); });
  step([&] { call("app.quit"); });
  step([&] {
    call("ui.draftClose.resolve", R"({"choice":"edit"})");
    call("ui.edit.cancel");
  });
  // Objects and panes with something to show.
  add_objects([&](std::string_view method, std::string_view params) { call(method, params); });
  // The text box's editor, opened by a double click inside the box.
  if (const std::optional<test::CellBox> f2 = test::cell_box(client(), "F2")) {
    const std::string inside = R"({"x":)" + std::to_string(f2->x + 30) + R"(,"y":)" + std::to_string(f2->y + 20);
    step([&] { call("ui.click", inside + R"(,"count":2})"); });
    step([&] { call("ui.text", R"({"text":"!"})"); });
    step([&] { call("ui.key", R"({"key":"Escape"})"); });
  } else {
    ADD_FAILURE() << "F2 has no rectangle";
  }
  // Format Cells' other tabs, each with texts of its own.
  for (const char* tab : {"Alignment", "Font", "Border", "Fill", "Protection"}) {
    step([&] { call("ui.dialog", R"({"name":"formatCells","tab":")" + std::string(tab) + R"("})"); });
    step([&] { call("ui.dialog.cancel"); });
  }
  // The PivotTable Fields pane beside the PivotTable.
  step([&] { call("ui.cell.click", R"({"cell":"D9"})"); });
  step([&] { call("ui.cell.click", R"({"cell":"A1"})"); });

  // The check, with the screen that drew each text.
  const TextsChecked checked = check_seen(seen_);
  for (const std::string& listed : kInterfaceTextsWithoutKey) {
    EXPECT_TRUE(checked.listed.contains(listed))
        << "\u201c" << listed << "\u201d is listed as drawn without a key, but no screen drew it: take it off the list.";
  }
  // The screens this drive reached, each with texts of its own.
  for (const char* screen : {"Grid", "Status bar", "Notice bar", "Name box", "Name box list", "Formula bar",
                             "Cell editor", "Formula completion", "Message box", "Dialog: invalidDraftClose",
                             "Text box", "Pane: pivotFields"}) {
    EXPECT_GT(checked.screens.count(screen), 0u) << "no text drawn on the screen \u201c" << screen << "\u201d";
  }
  for (const char* key : {"Ready", "Enter", "Edit", "Point", "No names defined", "OK", "Cancel", "Dismiss"}) {
    EXPECT_TRUE(checked.keys.contains(key)) << key;
  }
  keep_drawn_texts(seen_, checked.keys);
}

using Image = io::testing::DecodedImage;

Image shot(mcp::ControlClient& client, const std::filesystem::path& keep) {
  const JsonValue r = control_call(client, "ui.screenshot");
  const std::optional<std::string> png = io::decode_base64(r.find("base64")->as_string());
  if (png) std::ofstream(keep, std::ios::binary | std::ios::trunc) << *png;
  std::optional<Image> image = png ? io::testing::decode_png_rgba(std::span<const std::uint8_t>(
                                         reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
                                   : std::nullopt;
  return image.value_or(Image{});
}

// Every language with a table, in a window of 1440 by 900 at the interface
// sizes of 100% and of 200%: every ribbon tab, the contextual ones too,
// every drop-down of every tab, the grid's cell, column and row menus, the
// AutoFilter menu and the validation list, the sheet tab's menu with its
// Tab Color and Unhide submenus, the Name Box's list and every dialog and
// pane of the registry, on a sheet with data, a table, a list, comments
// and a chart. Each language's texts are checked at once for what a person
// would notice:
// - an interface text the language's table lacks, so it shows in English
//   (a translation equal to its key, such as "OK", is held as such, and
//   the catalogue's build allows only the listed ones; names, numbers,
//   symbols and cell contents are drawn as they are and not checked);
// - a text drawn as its English key where the table has another text;
// - a text drawn past the box it is drawn in, where it is cut;
// - two commands of one menu, dialog, pane or drop-down shown with one text.
// Format Cells is left to its own tests. What is opened is split into
// parts of a program each.
// A drop-down's entry that names a thing rather than a command: a
// language in its own name, a zoom figure or a paper size ("110%", "A4").
bool names_or_numbers(std::string_view key) {
  for (int i = 0; i < 12; ++i) {
    if (key == i18n::display_name(static_cast<i18n::Language>(i))) return true;
  }
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    if (key[i] >= 'a' && key[i] <= 'z' && key[i + 1] >= 'a' && key[i + 1] <= 'z') return false;
  }
  return true;
}

constexpr int kLanguageParts = 2;

// A thing the sweep opens: its name, for the failures and the pictures, and
// the steps that open, draw and close it.
struct Opened {
  std::string name;
  std::function<void()> steps;
};

class ProgramTextsInEveryLanguage : public ProgramTexts, public ::testing::WithParamInterface<test::LanguagePart> {
 protected:
  // The rectangle of the sheet tab's menu row whose English label is `label`.
  // A slow frame may not have drawn the menu yet: it is waited for.
  std::optional<std::array<double, 4>> tab_menu_row(std::string_view label) {
    const auto row_of = [label](const JsonValue& report) -> std::optional<std::array<double, 4>> {
      const JsonValue* menu = test::report_member(report, {"bottom", "menu"});
      if (menu == nullptr || !menu->is_array()) return std::nullopt;
      for (const JsonValue& row : menu->items()) {
        const JsonValue* shown = row.find("label");
        if (shown == nullptr || !shown->is_string() || shown->as_string() != label) continue;
        const std::optional<std::vector<float>> r = test::report_numbers(row.find("rect"), 4);
        if (r) return std::array<double, 4>{(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
      }
      return std::nullopt;
    };
    return row_of(test::inspect_until(client(), [&](const JsonValue& r) { return row_of(r).has_value(); }));
  }
  void click(double x, double y) {
    call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
  }
  // A right click on the first sheet tab.
  void open_tab_menu() {
    const JsonValue report = control_call(client(), "ui.inspect");
    const JsonValue* tabs = test::report_member(report, {"bottom", "tabs"});
    const std::optional<std::vector<float>> rect =
        tabs != nullptr && tabs->is_array() && !tabs->items().empty() ? test::report_numbers(tabs->items()[0].find("rect"), 4)
                                                                      : std::nullopt;
    if (!rect) {
      ADD_FAILURE() << "the report shows no sheet tab to open the menu of";
      return;
    }
    call("ui.click", R"({"x":)" + std::to_string((*rect)[0] + (*rect)[2] / 2) + R"(,"y":)" +
                         std::to_string((*rect)[1] + (*rect)[3] / 2) + R"(,"button":"right"})");
  }
  // What a contextual tab needs shown: the active cell in the table, the
  // chart selected, a header being edited.
  void show_context_of(std::string_view tab) {
    if (tab == "Table Design") call("selection.set", R"({"range":"E2"})");
    if (tab == "Chart Design") call("command", R"({"command":"insert.chart","params":{"range":"A1:B3","at":"K14"}})");
    if (tab == "Header & Footer") {
      call("ui.ribbon", R"({"tab":"Insert"})");
      call("ui.ribbon", R"({"click":"insert.headerFooter"})");
    }
    two_frames(client());
  }
  void leave_context_of(std::string_view tab) {
    if (tab == "Header & Footer") {
      call("ui.key", R"({"key":"Escape"})");
      call("command", R"({"command":"view.normal","params":{}})");
    }
    // A click on a cell takes the selection from the chart.
    if (tab == "Chart Design") call("ui.cell.click", R"({"cell":"A1"})");
    two_frames(client());
  }
  // Everything the sweep opens, from the registries: the ribbon's tabs and
  // drop-downs, the grid's and the sheet tab's menus, the Name Box's list,
  // and the views.
  std::vector<Opened> everything(const std::function<std::filesystem::path(const std::string&)>& picture);

  std::set<int> drop_down_steps_;  // the steps that open a ribbon drop-down
};

std::vector<Opened> ProgramTextsInEveryLanguage::everything(
    const std::function<std::filesystem::path(const std::string&)>& picture) {
  std::vector<Opened> out;
  // The panes with nothing to show: their empty-state sentences.
  out.push_back({"the panes", [this] {
                   for (const ViewRow& row : view_registry()) {
                     if (row.kind == ViewKind::Pane)
                       step([&] { call("ui.dialog", R"({"name":")" + std::string(row.id) + R"("})"); });
                   }
                   // The comments pane takes the last one's place, and closes with the comments.
                   call("command", R"({"command":"review.showComments","params":{"on":true}})");
                   two_frames(client());
                   call("command", R"({"command":"review.showComments","params":{"on":false}})");
                   two_frames(client());
                 }});
  // The cell's, the column header's and the row header's menus.
  out.push_back({"the grid's menus", [this, picture] {
                   const std::optional<test::CellBox> a1 = test::cell_box(client(), "A1");
                   ASSERT_TRUE(a1.has_value());
                   right_click(a1->x + 10, a1->y + a1->h / 2);
                   step([&] {
                     call("ui.click", R"({"x":)" + std::to_string(a1->x + 10) + R"(,"y":)" +
                                          std::to_string(a1->y - 8) + R"(,"button":"right"})");
                   });
                   (void)shot(client(), picture("column-menu"));
                   step([&] { call("ui.key", R"({"key":"Escape"})"); });
                   right_click(a1->x - 8, a1->y + a1->h / 2);
                 }});
  // The table's AutoFilter menu, from its header's button.
  out.push_back({"the AutoFilter menu", [this, picture] {
                   call("selection.set", R"({"range":"A1"})");
                   const std::optional<test::CellBox> e1 = test::cell_box(client(), "E1");
                   ASSERT_TRUE(e1.has_value());
                   // The menu's texts are taken once a slow frame has drawn it.
                   const auto filter_menu_open = [](const JsonValue& r) {
                     const JsonValue* kind = test::report_member(r, {"popup", "open", "kind"});
                     return kind != nullptr && kind->is_string() && kind->as_string() == "filterMenu";
                   };
                   JsonValue report;
                   step([&] {
                     click(e1->x + e1->w - 8, e1->y + e1->h / 2);
                     report = test::inspect_until(client(), filter_menu_open);
                   });
                   EXPECT_TRUE(filter_menu_open(report)) << "the AutoFilter menu did not open";
                   (void)shot(client(), picture("filter-menu"));
                   step([&] { call("ui.key", R"({"key":"Escape"})"); });
                 }});
  // The list of a cell with a list rule, from the button beside it.
  out.push_back({"the validation list", [this] {
                   call("selection.set", R"({"range":"C2"})");
                   two_frames(client());
                   const JsonValue report = control_call(client(), "ui.inspect");
                   const JsonValue* button = test::report_member(report, {"popup", "listButton"});
                   const auto number = [button](std::string_view key) {
                     const JsonValue* n = button != nullptr && button->is_object() ? button->find(key) : nullptr;
                     return n != nullptr && n->is_number() ? std::optional<double>(n->as_number().as_f64()) : std::nullopt;
                   };
                   ASSERT_TRUE(number("x") && number("y") && number("w") && number("h")) << "C2 shows no list button";
                   const double x = *number("x") + *number("w") / 2;
                   const double y = *number("y") + *number("h") / 2;
                   step([&] { click(x, y); });
                   step([&] { call("ui.key", R"({"key":"Escape"})"); });
                   call("selection.set", R"({"range":"A1"})");
                 }});
  // The sheet tab's menu and its two submenus.
  out.push_back({"the sheet tab's menu", [this, picture] {
                   step([&] {
                     open_tab_menu();
                     (void)test::inspect_until(client(), [](const JsonValue& r) {
                       return test::report_member(r, {"bottom", "menuFrame"}) != nullptr;
                     });
                   });
                   (void)shot(client(), picture("sheet-tab-menu"));
                   for (const char* submenu : {"Tab Color", "Unhide\u2026"}) {
                     const std::optional<std::array<double, 4>> row = tab_menu_row(submenu);
                     ASSERT_TRUE(row.has_value()) << "the sheet tab's menu has no row " << submenu;
                     step([&] { click((*row)[0] + (*row)[2] / 2, (*row)[1] + (*row)[3] / 2); });
                   }
                   step([&] { call("ui.key", R"({"key":"Escape"})"); });
                 }});
  // The Name Box's list of names.
  out.push_back({"the Name Box's list", [this] {
                   const JsonValue report = control_call(client(), "ui.inspect");
                   const std::optional<std::vector<float>> arrow =
                       test::report_numbers(test::report_member(report, {"formulaBarRow", "nameBoxArrow"}), 4);
                   ASSERT_TRUE(arrow.has_value()) << "the report shows no Name Box arrow";
                   step([&] { click((*arrow)[0] + (*arrow)[2] / 2, (*arrow)[1] + (*arrow)[3] / 2); });
                   step([&] { call("ui.key", R"({"key":"Escape"})"); });
                 }});
  // Every tab of the ribbon, fixed and contextual, then each of its
  // drop-downs opened and closed.
  for (const std::string& tab : test::ribbon_tab_names()) {
    std::vector<std::string> menus;
    for (const RibbonRow& row : all_ribbon_rows()) {
      if (row.tab == tab && row.action.starts_with("picker:")) menus.emplace_back(row.action);
    }
    // A tab with many drop-downs is opened by several of them.
    const std::size_t pieces = std::max<std::size_t>(1, menus.size() / 8);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const std::vector<std::string> these = test::sweep_part(menus, static_cast<int>(piece), static_cast<int>(pieces));
      out.push_back({"the ribbon tab " + tab, [this, tab, these, piece, picture] {
                       show_context_of(tab);
                       step([&] { call("ui.ribbon", R"({"tab":")" + tab + R"("})"); });
                       if (piece == 0) (void)shot(client(), picture("ribbon-" + tab));
                       for (const std::string& action : these) {
                         drop_down_steps_.insert(steps_);
                         const std::size_t before = seen_.size();
                         step([&] { call("ui.ribbon", R"({"click":")" + action + R"("})"); });
                         if (action == "picker:data.validation") (void)shot(client(), picture("validation-menu"));
                         // A picture of each drop-down that cuts a text, for people to look at.
                         if (std::any_of(seen_.begin() + static_cast<std::ptrdiff_t>(before), seen_.end(),
                                         [](const Seen& s) { return !s.key.empty() && s.overrun > 1.0; }))
                           (void)shot(client(), picture("cut-" + action.substr(7)));
                         step([&] { call("ui.key", R"({"key":"Escape"})"); });
                       }
                       leave_context_of(tab);
                       call("ui.ribbon", R"({"tab":"Home"})");
                     }});
    }
  }
  // Every page of the File view.
  for (std::size_t i = 0; i < kBackstagePageCount; ++i) {
    const std::string page(page_key(static_cast<BackstagePage>(i)));
    out.push_back({"the File view's page " + page, [this, page, picture] {
                     step([&] { call("command", R"({"command":"ui.backstage","params":{"page":")" + page + R"("}})"); });
                     step([] {});
                     (void)shot(client(), picture("file-" + page));
                     step([&] { call("ui.key", R"({"key":"Escape"})"); });
                   }});
  }
  // Format Cells a tab at a time, each tab a screen of its own.
  for (const char* tab : {"Number", "Alignment", "Font", "Border", "Fill", "Protection"}) {
    const std::string name(tab);
    out.push_back({"the Format Cells tab " + name, [this, name, picture] {
                     step([&] { call("ui.dialog", R"({"name":"formatCells","tab":")" + name + R"("})"); });
                     (void)shot(client(), picture("format-cells-" + name));
                     step([&] { call("ui.dialog.cancel"); });
                   }});
  }
  for (const ViewRow& row : view_registry()) {
    if (row.kind == ViewKind::Handoff || row.id == "formatCells") continue;
    const ViewRow* r = &row;
    out.push_back({"the view " + std::string(row.id), [this, r, picture] {
                     step([&] { call("ui.dialog", R"({"name":")" + std::string(r->id) + R"("})"); });
                     if (r->id == "macros") step([&] { two_script_steps(); });
                     if (r->id == "find" || r->id == "sort" || r->id == "macros" || r->id == "spelling" ||
                         r->id == "statistics")
                       (void)shot(client(), picture(std::string(r->id)));
                     step([&] {
                       if (r->kind == ViewKind::Dialog) call("ui.dialog.cancel");
                       call("ui.message.dismiss");
                     });
                   }});
  }
  return out;
}

TEST_P(ProgramTextsInEveryLanguage, EveryScreenIsDrawnInTheLanguageUncutAndUnambiguous) {
  const test::LanguagePart at = GetParam();
  const std::string code(i18n::code(at.language));
  const std::string percent = std::to_string(at.percent);
  if ((at.language == i18n::Language::ja || at.language == i18n::Language::zh || at.language == i18n::Language::ko) &&
      !east_asian_font(code)) {
    GTEST_SKIP() << "no font for " << code;
  }
  // Pictures of the screens people look at first, by language and size.
  std::filesystem::create_directories(std::filesystem::path(YXO_BINARY_DIR) / "sweep");
  const auto picture = [code, percent](const std::string& what) {
    return std::filesystem::path(YXO_BINARY_DIR) / "sweep" / (code + "-" + percent + "-" + what + ".png");
  };
  const std::vector<Opened> all = everything(picture);
  ASSERT_GT(all.size(), 100u);
  const std::vector<Opened> part = test::sweep_part(all, at.part, kLanguageParts);
  call("ui.resize", R"({"width":1440,"height":900})");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}");
  call("review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
  // A table with its AutoFilter buttons, a cell with a list rule, a name
  // for the Name Box's list and a hidden sheet for Unhide.
  call("engine.execute",
       R"({"command":"range.setValues","params":{"range":"E1:F3","values":[["Item","Count"],["a",1],["b",2]]}})");
  call("engine.execute", R"({"command":"insert.table","params":{"range":"E1:F3"}})");
  call("engine.execute",
       R"({"command":"data.validation","params":{"range":"C2","type":"list","formula1":"North,South"}})");
  call("formulas.defineName", R"({"name":"Prices","refersTo":"=Sheet1!$B$2:$B$3"})");
  call("engine.execute", R"({"command":"home.insertSheet","params":{}})");
  call("engine.execute", R"({"command":"sheet.hide","params":{"sheet":"Sheet2"}})");
  call("engine.execute", R"({"command":"sheet.activate","params":{"sheet":"Sheet1"}})");
  // A chart, selected as inserted, so that the Format Chart pane shows its
  // sections and the chart's tabs are in the ribbon. Inserted once Sheet1
  // is back: a frame that showed the new sheet in between, which holds no
  // such object, would take the selection from it, as timing had it.
  call("insert.chart", R"({"range":"A1:B3","at":"H2"})");
  {
    const JsonValue shown = control_call(client(), "ui.inspect");
    const JsonValue* chosen = shown.find("selectedChart");
    ASSERT_TRUE(chosen != nullptr && chosen->is_number()) << "the inserted chart is not selected";
  }
  call("selection.set", R"({"range":"A1:B3"})");
  call("edit.copy", R"({"range":"A1:B3"})");
  // A worker rasterises the language's East Asian glyphs while the window
  // goes on drawing its texts with the missing glyph, of another width than
  // theirs: the screens are looked at once the glyphs are in the atlas.
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
  // What was drawn before the language and the size took hold is not looked at.
  two_frames(client());
  (void)take_texts(client());
  seen_.clear();
  step_of_.clear();
  step([] {});
  std::vector<std::pair<int, std::string>> opened_at;  // the first step of each thing opened
  for (const Opened& o : part) {
    opened_at.emplace_back(steps_, o.name);
    o.steps();
    if (HasFatalFailure()) return;
  }
  const auto opened_by = [&](int step_index) {
    std::string name;
    for (const auto& [from, n] : opened_at) {
      if (from <= step_index) name = n;
    }
    return name;
  };
  ASSERT_EQ(step_of_.size(), seen_.size());
  const std::vector<std::string_view> translated = i18n::translated_keys(at.language);
  const std::set<std::string_view> held(translated.begin(), translated.end());
  std::set<std::tuple<std::string, std::string, std::string>> english, untranslated, cut;
  // Per step and screen, the keys each shown text stands for.
  std::map<std::tuple<int, std::string, std::string>, std::set<std::string>> keys_of_text;
  // The ribbon's own texts of each drop-down's step: its body, drawn under
  // the drop-down, which is not one of the drop-down's entries.
  std::map<int, std::set<std::pair<std::string, std::string>>> ribbon_body;
  std::map<std::string, int> screens;
  for (std::size_t i = 0; i < seen_.size(); ++i) {
    const Seen& s = seen_[i];
    const std::string where = opened_by(step_of_[i]);
    // A notice the catalogue cannot translate stays English in every language.
    if (s.as_is == "message" && kNoticeScreens.contains(s.screen)) english.emplace(where, s.screen, s.text);
    if (s.key.empty() || !s.as_is.empty()) continue;
    ++screens[s.screen];
    if (!held.contains(s.key) && !names_or_numbers(s.key)) english.emplace(where, s.screen, s.key);
    if (held.contains(s.key) && s.text == s.key && i18n::translate(at.language, s.key) != s.key)
      untranslated.emplace(where, s.screen, s.key);
    if (s.overrun > 1.0)
      cut.emplace(where, s.screen, s.text + " (" + std::to_string(static_cast<int>(s.overrun + 0.5)) + " px)");
    // The commands of menus, dialogs, panes and drop-downs; a two-line
    // label is drawn a line at a time.
    if (s.key.find('\n') != std::string::npos) continue;
    if (s.screen == "Ribbon") {
      // The ribbon's group captions name their buttons: only a drop-down's
      // entries are checked, the texts its step adds to the ribbon's body.
      if (!drop_down_steps_.contains(step_of_[i])) {
        ribbon_body[step_of_[i] + 1].emplace(s.text, s.key);
        continue;
      }
    }
    keys_of_text[{step_of_[i], s.screen, s.text}].insert(s.key);
  }
  for (const auto& [where, screen, key] : english) {
    ADD_FAILURE() << code << " " << percent << "%, " << where << ": \u201c" << screen << "\u201d draws \u201c" << key
                  << "\u201d in English: the table (src/gui/i18n/catalogue/" << code << ".txt) has no text for it.";
  }
  for (const auto& [where, screen, key] : untranslated) {
    ADD_FAILURE() << code << " " << percent << "%, " << where << ": \u201c" << screen << "\u201d draws \u201c" << key
                  << "\u201d as its English key although the table has \u201c" << i18n::translate(at.language, key)
                  << "\u201d for it.";
  }
  for (const auto& [where, screen, text] : cut) {
    ADD_FAILURE() << code << " " << percent << "%, " << where << ": \u201c" << screen << "\u201d cuts \u201c" << text
                  << "\u201d: it runs past its box.";
  }
  // The ribbon's group captions, which name their buttons in a drop-down
  // panel of collapsed groups as in the ribbon's body.
  std::set<std::string, std::less<>> group_captions;
  for (const std::string& tab : test::ribbon_tab_names()) {
    for (const RibbonGroup& g : ribbon_groups(tab)) group_captions.emplace(ribbon_group_key(g.name));
  }
  std::set<std::tuple<std::string, std::string, std::string, std::string>> doubled;
  for (const auto& [place, keys] : keys_of_text) {
    const auto& [step_index, screen, text] = place;
    std::set<std::string> own;
    for (const std::string& k : keys) {
      if (screen == "Ribbon" && (ribbon_body[step_index].contains({text, k}) || group_captions.contains(k))) continue;
      // The Options page's section headings name sections, which may share
      // the word of a command ("Save" in German, Spanish, Chinese ...).
      if (k.starts_with("Options|")) continue;
      // Format Cells' tab captions name their pages, which may share the
      // word of a choice on the page, as the desktop programs' own Format
      // Cells does ("Número" the tab and "Número" the category in Spanish).
      if (screen == "Dialog: formatCells" && kFormatCellsTabCaptions.contains(k)) continue;
      // Keys that differ only in letter case ("None" the preset, "none" an
      // edge's style) are one word in English too.
      own.insert(core::to_ascii_lower(k));
    }
    if (own.size() < 2) continue;
    std::string names;
    for (const std::string& k : own) names += (names.empty() ? "" : ", ") + k;
    doubled.emplace(opened_by(step_index), screen, text, names);
  }
  for (const auto& [where, screen, text, names] : doubled) {
    ADD_FAILURE() << code << " " << percent << "%, " << where << ": \u201c" << screen << "\u201d shows \u201c" << text
                  << "\u201d for " << names << ": two commands with one text.";
  }
  std::cout << "[ texts    ] " << code << " at " << percent << "%: " << part.size() << " things opened, "
            << screens.size() << " screens, " << english.size() << " English texts, " << untranslated.size()
            << " untranslated, " << cut.size() << " cut, " << doubled.size() << " doubled\n";
  if (at.part == 0) {
    for (const char* screen : {"Grid menu", "Ribbon", "Sheet tabs", "Pane: comments"}) {
      EXPECT_GT(screens[screen], 2) << code << " " << screen;
    }
  }
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
  call("command", R"({"command":"app.language.english"})");
}

INSTANTIATE_TEST_SUITE_P(Registry, ProgramTextsInEveryLanguage,
                         ::testing::ValuesIn(test::language_parts(
                             {i18n::Language::es, i18n::Language::zh, i18n::Language::ja, i18n::Language::ko,
                              i18n::Language::ru, i18n::Language::pt, i18n::Language::de, i18n::Language::cs,
                              i18n::Language::fr, i18n::Language::sr},
                             kLanguageParts)),
                         test::language_part_name);

// Every dialog and pane the registry opens, over the workbook with its
// objects, in parts of a program each; the file dialogs and the File view
// are handed to the desktop and are not drawn here.
class ProgramTextsOfViews : public ProgramTexts, public ::testing::WithParamInterface<int> {};
constexpr int kViewParts = 4;

TEST_P(ProgramTextsOfViews, EveryDrawnInterfaceTextIsACatalogueKey) {
  std::vector<const ViewRow*> views;
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Handoff) views.push_back(&row);
  }
  ASSERT_GT(views.size(), 50u);
  step([&] { call("ui.message.dismiss"); });
  call("formulas.defineName", R"({"name":"Prices","refersTo":"=Sheet1!$B$2:$B$3"})");
  add_objects([&](std::string_view method, std::string_view params) { call(method, params); });
  const std::vector<const ViewRow*> part = test::sweep_part(views, GetParam(), kViewParts);
  for (const ViewRow* row : part) {
    step([&] { call("ui.dialog", R"({"name":")" + std::string(row->id) + R"("})"); });
    if (row->kind == ViewKind::Dialog) step([&] { call("ui.dialog.cancel"); });
  }
  const TextsChecked checked = check_seen(seen_);
  // The panes, each with texts of its own.
  for (const ViewRow* row : part) {
    const std::string screen = "Pane: " + std::string(row->id);
    if (row->kind != ViewKind::Pane) continue;
    if (screen == "Pane: comments" || screen == "Pane: watch" || screen == "Pane: selectionPane" ||
        screen == "Pane: formatChart") {
      EXPECT_GT(checked.screens.count(screen), 0u) << "no text drawn on the screen \u201c" << screen << "\u201d";
    }
  }
  keep_drawn_texts(seen_, checked.keys);
}

INSTANTIATE_TEST_SUITE_P(Registry, ProgramTextsOfViews, ::testing::Range(0, kViewParts), test::part_name);

// The mode the status bar drew in the last frames: its one catalogue text
// (the zoom figure and statistics beside it are shown as they are).
std::string status_text(const std::vector<Seen>& seen) {
  for (const Seen& s : seen) {
    if (s.screen == "Status bar" && !s.key.empty()) return s.text;
  }
  return {};
}


// The dark pixels of the status bar's left part: its mode text.
std::vector<std::pair<std::uint32_t, std::uint32_t>> status_ink(const Image& image) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ink;
  for (std::uint32_t y = image.height - 20; y + 2 < image.height; ++y) {
    for (std::uint32_t x = 2; x < 200; ++x) {
      const std::span<const std::uint8_t> p = image.pixel(x, y);
      if (p[0] + p[1] + p[2] < 3 * 110) ink.emplace_back(x, y);
    }
  }
  return ink;
}

// German texts cut at the edge of their box at 1440 by 900, at 100% or at
// 200% interface size, by screens still to be fitted to them. A cut text
// not listed fails the test below.
const std::set<std::pair<std::string, std::string>> kGermanTextsStillCut = {};

// English texts cut at 200% interface size, by the same screens. Nothing
// is cut at 100%, and no dialog, pane or ribbon label at either size.
const std::set<std::pair<std::string, std::string>> kEnglishTextsStillCut = {};

// Whether a text is one of its language's known cuts.
bool still_cut(const std::string& language, const std::string& screen, const std::string& text) {
  const auto& known = language == "de" ? kGermanTextsStillCut : kEnglishTextsStillCut;
  return known.contains({screen, text});
}

// German labels, the longest of the languages, in a window of 1440 by 900
// at the interface size of 100% and of 200%: no interface text runs past
// the box it is drawn in (where it would be cut), in the ribbon, the
// grid's menus, every dialog and every pane. Each size's views are drawn
// in parts of a program each; the grid's menus with the first part.
class ProgramTextsCut : public ProgramTexts, public ::testing::WithParamInterface<int> {
 protected:
  // Opens the grid's menus and this part's views in `language` and fails on
  // every text that runs past its box but the language's known cuts above.
  void every_screen_fits(const std::string& language);
};
constexpr int kCutParts = 4;

void ProgramTextsCut::every_screen_fits(const std::string& language) {
  const std::string percent = GetParam() < kCutParts ? "100" : "200";
  const int part_index = GetParam() % kCutParts;
  std::vector<const ViewRow*> views;
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Handoff && row.id != "formatCells") views.push_back(&row);
  }
  const std::vector<const ViewRow*> part = test::sweep_part(views, part_index, kCutParts);
  call("ui.resize", R"({"width":1440,"height":900})");
  call("command", R"({"command":"app.language.set","params":{"language":")" + language + R"("}})");
  call("review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
  call("edit.copy", R"({"range":"A1:B3"})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}");
  seen_.clear();
  step([] {});
  if (part_index == 0) {
    // The cell's, the column header's and the row header's menus, where the
    // ribbon of this size leaves them.
    const std::optional<test::CellBox> a1 = test::cell_box(client(), "A1");
    ASSERT_TRUE(a1.has_value());
    right_click(a1->x + 10, a1->y + a1->h / 2);
    right_click(a1->x + 10, a1->y - 8);
    right_click(a1->x - 8, a1->y + a1->h / 2);
  }
  for (const ViewRow* row : part) {
    const std::size_t before = seen_.size();
    step([&] { call("ui.dialog", R"({"name":")" + std::string(row->id) + R"("})"); });
    step([&] {
      if (row->id == "macros") two_script_steps();
    });
    scroll_dialog_body_to_end();
    // A picture of each screen that cuts a text, for people to look at.
    if (std::any_of(seen_.begin() + static_cast<std::ptrdiff_t>(before), seen_.end(), [&](const Seen& s) {
          return !s.key.empty() && s.overrun > 1.0 && !still_cut(language, s.screen, s.text);
        })) {
      (void)shot(client(), std::filesystem::path(YXO_BINARY_DIR) / ("cut-" + percent + "-" + std::string(row->id) + ".png"));
    }
    if (row->kind == ViewKind::Dialog) step([&] { call("ui.dialog.cancel"); });
    step([&] { call("ui.message.dismiss"); });
  }
  std::set<std::string> screens;
  std::set<std::pair<std::string, std::string>> told;  // each cut text once
  for (const Seen& s : seen_) {
    screens.insert(s.screen);
    if (s.key.empty() || s.overrun <= 1.0 || still_cut(language, s.screen, s.text) ||
        !told.emplace(s.screen, s.text).second) {
      continue;
    }
    ADD_FAILURE() << "\u201c" << s.screen << "\u201d cuts \u201c" << s.text << "\u201d at " << percent << "%: it runs "
                  << s.overrun << " px past its box";
  }
  if (part_index == 0) {
    EXPECT_TRUE(screens.contains("Grid menu"));
  }
  EXPECT_GT(static_cast<double>(screens.size()), 50.0 * static_cast<double>(part.size()) / static_cast<double>(views.size()));
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
  call("command", R"({"command":"app.language.english"})");
}

TEST_P(ProgramTextsCut, NoGermanLabelRunsOutOfItsBox) { every_screen_fits("de"); }

// The same in English: no text is cut at 100%, and at 200% none but the
// known cuts above.
TEST_P(ProgramTextsCut, NoEnglishLabelRunsOutOfItsBox) { every_screen_fits("en"); }

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramTextsCut, ::testing::Range(0, 2 * kCutParts), test::part_name);

// The invalid-draft prompt over a cell being typed in, in English, German
// and Japanese: each switch shows at the next frame, the status bar's mode
// and the prompt's button in the new language, and pictures of both are
// kept for people to look at.
TEST_F(ProgramTexts, SwitchingTheLanguageRedrawsTheScreensInIt) {
  call("ui.cell.click", R"({"cell":"D2"})");
  call("ui.edit.begin", R"({"text":"=1+"})");
  two_frames(client());
  call("app.quit");
  two_frames(client());
  (void)take_texts(client());
  two_frames(client());
  const std::vector<Seen> english = take_texts(client());
  EXPECT_EQ(status_text(english), "Edit");
  const Image english_shot = shot(client(), std::filesystem::path(YXO_BINARY_DIR) / "gui-program-texts-en.png");

  struct Case {
    i18n::Language language;
    const char* picture;
  };
  for (const Case c : {Case{i18n::Language::de, "gui-program-texts-de.png"},
                       Case{i18n::Language::ja, "gui-program-texts-ja.png"}}) {
    const std::string code(i18n::code(c.language));
    if (c.language == i18n::Language::ja &&
        !east_asian_font("ja")) {
      continue;
    }
    call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
    // The Japanese glyphs take a font build of their own first, and a
    // worker rasterises them.
    for (int waited = 0; waited < test::kProgramWaitMs && c.language == i18n::Language::ja &&
                         log().find("interface fonts built for Japanese") == std::string::npos;
         waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
    two_frames(client());
    (void)take_texts(client());
    two_frames(client());
    const std::vector<Seen> seen = take_texts(client());
    EXPECT_EQ(status_text(seen), i18n::translate(c.language, "Edit")) << code;
    EXPECT_NE(status_text(seen), "Edit") << code;
    // The prompt's button is drawn through the catalogue in the new
    // language (its caption has no key yet, so it stays English).
    const bool edit_button = std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
      return s.screen == "Dialog: invalidDraftClose" && s.key == "Edit the Cell" &&
             s.text == i18n::translate(c.language, "Edit the Cell");
    });
    EXPECT_TRUE(edit_button) << code;
    // The mode's word in the picture is another word than English's.
    const Image picture = shot(client(), std::filesystem::path(YXO_BINARY_DIR) / c.picture);
    EXPECT_FALSE(status_ink(picture).empty()) << code;
    EXPECT_NE(status_ink(picture), status_ink(english_shot)) << code;
  }
  call("command", R"({"command":"app.language.english"})");
  call("ui.draftClose.resolve", R"({"choice":"edit"})");
  call("ui.edit.cancel");
}

// The dialogs built after the first catalogue, in French
// and in Russian: each is drawn through the catalogue, and what the frame
// draws is the language's own text for its key, not the English one.
TEST_F(ProgramTexts, LaterDialogsAreDrawnInTheChosenLanguage) {
  struct Want {
    std::string_view screen;
    std::string_view key;
  };
  const Want wanted[] = {
      {"Dialog: scenarioManager", "Scenario Manager"},
      {"Dialog: scenarioManager", "No Scenarios defined. Choose Add to add scenarios."},
      {"Dialog: scenarioManager", "Add\u2026"},
      {"Dialog: dataTable", "Data Table"},
      {"Dialog: dataTable", "Row input cell (optional):"},
      {"Dialog: mergeStyles", "Open another workbook to merge its named cell styles into this workbook."},
      {"Dialog: localQueries", "Local Data Queries"},
      {"Dialog: localQueries", "Source range, including headers"},
      {"Dialog: localQueries", "Trim spaces"},
  };
  for (const i18n::Language language : {i18n::Language::fr, i18n::Language::ru}) {
    const std::string code(i18n::code(language));
    call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
    seen_.clear();
    for (const char* dialog : {"scenarioManager", "dataTable", "mergeStyles", "localQueries"}) {
      step([&] { call("ui.dialog", R"({"name":")" + std::string(dialog) + R"("})"); });
      step([&] { call("ui.dialog.cancel"); });
    }
    for (const Want& w : wanted) {
      const std::string_view shown = i18n::translate(language, w.key);
      EXPECT_NE(shown, w.key) << code << ": the catalogue has no translation of " << w.key;
      const bool drawn = std::any_of(seen_.begin(), seen_.end(), [&](const Seen& s) {
        return s.screen == w.screen && s.key == w.key && s.text == shown;
      });
      EXPECT_TRUE(drawn) << code << ": \u201c" << w.screen << "\u201d did not draw \u201c" << shown
                         << "\u201d for \u201c" << w.key << "\u201d";
    }
  }
  call("command", R"({"command":"app.language.english"})");
}

// "Series" is both the Fill Series dialog and the Format Chart pane's section
// of the chart's series, which Japanese and Russian call by other words:
// each screen draws its own word, and the pane never the dialog's.
TEST_F(ProgramTexts, TheChartPaneAndTheFillSeriesDialogNameSeriesInTheirOwnWords) {
  call("engine.execute",
       R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",40]]}})");
  call("engine.execute", R"({"command":"insert.chart","params":{"range":"A1:B3","type":"column","at":"D2","width":300,"height":200}})");
  // A click on the chart selects it; the pane formats the selected chart.
  const std::optional<test::CellBox> d2 = test::cell_box(client(), "D2");
  ASSERT_TRUE(d2.has_value());
  call("ui.click", R"({"x":)" + std::to_string(d2->x + 100) + R"(,"y":)" + std::to_string(d2->y + 80) + "}");
  test::wait_input_handled(client());
  struct Case {
    i18n::Language language;
    std::string_view dialog, pane;
  };
  for (const Case c : {Case{i18n::Language::ja, "連続データ", "系列"},
                       Case{i18n::Language::ru, "Прогрессия", "Ряд"}}) {
    const std::string code(i18n::code(c.language));
    if (c.language == i18n::Language::ja && !east_asian_font("ja")) continue;
    call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
    seen_.clear();
    step([&] { call("ui.dialog", R"({"name":"series"})"); });
    step([&] { call("ui.dialog.cancel"); });
    step([&] { call("ui.dialog", R"({"name":"formatChart"})"); });
    std::string drawn;
    bool dialog_word = false, pane_word = false;
    for (const Seen& s : seen_) {
      if (s.text.empty() || s.key.find("Series") == std::string::npos) continue;
      drawn += "\n  " + s.screen + ": \u201c" + s.text + "\u201d for \u201c" + s.key + "\u201d";
      if (s.screen == "Dialog: series" && s.key == "Series") dialog_word = dialog_word || s.text == c.dialog;
      if (s.screen == "Pane: formatChart") {
        pane_word = pane_word || s.text == c.pane;
        EXPECT_NE(s.text, c.dialog) << code << ": the chart pane shows the Fill Series dialog's word" << drawn;
      }
    }
    EXPECT_TRUE(dialog_word) << code << ": the Fill Series dialog is not titled \u201c" << c.dialog << "\u201d" << drawn;
    EXPECT_TRUE(pane_word) << code << ": the chart pane has no section \u201c" << c.pane << "\u201d" << drawn;
  }
  call("command", R"({"command":"app.language.english"})");
}

// "Number" names the Home tab's group, the Format Cells tab and a number
// format's category, and "Insert" the ribbon's tab and the command; Russian
// and Chinese desktop spreadsheets use another word for each, and so does
// this program: every screen draws its own word, and the group never the
// category's.
TEST_F(ProgramTexts, TheNumberGroupTabAndCategoryAndTheInsertTabHaveWordsOfTheirOwn) {
  call("ui.resize", R"({"width":1440,"height":900})");
  call("engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"12.5"}})");
  call("engine.execute", R"({"command":"home.numberFormat","params":{"range":"A1","format":"Number"}})");
  call("selection.set", R"({"range":"A1"})");
  call("ui.message.dismiss");
  struct Want {
    std::string_view screen, key, text;
  };
  struct Case {
    i18n::Language language;
    std::vector<Want> wanted;
    std::string_view category;  // the category's word, which the group never shows
  };
  const Case cases[] = {
      {i18n::Language::ru,
       {{"Ribbon", "Group|Number", "Число"},
        {"Ribbon", "Category|Number", "Числовой"},
        {"Ribbon", "Tab|Insert", "Вставка"},
        {"Dialog: formatCells", "Format Cells|Number", "Число"},
        {"Dialog: formatCells", "Category|Number", "Числовой"},
        {"Dialog: formatCells", "Category|Text", "Текстовый"}},
       "Числовой"},
      {i18n::Language::zh,
       {{"Ribbon", "Group|Number", "数字"},
        {"Ribbon", "Category|Number", "数值"},
        {"Dialog: formatCells", "Format Cells|Number", "数字"},
        {"Dialog: formatCells", "Category|Number", "数值"}},
       "数值"},
  };
  for (const Case& c : cases) {
    const std::string code(i18n::code(c.language));
    if (c.language == i18n::Language::zh && !east_asian_font(code)) continue;
    call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
    ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
    seen_.clear();
    step([&] { call("ui.ribbon", R"({"tab":"Home"})"); });
    step([&] { call("ui.dialog", R"({"name":"formatCells","params":{"tab":"Number"}})"); });
    (void)shot(client(), std::filesystem::path(YXO_BINARY_DIR) / ("gui-texts-number-words-" + code + ".png"));
    step([&] { call("ui.dialog.cancel"); });
    std::string drawn;
    for (const Seen& s : seen_) {
      if (s.key.find("Number") != std::string::npos || s.key.find("Insert") != std::string::npos ||
          s.key.find("Text") != std::string::npos)
        drawn += "\n  " + s.screen + ": \u201c" + s.text + "\u201d for \u201c" + s.key + "\u201d";
      if (s.screen == "Ribbon" && s.key == "Group|Number") {
        EXPECT_NE(s.text, c.category) << code << ": the group is captioned with the category's word";
      }
    }
    for (const Want& w : c.wanted) {
      const bool shown = std::any_of(seen_.begin(), seen_.end(), [&](const Seen& s) {
        return s.screen == w.screen && s.key == w.key && s.text == w.text;
      });
      EXPECT_TRUE(shown) << code << ": \u201c" << w.screen << "\u201d did not draw \u201c" << w.text
                         << "\u201d for \u201c" << w.key << "\u201d" << drawn;
    }
  }
  call("command", R"({"command":"app.language.english"})");
}

}  // namespace
}  // namespace tabloom::gui
