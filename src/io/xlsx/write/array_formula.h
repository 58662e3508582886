// Whether a cell formula is stored as a dynamic-array formula: an analysis
// of its syntax tree (can it give more than one cell, does an array reach an
// argument that expects one value, does it use "@"), with the results for
// defined names cached across one save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "model/cell.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

struct ArrayAnalysis {
  bool yields_array = false;
  bool needs_lifting = false;
  bool operator==(const ArrayAnalysis&) const = default;
};

// The per-save cache of the analysis of defined names, keyed by (position
// in the workbook's name list, sheet evaluated from, in array context), and
// of what is known of the shared trees of filled formulas: whether a move
// can change the answer, and the answer when it cannot (each tree held
// while cached, so that no other tree takes its address).
struct ArrayNameCache {
  struct Entry {
    std::uint32_t cost = 0;        // nodes the analysis visited
    std::uint32_t depth_used = 0;  // levels it went down
    ArrayAnalysis result;
  };
  static constexpr std::size_t kMaxEntries = 65536;
  std::map<std::tuple<std::size_t, std::size_t, bool>, Entry> entries;
  struct TreeAnswer {
    model::ExprRef tree;
    bool per_cell = false;  // a move can change the answer: judged per cell
    bool answer = false;    // the answer for every cell, when not per cell
  };
  std::unordered_map<const void*, TreeAnswer> trees;
};

// False for a formula that does not parse.
bool is_dynamic_array_formula(const model::Workbook& workbook, std::size_t sheet_index, std::uint32_t row,
                              std::uint32_t col, const model::SavedFormula& formula, ArrayNameCache& cache);

// Whether an array given at that 0-based argument position makes the
// function give an array by being evaluated once per element.
bool lifts_array_argument(std::string_view name, std::size_t position);

}  // namespace tabloom::io::xlsx
