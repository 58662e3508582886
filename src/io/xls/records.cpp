// BIFF8 records, the record cursor and the string readers.
#include "io/xls/records.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/unicode.h"

namespace tabloom::io::xls {

namespace {

// Splits a workbook stream into records and decodes their fields and strings. BiffRecordStream
// joins a record with the CONTINUE records behind it as a list of borrowed spans, and RecordCursor
// walks that list, so the stream bytes and the record must outlive the cursor. Wider reads are
// built from smaller ones down to read_u8, which steps over fragment joins. Strings need more
// care, because a join between two characters adds a flags byte. The constant is the text of the
// error for reading past the end, which is_short_record looks for.
constexpr std::string_view kShortRecord = "record is shorter than its contents";

}  // namespace

// Compares the whole message, prefix included, so a change to the wording or to the prefix that
// read errors carry would turn skippable records into errors that end the sheet's import.
bool is_short_record(const XlsxError& error) {
  return error.kind == package::XlsxErrorKind::Invalid && error.text == "XLS: " + std::string(kShortRecord);
}

XlsxResult<ByteSpan> BiffRecordStream::read_physical_record(std::uint16_t& type) {
  const std::uint64_t size = bytes_.size();
  // Callers make sure that pos_ is not past the end; otherwise this unsigned subtraction would
  // wrap round and let the read through.
  if (size - pos_ < 4) return xls_error_str("truncated record header");
  type = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  const std::uint64_t body = static_cast<std::uint64_t>(bytes_[pos_ + 2] | (bytes_[pos_ + 3] << 8));
  if (size - pos_ - 4 < body) return xls_error_str("truncated record");
  const ByteSpan out = bytes_.subspan(static_cast<std::size_t>(pos_ + 4), static_cast<std::size_t>(body));
  // The position moves only after both checks. Header bytes 09 08 10 00 give type 0x0809 and 16
  // body bytes, so it moves by 20.
  pos_ += 4 + body;
  return out;
}

std::optional<std::uint16_t> BiffRecordStream::peek_record_type() const {
  if (pos_ >= bytes_.size() || bytes_.size() - pos_ < 2) return std::nullopt;
  return static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
}

XlsxResult<std::optional<BiffRecord>> BiffRecordStream::next_record() {
  if (pos_ >= bytes_.size()) return std::optional<BiffRecord>{};
  BiffRecord record;
  auto body = read_physical_record(record.record_type);
  if (!body.ok()) return std::move(body).take_error();
  record.fragments.push_back(*body);
  // At the fragment limit the joining stops, and a further CONTINUE comes back as a record of its
  // own from the next call.
  while (record.fragments.size() < kMaxRecordFragments && peek_record_type() == kContinueRecord) {
    std::uint16_t ignored = 0;
    auto more = read_physical_record(ignored);
    if (!more.ok()) return std::move(more).take_error();
    record.fragments.push_back(*more);
  }
  return std::optional<BiffRecord>(std::move(record));
}

bool RecordCursor::at_fragment_end() const {
  return index_ >= fragments_->size() || offset_ >= (*fragments_)[index_].size();
}

bool RecordCursor::next_fragment() {
  bool moved = false;
  // The loop passes empty fragments too. It never leaves the last fragment, so at the end of the
  // record it returns false and at_fragment_end stays true.
  while (index_ < fragments_->size() && offset_ >= (*fragments_)[index_].size() &&
         index_ + 1 < fragments_->size()) {
    ++index_;
    offset_ = 0;
    moved = true;
  }
  return moved;
}

XlsxResult<std::uint8_t> RecordCursor::read_u8() {
  next_fragment();
  if (index_ >= fragments_->size() || offset_ >= (*fragments_)[index_].size()) return xls_error_str(kShortRecord);
  return (*fragments_)[index_][offset_++];
}

XlsxResult<std::uint16_t> RecordCursor::read_u16() {
  // The common case: both bytes in the current fragment.
  if (index_ < fragments_->size() && offset_ + 2 <= (*fragments_)[index_].size()) {
    const ByteSpan f = (*fragments_)[index_];
    const auto v = static_cast<std::uint16_t>(f[offset_] | (f[offset_ + 1] << 8));
    offset_ += 2;
    return v;
  }
  // The bytes lie on both sides of a join, or are missing; read_u8 handles either case.
  auto lo = read_u8();
  if (!lo.ok()) return std::move(lo).take_error();
  auto hi = read_u8();
  if (!hi.ok()) return std::move(hi).take_error();
  return static_cast<std::uint16_t>(*lo | (*hi << 8));
}

XlsxResult<std::uint32_t> RecordCursor::read_u32() {
  auto lo = read_u16();
  if (!lo.ok()) return std::move(lo).take_error();
  auto hi = read_u16();
  if (!hi.ok()) return std::move(hi).take_error();
  return static_cast<std::uint32_t>(*lo) | (static_cast<std::uint32_t>(*hi) << 16);
}

XlsxResult<double> RecordCursor::read_f64() {
  auto lo = read_u32();
  if (!lo.ok()) return std::move(lo).take_error();
  auto hi = read_u32();
  if (!hi.ok()) return std::move(hi).take_error();
  return std::bit_cast<double>(static_cast<std::uint64_t>(*lo) | (static_cast<std::uint64_t>(*hi) << 32));
}

XlsxResult<void> RecordCursor::skip(std::uint64_t n) {
  while (n > 0) {
    next_fragment();
    if (index_ >= fragments_->size() || offset_ >= (*fragments_)[index_].size()) return xls_error_str(kShortRecord);
    // Takes what the current fragment still has: skipping 10 bytes with 4 left here takes 4, then
    // 6 from the next.
    const std::uint64_t here = std::min<std::uint64_t>(n, (*fragments_)[index_].size() - offset_);
    offset_ += static_cast<std::size_t>(here);
    n -= here;
  }
  return {};
}

std::uint64_t RecordCursor::remaining() const {
  if (index_ >= fragments_->size()) return 0;
  const std::size_t len = (*fragments_)[index_].size();
  std::uint64_t total = offset_ < len ? len - offset_ : 0;
  for (std::size_t i = index_ + 1; i < fragments_->size(); ++i) total += (*fragments_)[i].size();
  return total;
}

std::vector<std::uint8_t> RecordCursor::rest_bytes() {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(remaining()));
  for (std::size_t i = index_; i < fragments_->size(); ++i) {
    const ByteSpan f = (*fragments_)[i];
    const std::size_t from = i == index_ ? std::min(offset_, f.size()) : 0;
    out.insert(out.end(), f.begin() + static_cast<std::ptrdiff_t>(from), f.end());
  }
  // Standing past the last fragment makes later reads fail as short and remaining return 0.
  index_ = fragments_->size();
  offset_ = 0;
  return out;
}

std::string utf16_units_to_utf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      core::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      core::append_utf8(out, 0xFFFD);
    } else if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else {
      core::append_utf8(out, u);
    }
  }
  return out;
}

XlsxResult<std::string> read_string_chars(RecordCursor& cursor, std::uint32_t count, bool high_byte) {
  if (count > kMaxStringChars) return xls_error_str("string too long");
  std::vector<std::uint16_t> units;
  // The reservation is capped by the bytes left, so a large count in a short record doesn't
  // allocate memory for characters that aren't there.
  units.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, cursor.remaining())));
  for (std::uint32_t i = 0; i < count; ++i) {
    // Only a join exactly between two characters, or before the first, brings a new flags byte, so
    // one string can change between 8-bit and 16-bit characters. At the end of the last fragment
    // next_fragment returns false and the read below reports the short record.
    if (cursor.at_fragment_end() && cursor.next_fragment()) {
      auto flags = cursor.read_u8();
      if (!flags.ok()) return std::move(flags).take_error();
      high_byte = (*flags & 0x01) != 0;
    }
    if (high_byte) {
      auto unit = cursor.read_u16();
      if (!unit.ok()) return std::move(unit).take_error();
      units.push_back(*unit);
    } else {
      auto unit = cursor.read_u8();
      if (!unit.ok()) return std::move(unit).take_error();
      units.push_back(*unit);
    }
  }
  return utf16_units_to_utf8(units);
}

namespace {

// A count of 8 or 16 bits, a flags byte (bit 0: 16-bit characters), then
// the characters.
XlsxResult<std::string> read_counted_string(RecordCursor& cursor, bool count16) {
  std::uint32_t count = 0;
  if (count16) {
    auto n = cursor.read_u16();
    if (!n.ok()) return std::move(n).take_error();
    count = *n;
  } else {
    auto n = cursor.read_u8();
    if (!n.ok()) return std::move(n).take_error();
    count = *n;
  }
  auto flags = cursor.read_u8();
  if (!flags.ok()) return std::move(flags).take_error();
  return read_string_chars(cursor, count, (*flags & 0x01) != 0);
}

}  // namespace

XlsxResult<std::string> read_short_string(RecordCursor& cursor) { return read_counted_string(cursor, false); }

XlsxResult<std::string> read_unicode_string(RecordCursor& cursor) { return read_counted_string(cursor, true); }

XlsxResult<std::string> read_rich_string(RecordCursor& cursor) {
  auto count = cursor.read_u16();
  if (!count.ok()) return std::move(count).take_error();
  auto flags = cursor.read_u8();
  if (!flags.ok()) return std::move(flags).take_error();
  std::uint64_t runs = 0;
  std::uint64_t extension = 0;
  // Both sizes come before the characters, while the data they measure comes after.
  if (*flags & 0x08) {
    auto n = cursor.read_u16();
    if (!n.ok()) return std::move(n).take_error();
    runs = *n;
  }
  if (*flags & 0x04) {
    auto n = cursor.read_u32();
    if (!n.ok()) return std::move(n).take_error();
    extension = *n;
  }
  auto text = read_string_chars(cursor, *count, (*flags & 0x01) != 0);
  if (!text.ok()) return text;
  const std::uint64_t tail = 4 * runs + extension;  // cannot overflow: 4 * 65,535 + 2^32
  // 3 runs and a 20-byte extension leave 4 * 3 + 20 = 32 bytes to pass. Checking first gives an
  // error that is_short_record doesn't match.
  if (tail > cursor.remaining()) return xls_error_str("string formatting runs past the end of the record");
  auto skipped = cursor.skip(tail);
  if (!skipped.ok()) return std::move(skipped).take_error();
  return text;
}

}  // namespace tabloom::io::xls
