// GraphFiller: records every formula cell of a workbook in a dependency
// graph, in row-major order, joining formulas filled down a column or
// across a row into runs and skipping the precedent walk for a run's further
// cells of the same tree.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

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
  // DependencyGraph::join_with_right for a recorded cell whose right
  // neighbour was recorded earlier, unless one of the two is to join a run
  // down its column instead, as a filling of the whole workbook would decide.
  bool join_right(const CellKey& key);
  // Whether the cell last added went into a run down its column.
  bool last_went_down() const { return left_.streak == 0; }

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

  // The last cell recorded, for runs across its row: its streak counts the
  // cells of this tree at consecutive columns and offsets, ending here, all
  // in one run across the row (0 when this one is in a run down).
  struct Left : Tail {
    std::uint64_t sheet = 0;
    std::uint32_t col = 0;
    bool below_follows = false;
  };

  // Whether the cell below holds the formula's tree one row on, so that the
  // two are to share a run down the column rather than runs across.
  bool below_follows(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                     const model::SavedFormula& formula) const;
  // The same for the recorded cell left of (row, col).
  bool left_below_follows(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const;

  // The tail of a column of the sheet: those of the sheet cells come from
  // now are held by column, those of sheets left behind aside.
  Tail& tail_of(std::uint64_t sheet, std::uint32_t col);

  DependencyGraph& graph_;
  const model::Workbook& workbook_;
  std::uint64_t tails_sheet_ = 0;
  bool tails_held_ = false;
  std::vector<Tail> tails_;
  std::unordered_map<std::uint64_t, std::vector<Tail>> other_tails_;
  Left left_;
  FormulaPrecedents record_;
};

}  // namespace tabloom::calc
