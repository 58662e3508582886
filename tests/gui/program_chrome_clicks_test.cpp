// The real program under Xvfb, its chrome clicked as a person would: every
// entry of a sheet tab's menu, Tab Color's palette included; a statistic of
// the status bar copied and pasted, the zoom slider dragged and each view
// button pressed; the Options page's theme, language and region lists
// opened and chosen from. Screenshots are kept in the build folder
// (gui-chrome-*.png).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "dialog_fit.h"
#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
#include "program_launcher.h"
#include "program_x_keys.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

// A rectangle as the control reports give it: left, top, width, height. The same coordinates go
// straight into ui.click and into pixel lookups on the screenshots, so no scaling is applied
// anywhere in these tests. Clicks mostly aim at the centre: a rect of [100, 20, 60, 24] is clicked
// at (130, 32).
struct ChromeBox {
  float x = 0, y = 0, w = 0, h = 0;
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
};

// Anything but an array of four items gives the all-zero box, whose centre is (0, 0). A caller
// that has to know whether an entry exists keeps the box in an optional, set when the entry itself
// was matched, and doesn't judge by the box.
ChromeBox chrome_box(const JsonValue* rect) {
  if (rect == nullptr || !rect->is_array() || rect->items().size() != 4) return {};
  const auto& v = rect->items();
  auto f = [&](std::size_t i) { return static_cast<float>(v[i].as_number().as_f64()); };
  return ChromeBox{f(0), f(1), f(2), f(3)};
}

// The helpers here work on snapshots: a report is parsed JSON that doesn't change when the program
// does, so a box read from it is good until the next step that moves things. The tests therefore
// act, wait with report_when or settled, and read boxes from the new report. The chained find
// calls rely on the report having those members.
class ProgramChromeClicks : public test::ProgramFixture {
 protected:
  ProgramChromeClicks() : ProgramFixture("program-chrome-clicks-") {}

  // The report once `ready` holds, for what lands a frame or two after the input.
  JsonValue report_when(const std::function<bool(const JsonValue&)>& ready) { return test::inspect_until(client(), ready); }
  // `params` is spliced in as it stands and must already be JSON text; `id` is not escaped. The
  // reply is dropped and nothing is awaited here, so callers follow with settled or report_when
  // before they look at the effect.
  void command(std::string_view id, std::string_view params = "{}") {
    test::control_call(client(), "command",
                       R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
  }
  // Returns once the input has been handled, which is not yet the point where its outcome shows in
  // a report; callers poll for that.
  void click_at(float x, float y, std::string_view button = "left") {
    test::control_call(client(), "ui.click",
                       R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"button":")" +
                           std::string(button) + R"("})");
    test::wait_input_handled(client());
  }
  // Names in the order of the tab strip. A hidden sheet has no tab, so the tests use the length of
  // this list to see hiding and unhiding as well as inserting and deleting.
  std::vector<std::string> tab_names(const JsonValue& r) {
    std::vector<std::string> names;
    for (const JsonValue& t : r.find("bottom")->find("tabs")->items()) names.push_back(t.find("name")->as_string());
    return names;
  }
  // Matches the name exactly and returns nothing when the sheet has no tab, as when it is hidden.
  std::optional<ChromeBox> tab(const JsonValue& r, std::string_view name) {
    for (const JsonValue& t : r.find("bottom")->find("tabs")->items())
      if (t.find("name")->as_string() == name) return chrome_box(t.find("rect"));
    return std::nullopt;
  }
  // Right-clicks the tab and clicks the menu's entry (or a submenu's item) with the label.
  void tab_menu(std::string_view sheet, std::string_view entry, std::string_view item = "") {
    // The tab is looked up in a settled report, since an earlier step may have moved it. The
    // assertions below leave this helper alone on failure, not the test that called it: the
    // failure is recorded and the test's next line still runs.
    JsonValue r = settled();
    const std::optional<ChromeBox> t = tab(r, sheet);
    ASSERT_TRUE(t.has_value()) << sheet;
    click_at(t->cx(), t->cy(), "right");
    // One pass per click. With ("Plan", "Tab Color", "Red") the first pass clicks Tab Color and
    // the second clicks Red; with an empty `item` the second pass is skipped, which leaves a
    // palette open when the entry is Tab Color.
    for (const std::string_view label : {entry, item}) {
      if (label.empty()) continue;
      // Read again in each pass, because a submenu's items join the same "menu" array only after
      // their entry has been clicked.
      r = settled();
      // The loop below doesn't stop at a match, so if two rows had the same label the last would
      // be clicked.
      std::optional<ChromeBox> at;
      for (const JsonValue& row : r.find("bottom")->find("menu")->items())
        if (row.find("label")->as_string() == label) at = chrome_box(row.find("rect"));
      ASSERT_TRUE(at.has_value()) << label << " " << core::json::to_string(*r.find("bottom")->find("menu"));
      // The palette is photographed before its swatch is clicked, as that click closes it.
      if (!item.empty() && label == item && entry == "Tab Color") {
        (void)test::kept_screenshot(client(), "gui-chrome-tab-color-palette.png");
      }
      // At most 20 pixels in from the left, or the middle of something narrower: a row 200 wide is
      // clicked at 20, a swatch 16 wide at 8.
      click_at(at->x + std::min(at->w / 2, 20.0f), at->cy());
    }
  }
  // Three answers: nothing when no dialog is open, the dialog's name, or "?" for an open dialog
  // without a name. The last keeps has_value() a true test of whether a dialog is open.
  std::optional<std::string> dialog_id(const JsonValue& r) {
    const JsonValue* d = r.find("dialog");
    if (d == nullptr || !d->is_object()) return std::nullopt;
    const JsonValue* id = d->find("name");
    return id != nullptr && id->is_string() ? std::optional<std::string>(id->as_string()) : std::string("?");
  }
  // The sheets the open Unhide dialog lists, as its list field offers them.
  std::vector<std::string> hidden_listed(const JsonValue& r) {
    // Stays empty when no dialog is open, so a comparison with the expected names fails with a
    // readable difference and no null is followed.
    std::vector<std::string> names;
    const JsonValue* d = r.find("dialog");
    if (d == nullptr || !d->is_object()) return names;
    for (const JsonValue& f : d->find("fields")->items()) {
      // Fields of other kinds, and a sheet list that offers no options, add nothing.
      if (f.find("kind")->as_string() != "sheetList" || f.find("options") == nullptr) continue;
      for (const JsonValue& o : f.find("options")->items()) names.push_back(o.as_string());
    }
    return names;
  }
  // "Visible" or "Hidden", as the workbook holds the sheet.
  std::string visibility_of(std::string_view sheet) {
    // Asks for the document and not the interface report, so it can confirm that the workbook
    // agrees with what the tab strip shows.
    const JsonValue doc = test::control_call(client(), "document.inspect");
    for (const JsonValue& s : doc.find("sheets")->items())
      if (s.find("name")->as_string() == sheet) return s.find("visibility")->as_string();
    // A text that is neither state, so that a misspelt or missing sheet fails the comparison and
    // says why.
    return "no such sheet";
  }
  // The text as the cell shows it, number format included: 3000 reads "3,000". If the reply has no
  // text, the whole reply is returned so that a failed comparison prints it.
  std::string cell_value(std::string_view cell) {
    const JsonValue v = test::control_call(client(), "cell.get", R"({"cell":")" + std::string(cell) + R"("})");
    const JsonValue* t = v.find("text");
    return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(v);
  }
};

// One long scenario: each step starts from the sheets the one before it left, so moving or
// removing a step changes the names and counts expected further down.
TEST_F(ProgramChromeClicks, EveryEntryOfATabsMenuDoesItsPartWhenClicked) {
  command("home.insertSheet", R"({"name":"Second"})");
  command("home.insertSheet", R"({"name":"Third"})");
  command("sheet.activate", R"({"sheet":0})");
  JsonValue r = settled();
  ASSERT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", "Second", "Third"}));

  // Insert Sheet puts a new sheet before the right-clicked one; Delete takes that new one away.
  tab_menu("Second", "Insert Sheet");
  // The wait just gives the new tab time to appear. The size is asserted again below, both to
  // judge the result and to make the indexing that follows valid.
  r = report_when([&](const JsonValue& x) { return tab_names(x).size() == 4; });
  const std::vector<std::string> inserted = tab_names(r);
  ASSERT_EQ(inserted.size(), 4u);
  // Index 1, the new sheet, is not compared with a fixed name, since the program chooses it. Its
  // neighbours prove its place, and the name found there is what Delete is aimed at.
  EXPECT_EQ(inserted[0], "Sheet1");
  EXPECT_EQ(inserted[2], "Second");
  tab_menu(inserted[1], "Delete");
  r = report_when([&](const JsonValue& x) { return tab_names(x).size() == 3; });
  EXPECT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", "Second", "Third"}));

  // Rename opens the field on that tab; typed text and Enter rename it.
  tab_menu("Third", "Rename");
  r = settled();
  EXPECT_EQ(r.find("bottom")->find("renaming")->as_string(), "Third");
  // One Backspace for each letter of "Third"; a sheet with a longer name would need more of them.
  for (int i = 0; i < 5; ++i) test::control_call(client(), "ui.key", R"({"key":"Backspace"})");
  test::control_call(client(), "ui.text", R"({"text":"Plan"})");
  test::control_call(client(), "ui.key", R"({"key":"Enter"})");
  r = report_when([&](const JsonValue& x) { return tab_names(x).back() == "Plan"; });
  EXPECT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", "Second", "Plan"}));

  // Move or Copy… and Protect Sheet… open their dialogs.
  for (const auto& [entry, dialog] : {std::pair<const char*, const char*>{"Move or Copy\u2026", "moveSheet"},
                                      std::pair<const char*, const char*>{"Protect Sheet\u2026", "protectSheet"}}) {
    SCOPED_TRACE(entry);
    tab_menu("Second", entry);
    r = report_when([&](const JsonValue& x) { return dialog_id(x).has_value(); });
    ASSERT_TRUE(dialog_id(r).has_value());
    // Searches the dialog's whole JSON for the name, not just its name member.
    EXPECT_NE(core::json::to_string(*r.find("dialog")).find(dialog), std::string::npos)
        << core::json::to_string(*r.find("dialog"));
    test::control_call(client(), "ui.key", R"({"key":"Escape"})");
    // The dialog must be gone before the next pass. Otherwise that pass's wait for "a dialog is
    // open" would be met at once by the old one.
    r = report_when([&](const JsonValue& x) { return !dialog_id(x).has_value(); });
    EXPECT_FALSE(dialog_id(r).has_value());
  }

  // Duplicate puts a copy right after the sheet.
  tab_menu("Second", "Duplicate");
  r = report_when([&](const JsonValue& x) { return tab_names(x).size() == 4; });
  // Kept for the rest of the test: the copy's name need only contain "Second", so later
  // expectations refer to it as copied[2].
  const std::vector<std::string> copied = tab_names(r);
  ASSERT_EQ(copied.size(), 4u);
  EXPECT_EQ(copied[1], "Second");
  EXPECT_NE(copied[2].find("Second"), std::string::npos);
  EXPECT_EQ(copied[3], "Plan");

  // Tab Color's palette: the standard red draws a red bar along the tab's foot.
  tab_menu("Plan", "Tab Color", "Red");
  r = settled();
  EXPECT_TRUE(r.find("bottom")->find("menu")->items().empty());
  // Activating Sheet1 makes Plan an inactive tab, so the bar is measured on a tab in that state.
  // The box is then read afresh from the settled report.
  command("sheet.activate", R"({"sheet":0})");
  r = settled();
  const std::optional<ChromeBox> plan = tab(r, "Plan");
  ASSERT_TRUE(plan.has_value());
  const Image coloured = test::kept_screenshot(client(), "gui-chrome-tab-color.png");
  int red = 0;
  // Scans the lowest six pixel rows of the tab, leaving out 8 pixels at each side. For a tab 60
  // wide that is 44 columns, and more than 30 red pixels are wanted: a bar a single pixel high
  // passes, while a few stray red pixels don't.
  for (auto y = static_cast<std::uint32_t>(plan->y + plan->h - 6); y < static_cast<std::uint32_t>(plan->y + plan->h); ++y)
    for (auto x = static_cast<std::uint32_t>(plan->x + 8); x < static_cast<std::uint32_t>(plan->x + plan->w - 8); ++x) {
      const auto p = coloured.pixel(x, y);
      red += p[0] > 230 && p[1] < 30 && p[2] < 30;
    }
  EXPECT_GT(red, static_cast<int>(plan->w / 2));

  // Hide takes the tab away; Unhide… opens its dialog over the hidden
  // sheets in the workbook's order, and its OK shows the one picked there.
  tab_menu("Plan", "Hide");
  // Four tabs become three here and two after Second is hidden. Plan was the last tab, so the copy
  // takes that place.
  r = report_when([&](const JsonValue& x) { return tab_names(x).size() == 3; });
  EXPECT_EQ(tab_names(r).back(), copied[2]);
  tab_menu("Second", "Hide");
  r = report_when([&](const JsonValue& x) { return tab_names(x).size() == 2; });
  tab_menu("Sheet1", "Unhide\u2026");
  r = report_when([&](const JsonValue& x) { return dialog_id(x) == "unhideSheet"; });
  ASSERT_EQ(dialog_id(r), "unhideSheet");
  EXPECT_TRUE(r.find("bottom")->find("menu")->items().empty()) << "the tab menu stayed open";
  // Plan was hidden before Second, so a list in order of hiding would read the other way round.
  EXPECT_EQ(hidden_listed(r), (std::vector<std::string>{"Second", "Plan"}));
  (void)test::kept_screenshot(client(), "gui-chrome-tab-unhide-dialog.png");
  // Plan is the second entry on purpose of the check: a dialog that ignored the pick and kept its
  // first entry would hold Second in its values below.
  ASSERT_TRUE(test::press_dialog_control(client(), "Plan"));
  r = settled();
  EXPECT_EQ(r.find("dialog")->find("values")->find("sheet")->as_string(), "Plan");
  ASSERT_TRUE(test::press_dialog_control(client(), "OK"));
  r = report_when([&](const JsonValue& x) { return !dialog_id(x).has_value() && tab_names(x).size() == 3; });
  EXPECT_FALSE(dialog_id(r).has_value());
  EXPECT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", copied[2], "Plan"}));
  // The tab strip has just been checked; these two ask the workbook itself, and also make sure
  // that the sheet not picked stayed hidden.
  EXPECT_EQ(visibility_of("Plan"), "Visible");
  EXPECT_EQ(visibility_of("Second"), "Hidden");
  // The index counts hidden sheets too: Sheet1 is 0, Second 1, the copy 2 and Plan 3. Among the
  // visible tabs alone, 1 would be the copy.
  command("sheet.unhide", R"({"sheet":1})");
  r = report_when([&](const JsonValue& x) { return tab_names(x).size() == 4; });
  EXPECT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", "Second", copied[2], "Plan"}));

  // Select All Sheets closes the menu and changes nothing.
  const std::vector<std::string> before = tab_names(r);
  tab_menu("Second", "Select All Sheets");
  r = settled();
  EXPECT_TRUE(r.find("bottom")->find("menu")->items().empty());
  EXPECT_EQ(tab_names(r), before);
  // A command that failed or was refused could leave the tabs alone as well, so the absence of a
  // message is checked too.
  EXPECT_TRUE(r.find("message")->is_null());

  // The keyboard: F6 hands it to the active tab, ringed in the accent; Right and Enter activate the next tab.
  command("sheet.activate", R"({"sheet":0})");
  // Lets the activation land before the keys are sent, since F6 goes to whichever tab is active
  // and ArrowRight counts from there.
  settled();
  test::control_call(client(), "ui.key", R"({"key":"F6"})");
  test::control_call(client(), "ui.key", R"({"key":"ArrowRight"})");
  r = report_when([](const JsonValue& x) { return !x.find("bottom")->find("focus")->is_null(); });
  ASSERT_TRUE(r.find("bottom")->find("focus")->is_string());
  const std::optional<ChromeBox> second = tab(r, "Second");
  ASSERT_TRUE(second.has_value());
  const Image ringed = test::kept_screenshot(client(), "gui-chrome-tab-keyboard.png");
  int accent = 0;
  // Reads a single pixel row, just inside the tab's top edge, where the ring's upper line runs. In
  // a tab 60 wide, more than 30 of the 60 pixels must have the accent colour.
  for (auto x = static_cast<std::uint32_t>(second->x); x < static_cast<std::uint32_t>(second->x + second->w); ++x) {
    const auto p = ringed.pixel(x, static_cast<std::uint32_t>(second->y + 1.5f));
    // The accent is #107C41. Each channel may be off by up to 23, which leaves room for blending
    // at the ring's edge: green, 0x7C or 124, is accepted from 101 to 147.
    accent += std::abs(p[0] - 0x10) < 24 && std::abs(p[1] - 0x7C) < 24 && std::abs(p[2] - 0x41) < 24;
  }
  EXPECT_GT(accent, static_cast<int>(second->w / 2));
  test::control_call(client(), "ui.key", R"({"key":"Enter"})");
  // Moving the focus and activating a tab are separate things: ArrowRight moved the ring, and the
  // sheet changes with Enter. Hence the wait on the tab's own "active" flag and not on the focus.
  r = report_when([&](const JsonValue& x) {
    for (const JsonValue& t : x.find("bottom")->find("tabs")->items())
      if (t.find("name")->as_string() == "Second") return t.find("active")->as_bool();
    return false;
  });
  bool second_active = false;
  for (const JsonValue& t : r.find("bottom")->find("tabs")->items())
    second_active = second_active || (t.find("name")->as_string() == "Second" && t.find("active")->as_bool());
  EXPECT_TRUE(second_active);
  test::control_call(client(), "ui.key", R"({"key":"Escape"})");
  r = settled();
  // A null focus means that the tab strip no longer holds the keyboard.
  EXPECT_TRUE(r.find("bottom")->find("focus")->is_null());
}

// In German the Unhide dialog the tab menu opens is the table's: its
// title and its list's caption, drawn and read so.
TEST_F(ProgramChromeClicks, TheTabMenusUnhideDialogSpeaksTheInterfaceLanguage) {
  // Short names that aren't words of the interface, so switching to German can't be confused with
  // a change in them.
  for (const char* name : {"B", "C", "D"}) command("home.insertSheet", R"({"name":")" + std::string(name) + R"("})");
  command("sheet.activate", R"({"sheet":0})");
  JsonValue r = report_when([&](const JsonValue& x) { return tab_names(x).size() == 4; });
  ASSERT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", "B", "C", "D"}));
  // D is hidden before B, yet the dialog is expected to list B, D: the workbook's order again. The
  // indexes are 3 for D and 1 for B, with Sheet1 at 0.
  command("sheet.hide", R"({"sheet":3})");
  command("sheet.hide", R"({"sheet":1})");
  command("app.language.set", R"({"language":"de"})");
  // Waits for both effects together, because the hidden tabs and the new language come from
  // separate commands and needn't show in the same report.
  r = report_when([&](const JsonValue& x) {
    return x.find("ui")->find("language")->as_string() == "de" && tab_names(x).size() == 2;
  });
  ASSERT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", "C"}));
  // The entry is looked up by its English label although the interface is German, so this step
  // relies on the report giving the menu's labels untranslated.
  tab_menu("C", "Unhide\u2026");
  r = report_when([&](const JsonValue& x) { return dialog_id(x) == "unhideSheet"; });
  ASSERT_EQ(dialog_id(r), "unhideSheet");
  EXPECT_EQ(hidden_listed(r), (std::vector<std::string>{"B", "D"}));
  (void)test::kept_screenshot(client(), "gui-chrome-tab-unhide-dialog-de.png");
  const i18n::Language de = i18n::Language::de;
  const std::string title(i18n::translate(de, "Unhide"));
  const std::string caption(i18n::translate(de, "Unhide sheet:"));
  // Guards the search below: if the table had no German for these texts and gave back the English,
  // finding them in the dialog would prove nothing.
  EXPECT_NE(title, "Unhide");
  EXPECT_NE(caption, "Unhide sheet:");
  bool titled = false, captioned = false;
  // Looks through the accessibility nodes, which is what a screen reader is told, and wants the
  // exact text. Nodes without a name are passed over.
  for (const JsonValue& n : r.find("accessibility")->find("nodes")->items()) {
    const JsonValue* name = n.find("name");
    if (name == nullptr || !name->is_string()) continue;
    titled = titled || name->as_string() == title;
    captioned = captioned || name->as_string() == caption;
  }
  EXPECT_TRUE(titled) << title << " " << core::json::to_string(*r.find("accessibility"));
  EXPECT_TRUE(captioned) << caption;
  ASSERT_TRUE(test::press_dialog_control(client(), "D"));
  // The sheet's name is the same in any language, but the button is pressed by its caption, so
  // that has to be translated first.
  ASSERT_TRUE(test::press_dialog_control(client(), std::string(i18n::translate(de, "OK"))));
  r = report_when([&](const JsonValue& x) { return !dialog_id(x).has_value() && tab_names(x).size() == 3; });
  EXPECT_EQ(tab_names(r), (std::vector<std::string>{"Sheet1", "C", "D"}));
  EXPECT_EQ(visibility_of("D"), "Visible");
  EXPECT_EQ(visibility_of("B"), "Hidden");
}

TEST_F(ProgramChromeClicks, TheStatusBarCopiesAStatisticSlidesTheZoomAndSwitchesTheView) {
  command("cell.set", R"({"cell":"A1","input":"1000"})");
  command("cell.set", R"({"cell":"A2","input":"2000"})");
  command("selection.set", R"({"range":"A1:A2"})");
  // Waits for all three statistics, as the selection's figures may arrive after the selection. The
  // code below then takes the last of them as the sum: 1000 + 2000, shown as 3,000.
  JsonValue r = report_when([](const JsonValue& x) {
    const JsonValue* s = x.find("bottom")->find("statusBar")->find("stats");
    return s != nullptr && s->items().size() == 3;
  });
  // A reference into `r`, usable until `r` is assigned again below; the box taken from it is a
  // copy.
  const JsonValue& sum = r.find("bottom")->find("statusBar")->find("stats")->items().back();
  ASSERT_EQ(sum.find("text")->as_string(), "Sum: 3,000");
  // A click on "Sum: 3,000" puts 3,000 on the clipboard: pasted into C1 it is the number.
  const ChromeBox sum_box = chrome_box(sum.find("rect"));
  click_at(sum_box.cx(), sum_box.cy());
  command("selection.set", R"({"range":"C1"})");
  settled();
  test::control_call(client(), "ui.key", R"({"key":"V","ctrl":true})");
  // The condition ignores the report and asks for C1's text in each round, since the paste is seen
  // in the cell and not in the interface.
  r = report_when([&](const JsonValue&) { return cell_value("C1") != ""; });
  EXPECT_EQ(cell_value("C1"), "3,000");

  // The slider dragged to its right end zooms to 400% at the release.
  const JsonValue& bar = *r.find("bottom")->find("statusBar");
  const ChromeBox slider = chrome_box(bar.find("slider"));
  ASSERT_GT(slider.w, 40.0f);
  // Read now, because `bar` refers into `r`, which the wait after the drag replaces.
  const double zoom_before = bar.find("zoom")->as_number().as_f64();
  const float knob = slider.x + slider.w * 0.5f;  // 100 % sits in the middle of the logarithmic scale
  // The drag ends 30 pixels beyond the slider, so it must be held at the maximum and needn't hit
  // the last pixel. With a slider at 1000 and 100 wide it runs from 1050 to 1130 in eight steps.
  test::control_call(client(), "ui.drag",
                     R"({"x":)" + std::to_string(knob) + R"(,"y":)" + std::to_string(slider.cy()) + R"(,"toX":)" +
                         std::to_string(slider.x + slider.w + 30) + R"(,"toY":)" + std::to_string(slider.cy()) +
                         R"(,"steps":8})");
  r = report_when([](const JsonValue& x) {
    return x.find("bottom")->find("statusBar")->find("zoom")->as_number().as_f64() == 400;
  });
  // Confirms that the drag did start on the knob: the middle of the slider is its place only at
  // 100 %.
  EXPECT_EQ(zoom_before, 100);
  EXPECT_EQ(r.find("bottom")->find("statusBar")->find("zoom")->as_number().as_f64(), 400);
  (void)test::kept_screenshot(client(), "gui-chrome-zoom-400.png");
  // Zoom Out and Zoom In step by ten; the percentage opens the Zoom dialog.
  struct ZoomStep {
    const char* button;
    double zoom;
  };
  // Each step builds on the last, from the 400 the slider left: 390, 380, then 390 again. Both
  // directions are covered without running into the upper limit.
  for (const ZoomStep z : {ZoomStep{"zoomOut", 390}, ZoomStep{"zoomOut", 380}, ZoomStep{"zoomIn", 390}}) {
    SCOPED_TRACE(z.button);
    // The button's box is read anew in every pass from a settled report.
    const ChromeBox b = chrome_box(settled().find("bottom")->find("statusBar")->find(z.button));
    click_at(b.cx(), b.cy());
    r = report_when([&](const JsonValue& x) {
      return x.find("bottom")->find("statusBar")->find("zoom")->as_number().as_f64() == z.zoom;
    });
    EXPECT_EQ(r.find("bottom")->find("statusBar")->find("zoom")->as_number().as_f64(), z.zoom);
  }
  const ChromeBox percent = chrome_box(r.find("bottom")->find("statusBar")->find("percent"));
  click_at(percent.cx(), percent.cy());
  r = report_when([&](const JsonValue& x) { return dialog_id(x).has_value(); });
  EXPECT_EQ(dialog_id(r), std::optional<std::string>("zoom"));
  test::control_call(client(), "ui.key", R"({"key":"Escape"})");
  (void)report_when([&](const JsonValue& x) { return !dialog_id(x).has_value(); });
  // The steps above leave the zoom at 390 and Escape changes nothing, so it is put back before the
  // views are shown.
  command("view.zoom", R"({"percent":100})");

  // Each view button shows its view, pressed.
  struct ViewCase {
    const char* view;
    const char* shot;
  };
  // Normal comes last, so that its click has something to change. From page break preview the wait
  // can't be met by the state before the click.
  for (const ViewCase v : {ViewCase{"pageLayout", "gui-chrome-view-page-layout.png"},
                           ViewCase{"pageBreakPreview", "gui-chrome-view-page-break.png"},
                           ViewCase{"normal", "gui-chrome-view-normal.png"}}) {
    SCOPED_TRACE(v.view);
    r = settled();
    std::optional<ChromeBox> button;
    for (const JsonValue& b : r.find("bottom")->find("statusBar")->find("views")->items())
      if (b.find("view")->as_string() == v.view) button = chrome_box(b.find("rect"));
    ASSERT_TRUE(button.has_value());
    click_at(button->cx(), button->cy());
    r = report_when([&](const JsonValue& x) {
      return x.find("bottom")->find("statusBar")->find("view")->as_string() == v.view;
    });
    EXPECT_EQ(r.find("bottom")->find("statusBar")->find("view")->as_string(), v.view);
    const Image shot = test::kept_screenshot(client(), v.shot);
    // The button of the view in force is filled as pressed (#DDDDDD in the light interface).
    const auto p = shot.pixel(static_cast<std::uint32_t>(button->x + 2), static_cast<std::uint32_t>(button->cy()));
    // The sample lies two pixels in from the button's left edge at mid-height, on its fill. 0xDD
    // is 221, so 218 to 224 passes.
    EXPECT_NEAR(p[0], 0xDD, 3);
    EXPECT_NEAR(p[1], 0xDD, 3);
    EXPECT_NEAR(p[2], 0xDD, 3);
  }
}

// The Tab Color palette from the real keyboard: the arrows walk the
// swatches (the held one ringed), Enter colours the tab, and the keys move
// nothing on the sheet; Escape closes an open palette with its menu.
TEST_F(ProgramChromeClicks, TheTabColorPaletteTakesTheArrowKeysEnterAndEscape) {
  // These keys come from outside through the X server and not over the control connection, so the
  // test needs that tool and is skipped without it.
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  const std::string env = test::x_client_environment(started_.program->xauthority(), dir_);
  ASSERT_FALSE(env.empty());
  // Sends the keys with a frame between them, so that each is handled before the next arrives. The
  // callers take 0 as success.
  auto x_keys = [&](const std::string& keys) { return test::x_keys_a_frame_apart(client(), env, keys); };
  command("home.insertSheet", R"({"name":"Keys"})");
  command("sheet.activate", R"({"sheet":0})");
  // C3 serves as a probe: it has cells on all sides, so an arrow key that leaked to the sheet
  // would show as another name in the name box.
  command("selection.set", R"({"range":"C3"})");
  // Gives the label of the swatch the keyboard is on, or an empty string when it is on none.
  // Entries without a "held" member are passed over.
  auto held_swatch = [](const JsonValue& x) {
    for (const JsonValue& item : x.find("bottom")->find("menu")->items()) {
      const JsonValue* held = item.find("held");
      if (held != nullptr && held->as_bool()) return item.find("label")->as_string();
    }
    return std::string();
  };
  // Called without an item, so the palette stays open for the keys.
  tab_menu("Keys", "Tab Color");
  JsonValue r = settled();
  ASSERT_FALSE(r.find("bottom")->find("menu")->items().empty());
  EXPECT_EQ(held_swatch(r), "");
  // Down shows the first swatch, two more go down the tints, Right and Up: row 1, column 1.
  ASSERT_EQ(x_keys("Down Down Down Right Up"), 0);
  // Counting rows and columns from 0, the keys go (0,0), (1,0), (2,0), (2,1), (1,1). The tint
  // there carries its colour value as its label.
  r = report_when([&](const JsonValue& x) { return held_swatch(x) == "#CCCCCC"; });
  EXPECT_EQ(held_swatch(r), "#CCCCCC") << core::json::to_string(*r.find("bottom")->find("menu"));
  EXPECT_EQ(r.find("nameBox")->as_string(), "C3") << "the arrows moved the selection";
  (void)test::kept_screenshot(client(), "gui-chrome-tab-color-keys.png");
  ASSERT_EQ(x_keys("Return"), 0);
  r = report_when([](const JsonValue& x) { return x.find("bottom")->find("menu")->items().empty(); });
  EXPECT_TRUE(r.find("bottom")->find("menu")->items().empty());
  EXPECT_EQ(r.find("nameBox")->as_string(), "C3");
  // An Enter that got through to the sheet could open the editor or move the selection; both are
  // checked.
  EXPECT_EQ(r.find("editor")->is_null(), true) << "Enter reached the sheet";
  const std::optional<ChromeBox> keys_tab = tab(r, "Keys");
  ASSERT_TRUE(keys_tab.has_value());
  const Image coloured = test::kept_screenshot(client(), "gui-chrome-tab-color-by-keys.png");
  int grey = 0;
  // The same strip along the tab's foot as for the red bar: six rows, 8 pixels left out at each
  // side, and a count above half the tab's width.
  for (auto y = static_cast<std::uint32_t>(keys_tab->y + keys_tab->h - 6); y < static_cast<std::uint32_t>(keys_tab->y + keys_tab->h); ++y)
    for (auto x = static_cast<std::uint32_t>(keys_tab->x + 8); x < static_cast<std::uint32_t>(keys_tab->x + keys_tab->w - 8); ++x) {
      const auto p = coloured.pixel(x, y);
      grey += std::abs(p[0] - 0xCC) < 6 && std::abs(p[1] - 0xCC) < 6 && std::abs(p[2] - 0xCC) < 6;
    }
  EXPECT_GT(grey, static_cast<int>(keys_tab->w / 2)) << "no #CCCCCC bar along the tab's foot";
  // Escape with the palette open closes it and the menu; the tab keeps its colour.
  tab_menu("Keys", "Tab Color");
  // Down comes first so that a swatch is held when Escape arrives. A single Escape has to close
  // both the palette and the menu it belongs to.
  ASSERT_EQ(x_keys("Down Escape"), 0);
  r = report_when([](const JsonValue& x) { return x.find("bottom")->find("menu")->items().empty(); });
  EXPECT_TRUE(r.find("bottom")->find("menu")->items().empty());
  EXPECT_EQ(r.find("nameBox")->as_string(), "C3");
}

TEST_F(ProgramChromeClicks, TheOptionsListsChooseTheThemeLanguageAndRegionByClicking) {
  command("ui.backstage", R"({"page":"options"})");
  // The File view's items by id, with their boxes. It is empty when no File view is open, so the
  // waits below can poll with it before the page has appeared.
  auto items_of = [](const JsonValue& x) {
    std::vector<std::pair<std::string, ChromeBox>> out;
    const JsonValue* view = x.find("fileView");
    const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
    if (items == nullptr || !items->is_array()) return out;
    for (const JsonValue& i : items->items()) out.emplace_back(i.find("id")->as_string(), chrome_box(i.find("rect")));
    return out;
  };
  // Since a list's choices are reported just while they are on show, this doubles as the test of
  // whether a list is open, and later of whether a choice is scrolled into view.
  auto find = [&](const JsonValue& x, std::string_view id) -> std::optional<ChromeBox> {
    for (const auto& [name, box] : items_of(x))
      if (name == id) return box;
    return std::nullopt;
  };
  // Each list opened by a click on its box, then a choice clicked in it.
  struct Choice {
    const char* combo;
    const char* first;  // the list's first choice
    const char* choice;
    // Receives the report's "ui" object, not the whole report.
    std::function<bool(const JsonValue&)> applied;
    const char* shot;
  };
  // The language comes last so that the checks after the loop can tell whether changing it
  // disturbed the theme and region. The ids are the same in every language, so they serve before
  // and after the change.
  const Choice choices[] = {
      {"combo:theme", "theme:system", "theme:dark", [](const JsonValue& ui) { return ui.find("dark")->as_bool(); },
       "gui-chrome-options-dark.png"},
      {"combo:region", "region:en-US", "region:de-DE",
       [](const JsonValue& ui) { return ui.find("formatRegion")->as_string() == "de-DE"; }, "gui-chrome-options-region.png"},
      {"combo:language", "language:en", "language:es", [](const JsonValue& ui) { return ui.find("language")->as_string() == "es"; },
       "gui-chrome-options-spanish.png"},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.choice);
    JsonValue r = report_when([&](const JsonValue& x) { return find(x, c.combo).has_value(); });
    const std::optional<ChromeBox> combo = find(r, c.combo);
    ASSERT_TRUE(combo.has_value());
    click_at(combo->cx(), combo->cy());
    r = report_when([&](const JsonValue& x) { return find(x, c.choice).has_value(); });
    const std::optional<ChromeBox> choice = find(r, c.choice);
    ASSERT_TRUE(choice.has_value()) << "the list did not open";
    // The list starts right under its box, its first choice at its top.
    const std::optional<ChromeBox> first = find(r, c.first);
    ASSERT_TRUE(first.has_value());
    // For a box at 200 that is 28 high, the first choice must start from 228 up to, but not
    // including, 242: no overlap, and no more than a small gap.
    EXPECT_GE(first->y, combo->y + combo->h);
    EXPECT_LT(first->y, combo->y + combo->h + 14.0f);
    (void)test::kept_screenshot(client(), std::string(c.shot).replace(std::string(c.shot).size() - 4, 4, "-list.png"));
    click_at(choice->cx(), choice->cy());
    r = report_when([&](const JsonValue& x) { return c.applied(*x.find("ui")); });
    EXPECT_TRUE(c.applied(*r.find("ui"))) << core::json::to_string(*r.find("ui"));
    EXPECT_FALSE(find(r, c.choice).has_value());  // the list closed
    (void)test::kept_screenshot(client(), c.shot);
  }
  // The theme and region stayed as chosen when the language changed, and the page reads Spanish.
  const JsonValue r = settled();
  EXPECT_TRUE(r.find("ui")->find("dark")->as_bool());
  EXPECT_EQ(r.find("ui")->find("formatRegion")->as_string(), "de-DE");
  // The entry is found by its id, and its label must no longer be the English one. That the
  // language is Spanish was checked in the loop above.
  bool spanish = false;
  for (const JsonValue& i : r.find("fileView")->find("items")->items())
    spanish = spanish || (i.find("id")->as_string() == "nav:home" && i.find("label")->as_string() != "Home");
  EXPECT_TRUE(spanish);

  // The language list shows eight of its twelve choices: the last is
  // reached by the wheel over the list, then clicked.
  const char* last = "language:uk";
  // Opens the language list and waits until its first choice shows. It uses EXPECT and not ASSERT,
  // because a fatal assertion can't be used in a function that returns a value; callers assert on
  // the optional instead.
  auto open_languages = [&] {
    JsonValue x = report_when([&](const JsonValue& y) { return find(y, "combo:language").has_value(); });
    const std::optional<ChromeBox> combo = find(x, "combo:language");
    EXPECT_TRUE(combo.has_value());
    // The type is spelled out because both returns of the lambda must deduce to the same one; a
    // bare std::nullopt would not.
    if (!combo) return std::optional<ChromeBox>();
    click_at(combo->cx(), combo->cy());
    x = report_when([&](const JsonValue& y) { return find(y, "language:en").has_value(); });
    EXPECT_TRUE(find(x, "language:en").has_value()) << "the list did not open";
    return combo;
  };
  std::optional<ChromeBox> combo = open_languages();
  ASSERT_TRUE(combo.has_value());
  JsonValue listed = settled();
  EXPECT_FALSE(find(listed, last).has_value()) << "the last language shows without scrolling";
  const std::optional<ChromeBox> first_shown = find(listed, "language:en");
  ASSERT_TRUE(first_shown.has_value());
  // Turns the wheel with the pointer 40 pixels below the middle of the first choice, a point
  // inside the list. The position stays fixed while the rows move under it. The loop stops as soon
  // as the last choice shows and gives up after 12 notches.
  for (int notch = 0; notch < 12 && !find(listed, last); ++notch) {
    test::control_call(client(), "ui.wheel",
                       R"({"x":)" + std::to_string(first_shown->cx()) + R"(,"y":)" +
                           std::to_string(first_shown->cy() + 40) + R"(,"dy":-40})");
    listed = settled();
  }
  std::optional<ChromeBox> choice = find(listed, last);
  ASSERT_TRUE(choice.has_value()) << "the wheel did not scroll the list to its end";
  EXPECT_FALSE(find(listed, "language:en").has_value()) << "the list scrolled past its first choice";
  (void)test::kept_screenshot(client(), "gui-chrome-options-language-scrolled.png");
  click_at(choice->cx(), choice->cy());
  JsonValue r2 = report_when([](const JsonValue& x) { return x.find("ui")->find("language")->as_string() == "uk"; });
  EXPECT_EQ(r2.find("ui")->find("language")->as_string(), "uk");

  // By the keyboard: from Spanish, Down held to the end of the list shows
  // the last choice, and Enter takes it; Home and Enter go back to the first.
  command("app.language.set", R"({"language":"es"})");
  (void)report_when([](const JsonValue& x) { return x.find("ui")->find("language")->as_string() == "es"; });
  combo = open_languages();
  ASSERT_TRUE(combo.has_value());
  // Twelve presses are enough from any of the twelve choices: even from the first, 11 reach the
  // last. The surplus presses check that the highlight stops at the end, since wrapping round
  // would make Enter choose something else.
  test::control_call(client(), "ui.key", R"({"key":"ArrowDown","repeat":12})");
  listed = report_when([&](const JsonValue& x) { return find(x, last).has_value(); });
  choice = find(listed, last);
  ASSERT_TRUE(choice.has_value()) << "the highlighted last choice was not scrolled into view";
  // The highlight has moved to the last choice, but the language in force must not change until
  // Enter.
  EXPECT_EQ(listed.find("ui")->find("language")->as_string(), "es") << "moving the highlight chose nothing";
  (void)test::kept_screenshot(client(), "gui-chrome-options-language-keys.png");
  test::control_call(client(), "ui.key", R"({"key":"Enter"})");
  r2 = report_when([](const JsonValue& x) { return x.find("ui")->find("language")->as_string() == "uk"; });
  EXPECT_EQ(r2.find("ui")->find("language")->as_string(), "uk");
  EXPECT_FALSE(find(r2, last).has_value()) << "Enter closed the list";
  EXPECT_TRUE(r2.find("backstage")->is_string()) << "the File view stayed open";
  // Ukrainian, the last choice, is now in force, and open_languages still waits for the first one,
  // so the list is expected to open with its top in view.
  combo = open_languages();
  ASSERT_TRUE(combo.has_value());
  test::control_call(client(), "ui.key", R"({"key":"Home"})");
  test::control_call(client(), "ui.key", R"({"key":"Enter"})");
  r2 = report_when([](const JsonValue& x) { return x.find("ui")->find("language")->as_string() == "en"; });
  EXPECT_EQ(r2.find("ui")->find("language")->as_string(), "en");
  // Escape closes an open list and leaves the File view open.
  combo = open_languages();
  ASSERT_TRUE(combo.has_value());
  test::control_call(client(), "ui.key", R"({"key":"Escape"})");
  // open_languages has already seen this choice on show, so its absence now means that the list
  // closed.
  r2 = report_when([&](const JsonValue& x) { return !find(x, "language:en").has_value(); });
  EXPECT_FALSE(find(r2, "language:en").has_value()) << "Escape closed the list";
  // The one Escape must be used up by the list; passed on, it could close the File view too.
  EXPECT_TRUE(r2.find("backstage")->is_string()) << "Escape in the list kept the File view";
  EXPECT_EQ(r2.find("ui")->find("language")->as_string(), "en");
}

}  // namespace
}  // namespace tabloom::gui
