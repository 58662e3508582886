// GraphFiller: records every formula cell of a workbook in a dependency
// graph, in row-major order, joining formulas filled down a column into runs
// and skipping the precedent walk for a run's further cells of the same tree.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "calc/dep_graph.h"
#include "calc/flat_table.h"
#include "core/addr.h"

namespace tabloom::model {
struct Workbook;
class SavedFormula;
}  // namespace tabloom::model

namespace tabloom::calc {

// Fill a graph that holds none of the cells given; each cell once, row by
// row (CellStore::for_each_formula order) within each sheet.
class GraphFiller {
 public:
  GraphFiller(DependencyGraph& graph, const model::Workbook& workbook) : graph_(graph), workbook_(workbook) {}

  // Records the formula cell; false (nothing recorded) when its formula does
  // not parse.
  bool add(std::uint64_t sheet, core::CellRef pos, const model::SavedFormula& formula);

 private:
  // The last cell recorded in one column.
  struct Tail {
    const void* body = nullptr;  // its formula's shared tree
    std::uint32_t row = 0;
    std::int32_t row_offset = 0;
    std::int32_t col_offset = 0;
    // Cells of this tree, at consecutive rows and offsets, ending here, all
    // in one run.
    std::uint32_t streak = 0;
    std::uint32_t run_hint = detail::kNoValue;
    bool moves_with_row = false;
  };

  DependencyGraph& graph_;
  const model::Workbook& workbook_;
  std::unordered_map<std::pair<std::uint64_t, std::uint32_t>, Tail, detail::SheetColumnHash> tails_;
  FormulaPrecedents record_;
};

}  // namespace tabloom::calc
