// A large database area read as the table of its stored cells.
#include "calc/internal/database_reads.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "calc/internal/collection_reads.h"

namespace tabloom::calc {

using core::CellError;
using core::Value;

namespace {

// Turns the stored cells of a mostly empty database area into a compact table, plus a layout that
// maps its rows and columns back to the area. Each cell's position is split into a row and a
// column, the two lists are sorted and stripped of duplicates, and the same lists then serve as
// lookup indexes when the values are moved into place. The size check and the charge both come
// before the table is allocated.
std::vector<std::uint64_t> sorted_unique(std::vector<std::uint64_t> xs) {
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  return xs;
}

std::size_t index_in(const std::vector<std::uint64_t>& sorted, std::uint64_t x) {
  return static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), x) - sorted.begin());
}

}  // namespace

std::optional<HeldDatabaseRead> read_held_database(Evaluator& evaluator, const SheetRange& area) {
  std::optional<std::vector<StoredCell>> cells = read_stored_cells(evaluator, area);
  if (!cells) return std::nullopt;
  const std::uint64_t cols = area.range.col_count();
  std::vector<std::uint64_t> rows;
  std::vector<std::uint64_t> columns;
  rows.reserve(cells->size());
  columns.reserve(cells->size());
  for (const StoredCell& c : *cells) {
    // Record n lies n rows below the header.
    if (c.position >= cols) rows.push_back(c.position / cols);
    columns.push_back(c.position % cols);
  }
  functions::HeldDatabaseLayout layout;
  layout.records = sorted_unique(std::move(rows));
  layout.columns = sorted_unique(std::move(columns));
  layout.record_count = area.range.row_count() - 1;
  layout.column_count = cols;
  // With no stored cell at all the table still needs a column to exist.
  if (layout.columns.empty()) layout.columns.push_back(0);
  // One extra column at the end stays blank when some column of the area stores nothing. If 2 of 5
  // columns hold cells, the table is 3 wide; if all 5 do, it is 5 wide.
  const std::uint64_t table_cols = layout.columns.size() + (layout.columns.size() < cols ? 1 : 0);
  const std::uint64_t table_rows = layout.records.size() + 1;
  const std::uint64_t table_cells = table_rows * table_cols;
  if (table_cells > kMaxRangeReadCells || table_cells >= area.range.cell_count()) return std::nullopt;
  HeldDatabaseRead out;
  if (!evaluator.charge_cells(table_cells)) {
    out.table = Value::error(CellError::Calc);
    return out;
  }
  std::vector<Value> table(static_cast<std::size_t>(table_cells));
  for (StoredCell& c : *cells) {
    const std::uint64_t row = c.position / cols;
    // Row 0 is the header, so records move down by one: with records 4 and 9 stored, a cell in
    // area row 9 has index 1 and lands in table row 2. The lookup is exact because the lists were
    // built from these same cells.
    const std::size_t r = row == 0 ? 0 : index_in(layout.records, row) + 1;
    const std::size_t j = index_in(layout.columns, c.position % cols);
    table[r * static_cast<std::size_t>(table_cols) + j] = std::move(c.value);
  }
  std::optional<core::Array> array =
      core::Array::create(static_cast<std::size_t>(table_rows), static_cast<std::size_t>(table_cols), std::move(table));
  if (!array) return std::nullopt;
  out.table = Value::from_array(std::move(*array));
  out.layout = std::move(layout);
  return out;
}

}  // namespace tabloom::calc
