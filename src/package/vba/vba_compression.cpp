// The VBA compressed-container decoder: chunks of literals and copy tokens,
// each chunk at most 4,096 bytes of output, the whole within the caller's limit.
#include "package/vba/vba_compression.h"

#include <bit>
#include <limits>
#include <string>

#include "package/vba/internal/hex_id.h"

namespace tabloom::package {
namespace {

// Turns a compressed container into plain bytes, and supplies the bounds-checked cursor that does
// the reading. decompress_vba_container checks the signature byte, then walks the chunks: a raw
// chunk is copied whole, a compressed one goes through decompress_tokens. Both append to one
// output vector, but copy tokens reach back only to the start of their own chunk. The cursor's
// reads and record helpers all rest on take, so a short input ends in an error instead of a read
// past the end.
constexpr std::size_t kChunkOutput = 4096;
// Two header bytes and 4,096 of data, which is also the largest size the 12-bit field can express:
// 0xFFF + 3.
constexpr std::size_t kRawChunkSize = 4098;

core::Error budget_exceeded() { return core::make_error("VBA decompression budget exceeded"); }

// The bit count of a copy token: at least 4, else the smallest b with 2^b >= difference.
unsigned copy_bit_count(std::size_t difference) {
  // For 16, bit_width(15) is 4; for 17, bit_width(16) is 5. Zero and one are handled apart because
  // 0 - 1 would wrap.
  const unsigned bits = difference <= 1 ? 0 : static_cast<unsigned>(std::bit_width(difference - 1));
  return bits < 4 ? 4 : bits;
}

// One compressed chunk's token sequences, from the reader's position to `end`.
core::Status decompress_tokens(VbaRecordReader& reader, std::size_t end, std::vector<std::uint8_t>& out,
                               std::size_t limit) {
  // Offsets and the 4,096-byte cap count from here, not from the start of `out`, which still holds
  // the earlier chunks.
  const std::size_t chunk_out_start = out.size();
  while (reader.position() < end) {
    YXO_ASSIGN_OR_RETURN(const std::uint8_t flags, reader.read_u8());
    // Flag bits are used from the lowest up, one per token. The chunk may end before all eight are
    // spent, hence the second condition.
    for (unsigned bit = 0; bit < 8 && reader.position() < end; ++bit) {
      if ((flags & (1u << bit)) == 0) {
        YXO_ASSIGN_OR_RETURN(const std::uint8_t literal, reader.read_u8());
        if (out.size() - chunk_out_start >= kChunkOutput || out.size() >= limit) return budget_exceeded();
        out.push_back(literal);
        continue;
      }
      if (end - reader.position() < 2) return core::make_error("truncated VBA copy token");
      YXO_ASSIGN_OR_RETURN(const std::uint16_t token, reader.read_u16());
      const std::size_t difference = out.size() - chunk_out_start;
      if (difference == 0) return core::make_error("VBA copy token has no source");
      // The split of the 16 bits shifts as the chunk fills. With 20 bytes out, the offset has 5
      // bits and the length 11, so token 0x1802 means length 2 + 3 = 5 and offset 3 + 1 = 4.
      const unsigned length_bits = 16 - copy_bit_count(difference);
      const std::size_t length = (token & ((1u << length_bits) - 1)) + 3;
      const std::size_t offset = (static_cast<std::size_t>(token) >> length_bits) + 1;
      // `out` stays at or below `limit` throughout, so limit - out.size() cannot wrap.
      if (offset > difference || difference + length > kChunkOutput || length > limit - out.size()) {
        return core::make_error("invalid or oversized VBA copy token");
      }
      // Must go byte by byte: the length may exceed the offset, and the copy then reads bytes it
      // has just written. Offset 1 with length 5 repeats the last byte five times.
      for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - offset]);
    }
  }
  return core::ok_status();
}

}  // namespace

core::Result<std::span<const std::uint8_t>> VbaRecordReader::take(std::size_t n) {
  // Tested before the addition below, which could otherwise wrap and pass the bounds check.
  if (n > std::numeric_limits<std::size_t>::max() - position_) return core::make_error("VBA record size overflow");
  if (position_ + n > bytes_.size()) return core::make_error("truncated VBA record");
  const std::span<const std::uint8_t> out = bytes_.subspan(position_, n);
  position_ += n;
  return out;
}

core::Result<std::uint8_t> VbaRecordReader::read_u8() {
  YXO_ASSIGN_OR_RETURN(const auto b, take(1));
  return b[0];
}

core::Result<std::uint16_t> VbaRecordReader::read_u16() {
  YXO_ASSIGN_OR_RETURN(const auto b, take(2));
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

core::Result<std::uint32_t> VbaRecordReader::read_u32() {
  YXO_ASSIGN_OR_RETURN(const auto b, take(4));
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::optional<std::uint16_t> VbaRecordReader::peek_u16() const {
  if (remaining() < 2) return std::nullopt;
  return static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
}

core::Result<std::span<const std::uint8_t>> VbaRecordReader::read_sized_bytes() {
  YXO_ASSIGN_OR_RETURN(const std::uint32_t size, read_u32());
  return take(size);
}

core::Status VbaRecordReader::expect_id(std::uint16_t id) {
  // The id is consumed even when it does not match; callers with an optional record peek first.
  YXO_ASSIGN_OR_RETURN(const std::uint16_t found, read_u16());
  if (found != id) {
    return core::make_error("unsupported or damaged VBA record: expected " + hex_id(id) + ", got " + hex_id(found));
  }
  return core::ok_status();
}

core::Result<std::span<const std::uint8_t>> VbaRecordReader::expect_record(std::uint16_t id) {
  YXO_TRY(expect_id(id));
  return read_sized_bytes();
}

core::Result<std::span<const std::uint8_t>> VbaRecordReader::expect_fixed_record(std::uint16_t id,
                                                                                std::uint32_t size) {
  YXO_ASSIGN_OR_RETURN(const auto body, expect_record(id));
  if (body.size() != size) return core::make_error("invalid VBA record size");
  return body;
}

core::Result<std::pair<std::span<const std::uint8_t>, std::span<const std::uint8_t>>>
VbaRecordReader::expect_record_pair(std::uint16_t first, std::uint16_t second) {
  YXO_ASSIGN_OR_RETURN(const auto a, expect_record(first));
  YXO_ASSIGN_OR_RETURN(const auto b, expect_record(second));
  return std::make_pair(a, b);
}

core::Result<std::vector<std::uint8_t>> decompress_vba_container(std::span<const std::uint8_t> bytes,
                                                                 std::size_t limit) {
  VbaRecordReader reader(bytes);
  YXO_ASSIGN_OR_RETURN(const std::uint8_t signature, reader.read_u8());
  if (signature != 0x01) return core::make_error("invalid VBA compressed-container signature");
  std::vector<std::uint8_t> out;
  while (!reader.at_end()) {
    const std::size_t chunk_start = reader.position();
    YXO_ASSIGN_OR_RETURN(const std::uint16_t header, reader.read_u16());
    if (((header >> 12) & 0x7) != 3) return core::make_error("invalid VBA chunk signature");
    // The size counts the two header bytes as well, so it is measured from chunk_start and not
    // from the reader's present position.
    const std::size_t chunk_size = (header & 0x0FFFu) + 3;
    if (chunk_size > bytes.size() - chunk_start) return core::make_error("truncated VBA compressed chunk");
    const std::size_t chunk_end = chunk_start + chunk_size;
    // The top bit marks a compressed chunk; without it the data is stored as is.
    if (header & 0x8000u) {
      YXO_TRY(decompress_tokens(reader, chunk_end, out, limit));
      continue;
    }
    if (chunk_size != kRawChunkSize) return core::make_error("invalid uncompressed VBA chunk size");
    if (kChunkOutput > limit - out.size()) return budget_exceeded();
    YXO_ASSIGN_OR_RETURN(const auto raw, reader.take(kChunkOutput));
    out.insert(out.end(), raw.begin(), raw.end());
  }
  return out;
}

}  // namespace tabloom::package
