// The program as a screen reader sees it: started under Xvfb inside a
// session bus of its own with the accessibility bus, its tree read through
// the AT-SPI client library (tests/gui/atspi_probe.py) while keys and
// commands reach it over the control channel. Without a bus it runs as
// before and still lists its nodes to the control channel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

const std::string kAxProbe = std::string(YXO_SOURCE_ROOT) + "/tests/gui/atspi_probe.py";

std::string ax_text(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.find(key);
  return m != nullptr && m->is_string() ? m->as_string() : std::string();
}
bool ax_has_state(const JsonValue& node, std::string_view state) {
  const JsonValue* s = node.find("states");
  if (s == nullptr || !s->is_array()) return false;
  for (const JsonValue& one : s->items())
    if (one.is_string() && one.as_string() == state) return true;
  return false;
}
// The first node of the tree (depth first) that the predicate picks.
const JsonValue* ax_find(const JsonValue& node, const std::function<bool(const JsonValue&)>& pick) {
  if (pick(node)) return &node;
  if (const JsonValue* c = node.find("children"); c != nullptr && c->is_array()) {
    for (const JsonValue& child : c->items())
      if (const JsonValue* hit = ax_find(child, pick)) return hit;
  }
  return nullptr;
}
const JsonValue* ax_named(const JsonValue& tree, std::string_view role, std::string_view name) {
  return ax_find(tree, [&](const JsonValue& n) { return ax_text(n, "role") == role && ax_text(n, "name") == name; });
}

// A shell command's whole output.
std::string ax_run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

class ProgramAccessibility : public ::testing::Test {
 protected:
  ProgramAccessibility() : dir_("a11y-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) {}

  void SetUp() override {
    if (::access("/usr/bin/dbus-run-session", X_OK) != 0 || ::access("/usr/libexec/at-spi-bus-launcher", X_OK) != 0) {
      GTEST_SKIP() << "no session bus runner or accessibility bus launcher installed";
    }
    // The session's own runtime folder: the accessibility bus's socket
    // lives there, apart from any other session's.
    const std::string runtime = dir_.str("runtime");
    ::mkdir(runtime.c_str(), 0700);
    // Inside the session: ask for the accessibility bus (started on
    // demand), note its address and its daemon's process id, then run
    // the program with the address.
    const std::string script =
        "addr=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) "
        "|| { echo 'no accessibility bus' >&2; exit 77; }\n"
        "addr=$(printf %s \"$addr\" | tr -d ' ')\n"
        "printf %s \"$addr\" > '" + dir_.str("atspi-address") + "'\n"
        "dbus-send --bus=\"$addr\" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.DBus | awk '{print $2}' > '" +
        dir_.str("atspi-daemon") + "'\n"
        "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > '" + dir_.str("session-address") + "'\n" +
        std::string(export_bus_address_ ? "export AT_SPI_BUS_ADDRESS=\"$addr\"\n" : "") +
        "exec \"$@\"\n";
    started_ = test::start_program(
        dir_, {}, {"env", "XDG_RUNTIME_DIR=" + runtime, "dbus-run-session", "--", "sh", "-c", script, "yxo-a11y-session"});
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    if (!started_.client) {
      const std::optional<int> ended = started_.program->wait_exit(2000);
      if (ended && *ended == 77) GTEST_SKIP() << "the accessibility bus could not start: " << started_.program->log();
    }
    ASSERT_TRUE(started_.client) << started_.program->log();
    (void)test::inspect_when_drawn(*started_.client);
    address_ = test::read_all(dir_.str("atspi-address"));
    ASSERT_FALSE(address_.empty());
  }
  void TearDown() override {
    if (started_.client) {
      (void)started_.client->call("app.quit", JsonValue::object());
      (void)started_.program->wait_exit(10000);
    }
  }

  mcp::ControlClient& client() { return *started_.client; }
  // A probe's query answered as JSON (a failed read tried again; an act,
  // which must happen once, is not).
  JsonValue probe_json(const std::string& args) {
    std::string out;
    const bool request = args.rfind("act ", 0) == 0 || args.rfind("select ", 0) == 0 ||
                         (args.rfind("choose ", 0) == 0 && args.find(" count") == std::string::npos);
    const int attempts = request ? 1 : 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      out = ax_run(probe_command(args));
      core::Result<JsonValue> v = core::json::parse(out);
      if (v.ok() && v.value().find("error") == nullptr) return std::move(v).value();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << args << ": " << out;
    return JsonValue::object();
  }
  std::string probe_command(const std::string& args) const {
    return "env -u DISPLAY AT_SPI_BUS_ADDRESS='" + address_ + "' /usr/bin/python3 " + kAxProbe + " " + args + " 2>&1";
  }
  // The application's tree as the bus gives it now (read again when the
  // program changed it while it was being read); null when no read gave it.
  JsonValue tree() {
    std::string out;
    for (int attempt = 0; attempt < 5; ++attempt) {
      out = ax_run(probe_command("tree 'YXO Sheets'"));
      core::Result<JsonValue> v = core::json::parse(out);
      if (v.ok() && v.value().find("error") == nullptr) return std::move(v).value();
    }
    ADD_FAILURE() << out;
    return JsonValue();
  }
  // The tree once `pick` finds a node in it (the program publishes after
  // its next drawn frame), or the last tree, and a failure, when none did
  // within the wait; null at once when the tree could not be read (the
  // failure is told).
  JsonValue tree_when(const std::function<bool(const JsonValue&)>& pick) {
    JsonValue t;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kProgramWaitMs);
    while (std::chrono::steady_clock::now() < until) {
      t = tree();
      if (t.is_null() || ax_find(t, pick) != nullptr) return t;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << "the bus never gave a tree with the node looked for";
    return t;
  }
  JsonValue inspect() { return test::control_call(client(), "ui.inspect"); }
  // The document's selection once it is `wanted` (a reader's request is
  // taken at the program's next frame), or as it is after the wait.
  std::string selection_becomes(const std::string& wanted) {
    std::string now;
    for (int waited = 0; waited < test::kProgramWaitMs && now != wanted; waited += 50) {
      now = ax_text(test::control_call(client(), "document.inspect"), "selection");
      if (now != wanted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return now;
  }

  test::ScratchDir dir_;
  test::StartedProgram started_;
  std::string address_;
  // Whether the program is told the accessibility bus's address, or finds
  // it through the session bus as a desktop program does.
  bool export_bus_address_ = true;
};

TEST_F(ProgramAccessibility, AScreenReaderFindsTheCellsTabsAndTheActiveCell) {
  const JsonValue first = inspect();
  EXPECT_EQ(ax_text(*first.find("accessibility"), "bridge"), "connected");
  (void)test::control_call(client(), "cell.set", R"({"cell":"B2","input":"42"})");
  (void)test::control_call(client(), "selection.set", R"({"range":"A1:C3","active":"B2"})");
  const std::string active = "B2: 42, active cell, selection A1:C3";
  const std::string view_label = "Worksheet Sheet1, cell B2, value 42, selection A1:C3";
  // The reader walks the tree while the program may still be renaming its
  // nodes: wait until the cell and the sheet view both read as they should.
  JsonValue t;
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 100) {
    t = tree_when([&](const JsonValue& n) { return ax_text(n, "name") == active; });
    if (ax_find(t, [&](const JsonValue& n) { return ax_text(n, "name") == view_label; }) != nullptr) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(ax_text(t, "role"), "application");
  EXPECT_EQ(ax_text(t, "name"), "YXO Sheets");
  const JsonValue* frame = ax_find(t, [](const JsonValue& n) { return ax_text(n, "role") == "frame"; });
  ASSERT_NE(frame, nullptr);
  const JsonValue* sheet = ax_named(*frame, "table", view_label);
  ASSERT_NE(sheet, nullptr);
  const JsonValue* cell = ax_named(*sheet, "label", active);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(ax_has_state(*cell, "selected"));
  EXPECT_TRUE(ax_has_state(*cell, "focused"));
  EXPECT_NE(ax_named(*sheet, "label", "Column B"), nullptr);
  EXPECT_NE(ax_named(*sheet, "label", "Row 2"), nullptr);
  // The bus holds the nodes the control channel lists, and where they lie.
  const JsonValue report = inspect();
  const std::vector<JsonValue>& nodes = report.find("sheetView")->find("accessibility")->find("nodes")->items();
  EXPECT_EQ(sheet->find("children")->items().size(), nodes.size());
  const std::optional<test::CellBox> b2 = test::cell_box(client(), "B2");
  ASSERT_TRUE(b2.has_value());
  const std::vector<JsonValue>& rect = cell->find("rect")->items();
  EXPECT_NEAR(rect[0].as_number().as_f64(), b2->x, 1.0);
  EXPECT_NEAR(rect[1].as_number().as_f64(), b2->y, 1.0);
  // The sheet tab is a selected button named after its sheet.
  const JsonValue* tab = ax_named(*frame, "push button", "Sheet Sheet1");
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(ax_has_state(*tab, "selected"));
  EXPECT_NE(ax_named(*frame, "push button", "New sheet"), nullptr);
  EXPECT_NE(ax_named(*frame, "page tab", "Home"), nullptr);
  EXPECT_NE(ax_named(*frame, "toggle button", "Bold"), nullptr);
  // The title bar's Dark Mode is a check box checked while the visuals are dark.
  const JsonValue* title_bar = ax_named(*frame, "panel", "Title bar");
  ASSERT_NE(title_bar, nullptr);
  const JsonValue* dark = ax_named(*title_bar, "check box", "Dark Mode");
  ASSERT_NE(dark, nullptr);
  EXPECT_FALSE(ax_has_state(*dark, "checked"));
  (void)test::control_call(client(), "ui.set", R"({"dark":true})");
  const JsonValue darkened = tree_when([](const JsonValue& n) { return ax_text(n, "name") == "Dark Mode" && ax_has_state(n, "checked"); });
  EXPECT_NE(ax_find(darkened, [](const JsonValue& n) { return ax_text(n, "name") == "Dark Mode" && ax_has_state(n, "checked"); }),
            nullptr);
  // A task pane is a panel named by its title row, holding its controls.
  (void)test::control_call(client(), "review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
  (void)test::control_call(client(), "review.showComments", R"({"on":true})");
  const JsonValue with_pane = tree_when([](const JsonValue& n) { return ax_text(n, "name") == "Comments" && ax_text(n, "role") == "panel"; });
  const JsonValue* pane = ax_named(with_pane, "panel", "Comments");
  ASSERT_NE(pane, nullptr);
  EXPECT_NE(ax_named(*pane, "push button", "Reply"), nullptr);
  EXPECT_NE(ax_named(*pane, "push button", "Close"), nullptr);
}

TEST_F(ProgramAccessibility, AMovedActiveCellAndANewSheetAreToldAsTheyHappen) {
  (void)test::control_call(client(), "cell.set", R"({"cell":"B2","input":"42"})");
  (void)test::control_call(client(), "selection.set", R"({"range":"B2"})");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "B2: 42, active cell"; });
  // Listen while a real key moves the active cell and a sheet is added.
  // It stops once it has heard the new active cell and the announcement.
  FILE* events =
      ::popen(probe_command("listen 'YXO Sheets' 30 'B3: blank, active cell' 'Sheet Rates'").c_str(), "r");
  ASSERT_NE(events, nullptr);
  char line[8192];
  ASSERT_NE(std::fgets(line, sizeof line, events), nullptr);
  ASSERT_EQ(std::string(line), "ready\n");
  (void)test::control_call(client(), "ui.key", R"({"key":"Down"})");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "B3: blank, active cell"; });
  (void)test::control_call(client(), "home.insertSheet", R"({"name":"Rates"})");
  std::vector<JsonValue> heard;
  while (std::fgets(line, sizeof line, events) != nullptr) {
    core::Result<JsonValue> v = core::json::parse(line);
    if (v.ok()) heard.push_back(std::move(v).value());
  }
  ::pclose(events);
  auto heard_event = [&](std::string_view type, std::string_view name, int detail) {
    for (const JsonValue& e : heard) {
      const JsonValue* d = e.find("detail1");
      if (ax_text(e, "type") == type && ax_text(e, "name") == name && d != nullptr &&
          d->as_number().as_f64() == detail)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(heard_event("object:state-changed:focused", "B3: blank, active cell", 1)) << heard.size();
  EXPECT_TRUE(heard_event("object:state-changed:focused", "B2: 42", 0));
  bool announced = false;
  for (const JsonValue& e : heard)
    announced = announced || (ax_text(e, "type") == "object:announcement" && ax_text(e, "text") == "Sheet Rates");
  EXPECT_TRUE(announced);
  // Once told, the tree holds the new tab selected and the old one not.
  const JsonValue t = tree_when([](const JsonValue& n) {
    return ax_text(n, "name") == "Sheet Rates" && ax_has_state(n, "selected");
  });
  const JsonValue* old_tab = ax_named(t, "push button", "Sheet Sheet1");
  ASSERT_NE(old_tab, nullptr);
  EXPECT_FALSE(ax_has_state(*old_tab, "selected"));
  const JsonValue report = inspect();
  bool listed = false;
  for (const JsonValue& s : report.find("accessibility")->find("announcements")->items())
    listed = listed || (s.is_string() && s.as_string() == "Sheet Rates");
  EXPECT_TRUE(listed);
}

TEST_F(ProgramAccessibility, TheProgramGoesOnWhenTheBusGoesAway) {
  const std::string daemon = test::read_all(dir_.str("atspi-daemon"));
  ASSERT_FALSE(daemon.empty());
  ASSERT_EQ(::kill(static_cast<pid_t>(std::stol(daemon)), SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Frames go on drawing and the keys still move the active cell.
  for (const char* key : {"Down", "Right", "Down"}) {
    core::json::JsonValue p = JsonValue::object();
    p.set("key", std::string(key));
    (void)test::control_call(client(), "ui.key", core::json::to_string(p));
  }
  (void)test::control_call(client(), "cell.set", R"({"cell":"D5","input":"7"})");
  JsonValue report;
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 50) {
    report = inspect();
    if (ax_text(report, "nameBox") == "B3") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(ax_text(report, "nameBox"), "B3");
  EXPECT_FALSE(started_.program->wait_exit(0).has_value()) << started_.program->log();
  // And it ends cleanly, its bridge let go without the bus.
  (void)test::control_call(client(), "app.quit");
  EXPECT_EQ(started_.program->wait_exit(10000), std::optional<int>(0)) << started_.program->log();
  started_.client.reset();
}

// Quitting while the bridge is on the bus ends with status 0: under
// AddressSanitizer anything the bridge made and did not let go fails it.
TEST_F(ProgramAccessibility, TheProgramEndsCleanlyWithItsBridgeConnected) {
  EXPECT_EQ(ax_text(*inspect().find("accessibility"), "bridge"), "connected");
  (void)test::control_call(client(), "app.quit");
  EXPECT_EQ(started_.program->wait_exit(30000), std::optional<int>(0)) << started_.program->log();
  started_.client.reset();
}

TEST_F(ProgramAccessibility, TheFileViewAndADialogShowTheirEntriesAndControls) {
  (void)test::control_call(client(), "command", R"({"command":"ui.backstage","params":{"page":"home"}})");
  JsonValue t = tree_when([](const JsonValue& n) { return ax_text(n, "role") == "panel" && ax_text(n, "name") == "File: Home"; });
  const JsonValue* view = ax_named(t, "panel", "File: Home");
  ASSERT_NE(view, nullptr);
  const JsonValue* home = ax_named(*view, "push button", "Home");
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(ax_has_state(*home, "selected"));
  EXPECT_NE(ax_named(*view, "push button", "Open"), nullptr);
  // The grid is not there while the File view covers the window.
  EXPECT_EQ(ax_find(t, [](const JsonValue& n) { return ax_text(n, "name").rfind("Worksheet ", 0) == 0; }), nullptr);
  // The keyboard's entry is the focused one.
  (void)test::control_call(client(), "ui.key", R"({"key":"Down"})");
  t = tree_when([](const JsonValue& n) { return ax_text(n, "name") == "Home" && ax_has_state(n, "focused"); });
  EXPECT_NE(ax_find(t, [](const JsonValue& n) { return ax_text(n, "name") == "Home" && ax_has_state(n, "focused"); }),
            nullptr);
  // Escape leaves the File view (the key reaches a later frame).
  (void)test::control_call(client(), "ui.key", R"({"key":"Escape"})");
  for (int waited = 0; waited < test::kProgramWaitMs && !inspect().find("backstage")->is_null(); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(inspect().find("backstage")->is_null());
  (void)test::control_call(client(), "ui.dialog", R"({"name":"goalSeek"})");
  t = tree_when([](const JsonValue& n) { return ax_text(n, "role") == "dialog" && ax_text(n, "name") == "Goal Seek"; });
  const JsonValue* dialog = ax_named(t, "dialog", "Goal Seek");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(ax_named(*dialog, "push button", "OK"), nullptr);
  // Every control has a name to speak: the reference fields' arrow buttons take their tips.
  std::size_t arrows = 0;
  for (const JsonValue& c : dialog->find("children")->items()) {
    const std::string name = ax_text(c, "name");
    EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
        << name;
    arrows += ax_text(c, "role") == "push button" && name != "OK" && name != "Cancel";
  }
  EXPECT_EQ(arrows, 2u);  // the set cell and the changing cell
  // And its texts are read out as labels.
  EXPECT_NE(ax_find(*dialog, [](const JsonValue& n) { return ax_text(n, "role") == "label"; }), nullptr);
  EXPECT_NE(ax_named(*dialog, "push button", "Cancel"), nullptr);
  // Check boxes and the tab rows say their states.
  (void)test::control_call(client(), "ui.dialog.cancel");
  (void)test::control_call(client(), "ui.dialog", R"({"name":"find"})");
  auto match_case = [](bool on) {
    return [on](const JsonValue& n) {
      return ax_text(n, "role") == "check box" && ax_text(n, "name") == "Match case" && ax_has_state(n, "checked") == on;
    };
  };
  t = tree_when(match_case(false));
  const JsonValue* find = ax_named(t, "dialog", "Find and Replace");
  ASSERT_NE(find, nullptr);
  EXPECT_NE(ax_find(*find, match_case(false)), nullptr);
  const JsonValue* find_tab = ax_named(*find, "list item", "Find");
  ASSERT_NE(find_tab, nullptr);
  EXPECT_TRUE(ax_has_state(*find_tab, "selected"));
  EXPECT_FALSE(ax_has_state(*ax_named(*find, "list item", "Replace"), "selected"));
  (void)test::control_call(client(), "ui.dialog.set", R"({"field":"matchCase","value":true})");
  t = tree_when(match_case(true));
  EXPECT_NE(ax_find(t, match_case(true)), nullptr);
  // Its text boxes are entries named by their labels, reading what they hold.
  (void)test::control_call(client(), "ui.dialog.set", R"({"field":"tab","value":"Replace"})");
  (void)test::control_call(client(), "ui.dialog.set", R"({"field":"with","value":"total"})");
  t = tree_when(
      [](const JsonValue& n) { return ax_text(n, "role") == "entry" && ax_text(n, "name") == "Replace with:"; });
  find = ax_named(t, "dialog", "Find and Replace");
  ASSERT_NE(find, nullptr);
  EXPECT_NE(ax_named(*find, "entry", "Find what:"), nullptr);
  EXPECT_NE(ax_named(*find, "entry", "Replace with:"), nullptr);
  // (The text is published with the frame after it was set.)
  JsonValue with;
  for (int waited = 0; waited < test::kProgramWaitMs && ax_text(with, "text") != "total"; waited += 100) {
    if (waited > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    with = probe_json("text 'YXO Sheets' 'Replace with:' entry");
  }
  EXPECT_EQ(ax_text(with, "text"), "total") << core::json::to_string(with);
}

const JsonValue* ax_member(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.find(key);
  return m != nullptr && !m->is_null() ? m : nullptr;
}
double ax_number(const JsonValue& v, std::string_view key) {
  const JsonValue* m = ax_member(v, key);
  return m != nullptr && m->is_number() ? m->as_number().as_f64() : -1;
}
std::vector<std::string> ax_texts(const JsonValue& v, std::string_view key) {
  std::vector<std::string> out;
  if (const JsonValue* m = ax_member(v, key); m != nullptr && m->is_array())
    for (const JsonValue& one : m->items()) out.push_back(one.is_string() ? one.as_string() : "?");
  return out;
}

// A reader walks the sheet as a table, reads a cell's own text, and asks
// controls to act: each act reaches the program as a click would.
TEST_F(ProgramAccessibility, AReaderWalksTheSheetAsATableReadsCellsAndActsOnControls) {
  (void)test::control_call(client(), "cell.set", R"({"cell":"B2","input":"42"})");
  (void)test::control_call(client(), "cell.set", R"({"cell":"A1","input":"Fresh this week"})");
  (void)test::control_call(client(), "cell.set", R"({"cell":"C3","input":"Wide"})");
  (void)test::control_call(client(), "home.mergeCells", R"({"range":"C3:D4"})");
  (void)test::control_call(client(), "selection.set", R"({"range":"B2"})");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "B2: 42, active cell"; });
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "C3: Wide"; });
  // B2 by its row and column: the cell, its text, its headers and its table.
  const JsonValue b2 = probe_json("table 'YXO Sheets' 1 1");
  EXPECT_EQ(ax_number(b2, "rows"), 1048576);
  EXPECT_EQ(ax_number(b2, "columns"), 16384);
  EXPECT_EQ(ax_text(b2, "name"), "Worksheet Sheet1, cell B2, value 42");
  EXPECT_EQ(ax_text(b2, "columnDescription"), "Column B");
  EXPECT_EQ(ax_text(b2, "rowDescription"), "Row 2");
  EXPECT_EQ(ax_text(b2, "columnHeader"), "Column B");
  const JsonValue* cell = ax_member(b2, "cell");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(ax_text(*cell, "name"), "B2: 42, active cell");
  EXPECT_EQ(ax_text(*cell, "text"), "42");
  EXPECT_EQ(ax_text(*cell, "table"), "Worksheet Sheet1, cell B2, value 42");
  EXPECT_EQ(ax_texts(*cell, "columnHeaders"), std::vector<std::string>{"Column B"});
  EXPECT_EQ(ax_texts(*cell, "rowHeaders"), std::vector<std::string>{"Row 2"});
  ASSERT_NE(ax_member(*cell, "position"), nullptr);
  const std::vector<JsonValue>& at = cell->find("position")->items();
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0].as_number().as_f64(), 1);
  EXPECT_EQ(at[1].as_number().as_f64(), 1);
  // D4 lies in the merge C3:D4: the table gives the merged cell, two by two.
  const JsonValue d4 = probe_json("table 'YXO Sheets' 3 3");
  const JsonValue* merged = ax_member(d4, "cell");
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(ax_text(*merged, "name"), "C3: Wide");
  EXPECT_EQ(ax_number(*merged, "rowSpan"), 2);
  EXPECT_EQ(ax_number(*merged, "columnSpan"), 2);
  EXPECT_EQ(ax_texts(*merged, "columnHeaders"), (std::vector<std::string>{"Column C", "Column D"}));
  // An empty cell has no node in the tree, and the table still answers for it.
  const JsonValue f6 = probe_json("table 'YXO Sheets' 5 5");
  ASSERT_NE(ax_member(f6, "cell"), nullptr);
  EXPECT_EQ(ax_text(*f6.find("cell"), "name"), "F6: blank");
  // A cell's text by characters and words.
  const JsonValue a1 = probe_json("text 'YXO Sheets' 'A1: Fresh this week'");
  EXPECT_EQ(ax_text(a1, "text"), "Fresh this week");
  EXPECT_EQ(ax_number(a1, "count"), 15);
  EXPECT_EQ(ax_text(a1, "char"), "r");
  EXPECT_EQ(ax_text(a1, "word"), "Fresh ");
  EXPECT_EQ(ax_number(a1, "wordEnd"), 6);

  // Cells take no input; a button's one action is a click.
  const JsonValue cell_act = probe_json("act 'YXO Sheets' label 'B2: 42, active cell'");
  EXPECT_TRUE(ax_texts(cell_act, "actions").empty());
  auto journal_has = [&](std::string_view id, std::size_t from) {
    const JsonValue j = test::control_call(client(), "engine.journal");
    for (std::size_t i = from; i < j.items().size(); ++i)
      if (ax_text(j.items()[i], "command") == id) return true;
    return false;
  };
  const std::size_t before = test::control_call(client(), "engine.journal").items().size();
  const JsonValue bold = probe_json("act 'YXO Sheets' 'toggle button' Bold");
  EXPECT_EQ(ax_texts(bold, "actions"), std::vector<std::string>{"click"});
  EXPECT_EQ(ax_member(bold, "done") != nullptr && bold.find("done")->as_bool(), true);
  bool bolded = false;
  for (int waited = 0; waited < test::kProgramWaitMs && !bolded; waited += 50) {
    bolded = journal_has("home.bold", before);
    if (!bolded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(bolded) << "the reader's click on Bold ran it";
  const JsonValue after_bold = tree_when([](const JsonValue& n) {
    return ax_text(n, "name") == "Bold" && ax_has_state(n, "checked");
  });
  EXPECT_NE(ax_find(after_bold, [](const JsonValue& n) { return ax_text(n, "name") == "Bold" && ax_has_state(n, "checked"); }),
            nullptr);
  // The tab strip's New sheet button adds a sheet, as its click does.
  (void)probe_json("act 'YXO Sheets' 'push button' 'New sheet'");
  const JsonValue added = tree_when([](const JsonValue& n) { return ax_text(n, "name") == "Sheet Sheet2"; });
  EXPECT_NE(ax_named(added, "push button", "Sheet Sheet2"), nullptr);
  const JsonValue report = inspect();
  EXPECT_GE(ax_number(*report.find("accessibility"), "requestsServed"), 2);
}

// A reader asks the table for a cell far below what shows, selects whole
// rows and columns through it, and reads back which are selected; each
// request reaches the program as the selection's command.
TEST_F(ProgramAccessibility, AReaderReadsCellsOffScreenAndSelectsRowsAndColumnsThroughTheTable) {
  (void)test::control_call(client(), "cell.set", R"({"cell":"D900000","input":"7.5"})");
  (void)test::control_call(client(), "selection.set", R"({"range":"C3"})");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "C3: blank, active cell"; });
  const JsonValue far = probe_json("table 'YXO Sheets' 899999 3");
  const JsonValue* cell = ax_member(far, "cell");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(ax_text(*cell, "name"), "D900000: 7.5");
  EXPECT_EQ(ax_text(*cell, "text"), "7.5");
  EXPECT_EQ(ax_text(*cell, "table"), "Worksheet Sheet1, cell C3, blank");
  ASSERT_NE(ax_member(*cell, "position"), nullptr);
  EXPECT_EQ(cell->find("position")->items()[0].as_number().as_f64(), 899999);
  // Past the last row there is no cell.
  EXPECT_EQ(ax_member(probe_json("table 'YXO Sheets' 1048576 0"), "cell"), nullptr);
  // Rows and columns selected by the reader, read back once the program has them.
  const std::size_t before = test::control_call(client(), "engine.journal").items().size();
  EXPECT_TRUE(probe_json("select 'YXO Sheets' add-row 4").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("5:5"), "5:5");
  EXPECT_TRUE(probe_json("select 'YXO Sheets' add-column 1").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("5:5,B:B"), "5:5,B:B");
  JsonValue lines;
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 50) {  // until the bridge has the frame that shows it
    lines = probe_json("lines 'YXO Sheets' 4 1");
    if (ax_texts(lines, "columns").size() == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(ax_member(lines, "rows") != nullptr && lines.find("rows")->items().size() == 1, true);
  EXPECT_EQ(lines.find("rows")->items()[0].as_number().as_f64(), 4);
  ASSERT_EQ(lines.find("columns")->items().size(), 1u);
  EXPECT_EQ(lines.find("columns")->items()[0].as_number().as_f64(), 1);
  EXPECT_TRUE(lines.find("rowSelected")->as_bool());
  EXPECT_TRUE(lines.find("columnSelected")->as_bool());
  EXPECT_TRUE(lines.find("cellSelected")->as_bool());
  const JsonValue other = probe_json("lines 'YXO Sheets' 5 2");
  EXPECT_FALSE(other.find("rowSelected")->as_bool());
  EXPECT_FALSE(other.find("columnSelected")->as_bool());
  EXPECT_FALSE(other.find("cellSelected")->as_bool());
  EXPECT_TRUE(probe_json("select 'YXO Sheets' remove-row 4").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("B:B"), "B:B");
  // Three requests, three selection commands.
  const JsonValue j = test::control_call(client(), "engine.journal");
  int selections = 0;
  for (std::size_t i = before; i < j.items().size(); ++i) selections += ax_text(j.items()[i], "command") == "selection.set";
  EXPECT_EQ(selections, 3);
}

// The sheet's table answers for the selection of its children: a reader
// adds and takes out cells, selects everything and clears it, each request
// one selection command; a cell it asked for by position is told when its
// value changes, like the cells of the frame.
TEST_F(ProgramAccessibility, AReaderChoosesCellsAndHearsOfCellsItAskedFor) {
  (void)test::control_call(client(), "cell.set", R"({"cell":"B2","input":"42"})");
  (void)test::control_call(client(), "cell.set", R"({"cell":"C3","input":"7"})");
  (void)test::control_call(client(), "cell.set", R"({"cell":"D900000","input":"7.5"})");
  (void)test::control_call(client(), "selection.set", R"({"range":"A1"})");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "A1: blank, active cell"; });
  // The count once the bridge has the frame that shows the selection.
  auto chosen_becomes = [&](std::size_t wanted) {
    JsonValue now;
    for (int waited = 0; waited < test::kProgramWaitMs; waited += 100) {
      now = probe_json("choose 'YXO Sheets' count");
      if (ax_member(now, "count") != nullptr && now.find("count")->as_number().as_f64() == static_cast<double>(wanted))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return now;
  };
  EXPECT_EQ(ax_texts(chosen_becomes(1), "selected"), std::vector<std::string>{"A1: blank, active cell"});
  const std::size_t before = test::control_call(client(), "engine.journal").items().size();
  EXPECT_TRUE(probe_json("choose 'YXO Sheets' add 'C3: 7'").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("A1,C3"), "A1,C3");  // the active cell stays selected
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "C3: 7, active cell, selection A1,C3"; });
  EXPECT_TRUE(probe_json("choose 'YXO Sheets' add 'B2: 42'").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("A1,C3,B2"), "A1,C3,B2");
  // The blank A1 has no node: the selected children are the two cells.
  const JsonValue two = chosen_becomes(2);
  EXPECT_EQ(ax_texts(two, "selected"),
            (std::vector<std::string>{"B2: 42, active cell, selection A1,C3,B2", "C3: 7"}));
  EXPECT_TRUE(probe_json("choose 'YXO Sheets' remove 'C3: 7'").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("A1,B2"), "A1,B2");
  EXPECT_TRUE(probe_json("choose 'YXO Sheets' all").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("A1:XFD1048576"), "A1:XFD1048576");
  EXPECT_TRUE(probe_json("choose 'YXO Sheets' clear").find("done")->as_bool());
  EXPECT_EQ(selection_becomes("B2"), "B2");
  const JsonValue j = test::control_call(client(), "engine.journal");
  int selections = 0;
  for (std::size_t i = before; i < j.items().size(); ++i) selections += ax_text(j.items()[i], "command") == "selection.set";
  EXPECT_EQ(selections, 5);

  // A cell far away, asked for by position, then changed.
  // (Asked again while the bridge takes the frames the selection changes made.)
  JsonValue asked;
  for (int waited = 0; waited < test::kProgramWaitMs && ax_member(asked, "cell") == nullptr; waited += 100) {
    if (waited > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    asked = probe_json("table 'YXO Sheets' 899999 3");
  }
  const JsonValue* far = ax_member(asked, "cell");
  ASSERT_NE(far, nullptr) << core::json::to_string(asked);
  EXPECT_EQ(ax_text(*far, "name"), "D900000: 7.5");
  FILE* events = ::popen(probe_command("listen 'YXO Sheets' 30 'D900000: 8' 8").c_str(), "r");
  ASSERT_NE(events, nullptr);
  char line[8192];
  ASSERT_NE(std::fgets(line, sizeof line, events), nullptr);
  ASSERT_EQ(std::string(line), "ready\n");
  (void)test::control_call(client(), "cell.set", R"({"cell":"D900000","input":"8"})");
  std::vector<JsonValue> heard;
  while (std::fgets(line, sizeof line, events) != nullptr) {
    core::Result<JsonValue> v = core::json::parse(line);
    if (v.ok()) heard.push_back(std::move(v).value());
  }
  ::pclose(events);
  bool renamed = false, retexted = false;
  for (const JsonValue& e : heard) {
    renamed = renamed || (ax_text(e, "type") == "object:property-change:accessible-name" && ax_text(e, "name") == "D900000: 8");
    retexted = retexted || (ax_text(e, "type").rfind("object:text-changed:insert", 0) == 0 && ax_text(e, "text") == "8");
  }
  EXPECT_TRUE(renamed) << heard.size();
  EXPECT_TRUE(retexted) << heard.size();
}

TEST_F(ProgramAccessibility, FileViewEntriesActWhenAReaderAsks) {
  (void)test::control_call(client(), "command", R"({"command":"ui.backstage","params":{"page":"home"}})");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "role") == "panel" && ax_text(n, "name") == "File: Home"; });
  const JsonValue open = probe_json("act 'YXO Sheets' 'push button' Open");
  EXPECT_EQ(ax_texts(open, "actions"), std::vector<std::string>{"click"});
  std::string page;
  for (int waited = 0; waited < test::kProgramWaitMs && page != "open"; waited += 50) {
    const JsonValue report = inspect();  // kept: `b` points into it
    const JsonValue* b = report.find("backstage");
    page = b != nullptr && b->is_string() ? b->as_string() : "";
    if (page != "open") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(page, "open");
  const JsonValue t = tree_when([](const JsonValue& n) { return ax_text(n, "name") == "File: Open"; });
  EXPECT_NE(ax_named(t, "panel", "File: Open"), nullptr);
}

// Scrolling moves every cell that stays on screen: each is told its new
// rectangle, once the scroll pauses and not at every frame of it.
TEST_F(ProgramAccessibility, CellsThatStayOnScreenAreToldTheirNewPlaceWithoutAFlood) {
  (void)test::control_call(client(), "range.fill", R"({"range":"A1:C80","input":"5"})");
  (void)test::control_call(client(), "selection.set", R"({"range":"E1"})");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "name") == "A30: 5"; });
  const std::optional<test::CellBox> a30_before = test::cell_box(client(), "A30");
  const std::optional<test::CellBox> grid_cell = test::cell_box(client(), "B5");
  ASSERT_TRUE(a30_before && grid_cell);
  const double told_before = ax_number(*inspect().find("accessibility"), "boundsTold");
  // The listener stops once it hears of E30 as the active cell, which the
  // test selects once every move is told (or after three minutes).
  FILE* events = ::popen(probe_command("listen 'YXO Sheets' 180 'E30: blank, active cell'").c_str(), "r");
  ASSERT_NE(events, nullptr);
  char line[8192];
  ASSERT_NE(std::fgets(line, sizeof line, events), nullptr);
  ASSERT_EQ(std::string(line), "ready\n");
  // Twenty wheel steps, a frame each, scrolling down. The frames move the
  // cells until the last step is handled: the requests are answered at
  // once, each step waiting for a frame of its own.
  const auto scroll_start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    core::json::JsonValue p = JsonValue::object();
    p.set("x", grid_cell->x + 5);
    p.set("y", grid_cell->y + 5);
    p.set("dy", -12.0);
    (void)test::control_call(client(), "ui.wheel", core::json::to_string(p));
  }
  test::wait_input_handled(client());
  const std::optional<test::CellBox> a30_after = test::cell_box(client(), "A30");
  const std::optional<test::CellBox> a31_after = test::cell_box(client(), "A31");
  ASSERT_TRUE(a30_after && a31_after);
  ASSERT_LT(a30_after->y, a30_before->y) << "the sheet scrolled";
  // The bridge has taken the last frame once a reader finds A30 where it
  // is now; its moves are told when no frame has moved them for a while,
  // and then the count of rectangles told stays put.
  (void)tree_when([&](const JsonValue& n) {
    const JsonValue* r = n.find("rect");
    return ax_text(n, "name") == "A30: 5" && r != nullptr && r->items().size() == 4 &&
           std::abs(r->items()[1].as_number().as_f64() - a30_after->y) < 1.0;
  });
  // The moving frames reached the bridge between the first wheel step and
  // now: on a loaded machine its thread takes them well after the window
  // drew them, so their time is measured to here.
  const double scroll_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - scroll_start).count();
  double told_now = ax_number(*inspect().find("accessibility"), "boundsTold");
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double again = ax_number(*inspect().find("accessibility"), "boundsTold");
    if (again == told_now && again > told_before) break;
    told_now = again;
  }
  (void)test::control_call(client(), "selection.set", R"({"range":"E30"})");
  std::vector<JsonValue> heard;
  while (std::fgets(line, sizeof line, events) != nullptr) {
    core::Result<JsonValue> v = core::json::parse(line);
    if (v.ok()) heard.push_back(std::move(v).value());
  }
  ::pclose(events);
  // The last rectangles told for A30 and A31 lie a row apart, where the cells are now.
  std::map<std::string, std::vector<std::vector<double>>> told;
  for (const JsonValue& e : heard) {
    if (ax_text(e, "type").rfind("object:bounds-changed", 0) != 0 || e.find("rect") == nullptr) continue;
    std::vector<double> r;
    for (const JsonValue& v : e.find("rect")->items()) r.push_back(v.as_number().as_f64());
    told[ax_text(e, "name")].push_back(r);
  }
  ASSERT_FALSE(told["A30: 5"].empty()) << heard.size() << " events heard";
  ASSERT_FALSE(told["A31: 5"].empty());
  EXPECT_NEAR(told["A31: 5"].back()[1] - told["A30: 5"].back()[1], a31_after->y - a30_after->y, 1.0);
  EXPECT_NEAR(told["A30: 5"].back()[3], a30_after->h, 1.0);
  // Every cell still on screen was told, at most four times a second while
  // the twenty frames moved it and once after (however slowly the frames
  // came), never once a frame while they came faster than that, and never
  // more than once a frame.
  const auto at_most = static_cast<std::size_t>(std::ceil(scroll_ms / 250.0)) + 2;
  const std::size_t per_frames = scroll_ms < 20 * 250.0 ? 19 : 20;
  std::size_t cells_told = 0;
  for (const auto& [name, rects] : told) {
    if (name.size() < 4 || name.substr(name.size() - 3) != ": 5") continue;
    ++cells_told;
    EXPECT_LE(rects.size(), std::min(at_most, per_frames)) << name << " over " << scroll_ms << " ms";
  }
  EXPECT_GE(cells_told, 40u);
  const double told_after = ax_number(*inspect().find("accessibility"), "boundsTold");
  EXPECT_GT(told_after, told_before);
}

// The program finds the bus through the session bus, as on a desktop, and
// comes back to it when the bus is started again.
class ProgramAccessibilityFoundBySession : public ProgramAccessibility {
 protected:
  ProgramAccessibilityFoundBySession() { export_bus_address_ = false; }
};

TEST_F(ProgramAccessibilityFoundBySession, TheProgramRegistersAgainWhenTheBusComesBack) {
  auto bridge = [&] { return inspect().find("accessibility")->find("bridge")->as_string(); };
  auto wait_bridge = [&](std::string_view prefix) {
    std::string b;
    for (int waited = 0; waited < test::kProgramWaitMs; waited += 100) {
      b = bridge();
      if (b.rfind(prefix, 0) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return b;
  };
  EXPECT_EQ(wait_bridge("connected"), "connected");
  (void)tree_when([](const JsonValue& n) { return ax_text(n, "role") == "table"; });
  const std::string daemon = test::read_all(dir_.str("atspi-daemon"));
  ASSERT_FALSE(daemon.empty());
  ASSERT_EQ(::kill(static_cast<pid_t>(std::stol(daemon)), SIGTERM), 0);
  EXPECT_EQ(wait_bridge("unavailable"), "unavailable: the accessibility bus went away");
  // The session starts the bus again when asked for it.
  const std::string session = test::read_all(dir_.str("session-address"));
  ASSERT_FALSE(session.empty());
  std::string again = ax_run("dbus-send --bus='" + session +
                             "' --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress");
  again.erase(std::remove_if(again.begin(), again.end(), [](unsigned char c) { return std::isspace(c); }), again.end());
  ASSERT_EQ(again.rfind("unix:", 0), 0u) << again;
  address_ = again;
  EXPECT_EQ(wait_bridge("connected"), "connected");
  EXPECT_EQ(ax_number(*inspect().find("accessibility"), "connections"), 2);
  // A reader on the new bus finds the program and what it shows now, in
  // its place: the cell in the sheet's table in the window, as before the
  // bus went (the window's place on the old bus given to a cell on the new
  // one made the cell the application's child, and the reader walking from
  // there crashed).
  (void)test::control_call(client(), "cell.set", R"({"cell":"B2","input":"Back"})");
  (void)test::control_call(client(), "selection.set", R"({"range":"B2"})");
  const JsonValue t = tree_when([](const JsonValue& n) { return ax_text(n, "name") == "B2: Back, active cell"; });
  ASSERT_FALSE(t.is_null());
  const JsonValue* top = t.find("children");
  ASSERT_TRUE(top != nullptr && top->is_array() && top->items().size() == 1) << core::json::to_string(t);
  const JsonValue& frame = top->items().front();
  EXPECT_EQ(ax_text(frame, "role"), "frame") << core::json::to_string(t);
  const JsonValue* sheet = ax_find(frame, [](const JsonValue& n) { return ax_text(n, "role") == "table"; });
  ASSERT_NE(sheet, nullptr) << core::json::to_string(t);
  EXPECT_NE(ax_named(*sheet, "label", "B2: Back, active cell"), nullptr);
}

// No session bus named: the program never starts a bridge, and the
// control channel still lists the window's nodes.
class ProgramWithoutBus : public test::ProgramFixture {
 protected:
  ProgramWithoutBus() : ProgramFixture("no-bus-") {}
  void SetUp() override {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    ProgramFixture::SetUp();
  }
};

TEST_F(ProgramWithoutBus, NothingConnectsAndTheNodesAreStillListed) {
  if (!started()) return;
  (void)test::control_call(client(), "selection.set", R"({"range":"C3"})");
  const JsonValue report = test::control_call(client(), "ui.inspect");
  const JsonValue& access = *report.find("accessibility");
  EXPECT_EQ(ax_text(access, "bridge"), "off");
  bool tab = false, ribbon = false;
  for (const JsonValue& n : access.find("nodes")->items()) {
    tab = tab || (ax_text(n, "name") == "Sheet Sheet1" && ax_text(n, "parent") == "sheet-tabs");
    ribbon = ribbon || (ax_text(n, "name") == "Home" && ax_text(n, "role") == "pageTab");
  }
  EXPECT_TRUE(tab);
  EXPECT_TRUE(ribbon);
  EXPECT_GT(access.find("sheetViewNodes")->as_number().as_f64(), 20.0);
}

}  // namespace
}  // namespace tabloom::gui
