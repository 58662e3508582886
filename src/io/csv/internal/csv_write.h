// Writing one sheet as delimited text (CSV or tab-separated): the cell
// texts, quoting, line ends and the output limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::io {

// The text a cell is written as: a finite number under the General format as
// the shortest decimal that reads back as the same number, in plain notation
// (no exponent; negative zero as "0"); anything else as its display text,
// formulas giving their values.
std::string csv_cell_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                          std::uint32_t col);

// The sheet's used range, hidden rows and columns included, as UTF-8 without
// a byte-order mark: the delimiter (0: the comma) between the cells of a row,
// every row ended by CR LF, a field holding the delimiter, a quote, CR or LF
// quoted with its quotes doubled. An empty sheet gives no bytes. A sheet
// that would pass `limit` bytes is refused before writing when its size
// alone shows it, else as soon as a row passes it. A sheet index past the
// end gives no bytes.
core::Result<std::string> write_delimited_text(const model::Workbook& workbook, std::uint64_t sheet,
                                               std::uint8_t delimiter, std::size_t limit);
// The same text handed to `sink` in chunks as it is made, never held whole;
// what was handed over before a refusal stays with the sink.
core::Status write_delimited_text_to(const model::Workbook& workbook, std::uint64_t sheet, std::uint8_t delimiter,
                                     std::size_t limit, core::json::Sink& sink);

}  // namespace tabloom::io
