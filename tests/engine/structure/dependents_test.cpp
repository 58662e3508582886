// Every kind of dependent follows a structural edit: cell formulas, defined
// names, conditional-format rules, validations, chart series and sources,
// sparklines, PivotTable sources, shape links and table columns keep
// pointing at the same cells after rows, columns or cells move, after a
// sheet is renamed, and become #REF! when their cells or sheet are deleted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/features.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_dependents_test {
namespace {

using structure_test_util::run;
using test_util::js;
using test_util::rng;

model::Cell formula_cell(std::string_view text) {
  return model::Cell::with_formula(model::SavedFormula::from_text(text));
}

// Data on sheet Data, and on sheet Report one dependent of each kind, every
// one of them pointing at Data!B2:B5 (or Data!B2).
Engine engine_with_dependents() {
  // Starting without sheets puts Data at index 0 and Report last, the two places where
  // dependents() looks for them.
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet data = model::Sheet::new_named("Data");
  // Row indexes 1 to 4 are rows 2 to 5, so B2:B5 holds 1 to 4 and B1 is left for the header.
  for (std::uint32_t r = 1; r <= 4; ++r) data.set_cell(r, 1, model::Cell::from_value(core::Value::number(r)));
  data.set_cell(0, 1, model::Cell::from_value(core::Value::text("Amount")));
  model::Table table;
  table.id = 9;
  table.name = "T";
  // The table fills B1:B5 exactly, header included, so cells shifted within column B carry or
  // shorten it without cutting it.
  table.range = rng("B1:B5");
  table.columns.emplace_back();
  table.columns[0].name = "Amount";
  data.tables.push_back(table);
  model::CondFormat cf;
  cf.ranges = {rng("B2:B5")};
  // The formula mixes a reference relative to the rule's own range, $B2, with a fixed one that
  // names the sheet. They can part ways: deleting row 2 keeps the first and breaks the second,
  // giving $B2>#REF!.
  cf.rule = model::cf::Expression{"$B2>Data!$B$2", {}};
  data.cond_formats.push_back(cf);
  model::Validation v;
  // The validated cells are in column C, outside the data. When column B is deleted the validation
  // therefore survives with #REF! as its source, while the conditional format, whose range is in
  // B, disappears.
  v.ranges = {rng("C2:C5")};
  v.kind = model::ValidationKind::List;
  v.f1 = "Data!$B$2:$B$5";
  data.validations.push_back(v);
  // The sheet is moved into the workbook, so everything on it has to be set before this point.
  wb.push_sheet(std::move(data));

  model::Sheet report = model::Sheet::new_named("Report");
  report.set_cell(0, 0, formula_cell("SUM(Data!B2:B5)"));
  report.set_cell(1, 0, formula_cell("Data!B2"));
  // This formula names the table column, not an address. Moves and a sheet rename leave its text
  // alone, and only the loss of the column or its sheet breaks it.
  report.set_cell(2, 0, formula_cell("SUM(T[Amount])"));
  report.hyperlinks[core::CellRef{3, 0}] = model::Hyperlink{"#Data!B2", std::nullopt, false};
  model::Chart chart;
  chart.id = 1;
  model::Series series;
  series.values = "Data!$B$2:$B$5";
  // The series name points at the header in B1, not at the data. Deleting row 2 leaves it as it
  // is, while two rows inserted on top take it to B3.
  series.name = "Data!$B$1";
  chart.series.push_back(series);
  chart.source = "Data!$B$2:$B$5";
  report.charts.push_back(chart);
  model::Sparkline spark;
  spark.cell = core::CellRef{5, 5};
  spark.source = "Data!B2:B5";
  report.sparklines.push_back(spark);
  model::PivotTable pivot;
  pivot.id = 2;
  pivot.source = "Data!$B$2:$B$5";
  pivot.anchor = core::CellRef{10, 10};
  report.pivots.push_back(pivot);
  model::Shape shape;
  shape.id = 3;
  shape.text_link = "=Data!$B$2";
  // The shape's click target is B3, unlike its text link to B2, and is checked in a test of its
  // own.
  shape.hyperlink = model::DrawingHyperlink{"#Data!B3", false, "Data", std::nullopt, std::nullopt};
  report.shapes.push_back(shape);
  wb.push_sheet(std::move(report));
  wb.names.push_back(model::DefinedName{"Values", std::nullopt, "Data!$B$2:$B$5", {}, false});

  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

// Every dependent's text, named by its kind.
std::vector<std::pair<std::string, std::string>> dependents(const Engine& engine) {
  const model::Workbook& wb = *engine.active_document()->workbook;
  const model::Sheet& data = *wb.sheet(0);
  // Report is taken as the last sheet. The texts are copied into the result, so it stays valid
  // after a later command replaces the workbook.
  const model::Sheet& report = *wb.sheet(wb.sheet_count() - 1);
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("formula", report.cell(0, 0)->formula()->text());
  out.emplace_back("single", report.cell(1, 0)->formula()->text());
  out.emplace_back("table", report.cell(2, 0)->formula()->text());
  out.emplace_back("name", wb.names.at(0).formula);
  // The conditional format and the validation may be removed by an edit, so an empty list is
  // reported as "gone". The other entries are expected to exist, and at() throws if one was lost.
  out.emplace_back("cf range",
                   data.cond_formats.empty() ? "gone" : data.cond_formats[0].ranges.at(0).to_a1());
  out.emplace_back("cf formula", data.cond_formats.empty()
                                     ? "gone"
                                     : std::get<model::cf::Expression>(data.cond_formats[0].rule.v).formula);
  out.emplace_back("validation", data.validations.empty() ? "gone" : data.validations[0].f1);
  out.emplace_back("series", report.charts.at(0).series.at(0).values);
  out.emplace_back("series name", *report.charts.at(0).series.at(0).name);
  out.emplace_back("chart source", *report.charts.at(0).source);
  out.emplace_back("sparkline", report.sparklines.at(0).source);
  out.emplace_back("pivot", report.pivots.at(0).source);
  out.emplace_back("shape link", *report.shapes.at(0).text_link);
  out.emplace_back("cell link", report.hyperlinks.at(core::CellRef{3, 0}).target);
  return out;
}

// The expected pairs must stand in the order in which dependents() lists them, since the two lists
// are compared as a whole.
struct Case {
  std::string id;
  std::string params;
  std::vector<std::pair<std::string, std::string>> expected;
};

// Deleting B2 from B2:B5 leaves three cells that close up to B2:B4, so ranges shrink but stay
// usable. A reference to B2 alone has nothing left to point at and becomes #REF!, and the link
// loses its sheet name with it.
TEST(StructureDependents, EveryKindFollowsTheEdit) {
  // Deleting row 2, or the cell B2 pulling its column up, gives the same result.
  const std::vector<std::pair<std::string, std::string>> second_row_deleted = {
      {"formula", "SUM(Data!B2:B4)"},     {"single", "#REF!"},          {"table", "SUM(T[Amount])"},
      {"name", "Data!$B$2:$B$4"},         {"cf range", "B2:B4"},        {"cf formula", "$B2>#REF!"},
      {"validation", "Data!$B$2:$B$4"},   {"series", "Data!$B$2:$B$4"}, {"series name", "Data!$B$1"},
      {"chart source", "Data!$B$2:$B$4"}, {"sparkline", "Data!B2:B4"},  {"pivot", "Data!$B$2:$B$4"},
      {"shape link", "=#REF!"},           {"cell link", "#REF!"}};
  // Two places down turns B2:B5 into B4:B7 and the header B1 into B3. The cells inserted at B1:B2
  // start at the table's header, so the table is carried down whole.
  const std::vector<std::pair<std::string, std::string>> two_rows_down = {
      {"formula", "SUM(Data!B4:B7)"},     {"single", "Data!B4"},        {"table", "SUM(T[Amount])"},
      {"name", "Data!$B$4:$B$7"},         {"cf range", "B4:B7"},        {"cf formula", "$B4>Data!$B$4"},
      {"validation", "Data!$B$4:$B$7"},   {"series", "Data!$B$4:$B$7"}, {"series name", "Data!$B$3"},
      {"chart source", "Data!$B$4:$B$7"}, {"sparkline", "Data!B4:B7"},  {"pivot", "Data!$B$4:$B$7"},
      {"shape link", "=Data!$B$4"},       {"cell link", "#Data!B4"}};
  // Rows inserted above the data and cells inserted above it in its column
  // move every dependent alike.
  const std::vector<Case> cases = {
      {"home.insertRows", R"({"rows":"1:2","sheet":"Data"})", two_rows_down},
      {"home.insertColumns",
       R"({"cols":"A:A","sheet":"Data"})",
       {{"formula", "SUM(Data!C2:C5)"},
        {"single", "Data!C2"},
        {"table", "SUM(T[Amount])"},
        {"name", "Data!$C$2:$C$5"},
        {"cf range", "C2:C5"},
        {"cf formula", "$C2>Data!$C$2"},
        {"validation", "Data!$C$2:$C$5"},
        {"series", "Data!$C$2:$C$5"},
        {"series name", "Data!$C$1"},
        {"chart source", "Data!$C$2:$C$5"},
        {"sparkline", "Data!C2:C5"},
        {"pivot", "Data!$C$2:$C$5"},
        {"shape link", "=Data!$C$2"},
        {"cell link", "#Data!C2"}}},
      {"home.deleteRows", R"({"rows":"2","sheet":"Data"})", second_row_deleted},
      {"home.deleteColumns",
       R"({"cols":"B:B","sheet":"Data"})",
       {{"formula", "SUM(#REF!)"},
        {"single", "#REF!"},
        {"table", "SUM(#REF!)"},
        {"name", "#REF!"},
        {"cf range", "gone"},
        {"cf formula", "gone"},
        {"validation", "#REF!"},
        {"series", "#REF!"},
        {"series name", "#REF!"},
        {"chart source", "#REF!"},
        {"sparkline", "#REF!"},
        {"pivot", "#REF!"},
        {"shape link", "=#REF!"},
        {"cell link", "#REF!"}}},
      {"home.insertCells", R"({"range":"Data!B1:B2","shift":"down"})", two_rows_down},
      {"home.deleteCells", R"({"range":"Data!B2","shift":"up"})", second_row_deleted},
      {"sheet.rename",
       R"({"sheet":"Data","name":"Q1 Data"})",
       {{"formula", "SUM('Q1 Data'!B2:B5)"},
        {"single", "'Q1 Data'!B2"},
        {"table", "SUM(T[Amount])"},
        {"name", "'Q1 Data'!$B$2:$B$5"},
        {"cf range", "B2:B5"},
        {"cf formula", "$B2>'Q1 Data'!$B$2"},
        {"validation", "'Q1 Data'!$B$2:$B$5"},
        {"series", "'Q1 Data'!$B$2:$B$5"},
        {"series name", "'Q1 Data'!$B$1"},
        {"chart source", "'Q1 Data'!$B$2:$B$5"},
        {"sparkline", "'Q1 Data'!B2:B5"},
        {"pivot", "'Q1 Data'!$B$2:$B$5"},
        {"shape link", "='Q1 Data'!$B$2"},
        {"cell link", "#'Q1 Data'!B2"}}},
  };
  // In the rename case only texts that name the sheet change. The new name contains a space and is
  // therefore put in quotes, as in 'Q1 Data'!B2:B5, while the rule's own range and T[Amount] stay
  // as they were.
  for (const Case& c : cases) {
    // A new workbook for each case keeps one edit from acting on the result of another, and makes
    // that edit the only step to undo.
    Engine engine = engine_with_dependents();
    ASSERT_EQ(run(engine, c.id, c.params), "null") << c.id;
    EXPECT_EQ(dependents(engine), c.expected) << c.id;
    // One undo step puts every dependent back.
    const auto before = dependents(engine_with_dependents());
    ASSERT_NE(run(engine, "edit.undo", "{}").find("undone"), std::string::npos) << c.id;
    // The expected state comes from a second, untouched engine built by the same function, so the
    // undo is compared with the true starting texts.
    EXPECT_EQ(dependents(engine), before) << c.id;
  }
}

TEST(StructureDependents, ShapeLinksToCellsFollowRowsAndColumns) {
  Engine engine = engine_with_dependents();
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"1","sheet":"Data"})"), "null");
  // This reference is to the workbook as the first command left it. The deletion further down
  // produces another, so its result is read through the active document again.
  const model::Workbook& wb = *engine.active_document()->workbook;
  EXPECT_EQ(*wb.sheet(1)->shapes.at(0).hyperlink->target, "#Data!B4");
  // The second edit works on the result of the first: the link went from B3 to B4, and now loses
  // its column altogether.
  ASSERT_EQ(run(engine, "home.deleteColumns", R"({"cols":"B:B","sheet":"Data"})"), "null");
  EXPECT_EQ(*engine.active_document()->workbook->sheet(1)->shapes.at(0).hyperlink->target, "#REF!");
}

TEST(StructureDependents, DeletingTheSheetTurnsEveryReferenceIntoAnError) {
  Engine engine = engine_with_dependents();
  // A third sheet keeps two visible sheets after the deletion.
  ASSERT_EQ(run(engine, "home.insertSheet", R"({"name":"Other","before":0})"),
            R"({"index":0,"name":"Other"})");
  // With Other put in front, the sheets are Other, Data and Report. Removing Data moves Report
  // from index 2 to 1, which is where it is looked up below.
  ASSERT_EQ(run(engine, "home.deleteSheet", R"({"sheet":"Data"})"), "null");
  const model::Workbook& wb = *engine.active_document()->workbook;
  const model::Sheet& report = *wb.sheet(1);
  EXPECT_EQ(report.cell(0, 0)->formula()->text(), "SUM(#REF!)");
  EXPECT_EQ(report.cell(1, 0)->formula()->text(), "#REF!");
  // The table went away with its sheet, so the reference by table name breaks just like those by
  // address.
  EXPECT_EQ(report.cell(2, 0)->formula()->text(), "SUM(#REF!)");
  // The defined name is kept with a broken formula; it is not removed with the sheet it pointed
  // at.
  EXPECT_EQ(wb.names.at(0).formula, "#REF!");
  EXPECT_EQ(report.charts[0].series[0].values, "#REF!");
  EXPECT_EQ(*report.charts[0].source, "#REF!");
  EXPECT_EQ(report.sparklines[0].source, "#REF!");
  EXPECT_EQ(report.pivots[0].source, "#REF!");
  // The equals sign in front of a shape's text link is kept when the reference behind it breaks.
  EXPECT_EQ(*report.shapes[0].text_link, "=#REF!");
  EXPECT_EQ(report.hyperlinks.at(core::CellRef{3, 0}).target, "#REF!");
  // The value is checked besides the text: the cell that read Data!B2 must now show the reference
  // error, not the number it pointed at.
  EXPECT_EQ(report.value_at(1, 0), core::Value::error(core::CellError::Ref));
}

}  // namespace
}  // namespace structure_dependents_test
}  // namespace tabloom::engine
