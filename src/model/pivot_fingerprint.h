// The two fingerprints that tell whether a stored PivotTable report is still
// current: the SHA-256 checksum of its source cells and the compact JSON text
// of its layout settings. Both read their inputs through small interfaces,
// which the worksheet/workbook and the PivotTable record implement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/value.h"

namespace tabloom::core::json {
class Writer;
}  // namespace tabloom::core::json

namespace tabloom::model {

inline constexpr std::uint64_t kMaxPivotSourceCells = 2'000'000;

// One position as the checksum sees it.
struct PivotSourceCell {
  // The value the worksheet reports there: the stored cell's value, else a
  // value spilled into the position, else empty.
  core::Value value;
  // The stored cell's formula text exactly as stored; empty without one.
  // Held here: a formula sharing another's tree prints its text on demand.
  std::string formula;
};

// Cell reading of one sheet.
class PivotSourceSheet {
 public:
  virtual ~PivotSourceSheet() = default;
  virtual PivotSourceCell cell_at(std::uint32_t row, std::uint32_t col) const = 0;
};

// Sheet lookup of a workbook.
class PivotSourceWorkbook {
 public:
  virtual ~PivotSourceWorkbook() = default;
  // The sheet at `index`, or nullptr when there is none.
  virtual const PivotSourceSheet* sheet_at(std::size_t index) const = 0;
};

// 64 lowercase hexadecimal digits of SHA-256 over every cell of the range in
// row-major order, or none when the range holds more than 2,000,000 cells
// (no cell is read then), the sheet does not exist or a cell holds an array.
std::optional<std::string> pivot_source_checksum(const PivotSourceWorkbook& workbook, std::size_t sheet_index,
                                                 const core::RangeRef& range);

// The layout settings of a PivotTable, written in their JSON forms as parts
// of the PivotTable record.
class PivotDefinitionSource {
 public:
  virtual ~PivotDefinitionSource() = default;
  // Five values: rows, columns, values, filters, calculated_fields.
  virtual void write_field_lists(core::json::Writer& w) const = 0;
  // Eight values: layout, values_on_rows, values_position,
  // grand_totals_rows, grand_totals_cols, subtotals, subtotals_top,
  // show_headers.
  virtual void write_layout_settings(core::json::Writer& w) const = 0;
};

// The compact JSON text [[five field lists], [eight settings]]. Name, style,
// anchor and the other fields of the PivotTable do not enter it.
std::string pivot_definition_text(const PivotDefinitionSource& pivot);

}  // namespace tabloom::model
