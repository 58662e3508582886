// Record signatures, fixed values and little-endian field access of the ZIP
// container, shared by the archive reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tabloom::package::zip {

// Holds the constants that identify and measure ZIP records, and moves integers to and from
// little-endian bytes whatever the host's byte order. The le functions read through a pointer, the
// put functions append to a vector and the patch functions overwrite bytes already in it. Wider
// forms are built from narrower ones, low half first.
inline constexpr std::uint32_t kLocalHeaderSig = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSig = 0x02014b50;
inline constexpr std::uint32_t kEndOfCentralSig = 0x06054b50;
inline constexpr std::uint32_t kZip64EndSig = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;

// These are the fixed parts alone; names, extra fields and comments come on top.
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndOfCentralSize = 22;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflate = 8;
inline constexpr std::uint16_t kMethodAes = 99;

// Flags are single bits to be tested with a mask, as several may be set together.
inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr std::uint16_t kFlagUtf8Name = 0x0800;

// A field holding its marker means that the real value is in a ZIP64 record, so a value equal to
// the marker needs ZIP64 too.
inline constexpr std::uint32_t kSize32Marker = 0xFFFFFFFFu;
inline constexpr std::uint16_t kCount16Marker = 0xFFFFu;

// 1980-01-01 00:00:00 in MS-DOS form: every entry written carries it.
inline constexpr std::uint16_t kDosDate1980 = 0x0021;
inline constexpr std::uint16_t kDosTimeMidnight = 0x0000;

// Little-endian reads; the caller has checked the bounds.
inline std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const std::uint8_t* p) {
  // Each byte is widened before its shift; a top byte of 0x80 or more shifted as a signed int
  // would reach the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // The cast keeps the low 16 bits, so 0x04034b50 is appended as 50 4B 03 04.
  put16(out, static_cast<std::uint16_t>(v));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}
// The four bytes from `at` must already exist, as indexing neither grows the vector nor checks the
// range.
inline void patch32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void patch64(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v) {
  // Needs eight existing bytes from `at`, low half first to match le64.
  patch32(out, at, static_cast<std::uint32_t>(v));
  patch32(out, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// The CRC-32 of ZIP (the reflected polynomial 0xEDB88320), continued from `crc`.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace tabloom::package::zip
