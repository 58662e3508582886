// Keytips in the real program under Xvfb: Alt alone, then a tab's letter
// switches the ribbon tab, and File > Print by keytips tells the user why
// this build cannot print instead of typing into a cell. Skipped where Xvfb
// or OpenGL is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue keytip_call(mcp::ControlClient& client, std::string_view method, std::string_view params) {
  core::Result<JsonValue> p = core::json::parse(params);
  core::Result<JsonValue> r = client.call(method, p.value());
  EXPECT_TRUE(r.ok()) << method << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

// Injected input is handled a frame or two after the request: asks until
// the report satisfies `done`, and returns the last report.
JsonValue inspect_until(mcp::ControlClient& client, const std::function<bool(const JsonValue&)>& done) {
  JsonValue report = keytip_call(client, "ui.inspect", "{}");
  for (int i = 0; i < 150 && !done(report); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    report = keytip_call(client, "ui.inspect", "{}");
  }
  return report;
}

std::string ribbon_tab_of(const JsonValue& report) {
  const JsonValue* ui = report.find("ui");
  const JsonValue* tab = ui != nullptr ? ui->find("ribbonTab") : nullptr;
  return tab != nullptr && tab->is_string() ? tab->as_string() : std::string();
}

TEST(ProgramKeytips, TabsAndFilePrintFromTheKeyboard) {
  test::ScratchDir dir("program-keytips");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;

  keytip_call(client, "engine.execute", R"({"command":"ui.ribbonTab","params":{"tab":"Data"}})");
  keytip_call(client, "ui.key", R"({"key":"AltLeft"})");
  keytip_call(client, "ui.key", R"({"key":"W"})");
  JsonValue report = inspect_until(client, [](const JsonValue& r) { return ribbon_tab_of(r) == "View"; });
  EXPECT_EQ(ribbon_tab_of(report), "View") << core::json::to_string(report);
  EXPECT_TRUE(report.find("editor")->is_null());  // the letter was the keytip's

  // Escape out of the tab's keys, then File > Print.
  keytip_call(client, "ui.key", R"({"key":"Escape"})");
  keytip_call(client, "ui.key", R"({"key":"F"})");
  keytip_call(client, "ui.key", R"({"key":"P"})");
  // Printing is built, so File > Print opens the File view's Print page.
  report = inspect_until(client, [](const JsonValue& r) {
    const JsonValue* page = r.find("backstage");
    return page != nullptr && page->is_string() && page->as_string() == "print";
  });
  const JsonValue* page = report.find("backstage");
  ASSERT_TRUE(page != nullptr && page->is_string()) << core::json::to_string(report);
  EXPECT_EQ(page->as_string(), "print") << core::json::to_string(report);
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(report);
  EXPECT_TRUE(report.find("editor")->is_null());
  keytip_call(client, "app.quit", "{}");
}

std::size_t badge_count(const JsonValue& report) {
  const JsonValue* ribbon = report.find("ribbon");
  const JsonValue* badges = ribbon != nullptr ? ribbon->find("badges") : nullptr;
  return badges != nullptr && badges->is_array() ? badges->items().size() : 0;
}

std::string cell_value_text(mcp::ControlClient& client, std::string_view cell) {
  const JsonValue r = keytip_call(client, "cell.get", std::string(R"({"cell":")") + std::string(cell) + "\"}");
  const JsonValue* v = r.find("value");
  return v != nullptr ? core::json::to_string(*v) : std::string();
}

bool journal_has(mcp::ControlClient& client, std::string_view command) {
  const JsonValue journal = keytip_call(client, "engine.journal", "{}");
  for (const JsonValue& entry : journal.items()) {
    const JsonValue* id = entry.find("command");
    if (id != nullptr && id->is_string() && id->as_string() == command) return true;
  }
  return false;
}

// Keys from the X server, through the window system's own translation: a
// sequence's last key does not reach the cell, Ctrl+C in keytip mode copies,
// and on a Russian layout the keys still walk the Latin sequences.
TEST(ProgramKeytips, RealKeysWalkSequencesOnAnyLayoutAndShortcutsLeaveTheMode) {
  test::ScratchDir dir("program-keytips-x");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  mcp::ControlClient& client = *started.client;
  const std::string env = test::x_client_environment(started.program->xauthority(), dir);
  ASSERT_FALSE(env.empty());
  auto x_keys = [&](const std::string& keys) { return test::x_keys_a_frame_apart(client, env, keys); };
  keytip_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"keytip"}})");
  keytip_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A1"}})");

  // Alt, H, 1: Bold, and neither "h" nor "1" (nor the release of "1") reaches the cell.
  ASSERT_EQ(x_keys("Alt_L h 1"), 0);
  // The frame that runs Bold may still show the badges it drew before the key; the mode is off by the next.
  JsonValue report = inspect_until(
      client, [&](const JsonValue& r) { return journal_has(client, "home.bold") && badge_count(r) == 0; });
  EXPECT_TRUE(journal_has(client, "home.bold"));
  EXPECT_TRUE(report.find("editor")->is_null()) << core::json::to_string(report);
  EXPECT_EQ(cell_value_text(client, "A1"), "\"keytip\"");
  EXPECT_EQ(badge_count(report), 0u);

  // Ctrl+C while the badges show: the mode ends and the copy happens.
  ASSERT_EQ(x_keys("Alt_L"), 0);
  report = inspect_until(client, [](const JsonValue& r) { return badge_count(r) > 0; });
  ASSERT_GT(badge_count(report), 0u) << started.program->log();
  ASSERT_EQ(x_keys("ctrl+c"), 0);
  report = inspect_until(client, [](const JsonValue& r) { return badge_count(r) == 0; });
  EXPECT_EQ(badge_count(report), 0u) << "Ctrl+C left keytip mode";
  keytip_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"D6"}})");
  ASSERT_EQ(x_keys("ctrl+v"), 0);
  (void)inspect_until(client, [&](const JsonValue&) { return cell_value_text(client, "D6") == "\"keytip\""; });
  EXPECT_EQ(cell_value_text(client, "D6"), "\"keytip\"") << "the copy went to the clipboard";

  // A Russian layout types Cyrillic letters; the key with W on it still opens View.
  if (std::system((env + " setxkbmap ru > /dev/null 2>&1").c_str()) != 0) {
    keytip_call(client, "app.quit", "{}");
    GTEST_SKIP() << "setxkbmap cannot switch the layout";
  }
  keytip_call(client, "engine.execute", R"({"command":"ui.ribbonTab","params":{"tab":"Data"}})");
  ASSERT_EQ(x_keys("Alt_L Cyrillic_tse"), 0);
  report = inspect_until(client, [](const JsonValue& r) { return ribbon_tab_of(r) == "View"; });
  EXPECT_EQ(ribbon_tab_of(report), "View") << core::json::to_string(report);
  EXPECT_TRUE(report.find("editor")->is_null()) << "the Cyrillic letter was the keytip's";
  // Out of the mode the same key types its Cyrillic letter into the cell.
  ASSERT_EQ(x_keys("Escape Escape Cyrillic_tse"), 0);
  report = inspect_until(client, [](const JsonValue& r) { return r.find("editor")->is_object(); });
  ASSERT_TRUE(report.find("editor")->is_object());
  EXPECT_EQ(report.find("editor")->find("text")->as_string(), "\u0446");
  (void)std::system((env + " setxkbmap us > /dev/null 2>&1").c_str());
  keytip_call(client, "app.quit", "{}");
}

std::string name_box_of(const JsonValue& report) {
  const JsonValue* box = report.is_object() ? report.find("nameBox") : nullptr;
  return box != nullptr && box->is_string() ? box->as_string() : std::string();
}

bool has_object(const JsonValue& report, std::string_view key) {
  const JsonValue* v = report.is_object() ? report.find(key) : nullptr;
  return v != nullptr && v->is_object();
}

std::size_t journal_count(mcp::ControlClient& client, std::string_view command) {
  std::size_t n = 0;
  const JsonValue journal = keytip_call(client, "engine.journal", "{}");
  for (const JsonValue& entry : journal.items()) {
    const JsonValue* id = entry.find("command");
    if (id != nullptr && id->is_string() && (command.empty() || id->as_string() == command)) ++n;
  }
  return n;
}

// Ctrl, Super and Shift pressed alone on the real keyboard: Ctrl and Super
// end keytip mode and do nothing else, Shift keeps it, and a Shift between
// Alt's press and release keeps that Alt from turning the mode on.
TEST(ProgramKeytips, RealModifierKeysAloneEndTheModeOrKeepItAndDoNothingElse) {
  test::ScratchDir dir("program-keytips-modifiers");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  mcp::ControlClient& client = *started.client;
  const std::string env = test::x_client_environment(started.program->xauthority(), dir);
  ASSERT_FALSE(env.empty());
  auto x_keys = [&env](const std::string& keys) {
    return std::system((env + " xdotool " + keys + " > /dev/null 2>&1").c_str());
  };
  keytip_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"B2"}})");
  const std::size_t journal_before = journal_count(client, "");
  const std::string tab_before = ribbon_tab_of(keytip_call(client, "ui.inspect", "{}"));
  auto badges_shown = [&](bool shown) {
    return inspect_until(client, [shown](const JsonValue& r) { return (badge_count(r) > 0) == shown; });
  };

  struct Case {
    const char* name;
    const char* key;
    bool mode_stays;
  };
  const Case cases[] = {
      {"left Ctrl", "Control_L", false},
      {"right Ctrl", "Control_R", false},
      {"left Super", "Super_L", false},
      {"left Shift", "Shift_L", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(x_keys("key --delay 60 Alt_L"), 0);
    ASSERT_GT(badge_count(badges_shown(true)), 0u) << started.program->log();
    ASSERT_EQ(x_keys(std::string("key --delay 60 ") + c.key), 0);
    if (c.mode_stays) {
      // Proof that the key reached the program and left the mode on: a
      // second Alt tap turns it off.
      ASSERT_EQ(x_keys("key --delay 60 Alt_L"), 0);
    }
    const JsonValue report = badges_shown(false);
    EXPECT_EQ(badge_count(report), 0u);
    EXPECT_FALSE(has_object(report, "editor")) << core::json::to_string(report);
    EXPECT_EQ(name_box_of(report), "B2") << started.program->log();
    EXPECT_EQ(ribbon_tab_of(report), tab_before);
  }

  // Alt pressed, Shift pressed and released, Alt released: no tap, so the
  // next lone tap turns the mode on (it would turn it off otherwise).
  ASSERT_EQ(x_keys("keydown --delay 60 Alt_L keydown Shift_L keyup Shift_L keyup Alt_L"), 0);
  ASSERT_EQ(x_keys("key --delay 60 Alt_L"), 0);
  JsonValue report = badges_shown(true);
  EXPECT_GT(badge_count(report), 0u) << "the Alt with a Shift in between did not toggle the mode";
  ASSERT_EQ(x_keys("key --delay 60 Escape"), 0);
  report = badges_shown(false);
  EXPECT_EQ(badge_count(report), 0u);
  EXPECT_EQ(journal_count(client, ""), journal_before) << "a modifier key alone ran a command";
  EXPECT_EQ(name_box_of(report), "B2");
  keytip_call(client, "app.quit", "{}");
}

// A held key as the keyboard's auto-repeat sends it: the repeats of a key
// that finished a keytip sequence are swallowed with it, while a held arrow
// on the sheet moves once per repeat.
TEST(ProgramKeytips, AHeldKeysRepeatsAreTheModesWhileTheGridTakesThemOtherwise) {
  test::ScratchDir dir("program-keytips-held");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  keytip_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"held"}})");
  keytip_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A1"}})");

  // Alt, H, then "1" held for six repeats, each typing its digit: Bold
  // once, and no digit reaches the cell.
  keytip_call(client, "ui.key", R"({"key":"AltLeft"})");
  keytip_call(client, "ui.key", R"({"key":"H"})");
  keytip_call(client, "ui.key", R"({"key":"1","text":"1","repeat":6})");
  keytip_call(client, "ui.key", R"({"key":"F5"})");  // a key after the release, so the wait below sees it
  // F5 opens a dialog once the held key is done.
  JsonValue report = inspect_until(client, [](const JsonValue& r) { return has_object(r, "dialog"); });
  ASSERT_TRUE(has_object(report, "dialog")) << started.program->log();
  EXPECT_EQ(journal_count(client, "home.bold"), 1u);
  EXPECT_FALSE(has_object(report, "editor")) << core::json::to_string(report);
  EXPECT_EQ(cell_value_text(client, "A1"), "\"held\"");
  EXPECT_EQ(badge_count(report), 0u);
  keytip_call(client, "ui.key", R"({"key":"Escape"})");
  (void)inspect_until(client, [](const JsonValue& r) { return !has_object(r, "dialog"); });

  // Out of the mode, ArrowDown held for four repeats moves five rows.
  keytip_call(client, "ui.key", R"({"key":"ArrowDown","repeat":4})");
  report = inspect_until(client, [](const JsonValue& r) { return name_box_of(r) == "A6"; });
  EXPECT_EQ(name_box_of(report), "A6");
  EXPECT_FALSE(has_object(report, "editor"));
  keytip_call(client, "app.quit", "{}");
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

std::string open_menu_of(const JsonValue& report) {
  const JsonValue* ribbon = report.find("ribbon");
  const JsonValue* m = ribbon != nullptr ? ribbon->find("openMenu") : nullptr;
  return m != nullptr && m->is_string() ? m->as_string() : std::string();
}

// The texts the window draws over the next frames.
std::vector<std::string> keytip_drawn_texts(mcp::ControlClient& client) {
  keytip_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  const JsonValue r = keytip_call(client, "ui.drawnTexts", "{}");
  keytip_call(client, "ui.drawnTexts", R"({"record":false})");
  return test::drawn_text_list(r);
}

bool keytip_drew(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Real keys: Alt, H, V opens Paste's drop-down under its button with its
// entries drawn, and P then pastes and closes it; Alt, O, C opens Format's,
// whose A fits the column.
TEST(ProgramKeytips, RealKeysOpenADropDownAndItsEntriesKeysRunThem) {
  test::ScratchDir dir("program-keytips-menus");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  mcp::ControlClient& client = *started.client;
  const std::string env = test::x_client_environment(started.program->xauthority(), dir);
  ASSERT_FALSE(env.empty());
  auto x_keys = [&env](const std::string& keys) {
    return std::system((env + " xdotool key --delay 80 " + keys + " > /dev/null 2>&1").c_str());
  };
  keytip_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"pasted by keys"}})");
  keytip_call(client, "engine.execute", R"({"command":"edit.copy","params":{"range":"A1"}})");
  keytip_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"C3"}})");

  ASSERT_EQ(x_keys("Alt_L h v"), 0);
  JsonValue report = inspect_until(client, [](const JsonValue& r) { return open_menu_of(r) == "ribbon_menu_paste"; });
  ASSERT_EQ(open_menu_of(report), "ribbon_menu_paste") << core::json::to_string(report.find("ribbon")->find("badges"));
  const std::vector<std::string> texts = keytip_drawn_texts(client);
  for (const char* entry : {"Paste Values", "Paste Formulas", "Transpose", "Paste Special\u2026"}) {
    EXPECT_TRUE(keytip_drew(texts, entry)) << entry;
  }
  // Every entry's badge: P Paste, V Values, F Formulas, R Formatting, T Transpose, N Link, S Paste Special….
  std::vector<std::string> badges;
  report = keytip_call(client, "ui.inspect", "{}");
  for (const JsonValue& b : report.find("ribbon")->find("badges")->items()) badges.push_back(b.find("text")->as_string());
  for (const char* badge : {"P", "V", "F", "R", "T", "N", "S"}) EXPECT_TRUE(keytip_drew(badges, badge)) << badge;
  (void)test::kept_screenshot(client, "gui-keytips-paste-menu.png");
  ASSERT_EQ(x_keys("p"), 0);
  report = inspect_until(client, [&](const JsonValue&) { return cell_value_text(client, "C3") == "\"pasted by keys\""; });
  EXPECT_EQ(cell_value_text(client, "C3"), "\"pasted by keys\"");
  EXPECT_EQ(open_menu_of(report), "");
  EXPECT_TRUE(report.find("editor")->is_null()) << "the P was the keytip's";

  ASSERT_EQ(x_keys("Alt_L o c"), 0);
  report = inspect_until(client, [](const JsonValue& r) { return open_menu_of(r) == "ribbon_menu_home.format"; });
  ASSERT_EQ(open_menu_of(report), "ribbon_menu_home.format");
  EXPECT_TRUE(keytip_drew(keytip_drawn_texts(client), "AutoFit Column Width"));
  ASSERT_EQ(x_keys("a"), 0);
  report = inspect_until(client, [&](const JsonValue& r) {
    return journal_has(client, "home.autofitColumnWidth") && open_menu_of(r).empty();
  });
  EXPECT_TRUE(journal_has(client, "home.autofitColumnWidth"));
  EXPECT_EQ(open_menu_of(report), "");
  keytip_call(client, "app.quit", "{}");
}

// Alt, F, T opens the File view's Options page, as desktop spreadsheets'
// keys do, and no letter reaches the active cell.
TEST(ProgramKeytips, AltFTOpensTheOptionsPage) {
  test::ScratchDir dir("program-keytips-file");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  for (const char* key : {"AltLeft", "F", "T"}) {
    keytip_call(client, "ui.key", std::string(R"({"key":")") + key + "\"}");
  }
  const JsonValue report = inspect_until(client, [](const JsonValue& r) {
    const JsonValue* p = r.find("backstage");
    return p != nullptr && p->is_string() && p->as_string() == "options";
  });
  const JsonValue* page = report.find("backstage");
  ASSERT_TRUE(page != nullptr && page->is_string()) << "Alt, F, T opened no File view";
  EXPECT_EQ(page->as_string(), "options");
  EXPECT_TRUE(report.find("editor")->is_null());
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(report);
  EXPECT_EQ(cell_value_text(client, "A1"), "null");
  keytip_call(client, "app.quit", "{}");
}

struct DrawnRect {
  double x = 0, y = 0, w = 0, h = 0;
};

DrawnRect drawn_rect_of(const JsonValue& item) {
  const std::vector<JsonValue>& r = item.find("rect")->items();
  return {r[0].as_number().as_f64(), r[1].as_number().as_f64(), r[2].as_number().as_f64(), r[3].as_number().as_f64()};
}

// The ribbon's badges of the last frame: text and centre.
std::vector<std::pair<std::string, std::pair<double, double>>> badges_of(const JsonValue& report) {
  std::vector<std::pair<std::string, std::pair<double, double>>> out;
  for (const JsonValue& b : report.find("ribbon")->find("badges")->items())
    out.push_back({b.find("text")->as_string(), {b.find("x")->as_number().as_f64(), b.find("y")->as_number().as_f64()}});
  return out;
}

// Alt alone badges the File button with its F beside the tabs' letters; F
// then lists under the button what each next key does, each entry with its
// badge, and types nothing into the cell; Escape steps back to the tabs'
// badges, and F, E lists Export's two keys; Escape and T then open the File
// view's Options page.
TEST(ProgramKeytips, AltBadgesTheFileButtonAndItsKeyListsWhatFollows) {
  test::ScratchDir dir("program-keytips-file-badges");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  keytip_call(client, "ui.key", R"({"key":"AltLeft"})");
  JsonValue report = inspect_until(client, [](const JsonValue& r) { return badge_count(r) > 0; });
  DrawnRect file;
  bool has_file = false;
  for (const JsonValue& t : report.find("ribbon")->find("tabs")->items()) {
    if (t.find("caption")->as_string() == "File") {
      file = drawn_rect_of(t);
      has_file = true;
    }
  }
  ASSERT_TRUE(has_file) << "no File button in the tab strip";
  const auto on_file = [&](const std::pair<std::string, std::pair<double, double>>& b) {
    return b.first == "F" && b.second.first > file.x && b.second.first < file.x + file.w &&
           b.second.second > file.y && b.second.second <= file.y + file.h;
  };
  auto badges = badges_of(report);
  EXPECT_TRUE(std::any_of(badges.begin(), badges.end(), on_file)) << core::json::to_string(*report.find("ribbon")->find("badges"));
  EXPECT_TRUE(std::any_of(badges.begin(), badges.end(), [](const auto& b) { return b.first == "H"; }));
  (void)test::kept_screenshot(client, "gui-keytips-file-badge.png");

  keytip_call(client, "ui.key", R"({"key":"F"})");
  report = inspect_until(client, [](const JsonValue& r) {
    for (const JsonValue& b : r.find("ribbon")->find("badges")->items())
      if (b.find("text")->as_string() == "O") return true;
    return false;
  });
  // Each entry under the File button, one below the other, its badge the
  // next key at its right end.
  std::vector<std::pair<std::string, DrawnRect>> entries;
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items())
    if (c.find("kind")->as_string() == "fileKeytip") entries.push_back({c.find("action")->as_string(), drawn_rect_of(c)});
  std::vector<std::string> keys;
  for (const auto& [k, r] : entries) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"FN", "FO", "FI", "FA", "FP", "FE", "FC", "FT", "FU"}));
  badges = badges_of(report);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& k = entries[i].first;
    const auto& r = entries[i].second;
    SCOPED_TRACE(k);
    EXPECT_GE(r.y, file.y + file.h);
    EXPECT_GE(r.x, file.x);
    if (i > 0) {
      EXPECT_GE(r.y, entries[i - 1].second.y + entries[i - 1].second.h - 0.5);
    }
    const bool badged = std::any_of(badges.begin(), badges.end(), [&](const auto& b) {
      return b.first == k.substr(1) && b.second.first > r.x + r.w / 2 && b.second.first < r.x + r.w &&
             b.second.second > r.y && b.second.second < r.y + r.h;
    });
    EXPECT_TRUE(badged) << "no badge " << k.substr(1) << " on its entry";
  }
  EXPECT_FALSE(std::any_of(badges.begin(), badges.end(), on_file)) << "the File badge stays after its key";
  const std::vector<std::string> texts = keytip_drawn_texts(client);
  for (const char* entry : {"New", "Open", "Save As", "Print", "Export", "Options"}) EXPECT_TRUE(keytip_drew(texts, entry)) << entry;
  (void)test::kept_screenshot(client, "gui-keytips-file-keys.png");
  EXPECT_TRUE(report.find("editor")->is_null());

  // Escape: back to the tabs' badges, the File button's among them.
  keytip_call(client, "ui.key", R"({"key":"Escape"})");
  report = inspect_until(client, [&](const JsonValue& r) {
    const auto b = badges_of(r);
    return std::any_of(b.begin(), b.end(), on_file);
  });
  badges = badges_of(report);
  EXPECT_TRUE(std::any_of(badges.begin(), badges.end(), on_file));
  // F, E: Export's two keys.
  keytip_call(client, "ui.key", R"({"key":"F"})");
  keytip_call(client, "ui.key", R"({"key":"E"})");
  report = inspect_until(client, [](const JsonValue& r) {
    std::size_t n = 0;
    for (const JsonValue& c : r.find("ribbon")->find("controls")->items()) n += c.find("kind")->as_string() == "fileKeytip";
    return n == 2;
  });
  keys.clear();
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items())
    if (c.find("kind")->as_string() == "fileKeytip") keys.push_back(c.find("action")->as_string());
  EXPECT_EQ(keys, (std::vector<std::string>{"FEA", "FEC"}));
  keytip_call(client, "ui.key", R"({"key":"Escape"})");
  keytip_call(client, "ui.key", R"({"key":"T"})");
  report = inspect_until(client, [](const JsonValue& r) {
    const JsonValue* p = r.find("backstage");
    return p != nullptr && p->is_string();
  });
  const JsonValue* page = report.find("backstage");
  ASSERT_TRUE(page != nullptr && page->is_string()) << "F, T opened no File view";
  EXPECT_EQ(page->as_string(), "options");
  EXPECT_EQ(cell_value_text(client, "A1"), "null");
  keytip_call(client, "app.quit", "{}");
}

}  // namespace
}  // namespace tabloom::gui
