// Scenarios: adding, listing, showing and deleting, the stored list in its
// hidden name (damaged lists, limits), name length and duplicates, and the
// summary sheet. Values that keep their types, the other argument faults and
// what a merge does with the same names and its refusals are in
// whatif.cases.
#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/whatif/scenario_store.h"
#include "whatif_fixture.h"

namespace tabloom::engine::whatif_test {
namespace {

// Drives the scenario commands and looks at the result from three sides: the returned JSON, the
// cells, and the scenario list kept as a text formula in one hidden defined name. Tests that need
// a particular stored list put it into a copy of the workbook and swap the copy in, which bypasses
// the command's own checks. The merge and summary fixtures build on the same helpers, the merge
// one with a second workbook open beside the first.
class Scenarios : public WhatIfFixture {
 protected:
  // The pointer leads into the names of the workbook current at the call, so the tests ask again
  // after each command and do not keep it.
  const model::DefinedName* store() {
    for (const model::DefinedName& n : book().names) {
      if (n.name == kScenarioStoreName) return &n;
    }
    return nullptr;
  }
  void set_store_formula(std::string formula) {
    model::Workbook wb = book();
    // Any earlier store is removed first, so that exactly one name carries the list and lookups
    // cannot meet a stale one.
    std::erase_if(wb.names, [](const model::DefinedName& n) { return n.name == kScenarioStoreName; });
    model::DefinedName name;
    name.name = std::string(kScenarioStoreName);
    name.formula = std::move(formula);
    name.hidden = true;
    wb.names.push_back(std::move(name));
    doc().workbook = make_workbook_ref(std::move(wb));
  }
  std::size_t listed(std::string_view sheet = "*") {
    const JsonValue r = ok("data.scenarioManager", "{\"sheet\": \"" + std::string(sheet) + "\"}");
    const JsonValue* list = r.find("scenarios");
    // 999 marks an answer without a scenario array. No test expects that count, so a malformed
    // answer cannot pass for an empty or a full list.
    return list != nullptr && list->is_array() ? list->items().size() : 999;
  }
};

TEST_F(Scenarios, AddListShowDelete) {
  set("B2", "1");
  set("B3", "2");
  set("B5", "=B2+B3");
  // The changing cells are flattened in the order given and the repeated B3 is dropped, leaving
  // B3,B2. The values follow that order: 10 goes to B3 and 20 to B2. The name loses its outer
  // blanks.
  const JsonValue added = ok("data.scenarioAdd", R"({"name": " Best ", "changing": "B3, B2:B3", "values": [10, 20]})");
  EXPECT_EQ(core::json::to_string(added),
            R"({"changing":"B3,B2","comment":"","name":"Best","sheet":"Sheet1","values":[10,20]})");
  // Without values the scenario takes what the cells hold now, 1 and 2; showing it later brings B5
  // back to 3.
  ok("data.scenarioAdd", R"({"name": "Now", "changing": "B2:B3", "comment": "as is"})");
  EXPECT_EQ(listed(), 2u);
  EXPECT_EQ(listed("sheet1"), 2u);
  EXPECT_EQ(listed("Other"), 0u);
  // Names are matched without regard to case, here and in the delete below, which answers with the
  // stored spelling.
  ok("data.scenarioShow", R"({"name": "best"})");
  EXPECT_EQ(num("B3"), 10);
  EXPECT_EQ(num("B2"), 20);
  EXPECT_EQ(num("B5"), 30);
  ok("data.scenarioShow", R"({"name": "Now"})");
  EXPECT_EQ(num("B5"), 3);
  EXPECT_EQ(core::json::to_string(ok("data.scenarioDelete", R"({"name": "BEST"})")), R"({"deleted":"Best"})");
  ok("data.scenarioDelete", R"({"name": "Now"})");
  // Deleting the last scenario removes the hidden name itself; no empty list stays behind.
  EXPECT_EQ(store(), nullptr);
  EXPECT_NE(error("data.scenarioShow", R"({"name": "Now"})").find("no scenario named `Now`"), std::string::npos);
}

TEST_F(Scenarios, StoredFormSurvivesQuotesAndLongLists) {
  // The comment is long enough to need more than one string literal and is full of quotes, which a
  // formula must double. The two-byte é also checks that cutting the text into literals does not
  // break a character.
  std::string comment = "say \"hi\" ";
  while (comment.size() < 600) comment += "é\"";
  JsonValue params = JsonValue::object();
  params.set("name", "Quoted \"one\"");
  params.set("changing", "B2");
  params.set("comment", comment);
  // The parameters are built as a JSON object and dispatched directly, so no quotes have to be
  // escaped by hand.
  ASSERT_TRUE(dispatch_command(engine, "data.scenarioAdd", params).ok());
  ASSERT_NE(store(), nullptr);
  EXPECT_TRUE(store()->hidden);
  EXPECT_FALSE(store()->scope.has_value());
  EXPECT_NE(store()->formula.find("\"&\""), std::string::npos);  // several literals
  const ScenarioList list = load_scenarios(book());
  ASSERT_FALSE(list.damaged);
  ASSERT_EQ(list.scenarios.size(), 1u);
  EXPECT_EQ(list.scenarios[0].comment, comment);
  EXPECT_EQ(list.scenarios[0].name, "Quoted \"one\"");
  // Reading undoes both steps: doubled quotes become single ones and the joined literals become
  // one text.
  EXPECT_EQ(literal_text("\"a\"\"b\"&\"c\""), "a\"bc");
}

TEST_F(Scenarios, DamagedListIsNeverOverwritten) {
  // Four kinds of damage: text that is not JSON, entries that are not objects, an entry with only
  // a name, and an object where the array should be.
  for (const char* formula : {"\"{not json\"", "\"[1,2]\"", "\"[{\"\"name\"\":\"\"x\"\"}]\"", "\"{}\""}) {
    set_store_formula(formula);
    // Listing tolerates damage and reports no scenarios, but adding and deleting must refuse,
    // because writing a new list would destroy whatever can still be recovered from the old one.
    EXPECT_EQ(listed(), 0u) << formula;
    const std::string add = error("data.scenarioAdd", R"({"name": "New", "changing": "B2"})");
    EXPECT_NE(add.find("damaged"), std::string::npos) << formula;
    EXPECT_NE(error("data.scenarioDelete", R"({"name": "x"})").find("damaged"), std::string::npos) << formula;
    ASSERT_NE(store(), nullptr);
    EXPECT_EQ(store()->formula, formula);
  }
  // A list nested past the reader's depth limit is damaged, not a crash.
  set_store_formula("\"" + std::string(100000, '[') + "\"");
  EXPECT_EQ(listed(), 0u);
}

// A name of 255 characters is taken, one more is too long, and a name is
// taken once per sheet unless it replaces. The other argument faults are in
// whatif.cases.
TEST_F(Scenarios, NamesAtMost255CharactersAndOncePerSheet) {
  const std::string name255(255, 'n');
  EXPECT_EQ(error("data.scenarioAdd", "{\"name\": \"" + name255 + "\", \"changing\": \"B2\"}"), "<ok>");
  EXPECT_NE(error("data.scenarioAdd", "{\"name\": \"" + name255 + "n\", \"changing\": \"B2\"}").find("too long"),
            std::string::npos);
  ok("data.scenarioAdd", R"({"name": "Best", "changing": "B2", "values": [1]})");
  // "best" clashes with "Best": uniqueness ignores case as well.
  EXPECT_EQ(error("data.scenarioAdd", R"({"name": "best", "changing": "B2"})"),
            "A scenario named 'best' already exists on this sheet.");
  ok("data.scenarioAdd", R"({"name": "best", "changing": "B3", "values": [2], "replace": true})");
  const ScenarioList list = load_scenarios(book());
  // The long name and one "best". The replacement took over the existing entry along with its new
  // spelling and cell, and added no third one.
  ASSERT_EQ(list.scenarios.size(), 2u);
  EXPECT_EQ(list.scenarios[1].name, "best");
  EXPECT_EQ(list.scenarios[1].changing, "B3");
}

TEST_F(Scenarios, AThousandScenarios) {
  std::vector<Scenario> many;
  // The list is saved directly, as adding a thousand scenarios one command at a time would copy
  // the work of the add test a thousand times.
  for (int i = 0; i < 1000; ++i) many.push_back(Scenario{"s" + std::to_string(i), "Sheet1", "B2", {JsonValue(i)}, ""});
  model::Workbook wb = book();
  ASSERT_TRUE(save_scenarios(wb, many).ok());
  doc().workbook = make_workbook_ref(std::move(wb));
  EXPECT_EQ(listed(), 1000u);
  EXPECT_NE(error("data.scenarioAdd", R"({"name": "one more", "changing": "B2"})").find("too many scenarios"),
            std::string::npos);
  // Replacing at the limit is allowed because the list does not grow.
  EXPECT_EQ(error("data.scenarioAdd", R"({"name": "s999", "changing": "B3", "replace": true})"), "<ok>");
  many.push_back(Scenario{"extra", "Sheet1", "B2", {}, ""});
  model::Workbook again = book();
  // The limit is enforced on saving too, not just in the command: 1,001 entries are refused.
  EXPECT_FALSE(save_scenarios(again, many).ok());
}

TEST_F(Scenarios, AnEditRenamesInPlaceAsOneStep) {
  ok("data.scenarioAdd", R"({"name": "Low", "changing": "B2", "values": [1]})");
  ok("data.scenarioAdd", R"({"name": "High", "changing": "B2", "values": [9]})");
  const std::size_t undo = doc().undo.size();
  // `original` names the entry to edit, ignoring case, and `name` gives its new name. Rename,
  // cells and values must land in a single undo step.
  ok("data.scenarioAdd", R"({"name": " Lowest ", "changing": "B2:B3", "values": [0, 5], "original": "low"})");
  EXPECT_EQ(doc().undo.size(), undo + 1);
  ScenarioList list = load_scenarios(book());
  ASSERT_EQ(list.scenarios.size(), 2u);
  EXPECT_EQ(list.scenarios[0].name, "Lowest");  // kept its place
  EXPECT_EQ(list.scenarios[0].changing, "B2,B3");
  EXPECT_EQ(list.scenarios[1].name, "High");
  // Keeping the name is an edit too; taking another scenario's name or
  // editing one that is gone changes nothing.
  EXPECT_EQ(error("data.scenarioAdd", R"({"name": "LOWEST", "changing": "B2", "values": [3], "original": "Lowest"})"),
            "<ok>");
  EXPECT_EQ(error("data.scenarioAdd", R"({"name": "high", "changing": "B2", "original": "Lowest"})"),
            "A scenario named 'high' already exists on this sheet.");
  EXPECT_NE(error("data.scenarioAdd", R"({"name": "x", "changing": "B2", "original": "Gone"})")
                .find("no scenario named `Gone` on this sheet"),
            std::string::npos);
  // Loaded again to show that the two refused edits left both entries as the last accepted edit
  // made them.
  list = load_scenarios(book());
  ASSERT_EQ(list.scenarios.size(), 2u);
  EXPECT_EQ(list.scenarios[0].name, "LOWEST");
  ASSERT_EQ(list.scenarios[0].values.size(), 1u);
  EXPECT_EQ(core::json::to_string(list.scenarios[0].values[0]), "3");
  // Two accepted edits, two undos. Had a refused edit left an undo step, the second undo would not
  // get back to "Low".
  ASSERT_TRUE(run("edit.undo").ok());
  ASSERT_TRUE(run("edit.undo").ok());
  EXPECT_EQ(load_scenarios(book()).scenarios[0].name, "Low");
}

// Prepares the two workbooks for merging. "best" on Plan clashes with Book1's "Best" apart from
// case, "Worst" clashes with nothing, and "Elsewhere" sits on another sheet so that a merge from a
// named sheet can be told from one that uses the source's active sheet.
class ScenarioMerge : public Scenarios {
 protected:
  // Book2 with scenarios on its sheets "Plan" (its active sheet) and
  // "Other"; Book1 active again, with "Best" on Sheet1.
  void SetUp() override {
    Scenarios::SetUp();
    ok("data.scenarioAdd", R"({"name": "Best", "changing": "B2", "values": [1]})");
    // The new workbook becomes the active document, so the commands below build Book2 until
    // document 0 is activated at the end.
    engine.new_workbook();
    ok("sheet.rename", R"({"sheet": 0, "name": "Plan"})");
    ok("data.scenarioAdd", R"({"name": "best", "changing": "B2:B3", "values": [20, 30], "comment": "theirs"})");
    ok("data.scenarioAdd", R"({"name": "Worst", "changing": "C4", "values": ["low"]})");
    add_sheet("Other");
    ok("sheet.activate", R"({"sheet": 1})");
    ok("data.scenarioAdd", R"({"name": "Elsewhere", "changing": "A1", "values": [7]})");
    // Plan has to be left active in Book2, because a merge that names no sheet reads the active
    // one.
    ok("sheet.activate", R"({"sheet": 0})");
    engine.set_active_document(0);
  }
};

// A damaged list on either side is never overwritten, and the thousandth
// scenario is the last a merge may add. The argument refusals are in
// whatif.cases.
TEST_F(ScenarioMerge, ADamagedListStaysAndTheThousandthScenarioIsTheLast) {
  // A damaged list on either side is never overwritten.
  set_store_formula("\"{not json\"");
  EXPECT_NE(error("data.scenarioMerge", R"({"from": "Book2"})").find("damaged"), std::string::npos);
  EXPECT_EQ(store()->formula, "\"{not json\"");
  // The thousandth scenario is the last one a merge may add.
  std::vector<Scenario> many;
  // 999 entries leave room for one. Plan brings two, so the whole merge is refused and the count
  // stays at 999; Other brings one and fills the list to exactly 1,000.
  for (int i = 0; i < 999; ++i) many.push_back(Scenario{"s" + std::to_string(i), "Sheet1", "B2", {JsonValue(i)}, ""});
  model::Workbook wb = book();
  ASSERT_TRUE(save_scenarios(wb, many).ok());
  doc().workbook = make_workbook_ref(std::move(wb));
  EXPECT_NE(error("data.scenarioMerge", R"({"from": "Book2"})").find("too many scenarios"), std::string::npos);
  EXPECT_EQ(load_scenarios(book()).scenarios.size(), 999u);
  EXPECT_EQ(error("data.scenarioMerge", R"({"from": "Book2", "sheet": "Other"})"), "<ok>");
  EXPECT_EQ(load_scenarios(book()).scenarios.size(), 1000u);
}

TEST_F(ScenarioMerge, LongNamesStayWithinTheLimitWhenRenamed) {
  // 250 letters and five é make 255 characters but 260 bytes, so the name passes only if the limit
  // counts characters.
  const std::string long_name = std::string(250, 'n') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // 255 characters
  engine.set_active_document(1);
  ok("data.scenarioAdd", "{\"name\": \"" + long_name + "\", \"changing\": \"B2\"}");
  engine.set_active_document(0);
  ok("data.scenarioAdd", "{\"name\": \"" + long_name + "\", \"changing\": \"B2\"}");
  ok("data.scenarioMerge", R"({"from": "Book2"})");
  const ScenarioList list = load_scenarios(book());
  // Book1's "Best" and its long name, plus the three from Plan.
  ASSERT_EQ(list.scenarios.size(), 5u);
  // The clash needs a suffix of four characters, so the name is cut to 251 first: 250 letters, one
  // é and " (2)" are 255 again. The cut falls between characters, not inside an é.
  EXPECT_EQ(list.scenarios[4].name, std::string(250, 'n') + "\xC3\xA9 (2)");
  // The stored list reads back, so every name is within the limit.
  EXPECT_EQ(listed(), 5u);
}

class ScenarioSummary : public Scenarios {};

TEST_F(ScenarioSummary, ReportsEachScenario) {
  set("B2", "1");
  set("B3", "2");
  set("B4", "0.5");
  ok("home.numberFormat", R"({"range": "B4", "code": "0%"})");
  set("B6", "=B2+B3*10+B4");
  // The two scenarios overlap in B3 only. The report lists the union of their cells, B2, B3 and
  // B4, hence three changing cells.
  ok("data.scenarioAdd", R"({"name": "Low", "changing": "B2,B3", "values": [5, 6]})");
  ok("data.scenarioAdd", R"({"name": "High", "changing": "B3,B4", "values": ["=A1", 0.25]})");
  const JsonValue r = ok("data.scenarioSummary", R"({"resultCells": "B6"})");
  EXPECT_EQ(core::json::to_string(r), R"({"changingCells":3,"resultCells":1,"scenarios":2,"sheet":"Scenario Summary"})");
  ASSERT_EQ(book().sheet_count(), 2u);
  EXPECT_EQ(book().active_sheet, 1u);
  const std::uint64_t s = 1;
  EXPECT_EQ(shown("B2", s), "Scenario Summary");
  EXPECT_EQ(shown("C3", s), "Current Values:");
  EXPECT_EQ(shown("D3", s), "Low");
  EXPECT_EQ(shown("E3", s), "High");
  EXPECT_EQ(shown("B4", s), "Changing Cells:");
  // Columns are the address, the current values, Low and High. A cell that a scenario does not
  // change shows its current value, such as B4 under Low. The result is recalculated for each one:
  // now 1 + 2 * 10 + 0.5 = 21.5, under Low 5 + 6 * 10 + 0.5 = 65.5.
  const char* rows[][4] = {{"$B$2", "1.0", "5.0", "1.0"},
                           {"$B$3", "2.0", "6.0", "=A1"},
                           {"$B$4", "0.5", "0.5", "0.25"},
                           {"Result Cells:", "<empty>", "<empty>", "<empty>"},
                           {"$B$6", "21.5", "65.5", "<empty>"}};
  for (int i = 0; i < 5; ++i) {
    const std::string row = std::to_string(5 + i);
    EXPECT_EQ(shown("B" + row, s), rows[i][0]) << row;
    EXPECT_EQ(shown("C" + row, s), rows[i][1]) << row;
    EXPECT_EQ(shown("D" + row, s), rows[i][2]) << row;
  }
  // A stored text is text in the report; a sum with a text gives #VALUE!.
  EXPECT_EQ(shown("E6", s), "=A1");
  EXPECT_FALSE(has_formula("E6", s));
  EXPECT_EQ(shown("E9", s), "#VALUE!");
  EXPECT_EQ(shown("B11", s).rfind("Notes:", 0), 0u);
  // The percentage of B4 formats its row and nothing else.
  const auto fmt = [&](std::string_view a1) {
    return book().styles.get(sheet(s).style_at(at(a1).row, at(a1).col)).num_fmt;
  };
  // Row 7 of the report belongs to B4 and row 6 to B3; the percentage must reach across row 7 and
  // stop there.
  EXPECT_EQ(fmt("C7"), fmt("E7"));
  EXPECT_NE(fmt("C7"), fmt("C6"));
  // The document's own cells did not change.
  EXPECT_EQ(num("B2"), 1);
  EXPECT_EQ(num("B6"), 21.5);
}

TEST_F(ScenarioSummary, NamesNotesAndRefusals) {
  EXPECT_EQ(error("data.scenarioSummary"), "There are no scenarios on this sheet.");
  ok("data.scenarioAdd", R"({"name": "One", "changing": "B2", "values": [1]})");
  ok("data.scenarioSummary");
  // Without result cells the report ends after the changing cells: B6 is blank and the notes
  // follow in B7.
  EXPECT_EQ(shown("B5", 1), "$B$2");
  EXPECT_EQ(shown("B6", 1), "<empty>");
  EXPECT_EQ(shown("B7", 1).rfind("Notes:", 0), 0u);
  // The report became the active sheet and has no scenarios of its own, so the first sheet must be
  // active again before the next summary. Its name is then taken, which yields "Scenario Summary
  // 2".
  ASSERT_TRUE(run("sheet.activate", R"({"sheet": 0})").ok());
  EXPECT_EQ(ok("data.scenarioSummary").find("sheet")->as_string(), "Scenario Summary 2");
  ASSERT_TRUE(run("sheet.activate", R"({"sheet": 0})").ok());
  EXPECT_NE(error("data.scenarioSummary", R"({"resultCells": "'Scenario Summary'!B2"})")
                .find("result cells must be on the scenarios' sheet"),
            std::string::npos);
  ASSERT_TRUE(run("review.protectWorkbook", R"({"on": true})").ok());
  EXPECT_EQ(error("data.scenarioSummary"), "The workbook is protected and cannot be changed.");
  // The first sheet and two reports: neither the foreign result cell nor the protected workbook
  // let another sheet through.
  EXPECT_EQ(book().sheet_count(), 3u);
}

}  // namespace
}  // namespace tabloom::engine::whatif_test
