// Record framing, payload readers and the import budget of .xlsb parts.
#include "io/xlsb/records.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "io/read_cancel.h"
#include "package/text_decode.h"

namespace tabloom::io::xlsb {

namespace {

// Splits a part into records and decodes the little-endian fields of their payloads.
// XlsbRecordReader::next_record takes frames one after another from read_frame and hands out those
// outside extension blocks; the caller then wraps each payload in an XlsbCursor, whose reads
// shrink a borrowed span from the front. Payloads are views into the part, so its bytes must
// outlive the reader, the records and the cursors. XlsbBudget holds running totals that the caller
// carries from part to part.
constexpr std::uint16_t kFrtBegin = 35;
// Each end id is its begin id plus one and the four ids are contiguous; next_record relies on
// both, for its range test and for the end id it pushes.
constexpr std::uint16_t kFrtEnd = 36;
constexpr std::uint16_t kAcBegin = 37;
constexpr std::uint16_t kAcEnd = 38;
constexpr std::uint32_t kMaxRuns = 32'767;
constexpr std::string_view kBlocksSkipped =
    "Unsupported XLSB future-record and alternate-content blocks were skipped.";

XlsxError truncated() { return xlsb_error("truncated record or string"); }

}  // namespace

XlsxError xlsb_error(std::string_view message) { return XlsxError::invalid("XLSB: " + std::string(message)); }
XlsxError xlsb_error_fmt(std::string message) { return XlsxError::invalid("XLSB: " + message); }

XlsxResult<std::span<const std::uint8_t>> XlsbCursor::read_bytes(std::size_t n) {
  if (n > rest_.size()) {
    // Dropping the rest makes later nonempty reads fail as well, and cut_ lets a caller tell a
    // short payload from a bad value.
    rest_ = {};
    cut_ = true;
    return truncated();
  }
  const std::span<const std::uint8_t> out = rest_.first(n);
  rest_ = rest_.subspan(n);
  return out;
}

XlsxResult<std::uint8_t> XlsbCursor::read_u8() {
  YXO_XLSX_ASSIGN(const auto b, read_bytes(1));
  return b[0];
}

XlsxResult<std::uint16_t> XlsbCursor::read_u16() {
  YXO_XLSX_ASSIGN(const auto b, read_bytes(2));
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

XlsxResult<std::uint32_t> XlsbCursor::read_u32() {
  YXO_XLSX_ASSIGN(const auto b, read_bytes(4));
  // Each byte is widened to unsigned before its shift; as an int, a byte of 0x80 or more shifted
  // by 24 would reach the sign bit.
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

XlsxResult<double> XlsbCursor::read_f64() {
  YXO_XLSX_ASSIGN(const auto b, read_bytes(8));
  std::uint64_t bits = 0;
  // Runs from the last byte to the first, so b[7] ends in the top eight bits whatever the byte
  // order of the host.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[static_cast<std::size_t>(i)];
  const double value = std::bit_cast<double>(bits);
  if (!std::isfinite(value)) return xlsb_error("nonfinite numeric value");
  return value;
}

XlsxResult<std::optional<std::string>> XlsbCursor::read_wide_string_or_null(std::uint32_t max_units,
                                                                           bool allow_null) {
  YXO_XLSX_ASSIGN(const std::uint32_t count, read_u32());
  // Tested ahead of the limit, which would otherwise report the null marker as an oversized
  // string.
  if (allow_null && count == 0xFFFFFFFFu) return std::optional<std::string>{};
  if (count > max_units) return XlsxError::too_large("XLSB string length exceeds its limit");
  YXO_XLSX_ASSIGN(const auto units, read_bytes(static_cast<std::size_t>(count) * 2));
  std::optional<std::string> text = package::decode_utf16le_strict(units);
  if (!text) return xlsb_error("invalid UTF-16 string");
  return text;
}

XlsxResult<std::string> XlsbCursor::read_wide_string(std::uint32_t max_units) {
  YXO_XLSX_ASSIGN(std::optional<std::string> text, read_wide_string_or_null(max_units, false));
  // With allow_null false a successful read holds a string, so the dereference is valid.
  return std::move(*text);
}

XlsxResult<std::string> XlsbCursor::read_rich_string() {
  YXO_XLSX_ASSIGN(const std::uint8_t flags, read_u8());
  YXO_XLSX_ASSIGN(std::string text, read_wide_string(kMaxCellTextUnits));
  if (flags & 1) {
    YXO_XLSX_ASSIGN(const std::uint32_t runs, read_u32());
    if (runs > kMaxRuns) return xlsb_error("too many rich-text runs");
    YXO_XLSX_TRY(read_bytes(static_cast<std::size_t>(runs) * 4));
  }
  // Emptying the rest without setting cut_ keeps the unread readings from counting as trailing
  // bytes or as a cut record.
  if (flags & 2) rest_ = {};
  return text;
}

void xlsb_expect_consumed(const XlsbCursor& cursor, ImportWarnings& warnings) {
  if (!cursor.empty()) warnings.push_str(kTrailingBytesWarning);
}

XlsxResult<XlsbRecord> XlsbRecordReader::read_frame() {
  // Works on a copy of the position; rest_ moves on only after the whole frame is known to fit.
  XlsbCursor header(rest_);
  YXO_XLSX_ASSIGN(const std::uint8_t b1, header.read_u8());
  std::uint16_t id = b1;
  if (b1 & 0x80) {
    YXO_XLSX_ASSIGN(const std::uint8_t b2, header.read_u8());
    // Seven bits come from each byte, low ones first: 0x9F 0x01 gives 31 + 128 = 159.
    id = static_cast<std::uint16_t>((b1 & 0x7F) | ((b2 & 0x7F) << 7));
    // An id under 0x80 fits in one byte, so the longer form is refused.
    if (id < 0x80) return xlsb_error("invalid two-byte record type");
  }
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i) {
    YXO_XLSX_ASSIGN(const std::uint8_t b, header.read_u8());
    // Also seven bits a byte, at most four bytes: 0x82 0x01 gives 2 + 128 = 130.
    size |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  const std::size_t used = rest_.size() - header.remaining();
  if (size > header.remaining()) return truncated();
  XlsbRecord record{id, rest_.subspan(used, size)};
  rest_ = rest_.subspan(used + size);
  return record;
}

XlsxResult<std::optional<XlsbRecord>> XlsbRecordReader::next_record(ImportWarnings& warnings) {
  for (;;) {
    if (rest_.empty()) {
      if (!open_blocks_.empty()) return xlsb_error("unterminated extension block");
      return std::optional<XlsbRecord>{};
    }
    // A read given up on request ends between records.
    if (read_cancelled()) return XlsxError::invalid(std::string(kReadCancelledMessage));
    // Counts skipped records too, so the contents of extension blocks are held to the same limit.
    if (++records_ > kMaxRecordsPerPart) return XlsxError::too_large("XLSB part contains too many records");
    YXO_XLSX_ASSIGN(const XlsbRecord record, read_frame());
    if (record.id < kFrtBegin || record.id > kAcEnd) {
      if (open_blocks_.empty()) return std::optional<XlsbRecord>{record};
      continue;
    }
    if (record.id == kFrtEnd || record.id == kAcEnd) {
      std::optional<std::uint16_t> expected;
      if (!open_blocks_.empty()) {
        expected = open_blocks_.back();
        open_blocks_.pop_back();
      }
      // With no block open, expected is empty and equals no id, so a stray end is refused here as
      // well.
      if (expected != record.id || !record.payload.empty()) return xlsb_error("mismatched extension block end");
      continue;
    }
    XlsbCursor cursor(record.payload);
    if (record.id == kFrtBegin) {
      YXO_XLSX_TRY(cursor.read_bytes(4));
    } else {
      YXO_XLSX_ASSIGN(const std::uint16_t versions, cursor.read_u16());
      if (versions == 0) return xlsb_error("empty alternate-content version list");
      YXO_XLSX_TRY(cursor.read_bytes(static_cast<std::size_t>(versions) * 4));
    }
    xlsb_expect_consumed(cursor, warnings);
    if (open_blocks_.size() >= kMaxOpenBlocks) return xlsb_error("extension blocks nested too deeply");
    // Stores the end id that must come next: 35 pushes 36, 37 pushes 38. Blocks therefore have to
    // close in reverse order.
    open_blocks_.push_back(static_cast<std::uint16_t>(record.id + 1));
    warnings.push_str(kBlocksSkipped);
  }
}

XlsxResult<void> XlsbRecordReader::expect_part_begin(std::uint16_t begin_id, ImportWarnings& warnings) {
  YXO_XLSX_ASSIGN(const std::optional<XlsbRecord> record, next_record(warnings));
  if (!record || record->id != begin_id || !record->payload.empty()) return xlsb_error("missing part begin record");
  return {};
}

XlsxResult<void> XlsbRecordReader::expect_part_end(std::span<const std::uint8_t> end_payload,
                                                   ImportWarnings& warnings) {
  // The caller has already taken the end record, so its payload is passed in and the next read
  // must find none; whole extension blocks after it are still skipped.
  if (!end_payload.empty()) return xlsb_error("records after part end");
  YXO_XLSX_ASSIGN(const std::optional<XlsbRecord> record, next_record(warnings));
  if (record) return xlsb_error("records after part end");
  return {};
}

XlsxResult<void> XlsbBudget::count_cell() {
  if (++cells > kMaxImportedCells) return XlsxError::too_large("XLSB exceeds 1 million imported cells");
  return {};
}

XlsxResult<void> XlsbBudget::charge_text(std::uint64_t bytes) {
  // Saturates instead of wrapping, so a huge charge cannot bring the total back under the limit.
  text_bytes = bytes > UINT64_MAX - text_bytes ? UINT64_MAX : text_bytes + bytes;
  if (text_bytes > kMaxDecodedTextBytes) return XlsxError::too_large("XLSB decoded text exceeds 64 MiB");
  return {};
}

}  // namespace tabloom::io::xlsb
