// The list the grid's filter menu shows for one column of a sheet's
// AutoFilter: the distinct dates and values the other columns' criteria
// leave, each with whether the column's own criterion lets it through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/autofilter.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// Data rows one listing examines, and entries it collects.
inline constexpr std::uint32_t kMaxFilterMenuRows = 1'000'000;
inline constexpr std::size_t kMaxFilterMenuEntries = 10'000;

struct FilterMenuItems {
  std::vector<std::pair<model::DateGroupItem, bool>> dates;
  std::vector<std::pair<std::string, bool>> values;
  bool truncated = false;
};

// Empty when the sheet has no AutoFilter or the column lies outside it.
FilterMenuItems filter_menu_items(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t column);
// The filter a header cell's drop-down lists and filters: the sheet's
// AutoFilter when its header row is `row` and it spans the column; on a
// sheet without one, the first table with a header row and filter buttons
// that starts on `row` and spans the column, over its header and data rows
// with the table's own criteria. None otherwise.
std::optional<model::AutoFilter> drop_down_filter(const model::Sheet& sheet, std::uint32_t column, std::uint32_t row);
// The list of the drop-down of the header cell (header_row, column).
FilterMenuItems filter_menu_items(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t column,
                                  std::uint32_t header_row);
// The same list with each row's value and style looked up in the sheet one
// row at a time; filter_menu_items walks the column's cells once instead.
FilterMenuItems filter_menu_items_row_by_row(const model::Workbook& workbook, std::uint64_t sheet,
                                             std::uint32_t column);

}  // namespace tabloom::engine
