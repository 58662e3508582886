// One sheet of a workbook as a self-contained HTML page: its used range as
// one table, with each cell's displayed text, a few inline style
// declarations, text direction and merged cells as spans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/result.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::io {

// The page's shape limits: rows of the used range, and its cells.
inline constexpr std::uint64_t kHtmlPageMaxRows = 100'001;
inline constexpr std::uint64_t kHtmlPageMaxCells = 4'000'000;

// The page of sheet `sheet` within `limit` bytes and `merge_row_limit` rows
// of merges. A sheet index past the end gives an empty text. Fails with the
// too-tall, too-many-cells, merged-cells or output-size message; nothing
// else is partial.
core::Result<std::string> export_html_sheet(const model::Workbook& workbook, std::uint64_t sheet, std::size_t limit,
                                            std::uint64_t merge_row_limit);
// The active sheet's page (the codec table's entry).
core::Result<std::string> export_html(const model::Workbook& workbook, std::size_t limit,
                                      std::size_t merge_row_limit);

}  // namespace tabloom::io
