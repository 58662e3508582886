// Lookups the slicer helpers and the slicer commands share: where a
// slicer's table is and which sheet column its table column is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tabloom::model {
struct Workbook;
struct Table;
struct AutoFilter;
}  // namespace tabloom::model

namespace tabloom::engine {

struct TableLocation {
  std::uint64_t sheet = 0;
  std::size_t table = 0;
};

// The table named exactly so on the sheet, else the workbook's first table
// of that name (ASCII case ignored).
std::optional<TableLocation> find_slicer_table(const model::Workbook& workbook, std::uint64_t sheet,
                                               std::string_view table);
const model::Table* table_at(const model::Workbook& workbook, const TableLocation& location);

struct SlicerColumn {
  TableLocation table;
  std::uint32_t column = 0;  // the sheet column
};
// The slicer's table and the sheet column of its table column (ASCII case
// ignored); none when either is missing.
std::optional<SlicerColumn> locate_slicer_column(const model::Workbook& workbook, std::uint64_t sheet,
                                                 std::string_view table, std::string_view column);

// Drops the filter's criteria on the sheet column (counted from the
// filter's first column; a column left of the range counts as its first).
void remove_column_criteria(model::AutoFilter& filter, std::uint32_t column);

}  // namespace tabloom::engine
