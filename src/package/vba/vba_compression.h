// Decompression of the MS-OVBA compressed container, bounded by an output
// limit, and the little-endian cursor that the VBA readers consume input with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/result.h"

namespace tabloom::package {

// A cursor over borrowed bytes; every read checks the bytes left.
class VbaRecordReader {
 public:
  explicit VbaRecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The next n bytes; the position is unchanged on failure.
  core::Result<std::span<const std::uint8_t>> take(std::size_t n);
  core::Result<std::uint8_t> read_u8();
  core::Result<std::uint16_t> read_u16();
  core::Result<std::uint32_t> read_u32();
  // The u16 at the position without advancing; none when fewer than 2 bytes remain.
  std::optional<std::uint16_t> peek_u16() const;

  // Dir-stream records: a u32 size then that many bytes; an id that must
  // match; an id and a sized body; a body of a fixed size; two records.
  core::Result<std::span<const std::uint8_t>> read_sized_bytes();
  core::Status expect_id(std::uint16_t id);
  core::Result<std::span<const std::uint8_t>> expect_record(std::uint16_t id);
  core::Result<std::span<const std::uint8_t>> expect_fixed_record(std::uint16_t id, std::uint32_t size);
  core::Result<std::pair<std::span<const std::uint8_t>, std::span<const std::uint8_t>>> expect_record_pair(
      std::uint16_t first, std::uint16_t second);

  std::size_t position() const { return position_; }
  bool at_end() const { return position_ >= bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The decompressed bytes of a compressed container, failing as soon as the
// output would pass `limit` bytes.
core::Result<std::vector<std::uint8_t>> decompress_vba_container(std::span<const std::uint8_t> bytes,
                                                                 std::size_t limit);

}  // namespace tabloom::package
