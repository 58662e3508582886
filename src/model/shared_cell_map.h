// Maps keyed by cell position in row-major order: the plain map CellMap for
// working tables, and SharedCellMap, whose entries are one block shared
// between copies of a sheet and copied only when one of them is written.
#pragma once

#include <map>

#include "core/addr.h"
#include "model/shared_map.h"

namespace tabloom::model {

// Row-major order of cell positions, for maps keyed by cell.
struct CellOrder {
  bool operator()(const core::CellRef& a, const core::CellRef& b) const {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  }
};

template <class T>
using CellMap = std::map<core::CellRef, T, CellOrder>;

// The cell-keyed records of a sheet (notes and comments, links, in-cell
// pictures), shared between copies of the sheet: a sheet with 100,000
// notes is not copied again by each later edit of one cell.
template <class T>
using SharedCellMap = SharedMap<core::CellRef, T, CellOrder>;

}  // namespace tabloom::model
