// The grades sample: eight students with four scores each, their average
// and letter grade in a table, a data bar on the averages and a highlight
// on the top grade.
#include <string>

#include "engine/samples/internal/samples.h"

namespace tabloom::engine {

// Students fill rows 2 to 9 with scores in B to E; F and G stay empty for the formulas.
bool build_grades_sample(Engine& engine) {
  bool ok = run_sample_step_text(engine, "range.setValues", R"({"range":"A1","values":[
      ["Student","Essay","Midterm","Project","Final","Average","Grade"],
      ["Amelia Hartwell",92,88,95,91],
      ["Bruno Castellane",78,82,74,80],
      ["Chiara Lindqvist",85,91,89,94],
      ["Dmitri Okonkwo",67,72,80,70],
      ["Esme Takahara",98,95,97,99],
      ["Felix Marchetti",74,69,71,77],
      ["Greta Vandermeer",88,84,90,86],
      ["Hugo Ashcombe",59,64,70,62]]})");
  // IFS takes the first true test, so the limits must run downwards, with TRUE catching averages
  // below 60. Amelia's scores average 91.5 and give A; Hugo's average 63.75 and give D.
  for (int row = 2; row <= 9; ++row) {
    const std::string r = std::to_string(row);
    const std::string f = "F" + r;
    ok &= run_cell_set_step(engine, f, "=AVERAGE(B" + r + ":E" + r + ")");
    ok &= run_cell_set_step(
        engine, "G" + r,
        "=IFS(" + f + ">=90,\"A\"," + f + ">=80,\"B\"," + f + ">=70,\"C\"," + f + ">=60,\"D\",TRUE,\"F\")");
  }
  // Only the display is rounded: Felix's 72.75 shows as 72.8, while the letter is chosen from the
  // full average.
  ok &= run_sample_step_text(engine, "home.numberFormat", R"({"range":"F2:F9","code":"0.0"})");
  ok &= run_sample_step_text(engine, "insert.table",
                             R"({"range":"A1:G9","style":"TableStyleLight9","name":"Grades"})");
  ok &= run_sample_step_text(engine, "home.columnWidth", R"({"cols":"A:A","width":120})");
  // The rule compares the letter the formula returns, so the highlight follows the scores. Two
  // students reach it here, with averages of 91.5 and 97.25; Chiara's 89.75 stays a B.
  ok &= run_sample_step_text(
      engine, "home.conditionalFormat",
      R"({"range":"G2:G9","rule":{"type":"cellIs","operator":"equal","value":"A","preset":"greenFillDarkGreenText"}})");
  ok &= run_sample_step_text(engine, "home.conditionalFormat",
                             R"({"range":"F2:F9","rule":{"type":"dataBar","color":"#63BE7B"}})");
  return ok;
}

}  // namespace tabloom::engine
