#pragma once

#include <string_view>

#include "core/json.h"

namespace tabloom::gui::test {

// The workbook the dialog sweeps open every dialog on: figures, a defined
// name, a rule, a chart (its answer returned, for Select Data) and something
// copied, so that Paste Special has what to paste and opens. `run(command,
// params)` runs one engine command in the program under test.
template <class Run>
core::json::JsonValue dialogs_workbook(Run&& run) {
  run("range.setValues", R"({"range":"A1:B4","values":[["Item","Amount"],["Rent",900],["Food",300],["Rent",50]]})");
  run("formulas.defineName", R"({"name":"Amounts","refersTo":"=Sheet1!$B$2:$B$4"})");
  run("home.conditionalFormat",
      R"({"range":"B2:B4","rule":{"type":"cellIs","operator":"greater","value":"100","preset":"redText"}})");
  run("selection.set", R"({"range":"A1:B4"})");
  core::json::JsonValue chart = run("insert.chart", R"({"type":"column"})");
  run("edit.copy", R"({"range":"A1:B4"})");
  run("selection.set", R"({"range":"A5"})");
  return chart;
}

}  // namespace tabloom::gui::test
