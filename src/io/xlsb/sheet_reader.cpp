// The .xlsb shared-string part and worksheet parts: texts, cell values and
// merged ranges.
#include <bit>
#include <cmath>

#include "core/addr.h"
#include "io/xlsb/xlsb_reader.h"
#include "package/biff/biff_helpers.h"

namespace tabloom::io::xlsb {

namespace {

// Turns the shared-string part into a vector of text values and a worksheet part into a
// model::Sheet. The strings have to be read first, because a cell with id 7 holds just an index
// into that vector. read_xlsb_worksheet loops over the records and keeps its place in SheetState,
// which the order checks for rows, cells and merges use, while decode_xlsb_cell_value turns one
// payload into a value. Both parts charge the same XlsbBudget. Broken structure ends the read with
// an error; a cell cut short or an invalid merged range is dropped with a warning.
constexpr std::uint16_t kBeginSst = 159;
constexpr std::uint16_t kSstItem = 19;
constexpr std::uint16_t kEndSst = 160;
constexpr std::uint16_t kRowHdr = 0;
constexpr std::uint16_t kBeginSheet = 129;
constexpr std::uint16_t kEndSheet = 130;
constexpr std::uint16_t kBeginSheetData = 145;
constexpr std::uint16_t kEndSheetData = 146;
constexpr std::uint16_t kMergeCell = 176;
constexpr std::uint16_t kCellRString = 62;
constexpr std::uint32_t kMaxUniqueStrings = 1'000'000;
constexpr std::uint32_t kMaxSpans = 16;
constexpr std::size_t kMaxMerges = 100'000;
constexpr std::uint32_t kMaxFormulaTokens = 16'384;

// Ids 8 to 11 carry a formula after the value; 1 to 7 and 62 do not.
bool is_cell_record(std::uint16_t id) { return (id >= 1 && id <= 11) || id == kCellRString; }

XlsxResult<bool> read_xlsb_bool(XlsbCursor& cursor) {
  YXO_XLSX_ASSIGN(const std::uint8_t b, cursor.read_u8());
  if (b > 1) return xlsb_error("invalid boolean value");
  return b == 1;
}

XlsxResult<core::CellError> xlsb_cell_error(XlsbCursor& cursor) {
  YXO_XLSX_ASSIGN(const std::uint8_t code, cursor.read_u8());
  const std::optional<core::CellError> error = package::biff_cell_error(code);
  if (!error) return xlsb_error("unknown cell error code");
  return *error;
}

// Steps over two bytes, a token length with its tokens, and a second length with its bytes. The
// second length needs no cap of its own, since read_bytes refuses more than the payload holds.
XlsxResult<void> skip_xlsb_cell_formula(XlsbCursor& cursor) {
  YXO_XLSX_TRY(cursor.read_u16());
  YXO_XLSX_ASSIGN(const std::uint32_t tokens, cursor.read_u32());
  if (tokens < 1 || tokens > kMaxFormulaTokens) return xlsb_error("invalid formula token length");
  YXO_XLSX_TRY(cursor.read_bytes(tokens));
  YXO_XLSX_ASSIGN(const std::uint32_t extra, cursor.read_u32());
  YXO_XLSX_TRY(cursor.read_bytes(extra));
  return {};
}

XlsxResult<core::Value> charged_text(std::string text, XlsbBudget& budget) {
  // Charged by the bytes of the decoded string, not by its UTF-16 units.
  YXO_XLSX_TRY(budget.charge_text(text.size()));
  return core::Value::text_from_string(std::move(text));
}

// The worksheet's reading position.
struct SheetState {
  bool in_data = false;
  bool data_seen = false;
  // Signed and 64 bits wide, so -1 sorts below row 0 and any u32 index still fits.
  std::int64_t row = -1;       // none before the first row header
  std::int64_t last_col = -1;  // none after a row header
};

XlsxResult<void> read_row_header(XlsbCursor& cursor, SheetState& state, ImportWarnings& warnings) {
  if (!state.in_data) return xlsb_error("row outside worksheet data");
  YXO_XLSX_ASSIGN(const std::uint32_t row, cursor.read_u32());
  // Rows must rise strictly: 4 then 9 is fine, 4 then 4 is refused.
  if (row >= core::kMaxRows || row <= state.row) return xlsb_error("row is out of bounds or unordered");
  YXO_XLSX_TRY(cursor.read_bytes(9));
  YXO_XLSX_ASSIGN(const std::uint32_t spans, cursor.read_u32());
  if (spans > kMaxSpans) return xlsb_error("too many row spans");
  YXO_XLSX_TRY(cursor.read_bytes(static_cast<std::size_t>(spans) * 8));
  xlsb_expect_consumed(cursor, warnings);
  state.row = row;
  // Lets the new row start again at column 0.
  state.last_col = -1;
  return {};
}

XlsxResult<void> read_merge(XlsbCursor& cursor, model::Sheet& sheet, ImportWarnings& warnings) {
  YXO_XLSX_ASSIGN(const std::uint32_t first_row, cursor.read_u32());
  YXO_XLSX_ASSIGN(const std::uint32_t last_row, cursor.read_u32());
  YXO_XLSX_ASSIGN(const std::uint32_t first_col, cursor.read_u32());
  YXO_XLSX_ASSIGN(const std::uint32_t last_col, cursor.read_u32());
  xlsb_expect_consumed(cursor, warnings);
  // Both corners are inclusive. Only the last row and column are held against the sheet's size,
  // since the first ones cannot exceed them.
  if (last_row < first_row || last_col < first_col || last_row >= core::kMaxRows || last_col >= core::kMaxCols) {
    warnings.push_str("Invalid XLSB merged ranges were skipped.");
    return {};
  }
  if (sheet.merges.size() >= kMaxMerges) return XlsxError::too_large("XLSB exceeds 100000 merges");
  sheet.merges.push_back(core::RangeRef{{first_row, first_col}, {last_row, last_col}});
  return {};
}

}  // namespace

// Bit 0 asks for division by 100 and bit 1 marks an integer in the upper 30 bits; without bit 1
// those bits are the top of a double. For 49383 both bits are set: 49383 >> 2 is 12345, and the
// result is 123.45.
XlsxResult<double> decode_xlsb_rk(std::uint32_t rk) {
  double number = 0;
  if (rk & 2) {
    // The shift is done on a signed value to keep the sign: 0xFFFFFFFE is -2, which becomes -1.
    number = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // The two flag bits are masked out and the low half of the double is zero: 0x3FF00000 gives
    // 1.0, and 0x3FF00001 gives 0.01 after the division.
    number = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
  }
  if (rk & 1) number /= 100;
  if (!std::isfinite(number)) return xlsb_error("nonfinite RK number");
  return number;
}

// Expects the cursor just past the column and style fields. Plain and formula cells of one type
// share a branch; the branches that break go on to the formula step at the end, the others return
// at once.
XlsxResult<core::Value> decode_xlsb_cell_value(std::uint16_t id, XlsbCursor& cursor,
                                               const std::vector<core::Value>& shared_strings, XlsbBudget& budget) {
  core::Value value;
  switch (id) {
    case 1:
      return value;
    case 2: {
      YXO_XLSX_ASSIGN(const std::uint32_t rk, cursor.read_u32());
      YXO_XLSX_ASSIGN(const double number, decode_xlsb_rk(rk));
      return core::Value::number(number);
    }
    case 3:
    case 11: {
      YXO_XLSX_ASSIGN(const core::CellError error, xlsb_cell_error(cursor));
      value = core::Value::error(error);
      break;
    }
    case 4:
    case 10: {
      YXO_XLSX_ASSIGN(const bool b, read_xlsb_bool(cursor));
      value = core::Value::boolean(b);
      break;
    }
    case 5:
    case 9: {
      YXO_XLSX_ASSIGN(const double number, cursor.read_f64());
      value = core::Value::number(number);
      break;
    }
    case 6:
    case 8: {
      YXO_XLSX_ASSIGN(std::string text, cursor.read_wide_string(kMaxCellTextUnits));
      YXO_XLSX_ASSIGN(value, charged_text(std::move(text), budget));
      break;
    }
    case 7: {
      YXO_XLSX_ASSIGN(const std::uint32_t index, cursor.read_u32());
      if (index >= shared_strings.size()) return xlsb_error("shared-string index is out of bounds");
      // Its text was charged once when the table was read, so repeated use adds nothing to the
      // text budget.
      return shared_strings[index];
    }
    case kCellRString: {
      YXO_XLSX_ASSIGN(std::string text, cursor.read_rich_string());
      return charged_text(std::move(text), budget);
    }
    default:
      return value;
  }
  // The formula is checked though its content is unused, so a record cut inside it fails even when
  // its value was read whole.
  if (id >= 8 && id <= 11) YXO_XLSX_TRY(skip_xlsb_cell_formula(cursor));
  return value;
}

XlsxResult<std::vector<core::Value>> read_xlsb_shared_strings(std::span<const std::uint8_t> part,
                                                              XlsbBudget& budget, ImportWarnings& warnings) {
  XlsbRecordReader reader(part);
  YXO_XLSX_ASSIGN(const std::optional<XlsbRecord> first, reader.next_record(warnings));
  if (!first || first->id != kBeginSst) return xlsb_error("missing shared-string begin record");
  XlsbCursor begin(first->payload);
  YXO_XLSX_ASSIGN(const std::uint32_t total, begin.read_u32());
  YXO_XLSX_ASSIGN(const std::uint32_t unique, begin.read_u32());
  xlsb_expect_consumed(begin, warnings);
  // The declared count is used for checks alone and reserves no memory; the vector grows with the
  // items really present.
  if (unique > kMaxUniqueStrings) return XlsxError::too_large("invalid or oversized shared-string count");
  // Some writers leave the total of references low; the texts themselves
  // are what the cells need.
  if (total < unique) {
    // The same words stand in the list in xlsb_reader_notes, so a change to one has to be made in
    // both.
    warnings.push_str(
        "The XLSB shared-string table counted fewer uses than it has strings; its strings were read anyway.");
  }
  std::vector<core::Value> texts;
  for (;;) {
    YXO_XLSX_ASSIGN(const std::optional<XlsbRecord> record, reader.next_record(warnings));
    if (!record) return xlsb_error("missing shared-string end record");
    if (record->id == kSstItem) {
      // An item's position is the index that cells refer to. Surplus items are stopped here, and a
      // shortfall is caught at the end record.
      if (texts.size() >= unique) return xlsb_error("too many shared-string items");
      XlsbCursor cursor(record->payload);
      YXO_XLSX_ASSIGN(std::string text, cursor.read_rich_string());
      xlsb_expect_consumed(cursor, warnings);
      YXO_XLSX_ASSIGN(core::Value value, charged_text(std::move(text), budget));
      texts.push_back(std::move(value));
    } else if (record->id == kEndSst) {
      YXO_XLSX_TRY(reader.expect_part_end(record->payload, warnings));
      if (texts.size() != unique) return xlsb_error("shared-string count does not match records");
      return texts;
    } else {
      return xlsb_error("unexpected shared-string record");
    }
  }
}

XlsxResult<model::Sheet> read_xlsb_worksheet(std::span<const std::uint8_t> part, std::string_view name,
                                             const std::vector<core::Value>& shared_strings, XlsbBudget& budget,
                                             ImportWarnings& warnings) {
  XlsbRecordReader reader(part);
  YXO_XLSX_TRY(reader.expect_part_begin(kBeginSheet, warnings));
  model::Sheet sheet = model::Sheet::new_named(name);
  SheetState state;
  // Records with an id that has no branch below are passed over without a warning; only the end
  // record or an error leaves the loop.
  for (;;) {
    YXO_XLSX_ASSIGN(const std::optional<XlsbRecord> record, reader.next_record(warnings));
    if (!record) return xlsb_error("missing worksheet end record");
    XlsbCursor cursor(record->payload);
    const std::uint16_t id = record->id;
    if (id == kBeginSheetData) {
      // data_seen stays set after the block closes, so a second block is refused even when it does
      // not overlap the first.
      if (state.data_seen) return xlsb_error("duplicate worksheet data");
      state.data_seen = state.in_data = true;
      xlsb_expect_consumed(cursor, warnings);
    } else if (id == kEndSheetData) {
      if (!state.in_data) return xlsb_error("unexpected worksheet data end");
      state.in_data = false;
      xlsb_expect_consumed(cursor, warnings);
    } else if (id == kRowHdr) {
      YXO_XLSX_TRY(read_row_header(cursor, state, warnings));
    } else if (is_cell_record(id)) {
      if (!state.in_data) return xlsb_error("cell outside worksheet data");
      if (state.row < 0) return xlsb_error("cell before row header");
      // Held as a result instead of being returned on failure, so that a cut payload can be told
      // from other errors.
      XlsxResult<std::uint32_t> read_col = cursor.read_u32();
      if (!read_col.ok() && cursor.was_cut()) {
        warnings.push_str(kCutCellsWarning);
        continue;
      }
      YXO_XLSX_ASSIGN(const std::uint32_t col, std::move(read_col));
      if (col >= core::kMaxCols || col <= state.last_col)
        return xlsb_error("column is out of bounds or unordered");
      // Set before the value is decoded, so a cell that is then skipped still holds its place and
      // the next one must lie to its right.
      state.last_col = col;
      // A record cut short loses its cell; the rest of the sheet is read.
      XlsxResult<std::uint32_t> style = cursor.read_u32();
      // A failed style read is carried on as the decode error, which lets one test below handle a
      // cut in either place.
      XlsxResult<core::Value> decoded = style.ok() ? decode_xlsb_cell_value(id, cursor, shared_strings, budget)
                                                   : XlsxResult<core::Value>(style.error());
      if (!decoded.ok() && cursor.was_cut()) {
        warnings.push_str(kCutCellsWarning);
        continue;
      }
      // Errors that are not cuts, such as an unknown error code, an index out of bounds or a spent
      // text budget, end the whole read here.
      YXO_XLSX_ASSIGN(core::Value value, std::move(decoded));
      xlsb_expect_consumed(cursor, warnings);
      if (id >= 8 && id <= 11) warnings.push_str(kFormulasAsValuesWarning);
      // The style index of the cell; the first format is the plain one.
      if (style.value() != 0) warnings.push_str(kFormattingWarning);
      // Empty cells are neither stored nor counted, though their style has already had its say in
      // the warnings.
      if (!value.is_empty()) {
        YXO_XLSX_TRY(budget.count_cell());
        sheet.cells.insert(static_cast<std::uint32_t>(state.row), col, model::Cell::from_value(std::move(value)));
      }
    } else if (id == kMergeCell) {
      // Merges may come before or after the data block, but not within it.
      if (state.in_data) return xlsb_error("merge inside worksheet data");
      YXO_XLSX_TRY(read_merge(cursor, sheet, warnings));
    } else if (id == kEndSheet) {
      // The data block must have been opened and closed, even if it holds no rows.
      if (state.in_data || !state.data_seen) return xlsb_error("incomplete worksheet data");
      YXO_XLSX_TRY(reader.expect_part_end(record->payload, warnings));
      return sheet;
    }
  }
}

}  // namespace tabloom::io::xlsb
