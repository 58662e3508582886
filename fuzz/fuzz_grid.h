// A small grid of cell texts cut from a fuzz input (0x01 between cells,
// 0x02 between rows) and the one-sheet workbook that holds it, for the
// clipboard round trips.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/value.h"
#include "fuzz_util.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::fuzz {

using TextRows = std::vector<std::vector<std::string>>;

// At most 8 rows of at most 8 cells; rows may differ in length.
inline TextRows cut_grid(std::string_view input) {
  TextRows rows;
  for (std::string_view row : split_parts(input, '\x02', 8)) {
    rows.emplace_back();
    for (std::string_view cell : split_parts(row, '\x01', 8)) rows.back().emplace_back(cell);
  }
  return rows;
}

inline std::size_t grid_width(const TextRows& rows) {
  std::size_t width = 1;
  for (const auto& row : rows) width = std::max(width, row.size());
  return width;
}

// Texts as Text values from A1; empty texts leave the cell empty.
inline model::Workbook grid_workbook(const TextRows& rows) {
  model::Workbook wb;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c].empty()) continue;
      wb.sheet_mut(0)->set_cell(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c),
                                model::Cell::from_value(core::Value::text(rows[r][c])));
    }
  }
  return wb;
}

inline core::RangeRef grid_range(const TextRows& rows) {
  return core::RangeRef::make(0, 0, static_cast<std::uint32_t>(rows.size() - 1),
                              static_cast<std::uint32_t>(grid_width(rows) - 1));
}

// The text at (r, c), empty beyond a short row.
inline std::string_view grid_text(const TextRows& rows, std::size_t r, std::size_t c) {
  return c < rows[r].size() ? std::string_view(rows[r][c]) : std::string_view();
}

}  // namespace tabloom::fuzz
