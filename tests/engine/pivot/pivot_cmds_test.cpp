// PivotTable commands through the dispatcher: creation from the selection,
// resolution (a cell outside every report refuses), field placement and
// value settings, calculated fields (no cell access, no placeholder
// names), item filters that keep merged items whole and compare numbers,
// date grouping of dates only, Show Details, a change of source whose old
// source is gone, refresh without erasing cells outside the report,
// deletion with its PivotChart, protection, listings, recommendations and
// the command table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/pivot/internal/pivot_frame.h"
#include "engine/registry.h"
#include "model/chart.h"
#include "model/sheet.h"
#include "model/sheet_protection.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace pivot_cmds_test {
namespace {

using namespace test_util;

using core::Value;
using core::json::JsonValue;

struct Row {
  const char* region;  // "" for an empty cell
  const char* product;
  double date;  // a serial; 45292 is 2024-01-01
  double sales;
};

// Data!A1:D9: Region | Product | Date | Sales. "east" merges into East's
// item; row 8 has no region and row 9 the text "(blank)".
const Row kRows[] = {
    {"East", "Tea", 45292, 10},  {"West", "Tea", 45323, 20},    {"east", "Cake", 45352, 30},
    {"West", "Cake", 45383, 40}, {"North", "Pie", 45413, 50},   {"East", "Pie", 45444, 60},
    {"", "Tea", 45474, 70},      {"(blank)", "Tea", 45505, 80},
};

// The tests share one small table and reach the engine through command ids and JSON text. `ok` and
// `fails` wrap the dispatcher, and the workbook is replaced directly only for states that are
// easier to build by hand.
class PivotCmdsTest : public ::testing::Test {
 protected:
  Engine engine;

  void SetUp() override {
    engine.new_workbook();
    // The document's workbook is read-only through its reference, so the table is built in a copy
    // that is then installed as a whole.
    model::Workbook w = doc().workbook->duplicate();
    w.sheet_mut(0)->name = "Data";
    model::Style date_style;
    // Dates and sales are both stored as plain numbers. The date format on column C is what sets
    // the two apart, and the grouping and field listing tests depend on it.
    date_style.num_fmt = model::NumFmt("yyyy-mm-dd");
    const model::StyleId date_id = w.styles.intern(date_style);
    model::Sheet& s = *w.sheet_mut(0);
    const char* headers[] = {"Region", "Product", "Date", "Sales"};
    for (std::uint32_t c = 0; c < 4; ++c) s.set_cell(0, c, model::Cell::from_value(Value::text(headers[c])));
    for (std::uint32_t r = 0; r < std::size(kRows); ++r) {
      const Row& row = kRows[r];
      // The cell is left unset instead of holding an empty text, so row 8 is a real blank next to
      // the text "(blank)" in row 9.
      if (*row.region != '\0') s.set_cell(r + 1, 0, model::Cell::from_value(Value::text(row.region)));
      s.set_cell(r + 1, 1, model::Cell::from_value(Value::text(row.product)));
      s.set_cell(r + 1, 2, model::Cell{Value::number(row.date), nullptr, date_id});
      s.set_cell(r + 1, 3, model::Cell::from_value(Value::number(row.sales)));
    }
    doc().workbook = make_workbook_ref(std::move(w));
    // The cells were written without a command, so the calculation state has to be brought in line
    // with the new workbook by hand.
    doc().calc->sync_dependencies(*doc().workbook);
    // The selection is A2, inside the table. Commands called without a `source` start from here.
    doc().selection = Selection::at_cell(1, 0);
  }

  Document& doc() { return *engine.active_document_mut(); }
  const model::Workbook& wb() { return *doc().workbook; }
  // The name must exist, as the lookup is dereferenced unchecked. The reference points into the
  // workbook current at the time of the call; a command that changes something installs another
  // workbook, so fetch the sheet again afterwards.
  const model::Sheet& sheet(std::string_view name) { return *wb().sheet(*wb().sheet_index_by_name(name)); }
  CommandResult<JsonValue> run(std::string_view id, std::string_view params) {
    return dispatch_command(engine, id, js(params));
  }
  // A failure is reported with EXPECT because the fatal assertions of GoogleTest need a function
  // that returns void. The test then continues with a default JsonValue.
  JsonValue ok(std::string_view id, std::string_view params) {
    CommandResult<JsonValue> r = run(id, params);
    EXPECT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error().text());
    return r.ok() ? r.value() : JsonValue();
  }
  // Besides returning the error text, this checks that a refused command leaves no trace: the
  // document must still hold the same workbook reference and the same revision number.
  std::string fails(std::string_view id, std::string_view params) {
    const std::uint64_t revision = doc().revision;
    const WorkbookRef before = doc().workbook;
    CommandResult<JsonValue> r = run(id, params);
    EXPECT_FALSE(r.ok()) << id << " " << params;
    EXPECT_EQ(doc().workbook, before) << id << " changed the workbook while failing";
    EXPECT_EQ(doc().revision, revision);
    return r.ok() ? std::string() : r.error().text();
  }
  // A PivotTable "P" on Data at F1 with Region on rows and Sum of Sales.
  void make_region_pivot(std::string_view extra = "") {
    // `extra` is placed just before the closing brace, so it has to begin with a comma. With the
    // destination at F1 the labels are in column F and the values in G, clear of the source in A
    // to D.
    ok("insert.pivotTable", std::string(R"({"source": "A1:D9", "destination": "Data!F1", "name": "P",)"
                                        R"( "rows": ["Region"], "values": ["Sales"])") +
                                std::string(extra) + "}");
  }
  // The value shown right of the row label `label` in the report on Data.
  std::optional<double> row_value(std::string_view label) {
    // Only the first column of the report is searched, and a label counts only when a number
    // stands to its right. The first match wins, so a label shown twice, such as "(blank)", cannot
    // be told apart here. A missing label gives nullopt, which fails a comparison with a number.
    const model::Sheet& s = sheet("Data");
    const core::RangeRef r = *s.pivots.at(0).last_range;
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
      const Value v = s.value_at(row, r.start.col);
      if (v.is_text() && v.text_value() == label) {
        const Value n = s.value_at(row, r.start.col + 1);
        if (n.is_number()) return n.number_value();
      }
    }
    return std::nullopt;
  }
};

TEST_F(PivotCmdsTest, CreatesFromTheSelectionOnANewSheetBeforeTheCurrentOne) {
  // No source is given, so the selected A2 is widened to the whole table A1:D9. "region" and "avg"
  // also show that field names ignore case and that short function names are accepted.
  const JsonValue r =
      ok("insert.pivotTable", R"({"rows": ["region"], "values": [{"field": "Sales", "func": "avg"}]})");
  EXPECT_EQ(r.find("source")->as_string(), "Data!$A$1:$D$9");
  EXPECT_EQ(r.find("sheet")->as_string(), "Sheet1");
  EXPECT_EQ(r.find("anchor")->as_string(), "A3");
  EXPECT_EQ(r.find("name")->as_string(), "PivotTable1");
  ASSERT_EQ(wb().sheet_count(), 2u);
  // The new sheet takes index 0, which pushes Data to index 1, and it becomes the active sheet.
  EXPECT_EQ(wb().sheet(0)->name, "Sheet1");
  EXPECT_EQ(wb().active_sheet, 0u);
  EXPECT_EQ(doc().selection.active, at("A3"));
  const model::PivotTable& p = wb().sheet(0)->pivots.at(0);
  EXPECT_EQ(p.rows.at(0).source_col, "Region");  // the source's own spelling
  EXPECT_EQ(p.values.at(0).name, "Average of Sales");
  EXPECT_EQ(doc().undo.back().label, "PivotTable");
  // The sheet and its report came from one command, so a single undo has to take away both.
  ASSERT_TRUE(run("edit.undo", "{}").ok());
  EXPECT_EQ(wb().sheet_count(), 1u);

  EXPECT_EQ(fails("insert.pivotTable", R"({"destination": "Nowhere!A1"})"),
            "invalid parameters for `insert.pivotTable`: no sheet named `Nowhere`");
  EXPECT_EQ(fails("insert.pivotTable", R"({"values": [{"field": "Sales", "func": "median"}]})"),
            "invalid parameters for `insert.pivotTable`: unknown function `median`");
  // B2 lies inside the source A1:D9, where the report would write over the records it reads.
  EXPECT_EQ(fails("insert.pivotTable", R"({"destination": "Data!B2"})"),
            "The PivotTable report can't overlap its source data. Choose a different location.");
}

TEST_F(PivotCmdsTest, DateGroupingAppliesToDatesOnly) {
  make_region_pivot(R"(, "columns": [{"field": "Date", "group": "quarters"}])");
  EXPECT_EQ(sheet("Data").pivots[0].columns.at(0).date_group, model::PivotDateGroup::Quarters);
  // Sales is placed first, so the refusal that follows comes from its values not being dates and
  // not from a missing placement.
  ok("pivot.addField", R"({"field": "Sales", "area": "columns"})");
  EXPECT_EQ(fails("pivot.group", R"({"field": "Sales", "by": "years"})"), "Cannot group that selection.");
  EXPECT_EQ(fails("pivot.group", R"({"field": "Product", "by": "years"})"), "Cannot group that selection.");
  // The singular "Year" with a capital is accepted for years. The new grouping replaces the
  // quarters on the same entry.
  ok("pivot.group", R"({"field": "Date", "by": "Year"})");
  EXPECT_EQ(sheet("Data").pivots[0].columns.at(0).date_group, model::PivotDateGroup::Years);
}

TEST_F(PivotCmdsTest, ResolvesByNameOrIdAndRefusesACellOutsideEveryReport) {
  make_region_pivot();
  const std::uint32_t id = sheet("Data").pivots[0].id;
  // Names are matched without regard to case, so "p" finds "P". Spaces are not trimmed, which is
  // why " P" further down is refused.
  EXPECT_TRUE(run("pivot.refresh", R"({"pivot": "p"})").ok());
  EXPECT_TRUE(run("pivot.refresh", "{\"pivot\": " + std::to_string(id) + "}").ok());
  // An id has to be written as an integer. 2.0 is not turned into 2, and the message repeats it as
  // it was given.
  EXPECT_EQ(fails("pivot.refresh", R"({"pivot": 2.0})"),
            "invalid parameters for `pivot`: no PivotTable `2.0`");
  EXPECT_EQ(fails("pivot.refresh", R"({"pivot": " P"})"),
            "invalid parameters for `pivot`: no PivotTable ` P`");
  // The active cell A2 lies in the source, not in the report.
  doc().selection = Selection::at_cell(1, 0);
  EXPECT_EQ(fails("pivot.addField", R"({"field": "Product", "area": "rows"})"),
            "command `pivot` is not available right now: select a cell in a PivotTable (or pass `pivot`)");
  // `cell` finds the report by position, without a name and without moving the selection, which is
  // still on the source.
  EXPECT_TRUE(run("pivot.addField", R"({"cell": "F3", "field": "Product", "area": "rows"})").ok());
}

TEST_F(PivotCmdsTest, FieldPlacementCaptionsAndTheValuesEntry) {
  make_region_pivot(R"(, "columns": ["Product"])");
  const JsonValue added = ok("pivot.addField", R"({"pivot": "P", "field": "sales", "area": "values"})");
  EXPECT_EQ(added.find("field")->as_string(), "Sales");
  EXPECT_EQ(added.find("range")->as_string(), sheet("Data").pivots[0].last_range->to_a1());
  // "Sum of Sales" is already taken by the value the report was created with, so the automatic
  // caption gets a 2.
  EXPECT_EQ(sheet("Data").pivots[0].values.at(1).name, "Sum of Sales2");
  ok("pivot.addField", R"({"pivot": "P", "field": "Region", "area": "values"})");
  // Region holds text, so its default function is a count and not a sum.
  EXPECT_EQ(sheet("Data").pivots[0].values.at(2).name, "Count of Region");
  // Captions are compared trimmed and without case, and against field names too: " region "
  // collides with the source field Region.
  EXPECT_EQ(
      fails("pivot.addField", R"({"pivot": "P", "field": "Sales", "area": "values", "name": " region "})"),
      "PivotTable field name already exists.");

  // With several values, the entry that stands for the values themselves takes a place among the
  // fields. It is no source column, so its move is recorded in `values_on_rows` and
  // `values_position`.
  ok("pivot.moveField",
     R"({"pivot": "P", "field": "Σ Values", "from": "columns", "to": "rows", "position": 0})");
  EXPECT_TRUE(sheet("Data").pivots[0].values_on_rows);
  EXPECT_EQ(sheet("Data").pivots[0].values_position, std::optional<std::uint64_t>(0));
  // The entry has just left the columns, so the same move cannot be made twice. The plain "values"
  // is accepted as another spelling of it.
  EXPECT_EQ(fails("pivot.moveField", R"({"pivot": "P", "field": "values", "from": "columns", "to": "rows"})"),
            "invalid parameters for `pivot.moveField`: `Σ Values` isn't in the columns area");

  const JsonValue v =
      ok("pivot.valueSettings", R"({"pivot": "P", "field": "Sum of Sales2", "func": "average"})");
  // The value was addressed by its caption, and the automatic caption follows the new function.
  // "Average of Sales" is not in use yet, so the number at the end goes away.
  EXPECT_EQ(v.find("name")->as_string(), "Average of Sales");
  ok("pivot.removeField", R"({"pivot": "P", "field": "Sales"})");
  // Two of the three values read Sales, but only the first match, "Sum of Sales", is removed.
  // "Average of Sales" and "Count of Region" remain.
  EXPECT_EQ(sheet("Data").pivots[0].values.size(), 2u);
  EXPECT_EQ(sheet("Data").pivots[0].values[0].name, "Average of Sales");
}

TEST_F(PivotCmdsTest, CalculatedFieldsReadFieldsOnlyNeverCellsOrPlaceholders) {
  make_region_pivot();
  ok("pivot.calculatedField", R"({"pivot": "P", "name": "Double", "formula": "Sales * 2"})");
  const model::PivotTable& p = sheet("Data").pivots[0];
  // The formula was given without an equals sign and is stored with one. Defining the field also
  // places it in the report as a value.
  EXPECT_EQ(p.calculated_fields.at(0).formula, "=Sales * 2");
  EXPECT_EQ(p.values.back().name, "Sum of Double");
  // These strings carry their own JSON quotes, because they are put into the parameters without
  // any. The delimiter `x` is needed where the text contains a parenthesis followed by a quote,
  // which would end a plain raw string. INDIRECT and OFFSET would reach cells, and the `__pcf`
  // names are refused in any case and also inside quotes.
  const std::string refused[] = {R"x("=INDIRECT(\"Data!D2\")")x", R"x("=OFFSET(Sales,1,0)")x",
                                 R"("=__pcf0 + 1")", R"("='__PCF0' * 2")"};
  for (const std::string& formula : refused) {
    const std::string message =
        fails("pivot.calculatedField", R"({"pivot": "P", "name": "Bad", "formula": )" + formula + "}");
    EXPECT_TRUE(message.starts_with("invalid parameters for `pivot.calculatedField`: ")) << message;
  }
  // The name exists already, so this would redefine Double in terms of itself. The refusal must
  // leave the earlier definition in place.
  EXPECT_EQ(fails("pivot.calculatedField", R"({"pivot": "P", "name": "Double", "formula": "=Double + 1"})"),
            "invalid parameters for `pivot.calculatedField`: `Double` refers to itself through its formula");
  EXPECT_TRUE(fails("pivot.calculatedField", R"({"pivot": "P", "name": "__pcf1", "formula": "=1"})")
                  .starts_with("invalid parameters"));
  ok("pivot.calculatedField", R"({"pivot": "P", "name": "double", "delete": true})");
  EXPECT_TRUE(sheet("Data").pivots[0].calculated_fields.empty());
  // Deleting the field also removes "Sum of Double", so only the value from the report's creation
  // is left.
  EXPECT_EQ(sheet("Data").pivots[0].values.size(), 1u);
}

TEST_F(PivotCmdsTest, FiltersKeepMergedItemsWholeAndCompareNumbers) {
  make_region_pivot();
  // Region's item East holds "East" and "east": 10 + 30 + 60.
  EXPECT_EQ(row_value("East"), 100.0);
  ok("pivot.filter", R"({"pivot": "P", "field": "Region", "selected": ["East"]})");
  // A filter that compared the exact spelling would drop the "east" record and give 10 + 60 = 70.
  EXPECT_EQ(row_value("East"), 100.0);
  EXPECT_EQ(row_value("Grand Total"), 100.0);

  // A number selects the item of that number whatever its format shows.
  ok("pivot.filter", R"({"pivot": "P", "field": "Region", "selected": null})");
  // Date is in no area of the report and can still be filtered. The two serials belong to the
  // records with sales 10 and 30, hence a total of 40.
  ok("pivot.filter", R"({"pivot": "P", "field": "Date", "selected": [45292, 45352]})");
  EXPECT_EQ(row_value("Grand Total"), 40.0);
  EXPECT_EQ(fails("pivot.filter", R"({"pivot": "P", "field": "Date", "selected": [1]})"),
            "The selection matches no item of Date.");
  // An empty list is an error, whereas the `null` used above removes the filter.
  EXPECT_EQ(fails("pivot.filter", R"({"pivot": "P", "field": "Region", "selected": []})"),
            "You must select at least one item.");
}

TEST_F(PivotCmdsTest, ShowDetailsListsTheRecordsOfTheMergedItemAndTellsBlanksApart) {
  make_region_pivot();
  // The range is copied, not referenced, because each Show Details call below replaces the
  // workbook that holds it.
  const core::RangeRef r = *sheet("Data").pivots[0].last_range;
  // The sales of the records behind the value of each report row labelled `label`.
  auto details_of = [&](std::string_view label) {
    std::vector<std::vector<double>> out;
    // Every row with the label is visited, not only the first, since both blank items are shown as
    // "(blank)".
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
      const Value v = sheet("Data").value_at(row, r.start.col);
      if (!v.is_text() || v.text_value() != label) continue;
      // A1 is outside the report, so the command has to go by its `pivot` and `cell` parameters
      // and not by the selection.
      doc().selection = Selection::at_cell(0, 0);
      const JsonValue shown =
          ok("pivot.showDetails",
             "{\"pivot\": \"P\", \"cell\": \"" + core::CellRef{row, r.start.col + 1}.to_a1() + "\"}");
      const model::Sheet& d = sheet(shown.find("sheet")->as_string());
      EXPECT_EQ(d.value_at(0, 3), Value::text("Sales"));
      std::vector<double> sales;
      // The detail sheet has its headers in row 0 and the records below, so `i` starts at 1 and
      // runs up to and including the record count.
      for (std::uint32_t i = 1; i <= shown.find("records")->as_number().u; ++i)
        sales.push_back(d.value_at(i, 3).number_value());
      out.push_back(std::move(sales));
    }
    return out;
  };
  EXPECT_EQ(details_of("East"), (std::vector<std::vector<double>>{{10, 30, 60}}));
  // The empty cell and the text "(blank)" are two items, each with its own record.
  std::vector<std::vector<double>> blanks = details_of("(blank)");
  // Which of the two blank items comes first in the report is not the point here, so the lists are
  // sorted before they are compared.
  std::sort(blanks.begin(), blanks.end());
  EXPECT_EQ(blanks, (std::vector<std::vector<double>>{{70}, {80}}));
  // Each new sheet goes in directly after the report's sheet, so the latest of the three is at
  // index 1 and the first, "Details", has moved on to index 3.
  EXPECT_EQ(wb().sheet(1)->name, "Details (3)");
  // The report, with its empty item, survives the workbook's JSON form.
  const core::Result<model::Workbook> again = model::Workbook::from_json_bytes(wb().to_json_bytes());
  ASSERT_TRUE(again.ok()) << again.error();
  const model::Sheet& data = *again->sheet(*again->sheet_index_by_name("Data"));
  // This has to stop the test, as the next line dereferences the pointer. That line compares the
  // report contents, not the pointers.
  ASSERT_TRUE(data.pivots.at(0).report);
  EXPECT_EQ(*data.pivots[0].report, *sheet("Data").pivots[0].report);
  EXPECT_EQ(wb().sheet(3)->name, "Details");

  doc().selection = Selection::at_cell(0, 0);
  // F1 is in the header row of the report, so it has no records behind it.
  EXPECT_EQ(fails("pivot.showDetails", R"({"pivot": "P", "cell": "F1"})"),
            "Select a value cell in the PivotTable to show its details.");
  // Only a plain cell reference is accepted, even when the sheet name would be the right one,
  // because the sheet already follows from `pivot`.
  EXPECT_EQ(fails("pivot.showDetails", R"({"pivot": "P", "cell": "Data!G3"})"),
            "invalid parameters for `pivot.showDetails`: `cell` must be a cell reference such as B5");
}

TEST_F(PivotCmdsTest, ChangingTheSourceValidatesTheNewSourceOnly) {
  make_region_pivot(R"(, "columns": ["Product"])");
  // The old source text names a sheet that no longer exists.
  {
    model::Workbook w = wb().duplicate();
    w.sheet_mut(0)->pivots[0].source = "Gone!$A$1:$D$9";
    doc().workbook = make_workbook_ref(std::move(w));
  }
  // A refresh has to read the stored source and so fails. This proves that the source is broken
  // before it is changed.
  EXPECT_EQ(fails("pivot.refresh", R"({"pivot": "P"})"), "The reference isn't valid.");
  // A leading equals sign is allowed, and a range without a sheet name is stored with the sheet
  // and with absolute references.
  const JsonValue r = ok("pivot.changeSource", R"({"pivot": "P", "source": "=A1:A9", "replace": true})");
  EXPECT_EQ(r.find("source")->as_string(), "Data!$A$1:$A$9");
  const JsonValue& dropped = *r.find("dropped");
  // The new source has only the column Region, so Product on the columns and Sales in the values
  // lose their field. Both are named in the result instead of vanishing silently.
  ASSERT_EQ(dropped.items().size(), 2u);
  EXPECT_EQ(dropped.items()[0].as_string(), "Product");
  EXPECT_EQ(dropped.items()[1].as_string(), "Sales");
  EXPECT_EQ(fails("pivot.changeSource", R"({"pivot": "P"})"),
            "invalid parameters for `pivot.changeSource`: missing `source`");
}

TEST_F(PivotCmdsTest, RefreshNeverErasesCellsOutsideTheReportItPlaced) {
  make_region_pivot();
  // A range read from a file that reaches over the user's data in H1:H20.
  {
    model::Workbook w = wb().duplicate();
    model::Sheet& s = *w.sheet_mut(0);
    // Row 19 and column 7 are H20, the last corner of the range set below but outside the two
    // columns that the report fills.
    s.set_cell(19, 7, model::Cell::from_value(Value::text("keep me")));
    model::PivotTable& p = s.pivots[0];
    p.last_range = rng("F1:H20");
    // Without the written range and the report, only the wide `last_range` is left, and that is no
    // proof that the cells in it belong to the report.
    p.written_range.reset();
    p.report = nullptr;
    doc().workbook = make_workbook_ref(std::move(w));
  }
  // The old report's cells are no longer known to be the report's own.
  EXPECT_TRUE(fails("pivot.refresh", R"({"pivot": "P"})").starts_with("There's already data in Data!F1."));
  // `replace` permits writing over what stands where the new report goes, but not clearing the
  // rest of the old range. H20 therefore has to survive.
  const JsonValue r = ok("pivot.refresh", R"({"pivot": "P", "replace": true})");
  EXPECT_EQ(r.find("records")->as_number().u, 8u);
  EXPECT_EQ(sheet("Data").value_at(19, 7), Value::text("keep me"));

  // After its own placement, a refresh over a shrunk report clears its old cells.
  ok("pivot.filter", R"({"pivot": "P", "field": "Region", "selected": ["West"]})");
  const core::RangeRef shrunk = *sheet("Data").pivots[0].last_range;
  // The three rows are the header, West and the grand total.
  EXPECT_EQ(shrunk.row_count(), 3u);
  // Two rows below the new end is F5, which held an item label while the report still had its
  // header, five items and total in rows 1 to 7.
  EXPECT_TRUE(sheet("Data").value_at(shrunk.end.row + 2, 5).is_empty());
}

TEST_F(PivotCmdsTest, DeleteUnlinksItsPivotChartAndProtectionStopsEveryEdit) {
  make_region_pivot();
  // A cell inside the report, with its sheet, is enough to name the PivotTable. The chart stores
  // the link as sheet and name, "Data!P".
  const JsonValue chart = ok("insert.pivotChart", R"({"pivot": "Data!G2", "type": "pie"})");
  EXPECT_EQ(chart.find("pivot")->as_string(), "P");
  EXPECT_EQ(chart.find("series")->as_number().u, 1u);
  ASSERT_EQ(sheet("Data").charts.size(), 1u);
  EXPECT_EQ(sheet("Data").charts[0].pivot, std::optional<std::string>("Data!P"));
  EXPECT_EQ(sheet("Data").charts[0].legend, model::LegendPos::Right);

  {
    model::Workbook w = wb().duplicate();
    w.sheet_mut(0)->protection = model::SheetProtection{};
    doc().workbook = make_workbook_ref(std::move(w));
  }
  const std::string locked = "The cell or chart you're trying to change is on a protected sheet.";
  // Even an option that changes no cell is refused on a protected sheet, and `fails` confirms that
  // nothing was altered.
  EXPECT_EQ(fails("pivot.options", R"({"pivot": "P", "enableShowDetails": false})"), locked);
  EXPECT_EQ(fails("pivot.delete", R"({"pivot": "P"})"), locked);
  EXPECT_EQ(fails("pivot.sort", R"({"pivot": "P", "field": "Region", "order": "desc"})"), locked);
  {
    model::Workbook w = wb().duplicate();
    w.sheet_mut(0)->protection.reset();
    doc().workbook = make_workbook_ref(std::move(w));
  }
  // The range is copied before the delete, because afterwards there is no PivotTable left to ask
  // where the report was.
  const core::RangeRef report = *sheet("Data").pivots[0].last_range;
  EXPECT_EQ(ok("pivot.delete", R"({"pivot": "P"})"), JsonValue::object());
  EXPECT_TRUE(sheet("Data").pivots.empty());
  // The chart outlives its PivotTable: only the link is removed, and the series stay.
  EXPECT_FALSE(sheet("Data").charts[0].pivot.has_value());
  EXPECT_FALSE(sheet("Data").charts[0].series.empty());
  EXPECT_TRUE(sheet("Data").value_at(report.start.row, report.start.col).is_empty());
  EXPECT_EQ(sheet("Data").value_at(1, 0), Value::text("East"));
}

TEST_F(PivotCmdsTest, ListingsDescribeDefinitionsAndSourceFields) {
  make_region_pivot();
  ok("pivot.filter", R"({"pivot": "P", "field": "Region", "selected": ["West"]})");
  // The size is taken after the filter command, so any growth by the end of the test can only come
  // from the two listings.
  const std::size_t journal = engine.journal.size();
  const JsonValue list = ok("pivot.list", "{}");
  ASSERT_EQ(list.items().size(), 1u);
  const JsonValue& d = list.items()[0];
  EXPECT_EQ(d.find("sheet")->as_string(), "Data");
  EXPECT_EQ(d.find("subtotals")->as_string(), "top");
  // Region is filtered on the rows, and such a label filter is listed with `report` false.
  EXPECT_FALSE(d.find("filters")->items()[0].find("report")->as_bool());
  const JsonValue fields = ok("pivot.fields", R"({"pivot": "P"})");
  EXPECT_EQ(fields.find("records")->as_number().u, 8u);
  const JsonValue& region = fields.find("fields")->items()[0];
  ASSERT_EQ(region.find("areas")->items().size(), 1u);  // a label filter shows as "rows" alone
  EXPECT_EQ(region.find("areas")->items()[0].as_string(), "rows");
  // Index 2 is the Date column, whose cells hold numbers with a date format.
  EXPECT_TRUE(fields.find("fields")->items()[2].find("date")->as_bool());
  EXPECT_EQ(engine.journal.size(), journal);  // the listings are not journaled
}

TEST_F(PivotCmdsTest, RecommendationsListAndApplyInOneStep) {
  const JsonValue listed = ok("insert.recommendedPivotTables", R"({"source": "A1:D9"})");
  const std::vector<JsonValue>& s = listed.find("suggestions")->items();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].find("title")->as_string(), "Sum of Sales by Region");
  EXPECT_EQ(s[1].find("title")->as_string(), "Sum of Sales by Region and Product");
  EXPECT_EQ(s[2].find("title")->as_string(), "Sum of Sales by Date (quarters)");
  EXPECT_EQ(s[3].find("title")->as_string(), "Count of Region by Region");
  EXPECT_EQ(s[4].find("title")->as_string(), "Average of Sales by Product");
  const std::size_t undo = doc().undo.size();
  // The index counts from zero, so 1 picks "Sum of Sales by Region and Product".
  const JsonValue applied = ok("insert.recommendedPivotTables", R"({"source": "A1:D9", "apply": 1})");
  EXPECT_EQ(applied.find("suggestion")->find("index")->as_number().u, 1u);
  // Applying a suggestion adds exactly one undo entry, whatever it has to create for it.
  EXPECT_EQ(doc().undo.size(), undo + 1);
  EXPECT_EQ(fails("insert.recommendedPivotTables", R"({"source": "Data!A1:D9", "apply": 9})"),
            "invalid parameters for `insert.recommendedPivotTables`: no suggestion with that index");
}

TEST_F(PivotCmdsTest, HeadersDifferingOnlyInCaseAreEachReachable) {
  {
    model::Workbook w = wb().duplicate();
    // Column C now has the header "sales" and column D keeps "Sales", a clash once case is
    // ignored.
    w.sheet_mut(0)->set_cell(0, 2, model::Cell::from_value(Value::text("sales")));  // the Date header
    doc().workbook = make_workbook_ref(std::move(w));
  }
  make_region_pivot();
  const JsonValue fields = ok("pivot.fields", R"({"pivot": "P"})");
  EXPECT_EQ(fields.find("fields")->items()[2].find("name")->as_string(), "sales");
  // The first column keeps its header and the later one gets a number. Without it, a lookup that
  // ignores case could never reach the second column.
  EXPECT_EQ(fields.find("fields")->items()[3].find("name")->as_string(), "Sales2");
  const JsonValue added = ok("pivot.addField", R"({"pivot": "P", "field": "SALES2", "area": "values"})");
  EXPECT_EQ(added.find("field")->as_string(), "Sales2");
  // The definition stores the numbered field name and not the header text "Sales", which would be
  // ambiguous here.
  EXPECT_EQ(sheet("Data").pivots[0].values.at(1).source_col, "Sales2");
}

TEST_F(PivotCmdsTest, LayoutAliasesAndTotalsModesSetTheDefinition) {
  make_region_pivot(R"(, "columns": ["Product"])");
  struct Case {
    const char* id;
    const char* params;
    model::PivotLayout layout;
    // `top` is the position of the subtotals, while `rows` and `cols` are the two grand totals.
    bool subtotals, top, rows, cols;
  };
  using L = model::PivotLayout;
  // The cases run in order on one PivotTable, and each starts from what the one before left.
  // Tabular moves the subtotals off the top, and the outline case has to ask for it again. With
  // "cols" and `rows` both given, the mode wins and turns the row totals off. The next case passes
  // `rows` alone and leaves the column totals as they were.
  const Case cases[] = {
      {"pivot.reportLayout", R"({"pivot": "P", "layout": "Tabular"})", L::Tabular, true, false, true, true},
      {"pivot.layout", R"({"pivot": "P", "layout": "outline", "subtotals": "top"})", L::Outline, true, true,
       true, true},
      {"pivot.subtotals", R"({"pivot": "P", "mode": "Bottom"})", L::Outline, true, false, true, true},
      {"pivot.subtotals", R"({"pivot": "P", "mode": "none"})", L::Outline, false, false, true, true},
      {"pivot.grandTotals", R"({"pivot": "P", "mode": "cols", "rows": true})", L::Outline, false, false,
       false, true},
      {"pivot.grandTotals", R"({"pivot": "P", "rows": true})", L::Outline, false, false, true, true},
      {"pivot.style", R"({"pivot": "P", "style": "PivotStyleDark2", "layout": "compact"})", L::Compact, false,
       false, true, true},
  };
  for (const Case& c : cases) {
    const JsonValue r = ok(c.id, c.params);
    const model::PivotTable& p = sheet("Data").pivots[0];
    EXPECT_EQ(r.find("layout")->as_string(), pivot_layout_name(c.layout)) << c.params;
    EXPECT_EQ(p.layout, c.layout) << c.params;
    EXPECT_EQ(p.subtotals, c.subtotals) << c.params;
    EXPECT_EQ(p.subtotals_top, c.top) << c.params;
    EXPECT_EQ(p.grand_totals_rows, c.rows) << c.params;
    EXPECT_EQ(p.grand_totals_cols, c.cols) << c.params;
  }
  EXPECT_EQ(sheet("Data").pivots[0].style, "PivotStyleDark2");
  EXPECT_EQ(fails("pivot.grandTotals", R"({"pivot": "P", "mode": "both"})"),
            "invalid parameters for `pivot.grandTotals`: unknown mode `both` (off|on|rows|columns)");
  // The message names `pivot.layout`, because `pivot.subtotals` is an alias that hands its mode on
  // as the `subtotals` parameter. The style command below behaves the same way.
  EXPECT_EQ(fails("pivot.subtotals", R"({"pivot": "P", "mode": "middle"})"),
            "invalid parameters for `pivot.layout`: unknown subtotals `middle` (top|bottom|none)");
  EXPECT_EQ(fails("pivot.style", R"({"pivot": "P", "style": ")" + std::string(65, 'x') + R"("})"),
            "invalid parameters for `pivot.layout`: style name too long");
}

TEST(PivotCommandTable, TwentySevenCommandsBeforeTheSlicersWithTheirFlags) {
  const std::span<const CommandDescriptor> all = command_registry();
  // An unknown id gives the size of the table, one past the last valid index. The check on `first`
  // therefore has to come before its result is used.
  auto index_of = [&](std::string_view id) {
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].id == id) return i;
    return all.size();
  };
  const std::size_t first = index_of("insert.pivotTable");
  ASSERT_LT(first, all.size());
  // The first command and the 26 after it make 27, with the slicers directly behind. Adding,
  // removing or moving a command within the block breaks one of these two positions.
  EXPECT_EQ(index_of("pivot.delete"), first + 26);
  EXPECT_EQ(index_of("insert.slicer"), first + 27);
  EXPECT_EQ(all[index_of("pivot.refresh")].shortcut, std::optional<std::string_view>("Alt+F5"));
  // These commands only read, so they must leave neither a journal entry nor an undo step.
  for (const std::string_view id : {"pivot.fields", "pivot.fieldList", "pivot.list"}) {
    EXPECT_FALSE(all[index_of(id)].recordable()) << id;
    EXPECT_FALSE(all[index_of(id)].undoable()) << id;
  }
  EXPECT_TRUE(all[index_of("data.refreshAll")].undoable());
}

}  // namespace
}  // namespace pivot_cmds_test
}  // namespace tabloom::engine
