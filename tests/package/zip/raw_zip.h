// Hand-built ZIP archives for the tests of the archive reader and the
// package layer: entries with any declared sizes, flags, methods and names,
// ZIP64 records on request, and deflate streams that expand without end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::package::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes to_bytes(std::string_view text);

struct RawEntry {
  std::string name;
  Bytes payload;                            // the bytes stored after the local header
  std::uint16_t method = 0;                 // stored unless set
  std::uint16_t flags = 0;
  std::optional<std::uint64_t> declared;    // uncompressed size; the payload's size when stored
  std::optional<std::uint32_t> crc;         // CRC of the payload when stored
  bool zip64 = false;                       // sizes and offset in ZIP64 extra fields
};

struct RawZipOptions {
  bool zip64_end = false;   // ZIP64 end record and locator, 16-bit fields marked
  Bytes prefix;             // bytes in front of the archive, offsets not adjusted
  std::string comment;
};

// Builds the archive; the builder shares no code with the writer under test.
Bytes build_raw_zip(const std::vector<RawEntry>& entries, const RawZipOptions& options = {});

// An entry stored as-is with the right CRC.
RawEntry stored(std::string name, std::string_view content);
// An entry deflated by the writer under test's format, through a raw
// fixed-Huffman stream built here: `expanded` zero bytes.
RawEntry zero_bomb(std::string name, std::uint64_t expanded, std::uint64_t declared);
// A raw deflate stream of `n` zero bytes (fixed Huffman, runs of 258).
Bytes deflate_zeros(std::uint64_t n);
// The CRC-32 of ZIP, computed bit by bit.
std::uint32_t reference_crc32(const Bytes& bytes);

}  // namespace tabloom::package::testing
