// The extra commands that reshape or forward their parameters (themes, Draw
// Border, function library), named cell styles, table resize, the watch
// window and the script store, and the saved-model formula reader. What
// needs no workbook is in extras_no_workbook.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/extra/internal/saved_model.h"
#include "engine/file/internal/json_store.h"
#include "engine/file/internal/script_trust.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace extras_cmds_test {
namespace {

using namespace test_util;

// Runs the extra commands on an in-memory workbook and checks the returned text, then the
// workbook, undo list and journal left behind. Results come back as text, with a failure starting
// with `error`, so `ok` looks at the start of that text. State that no command in a test sets up
// is written by duplicating the workbook, changing the copy and putting it back into the document.
// Where two commands or modes should agree, each runs on an engine cloned from the same state, or
// their answers are compared directly. The fixtures for merged styles and table resize build on
// the first one and call its `SetUp` before their own.
class ExtrasTest : public CommandTest {
 protected:
  bool ok(const std::string& result) { return result.rfind("error", 0) == std::string::npos; }
};

// ---- themes and Draw Border ----

TEST_F(ExtrasTest, ThemeFontsChangesOnlyTheFontsGiven) {
  // A copy, since the commands below may put another workbook into the document and a reference
  // would still point into the old one.
  const model::Theme before = doc().workbook->theme;
  ASSERT_TRUE(ok(run("pageLayout.themeFonts", "{}")));
  EXPECT_EQ(doc().workbook->theme, before);
  ASSERT_TRUE(ok(run("pageLayout.themeFonts", R"({"major":"Georgia"})")));
  // Taken after the second command, so the reference points into the workbook that is current now.
  const model::Theme& after = doc().workbook->theme;
  EXPECT_EQ(after.major_font, "Georgia");
  EXPECT_EQ(after.minor_font, before.minor_font);
  EXPECT_EQ(after.colors, before.colors);
  EXPECT_EQ(after.name, before.name);
}

TEST_F(ExtrasTest, ThemeColorsKeepsTheNameAndEffectsChangeNothing) {
  // The name is copied before the colours change, to show that `themeColors` without a `name`
  // leaves it as it was.
  const std::string name = doc().workbook->theme.name;
  // Builds twelve colours from `#000000` to `#000011`. The counter is written in decimal but read
  // as hex digits, so entry 11 becomes `#000011`, which is 0x11 (17) and not 11.
  std::string colours = "[";
  for (int i = 0; i < 12; ++i)
    colours += std::string(i ? "," : "") + "\"#0000" + (i < 10 ? "0" : "") + std::to_string(i) + "\"";
  colours += "]";
  ASSERT_TRUE(ok(run("pageLayout.themeColors", R"({"colors":)" + colours + "}")));
  EXPECT_EQ(doc().workbook->theme.name, name);
  EXPECT_EQ(doc().workbook->theme.colors[11], 0x11u);
  // The effects command answers `null` and the document must still hold this same workbook, so it
  // may not even put an equal copy in its place.
  const WorkbookRef before = doc().workbook;
  EXPECT_EQ(run("pageLayout.themeEffects", R"({"name":"Glow"})"), "null");
  EXPECT_EQ(doc().workbook, before);
}

// Shows by a refusal which name is forwarded. The theme gets a name that `pageLayout.theme`
// refuses, so `themeColors` without a name must fail with the very same text if it passes on the
// current name. A `name` given as null counts as given and goes through as null.
TEST_F(ExtrasTest, ThemeColorsSendsTheCurrentNameOnlyWhenNoneIsGiven) {
  model::Workbook wb = doc().workbook->duplicate();
  wb.theme.name = "From a file";
  doc().workbook = make_workbook_ref(std::move(wb));
  const std::string refused = run("pageLayout.theme", R"({"name":"From a file"})");
  // Makes sure the name really is refused; otherwise the comparison below could hold for two equal
  // successes and prove nothing about the name.
  ASSERT_EQ(refused.rfind("error: ", 0), 0u);
  EXPECT_EQ(run("pageLayout.themeColors", "{}"), refused);
  EXPECT_EQ(run("pageLayout.themeColors", R"({"name":null})"), run("pageLayout.theme", R"({"name":null})"));
}

// Draws each border twice, through `home.drawBorder` and through `home.borders` with the expected
// preset, and compares the resulting cell styles.
TEST_F(ExtrasTest, DrawBorderAppliesThePresetOfItsEdge) {
  struct Case {
    std::string edge;  // JSON member text, empty for none
    std::string preset;
  };
  // `outline` becomes the preset `outside` and `left` stays `left`. Anything else falls back to
  // `all`: no edge, the unknown `grid`, `Top` because case counts, and even `outside`, which is a
  // preset name but not an edge name. The member text ends in a comma so that it fits in front of
  // `range`.
  const std::vector<Case> cases{{"", "all"},
                                {R"("edge":"outline",)", "outside"},
                                {R"("edge":"outside",)", "all"},
                                {R"("edge":"Top",)", "all"},
                                {R"("edge":"left",)", "left"},
                                {R"("edge":"grid",)", "all"}};
  for (const Case& c : cases) {
    // Both clones start from the untouched engine in each round, so borders of an earlier case
    // can't leak into the next and the undo count below starts afresh.
    Engine drawn = engine.clone();
    Engine direct = engine.clone();
    ASSERT_TRUE(dispatch_command(drawn, "home.drawBorder", js("{" + c.edge + R"("range":"B2:C3"})")).ok())
        << c.edge;
    ASSERT_TRUE(
        dispatch_command(direct, "home.borders", js(R"({"preset":")" + c.preset + R"(","range":"B2:C3"})"))
            .ok());
    const model::Workbook& a = *drawn.active_document()->workbook;
    const model::Workbook& b = *direct.active_document()->workbook;
    for (const char* cell : {"B2", "C2", "B3", "C3"}) {
      const core::CellRef pos = at(cell);
      // Compares the styles themselves and not their ids, as each workbook has its own style table
      // and an id means something just within its own table.
      EXPECT_EQ(a.styles.get(a.sheet(0)->style_at(pos.row, pos.col)),
                b.styles.get(b.sheet(0)->style_at(pos.row, pos.col)))
          << c.edge << " " << cell;
    }
    // The journal must name the command the caller ran, not the border command whose effect it
    // shares, and the whole drawing must be a single undo step.
    EXPECT_EQ(drawn.journal.back().id, "home.drawBorder");
    EXPECT_EQ(drawn.active_document()->undo.size(), 1u);
  }
}

// ---- named cell styles ----

TEST_F(ExtrasTest, NewCellStyleTrimsReplacesIgnoringCaseAndChecksItsName) {
  // B2 is made bold first so that a style taken from it can be told from a plain one.
  ASSERT_TRUE(ok(run("home.bold", R"({"range":"B2"})")));
  EXPECT_EQ(run("home.newCellStyle", R"({"name":"  Heading X  ","fromCell":"B2"})"),
            R"({"name":"Heading X"})");
  EXPECT_EQ(run("home.newCellStyle", R"({"name":"Other"})"), R"({"name":"Other"})");
  // `heading x` equals the stored `Heading X` when case is ignored. The old entry goes and the new
  // one is added at the end under the new spelling, which is why `Other` comes first below.
  EXPECT_EQ(run("home.newCellStyle", R"({"name":"heading x","fromCell":"B2"})"), R"({"name":"heading x"})");
  const auto& styles = doc().workbook->cell_styles;
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0].first, "Other");
  EXPECT_EQ(styles[1].first, "heading x");
  EXPECT_TRUE(styles[1].second.font.bold);
  EXPECT_FALSE(styles[0].second.font.bold);
  EXPECT_EQ(run("home.newCellStyle", R"({"name":"   "})"),
            "error: invalid parameters for `home.newCellStyle`: style name cannot be blank");
  // A name that isn't text is reported as missing, while one of blanks alone is reported as blank.
  EXPECT_EQ(run("home.newCellStyle", R"({"name":5})"),
            "error: invalid parameters for `home.newCellStyle`: missing `name`");
}

// Two open workbooks with clashing style names: Book1 at index 0 is the target, Book2 at index 1
// the source. The source has two names that differ just in case, `Note` and `NOTE`, with different
// fonts, so a test can see which of them is used.
class MergeStylesTest : public ExtrasTest {
 protected:
  model::Style bold() {
    model::Style s;
    s.font.bold = true;
    return s;
  }
  // Replaces the whole style list of the document at this index. It works on a duplicate and swaps
  // it in without running a command, so the undo counts in the tests come from the merges alone.
  void set_styles(std::size_t document, std::vector<std::pair<std::string, model::Style>> styles) {
    Document& d = engine.documents_mut()[document];
    model::Workbook wb = d.workbook->duplicate();
    wb.cell_styles = std::move(styles);
    d.workbook = make_workbook_ref(std::move(wb));
  }
  // The base set-up has to come first, since the new workbook must land at index 1. The active
  // document is then set back to index 0, because the merge writes into the active workbook.
  void SetUp() override {
    ExtrasTest::SetUp();
    engine.new_workbook();  // Book2, the source
    set_styles(1, {{"Good", bold()}, {"Note", model::Style()}, {"NOTE", bold()}, {"Fresh", bold()}});
    engine.set_active_document(0);
    set_styles(0, {{"good", model::Style()}, {"Note", model::Style()}});
  }
};

// The source offers four styles. `Good` clashes with `good` and is kept or replaced; `Note` equals
// the target's style and is not counted; `NOTE` repeats a source name and is passed over; `Fresh`
// is added. That gives one added and one kept or replaced, and three styles in the target.
TEST_F(MergeStylesTest, KeepAndReplaceCountAndSpellAsTheTargetDoes) {
  // The keep mode runs on a clone so that the replace mode below starts from the same unmerged
  // target.
  Engine kept = engine.clone();
  EXPECT_EQ(
      core::json::to_string(
          dispatch_command(kept, "home.mergeStyles", js(R"({"from":"book2","sameNames":"keep"})")).value()),
      R"({"added":1,"from":"Book2","kept":1,"replaced":0})");
  const auto& k = kept.active_document()->workbook->cell_styles;
  ASSERT_EQ(k.size(), 3u);
  EXPECT_FALSE(k[0].second.font.bold);
  EXPECT_EQ(k[2].first, "Fresh");

  // A source can also be given by id, followed by a dash and its name. Without `sameNames` the
  // merge replaces, and a replaced style takes the source's font but keeps the target's spelling
  // `good`.
  const std::string id = "id:" + std::to_string(engine.documents()[1].id) + " \u2014 Book2";
  EXPECT_EQ(run("home.mergeStyles", R"({"from":")" + id + R"("})"),
            R"({"added":1,"from":"Book2","kept":0,"replaced":1})");
  const auto& r = doc().workbook->cell_styles;
  EXPECT_EQ(r[0].first, "good");
  EXPECT_TRUE(r[0].second.font.bold);
  EXPECT_EQ(r[1].first, "Note");
  EXPECT_FALSE(r[1].second.font.bold);  // the first "Note" of the source wins

  // Merging again finds nothing different, so the counts are zero and no undo step may be added.
  // If `NOTE` were looked at too, its bold font would count as a change here.
  const std::size_t undo = doc().undo.size();
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"Book2"})"),
            R"({"added":0,"from":"Book2","kept":0,"replaced":0})");
  EXPECT_EQ(doc().undo.size(), undo);
}

TEST_F(MergeStylesTest, RefusesBadSourcesBeforeLookingThemUp) {
  const std::string prefix = "error: invalid parameters for `home.mergeStyles`: ";
  // The mode is refused although the source is a valid open workbook.
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"Book2","sameNames":"merge"})"),
            prefix + "`sameNames` must be `replace` or `keep`");
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"  "})"), prefix + "missing `from` workbook");
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"id:x"})"), prefix + "invalid workbook id");
  // The blank after the colon already makes the id invalid, whereas 999999 below is well formed
  // and fails just because no such workbook is open.
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"id: 7"})"), prefix + "invalid workbook id");
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"id:999999"})"), prefix + "workbook `id:999999` is not open");
  // The target can't be its own source, whether it is given by name or, as below, by id.
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"Book1"})"), prefix + "choose another open workbook");
  EXPECT_EQ(run("home.mergeStyles", R"({"from":"id:)" + std::to_string(doc().id) + R"("})"),
            prefix + "choose another open workbook");
}

// ---- table resize ----

class TableResizeTest : public ExtrasTest {
 protected:
  // The header text reaches D1 but the table ends at column C, so a resize can take in a column
  // whose name is already there. The totals function of `Qty` is set directly, to see whether it
  // survives when the columns are rebuilt.
  void SetUp() override {
    ExtrasTest::SetUp();
    ASSERT_TRUE(ok(run("range.setValues", R"({"range":"A1:D1","values":[["Name","Qty","Price","Total"]]})")));
    ASSERT_TRUE(ok(run("insert.table", R"({"range":"A1:C5","name":"Sales"})")));
    model::Workbook wb = doc().workbook->duplicate();
    wb.sheet_mut(0)->tables[0].columns[1].totals = model::TotalsFn::Sum;
    doc().workbook = make_workbook_ref(std::move(wb));
  }
  // Looks the table up on each call, since a resize may leave the document with another workbook
  // and a kept reference would show the old one.
  const model::Table& table() { return sheet().tables.at(0); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& c : table().columns) out.push_back(c.name);
    return out;
  }
};

TEST_F(TableResizeTest, RebuildsColumnsFromTheHeadersKeepingSettings) {
  // No table is named in the calls below, so the resize has to find it through the active cell B2.
  ASSERT_TRUE(ok(run("selection.set", R"({"range":"B2"})")));
  // Growing to column D picks up `Total` from D1, while the column `Qty` keeps its Sum.
  ASSERT_EQ(run("table.resize", R"({"range":"A1:D9"})"), "null");
  EXPECT_EQ(table().range, rng("A1:D9"));
  EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Qty", "Price", "Total"}));
  EXPECT_EQ(table().columns[1].totals, model::TotalsFn::Sum);
  ASSERT_EQ(run("table.resize", R"({"range":"A1:B5"})"), "null");
  EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Qty"}));
}

TEST_F(TableResizeTest, NamesEmptyHeadersAndFindsTheTableByName) {
  // H20 lies outside the table, so it can be found by its name alone. `sales` matches `Sales`, as
  // case is ignored.
  ASSERT_TRUE(ok(run("selection.set", R"({"range":"H20"})")));
  // With D1 empty the fourth column has no header text and is named by its position, `Column4`.
  ASSERT_TRUE(ok(run("cell.set", R"({"cell":"D1","input":""})")));
  // The header `qty` in E1 is matched to the old column `Qty` ignoring case, and the fifth column
  // takes over that column's spelling and its Sum.
  ASSERT_TRUE(ok(run("range.setValues", R"({"range":"E1","values":[["qty"]]})")));
  ASSERT_EQ(run("table.resize", R"({"table":"sales","range":"A1:E5"})"), "null");
  EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Qty", "Price", "Column4", "Qty"}));
  EXPECT_EQ(table().columns[4].totals, model::TotalsFn::Sum);
}

// A2:C9 overlaps the table but moves the header row, and F1:H5 keeps the header row but misses the
// table. Both get the same message and leave the workbook as it was.
TEST_F(TableResizeTest, RefusesMovedHeadersNoOverlapAndBadInput) {
  const std::string headers =
      "error: The headers must remain in the same row, and the resulting table range must overlap the "
      "original "
      "table range.";
  ASSERT_TRUE(ok(run("selection.set", R"({"range":"B2"})")));
  const WorkbookRef before = doc().workbook;
  EXPECT_EQ(run("table.resize", R"({"range":"A2:C9"})"), headers);
  EXPECT_EQ(run("table.resize", R"({"range":"F1:H5"})"), headers);
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(run("table.resize", R"({"range":"nonsense"})"),
            "error: invalid parameters for `table.resize`: missing `range`");
  // The active cell B2 is inside the table, yet an unknown name doesn't fall back on it.
  EXPECT_EQ(run("table.resize", R"({"table":"nope","range":"A1:D5"})"),
            "error: invalid parameters for `table.resize`: select a cell in a table");
}

// ---- watch window and script store ----

TEST_F(ExtrasTest, WatchWindowRewritesTheStoreAndDirtiesACleanDocument) {
  // The store holds a number, which is no cell, and a cell on a sheet that doesn't exist. The list
  // drops the number but shows the other with an empty value and no formula.
  model::Workbook wb = doc().workbook->duplicate();
  write_json_store(wb, kWatchStore, js(R"(["A1",5,"Nowhere!C3"])"));
  doc().workbook = make_workbook_ref(std::move(wb));
  // Has to follow the store's change: the saved workbook is now the current one, so the document
  // starts clean.
  doc().saved_workbook = doc().workbook;
  EXPECT_EQ(run("formulas.watchWindow", "{}"),
            R"([{"cell":"A1","formula":null,"value":""},{"cell":"Nowhere!C3","formula":null,"value":""}])");
  EXPECT_FALSE(doc().is_dirty());
  // Even removing an entry that isn't there writes the store back, now without the number. That
  // makes the document dirty but adds no undo step.
  ASSERT_TRUE(ok(run("formulas.watchWindow", R"({"remove":"never added"})")));
  EXPECT_TRUE(doc().is_dirty());
  EXPECT_TRUE(doc().undo.empty());
  EXPECT_EQ(core::json::to_string(read_json_store(*doc().workbook, kWatchStore)), R"(["A1","Nowhere!C3"])");
}

TEST_F(ExtrasTest, TrustScriptsSetsTheSessionFlagAndChecksItsArgument) {
  EXPECT_EQ(run("automate.trustScripts", R"({"trusted":false})"), R"({"trusted":false})");
  EXPECT_FALSE(doc().scripts_trusted);
  // Leaving `trusted` out means true, but a null is refused like any other value that isn't a
  // boolean.
  EXPECT_EQ(run("automate.trustScripts", "{}"), R"({"trusted":true})");
  EXPECT_TRUE(doc().scripts_trusted);
  for (const char* bad : {R"({"trusted":"yes"})", R"({"trusted":null})"}) {
    EXPECT_EQ(run("automate.trustScripts", bad),
              "error: invalid parameters for `automate.trustScripts`: `trusted` must be true or false");
  }
}

// A policy made with none of its three options is enough for the session to count as automated.
// Granting trust is then refused with the flag left false, and taking it away still works.
TEST_F(ExtrasTest, AnAutomatedSessionCannotTrustScriptsButCanWithdrawTheTrust) {
  doc().scripts_trusted = false;
  core::Result<AutomationPolicy> policy = AutomationPolicy::make(std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(policy.ok()) << policy.error();
  install_automation_policy(engine, std::make_shared<AutomationPolicy>(std::move(policy).value()));
  EXPECT_EQ(run("automate.trustScripts", R"({"trusted":true})"), "error: " + std::string(kTrustNeedsUser));
  EXPECT_FALSE(doc().scripts_trusted);
  // The flag is set directly, as the command refuses to grant the trust here, so that there is
  // something to withdraw.
  doc().scripts_trusted = true;
  EXPECT_EQ(run("automate.trustScripts", R"({"trusted":false})"), R"({"trusted":false})");
  EXPECT_FALSE(doc().scripts_trusted);
}

TEST_F(ExtrasTest, DeleteScriptRemovesFromBothStoresAndIsUndoable) {
  EXPECT_EQ(run("automate.deleteScript", "{}"),
            "error: invalid parameters for `automate.deleteScript`: missing `name`");
  // Deleting an unknown name is no error, and the script store still reads as an empty object.
  ASSERT_EQ(run("automate.deleteScript", R"({"name":"none"})"), "null");
  EXPECT_EQ(core::json::to_string(read_json_store(*doc().workbook, kScriptsStore)), "{}");
  // The name stands in both stores and a second script just in the first, so the delete must clear
  // both entries of `Macro1` and leave `Keep` alone.
  model::Workbook wb = doc().workbook->duplicate();
  write_json_store(wb, kScriptsStore, js(R"({"Macro1":{"commands":[]},"Keep":{}})"));
  write_json_store(wb, kScriptMetadataStore, js(R"({"Macro1":{"description":"d"}})"));
  doc().workbook = make_workbook_ref(std::move(wb));
  ASSERT_EQ(run("automate.deleteScript", R"({"name":"Macro1"})"), "null");
  EXPECT_EQ(core::json::to_string(read_json_store(*doc().workbook, kScriptsStore)), R"({"Keep":{}})");
  EXPECT_EQ(core::json::to_string(read_json_store(*doc().workbook, kScriptMetadataStore)), "{}");
  ASSERT_TRUE(ok(run("edit.undo", "{}")));
  EXPECT_NE(core::json::to_string(read_json_store(*doc().workbook, kScriptsStore)).find("Macro1"),
            std::string::npos);
}

// ---- function library and forwarding ----

TEST_F(ExtrasTest, RecentlyUsedListsNewestUseFirstFromTypedFormulas) {
  EXPECT_EQ(run("formulas.recentlyUsed", "{}"), "[]");
  // The list is read from the journal, newest entry first, with a function named once at its
  // newest use. `SUM` typed in B1 therefore comes before `ROUND` from A1. The plain number in A5
  // and the unfinished `=((` add nothing.
  ASSERT_EQ(set("A1", "=ROUND(SUM(A2:A3),2)"), "ok");
  ASSERT_EQ(set("A5", "12"), "ok");
  engine.journal.push_back(JournalEntry{"cell.set", js(R"j({"input":"=(("})j")});
  ASSERT_EQ(set("B1", "=SUM(B2:B3)"), "ok");
  EXPECT_EQ(run("formulas.recentlyUsed", "{}"), R"(["SUM","ROUND"])");
  // An empty journal starts the list afresh, to show the order within one formula: the outer
  // function first, then the functions of the later argument before those of the earlier one, so
  // `MAX` before `SUM`.
  engine.journal.clear();
  ASSERT_EQ(set("C1", "=ROUND(SUM(B1:B4),MAX(C2:C3))"), "ok");
  EXPECT_EQ(run("formulas.recentlyUsed", "{}"), R"(["ROUND","MAX","SUM"])");
  // A doubled equals sign still yields `ABS`, while the input that is a number is passed over. The
  // raw string needs its `j` delimiter because the text contains a parenthesis followed by a
  // quote, which would end it early.
  engine.journal.push_back(JournalEntry{"cell.set", js(R"j({"input":"==ABS(1)"})j")});
  engine.journal.push_back(JournalEntry{"cell.set", js(R"({"input":5})")});
  EXPECT_EQ(run("formulas.recentlyUsed", "{}"), R"(["ABS","ROUND","MAX","SUM"])");
}

TEST_F(ExtrasTest, CategoryCommandsListThroughTheCatalog) {
  // Each category command must answer just as the general list does for its category.
  // `moreFunctions` takes Statistical when no category is given or when it isn't text.
  EXPECT_EQ(run("formulas.financial", R"({})"), run("formulas.functions", R"({"category":"Financial"})"));
  EXPECT_EQ(run("formulas.moreFunctions", "{}"), run("formulas.functions", R"({"category":"Statistical"})"));
  EXPECT_EQ(run("formulas.moreFunctions", R"({"category":5})"),
            run("formulas.functions", R"({"category":"Statistical"})"));
  EXPECT_EQ(run("formulas.moreFunctions", R"({"category":"Engineering"})"),
            run("formulas.functions", R"({"category":"Engineering"})"));
  EXPECT_NE(run("formulas.mathTrig", "{}").find("\"SUM\""), std::string::npos);
  // More Functions' last two categories: add-ins and the engine's own functions.
  for (const char* category : {"AddIn", "Special"}) {
    const std::string listed = run("formulas.moreFunctions", std::string(R"({"category":")") + category + "\"}");
    EXPECT_EQ(listed, run("formulas.functions", std::string(R"({"category":")") + category + "\"}"));
    // Two empty lists would be equal as well, so at least one function has to be there.
    EXPECT_NE(listed.find("\"name\""), std::string::npos) << category;
  }
}

TEST_F(ExtrasTest, RemoveDuplicatesOfTheTableToolsIsTheDataCommand) {
  ASSERT_TRUE(ok(run("range.setValues", R"({"range":"A1:B4","values":[["k","v"],[1,2],[1,2],[3,4]]})")));
  // Cloned after the data is written and before either command runs, so both remove duplicates
  // from the same rows.
  Engine direct = engine.clone();
  const auto expected = dispatch_command(direct, "data.removeDuplicates", js(R"({"range":"A1:B4"})"));
  const auto got = dispatch_command(engine, "table.removeDuplicates", js(R"({"range":"A1:B4"})"));
  // The outcome is compared first, as just one of value and error can be read from a result.
  ASSERT_EQ(got.ok(), expected.ok());
  if (got.ok()) {
    EXPECT_EQ(got.value(), expected.value());
    EXPECT_EQ(sheet().value_at(2, 0), direct.active_document()->workbook->sheet(0)->value_at(2, 0));
  } else {
    EXPECT_EQ(got.error(), expected.error());
  }
}

// The Table Design tab names its table: the duplicates go from the table's
// rows (the header kept, the totals row left alone), whichever cell is active.
TEST_F(ExtrasTest, RemoveDuplicatesOfANamedTableWorksOnItsRows) {
  // Row 6 is left empty for the totals row, and D9 is selected later so that the active cell can't
  // be what finds the table.
  ASSERT_TRUE(ok(run("range.setValues",
                     R"({"range":"A1:B6","values":[["k","v"],[1,2],[1,2],[3,4],[3,4],[null,null]]})")));
  ASSERT_TRUE(ok(run("insert.table", R"({"range":"A1:B5"})")));
  ASSERT_TRUE(ok(run("table.totalRow", R"({"table":"Table1","on":true})")));
  ASSERT_TRUE(ok(run("selection.set", R"({"range":"D9"})")));
  // Read before the command, so the test needs no fixed wording for the totals cell.
  const std::string totals = sheet().value_at(5, 0).to_text();
  const auto got = dispatch_command(engine, "table.removeDuplicates", js(R"({"table":"Table1"})"));
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_EQ(sheet().value_at(0, 0).to_text(), "k");
  // The rows 1, 1, 3, 3 close up to 1, 3 and two empty rows. The totals stay in row 6 and do not
  // move up with them.
  EXPECT_EQ(sheet().value_at(1, 0).to_text(), "1");
  EXPECT_EQ(sheet().value_at(2, 0).to_text(), "3");
  EXPECT_EQ(sheet().value_at(3, 0).to_text(), "");
  EXPECT_EQ(sheet().value_at(5, 0).to_text(), totals);
  // A name that is no table is refused by that name.
  const auto missing = dispatch_command(engine, "table.removeDuplicates", js(R"({"table":"Nope"})"));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message().find("Nope"), std::string::npos);
}

// ---- saved-model formulas ----

TEST_F(ExtrasTest, SavedModelFormulasReadUpToTheLastFormula) {
  // A1, B1, A2, D1 and B3 hold formulas and D2 a plain number. The gaps between them are what the
  // reads below turn on.
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "=B9"}, {"B1", "=1+1"}, {"A2", "=SUM(C1:C2)"}, {"D1", "=7"}, {"D2", "5"}, {"B3", "=3"}}) {
    ASSERT_EQ(set(cell, input), "ok");
  }
  // Joins the formulas, each followed by a semicolon, so that one text shows their count and
  // order, or the error.
  const auto read = [&](std::string_view range) {
    const auto r = saved_model_formulas(rng(range), sheet());
    if (!r.ok()) return "error: " + r.error().text();
    std::string out;
    for (const std::string& f : r.value()) out += f + ";";
    return out;
  };
  // The formulas come without their equals sign. Cells are read row by row up to the last formula,
  // so the empty cells after A2 in A1:A5 are ignored, and a range with no formula gives an empty
  // list and no error.
  EXPECT_EQ(read("A1:B1"), "B9;1+1;");
  EXPECT_EQ(read("A1:A5"), "B9;SUM(C1:C2);");
  EXPECT_EQ(read("F1:G3"), "");
  EXPECT_EQ(read("A1:B2"), "B9;1+1;SUM(C1:C2);");
  // B3 is now the last formula, which puts the empty B2 in front of it. A gap is refused there,
  // though the same B2 was fine at the end of A1:B2.
  EXPECT_EQ(read("A1:B3"), "error: B2 holds no formula, so the range isn't a model saved with Save Model.");
  // The 5 in D2 comes after the last formula, so it is ignored just as an empty cell would be.
  EXPECT_EQ(read("D1:D3"), "7;");
  EXPECT_EQ(read("D2:D3"), "");
  EXPECT_EQ(read("C1:D1"), "error: C1 holds no formula, so the range isn't a model saved with Save Model.");
}

// The name is given before the line in the initializer, but the JSON text has its keys sorted,
// with `line` before `name`.
TEST(NativeDeclarationJson, KeysComeInByteOrder) {
  const NativeDeclaration d{"GetTickCount", 3, true};
  EXPECT_EQ(core::json::to_string(d.to_json()), R"({"line":3,"name":"GetTickCount","ptrSafe":true})");
}

}  // namespace
}  // namespace extras_cmds_test
}  // namespace tabloom::engine
