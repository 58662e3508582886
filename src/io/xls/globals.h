// The workbook-globals substream of an .xls workbook stream: sheet
// directory, fonts, cell formats, number formats, palette, shared strings,
// date system, defined names and the link tables of formulas.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/import_warnings.h"
#include "io/xls/formats.h"
#include "io/xls/formula_decoder.h"
#include "io/xls/records.h"

namespace tabloom::io::xls {

// The bytes of one parsed formula and the extra data behind it.
struct ParsedFormulaBytes {
  std::vector<std::uint8_t> rgce;
  std::vector<std::uint8_t> extra;
};

// One BOUNDSHEET record.
struct XlsSheetEntry {
  std::string name;
  std::uint32_t offset = 0;
  std::uint8_t visibility = 0;  // 0 visible, 1 hidden, 2 very hidden
  std::uint8_t sheet_type = 0;  // 0 worksheet or dialog, 1 XLM macro, 2 chart, 6 VBA module
};

// One NAME record.
struct XlsName {
  std::string name;
  bool builtin = false;
  std::uint8_t builtin_code = 255;
  bool hidden = false;
  bool macro = false;
  std::uint16_t sheet_index = 0;  // 0 workbook level, n the n-th BOUNDSHEET entry
  ParsedFormulaBytes formula;
};

struct XlsGlobals {
  std::vector<XlsSheetEntry> sheets;
  std::vector<std::optional<XlsFont>> fonts;
  std::vector<XlsXf> xfs;
  std::map<std::uint16_t, std::string> number_formats;
  std::vector<core::Value> shared_strings;  // text values, shared by every cell that shows one
  std::optional<Palette> palette;
  bool date1904 = false;
  bool precision_as_displayed = false;
  FormulaLinks links;
  std::vector<XlsName> names;
};

inline constexpr std::uint16_t kBofRecord = 0x0809;
inline constexpr std::uint16_t kEofRecord = 0x000A;

// The next record of a substream, counted against the budget; none at the
// end of the stream.
XlsxResult<std::optional<BiffRecord>> next_counted_record(BiffRecordStream& records, ImportBudget& budget);

XlsxResult<XlsGlobals> read_xls_globals(ByteSpan stream, ImportBudget& budget, ImportWarnings& warnings);
// (version, substream type) of a BOF record.
XlsxResult<std::pair<std::uint16_t, std::uint16_t>> read_substream_bof(const BiffRecord& record);
XlsxResult<XlsName> read_name_record(RecordCursor& cursor);
// With `cut_short`, a string cut off by the end of the record ends the
// table there and sets the flag instead of failing.
XlsxResult<std::vector<core::Value>> read_sst(RecordCursor& cursor, ImportBudget& budget, bool* cut_short = nullptr);

// The sentence that refuses a BIFF5 workbook.
inline constexpr std::string_view kBiff5Refusal =
    "BIFF5 (5.0/95) workbooks are not supported; save the file as .xlsx in the program that made it and try again.";

}  // namespace tabloom::io::xls
