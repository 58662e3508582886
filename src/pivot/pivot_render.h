// PivotTable rendering: the whole report of a PivotTable laid out as a grid
// of cells with their kinds, number formats and indents (page filters,
// headers, item, subtotal and grand-total rows in the compact, outline and
// tabular forms), the rows and columns a PivotChart follows, and the
// PivotReport kept with the workbook. Reads the workbook only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/value.h"
#include "model/pivot_report.h"

namespace tabloom::model {
struct Workbook;
struct PivotTable;
}  // namespace tabloom::model

namespace tabloom::pivot {

// A grid may hold at most this many cells and rows.
inline constexpr std::uint64_t kMaxPivotGridCells = 2'000'000;
inline constexpr std::uint64_t kMaxPivotGridRows = 1'048'576;

enum class PivotCellKind : std::uint8_t {
  Empty = 0,
  Header = 1,
  RowLabel = 2,
  ColumnLabel = 3,
  Value = 4,
  Subtotal = 5,
  GrandTotal = 6,
  PageFilter = 7,
  Placeholder = 8,
};

enum class PivotRowKind : std::uint8_t {
  PageFilter,
  Spacer,
  Header,
  Item,
  Subtotal,
  GrandTotal,
  Placeholder
};

struct PivotRowInfo {
  PivotRowKind kind = PivotRowKind::Spacer;
  bool outer = false;  // Item rows of outer-level (group) entries
};

struct PivotCell {
  core::Value value;
  // 0: no number format; else 1 + an index into RenderedPivot::number_formats.
  std::uint32_t format = 0;
  PivotCellKind kind = PivotCellKind::Empty;
  std::uint8_t indent = 0;
};

struct PivotChartSeriesColumn {
  std::uint32_t column = 0;
  std::string header;
};

struct RenderedPivot {
  std::vector<std::vector<PivotCell>> grid;  // each row `width` cells
  std::vector<PivotRowInfo> row_kinds;
  std::vector<std::uint32_t> chart_rows;
  std::vector<PivotChartSeriesColumn> chart_series;
  std::shared_ptr<const model::PivotReport> report;  // none past a report limit
  std::optional<std::uint32_t> category_column;
  std::uint32_t rows_above = 0;
  std::uint32_t width = 0;
  // The distinct number-format codes the cells name.
  std::vector<std::string> number_formats;

  std::size_t row_count() const { return grid.size(); }
  // The cell's number-format code, none when it has none.
  std::optional<std::string_view> number_format(const PivotCell& cell) const;
  // The value of a grid cell, Empty outside the grid.
  core::Value grid_value(std::size_t row, std::size_t column) const;
};

// Lays the PivotTable out; `sheet_index` is the sheet that holds it (the
// default sheet of its source). The message of the first limit or source
// problem met on failure.
core::Result<RenderedPivot> render_pivot(const model::Workbook& workbook, const model::PivotTable& pivot,
                                         std::size_t sheet_index);

}  // namespace tabloom::pivot
