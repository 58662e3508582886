// The sales sample: a one-sheet dashboard of revenue by region and quarter,
// with totals and growth in a table, sparklines, conditional formats, a
// summary block, a column chart and a pie chart of the annual totals.
#include <string>

#include "calc/state.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/samples/internal/samples.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

// The pie chart made from the region column gets the one series of the
// annual totals, which no chart command builds from a selection. Nothing
// happens when the document, the sheet or the chart is missing.
void give_pie_its_totals(Engine& engine) {
  // The change is made on a copy that then replaces the document's workbook, not through a
  // command. No failure is reported, so the builder's result does not show whether the pie was
  // changed.
  CommandResult<Document*> doc = engine.active_document_mut_or_err();
  if (!doc.ok()) return;
  Document& document = *doc.value();
  model::Workbook changed = document.workbook->duplicate();
  model::Sheet* sheet = changed.sheet_mut(0);
  // The last chart in the list is taken to be the pie, so the call has to follow the pie's
  // insertion before another chart is added.
  if (sheet == nullptr || sheet->charts.empty()) return;
  model::Series series;
  series.name = "Sales!$G$4";
  series.categories = "Sales!$B$5:$B$10";
  // Rows 5 to 10 are the regions. Including the total in row 11 would add a slice as large as all
  // the others together.
  series.values = "Sales!$G$5:$G$10";
  sheet->charts.back().series = {series};
  document.workbook = make_workbook_ref(std::move(changed));
  // The dependencies are synchronised after the swap because they must be read from the workbook
  // now in place.
  document.calc->sync_dependencies(*document.workbook);
}

}  // namespace

bool build_sales_sample(Engine& engine) {
  bool ok = run_sample_step_text(engine, "range.setValues", R"({"range":"B4","values":[
      ["Region","Q1","Q2","Q3","Q4","Total","Growth","Trend"],
      ["North",48200,51340,56010,61870],
      ["South",39150,37980,42400,45120],
      ["East",55300,58910,57230,63480],
      ["West",61020,64400,70150,76390],
      ["Central",28740,31260,33980,36510],
      ["Online",72410,81630,95220,112840]]})");
  ok &= run_sample_step_text(engine, "range.setValues",
                             R"({"range":"B2","values":[["Quarterly Sales Dashboard"]]})");
  ok &= run_sample_step_text(engine, "home.cellStyle", R"({"range":"B2","name":"Title"})");
  // This cannot be a raw literal: \xC2\xB7 must become the UTF-8 bytes of a middle dot, and a
  // backslash followed by x is not a valid JSON escape.
  ok &= run_sample_step_text(
      engine, "range.setValues",
      "{\"range\":\"B3\",\"values\":[[\"Fiscal year 2026 \xC2\xB7 all figures in USD\"]]}");
  ok &= run_sample_step_text(engine, "home.cellStyle", R"({"range":"B3","name":"Explanatory Text"})");
  // For North on row 5 the total is 217420 and the growth 61870 / 48200 - 1, about 28.4%.
  for (int row = 5; row <= 10; ++row) {
    const std::string r = std::to_string(row);
    ok &= run_cell_set_step(engine, "G" + r, "=SUM(C" + r + ":F" + r + ")");
    ok &= run_cell_set_step(engine, "H" + r, "=F" + r + "/C" + r + "-1");
    // The row number is spliced between raw literal pieces; row 5 gives the range "C5:F5" and the
    // location "I5".
    ok &= run_sample_step_text(
        engine, "insert.sparkline",
        R"({"range":"C)" + r + ":F" + r + R"(","location":"I)" + r + R"(","type":"line","markers":true})");
  }
  // The table must exist before the total row steps and the Sales[...] formula below, which refer
  // to it by name.
  ok &= run_sample_step_text(engine, "insert.table",
                             R"({"range":"B4:I10","style":"TableStyleMedium2","name":"Sales"})");
  ok &= run_sample_step_text(engine, "table.totalRow", R"({"table":"Sales","on":true})");
  for (const char* column : {"Q1", "Q2", "Q3", "Q4", "Total"})
    ok &= run_sample_step_text(
        engine, "table.totalFunction",
        std::string(R"({"table":"Sales","column":")") + column + R"(","function":"sum"})");
  // Growth is averaged because a sum of percentages has no meaning. Each region counts equally, so
  // this gives about 27.7%, while C17 compares whole quarters and gives about 30.0%.
  ok &= run_sample_step_text(engine, "table.totalFunction",
                             R"({"table":"Sales","column":"Growth","function":"average"})");
  ok &= run_sample_step_text(engine, "table.totalFunction",
                             R"({"table":"Sales","column":"Trend","function":"none"})");
  ok &= run_sample_step_text(engine, "home.numberFormat", R"({"range":"C5:G11","code":"\"$\"#,##0"})");
  ok &= run_sample_step_text(engine, "home.numberFormat", R"({"range":"H5:H11","code":"0.0%"})");
  // The bars stop at row 10, since the grand total in row 11 would dwarf the regions.
  ok &= run_sample_step_text(engine, "home.conditionalFormat",
                             R"({"range":"G5:G10","rule":{"type":"dataBar","color":"#5B9BD5"}})");
  ok &= run_sample_step_text(engine, "home.conditionalFormat",
                             R"({"range":"H5:H10","rule":{"type":"iconSet","set":"3Arrows"}})");
  ok &= run_sample_step_text(engine, "home.columnWidth", R"({"cols":"A:A","width":20})");
  ok &= run_sample_step_text(engine, "home.columnWidth", R"({"cols":"B:B","width":132})");
  ok &= run_sample_step_text(engine, "home.columnWidth", R"({"cols":"C:G","width":84})");
  ok &= run_sample_step_text(engine, "home.columnWidth", R"({"cols":"H:I","width":76})");
  // The column chart gets no range of its own and relies on this selection, which covers the
  // regions and the four quarters but not the totals.
  ok &= run_sample_step_text(engine, "selection.set", R"({"range":"B4:F10"})");
  ok &= run_sample_step_text(
      engine, "insert.chart",
      R"({"type":"column","title":"Revenue by Region","at":"K3","width":460,"height":270})");
  ok &= run_sample_step_text(engine, "selection.set", R"({"range":"B4:B10"})");
  ok &= run_sample_step_text(
      engine, "insert.chart",
      R"({"range":"B4:B10","type":"pie","title":"Share of Annual Total","at":"K19","width":460,"height":260})");
  give_pie_its_totals(engine);
  ok &= run_sample_step_text(engine, "range.setValues", R"({"range":"B14","values":[
      ["Best region"],["Average quarter"],["Online share"],["Year-over-year"]]})");
  // MATCH with 0 looks for the exact maximum and stops at the first hit, so a tie would name the
  // upper region. Here it finds Online with 362100.
  ok &= run_cell_set_step(engine, "C14", "=INDEX(Sales[Region],MATCH(MAX(Sales[Total]),Sales[Total],0))");
  ok &= run_cell_set_step(engine, "C15", "=AVERAGE(C5:F10)");
  // G10 is the Online row by position, so reordering the regions means changing this formula. The
  // sum leaves out row 11; the share is about 26.2%.
  ok &= run_cell_set_step(engine, "C16", "=G10/SUM(G5:G10)");
  ok &= run_cell_set_step(engine, "C17", "=SUM(F5:F10)/SUM(C5:C10)-1");
  ok &= run_sample_step_text(engine, "home.numberFormat", R"({"range":"C15","code":"\"$\"#,##0"})");
  ok &= run_sample_step_text(engine, "home.numberFormat", R"({"range":"C16:C17","code":"0.0%"})");
  ok &= run_sample_step_text(engine, "home.bold", R"({"range":"B14:B17","on":true})");
  ok &= run_sample_step_text(engine, "home.borders", R"({"range":"B14:C17","preset":"outside"})");
  ok &= run_sample_step_text(engine, "home.fillColor", R"({"range":"B14:C17","color":"#F2F7FC"})");
  // No author is given, so the note takes the user name from the preferences of the engine running
  // the build.
  ok &= run_sample_step_text(engine, "review.newNote",
                             R"({"cell":"H4","text":"Q4 vs Q1 growth for each region."})");
  ok &= run_sample_step_text(engine, "selection.set", R"({"cell":"B2"})");
  return ok;
}

}  // namespace tabloom::engine
