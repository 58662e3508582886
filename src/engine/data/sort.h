// Sorting the rows or columns of a block: the keys, the order of two lines,
// the permutation of the lines and the move of cells, row records, in-cell
// pictures and floating objects that carries it out on a working copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
struct Cell;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

// Most keys one sort takes.
inline constexpr std::size_t kMaxSortKeys = 64;
// Most cells a sorted body may hold.
inline constexpr std::uint64_t kMaxSortCells = 20'000'000;

struct SortKey {
  std::string by = "values";  // "cellColor" and "fontColor" sort by colour
  std::optional<std::vector<std::string>> custom_list;
  std::uint32_t index = 0;  // sheet column (rows sort) or sheet row (columns sort)
  bool descending = false;
};

enum class SortOrientation : std::uint8_t { Rows, Columns };

struct SortRequest {
  std::uint64_t sheet = 0;
  core::RangeRef target;
  bool header = false;
  std::vector<SortKey> keys;
  SortOrientation orientation = SortOrientation::Rows;
  bool match_case = false;
};

// The target without its first line when the header flag is set and the
// target has at least two lines.
core::RangeRef sort_body(const core::RangeRef& target, bool header, SortOrientation orientation);

// Position i holds the line (from the body's first line) that ends up at i;
// a stable order.
std::vector<std::uint32_t> sort_permutation(const model::Workbook& workbook, const model::Sheet& sheet,
                                            const core::RangeRef& body, const std::vector<SortKey>& keys,
                                            SortOrientation orientation, bool match_case);

// The cell as stored at `to` after moving from `from`: relative references
// of its formula follow it (one pushed off the sheet becomes #REF!), so the
// formula reads the same neighbours; a formula that does not parse stays.
model::Cell cell_moved_to(model::Cell cell, core::CellRef from, core::CellRef to);

// Runs the sort as one edit; {"sorted": body} also when nothing moved.
CommandResult<core::json::JsonValue> run_sort(Engine& engine, const SortRequest& request);

}  // namespace tabloom::engine
