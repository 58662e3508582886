// Reading a worksheet's rows, cells and formulas (shared and array formulas
// expanded as they stream past) and its column records.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/addr.h"
#include "core/date_system.h"
#include "io/xlsx/read_context.h"
#include "model/cell.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

// The master of a shared-formula group and the cell that holds it.
struct SharedFormulaMaster {
  model::FormulaRef formula;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

// What one worksheet read carries from row to row.
struct SheetDataState {
  // Array and spill ranges registered so far, in order.
  std::vector<core::RangeRef> array_ranges;
  std::unordered_map<std::uint32_t, SharedFormulaMaster> shared_masters;
  std::uint64_t array_cells = 0;
  std::uint64_t scan_count = 0;
  // Rows and cells left out: off the grid or with an unreadable position.
  std::uint64_t dropped = 0;
  std::uint64_t rows_seen = 0;
  std::uint32_t next_row = 0;
  bool scan_limit_reached = false;
  bool array_limit_warned = false;
};

// The fields of one `c` element the cell reader uses; views valid for the call.
struct CellFields {
  std::optional<std::string_view> style;  // s
  std::optional<std::string_view> type;   // t
  std::optional<std::string_view> value;  // text of v
  std::optional<std::string_view> value_metadata;  // vm
  bool dynamic = false;                   // a cm attribute
  const XmlElement* inline_string = nullptr;  // is
  const XmlElement* formula = nullptr;        // f
};

// Parses a worksheet part's text, handing each `row` to read_row as soon as
// it is complete; the element tree without its rows, or the parser's error
// after the rows before it were read.
XlsxResult<XmlElement> read_sheet_xml(WorkbookReadContext& context, std::string_view text, model::Sheet& sheet,
                                      SheetDataState& state);
void read_row(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state, const XmlElement& row);
void read_cell(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state, const XmlElement& cell,
               std::uint32_t row, std::uint32_t col);
void read_cell_fields(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state,
                      const CellFields& cell, std::uint32_t row, std::uint32_t col);
std::optional<model::SavedFormula> read_cell_formula(WorkbookReadContext& context, SheetDataState& state,
                                                     const XmlElement& f, std::uint32_t row, std::uint32_t col,
                                                     bool dynamic);
// Whether the range joins the ranges whose cached values are dropped.
bool register_array_range(WorkbookReadContext& context, SheetDataState& state, const core::RangeRef& range);
// Whether a cell's cached value lies inside a registered range (not at its start).
bool in_cached_array_range(WorkbookReadContext& context, SheetDataState& state, std::uint32_t row,
                           std::uint32_t col);
// An ISO 8601 date, date-time or time to a serial; none when any part fails.
std::optional<double> parse_cell_date(std::string_view text, core::DateSystem system);
// The cached number of a cell: none for text that is not a finite number.
std::optional<double> parse_cell_number(std::string_view text);
void read_cols(WorkbookReadContext& context, const XmlElement& cols, model::Sheet& sheet);

}  // namespace tabloom::io::xlsx
