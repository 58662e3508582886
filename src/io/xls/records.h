// The BIFF8 record stream of an .xls workbook stream: logical records with
// their CONTINUE fragments, a cursor that reads little-endian fields across
// fragment joins, and the three BIFF8 string forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/xls/budget.h"

namespace tabloom::io::xls {

using ByteSpan = std::span<const std::uint8_t>;

inline constexpr std::uint16_t kContinueRecord = 0x003C;
// A record joins at most this many fragments (its own body included).
inline constexpr std::size_t kMaxRecordFragments = 65'536;
// The longest string a record may declare, in characters.
inline constexpr std::uint32_t kMaxStringChars = 1'048'576;

// One logical record: its own body, then the bodies of the CONTINUE records
// that directly followed it. The fragments borrow the stream.
struct BiffRecord {
  std::uint16_t record_type = 0;
  std::vector<ByteSpan> fragments;
};

// Reads the records of a borrowed workbook stream from a start offset.
class BiffRecordStream {
 public:
  BiffRecordStream(ByteSpan bytes, std::uint64_t start) : bytes_(bytes), pos_(start) {}

  // None at the normal end of the stream.
  XlsxResult<std::optional<BiffRecord>> next_record();
  std::uint64_t position() const { return pos_; }

 private:
  XlsxResult<ByteSpan> read_physical_record(std::uint16_t& type);
  std::optional<std::uint16_t> peek_record_type() const;

  ByteSpan bytes_;
  std::uint64_t pos_;
};

// Reads one record's fields in order; a value may straddle a fragment join.
class RecordCursor {
 public:
  explicit RecordCursor(const std::vector<ByteSpan>& fragments) : fragments_(&fragments) {}

  XlsxResult<std::uint8_t> read_u8();
  XlsxResult<std::uint16_t> read_u16();
  XlsxResult<std::uint32_t> read_u32();
  XlsxResult<double> read_f64();
  XlsxResult<void> skip(std::uint64_t n);
  std::uint64_t remaining() const;
  // Everything left, joined; the cursor then stands past the end.
  std::vector<std::uint8_t> rest_bytes();

  // Moves past used-up fragments; true when it moved.
  bool next_fragment();
  // True when the current fragment is used up (or there is none).
  bool at_fragment_end() const;

 private:
  const std::vector<ByteSpan>* fragments_;
  std::size_t index_ = 0;
  std::size_t offset_ = 0;
};

// `count` characters, 8-bit (Latin-1) or 16-bit as `high_byte` says; a
// character that starts a new fragment is preceded by a fresh flags byte.
XlsxResult<std::string> read_string_chars(RecordCursor& cursor, std::uint32_t count, bool high_byte);
// count u8, flags u8, characters.
XlsxResult<std::string> read_short_string(RecordCursor& cursor);
// count u16, flags u8, characters.
XlsxResult<std::string> read_unicode_string(RecordCursor& cursor);
// The same with formatting runs and a phonetic block read past.
XlsxResult<std::string> read_rich_string(RecordCursor& cursor);

// True for the error of a read past the end of a record.
bool is_short_record(const XlsxError& error);
// The warning of records read past and skipped because they were shorter
// than their fields: other programs write such files, and the OOXML reader
// also steps over a damaged element with a warning.
inline constexpr std::string_view kShortRecordWarning =
    "Some .xls records were shorter than their contents and were skipped.";
// The same for records of cells: the cells they held are lost.
inline constexpr std::string_view kShortCellRecordWarning =
    "Some .xls cells were stored in records shorter than their contents and were skipped.";

// Moves a read value into `out`, or passes the read's error on.
template <class T>
XlsxResult<void> read_into(XlsxResult<T> read, T& out) {
  if (!read.ok()) return std::move(read).take_error();
  out = std::move(*read);
  return {};
}

// UTF-16 code units as UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_units_to_utf8(const std::vector<std::uint16_t>& units);

}  // namespace tabloom::io::xls
