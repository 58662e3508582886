// The budget sample: a one-month household budget with budgeted and actual
// amounts per category, differences, shares used, totals, two conditional
// formats, a bar chart and frozen header rows.
#include <string>

#include "engine/samples/internal/samples.h"

namespace tabloom::engine {

bool build_budget_sample(Engine& engine) {
  bool ok = run_sample_step_text(engine, "range.setValues",
                                 R"({"range":"B2","values":[["Monthly Budget \u2014 October 2026"]]})");
  ok &= run_sample_step_text(engine, "home.cellStyle", R"({"range":"B2","name":"Title"})");
  // The header lands on row 4 and the ten categories on rows 5 to 14, which the formulas and
  // formats below count on. Category rows stop at column D because E and F are filled by formulas.
  ok &= run_sample_step_text(engine, "range.setValues", R"({"range":"B4","values":[
      ["Category","Budget","Actual","Difference","% Used"],
      ["Rent",1850,1850],
      ["Groceries",620,684.35],
      ["Utilities",240,212.8],
      ["Transport",180,203.5],
      ["Internet & phone",95,95],
      ["Insurance",210,210],
      ["Dining out",200,265.9],
      ["Entertainment",120,88.25],
      ["Savings",600,600],
      ["Art supplies",150,172.4]]})");
  // For Groceries on row 6 this gives 620 - 684.35 = -64.35 and 684.35 / 620, shown as 110%.
  for (int row = 5; row <= 14; ++row) {
    const std::string r = std::to_string(row);
    ok &= run_cell_set_step(engine, "E" + r, "=C" + r + "-D" + r);
    ok &= run_cell_set_step(engine, "F" + r, "=D" + r + "/C" + r);
  }
  ok &= run_sample_step_text(engine, "range.setValues", R"({"range":"B15","values":[["Total"]]})");
  for (const char* col : {"C", "D", "E"}) {
    const std::string c(col);
    ok &= run_cell_set_step(engine, c + "15", "=SUM(" + c + "5:" + c + "14)");
  }
  // The share is taken from the totals, 4382.20 / 4265 or about 103%, because adding up the rows'
  // shares would mean nothing.
  ok &= run_cell_set_step(engine, "F15", "=D15/C15");
  ok &= run_sample_step_text(engine, "home.cellStyle", R"({"range":"B4:F4","name":"Heading 3"})");
  ok &= run_sample_step_text(engine, "home.cellStyle", R"({"range":"B15:F15","name":"Total"})");
  ok &= run_sample_step_text(engine, "home.numberFormat", R"({"range":"C5:E15","format":"Accounting"})");
  ok &= run_sample_step_text(engine, "home.numberFormat", R"({"range":"F5:F15","code":"0%"})");
  // A negative difference means overspending, so Groceries is marked red. The range stops at row
  // 14 to leave the total out.
  ok &= run_sample_step_text(
      engine, "home.conditionalFormat",
      R"({"range":"E5:E14","rule":{"type":"cellIs","operator":"less","value":0,"preset":"lightRedFillDarkRedText"}})");
  ok &= run_sample_step_text(
      engine, "home.conditionalFormat",
      R"({"range":"F5:F14","rule":{"type":"colorScale","colors":["#63BE7B","#FFEB84","#F8696B"]}})");
  ok &= run_sample_step_text(engine, "home.columnWidth", R"({"cols":"B:B","width":130})");
  ok &= run_sample_step_text(engine, "home.columnWidth", R"({"cols":"C:E","width":90})");
  // insert.chart is given no range below, so this selection has to come directly before it. It
  // leaves out the differences, the shares and the total row.
  ok &= run_sample_step_text(engine, "selection.set", R"({"range":"B4:D14"})");
  ok &=
      run_sample_step_text(engine, "insert.chart",
                           R"({"type":"bar","title":"Budget vs Actual","at":"H3","width":440,"height":300})");
  // Freezing at A5 keeps rows 1 to 4 in view, headers included.
  ok &= run_sample_step_text(engine, "view.freezePanes", R"({"cell":"A5"})");
  ok &= run_sample_step_text(engine, "selection.set", R"({"cell":"B2"})");
  return ok;
}

}  // namespace tabloom::engine
