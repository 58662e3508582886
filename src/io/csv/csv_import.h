// Importing comma-, semicolon-, tab- or otherwise delimited text as a
// one-sheet workbook: the text's encoding, the delimiter's detection, the
// split into records and fields, and the cells they become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/codecs.h"

namespace tabloom::io {

// The largest input imported: the largest delimited text the program
// writes, so that its own files always read back.
inline constexpr std::size_t kMaxCsvImportBytes = 536'870'912;

// The warnings of an import that had to leave something out.
inline constexpr std::string_view kCsvRowsDroppedWarning =
    "only the first 1,048,576 rows were imported; the rest of the file does not fit on a sheet";
inline constexpr std::string_view kCsvColumnsDroppedWarning =
    "fields after column 16,384 (XFD) were not imported; a sheet has no more columns";
inline constexpr std::string_view kCsvTextCutWarning =
    "texts longer than 32,767 characters were cut to fit in a cell";
// The warning of UTF-16 text whose last character lacks its second byte.
inline constexpr std::string_view kCsvOddUtf16Warning =
    "the file is UTF-16 text with an odd number of bytes; its last byte, half a character, was dropped";

// The warning of text without a byte-order mark that is not UTF-8.
inline constexpr std::string_view kCsvWindows1252Warning =
    "the file does not mark its encoding and is not UTF-8, so it was read as Windows-1252";

// The bytes as UTF-8: by a byte-order mark (UTF-8, UTF-16 little- or
// big-endian; the mark dropped, invalid sequences as U+FFFD), else as UTF-8
// when the bytes are valid UTF-8 or hold at least as many valid multi-byte
// sequences as invalid ones (those become U+FFFD), else as Windows-1252.
std::string decode_csv_text(std::string_view bytes);

// Comma, semicolon or tab: the one found outside quotes on every non-blank
// line of the first 20 (within the first 65,536 characters) with the highest
// (least per line, total) counts; the comma when none is on every line.
char32_t detect_csv_delimiter(std::string_view text, char32_t quote);

// Called once per record, in order; false stops the parse.
using CsvRecordHandler = std::function<bool(const std::vector<std::string>& record)>;

// Splits UTF-8 text into records of fields. A field that begins with the
// quote is quoted up to a lone quote (a doubled quote inside stands for one);
// CR LF, LF, CR and CR CR LF each end a record; an empty line is a record of
// one empty field; a final line break adds no record. A record keeps at
// most `max_fields` fields: the rest are read without being held, and
// `fields_dropped` (when given) is set when any of them held something.
// True when the text ends inside a quoted field: the last field then holds
// everything after its opening quote.
bool parse_csv_records(std::string_view text, char32_t delimiter, char32_t quote, const CsvRecordHandler& handler,
                       std::size_t max_fields = SIZE_MAX, bool* fields_dropped = nullptr);

// The workbook the text makes: one sheet "Sheet1" holding every non-empty
// field as a cell (typed as a user's entry when `parse_values`, else text;
// never a formula), `csv_delimiter` the delimiter used. What did not fit on
// the sheet is listed among the warnings and the losses; a quoted field
// left open at the end of the text, and a UTF-16 text cut in the middle of
// a character, among the warnings. Fails when the input
// is larger than kMaxCsvImportBytes, holds a NUL byte without being UTF-16
// (binary data, not text), or the delimiter equals the quote.
core::Result<ImportedWorkbook> import_csv(std::string_view bytes, const CsvImportOptions& options);
// As import_csv with another size bound (tests).
core::Result<ImportedWorkbook> import_csv_within(std::string_view bytes, const CsvImportOptions& options,
                                                 std::size_t max_bytes);

}  // namespace tabloom::io
