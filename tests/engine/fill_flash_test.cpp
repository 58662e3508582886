// Flash fill: tokens, case changes, the two learned candidates, and
// edit.flashFill through the executor with its block rules, written texts,
// style, count result, no-pattern failure and undo.
#include "calc/state.h"
#include "engine/fill/internal/fill_flash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace fill_flash_test {
namespace {

using namespace test_util;
using core::Value;
using core::json::JsonValue;
using test_support::show;

// Two levels are tested here. The free-standing tests call the tokenizer, the case changer and the
// learner directly and compare whole programs built with small step helpers. The fixture tests
// place cells in a fresh workbook, send JSON parameters through the command executor and read the
// sheet back as display text. Cells go in behind the executor's back, so the undo list holds just
// what the commands themselves added.
constexpr char kNoPattern[] =
    "We looked at all the data next to your selection and didn't see a pattern for filling in values for "
    "you.";

// A literal is not tied to a token, so its index stays 0 and the index comparison in
// CandidatesFromOneExample skips it.
FlashStep lit(std::string text) {
  return FlashStep{FlashStep::Kind::Literal, std::move(text), 0, CaseChange::AsIs};
}
// The index is zero-based from the start; a negative index counts from the end, so in "Red Apple"
// both 1 and -1 name "Apple".
FlashStep tok(std::int32_t i, CaseChange c = CaseChange::AsIs) {
  return FlashStep{FlashStep::Kind::Token, {}, i, c};
}
// Stands for the first character of the token, so index 0 with Upper turns "red apple" into "R".
FlashStep ini(std::int32_t i, CaseChange c = CaseChange::AsIs) {
  return FlashStep{FlashStep::Kind::Initial, {}, i, c};
}

TEST(FlashProgramTest, TokensAndCaseChanges) {
  // An apostrophe inside a word stays in the token, while the hyphen, the comma and the space
  // separate.
  EXPECT_EQ(flash_tokens("o'clock-tower, east"), (std::vector<std::string>{"o'clock", "tower", "east"}));
  // The bytes C3 A9 are a UTF-8 e with an acute accent: letters beyond ASCII belong to tokens, and
  // outer spaces give no empty tokens.
  EXPECT_EQ(flash_tokens("  \xC3\xA9t\xC3\xA9 2024/x1 "),
            (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "2024", "x1"}));
  EXPECT_TRUE(flash_tokens(" ,- ").empty());
  // Title also lowers the rest of the word, so inner capitals are lost.
  EXPECT_EQ(change_case("mcDONALD", CaseChange::Title), "Mcdonald");
  EXPECT_EQ(change_case("\xC3\xA9t\xC3\xA9", CaseChange::Upper), "\xC3\x89T\xC3\x89");
  EXPECT_EQ(change_case("AbC", CaseChange::Lower), "abc");
  EXPECT_EQ(change_case("", CaseChange::Title), "");
}

TEST(FlashProgramTest, CandidatesFromOneExample) {
  struct Case {
    std::string source;
    std::string wanted;
    FlashProgram from_start;
  };
  // In "2024" to "24" the full token does not match at the first character, so its initial gives
  // "2" and the leftover "4" becomes a literal. In "red apple" to "R. Apple" a case change lets
  // both tokens still be found.
  const std::vector<Case> cases = {
      {"Red Apple", "Apple", {tok(1)}},
      {"red apple", "R. Apple", {ini(0, CaseChange::Upper), lit(". "), tok(1, CaseChange::Title)}},
      {"abc", "xyz", {lit("xyz")}},
      {"2024", "24", {ini(0), lit("4")}},
      {"John Smith", "SMITH, John", {tok(1, CaseChange::Upper), lit(", "), tok(0)}},
      // The longest token match wins; ties keep the earlier token.
      {"ab abc", "abcab", {tok(1), tok(0)}},
  };
  for (const Case& c : cases) {
    const std::array<FlashProgram, 2> got = flash_candidates(c.source, c.wanted);
    EXPECT_EQ(got[0], c.from_start) << c.source << " -> " << c.wanted;
    // The second candidate counts the same tokens from the end.
    ASSERT_EQ(got[1].size(), got[0].size());
    // The count is made signed because the subtraction below must go negative: with two tokens,
    // index 1 becomes 1 - 2 = -1. An unsigned count would wrap instead.
    const auto count = static_cast<std::int32_t>(flash_tokens(c.source).size());
    for (std::size_t i = 0; i < got[0].size(); ++i) {
      if (got[0][i].kind != FlashStep::Kind::Literal) {
        EXPECT_EQ(got[1][i].index, got[0][i].index - count);
      }
    }
    // A program applied to the source it came from must give back the example text.
    EXPECT_EQ(apply_flash_program(got[0], c.source), c.wanted);
  }
}

TEST(FlashProgramTest, LearnsTheCandidateThatFitsEveryExample) {
  const std::vector<FlashExample> one = {{"Red Apple", "Apple"}};
  // Token 1 gives "Yellow" for the second source, which rules out counting from the start; token
  // -1 gives "Lemon" and fits both.
  const std::vector<FlashExample> two = {{"Red Apple", "Apple"}, {"Big Yellow Lemon", "Lemon"}};
  // For the second source the candidates give "Yellow" and "Lemon", and neither is "Big".
  const std::vector<FlashExample> none = {{"Red Apple", "Apple"}, {"Big Yellow Lemon", "Big"}};
  // Both candidates fit a single example, and the one counting from the start wins.
  EXPECT_EQ(learn_flash_program(one), (FlashProgram{tok(1)}));
  EXPECT_EQ(learn_flash_program(two), (FlashProgram{tok(-1)}));
  EXPECT_FALSE(learn_flash_program(none));
  EXPECT_FALSE(learn_flash_program({}));
  // Two tokens allow indexes 0 to 1 and -2 to -1. One past either end gives no text at all, not a
  // shortened one.
  EXPECT_FALSE(apply_flash_program(FlashProgram{tok(2)}, "one two"));
  EXPECT_FALSE(apply_flash_program(FlashProgram{tok(-3)}, "one two"));
}

TEST(FlashProgramTest, ProgramsLongerThanTheStepLimitAreRejected) {
  std::string source;
  std::string wanted;
  for (int i = 0; i < 40; ++i) {
    source += "w" + std::to_string(i) + " ";
    wanted += "w" + std::to_string(i) + "-";
  }
  // 80 steps would be needed: cut at 64, the program cannot reproduce it.
  const std::vector<FlashExample> examples = {{source, wanted}};
  EXPECT_FALSE(learn_flash_program(examples));
  // The candidate itself still comes back, cut to the limit; it is the learner that turns it down
  // because it fails its own example.
  EXPECT_EQ(flash_candidates(source, wanted)[0].size(), kMaxFlashSteps);
  // A long literal is one step.
  const std::vector<FlashExample> literal = {{"a", std::string(500, 'z')}};
  EXPECT_TRUE(learn_flash_program(literal));
}

class FlashFillTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  // Needs an active document, which SetUp or a new_workbook call must have made first.
  Document& doc() { return *engine.active_document_mut(); }
  // Looks the sheet up afresh on each call because put replaces the workbook; do not hold the
  // reference across such a change.
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  // Edits a duplicate and swaps it in, so a workbook ref taken earlier keeps the old cells.
  void put(const std::vector<std::pair<std::string, std::string>>& cells) {
    model::Workbook w = doc().workbook->duplicate();
    for (const auto& [a1, text] : cells) {
      char* end = nullptr;
      const double x = std::strtod(text.c_str(), &end);
      // A text is a number when strtod consumes it to the end, so "2024" is stored as a number and
      // "Red Apple" as text. The empty check matters because strtod would stop at once on the
      // terminator and yield 0.
      const Value v = !text.empty() && *end == '\0' ? Value::number(x) : Value::text(text);
      w.sheet_mut(0)->set_cell(at(a1).row, at(a1).col, model::Cell::from_value(v));
    }
    doc().workbook = make_workbook_ref(std::move(w));
    // Has to follow the swap, since the calculation state must be synced with the workbook now in
    // place.
    doc().calc->sync_dependencies(*doc().workbook);
  }
  // Keeps a missing cell apart from a cell with a value; texts come back in quotes, so "14" as
  // text differs from the number 14.
  std::string shown(std::string_view a1) {
    if (!sheet().cell(at(a1))) return "<absent>";
    return show(sheet().value_at(at(a1).row, at(a1).col));
  }
  CommandResult<JsonValue> run(std::string_view params) {
    return dispatch_command(engine, "edit.flashFill", js(params));
  }
};

struct FlashCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> cells;
  std::string range;
  std::string result;  // the JSON result, or the error text
  // Maps a cell address to its shown text after the run; cells left out are not checked.
  std::map<std::string, std::string> expected;
};

TEST_F(FlashFillTest, Cases) {
  // The range just points into the block: B3 also fills B2 above it, and an example may lie below
  // the target. In the numbers case the program learned is the initial plus "4", so 1999 gives the
  // text "14". With A2 blank, the block starts at A3, so "Red" in B1 is no example and B4 alone
  // teaches the second word.
  const std::vector<FlashCase> cases = {
      {"second word",
       {{"A1", "Red Apple"}, {"B1", "Apple"}, {"A2", "Green Pear"}, {"A3", "Big Yellow Lemon"}},
       "B2",
       R"({"filled":2})",
       {{"B2", "\"Pear\""}, {"B3", "\"Yellow\""}}},
      {"last word from a later example",
       {{"A1", "Red Apple"},
        {"B1", "Apple"},
        {"A2", "Green Pear"},
        {"A3", "Big Yellow Lemon"},
        {"B3", "Lemon"},
        {"A4", "Small Sour Green Lime"}},
       "B2",
       R"({"filled":2})",
       {{"B2", "\"Pear\""}, {"B4", "\"Lime\""}, {"B3", "\"Lemon\""}}},
      {"initial and title case",
       {{"A1", "red apple"}, {"B1", "R. Apple"}, {"A2", "green pear"}},
       "B1",
       R"({"filled":1})",
       {{"B2", "\"G. Pear\""}}},
      {"nothing shared is a literal",
       {{"A1", "abc"}, {"B1", "xyz"}, {"A2", "q"}, {"A3", "r"}},
       "B3",
       R"({"filled":2})",
       {{"B2", "\"xyz\""}, {"B3", "\"xyz\""}}},
      {"numbers give texts",
       {{"A1", "2024"}, {"B1", "24"}, {"A2", "1999"}},
       "B2",
       R"({"filled":1})",
       {{"B2", "\"14\""}}},
      {"too few tokens leave the row empty",
       {{"A1", "Red Apple"}, {"B1", "Apple"}, {"A2", "Single"}, {"A3", "Blue Berry"}},
       "B2",
       R"({"filled":1})",
       {{"B2", "<absent>"}, {"B3", "\"Berry\""}}},
      {"a blank source above starts the block",
       {{"A1", "Red Apple"}, {"B1", "Red"}, {"A3", "Green Pear"}, {"A4", "Big Lemon"}, {"B4", "Lemon"}},
       "B3",
       R"({"filled":1})",
       {{"B3", "\"Pear\""}}},
      {"no example", {{"A1", "Red Apple"}, {"A2", "Green Pear"}}, "B1", kNoPattern, {{"B1", "<absent>"}}},
      {"column A", {{"A1", "Red Apple"}}, "A1", kNoPattern, {}},
      {"everything filled already", {{"A1", "Red Apple"}, {"B1", "Apple"}}, "B1", kNoPattern, {}},
      {"no candidate fits",
       {{"A1", "Red Apple"}, {"B1", "Apple"}, {"A2", "Big Yellow Lemon"}, {"B2", "Big"}, {"A3", "x y"}},
       "B3",
       kNoPattern,
       {{"B3", "<absent>"}}},
  };
  for (const FlashCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case keeps cells and undo entries of the previous case out of the
    // checks.
    engine = Engine();
    engine.new_workbook();
    put(c.cells);
    const WorkbookRef before = doc().workbook;
    CommandResult<JsonValue> r = run(R"({"range":")" + c.range + "\"}");
    // One comparison covers both outcomes, the JSON result on success and the message on failure.
    EXPECT_EQ(r.ok() ? core::json::to_string(r.value()) : r.error().text(), c.result);
    if (!r.ok()) {
      // A failed fill must leave the same workbook ref in place, with nothing to undo.
      EXPECT_EQ(doc().workbook, before);
      EXPECT_TRUE(doc().undo.empty());
    }
    for (const auto& [a1, want] : c.expected) EXPECT_EQ(shown(a1), want) << a1;
  }
}

TEST_F(FlashFillTest, WritesTheBlockTopStyleAndUndoes) {
  put({{"A1", "Red Apple"}, {"B1", "Apple"}, {"A2", "Green Pear"}});
  model::Workbook w = doc().workbook->duplicate();
  model::Style s = w.styles.get(0);
  s.font.italic = true;
  const model::StyleId italic = w.styles.intern(std::move(s));
  // Row 0, column 1 is B1, the top of the block, whose style the filled B2 must take.
  w.sheet_mut(0)->set_style_at(0, 1, italic);
  doc().workbook = make_workbook_ref(std::move(w));
  ASSERT_TRUE(run(R"({"range":"B2"})").ok());
  EXPECT_EQ(sheet().cell(at("B2"))->style(), italic);
  // The whole fill is one undo step; put and the style edit above added none.
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Flash Fill");
  ASSERT_TRUE(dispatch_command(engine, "edit.undo", js("{}")).ok());
  // Undo removes the created cell altogether and leaves no empty styled one behind.
  EXPECT_EQ(shown("B2"), "<absent>");
}

}  // namespace
}  // namespace fill_flash_test
}  // namespace tabloom::engine
