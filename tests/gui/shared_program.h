// One started program shared by the cases of a suite that only look at it:
// started by the first case that needs it, put back at rest and checked
// after every case, and asked to quit when the suite ends. A case that
// leaves it changed, or fails, is named, and the next case gets a program of
// its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui::test {

// What of a `ui.inspect` report a case must leave as it found it, part by
// part: what is open (a dialog, a menu, a pane, the File view, a message, an
// editor), where the selection and the scroll stand, the settings, the
// window's size and the workbooks with whether they were changed.
inline std::map<std::string, std::string> resting_state(const core::json::JsonValue& report) {
  std::map<std::string, std::string> out;
  const auto put = [&](const std::string& part, std::initializer_list<std::string_view> path) {
    const core::json::JsonValue* v = report_member(report, path);
    out[part] = v == nullptr || v->is_null() ? "none" : core::json::to_string(*v);
  };
  put("dialog", {"dialog", "name"});
  put("message", {"message", "title"});
  put("File view", {"backstage"});
  put("ribbon menu", {"ribbon", "openMenu"});
  put("ribbon tab", {"ribbon", "tab"});
  put("grid popup", {"popup", "open", "kind"});
  put("sheet tab menu", {"bottom", "menuFrame"});
  put("Name Box list", {"formulaBarRow", "nameBoxList"});
  put("pane", {"pane"});
  put("cell editor", {"editor", "cell"});
  put("text box editor", {"textBox", "shape"});
  put("mode", {"mode"});
  put("selection", {"nameBox"});
  put("scroll", {"scroll"});
  put("selected chart", {"selectedChart"});
  put("settings", {"ui"});
  put("window", {"window"});
  put("maximised", {"windowMaximized"});
  put("workbooks", {"documents"});
  put("active workbook", {"activeDocument"});
  return out;
}

// The parts that differ, as "dialog: was none, now \"sort\"".
inline std::string resting_changes(const std::map<std::string, std::string>& before,
                                   const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [part, was] : before) {
    const auto now = after.find(part);
    const std::string is = now == after.end() ? "missing" : now->second;
    if (is == was) continue;
    out += (out.empty() ? "" : "; ") + part + ": was " + was + ", now " + is;
  }
  return out;
}

// The running case as "Suite.Case".
inline std::string current_case_name() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info == nullptr ? std::string("a case") : std::string(info->test_suite_name()) + "." + info->name();
}

// A program kept between the cases of one suite.
struct SharedProgramState {
  std::unique_ptr<ScratchDir> dir;
  StartedProgram started;
  std::map<std::string, std::string> at_rest;  // its state before the first case
  std::string last_case;                       // the case that used it last
  int cases = 0;                               // the cases it has served
};

// The fixture of a suite whose cases share one program. `Suite` is the
// suite's own class, so that each suite keeps a program of its own.
// A suite may give the program's arguments and command prefix, prepare it
// once after it starts (what every case looks at) and undo what its cases
// change before the common reset; every part of `resting_state` must then
// be as it was before the first case.
template <class Suite>
class SharedProgramFixture : public ::testing::Test, public ProgramLooks {
 public:
  static void TearDownTestSuite() { end_program(); }

 protected:
  explicit SharedProgramFixture(std::string prefix) : prefix_(std::move(prefix)) {}

  virtual std::vector<std::string> program_args(const ScratchDir&) { return {}; }
  virtual std::vector<std::string> program_prefix() { return {}; }
  virtual void prepare() {}
  virtual void undo_case() {}

  void SetUp() override {
    std::unique_ptr<SharedProgramState>& kept = shared();
    if (kept && !kept->started.client) kept.reset();
    if (!kept) {
      kept = std::make_unique<SharedProgramState>();
      std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
      std::replace(suite.begin(), suite.end(), '/', '-');
      kept->dir = std::make_unique<ScratchDir>(prefix_ + suite);
      kept->started = start_program(*kept->dir, program_args(*kept->dir), program_prefix());
      if (!kept->started.skip.empty()) {
        const std::string why = kept->started.skip;
        kept.reset();
        GTEST_SKIP() << why;
      }
      if (!kept->started.client) {
        const std::string log = kept->started.program->log();
        kept.reset();
        FAIL() << "the program did not start: " << log;
      }
      (void)inspect_when_drawn(client());
      prepare();
      if (HasFailure()) {
        end_program();
        FAIL() << "the shared program could not be prepared for the suite's cases";
      }
      kept->at_rest = resting_state(settled());
    } else {
      // What the last case left must still be at rest: a menu or a message
      // that came after its check shows here.
      const std::string changes = resting_changes(kept->at_rest, resting_state(settled()));
      if (!changes.empty()) {
        ADD_FAILURE() << kept->last_case << " left the shared program changed (" << changes
                      << "); " << current_case_name() << " starts a program of its own";
        end_program();
        SetUp();
        return;
      }
    }
  }

  void TearDown() override {
    std::unique_ptr<SharedProgramState>& kept = shared();
    if (!kept || !kept->started.client) return;
    kept->last_case = current_case_name();
    ++kept->cases;
    // A failed case may have left anything behind: it is not undone.
    if (HasFailure()) {
      end_program();
      return;
    }
    const std::string changes = left_over();
    if (!changes.empty()) {
      ADD_FAILURE() << left_over_message(kept->last_case, changes);
      end_program();
    }
  }

  // What the case has left changed once the reset is done: the changed
  // parts of `resting_state`, empty when the program is at rest again.
  std::string left_over() {
    undo_case();
    put_back_at_rest();
    const std::map<std::string, std::string>& wanted = shared()->at_rest;
    std::map<std::string, std::string> now = resting_state(settled());
    for (int waited = 0; now != wanted && waited < 5000; waited += 100) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = resting_state(control_call(client(), "ui.inspect"));
    }
    return resting_changes(wanted, now);
  }
  static std::string left_over_message(const std::string& case_name, const std::string& changes) {
    return case_name + " left the shared program changed and the reset did not undo it (" + changes +
           "); the next case starts a program of its own";
  }
  // The cases the kept program has served before this one.
  int cases_served() const { return shared() ? shared()->cases : 0; }
  // Quits the kept program: the next case starts one of its own.
  static void end_program() {
    std::unique_ptr<SharedProgramState>& kept = shared();
    if (!kept) return;
    if (kept->started.client) {
      (void)kept->started.client->call("app.quit", core::json::JsonValue::object());
      (void)kept->started.program->wait_exit(10000);
    }
    kept.reset();
  }

  // Whether the program is up for the case (not skipped, nothing fatal yet).
  bool started() const { return shared() && shared()->started.client && !IsSkipped() && !HasFatalFailure(); }
  mcp::ControlClient& client() override { return *shared()->started.client; }
  const ScratchDir& dir() const { return *shared()->dir; }
  std::string log() const { return shared()->started.program->log(); }


 private:
  static std::unique_ptr<SharedProgramState>& shared() {
    static std::unique_ptr<SharedProgramState> kept;
    return kept;
  }
  // Closes what is open and sets back what the state shows changed.
  void put_back_at_rest() {
    mcp::ControlClient& c = client();
    const auto quiet = [&](std::string_view method, std::string_view params = "{}") {
      (void)c.call(method, core::json::parse(params).value());
    };
    const std::map<std::string, std::string>& wanted = shared()->at_rest;
    for (int round = 0; round < 3; ++round) {
      const std::map<std::string, std::string> now = resting_state(settled());
      const auto changed = [&](const std::string& part) { return now.at(part) != wanted.at(part); };
      if (now == wanted) return;
      if (changed("message")) quiet("ui.message.dismiss");
      if (changed("dialog")) quiet("ui.dialog.cancel");
      if (changed("cell editor") || changed("text box editor") || changed("ribbon menu") || changed("grid popup") ||
          changed("sheet tab menu") || changed("Name Box list") || changed("File view"))
        quiet("ui.key", R"({"key":"Escape"})");
      if (changed("settings")) {
        const core::json::JsonValue ui = core::json::parse(wanted.at("settings")).value();
        const core::json::JsonValue* language = ui.find("language");
        const core::json::JsonValue* scale = ui.find("interfaceScale");
        if (language != nullptr && language->is_string())
          quiet("command", R"({"command":"app.language.set","params":{"language":")" + language->as_string() + R"("}})");
        if (scale != nullptr && scale->is_number())
          quiet("command", R"({"command":"view.interfaceScale","params":{"percent":)" +
                               core::json::to_string(*scale) + "}}");
        const core::json::JsonValue* dark = ui.find("dark");
        const core::json::JsonValue* system = ui.find("systemTheme");
        if (dark != nullptr && dark->is_bool())
          quiet("command", std::string(R"({"command":"view.theme","params":{"mode":")") +
                               (dark->as_bool() ? "dark" : "light") + R"("}})");
        if (system != nullptr && system->is_bool() && system->as_bool())
          quiet("command", R"({"command":"view.theme","params":{"mode":"system"}})");
      }
      if (changed("ribbon tab")) quiet("ui.ribbon", R"({"tab":)" + wanted.at("ribbon tab") + "}");
      if (changed("window")) {
        const core::json::JsonValue size = core::json::parse(wanted.at("window")).value();
        if (size.is_array() && size.items().size() == 2)
          quiet("ui.resize", R"({"width":)" + core::json::to_string(size.items()[0]) + R"(,"height":)" +
                                 core::json::to_string(size.items()[1]) + "}");
      }
      // Ctrl+Home scrolls the sheet back to its first cell.
      if (changed("scroll") && !changed("cell editor")) quiet("ui.key", R"({"key":"Home","ctrl":true})");
      if (changed("selection")) quiet("selection.set", R"({"range":)" + wanted.at("selection") + "}");
    }
  }

  std::string prefix_;
};

}  // namespace tabloom::gui::test
