// The binary record stream of .xlsb parts: record framing with the skipping
// of future-record and alternate-content blocks, the readers of record
// payloads, and the cell and text budget of one import.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/import_warnings.h"
#include "package/xlsx_error.h"

namespace tabloom::io::xlsb {

using package::XlsxError;
using package::XlsxResult;

inline constexpr std::uint64_t kMaxRecordsPerPart = 5'000'000;
inline constexpr std::size_t kMaxOpenBlocks = 64;
inline constexpr std::uint64_t kMaxImportedCells = 1'000'000;
inline constexpr std::uint64_t kMaxDecodedTextBytes = 67'108'864;
inline constexpr std::uint32_t kMaxCellTextUnits = 32'767;

// Invalid "XLSB: {message}".
XlsxError xlsb_error(std::string_view message);
// The same for a message built at run time (a name, a part path).
XlsxError xlsb_error_fmt(std::string message);

struct XlsbRecord {
  std::uint16_t id = 0;
  std::span<const std::uint8_t> payload;  // borrowed from the part
};

// The unread rest of one record payload; each read takes bytes from the front.
class XlsbCursor {
 public:
  explicit XlsbCursor(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  bool empty() const { return rest_.empty(); }
  // A read asked for more bytes than the payload had left.
  bool was_cut() const { return cut_; }
  std::size_t remaining() const { return rest_.size(); }
  XlsxResult<std::span<const std::uint8_t>> read_bytes(std::size_t n);
  XlsxResult<std::uint8_t> read_u8();
  XlsxResult<std::uint16_t> read_u16();
  XlsxResult<std::uint32_t> read_u32();
  // Non-finite values are refused.
  XlsxResult<double> read_f64();
  // A u32 count of UTF-16 units, then the units; more than `max_units` is
  // TooLarge. Null (none) for 0xFFFFFFFF only when `allow_null`.
  XlsxResult<std::optional<std::string>> read_wide_string_or_null(std::uint32_t max_units, bool allow_null);
  XlsxResult<std::string> read_wide_string(std::uint32_t max_units);
  // The text of a rich string. Its formatting runs are read past; what
  // follows the text of a string with phonetic readings is left unread,
  // since writers lay those readings out in more than one way.
  XlsxResult<std::string> read_rich_string();

 private:
  std::span<const std::uint8_t> rest_;
  bool cut_ = false;
};

// What the data-only import leaves out, told when a file holds it.
inline constexpr std::string_view kFormulasAsValuesWarning =
    "XLSB formulas were kept as values (their saved results); they will not recalculate.";
inline constexpr std::string_view kFormattingWarning = "Cell formatting in XLSB files is not imported yet.";
inline constexpr std::string_view kSheetPartsWarning =
    "Charts, pictures, comments and other parts of XLSB sheets are not imported yet.";
inline constexpr std::string_view kNamesWarning = "Defined names in XLSB files are not imported yet.";
inline constexpr std::string_view kMacrosWarning = "Macros in XLSB files are not imported.";

inline constexpr std::string_view kCutCellsWarning =
    "Some XLSB cell records were shorter than their contents and were skipped.";

// A record whose payload holds more than its fields (newer writers append
// fields) is read for the fields it has; the rest is passed over with a
// warning rather than refusing the file.
void xlsb_expect_consumed(const XlsbCursor& cursor, ImportWarnings& warnings);
inline constexpr std::string_view kTrailingBytesWarning =
    "Some XLSB records held more bytes than their fields; the extra bytes were ignored.";

// Records of one part, extension blocks skipped.
class XlsbRecordReader {
 public:
  explicit XlsbRecordReader(std::span<const std::uint8_t> part) : rest_(part) {}

  // The next record outside every extension block; none at the end of the part.
  XlsxResult<std::optional<XlsbRecord>> next_record(ImportWarnings& warnings);
  // The next record must be `begin_id` with an empty payload.
  XlsxResult<void> expect_part_begin(std::uint16_t begin_id, ImportWarnings& warnings);
  // Called at the part's end record: its payload is empty and nothing follows.
  XlsxResult<void> expect_part_end(std::span<const std::uint8_t> end_payload, ImportWarnings& warnings);

  std::uint64_t records() const { return records_; }

 private:
  XlsxResult<XlsbRecord> read_frame();

  std::span<const std::uint8_t> rest_;
  std::uint64_t records_ = 0;
  std::vector<std::uint16_t> open_blocks_;
};

// What one import has brought in so far, shared by all its parts.
struct XlsbBudget {
  std::uint64_t cells = 0;
  std::uint64_t text_bytes = 0;

  XlsxResult<void> count_cell();
  XlsxResult<void> charge_text(std::uint64_t bytes);
};

}  // namespace tabloom::io::xlsb

