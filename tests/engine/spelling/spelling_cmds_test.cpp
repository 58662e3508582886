// The spelling commands on a workbook, with an injected word list: the
// issues of a sheet or range, the issue cap, the user dictionary, changing
// one or every occurrence, the thesaurus, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "engine/cmd/internal/module_tables.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine/spelling/internal/spelling.h"
#include "../engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace spelling_cmds_test {
namespace {

using enum CommandFlags;

using namespace test_util;

using core::Value;
using core::json::JsonValue;

// Runs the spelling commands against a seven-word list, so every suggestion can be predicted
// whatever dictionary the system has. Tests fill cells with put(), which swaps in a changed
// workbook without going through a command, and then compare the whole JSON answer from
// run_text(). Because put() records nothing, whatever the journal and undo list hold comes from
// the commands under test.
class SpellingTest : public ::testing::Test {
 protected:
  Engine engine;
  // As a member, the override lasts for the whole test. Some tests declare another one locally to
  // replace this list.
  ScopedWordListOverride words{WordList::from_text("the\ncat\nand\nsat\nwalk\ntea\nten\n")};

  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }
  // Puts texts (and, unless `literal`, "=..." formulas) into cells without an edit.
  void put(const std::vector<std::pair<std::string, std::string>>& cells, bool literal = false) {
    // Edits are made on a duplicate, which then takes the place of the document's workbook.
    model::Workbook w = doc().workbook->duplicate();
    for (const auto& [a1, text] : cells) {
      model::Cell cell = model::Cell::from_value(Value::text(text));
      // The check for empty text has to come before text[0] is read. With `literal`, "=teh" stays
      // plain text.
      if (!literal && !text.empty() && text[0] == '=')
        cell = model::Cell::with_formula(model::SavedFormula::from_text(text));
      w.sheet_mut(0)->set_cell(at(a1).row, at(a1).col, std::move(cell));
    }
    doc().workbook = make_workbook_ref(std::move(w));
    // No command ran, so the calculation state must be told about the new formulas here; otherwise
    // it would keep the dependencies of the old workbook.
    doc().calc->sync_dependencies(*doc().workbook);
  }
  // A refusal becomes "error: " plus its message, so success and failure can both be compared as
  // one string.
  std::string run_text(std::string_view id, std::string_view params) {
    CommandResult<JsonValue> r = dispatch_command(engine, id, js(params));
    if (!r.ok()) return "error: " + r.error().text();
    return core::json::to_string(r.value());
  }
};

TEST_F(SpellingTest, IssuesInCellOrderWithSuggestions) {
  put({{"B1", "Teh cat sat"},
       {"A1", "NASA and I"},
       {"A2", "=\"teh\""},
       {"C2", "naïve walkng, walking teh"},
       {"A3", "'tea' don't"}});
  // "teh" is one changed letter from tea and ten, and one swap from the. "walkng" is two letters
  // away from walk, so it gets no suggestion. Suggestions take over the capital of the word found.
  EXPECT_EQ(run_text("review.spelling", "{}"),
            R"({"done":false,"issues":[)"
            R"({"cell":"B1","suggestions":["Tea","Ten","The"],"word":"Teh"},)"
            R"({"cell":"C2","suggestions":[],"word":"walkng"},)"
            R"({"cell":"C2","suggestions":["tea","ten","the"],"word":"teh"},)"
            R"({"cell":"A3","suggestions":[],"word":"don't"}]})");
  EXPECT_EQ(run_text("review.spelling", R"({"range": "C2:C9"})"),
            R"({"done":false,"issues":[)"
            R"({"cell":"C2","suggestions":[],"word":"walkng"},)"
            R"({"cell":"C2","suggestions":["tea","ten","the"],"word":"teh"}]})");
  // Not recordable, not undoable.
  EXPECT_TRUE(engine.journal.empty());
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(SpellingTest, NothingToReport) {
  EXPECT_EQ(run_text("review.spelling", "{}"), R"({"done":true,"issues":[]})");
  put({{"A1", "=1+1"}, {"B2", "the cat"}});
  // Finding no issue sets `done` to true, on an empty sheet as well as on one with only known
  // words and formulas.
  EXPECT_EQ(run_text("review.spelling", "{}"), R"({"done":true,"issues":[]})");
  EXPECT_EQ(run_text("review.spelling", R"({"sheet": 4})"),
            "error: invalid parameters for `sheet`: no such sheet");
}

TEST_F(SpellingTest, CheckingStopsAfterTheCellThatReaches500Issues) {
  std::string many;
  // Each repeat counts as an issue of its own, so A1 gives 499, one below the cap.
  for (int i = 0; i < 499; ++i) many += "zq ";
  put({{"A1", many}, {"A2", "zq zq"}, {"A3", "zq"}});
  CommandResult<JsonValue> r = dispatch_command(engine, "review.spelling", js("{}"));
  ASSERT_TRUE(r.ok());
  const std::vector<JsonValue>& issues = r.value().find("issues")->items();
  // The cap is tested between cells: A2 is finished although its first word makes 500, giving
  // 499+2=501, and A3 is never reached.
  ASSERT_EQ(issues.size(), 501u);
  EXPECT_EQ(issues.back().find("cell")->as_string(), "A2");
}

TEST_F(SpellingTest, WithoutADictionary) {
  // Hides the fixture's list for this test. Without words the spelling check is an error, since
  // otherwise every word would be an issue, while the thesaurus just finds nothing.
  ScopedWordListOverride empty{WordList()};
  put({{"A1", "teh"}});
  EXPECT_EQ(run_text("review.spelling", "{}"),
            "error: No dictionary is available on this system (YXO Sheets uses the system word list).");
  EXPECT_EQ(run_text("review.thesaurus", R"({"word": "running"})"), "[]");
}

TEST_F(SpellingTest, TheUserDictionaryGrowsOnceAndSilencesItsWords) {
  put({{"A1", "Tabloom teh"}});
  EXPECT_EQ(run_text("review.addToDictionary", R"({"word": "tabloom"})"), "null");
  // The same word in other letter case is already known, so the call succeeds without a second
  // entry. It is still recorded, which makes two journal entries below; the refused call adds
  // none.
  EXPECT_EQ(run_text("review.addToDictionary", R"({"word": "TABLOOM"})"), "null");
  EXPECT_EQ(engine.prefs.user_dictionary, std::vector<std::string>{"tabloom"});
  EXPECT_EQ(run_text("review.spelling", "{}"),
            R"({"done":false,"issues":[{"cell":"A1","suggestions":["tea","ten","the"],"word":"teh"}]})");
  EXPECT_EQ(run_text("review.addToDictionary", R"({"word": 5})"),
            "error: invalid parameters for `review.addToDictionary`: missing `word`");
  // Recorded, but the workbook is not touched.
  EXPECT_EQ(engine.journal.size(), 2u);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(SpellingTest, ChangeReplacesTheFirstOccurrenceThroughCellEntry) {
  put({{"A1", "teh teh"}, {"A2", "=\"teh\"&1"}});
  // Needs a put() of its own, because `literal` applies to all the cells of a call.
  put({{"A3", "=teh"}}, true);
  EXPECT_EQ(run_text("review.changeSpelling", R"({"cell": "A1", "word": "teh", "to": "the"})"),
            R"({"cell":"A1","value":"the teh"})");
  // One undo step for one change; put() added none.
  EXPECT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Change");
  // A formula stays a formula with its text corrected.
  EXPECT_EQ(run_text("review.changeSpelling", R"({"cell": "A2", "word": "teh", "to": "the"})"),
            R"({"cell":"A2","value":"the1"})");
  // The correction is made in the formula's source, and the value "the1" is its new result.
  ASSERT_TRUE(sheet().cell(at("A2"))->has_formula());
  // A text that reads like a formula stays text.
  EXPECT_EQ(run_text("review.changeSpelling", R"({"cell": "A3", "word": "teh", "to": "the"})"),
            R"({"cell":"A3","value":"=the"})");
  EXPECT_FALSE(sheet().cell(at("A3"))->has_formula());
  // Sent through ordinary cell entry as it stands, "=the" would turn into a formula, so the change
  // must keep it as text.
  EXPECT_EQ(sheet().cell(at("A3"))->value().text_value(), "=the");
}

TEST_F(SpellingTest, ChangeRefusals) {
  struct Case {
    std::string params;
    std::string error;
  };
  // A1 is empty here, so these refusals come from the parameters alone, before any word is looked
  // for. Row numbers start at 1, which makes A0 invalid.
  const std::vector<Case> cases = {
      {R"({"cell": "A1", "to": "the"})", "invalid parameters for `review.changeSpelling`: missing `word`"},
      {R"({"cell": "A1", "word": "teh"})", "invalid parameters for `review.changeSpelling`: missing `to`"},
      {R"({"word": "teh", "to": "the"})", "invalid parameters for `review.changeSpelling`: missing `cell`"},
      {R"({"cell": "A0", "word": "teh", "to": "the"})",
       "invalid parameters for `cell`: invalid cell reference `A0` for `cell`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_text("review.changeSpelling", c.params), "error: " + c.error) << c.params;
}

// Carries the parameters from the fake handler back to the test that inspects them.
JsonValue g_replace_params;
// Answers 3 whatever it is asked, so seeing that number in the result of review.changeSpelling
// proves that the command passes on the answer of edit.replace.
CommandResult<JsonValue> fake_replace(Engine&, const JsonValue& params) {
  g_replace_params = params;
  JsonValue out = JsonValue::object();
  out.set_ordered("replaced", 3);
  return out;
}

TEST_F(SpellingTest, ChangeAllIssuesAMatchCaseReplaceOfEveryOccurrence) {
  // Starts from the real spelling rows, as the override replaces the registry and
  // review.changeSpelling must still be found in it.
  std::vector<CommandDescriptor> commands = spelling_commands();
  commands.push_back(
      {.id = "edit.replace", .label = "Replace", .handler = fake_replace, .flags = Recordable | Undoable | OpenParams});
  ScopedCommandRegistryOverride registry(commands);
  EXPECT_EQ(run_text("review.changeSpelling", R"({"word": "teh", "to": "the", "all": true})"),
            R"({"replaced":3})");
  // `word` and `to` arrive as `what` and `with`. Matching case keeps "Teh" from being turned into
  // a lower-case "the".
  EXPECT_EQ(core::json::to_string(g_replace_params),
            R"({"all":true,"matchCase":true,"what":"teh","with":"the"})");
}

TEST_F(SpellingTest, ThesaurusThroughTheCommand) {
  ScopedWordListOverride list{WordList::from_text("run\nrunner\nrunning\nrunnier\nrunny\n")};
  // The word is looked up without regard to case and is not offered as its own alternative; run,
  // runner and runny are not offered either.
  EXPECT_EQ(run_text("review.thesaurus", R"({"word": "Running"})"), R"(["runnier"])");
  EXPECT_EQ(run_text("review.thesaurus", R"({"word": "ab"})"), "[]");
  // A missing `word` gives an empty list here, whereas review.addToDictionary refuses it.
  EXPECT_EQ(run_text("review.thesaurus", "{}"), "[]");
}

TEST_F(SpellingTest, TheTableRows) {
  const std::vector<CommandDescriptor> rows = spelling_commands();
  // The checks below go by position, so a new or moved row in the table means changing these
  // indexes.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].id, "review.spelling");
  EXPECT_EQ(rows[0].shortcut, std::optional<std::string_view>("F7"));
  EXPECT_EQ(rows[0].menu, (std::vector<std::string_view>{"Review", "Proofing"}));
  EXPECT_EQ(rows[2].id, "review.changeSpelling");
  EXPECT_TRUE(rows[2].recordable() && rows[2].undoable());
  EXPECT_TRUE(rows[1].recordable() && !rows[1].undoable());
  EXPECT_FALSE(rows[3].recordable() || rows[3].undoable());
  // With no workbook open even the thesaurus is refused, although it reads no cell. doc() must not
  // be used after this point, as there is no active document to dereference.
  engine.close_document(0);
  EXPECT_EQ(run_text("review.thesaurus", R"({"word": "running"})"),
            "error: command `review.thesaurus` is not available right now: no workbook open");
}

}  // namespace
}  // namespace spelling_cmds_test
}  // namespace tabloom::engine
