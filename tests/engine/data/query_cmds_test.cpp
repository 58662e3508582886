// The local query commands where a case file cannot say it: the preview's
// row limit over many rows, the hidden names that store saved queries,
// refusals around a table built directly, the journal, and the stored form
// surviving a save and an open. Previews, steps (blank and distinct rows
// too), saving and refreshing are in query.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "data_test_util.h"
#include "engine/data/query/internal/query.h"
#include "engine/document.h"
#include "engine/file/file_format.h"
#include "engine/file/file_open.h"
#include "model/cell.h"

namespace tabloom::engine {
namespace query_cmds_test {
namespace {

using namespace test_util;
using core::Value;
using core::json::JsonValue;

// Builds the full text that `run` gives for a refused query command. The id in it is `data.query`
// whichever command was sent: a bad name passed to `data.deleteQuery` is reported under the same
// prefix.
std::string qerr(std::string_view message) {
  return "error: invalid parameters for `data.query`: " + std::string(message);
}

// A definition over Sheet1!A1:C6 written at E1 of Sheet1, with the steps given.
std::string def(std::string_view steps, std::string_view at = "E1", std::string_view range = "A1:C6",
                std::string_view dest = "Sheet1") {
  // The arguments are pasted in without escaping, so `steps` has to be finished JSON, with commas
  // between the steps. An empty string gives `"steps":[]`, a plain copy of the range.
  return R"({"sourceSheet":"Sheet1","range":")" + std::string(range) + R"(","destinationSheet":")" +
         std::string(dest) + R"(","at":")" + std::string(at) + R"(","steps":[)" + std::string(steps) + "]}";
}

// Name | Qty | City with five rows; B4 is empty, C3 has spaces around it and
// A6 holds the text "=x".
class QueryTest : public data_test::DataTest {
 protected:
  // This override hides the base version, so the base must be called by hand or its own set-up
  // would not run.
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
      // Rows and columns count from zero here, so `rows[3][1]` is B4 and `rows[5][0]` is A6.
      for (std::uint32_t r = 0; r < rows.size(); ++r) {
        for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
          // An empty value is skipped rather than written, which leaves B4 with no cell at all.
          if (!rows[r][c].is_empty()) s.set_cell(r, c, model::Cell::from_value(rows[r][c]));
        }
      }
    });
  }
  // The destination stays E1 of Sheet1 whatever range is read, since a test of the preview varies
  // only the steps and the source.
  std::string preview(std::string_view steps, std::string_view range = "A1:C6") {
    return run("data.queryPreview", R"({"definition":)" + def(steps, "E1", range) + "}");
  }
  // The definition goes in as a JSON object, not as a quoted string, so the output of `def` can be
  // passed straight on.
  std::string save(std::string_view name, std::string_view definition) {
    return run("data.saveQuery", R"({"name":")" + std::string(name) + R"(","definition":)" + std::string(definition) + "}");
  }
  // With `replace` false the member is left out altogether, so those calls also cover the default
  // of the command.
  std::string refresh(std::string_view name, bool replace = false) {
    return run("data.refreshQuery",
               R"({"name":")" + std::string(name) + "\"" + (replace ? R"(,"replace":true})" : "}"));
  }
  // Compares the whole name with its prefix, letter case included, so "Sales" does not find
  // "sales". The pointer leads into the workbook's list of names and should be used before another
  // command changes that list.
  const model::DefinedName* stored(std::string_view name) {
    for (const model::DefinedName& n : doc().workbook->names) {
      if (n.name == std::string(kSavedQueryPrefix) + std::string(name)) return &n;
    }
    return nullptr;
  }
};

TEST_F(QueryTest, PreviewSendsTheFirstHundredRows) {
  prepare([](model::Workbook&, model::Sheet& s) {
    // Each number equals its zero-based row, so a value in the result tells which row it came
    // from. With the heading in F1, the range F1:F251 holds 250 data rows.
    for (std::uint32_t r = 1; r <= 250; ++r) s.set_cell(r, 5, model::Cell::from_value(Value::number(r)));
    s.set_cell(0, 5, model::Cell::from_value(Value::text("N")));
  });
  const JsonValue out = js(preview("", "F1:F251"));
  EXPECT_EQ(out.find("rows")->items().size(), 100u);
  // The hundredth row holding 100 proves that the rows sent are the first ones and in sheet order,
  // which the count alone would not show.
  EXPECT_EQ(core::json::to_string(out.find("rows")->items().back()), "[100.0]");
  // The total covers all the data rows, not the hundred sent, and leaves out the heading: 251 rows
  // in the range give 250.
  EXPECT_EQ(core::json::to_string(*out.find("totalRows")), "250");
}

TEST_F(QueryTest, SavedQueriesAreListedInTheOrderLastSaved) {
  EXPECT_EQ(save("Sales", def("")), R"({"saved":"Sales"})");
  // Names that differ only in letter case are separate queries, so this save must not replace the
  // one before it.
  EXPECT_EQ(save("sales", def("")), R"({"saved":"sales"})");
  EXPECT_EQ(save("Other_2", def("")), R"({"saved":"Other_2"})");
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["Sales","sales","Other_2"])");
  // Saving under a name already in use drops the old entry and adds the new one at the end, so
  // "Sales" goes from first to last in the list and still appears once.
  EXPECT_EQ(save("Sales", def("")), R"({"saved":"Sales"})");
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["sales","Other_2","Sales"])");
  // Looked up and read before the deletions below, because they change the list that the pointer
  // leads into.
  const model::DefinedName* name = stored("Sales");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->hidden);
  // No scope means that the name belongs to the whole workbook and not to one sheet.
  EXPECT_FALSE(name->scope.has_value());
  EXPECT_EQ(name->comment.view(), "YXO Sheets local data query");
  EXPECT_EQ(run("data.deleteQuery", R"({"name":"sales"})"), "null");
  // Deleting a query that is not stored succeeds and changes nothing, provided the name obeys the
  // rule. The next call breaks the rule with a space and is refused.
  EXPECT_EQ(run("data.deleteQuery", R"({"name":"never"})"), "null");
  EXPECT_EQ(run("data.deleteQuery", R"({"name":"a b"})"), qerr("Use a query name of 1\u201364 letters, digits or underscores"));
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["Other_2","Sales"])");
  // Only "sales" was deleted. The lookup must not fall back on "Sales", which is still stored.
  EXPECT_EQ(run("data.getQuery", R"({"name":"sales"})"), qerr("No such saved query"));
}

TEST_F(QueryTest, RefreshRefusals) {
  struct Case {
    std::string definition;
    std::string_view message;
  };
  // With no steps the output is as large as the source, 6 rows by 3 columns. From A1048573 it
  // would end at row 1048578, past the last row 1048576; from XFC1 it would need a column after
  // XFD. J1 gives J1:L6, which touches the table in column L, and N1 gives N1:P6, which touches
  // the merged cells in column P. "B2:C3" fails because the destination has to be a single cell.
  const Case cases[] = {
      {def("", "B2"), "Query output must not overlap its source"},
      {def("", "B2:C3"), "Choose a destination cell"},
      {def("", "A1048573"), "Query output exceeds sheet rows"},
      {def("", "XFC1"), "Query output exceeds sheet columns"},
      {def("", "J1"), "Choose a destination outside tables, PivotTables and merged cells"},
      {def("", "N1"), "Choose a destination outside tables, PivotTables and merged cells"},
      {def("", "E1", "A1:C6", "Nope"), "The destination sheet does not exist"},
  };
  // The table and the merged cells must be in place before the loop, or the cases for J1 and N1
  // would have nothing to run into.
  add_table("L3:M4");
  ASSERT_FALSE(run("home.mergeCells", R"({"range":"P2:Q2"})").starts_with("error"));
  for (const Case& c : cases) {
    // Saving accepts every one of these definitions, even one with an unknown sheet; the
    // destination is judged only on refresh. Each save replaces the "Q" of the case before.
    ASSERT_EQ(save("Q", c.definition), R"({"saved":"Q"})") << c.definition;
    // `replace` is set, so these refusals hold even when the caller allows existing cells to be
    // overwritten.
    EXPECT_EQ(refresh("Q", true), qerr(c.message)) << c.definition;
  }
  // A sheet named in another letter case is the same sheet for the overlap test.
  ASSERT_EQ(save("Q", def("", "B2", "A1:C6", "SHEET1")), R"({"saved":"Q"})");
  EXPECT_EQ(refresh("Q", true), qerr("Query output must not overlap its source"));
  EXPECT_EQ(refresh("Nope"), qerr("No such saved query"));
  EXPECT_EQ(run("data.refreshQuery", "{}"), qerr("Supply a query name"));
}

TEST_F(QueryTest, JournalAndUndoOfTheEditingCommands) {
  ASSERT_EQ(save("Q", def("")), R"({"saved":"Q"})");
  // A result that is a JSON object starts with `{"` and a refusal starts with "error", so two
  // characters are enough to tell them apart.
  ASSERT_EQ(run("data.queryPreview", R"({"definition":)" + def("") + "}").substr(0, 2), "{\"");
  ASSERT_EQ(run("data.listQueries", "{}"), R"(["Q"])");
  // Nothing has been written to E1:G6 yet, so the refresh goes through without `replace`.
  ASSERT_EQ(refresh("Q").substr(0, 2), "{\"");
  ASSERT_EQ(run("data.deleteQuery", R"({"name":"Q"})"), "null");
  std::vector<std::string> ids;
  for (const JournalEntry& e : engine.journal) ids.push_back(e.id);
  // The preview and the list only read, so they leave no entry here although they ran between the
  // others.
  EXPECT_EQ(ids, (std::vector<std::string>{"data.saveQuery", "data.refreshQuery", "data.deleteQuery"}));
  // One undo step for each journaled command, and none for the cells that the fixture put in.
  EXPECT_EQ(doc().undo.size(), 3u);
  // Deleting keeps the output cells.
  EXPECT_EQ(shown("E1"), "Name");
  // One undo takes back the latest command only, the deletion, so the query is listed again.
  ASSERT_FALSE(run("edit.undo", "{}").starts_with("error"));
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["Q"])");
}

TEST_F(QueryTest, StoredQueriesSurviveSaveAndOpen) {
  // In the raw string `\"` is a JSON escape, so the filter value is `say "hi"`. Its quotation
  // marks have to come through the JSON, the stored formula and both file formats.
  ASSERT_EQ(save("Q", def(R"({"op":"filter","column":"Name","comparison":"ne","value":"say \"hi\""})")),
            R"({"saved":"Q"})");
  // The refresh comes before `before` is read, so the text compared also holds the output range
  // that a refresh records.
  ASSERT_EQ(refresh("Q").substr(0, 2), "{\"");
  const std::string before = run("data.getQuery", R"({"name":"Q"})");
  for (const std::string_view file : {"book.json", "book.xlsx"}) {
    // The ending of the file name selects the format, so the loop covers both writers and both
    // readers with the same query.
    CommandResult<std::string> bytes = save_format_for_path(*doc().workbook, file);
    ASSERT_TRUE(bytes.ok()) << file;
    CommandResult<OpenedWorkbook> opened = open_workbook_bytes(file, bytes.value(), std::nullopt, false);
    ASSERT_TRUE(opened.ok()) << file;
    Engine other;
    other.new_workbook();
    // The opened workbook takes the place of the blank one in a second engine, so nothing left in
    // the first engine can help the lookup.
    other.active_document_mut()->workbook = make_workbook_ref(std::move(opened.value().workbook));
    // The workbook was swapped in directly and not by a command, so the calculation state still
    // has to be brought in line with it before commands run.
    other.active_document_mut()->calc->sync_dependencies(*other.active_document_mut()->workbook);
    CommandResult<JsonValue> got = dispatch_command(other, "data.getQuery", js(R"({"name":"Q"})"));
    ASSERT_TRUE(got.ok()) << file << ": " << got.error().text();
    EXPECT_EQ(core::json::to_string(got.value()), before) << file;
    // The cells of the first refresh were saved with the book, so the destination is already
    // filled. The refresh still has to pass without `replace`.
    CommandResult<JsonValue> again = dispatch_command(other, "data.refreshQuery", js(R"({"name":"Q"})"));
    EXPECT_TRUE(again.ok()) << file;
  }
}

}  // namespace
}  // namespace query_cmds_test
}  // namespace tabloom::engine
