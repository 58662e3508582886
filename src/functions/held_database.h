// Where the cells of a database read as its stored cells lie in the area
// it was read from: the database functions take a large area this way.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tabloom::functions {

// A database area too large to hold cell by cell is handed over as a table
// of its header row and the records that store a cell, in the columns that
// store one, followed by one blank column when some column stores none.
// Every record and column missing from the table is blank.
struct HeldDatabaseLayout {
  // records[r - 1]: the record number (1 = first) of table row r, ascending.
  std::vector<std::uint64_t> records;
  // columns[j]: the area column (0 = first) of table column j, ascending.
  std::vector<std::uint64_t> columns;
  std::uint64_t record_count = 0;
  std::uint64_t column_count = 0;

  // The table column of an area column: its own, or the blank column.
  std::optional<std::uint64_t> table_column(std::uint64_t area_column) const;
};

}  // namespace tabloom::functions
