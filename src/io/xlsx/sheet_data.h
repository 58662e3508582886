// Reading a worksheet's rows, cells and formulas (shared and array formulas
// expanded as they stream past) and its column records.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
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

// An array formula's range as the file gave it: a legacy array formula's,
// whose covered cells are computed again on open, or a dynamic array's
// spill, whose covered cells keep their cached values as the spill.
struct ArrayRange {
  core::RangeRef range;
  bool dynamic = false;
};

// What one worksheet read carries from row to row.
struct SheetDataState {
  // Array and spill ranges registered so far, in order.
  std::vector<ArrayRange> array_ranges;
  // The spill of the dynamic array formula just read, for its cell's reader.
  std::optional<core::RangeRef> spill;
  std::unordered_map<std::uint32_t, SharedFormulaMaster> shared_masters;
  // One shared tree per relative form among the sheet's own formulas.
  model::FormulaSharer sharer;
  std::uint64_t array_cells = 0;
  std::uint64_t scan_count = 0;
  // Rows and cells left out: off the grid or with an unreadable position.
  std::uint64_t dropped = 0;
  std::uint64_t rows_seen = 0;
  std::uint32_t next_row = 0;
  bool scan_limit_reached = false;
  bool array_limit_warned = false;
  // A row's cells are stored together when the row ends: one look-up in the
  // cell store a row instead of one a cell. Off, each cell is stored as it
  // is read (the same cells; tests compare the two).
  bool store_rows_whole = true;
  bool collecting_row = false;
  std::uint32_t collected_row = 0;
  std::vector<std::pair<std::uint32_t, model::Cell>> row_cells;  // (column, cell) in reading order
};

// Starts collecting the cells of a row; store_row_cells stores them. Cells
// read outside these are stored at once.
void begin_row_cells(SheetDataState& state);
void store_row_cells(model::Sheet& sheet, SheetDataState& state);

// The fields of one `f` element the formula reader uses; views valid for the call.
struct FormulaFields {
  std::string_view text;  // the element's own text, untrimmed
  std::optional<std::string_view> type;  // t
  std::optional<std::string_view> shared_index;  // si
  std::optional<std::string_view> ref;
  // Keeps the first attribute of each name, as XmlElement::attr finds it.
  void take(std::string_view name, std::string_view value);
};

// The fields of one `c` element the cell reader uses; views valid for the call.
struct CellFields {
  std::optional<std::string_view> style;  // s
  std::optional<std::string_view> type;   // t
  std::optional<std::string_view> value;  // text of v
  std::optional<std::string_view> value_metadata;  // vm
  // The texts of an `is` element's `t` children and of its runs' `t`
  // children, joined, escapes not yet decoded.
  std::optional<std::string_view> inline_text;
  bool dynamic = false;                   // a cm attribute
  const FormulaFields* formula = nullptr;     // f
  // The number `value` reads as, when the reader of the row already read it:
  // read_decimal_prefix of a cell without a type, or the index of one to
  // nine digits of a cell of type "s" (a shared string).
  std::optional<double> number;
};

// The attributes of one `row` element the row reader uses; views valid for the call.
struct RowFields {
  std::optional<std::string_view> index;  // r
  std::optional<std::string_view> height;  // ht
  std::optional<std::string_view> custom_height;
  std::optional<std::string_view> hidden;
  std::optional<std::string_view> outline_level;
  std::optional<std::string_view> collapsed;
  std::optional<std::string_view> custom_format;
  std::optional<std::string_view> style;  // s
  // Keeps the first attribute of each name, as XmlElement::attr finds it.
  void take(std::string_view name, std::string_view value);
};

// Parses a worksheet part's text, reading each `row` straight from the pull
// reader as it streams past; the element tree of everything else, or the
// parser's error after the rows before it were read.
XlsxResult<XmlElement> read_sheet_xml(WorkbookReadContext& context, std::string_view text, model::Sheet& sheet,
                                      SheetDataState& state);
// The same read from a stream of the part's bytes, held a window of about
// `window_bytes` at a time, never whole.
XlsxResult<XmlElement> read_sheet_stream(WorkbookReadContext& context, package::XmlByteSource& source,
                                         model::Sheet& sheet, SheetDataState& state,
                                         std::size_t window_bytes = 256 * 1024);
// The same read through the element tree: each `row` is built as an element
// and handed to read_row. Gives what read_sheet_xml gives.
XlsxResult<XmlElement> read_sheet_xml_elements(WorkbookReadContext& context, std::string_view text,
                                               model::Sheet& sheet, SheetDataState& state);
void read_row(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state, const XmlElement& row);
// Counts the row and stores its record; the row's index, or none when the
// row is dropped (with its cells).
std::optional<std::uint32_t> read_row_fields(WorkbookReadContext& context, model::Sheet& sheet,
                                             SheetDataState& state, const RowFields& row);
// Where a cell of the row goes: its `r` attribute, else the column after the
// previous cell's; none (counted as dropped) when unreadable or off the grid.
// Moves `next_col` past the cell.
std::optional<core::CellRef> cell_position(SheetDataState& state, std::uint32_t row, std::uint32_t& next_col,
                                           std::optional<std::string_view> reference);
void read_cell(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state, const XmlElement& cell,
               std::uint32_t row, std::uint32_t col);
void read_cell_fields(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state,
                      const CellFields& cell, std::uint32_t row, std::uint32_t col);
std::optional<model::SavedFormula> read_cell_formula(WorkbookReadContext& context, SheetDataState& state,
                                                     const FormulaFields& f, std::uint32_t row, std::uint32_t col,
                                                     bool dynamic);
// Whether the range joins the registered array ranges, within the limits.
bool register_array_range(WorkbookReadContext& context, SheetDataState& state, const core::RangeRef& range,
                          bool dynamic);
// The registered range a cell's cached value lies inside (not at its start).
const ArrayRange* covering_array_range(WorkbookReadContext& context, SheetDataState& state, std::uint32_t row,
                                       std::uint32_t col);
// An ISO 8601 date, date-time or time to a serial; none when any part fails.
std::optional<double> parse_cell_date(std::string_view text, core::DateSystem system);
// The cached number of a cell: none for text that is not a finite number.
std::optional<double> parse_cell_number(std::string_view text);
// A decimal ("-"? digits ("." digits)?, at most 19 digits) at the start of
// `text`, read as parse_cell_number reads that decimal alone: its length,
// its value in `value`. 0 when the text does not start with one, or for the
// few whose reading needs the general reader.
std::size_t read_decimal_prefix(std::string_view text, double& value);
// A cell reference written as programs write them ("B7", no "$", capitals):
// what CellRef::parse_a1 gives, found without its general reading; none for
// any other text.
std::optional<core::CellRef> plain_cell_reference(std::string_view text);
void read_cols(WorkbookReadContext& context, const XmlElement& cols, model::Sheet& sheet);

}  // namespace tabloom::io::xlsx
