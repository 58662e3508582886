// The local query commands through the executor: previews with their row
// limit, every step's effect and refusal, saving with its test run and name
// rule, the refresh that clears only the block it wrote and writes plain
// values (a text "=x" stays text), the tests that stop a refresh (sheet edge,
// source overlap, tables, merges, occupied cells), undo, the stored form
// surviving a save and an open, and web addresses refused as sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "data_test_util.h"
#include "engine/data/query/internal/query.h"
#include "engine/file/file_format.h"
#include "engine/file/file_open.h"
#include "model/cell.h"

namespace tabloom::engine {
namespace query_cmds_test {
namespace {

using namespace test_util;
using core::Value;
using core::json::JsonValue;

std::string qerr(std::string_view message) {
  return "error: invalid parameters for `data.query`: " + std::string(message);
}

// A definition over Sheet1!A1:C6 written at E1 of Sheet1, with the steps given.
std::string def(std::string_view steps, std::string_view at = "E1", std::string_view range = "A1:C6",
                std::string_view dest = "Sheet1") {
  return R"({"sourceSheet":"Sheet1","range":")" + std::string(range) + R"(","destinationSheet":")" +
         std::string(dest) + R"(","at":")" + std::string(at) + R"(","steps":[)" + std::string(steps) + "]}";
}

// Name | Qty | City with five rows; B4 is empty, C3 has spaces around it and
// A6 holds the text "=x".
class QueryTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    prepare([](model::Workbook&, model::Sheet& s) {
      const std::vector<std::vector<Value>> rows = {
          {Value::text("Name"), Value::text("Qty"), Value::text("City")},
          {Value::text("Ann"), Value::number(3), Value::text("Oslo")},
          {Value::text("bob"), Value::number(10), Value::text("  Rome ")},
          {Value::text("Cid"), Value(), Value::text("Oslo")},
          {Value::text("ann"), Value::number(3), Value::text("oslo")},
          {Value::text("=x"), Value::number(20), Value::boolean(true)},
      };
      for (std::uint32_t r = 0; r < rows.size(); ++r) {
        for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
          if (!rows[r][c].is_empty()) s.set_cell(r, c, model::Cell::from_value(rows[r][c]));
        }
      }
    });
  }
  std::string preview(std::string_view steps, std::string_view range = "A1:C6") {
    return run("data.queryPreview", R"({"definition":)" + def(steps, "E1", range) + "}");
  }
  // The preview's rows only.
  std::string preview_rows(std::string_view steps) {
    const std::string out = preview(steps);
    if (out.starts_with("error")) return out;
    return core::json::to_string(*js(out).find("rows"));
  }
  std::string save(std::string_view name, std::string_view definition) {
    return run("data.saveQuery", R"({"name":")" + std::string(name) + R"(","definition":)" + std::string(definition) + "}");
  }
  std::string refresh(std::string_view name, bool replace = false) {
    return run("data.refreshQuery",
               R"({"name":")" + std::string(name) + "\"" + (replace ? R"(,"replace":true})" : "}"));
  }
  const model::DefinedName* stored(std::string_view name) {
    for (const model::DefinedName& n : doc().workbook->names) {
      if (n.name == std::string(kSavedQueryPrefix) + std::string(name)) return &n;
    }
    return nullptr;
  }
};

TEST_F(QueryTest, PreviewShowsHeadersRowsAndTotals) {
  EXPECT_EQ(preview(""),
            R"({"headers":["Name","Qty","City"],"previewLimit":100,"rows":[["Ann",3.0,"Oslo"],["bob",10.0,"  Rome "],)"
            R"(["Cid",null,"Oslo"],["ann",3.0,"oslo"],["=x",20.0,true]],"totalRows":5})");
  EXPECT_EQ(preview("", "A1:C1"), R"({"headers":["Name","Qty","City"],"previewLimit":100,"rows":[],"totalRows":0})");
  // The destination is not looked at.
  EXPECT_EQ(run("data.queryPreview", R"({"definition":)" + def("", "E1", "A1:C6", "Nowhere") + "}").substr(0, 12),
            R"({"headers":[)");
}

TEST_F(QueryTest, PreviewSendsTheFirstHundredRows) {
  prepare([](model::Workbook&, model::Sheet& s) {
    for (std::uint32_t r = 1; r <= 250; ++r) s.set_cell(r, 5, model::Cell::from_value(Value::number(r)));
    s.set_cell(0, 5, model::Cell::from_value(Value::text("N")));
  });
  const JsonValue out = js(preview("", "F1:F251"));
  EXPECT_EQ(out.find("rows")->items().size(), 100u);
  EXPECT_EQ(core::json::to_string(out.find("rows")->items().back()), "[100.0]");
  EXPECT_EQ(core::json::to_string(*out.find("totalRows")), "250");
}

TEST_F(QueryTest, StepsTransformTheTable) {
  struct Case {
    std::string_view steps;
    std::string_view rows;
  };
  const Case cases[] = {
      {R"({"op":"select","columns":["City","Name"]})",
       R"([["Oslo","Ann"],["  Rome ","bob"],["Oslo","Cid"],["oslo","ann"],[true,"=x"]])"},
      {R"({"op":"trim","columns":["City","Qty"]},{"op":"select","columns":["City"]})",
       R"([["Oslo"],["Rome"],["Oslo"],["oslo"],[true]])"},
      // Texts compare ignoring case; null also matches zero and FALSE.
      {R"({"op":"replace","column":"Name","from":"ANN","to":"A"},{"op":"select","columns":["Name"]})",
       R"([["A"],["bob"],["Cid"],["A"],["=x"]])"},
      {R"({"op":"replace","column":"Qty","from":null,"to":0},{"op":"select","columns":["Qty"]})",
       R"([[3.0],[10.0],[0.0],[3.0],[20.0]])"},
      // Texts order after numbers, so "gt" keeps them.
      {R"({"op":"filter","column":"City","comparison":"gt","value":10},{"op":"select","columns":["City"]})",
       R"([["Oslo"],["  Rome "],["Oslo"],["oslo"],[true]])"},
      {R"({"op":"filter","column":"Qty","comparison":"eq","value":null})", R"([["Cid",null,"Oslo"]])"},
      {R"({"op":"filter","column":"Qty","comparison":"gte","value":10},{"op":"select","columns":["Name"]})",
       R"([["bob"],["=x"]])"},
      // Blanks stay at the bottom in a descending sort; ties keep their order.
      {R"({"op":"sort","column":"Qty","descending":true},{"op":"select","columns":["Name"]})",
       R"([["=x"],["bob"],["Ann"],["ann"],["Cid"]])"},
      {R"({"op":"sort","column":"Name"},{"op":"select","columns":["Name"]})",
       R"([["=x"],["Ann"],["ann"],["bob"],["Cid"]])"},
      {R"({"op":"distinct","columns":["Name","Qty"]},{"op":"select","columns":["Name"]})",
       R"([["Ann"],["bob"],["Cid"],["=x"]])"},
      {R"({"op":"distinct","columns":["City"]},{"op":"select","columns":["Name"]})",
       R"([["Ann"],["bob"],["=x"]])"},
      {R"({"op":"rename","column":"Qty","to":"Count"},{"op":"select","columns":["Count"]})",
       R"([[3.0],[10.0],[null],[3.0],[20.0]])"},
  };
  for (const Case& c : cases) EXPECT_EQ(preview_rows(c.steps), c.rows) << c.steps;
}

TEST_F(QueryTest, RemoveBlankRowsAndDistinctOverAllColumns) {
  prepare([](model::Workbook&, model::Sheet& s) {
    s.set_cell(0, 6, model::Cell::from_value(Value::text("A")));
    s.set_cell(0, 7, model::Cell::from_value(Value::text("B")));
    s.set_cell(1, 6, model::Cell::from_value(Value::text("   ")));
    s.set_cell(2, 7, model::Cell::from_value(Value::boolean(false)));
    s.set_cell(3, 6, model::Cell::from_value(Value::number(0)));
    s.set_cell(5, 6, model::Cell::from_value(Value::number(0)));
  });
  EXPECT_EQ(core::json::to_string(*js(preview(R"({"op":"removeBlankRows"})", "G1:H6")).find("rows")),
            R"([[null,false],[0.0,null],[0.0,null]])");
  EXPECT_EQ(core::json::to_string(
                *js(preview(R"({"op":"removeBlankRows"},{"op":"distinct","columns":[]})", "G1:H6")).find("rows")),
            R"([[null,false],[0.0,null]])");
}

TEST_F(QueryTest, StepAndSourceRefusals) {
  const std::string headers = "Query headers must be nonempty and unique";
  EXPECT_EQ(preview(R"({"op":"select","columns":["Name","NAME"]})"), qerr(headers));
  EXPECT_EQ(preview(R"({"op":"select","columns":[]})"), qerr(headers));
  EXPECT_EQ(preview(R"({"op":"rename","column":"name","to":"N"})"), qerr("No column named `name`"));
  EXPECT_EQ(preview(R"({"op":"rename","column":"Name","to":"city"})"), qerr(headers));
  EXPECT_EQ(preview(R"({"op":"rename","column":"Name","to":"  "})"), qerr(headers));
  EXPECT_EQ(preview(R"({"op":"filter","column":"Qty","comparison":"eq","value":[1]})"),
            qerr("Use a scalar text, number, boolean or null value"));
  EXPECT_EQ(preview("", "A:C"), qerr("A local query may read at most 1000000 cells"));
  EXPECT_EQ(preview("", "nonsense"), qerr("Choose a finite source range including headers"));
  EXPECT_EQ(preview("", "B4:C6"), qerr(headers));  // B4 is an empty header cell
  EXPECT_EQ(preview(R"({"op":"sort","column":"Nope"})", "A1:C1"), qerr("No column named `Nope`"));
  EXPECT_EQ(run("data.queryPreview", "{}"), qerr("Supply a query definition"));
  EXPECT_EQ(run("data.queryPreview", R"({"definition":null})"),
            qerr("invalid type: null, expected struct Definition"));
  std::string missing = def("");
  missing.replace(missing.find("Sheet1"), 6, "Other");
  EXPECT_EQ(run("data.queryPreview", R"({"definition":)" + missing + "}"), qerr("The source sheet does not exist"));
}

TEST_F(QueryTest, WebAddressIsNoSource) {
  for (const std::string_view source : {"https://example.com/data.csv", "file:///etc/passwd", "HTTP:x"}) {
    std::string d = def("");
    d.replace(d.find("Sheet1"), 6, source);
    EXPECT_EQ(run("data.queryPreview", R"({"definition":)" + d + "}"),
              qerr("A local query reads only the sheets of this workbook; a web address cannot be its source"))
        << source;
  }
}

TEST_F(QueryTest, SaveRunsTheDefinitionFirstAndKeepsNothingOnFailure) {
  EXPECT_EQ(save("Q", def(R"({"op":"select","columns":["Nope"]})")), qerr("No column named `Nope`"));
  EXPECT_EQ(save("Sales-1", def("")), qerr("Use a query name of 1\u201364 letters, digits or underscores"));
  std::string missing = def("");
  missing.replace(missing.find("Sheet1"), 6, "Other");
  EXPECT_EQ(save("Sales-1", missing), qerr("The source sheet does not exist"));
  EXPECT_EQ(run("data.saveQuery", R"({"definition":{}})"), qerr("Supply a query name"));
  EXPECT_EQ(run("data.listQueries", "{}"), "[]");
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(QueryTest, SavedQueriesAreListedInTheOrderLastSaved) {
  EXPECT_EQ(save("Sales", def("")), R"({"saved":"Sales"})");
  EXPECT_EQ(save("sales", def("")), R"({"saved":"sales"})");
  EXPECT_EQ(save("Other_2", def("")), R"({"saved":"Other_2"})");
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["Sales","sales","Other_2"])");
  EXPECT_EQ(save("Sales", def("")), R"({"saved":"Sales"})");
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["sales","Other_2","Sales"])");
  const model::DefinedName* name = stored("Sales");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->hidden);
  EXPECT_FALSE(name->scope.has_value());
  EXPECT_EQ(name->comment.view(), "YXO Sheets local data query");
  EXPECT_EQ(run("data.deleteQuery", R"({"name":"sales"})"), "null");
  EXPECT_EQ(run("data.deleteQuery", R"({"name":"never"})"), "null");
  EXPECT_EQ(run("data.deleteQuery", R"({"name":"a b"})"), qerr("Use a query name of 1\u201364 letters, digits or underscores"));
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["Other_2","Sales"])");
  EXPECT_EQ(run("data.getQuery", R"({"name":"sales"})"), qerr("No such saved query"));
}

TEST_F(QueryTest, RefreshWritesPlainValuesAndRecordsItsBlock) {
  // A definition parameter's output range is ignored on saving.
  std::string d = def(R"({"op":"filter","column":"Qty","comparison":"gte","value":3})");
  d.insert(d.size() - 1, R"(,"outputRange":"E1:Z99")");
  ASSERT_EQ(save("Q", d), R"({"saved":"Q"})");
  EXPECT_EQ(core::json::to_string(*js(run("data.getQuery", R"({"name":"Q"})")).find("at")), "\"E1\"");
  EXPECT_EQ(js(run("data.getQuery", R"({"name":"Q"})")).find("outputRange"), nullptr);
  EXPECT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E1:G5","rows":4})");
  EXPECT_EQ(shown("E1:G5"), "Name|Qty|City|Ann|3|Oslo|bob|10|  Rome |ann|3|oslo|=x|20|TRUE");
  // The text "=x" is written as text, never as a formula.
  const std::optional<model::CellView> cell = sheet().cell(at("E5"));
  ASSERT_TRUE(cell.has_value());
  EXPECT_FALSE(cell->has_formula());
  EXPECT_EQ(cell->value(), Value::text("=x"));
  EXPECT_EQ(core::json::to_string(*js(run("data.getQuery", R"({"name":"Q"})")).find("outputRange")), "\"E1:G5\"");
  // The source is unchanged, and one undo takes the whole refresh back.
  EXPECT_EQ(shown("A6"), "=x");
  ASSERT_FALSE(run("edit.undo", "{}").starts_with("error"));
  EXPECT_EQ(inputs("E1:G1"), "-|-|-");
  EXPECT_EQ(js(run("data.getQuery", R"({"name":"Q"})")).find("outputRange"), nullptr);
}

TEST_F(QueryTest, RefreshClearsOnlyTheBlockItWrote) {
  ASSERT_EQ(save("Q", def("")), R"({"saved":"Q"})");
  ASSERT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E1:G6","rows":5})");
  // Someone else's cells beside and below the block, and a format inside it.
  EXPECT_EQ(set("H1", "mine"), "ok");
  EXPECT_EQ(set("E8", "below"), "ok");
  ASSERT_FALSE(run("home.bold", R"({"range":"E6"})").starts_with("error"));
  const model::StyleId bold = sheet().style_at(at("E6").row, at("E6").col);
  ASSERT_NE(bold, 0u);
  // The source loses rows: the old block is cleared, the smaller one written.
  ASSERT_EQ(save("Q", def(R"({"op":"filter","column":"Qty","comparison":"gt","value":5})")), R"({"saved":"Q"})");
  EXPECT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E1:G3","rows":2})");
  EXPECT_EQ(shown("E1:H4"), "Name|Qty|City|mine|bob|10|  Rome ||=x|20|TRUE|||||");
  EXPECT_EQ(shown("E6:G6"), "");  // all three empty
  EXPECT_EQ(shown("E8"), "below");
  EXPECT_EQ(sheet().style_at(at("E6").row, at("E6").col), bold);
  // It grows again into its own old cells without the replace flag.
  ASSERT_EQ(save("Q", def("")), R"({"saved":"Q"})");
  EXPECT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E1:G6","rows":5})");
}

TEST_F(QueryTest, OccupiedCellsStopARefreshUnlessReplacing) {
  ASSERT_EQ(save("Q", def("", "E2")), R"({"saved":"Q"})");
  ASSERT_FALSE(run("home.bold", R"({"range":"E3:G3"})").starts_with("error"));  // format only: free
  EXPECT_EQ(set("F4", "=\"\""), "ok");  // a formula giving an empty text counts
  const std::string occupied =
      qerr("The output would overwrite existing cells; choose another destination or explicitly use replace:true");
  EXPECT_EQ(refresh("Q"), occupied);
  EXPECT_EQ(run("data.refreshQuery", R"({"name":"Q","replace":"true"})"), occupied);
  EXPECT_EQ(refresh("Q", true), R"({"columns":3,"name":"Q","range":"E2:G7","rows":5})");
  EXPECT_FALSE(sheet().cell(at("F4"))->has_formula());
  EXPECT_EQ(shown("F4"), "10");
}

TEST_F(QueryTest, RefreshRefusals) {
  struct Case {
    std::string definition;
    std::string_view message;
  };
  const Case cases[] = {
      {def("", "B2"), "Query output must not overlap its source"},
      {def("", "B2:C3"), "Choose a destination cell"},
      {def("", "A1048573"), "Query output exceeds sheet rows"},
      {def("", "XFC1"), "Query output exceeds sheet columns"},
      {def("", "J1"), "Choose a destination outside tables, PivotTables and merged cells"},
      {def("", "N1"), "Choose a destination outside tables, PivotTables and merged cells"},
      {def("", "E1", "A1:C6", "Nope"), "The destination sheet does not exist"},
  };
  add_table("L3:M4");
  ASSERT_FALSE(run("home.mergeCells", R"({"range":"P2:Q2"})").starts_with("error"));
  for (const Case& c : cases) {
    ASSERT_EQ(save("Q", c.definition), R"({"saved":"Q"})") << c.definition;
    EXPECT_EQ(refresh("Q", true), qerr(c.message)) << c.definition;
  }
  // A sheet named in another letter case is the same sheet for the overlap test.
  ASSERT_EQ(save("Q", def("", "B2", "A1:C6", "SHEET1")), R"({"saved":"Q"})");
  EXPECT_EQ(refresh("Q", true), qerr("Query output must not overlap its source"));
  EXPECT_EQ(refresh("Nope"), qerr("No such saved query"));
  EXPECT_EQ(run("data.refreshQuery", "{}"), qerr("Supply a query name"));
}

TEST_F(QueryTest, AProtectedDestinationRefusesTheRefresh) {
  ASSERT_EQ(save("Q", def("")), R"({"saved":"Q"})");
  ASSERT_FALSE(run("review.protectSheet", "{}").starts_with("error"));
  const WorkbookRef before = doc().workbook;
  EXPECT_TRUE(refresh("Q").starts_with("error")) << refresh("Q");
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(QueryTest, AChangedDestinationDropsTheRecordedBlock) {
  ASSERT_EQ(save("Q", def("", "E2")), R"({"saved":"Q"})");
  ASSERT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E2:G7","rows":5})");
  // The same text keeps the block: refreshing again needs no replace flag.
  ASSERT_EQ(save("Q", def("", "E2")), R"({"saved":"Q"})");
  EXPECT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E2:G7","rows":5})");
  // $E$2 is another text: the old block now counts as someone else's cells.
  ASSERT_EQ(save("Q", def("", "$E$2")), R"({"saved":"Q"})");
  EXPECT_EQ(refresh("Q"),
            qerr("The output would overwrite existing cells; choose another destination or explicitly use replace:true"));
  // A new place is written and the old block stays as it was.
  ASSERT_EQ(save("Q", def("", "I2")), R"({"saved":"Q"})");
  EXPECT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"I2:K7","rows":5})");
  EXPECT_EQ(shown("E2"), "Name");
}

TEST_F(QueryTest, JournalAndUndoOfTheEditingCommands) {
  ASSERT_EQ(save("Q", def("")), R"({"saved":"Q"})");
  ASSERT_EQ(run("data.queryPreview", R"({"definition":)" + def("") + "}").substr(0, 2), "{\"");
  ASSERT_EQ(run("data.listQueries", "{}"), R"(["Q"])");
  ASSERT_EQ(refresh("Q").substr(0, 2), "{\"");
  ASSERT_EQ(run("data.deleteQuery", R"({"name":"Q"})"), "null");
  std::vector<std::string> ids;
  for (const JournalEntry& e : engine.journal) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"data.saveQuery", "data.refreshQuery", "data.deleteQuery"}));
  EXPECT_EQ(doc().undo.size(), 3u);
  // Deleting keeps the output cells.
  EXPECT_EQ(shown("E1"), "Name");
  ASSERT_FALSE(run("edit.undo", "{}").starts_with("error"));
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["Q"])");
}

TEST_F(QueryTest, SheetEditsKeepTheRecordedBlockOnItsOwnCells) {
  auto field = [&](std::string_view key) {
    const JsonValue got = js(run("data.getQuery", R"({"name":"Q"})"));
    const JsonValue* v = got.find(key);
    return v == nullptr ? std::string("-") : core::json::to_string(*v);
  };
  ASSERT_EQ(save("Q", def("", "E2")), R"({"saved":"Q"})");
  ASSERT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E2:G7","rows":5})");
  // Rows inserted above move the source, the anchor and the block together.
  ASSERT_FALSE(run("home.insertRows", R"({"rows":"1:2"})").starts_with("error"));
  EXPECT_EQ(field("range"), "\"A3:C8\"");
  EXPECT_EQ(field("at"), "\"E4\"");
  EXPECT_EQ(field("outputRange"), "\"E4:G9\"");
  // Someone types in the rows that now lie where the block used to start.
  EXPECT_EQ(set("E2", "mine"), "ok");
  EXPECT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"E4:G9","rows":5})");
  EXPECT_EQ(shown("E2"), "mine");
  // A row inserted inside the block would make the block hold cells the
  // query never wrote: the record is dropped, and the next refresh reports
  // the old output as occupied instead of clearing the new row's cells.
  ASSERT_FALSE(run("home.insertRows", R"({"rows":"6:6"})").starts_with("error"));
  EXPECT_EQ(field("outputRange"), "-");
  EXPECT_EQ(set("E6", "typed"), "ok");
  EXPECT_EQ(refresh("Q"),
            qerr("The output would overwrite existing cells; choose another destination or explicitly use replace:true"));
  EXPECT_EQ(shown("E6"), "typed");
  // The names follow a rename of the sheet.
  ASSERT_FALSE(run("sheet.rename", R"({"name":"Data"})").starts_with("error"));
  EXPECT_EQ(field("sourceSheet"), "\"Data\"");
  EXPECT_EQ(field("destinationSheet"), "\"Data\"");
}

TEST_F(QueryTest, ADeletedDestinationSheetForgetsItsBlock) {
  prepare([](model::Workbook& w, model::Sheet&) { w.push_sheet(model::Sheet::new_named("Out")); });
  ASSERT_EQ(save("Q", def("", "A1", "A1:C6", "Out")), R"({"saved":"Q"})");
  ASSERT_EQ(refresh("Q"), R"({"columns":3,"name":"Q","range":"A1:C6","rows":5})");
  ASSERT_FALSE(run("home.deleteSheet", R"({"sheet":1})").starts_with("error"));
  // A new sheet of that name holds someone else's cells, never the query's.
  prepare([](model::Workbook& w, model::Sheet&) {
    model::Sheet out = model::Sheet::new_named("Out");
    out.set_cell(2, 1, model::Cell::from_value(Value::text("keep")));
    w.push_sheet(std::move(out));
  });
  EXPECT_EQ(refresh("Q"),
            qerr("The output would overwrite existing cells; choose another destination or explicitly use replace:true"));
  EXPECT_EQ(doc().workbook->sheet(1)->value_at(2, 1), Value::text("keep"));
}

TEST_F(QueryTest, StoredQueriesSurviveSaveAndOpen) {
  ASSERT_EQ(save("Q", def(R"({"op":"filter","column":"Name","comparison":"ne","value":"say \"hi\""})")),
            R"({"saved":"Q"})");
  ASSERT_EQ(refresh("Q").substr(0, 2), "{\"");
  const std::string before = run("data.getQuery", R"({"name":"Q"})");
  for (const std::string_view file : {"book.json", "book.xlsx"}) {
    CommandResult<std::string> bytes = save_format_for_path(*doc().workbook, file);
    ASSERT_TRUE(bytes.ok()) << file;
    CommandResult<OpenedWorkbook> opened = open_workbook_bytes(file, bytes.value(), std::nullopt, false);
    ASSERT_TRUE(opened.ok()) << file;
    Engine other;
    other.new_workbook();
    other.active_document_mut()->workbook = make_workbook_ref(std::move(opened.value().workbook));
    other.active_document_mut()->calc->sync_dependencies(*other.active_document_mut()->workbook);
    CommandResult<JsonValue> got = dispatch_command(other, "data.getQuery", js(R"({"name":"Q"})"));
    ASSERT_TRUE(got.ok()) << file << ": " << got.error().text();
    EXPECT_EQ(core::json::to_string(got.value()), before) << file;
    CommandResult<JsonValue> again = dispatch_command(other, "data.refreshQuery", js(R"({"name":"Q"})"));
    EXPECT_TRUE(again.ok()) << file;
  }
}

}  // namespace
}  // namespace query_cmds_test
}  // namespace tabloom::engine
