// Every control of the ribbon and every entry of its drop-downs, clicked by
// action id (`ui.ribbon {"click"}`) in the real program under Xvfb, each on
// a small workbook opened afresh: a command reaches the engine with the
// control's parameters (the journal's last entry, or the command count for
// the queries the journal does not keep), a dialog or task pane opens, an
// interface setting takes its value, a drop-down opener opens its
// drop-down. A refusal passes only where the table below expects it, with
// its message. The Data tab's what-if menu, Forecast Sheet, Data Analysis
// and Solver are named with the dialogs they open.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/json.h"
#include "engine/registry.h"
#include "gui/actions/internal/actions.h"
#include "gui/app/internal/control_methods.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/views/internal/view_registry.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// What a click must leave. Kinds: "journal" (the journal's last entry is
// `value`, its parameters holding the action's), "ran" (an engine command
// ran, none journalled), "dialog" (the dialog `value` is open, titled
// `title` when given), "pane" (the task pane `value`), "menu" (a drop-down
// open), "ui" (the interface setting `value` is `title`, as JSON),
// "uiFlip" (the setting `value` flipped), "refused" (a message holding
// `value`), "editor" (the header editor's text changed), "editorOn" (the
// header editor edits the `value` part), "none" (nothing opens or runs). A
// dialog runs no command before OK unless `runs`.
struct Expect {
  std::string kind;
  std::string value;
  std::string title;
  bool runs = false;
};

// A click with its own start: the selection, and what runs first (commands,
// or control-channel methods named "ui.…").
struct ControlCase {
  std::string action;
  std::string selection = "B2:C4";
  std::vector<std::pair<std::string, std::string>> before;
  std::optional<Expect> expect;  // none: what the action's kind says
};

using Steps = std::vector<std::pair<std::string, std::string>>;

const Steps& chart_selected() {
  static const Steps s{{"insert.chart", R"({"range":"A1:C4","type":"column"})"}};
  return s;
}

// The outcomes the action's kind alone does not tell, and the starts some
// controls need to have something to act on.
std::map<std::string, ControlCase> special_cases() {
  std::map<std::string, ControlCase> m;
  auto add = [&](ControlCase c) { m[c.action] = std::move(c); };
  const Steps copied{{"edit.copy", R"({"range":"B2:C3"})"}};
  add({"edit.paste", "E8", copied, Expect{"journal", "edit.paste", ""}});
  for (const char* what : {"values", "formulas", "formats", "transpose", "link"}) {
    add({std::string("edit.pasteSpecial:") + what, "E8", copied, std::nullopt});
  }
  // Paste Special opens with something to paste (with nothing, it says so in passing).
  add({"dialog:pasteSpecial", "E8", copied, Expect{"dialog", "pasteSpecial", "Paste Special"}});
  add({"insert.headerFooter", "B2", {}, Expect{"journal", "view.pageLayout", ""}});
  add({"insert.recommendedCharts", "A1:C4", {}, std::nullopt});
  add({"insert.pivotTable", "A1:C4", {}, std::nullopt});
  add({"insert.table", "A1:C4", {}, std::nullopt});
  add({"insert.slicer", "E2", {}, std::nullopt});
  add({"edit.flashFill", "D3:D4", {}, std::nullopt});
  add({"data.autoOutline", "A1:C5", {}, std::nullopt});
  const Steps filtered{{"data.filter", "{}"}};
  add({"data.clearFilter", "A1", filtered, std::nullopt});
  add({"data.reapply", "A1", filtered, std::nullopt});
  const Steps grouped{{"data.group", R"({"rows":"2:3"})"}};
  for (const char* id : {"data.ungroup", "data.showDetail", "data.hideDetail", "data.clearOutline"}) {
    add({id, "B2:C3", grouped, std::nullopt});
  }
  add({"formulas.tracePrecedents", "B5", {}, Expect{"ran", "", ""}});
  add({"formulas.traceDependents", "B2", {}, Expect{"ran", "", ""}});
  add({"formulas.traceError", "D5", {{"cell.set", R"({"cell":"D5","input":"=1/0"})"}}, Expect{"ran", "", ""}});
  add({"formulas.createFromSelection", "A1:C4", {}, std::nullopt});
  for (const char* kind : {"formulas", "notes", "conditionalFormats", "constants", "dataValidation"}) {
    add({std::string("edit.goToSpecial:") + kind, "A1", {}, std::nullopt});
  }
  const Steps commented{{"review.newComment", R"({"cell":"B2","text":"Check"})"}};
  add({"review.deleteComment", "B2", commented, std::nullopt});
  add({"review.showNote", "A3", {}, std::nullopt});
  add({"review.nextComment", "A1", commented, std::nullopt});
  add({"review.previousComment", "A1", commented, std::nullopt});
  // Spelling opens on the first word it questions, which it selects.
  add({"dialog:spelling", "A1", {{"cell.set", R"({"cell":"A6","input":"Wrnog"})"}},
       Expect{"dialog", "spelling", "", true}});
  // The header and footer editor's elements go where its caret is, its
  // presets and options to the page setup.
  const Steps editing{{"ui.ribbon", R"({"click":"insert.headerFooter"})"}};
  for (const char* element : {"pageNumber", "numberOfPages", "currentDate", "currentTime", "filePath", "fileName",
                              "sheetName"}) {
    add({std::string("headerFooter.") + element, "B2", editing, Expect{"editor", "", ""}});
  }
  for (int n = 0; n <= 6; ++n) {
    for (const char* part : {"header", "footer"}) {
      add({std::string("headerFooter.") + part + ":" + std::to_string(n), "B2", editing,
           Expect{"journal", "pageLayout.headerFooter", ""}});
    }
  }
  for (const char* option : {"differentFirst", "differentOddEven"}) {
    add({std::string("headerFooter.") + option, "B2", editing, Expect{"journal", "pageLayout.headerFooter", ""}});
  }
  add({"headerFooter.goToFooter", "B2", editing, Expect{"editorOn", "footer", ""}});
  add({"headerFooter.goToHeader", "B2", {editing[0], {"ui.ribbon", R"({"click":"headerFooter.goToFooter"})"}},
       Expect{"editorOn", "header", ""}});
  // A note opens the note form, a comment the comment form.
  add({"dialog:comment:note", "B2", {}, Expect{"dialog", "note", ""}});
  // The what-if tools, Forecast Sheet, Data Analysis and Solver, by their dialogs.
  add({"dialog:scenarioManager", "B2", {}, Expect{"dialog", "scenarioManager", "Scenario Manager"}});
  add({"dialog:goalSeek", "B5", {}, Expect{"dialog", "goalSeek", "Goal Seek"}});
  add({"dialog:dataTable", "A1:C4", {}, Expect{"dialog", "dataTable", "Data Table"}});
  add({"dialog:forecastSheet", "A1:B4", {}, Expect{"dialog", "forecastSheet", "Create Forecast Worksheet"}});
  add({"data.analysisToolPak", "B2:B4", {}, Expect{"dialog", "analysisToolPak", "Data Analysis"}});
  add({"data.solver", "B5", {}, Expect{"dialog", "solver", "Solver Parameters"}});
  add({"data.consolidate", "A1:C4", {}, Expect{"dialog", "consolidate", "Consolidate"}});
  add({"data.advancedFilter", "A1:C4", {}, Expect{"dialog", "advancedFilter", "Advanced Filter"}});
  // Protect Workbook asks for the password first.
  add({"review.protectWorkbook", "B2", {}, Expect{"dialog", "protectWorkbook", "Protect Structure and Windows"}});
  // The pen tiles stand in the ribbon itself: their opener opens nothing.
  add({"picker:draw.pens", "B2", {}, Expect{"none", "", ""}});
  // Arrange needs a selected object; without one it says so.
  add({"arrange.bringForward", "B2", {}, Expect{"refused", "Select a picture, shape or chart first.", ""}});
  add({"arrange.sendBackward", "B2", chart_selected(), std::nullopt});
  // Refusals this workbook gives, and why.
  add({"draw.inkToShape", "B2", {}, Expect{"refused", "There is no ink to convert.", ""}});  // no ink drawn
  add({"automate.vbaSource", "B2", {}, Expect{"refused", "This workbook has no macros to view.", ""}});  // no VBA in it
  // Interface verbs: the setting each one sets.
  add({"view.darkMode", "B2", {}, Expect{"uiFlip", "dark", ""}});
  add({"view.animations", "B2", {}, Expect{"uiFlip", "animations", ""}});
  add({"view.theme:system", "B2", {{"view.theme", R"({"mode":"dark"})"}}, Expect{"ui", "systemTheme", "true"}});
  add({"view.theme:light", "B2", {{"view.theme", R"({"mode":"dark"})"}}, Expect{"ui", "dark", "false"}});
  add({"view.theme:dark", "B2", {{"view.theme", R"({"mode":"light"})"}}, Expect{"ui", "dark", "true"}});
  for (int n : {75, 90, 100, 110, 125, 150, 175, 200}) {
    const std::string from = n == 100 ? R"({"percent":125})" : R"({"percent":100})";
    add({"view.interfaceScale:" + std::to_string(n), "B2", {{"view.interfaceScale", from}},
         Expect{"ui", "interfaceScale", std::to_string(n)}});
    add({"view.gridScale:" + std::to_string(n), "B2", {{"view.gridScale", from}},
         Expect{"ui", "gridScale", std::to_string(n)}});
  }
  for (const char* code : {"en", "de", "es", "fr", "ja", "zh", "ko", "ru", "pt", "cs", "sr", "uk"}) {
    const std::string from = std::string(code) == "en" ? R"({"language":"de"})" : R"({"language":"en"})";
    add({std::string("app.language:") + code, "B2", {{"app.language.set", from}},
         Expect{"ui", "language", std::string("\"") + code + "\""}});
  }
  return m;
}

// Cases beside the one per control: the same control on another start.
std::vector<ControlCase> extra_cases() {
  return {
      // On a protected sheet Protect Sheet is Unprotect Sheet.
      {"dialog:protectSheet", "B2", {{"review.protectSheet", "{}"}}, Expect{"dialog", "unprotectSheet", ""}},
      // Bring Forward with a chart selected moves it.
      {"arrange.bringForward", "B2", chart_selected(), Expect{"journal", "arrange.bringForward", ""}},
      // A structure locked with a password asks for it; without one it is unlocked at once.
      {"review.protectWorkbook", "B2", {{"review.protectWorkbook", R"({"on":true,"password":"k"})"}},
       Expect{"dialog", "unprotectWorkbook", "Unprotect Workbook"}},
      {"review.protectWorkbook", "B2", {{"review.protectWorkbook", R"({"on":true})"}},
       Expect{"journal", "review.protectWorkbook", ""}},
      // A click on the armed Format Painter turns it off and runs nothing.
      {"edit.formatPainter", "B2", {{"edit.formatPainter", "{}"}}, Expect{"none", "", ""}},
  };
}

// The tab each action is offered on: the tab of its control, or of the
// control whose drop-down (or sub-menu) lists it.
std::map<std::string, std::string> tab_of_actions() {
  std::map<std::string, std::string> menu_tab;
  for (const RibbonRow& r : all_ribbon_rows()) {
    if (!r.menu.empty()) menu_tab.emplace(std::string(r.menu), std::string(r.tab));
  }
  menu_tab.emplace("themeMode", "View");
  for (int pass = 0; pass < 3; ++pass) {
    for (const RibbonMenu& m : ribbon_menus()) {
      const auto parent = menu_tab.find(std::string(m.id));
      if (parent == menu_tab.end()) continue;
      for (std::string_view e : m.entries) {
        if (e.starts_with("menu:")) menu_tab.emplace(std::string(e.substr(5)), parent->second);
      }
    }
  }
  std::map<std::string, std::string> out;
  for (const RibbonRow& r : all_ribbon_rows()) out.emplace(std::string(r.action), std::string(r.tab));
  for (const RibbonMenu& m : ribbon_menus()) {
    const auto tab = menu_tab.find(std::string(m.id));
    for (std::string_view e : m.entries) {
      if (e == "-" || e.starts_with("menu:")) continue;
      out.emplace(std::string(e), tab != menu_tab.end() ? tab->second : std::string("?"));
    }
  }
  return out;
}

// Controls this test does not click, and where they are tested instead.
bool typed_not_clicked(std::string_view action) {
  return action == "table.rename";  // a text field: TheTableNameFieldRenamesItsTable types into it
}

// Whether a click may leave the interface (or the engine's options) changed
// for the clicks after it.
bool changes_interface(std::string_view action) {
  const UiAction* a = find_ui_action(action);
  if (a == nullptr) return true;
  for (std::string_view id : {"view.formulaBar", "view.ruler", "review.showComments", "view.darkMode",
                              "view.animations"}) {
    if (a->target == id) return true;
  }
  return a->kind == ActionKind::Command && is_interface_command(a->target);
}

// Whether `wanted` holds each member of `given` with the same value.
bool holds_members(const JsonValue& given, const JsonValue& wanted) {
  if (!wanted.is_object()) return true;
  if (!given.is_object()) return wanted.members().empty();
  for (const auto& [key, value] : wanted.members()) {
    const JsonValue* got = given.find(key);
    if (got == nullptr) return false;
    JsonValue a = *got, b = value;
    a.order_keys_deep();
    b.order_keys_deep();
    if (core::json::to_string(a) != core::json::to_string(b)) return false;
  }
  return true;
}

class ProgramRibbonControls : public test::ProgramFixture {
 protected:
  ProgramRibbonControls() : ProgramFixture("program-ribbon-controls-") {}

  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  core::Result<JsonValue> try_command(std::string_view id, std::string_view params) {
    JsonValue p = JsonValue::object();
    p.set("command", std::string(id));
    p.set("params", core::json::parse(params).value());
    return client().call("command", std::move(p));
  }
  void run(std::string_view id, std::string_view params) {
    const core::Result<JsonValue> r = try_command(id, params);
    ASSERT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error());
  }
  // The report once the input and requests so far have been drawn.
  JsonValue settled() {
    JsonValue report;
    for (int i = 0; i < 200; ++i) {
      report = call("ui.inspect");
      const JsonValue* pending = report.find("pendingInput");
      if (pending != nullptr && pending->is_number() && pending->as_number().as_f64() == 0 && i >= 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return report;
  }
  std::size_t journal_size() { return call("engine.journal").items().size(); }

  // The small workbook every click starts from: a block of figures with
  // totals, a note, a rule, a validation, a table, a hidden sheet and one
  // more, saved once.
  void SetUp() override {
    ProgramFixture::SetUp();
    if (!started()) return;
    for (const auto& [cell, input] : std::vector<std::pair<const char*, const char*>>{
             {"A1", "Region"}, {"B1", "Q1"},  {"C1", "Q2"},   {"A2", "North"},       {"A3", "South"},
             {"A4", "East"},   {"B2", "10"},  {"B3", "20"},   {"B4", "30"},          {"C2", "1"},
             {"C3", "2"},      {"C4", "3"},   {"D2", "NORTH"}, {"B5", "=SUM(B2:B4)"}, {"C5", "=SUM(C2:C4)"},
             {"E1", "Item"},   {"F1", "Qty"}, {"E2", "a"},    {"F2", "1"},           {"E3", "b"},
             {"F3", "2"}}) {
      run("cell.set", std::string(R"({"cell":")") + cell + R"(","input":")" + input + R"("})");
    }
    run("review.newNote", R"({"cell":"A3","text":"Dry season"})");
    run("data.validation", R"({"range":"B2:B4","type":"whole","operator":"between","formula1":"0","formula2":"100"})");
    run("home.conditionalFormat", R"({"range":"C2:C4","rule":{"type":"duplicate"}})");
    run("insert.table", R"({"range":"E1:F3"})");
    run("home.insertSheet", "{}");
    run("home.insertSheet", "{}");
    run("sheet.hide", R"({"sheet":"Sheet2"})");
    run("sheet.activate", R"({"sheet":"Sheet1"})");
    fixture_ = dir_.str("controls.xlsx");
    JsonValue p = JsonValue::object();
    p.set("path", fixture_);
    run("file.saveAs", core::json::to_string(p));
    (void)call("ui.message.dismiss");
  }

  // The interface put back as it started, whatever the last click changed.
  void put_back_interface() {
    for (const auto& [id, params] : std::vector<std::pair<const char*, const char*>>{
             {"view.theme", R"({"mode":"light"})"},
             {"view.interfaceScale", R"({"percent":100})"},
             {"view.gridScale", R"({"percent":100})"},
             {"app.language.set", R"({"language":"en"})"},
             {"view.animations", R"({"on":true})"},
             {"view.formulaBar", R"({"on":true})"},
             {"view.ruler", R"({"on":true})"},
             {"review.showComments", R"({"on":false})"}}) {
      run(id, params);
    }
    (void)try_command("automate.recordActions", R"({"stop":true})");  // only while recording
  }

  // Opens the workbook afresh with the case's start, on the control's tab.
  void start_case(const ControlCase& c, const std::string& tab) {
    (void)call("ui.dialog.cancel");
    (void)call("ui.message.dismiss");
    if (call("ui.inspect").find("ribbon")->find("openMenu")->is_string()) {
      (void)call("ui.key", R"({"key":"Escape"})");  // the drop-down the last click opened
      (void)settled();
    }
    run("file.close", R"({"force":true})");
    JsonValue p = JsonValue::object();
    p.set("path", fixture_);
    run("file.open", core::json::to_string(p));
    run("selection.set", R"({"range":")" + c.selection + R"("})");
    for (const auto& [id, params] : c.before) {
      if (id.starts_with("ui.")) {
        (void)call(id, params);
        (void)settled();
      } else {
        run(id, params);
      }
    }
    (void)call("ui.ribbon", R"({"tab":")" + tab + R"("})");
    (void)settled();
  }

  // The outcome the action's kind says when the table names none.
  Expect expected_of(const UiAction& a) {
    switch (a.kind) {
      case ActionKind::Command:
      case ActionKind::CatalogCommand: {
        const engine::CommandDescriptor* c = engine::find_command(a.target);
        if (c != nullptr && !c->recordable()) return {"ran", "", ""};
        return {"journal", std::string(a.target), ""};
      }
      case ActionKind::Dialog: {
        const ViewRow* v = find_view(a.target);
        if (v != nullptr && v->kind == ViewKind::Pane) return {"pane", std::string(v->pane), ""};
        return {"dialog", std::string(a.target), ""};
      }
      case ActionKind::Picker:
        return {"menu", "", ""};
      case ActionKind::Tab:
        return {"ui", "ribbonTab", "\"" + std::string(a.target) + "\""};
      case ActionKind::Grid:
      case ActionKind::Unavailable:
        break;
    }
    return {"none", "", ""};
  }

  // Clicks the control and checks what it left; the reason it failed, or empty.
  std::string click_and_check(const ControlCase& c, const std::string& tab) {
    const UiAction* a = find_ui_action(c.action);
    if (a == nullptr) return "no action";
    if (a->kind == ActionKind::Command && is_interface_command(a->target) && !c.expect) {
      return "an interface verb needs its setting in the table";
    }
    const Expect want = c.expect.value_or(expected_of(*a));
    start_case(c, tab);
    if (HasFatalFailure()) return "the start failed";
    const JsonValue before = call("ui.inspect");
    const std::size_t journal = journal_size();
    const double commands = before.find("perf")->find("engineCommands")->as_number().as_f64();
    const core::Result<JsonValue> clicked = client().call("ui.ribbon", core::json::parse(R"({"click":")" + c.action + R"("})").value());
    if (!clicked.ok()) return "the click was refused: " + clicked.error();
    JsonValue after = settled();
    // A drop-down or dialog opens in the frame after the request.
    for (int i = 0; i < 20 && want.kind == "menu" && after.find("ribbon")->find("openMenu")->is_null(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      after = call("ui.inspect");
    }
    const JsonValue* message = after.find("message");
    const std::string message_text =
        message != nullptr && message->is_object() ? message->find("text")->as_string() : std::string();
    // Whatever the window says reads as a person's sentence, not as the
    // engine's wording for scripts.
    const JsonValue* toast = after.find("toast");
    for (const std::string& said : {message_text, toast != nullptr && toast->is_string() ? toast->as_string() : std::string()}) {
      if (said.empty()) continue;
      const bool for_scripts = said.find('`') != std::string::npos || said.find("invalid parameters") != std::string::npos ||
                               said.find("not available right now") != std::string::npos ||
                               (said.front() >= 'a' && said.front() <= 'z');
      if (for_scripts) return "a message worded for scripts: " + said;
    }
    if (want.kind == "refused") {
      return message_text.find(want.value) != std::string::npos ? "" : "no refusal holding \"" + want.value +
                                                                        "\" (message: \"" + message_text + "\")";
    }
    if (!message_text.empty()) return "refused: " + message_text;
    if (want.kind == "journal") {
      const JsonValue entries = call("engine.journal");
      if (entries.items().size() <= journal) return "nothing journalled";
      const JsonValue& last = entries.items().back();
      if (last.find("command")->as_string() != want.value) return "journalled " + last.find("command")->as_string();
      const core::Result<JsonValue> args = core::json::parse(a->args);
      if (want.value == a->target && args.ok() && !holds_members(*last.find("params"), args.value())) {
        return "sent " + core::json::to_string(*last.find("params")) + ", not " + std::string(a->args);
      }
      return {};
    }
    if (want.kind == "ran") {
      if (after.find("perf")->find("engineCommands")->as_number().as_f64() <= commands) return "ran no command";
      return journal_size() == journal ? "" : "journalled a command";
    }
    if (want.kind == "dialog") {
      const JsonValue* d = after.find("dialog");
      if (d == nullptr || !d->is_object()) return "no dialog";
      if (d->find("name")->as_string() != want.value) return "dialog " + d->find("name")->as_string();
      if (!want.title.empty() && d->find("title")->as_string() != want.title) {
        return "dialog titled " + d->find("title")->as_string();
      }
      return want.runs || journal_size() == journal ? "" : "the dialog ran a command before OK";
    }
    if (want.kind == "pane") {
      const JsonValue* p = after.find("pane");
      return p != nullptr && p->is_string() && p->as_string() == want.value ? "" : "pane " + core::json::to_string(*p);
    }
    if (want.kind == "none") {
      if (after.find("dialog")->is_object()) return "a dialog opened";
      return journal_size() == journal ? "" : "a command ran";
    }
    if (want.kind == "menu") {
      return after.find("ribbon")->find("openMenu")->is_string() ? "" : "no drop-down open";
    }
    if (want.kind == "editor" || want.kind == "editorOn") {
      const JsonValue* was = before.find("pageLayout")->find("headerEditor");
      const JsonValue* now = after.find("pageLayout")->find("headerEditor");
      if (now == nullptr || !now->find("open")->as_bool()) return "the header editor is not open";
      if (want.kind == "editorOn") return now->find("key")->as_string() == want.value ? "" : "the editor edits " + now->find("key")->as_string();
      return core::json::to_string(*now->find("texts")) != core::json::to_string(*was->find("texts")) ? "" : "the header text is unchanged";
    }
    if (want.kind == "ui" || want.kind == "uiFlip") {
      const JsonValue* now = want.value == "ribbonTab" ? after.find("ribbon")->find("tab") : after.find("ui")->find(want.value);
      const JsonValue* was = want.value == "ribbonTab" ? before.find("ribbon")->find("tab") : before.find("ui")->find(want.value);
      if (now == nullptr || was == nullptr) return "no setting " + want.value;
      if (want.kind == "uiFlip") return core::json::to_string(*now) != core::json::to_string(*was) ? "" : want.value + " unchanged";
      return core::json::to_string(*now) == want.title ? "" : want.value + " is " + core::json::to_string(*now);
    }
    return "no outcome known for its kind";
  }

  // Clicks every control and entry offered on `tabs` (the cases of one
  // part of `parts`); each failure named.
  void click_every_control(const std::set<std::string>& tabs, int part, int parts) {
    const std::map<std::string, ControlCase> special = special_cases();
    std::vector<ControlCase> cases;
    for (const auto& [action, tab] : tab_of_actions()) {
      if (!tabs.contains(tab) || typed_not_clicked(action)) continue;
      const auto s = special.find(action);
      cases.push_back(s != special.end() ? s->second : ControlCase{action, "B2:C4", {}, std::nullopt});
    }
    for (const ControlCase& c : extra_cases()) {
      if (tabs.contains(tab_of_actions()[c.action])) cases.push_back(c);
    }
    ASSERT_GT(cases.size(), 10u);
    for (ControlCase& c : test::sweep_part(cases, part, parts)) {
      // Table Design acts on the table, Chart Design on a selected chart.
      const std::string tab = tab_of_actions()[c.action];
      if (tab == "Table Design" && !special.contains(c.action)) c.selection = "E2";
      if (tab == "Chart Design" && !special.contains(c.action)) c.before = chart_selected();
      const std::string problem = click_and_check(c, tab);
      EXPECT_EQ(problem, "") << tab << " / " << c.action;
      if (changes_interface(c.action)) put_back_interface();
      if (HasFatalFailure()) return;
    }
  }

  std::string fixture_;
};

// The tests of the table below together click every control and entry:
// each is offered on one of their tabs. A group of tabs is split into parts
// of a program each.
struct ControlsPart {
  const char* group;
  std::set<std::string> tabs;
  int part, parts;
};

std::vector<ControlsPart> controls_parts() {
  const std::vector<std::tuple<const char*, std::set<std::string>, int>> groups = {
      {"Home", {"Home"}, 4},
      {"InsertDrawPageLayoutAndFormulas", {"Insert", "Draw", "Page Layout", "Formulas"}, 3},
      {"DataReviewViewAutomateAndDeveloper", {"Data", "Review", "View", "Automate", "Developer"}, 3},
      {"Contextual", {"Table Design", "Chart Design", "Header & Footer"}, 2},
  };
  std::vector<ControlsPart> out;
  for (const auto& [group, tabs, parts] : groups) {
    for (int part = 0; part < parts; ++part) out.push_back(ControlsPart{group, tabs, part, parts});
  }
  return out;
}

TEST(RibbonControlTabs, EveryControlAndEntryIsOnATabTheClickTestsCover) {
  std::set<std::string> covered;
  for (const ControlsPart& p : controls_parts()) covered.insert(p.tabs.begin(), p.tabs.end());
  std::size_t actions = 0;
  for (const auto& [action, tab] : tab_of_actions()) {
    EXPECT_TRUE(covered.contains(tab)) << action << " is offered on " << tab;
    ++actions;
  }
  EXPECT_GT(actions, 400u);
}

// Printed in the test's listing: the part's name, not its bytes.
void PrintTo(const ControlsPart& p, std::ostream* out) { *out << p.group << " part " << p.part + 1 << " of " << p.parts; }

class ProgramRibbonControlsPart : public ProgramRibbonControls, public ::testing::WithParamInterface<ControlsPart> {};

std::string controls_part_name(const ::testing::TestParamInfo<ControlsPart>& info) {
  return std::string(info.param.group) + "Part" + std::to_string(info.param.part + 1);
}

TEST_P(ProgramRibbonControlsPart, EveryControlAndEntryReachesItsTarget) {
  if (!started()) return;
  click_every_control(GetParam().tabs, GetParam().part, GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(Tabs, ProgramRibbonControlsPart, ::testing::ValuesIn(controls_parts()), controls_part_name);

// The Table Design tab's name field: a name typed over the old one and
// committed with Enter renames the table in one command naming both, and
// the field then shows the new name.
TEST_F(ProgramRibbonControls, TheTableNameFieldRenamesItsTable) {
  if (!started()) return;
  run("selection.set", R"({"range":"E2"})");
  (void)call("ui.ribbon", R"({"tab":"Table Design"})");
  JsonValue report = settled();
  std::vector<float> field;
  for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
    if (ctl.find("action")->as_string() != "table.rename") continue;
    for (const JsonValue& v : ctl.find("rect")->items()) field.push_back(static_cast<float>(v.as_number().as_f64()));
  }
  ASSERT_EQ(field.size(), 4u) << "the name field is not drawn";
  // The field stands under its label, just below the control's slot.
  (void)call("ui.click", R"({"x":)" + std::to_string(field[0] + 40) + R"(,"y":)" +
                             std::to_string(field[1] + field[3] + 8) + "}");
  (void)settled();
  const std::size_t journal = journal_size();
  (void)call("ui.key", R"({"key":"A","ctrl":true})");
  (void)call("ui.text", R"({"text":"Stock"})");
  (void)call("ui.key", R"({"key":"Enter"})");
  JsonValue entries;
  for (int i = 0; i < 50; ++i) {
    (void)settled();
    entries = call("engine.journal");
    if (entries.items().size() > journal) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(entries.items().size(), journal);
  const JsonValue& last = entries.items().back();
  EXPECT_EQ(last.find("command")->as_string(), "table.rename");
  EXPECT_EQ(last.find("params")->find("table")->as_string(), "Table1");
  EXPECT_EQ(last.find("params")->find("name")->as_string(), "Stock");
  EXPECT_TRUE(settled().find("message")->is_null());
}

}  // namespace
}  // namespace tabloom::gui
