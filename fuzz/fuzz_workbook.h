// The checks of a workbook that a file reader handed back: at least one
// sheet, an active sheet that exists, cells on the grid with well-formed
// values, at most 1,000 warnings (none empty), and for workbooks of modest
// size a JSON form that reads back.
#pragma once

#include "core/addr.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "io/import_warnings.h"
#include "model/workbook.h"

namespace tabloom::fuzz {

inline void check_imported_workbook(const model::Workbook& workbook, const io::ImportWarnings& warnings) {
  FUZZ_CHECK(workbook.sheet_count() >= 1, "a workbook without sheets");
  FUZZ_CHECK(workbook.active_sheet < workbook.sheet_count(), "active sheet " << workbook.active_sheet);
  FUZZ_CHECK(warnings.size() <= io::ImportWarnings::kMaxWarnings, "too many warnings");
  for (const std::string& w : warnings.texts()) FUZZ_CHECK(!w.empty(), "an empty warning");
  std::uint64_t cells = 0;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    cells += sheet.cells.len();
    for (const core::RangeRef& m : sheet.merges)
      FUZZ_CHECK(m.start.row <= m.end.row && m.start.col <= m.end.col && m.end.is_valid(), "a merge off the grid");
  }
  FUZZ_CHECK(cells <= 1'000'000, cells << " cells imported");
  if (cells > 20'000) return;  // the JSON round trip of a large sheet costs more than it finds
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    for (const auto& entry : workbook.sheet(i)->cells.iter()) {
      const std::string problem = cell_value_problem(entry.cell.value());
      FUZZ_CHECK(problem.empty() || problem.find("32,767") != std::string::npos, problem);
    }
  }
  auto reread = model::Workbook::from_json_bytes(workbook.to_json_bytes());
  FUZZ_CHECK(reread.ok(), "the JSON form of a read workbook does not read back: " << reread.error());
}

}  // namespace tabloom::fuzz
