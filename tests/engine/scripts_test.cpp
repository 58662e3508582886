// Native scripts: step checks, tokens, the store, step-by-step runs, the
// debugger, the dry run and the run report. The recorder, atomic runs and
// the window commands are in scripts.cases.
#include <gtest/gtest.h>

#include <string>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/automation.h"
#include "engine/file/internal/json_store.h"
#include "engine/file/internal/script_trust.h"
#include "engine/script_shortcuts.h"
#include "engine/scripts/internal/run_report.h"
#include "engine/scripts/internal/script_steps.h"
#include "engine/scripts/internal/script_store.h"
#include "engine/scripts/internal/script_tokens.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace scripts_test {
namespace {

using core::json::JsonValue;
using test_util::js;

// Checks native scripts at two levels: the parsing, token, comparison and report functions are
// called directly, while the script commands run through the fixture and are judged by their exact
// JSON replies and the cells they change. Direct calls return results that error_of flattens to
// "ok" or the error message, so success and failure can share one comparison. Command tests first
// save a script and then run, debug or validate it by name. Within a test they share the document,
// its script store, its trust flag and the engine's debugger session, so the order of calls
// matters, and a paused session must be ended before a plain run is accepted.
template <class T>
std::string error_of(const CommandResult<T>& result) {
  return result.ok() ? "ok" : result.error().message();
}

TEST(ScriptSteps, MalformedStepsAreRefusedWithTheirMessage) {
  // The rows sit at the edges of the rules. A count of 3.0 is refused although it is whole, since
  // the check wants an integer literal. The long row repeats 11 commands 1000 times, which makes
  // 11000 and passes the limit of 10000 even though its count is allowed.
  const struct Case {
    const char* step;
    // A fragment is enough, as the test searches for it inside the full message.
    const char* message;
  } cases[] = {
      {R"({"control":"Stop"})", "unknown or malformed native macro control"},
      {R"({"control":"stop","x":1})", "unknown or malformed native macro control"},
      {R"({"control":3})", "unknown or malformed native macro control"},
      {R"({"control":"stop","breakpoint":1})", "a Stop step's `breakpoint` must be true or false"},
      {R"({"control":"repeat","count":0,"commands":[{"command":"cell.set"}]})",
       "a Repeat block's `count` must be an integer from 1 through 1000"},
      {R"({"control":"repeat","count":1001,"commands":[{"command":"cell.set"}]})", "from 1 through 1000"},
      {R"({"control":"repeat","count":3.0,"commands":[{"command":"cell.set"}]})", "from 1 through 1000"},
      {R"({"control":"repeat","count":"3","commands":[{"command":"cell.set"}]})", "from 1 through 1000"},
      {R"({"control":"repeat","count":2,"commands":[]})", "a Repeat block's `commands` must be a nonempty array"},
      {R"({"control":"repeat","count":2,"commands":[{"control":"repeat"}]})",
       "Repeat body command 1 cannot contain controls, breakpoints, or unknown keys"},
      {R"({"control":"repeat","count":2,"commands":[{"command":"cell.set"},{"command":"automate.runScript"}]})",
       "Repeat body command 2 uses an unknown or nested automation command"},
      {R"({"control":"repeat","count":2,"commands":[{"command":"cell.set","params":{"path":null}}]})",
       "Repeat body command 1 cannot use window, file, or path access"},
      {R"({"control":"repeat","count":1000,"commands":[{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"},{"command":"cell.set"}]})",
       "a Repeat block may expand to at most 10000 commands"},
      {R"({"control":"if","test":{"cell":"A1","operator":"blank"},"else":[{"command":"cell.set"}]})",
       "an If step needs a `then` command array"},
      {R"({"control":"if","test":{"cell":"A1","operator":"blank"},"then":[],"else":[]})",
       "an If step needs at least one command in `then` or `else`"},
      {R"({"control":"if","test":{"cell":"Sheet2!A1","operator":"blank"},"then":[{"command":"cell.set"}]})",
       "an If test `cell` must be a single A1 reference on the active sheet"},
      {R"({"control":"if","test":{"cell":"A1:B2","operator":"blank"},"then":[{"command":"cell.set"}]})",
       "single A1 reference"},
      {R"({"control":"if","test":{"cell":"A1","operator":"blank","value":null},"then":[{"command":"cell.set"}]})",
       "blank and notBlank tests do not take a `value`"},
      {R"({"control":"if","test":{"cell":"A1","operator":"lt","value":"5"},"then":[{"command":"cell.set"}]})",
       "lt, le, gt, and ge tests require a finite numeric `value`"},
      {R"({"control":"if","test":{"cell":"A1","operator":"eq"},"then":[{"command":"cell.set"}]})",
       "eq and ne tests require a scalar `value`"},
      {R"({"control":"if","test":{"cell":"A1","operator":"like","value":1},"then":[{"command":"cell.set"}]})",
       "an If test operator must be eq, ne, lt, le, gt, ge, blank, or notBlank"},
      {R"({"control":"if","test":{"cell":"A1","operator":"blank"},"then":[{"command":"file.save"}]})",
       "If then command 1 cannot use window, file, or path access"},
  };
  for (const Case& c : cases) {
    const JsonValue step = js(c.step);
    CommandResult<std::vector<JsonValue>> flat = expand_script_step(step, "automate.runScript");
    std::string message = error_of(flat);
    // The mistakes in an If step may surface in either function, so the If parser is asked when
    // expansion accepts the step. If both accept it, the message stays "ok", the search below
    // fails and the row is reported.
    if (message == "ok") message = error_of(parse_if_step(step, "automate.runScript"));
    EXPECT_NE(message.find(c.message), std::string::npos) << c.step << " gave " << message;
  }
}

TEST(ScriptSteps, ValidStepsFlattenAsTheyShould) {
  // A Stop step is valid but contributes no commands.
  EXPECT_TRUE(expand_script_step(js(R"({"control":"stop"})"), "x").value().empty());
  const JsonValue repeat = js(R"({"control":"repeat","count":3,"commands":[{"command":"cell.set"},{"command":"cell.get"}]})");
  // Three rounds of two commands give six entries.
  EXPECT_EQ(expand_script_step(repeat, "x").value().size(), 6u);
  // An empty "then" is accepted because "else" holds a command, and the cell may be written with
  // dollar signs and in lower case.
  const JsonValue test = js(R"({"control":"if","test":{"cell":"$b$2","operator":"blank"},"then":[],"else":[{"command":"cell.set"}]})");
  CommandResult<std::optional<IfStep>> parsed = parse_if_step(test, "x");
  // Both layers are asserted before the value is used, because a successful result can still carry
  // an empty optional.
  ASSERT_TRUE(parsed.ok() && parsed.value());
  // The reference is kept as typed, neither upper-cased nor stripped of its dollar signs.
  EXPECT_EQ(parsed.value()->cell, "$b$2");
  EXPECT_EQ(expand_script_step(test, "x").value().size(), 1u);  // an If step stands for itself
}

TEST(ScriptSteps, IfTestsCompareWithoutConversion) {
  // Blank means null alone, so an empty text counts as notBlank. Types must agree: the number 5
  // equals 5.0 but not the text "5", the text "3" is not less than 5, and an error value does not
  // equal its own text. Text comparison respects case.
  const struct Case {
    const char* cell;
    const char* op;
    const char* value;  // nullptr: none
    bool holds;
  } cases[] = {
      {"null", "blank", nullptr, true},     {"\"\"", "blank", nullptr, false},  {"\"\"", "notBlank", nullptr, true},
      {"null", "eq", "null", true},         {"\"\"", "eq", "null", false},      {"5", "eq", "\"5\"", false},
      {"5", "eq", "5.0", true},             {"\"abc\"", "eq", "\"ABC\"", false}, {"\"3\"", "lt", "5", false},
      {"3", "lt", "5", true},               {"5", "le", "5", true},             {"5", "gt", "5", false},
      {"{\"error\":\"#N/A\"}", "eq", "\"#N/A\"", false}, {"true", "ne", "false", true},
  };
  for (const Case& c : cases) {
    // No value and a JSON null are different inputs: nullptr becomes an absent optional, while the
    // text "null" becomes a value that eq can compare with.
    const std::optional<JsonValue> value = c.value ? std::optional<JsonValue>(js(c.value)) : std::nullopt;
    EXPECT_EQ(if_test_holds(js(c.cell), c.op, value), c.holds) << c.cell << " " << c.op;
  }
}

TEST(ScriptTokens, TokensBecomeA1TextsAroundTheAnchor) {
  const JsonValue inputs = js(R"({"list":[1,2],"n":7})");
  // Offsets are added to the zero-based anchor, so a row offset of 1 and a column offset of 2 from
  // B2 give row 2, column 3, which is D3. Range ends may come in either order: D4 to B2 is written
  // B2:D4. A one-cell range shrinks to "B2", whereas a single column keeps both sides as "B:B".
  // Inputs are replaced at any depth shown here, and a list goes in whole. A row offset of -2
  // would give row -1 and is refused.
  const struct Case {
    const char* value;
    const char* expected;  // compact JSON, or the error message
  } cases[] = {
      {R"({"$cell":{"rowOffset":1,"columnOffset":2}})", "\"D3\""},
      {R"({"$range":{"start":{"rowOffset":2,"columnOffset":2},"end":{"rowOffset":0,"columnOffset":0}}})", "\"B2:D4\""},
      {R"({"$range":{"start":{"rowOffset":0,"columnOffset":0},"end":{"rowOffset":0,"columnOffset":0}}})", "\"B2\""},
      {R"({"$rows":{"startOffset":3,"endOffset":0}})", "\"2:5\""},
      {R"({"$columns":{"startOffset":0,"endOffset":0}})", "\"B:B\""},
      {R"({"a":[{"$input":"list"},{"x":{"$input":"n"}}]})", R"({"a":[[1,2],{"x":7}]})"},
      {R"({"$cell":{"rowOffset":-2,"columnOffset":0}})", "a `$cell` offset leaves the worksheet bounds"},
      {R"({"$cell":{"rowOffset":1.0,"columnOffset":0}})", "a `$cell` rowOffset must be a signed integer"},
      {R"({"$cell":{"rowOffset":1,"columnOffset":0},"note":1})", "a `$cell` token must be the only property in its object"},
      {R"({"$rows":{"startOffset":1}})", "a `$rows` token must contain only `startOffset` and `endOffset`"},
      {R"({"$input":"missing"})", "missing typed script input `missing`"},
      {R"({"$input":"n","$cell":{}})", "a `$input` token must be the only property in its object"},
  };
  for (const Case& c : cases) {
    // Anchor B2: row 1, column 1.
    CommandResult<JsonValue> r = resolve_parameter_tokens(js(c.value), inputs, 1, 1, "automate.runScript");
    // The whole text is compared here, not a fragment, so a change in the wording of a message
    // fails the row.
    EXPECT_EQ(r.ok() ? core::json::to_string(r.value()) : r.error().message(), c.expected) << c.value;
  }
}

TEST(ScriptTokens, InputNamesAndLimits) {
  EXPECT_EQ(error_of(parse_run_inputs(js(R"({"inputs":{"_x9":1}})"), "x")), "ok");
  EXPECT_EQ(error_of(parse_run_inputs(js(R"({"inputs":[1]})"), "x")), "`inputs` must be a JSON object");
  // The bad names start with a digit, contain a hyphen, or are too long. The accepted name above
  // shows that a leading underscore and later digits are fine.
  for (const char* bad : {"2x", "a-b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    JsonValue params = JsonValue::object();
    JsonValue inputs = JsonValue::object();
    inputs.set(bad, 1);
    params.set("inputs", inputs);
    EXPECT_NE(error_of(parse_run_inputs(params, "x")).find("invalid script input name"), std::string::npos) << bad;
  }
  JsonValue many = JsonValue::object();
  // Thirty-three small numbers pass the limit of 32 names while staying far below 64 KiB, so it is
  // the name count that triggers the refusal.
  for (int i = 0; i < 33; ++i) many.set("n" + std::to_string(i), i);
  JsonValue params = JsonValue::object();
  params.set("inputs", many);
  EXPECT_EQ(error_of(parse_run_inputs(params, "x")), "`inputs` is limited to 32 names and 64 KiB of JSON");
}

// Adds script helpers to the command fixture. Saving goes through the real command, while text_at
// reads the active document's model, so a wrong reply cannot hide a wrong cell.
class ScriptCommandTest : public test_util::CommandTest {
 protected:
  // Saves a script of the given steps (JSON array text) under the name.
  void save(const std::string& name, const std::string& steps) {
    // Name and steps are spliced in as they are, so a name that needs JSON escaping must not be
    // passed. A failed ASSERT leaves this helper, not the calling test, which then goes on.
    ASSERT_EQ(run("automate.newScript", R"({"name":")" + name + R"(","commands":)" + steps + "}"),
              R"({"name":")" + name + R"("})");
  }
  std::string value(const char* cell) { return run("cell.get", std::string(R"({"cell":")") + cell + R"("})"); }
  std::string text_at(const char* cell) {
    // A cell that does not exist gives an empty text, the same as a cell holding one. The
    // reference is dereferenced unchecked, so it must be a valid A1 address.
    const std::optional<model::CellView> c = sheet().cells.get(*core::CellRef::parse_a1(cell));
    return c ? c->value().to_text() : "";
  }
};

TEST_F(ScriptCommandTest, TheStoreNormalisesShortcutsAndKeepsThemUnique) {
  save("one", "[]");
  // Saving under an existing name replaces that script, and the shortcut is stored in upper case
  // whatever the request used.
  EXPECT_EQ(run("automate.newScript", R"({"name":"one","commands":[],"shortcut":"ctrl+shift+m"})"), R"({"name":"one"})");
  EXPECT_EQ(run("automate.getScript", R"({"name":"one"})"),
            R"({"commands":[],"description":"","kind":"native","name":"one","shortcut":"CTRL+SHIFT+M"})");
  // The clash is found although the two requests spell the shortcut differently, because the
  // normalised forms are compared.
  EXPECT_NE(run("automate.newScript", R"({"name":"two","shortcut":"Ctrl+Shift+M"})")
                .find("another saved macro already uses this shortcut"),
            std::string::npos);
  // A name that differs in case is stored as a second script, but the shortcut check does not
  // treat it as another macro, so this save is accepted with the shortcut that "one" holds.
  EXPECT_EQ(run("automate.newScript", R"({"name":"ONE","shortcut":"Ctrl+Shift+M"})"), R"({"name":"ONE"})");
  EXPECT_NE(run("automate.newScript", R"({"name":"x","shortcut":"Ctrl+Shift+K"})").find("reserved"), std::string::npos);
  // The rejected forms use a wrong modifier, a digit in place of a letter, and two letters.
  for (const char* bad : {"Ctrl+Alt+K", "Ctrl+Shift+1", "Ctrl+Shift+KK"})
    EXPECT_NE(run("automate.newScript", std::string(R"({"name":"x","shortcut":")") + bad + "\"}")
                  .find("Shortcut must use Ctrl+Shift+letter"),
              std::string::npos)
        << bad;
  // No shortcut key keeps the saved one; an empty one removes it.
  EXPECT_EQ(run("automate.newScript", R"({"name":"one","commands":[{"command":"cell.set"}]})"), R"({"name":"one"})");
  EXPECT_NE(run("automate.getScript", R"({"name":"one"})").find("CTRL+SHIFT+M"), std::string::npos);
  // Leaving out "commands" empties the script, unlike leaving out the shortcut: the step saved
  // just above is gone, and the listing below shows zero steps for "one".
  EXPECT_EQ(run("automate.newScript", R"({"name":"one","shortcut":""})"), R"({"name":"one"})");
  EXPECT_NE(run("automate.getScript", R"({"name":"one"})").find(R"("shortcut":null)"), std::string::npos);
  const std::string name_rule = "Use a nonempty name of at most 128 bytes without control characters; (VBA) is reserved.";
  // Being raw strings, these pass the backslash and t through to the JSON parser, which turns them
  // into a real tab, a control character the rule forbids. The first name is not empty but holds
  // nothing except blanks.
  for (const char* bad : {R"j("   ")j", R"j("a\tb")j", R"j("(VBA)")j"})
    EXPECT_NE(run("automate.newScript", std::string(R"({"name":)") + bad + "}").find(name_rule), std::string::npos) << bad;
  // The reserved name is matched exactly, so the lower-case spelling is an ordinary name.
  EXPECT_EQ(run("automate.newScript", R"j({"name":"(vba)"})j"), R"j({"name":"(vba)"})j");
  // The list is in byte order: the parenthesis sorts before capitals, and capitals before small
  // letters. A script without a shortcut has no such key here, whereas getScript reports null.
  EXPECT_EQ(run("automate.allScripts", "{}"),
            R"j([{"description":"","name":"(vba)","steps":0},{"description":"","name":"ONE","shortcut":"CTRL+SHIFT+M","steps":0},{"description":"","name":"one","steps":0}])j");
  EXPECT_EQ(script_name_for_chord(script_chord_text("M"), js(R"({"name":"ONE","shortcut":"CTRL+SHIFT+M"})")),
            std::optional<std::string>("ONE"));
  // The chord is compared with the stored text as it stands, so a shortcut that was not normalised
  // when stored is not found.
  EXPECT_EQ(script_name_for_chord("CTRL+SHIFT+M", js(R"({"name":"ONE","shortcut":"Ctrl+Shift+M"})")), std::nullopt);
}

TEST_F(ScriptCommandTest, StepSelectionStopAndRefusals) {
  // Stop counts as a step in the numbering, so the write to A4 is step 4 and a full run reports
  // its stop at 3.
  save("s", R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}},
                {"command":"cell.set","params":{"cell":"A2","input":"2"}},
                {"control":"stop"},
                {"command":"cell.set","params":{"cell":"A4","input":"4"}}])");
  // Selecting step 2 runs it alone. A1 stays empty because step 1 is not run first.
  EXPECT_EQ(run("automate.runScript", R"({"name":"s","step":2})"), R"({"atomic":true,"ran":1,"step":2})");
  EXPECT_EQ(text_at("A1"), "");
  // Two commands run before the Stop. The reply tells this apart from a finished run through
  // "stopped" and "stoppedAt", and A4 remains unwritten.
  EXPECT_EQ(run("automate.runScript", R"({"name":"s"})"), R"({"atomic":true,"debugComplete":false,"ran":2,"stopped":true,"stoppedAt":3})");
  EXPECT_EQ(text_at("A4"), "");
  EXPECT_NE(run("automate.runScript", R"({"name":"s","step":"2"})").find("`step` must be a 1-based integer; no steps were run"),
            std::string::npos);
  // A whole number written with a fraction is that step.
  EXPECT_EQ(run("automate.runScript", R"({"name":"s","step":2.0})"), R"({"atomic":true,"ran":1,"step":2})");
  // With four steps the valid range is 1 to 4, so 0 and 5 lie just outside it, and 2.5 is not
  // rounded to a step.
  for (const char* bad : {"2.5", "-1", "0", "5"})
    EXPECT_NE(run("automate.runScript", std::string(R"({"name":"s","step":)") + bad + "}").find("within the saved script"),
              std::string::npos)
        << bad;
  EXPECT_NE(run("automate.runScript", R"({"name":"s","untilBreakpoint":true})").find("`fromStep` must be a 1-based index when"),
            std::string::npos);
  // These scripts can all be saved; the refusal comes when they are run.
  const struct Case {
    const char* steps;
    const char* message;
  } refusals[] = {
      {R"([{"command":"file.save"}])", "Scripts cannot run file commands"},
      {R"([{"command":"cell.set","params":{"path":"x"}}])", "Scripts cannot access file paths"},
      {R"([{"command":"automate.runScript"}])", "unknown or nested automation command; no steps were run"},
      {R"([{"command":"no.such"}])", "unknown or nested automation command; no steps were run"},
  };
  for (const Case& c : refusals) {
    // The same name is reused, so each save replaces the script of the previous row.
    save("r", c.steps);
    EXPECT_NE(run("automate.runScript", R"({"name":"r"})").find(c.message), std::string::npos) << c.steps;
  }
  EXPECT_NE(run("automate.runScript", R"({"name":"none"})").find("no such script"), std::string::npos);
}

TEST_F(ScriptCommandTest, AnUntrustedWorkbookRunsOnlyWhenTheRequestTrustsIt) {
  save("s", R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}}])");
  doc().scripts_trusted = false;
  EXPECT_NE(run("automate.runScript", R"({"name":"s"})").find("This workbook contains scripts and is not trusted"),
            std::string::npos);
  // Trust given in the request covers that run alone: the document's flag, checked next, stays
  // false, so a later run would have to ask again.
  EXPECT_EQ(run("automate.runScript", R"({"name":"s","trusted":true})"), R"({"atomic":true,"ran":1})");
  EXPECT_FALSE(doc().scripts_trusted);
}

TEST_F(ScriptCommandTest, AnAutomationSessionCannotTrustOnTheUsersBehalf) {
  save("s", R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}}])");
  doc().scripts_trusted = false;
  // The policy is made without any of its three optional settings. Its mere presence turns the
  // trusted request, accepted in the previous test, into a refusal.
  install_automation_policy(
      engine, std::make_shared<const AutomationPolicy>(AutomationPolicy::make(std::nullopt, std::nullopt, std::nullopt).value()));
  const std::string refusal = "error: " + std::string(kTrustNeedsUser);
  // The whole reply is compared, so the three ways of granting trust must give the same refusal.
  EXPECT_EQ(run("automate.trustScripts", "{}"), refusal);
  EXPECT_EQ(run("automate.runScript", R"({"name":"s","trusted":true})"), refusal);
  EXPECT_EQ(run("automate.runVba", R"({"enabled":true,"module":"Module1","procedure":"Go"})"), refusal);
  // An empty A1 shows that the refused run did not execute its step before failing.
  EXPECT_EQ(text_at("A1"), "");
  // Once the user has trusted the workbook, the session runs its scripts.
  doc().scripts_trusted = true;
  EXPECT_EQ(run("automate.runScript", R"({"name":"s"})"), R"({"atomic":true,"ran":1})");
}

TEST_F(ScriptCommandTest, TheDebuggerPausesAtBreakpointsAndStopUndoRestores) {
  std::string steps = "[";
  // Step i writes the number i to row i of column A, so the cells show how far the debugger has
  // come.
  for (int i = 1; i <= 7; ++i) {
    if (i > 1) steps += ",";
    steps += R"({"command":"cell.set","params":{"cell":"A)" + std::to_string(i) + R"(","input":")" + std::to_string(i) + "\"}}";
  }
  steps += "]";
  save("d", steps);
  // Mark steps 3 and 6 in the store directly, as an editor would save them.
  {
    JsonValue saved = js(steps);
    // Items count from 0 and steps from 1, so items 2 and 5 are steps 3 and 6.
    saved.items()[2].set("breakpoint", true);
    saved.items()[5].set("breakpoint", true);
    JsonValue store = JsonValue::object();
    store.set("d", saved);
    // This replaces the whole script store with one holding just "d". It must come before the undo
    // count and workbook are recorded below, or its change would be mistaken for the debugger's.
    prepare([&store](model::Workbook& w, model::Sheet&) { write_json_store(w, kScriptsStore, store); });
  }
  const std::size_t undo_before = doc().undo.size();
  const WorkbookRef start = doc().workbook;
  // A breakpoint pauses before its step: steps 1 and 2 have run, and step 3 is still to come.
  EXPECT_EQ(run("automate.runScript", R"({"name":"d","debug":true,"untilBreakpoint":true,"fromStep":1})"),
            R"({"atomic":true,"debugPaused":true,"pausedAt":3,"ran":2})");
  // While a session is paused, a run without a debug action is refused, even for the same script.
  EXPECT_NE(run("automate.runScript", R"({"name":"d"})").find("A native script debugger session is paused"), std::string::npos);
  // Stepping executes the breakpoint step itself, which moves the session on to step 4.
  EXPECT_EQ(run("automate.runScript", R"({"name":"d","debugAction":"step","step":3})"),
            R"({"atomic":true,"debugPaused":true,"ran":1,"step":3})");
  // Step 2 has already run, and the debugger does not go backwards.
  EXPECT_NE(run("automate.runScript", R"({"name":"d","debugAction":"runToHere","step":2})").find("current or a later"),
            std::string::npos);
  // Continuing from step 4 runs steps 4 and 5, then pauses in front of the breakpoint on step 6.
  EXPECT_EQ(run("automate.runScript", R"({"name":"d","debugAction":"continue","untilBreakpoint":true,"fromStep":4})"),
            R"({"atomic":true,"debugPaused":true,"pausedAt":6,"ran":2})");
  EXPECT_EQ(doc().undo.size(), undo_before + 1);  // one step for the whole session
  EXPECT_EQ(text_at("A5"), "5");
  // Undoing the session brings back the workbook recorded before it and takes its one undo entry
  // away, so no trace of the five executed steps is left.
  EXPECT_EQ(run("automate.runScript", R"({"name":"d","debugAction":"stopUndo"})"), R"({"debugStopped":true,"kept":false})");
  EXPECT_EQ(doc().workbook, start);
  EXPECT_EQ(doc().undo.size(), undo_before);
  EXPECT_NE(run("automate.runScript", R"({"name":"d","debugAction":"continue","untilBreakpoint":true,"fromStep":1})")
                .find("There is no paused native script debugger session."),
            std::string::npos);
  // An edit made while paused blocks everything but stopKeep.
  run("automate.runScript", R"({"name":"d","debug":true,"untilBreakpoint":true,"fromStep":1})");
  set("Z9", "edited");
  // Step 3 is where this session is paused, so the request itself is in order and the refusal
  // comes from the edit to Z9.
  EXPECT_NE(run("automate.runScript", R"({"name":"d","debugAction":"continue","untilBreakpoint":true,"fromStep":3})")
                .find("The workbook changed outside the paused debugger"),
            std::string::npos);
  // Keeping the results has no need to restore the earlier workbook, so it still works after the
  // outside edit, and it clears the session from the engine.
  EXPECT_EQ(run("automate.runScript", R"({"name":"d","debugAction":"stopKeep"})"), R"({"debugStopped":true,"kept":true})");
  EXPECT_FALSE(engine.debug_session.has_value());
}

TEST_F(ScriptCommandTest, WatchesReportCellsAndShortenLongTexts) {
  save("w", R"([{"command":"cell.set","params":{"cell":"A1","input":"5"}}])");
  set("B1", std::string(5000, 'x'));
  // Blanks around an address are trimmed and duplicates are merged, so three entries give two
  // watches. They are read after the run, which is why A1 already shows 5.
  const std::string reply = run("automate.runScript", R"({"name":"w","watches":[" A1 ","A1","B1"]})");
  const JsonValue parsed = js(reply);
  const JsonValue* watches = parsed.find("watches");
  ASSERT_TRUE(watches != nullptr && watches->is_array()) << reply;
  ASSERT_EQ(watches->items().size(), 2u);
  EXPECT_EQ(watches->items()[0].find("value")->as_number().as_f64(), 5.0);
  EXPECT_FALSE(watches->items()[0].find("truncated")->as_bool());
  EXPECT_TRUE(watches->items()[1].find("truncated")->as_bool());
  // The text of 5000 characters is cut to 512, followed by an ellipsis, and the truncated flag is
  // set.
  EXPECT_EQ(watches->items()[1].find("text")->as_string(), std::string(512, 'x') + "\u2026");
  std::string many = "[";
  // The 33 addresses all differ, since duplicates would be merged and could bring the list back
  // under the limit of 32.
  for (int i = 0; i < 33; ++i) many += std::string(i ? "," : "") + "\"A" + std::to_string(i + 1) + "\"";
  EXPECT_NE(run("automate.runScript", R"({"name":"w","watches":)" + many + "]}").find("at most 32"), std::string::npos);
}

TEST_F(ScriptCommandTest, TheDryRunReportsWithoutTouchingTheWorkbook) {
  // Step 1 writes 1 and the If looks for 2, so the outcome depends on the dry run carrying the
  // effect of one step into the next.
  save("v", R"([{"command":"cell.set","params":{"cell":"A1","input":"1"}},
                {"control":"if","test":{"cell":"A1","operator":"eq","value":2},"then":[{"command":"cell.set","params":{"cell":"A2","input":"x"}}]},
                {"control":"stop"},
                {"command":"cell.set","params":{"cell":"A4","input":"4"}}])");
  // Workbook, undo count and journal length are recorded after the save, since saving the script
  // may change them itself.
  const WorkbookRef workbook = doc().workbook;
  const std::size_t undo = doc().undo.size();
  const std::size_t journal = engine.journal.size();
  const JsonValue result = js(run("automate.validateScript", R"({"name":"v"})"));
  EXPECT_TRUE(result.find("valid")->as_bool()) << core::json::to_string(result);
  EXPECT_EQ(core::json::to_string(*result.find("stoppedAt")), "3");
  const JsonValue& steps = *result.find("steps");
  // Three steps are reported, the Stop among them. The fourth is not reached and has no entry.
  ASSERT_EQ(steps.items().size(), 3u);
  EXPECT_EQ(steps.items()[1].find("branch")->as_string(), "else");
  // The test fails and there is no "else" list, so the step takes that branch and runs no
  // commands.
  EXPECT_EQ(core::json::to_string(*steps.items()[1].find("executedCommands")), "0");
  EXPECT_EQ(core::json::to_string(*steps.items()[0].find("effects")->find("affectedSheets")->items()[0].find("cellAddresses")),
            R"(["A1"])");
  EXPECT_EQ(doc().workbook, workbook);
  EXPECT_EQ(doc().undo.size(), undo);
  EXPECT_EQ(engine.journal.size(), journal);

  // Four broken steps give four entries, so the preflight check does not end at the first problem.
  // A "params" of null counts as provided and is refused for not being an object.
  save("p", R"([{"command":"  "},{"command":"file.save"},{"command":"cell.set","params":null},{"command":"cell.set","params":{"path":1}}])");
  const JsonValue preflight = js(run("automate.validateScript", R"({"name":"p"})"));
  EXPECT_EQ(preflight.find("phase")->as_string(), "preflight");
  const JsonValue& problems = *preflight.find("steps");
  ASSERT_EQ(problems.items().size(), 4u);
  EXPECT_EQ(problems.items()[0].find("error")->as_string(), "missing command ID");
  EXPECT_EQ(problems.items()[1].find("status")->as_string(), "blocked");
  EXPECT_EQ(problems.items()[2].find("error")->as_string(), "command params must be an object when provided");
  EXPECT_EQ(problems.items()[3].find("error")->as_string(), "commands with file paths are not run during validation");
}

TEST_F(ScriptCommandTest, RunReportsCapTheirAddresses) {
  const WorkbookRef before = doc().workbook;
  // The cells A1 to A150 are inserted straight into the model, giving a known number of
  // differences without running a script.
  prepare([](model::Workbook&, model::Sheet& s) {
    for (std::uint32_t r = 0; r < 150; ++r) s.cells.insert(r, 0, model::Cell::from_value(core::Value::number(r)));
  });
  // With a cap of 100, the address list ends at A100 and is marked as truncated, while
  // changedCells still counts all 150.
  const JsonValue report = build_run_report(*before, *doc().workbook, 100, 1000);
  const JsonValue& entry = report.find("affectedSheets")->items()[0];
  EXPECT_EQ(core::json::to_string(*entry.find("changedCells")), "150");
  EXPECT_EQ(entry.find("cellAddresses")->items().size(), 100u);
  EXPECT_EQ(entry.find("cellAddresses")->items()[99].as_string(), "A100");
  EXPECT_TRUE(entry.find("addressesTruncated")->as_bool());
  // Changed cells are reported on their own and do not set the flags for other sheet or workbook
  // data.
  EXPECT_FALSE(entry.find("otherSheetDataChanged")->as_bool());
  EXPECT_FALSE(report.find("otherWorkbookDataChanged")->as_bool());
  // Comparing a workbook with itself must give an empty list of sheets, not entries with zero
  // counts.
  const JsonValue same = build_run_report(*before, *before, 100, 1000);
  EXPECT_FALSE(same.find("workbookChanged")->as_bool());
  EXPECT_TRUE(same.find("affectedSheets")->items().empty());
}

}  // namespace
}  // namespace scripts_test
}  // namespace tabloom::engine
