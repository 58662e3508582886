// CompoundFile: a read-only view of a Compound File Binary container held in
// memory (sectors, FAT, directory, mini stream), with its streams read on
// demand; and the lenient test for an encrypted OOXML workbook envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::package {

using ByteSpan = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

// Sector numbers from kCfbFirstSpecial upwards are not sectors.
inline constexpr std::uint32_t kCfbFirstSpecial = 0xFFFFFFFA;
inline constexpr std::uint32_t kCfbEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kCfbNoEntry = 0xFFFFFFFF;

enum class CompoundObjectType : std::uint8_t { Unallocated = 0, Storage = 1, Stream = 2, Root = 5 };

// One 128-byte directory entry.
struct CompoundEntry {
  std::string name;
  std::uint8_t object_type = 0;  // a CompoundObjectType value, or whatever the file holds
  std::uint32_t left = kCfbNoEntry;
  std::uint32_t right = kCfbNoEntry;
  std::uint32_t child = kCfbNoEntry;
  std::uint32_t start_sector = kCfbEndOfChain;
  std::uint64_t size = 0;
};

// An opened compound file. It borrows the caller's bytes, which must outlive
// it; reading a stream never changes it.
class CompoundFile {
 public:
  // Reads the header, the DIFAT, the FAT, the directory and the mini FAT.
  static core::Result<CompoundFile> open(ByteSpan bytes);

  // A stream among the root storage's direct children by name, compared
  // without regard to case (an exact spelling wins); none when there is no
  // such stream.
  core::Result<std::optional<Bytes>> read_stream(std::string_view name) const;
  // Whether read_stream's lookup finds the stream; a damaged tree is false.
  bool has_stream(std::string_view name) const;
  // The directory index of a root-level stream, or none.
  core::Result<std::optional<std::uint32_t>> find_root_stream(std::string_view name) const;
  // A stream by path (1 to 16 names: storages from the root down, then the
  // stream) whose declared size is at most `budget` bytes; none when a name
  // of the path is missing. Names compare as in read_stream.
  core::Result<std::optional<Bytes>> open_stream(const std::vector<std::string_view>& path,
                                                 std::uint64_t budget) const;

  // The bytes of a FAT chain, stopping once `limit` (capped at 1 GiB) bytes
  // are collected; the result may pass the limit by less than one sector.
  core::Result<Bytes> read_chain(std::uint32_t start, std::uint64_t limit) const;
  // The bytes of a mini FAT chain within `mini_stream`.
  core::Result<Bytes> read_mini_chain(ByteSpan mini_stream, std::uint32_t start, std::uint64_t limit) const;
  // The whole of regular sector n, or none when any of it lies past the file.
  std::optional<ByteSpan> read_sector(std::uint32_t n) const;

  const std::vector<std::uint32_t>& fat() const { return fat_; }
  const std::vector<std::uint32_t>& mini_fat() const { return mini_fat_; }
  const std::vector<CompoundEntry>& directory() const { return directory_; }
  std::uint32_t sector_size() const { return sector_size_; }
  std::uint32_t mini_sector_size() const { return 64; }
  std::uint32_t mini_cutoff() const { return mini_cutoff_; }

 private:
  CompoundFile() = default;
  // The declared bytes of a stream entry, from the mini stream or its own chain.
  core::Result<Bytes> read_entry_bytes(const CompoundEntry& entry, std::uint64_t limit) const;

  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<CompoundEntry> directory_;
  ByteSpan bytes_;
  std::uint32_t sector_size_ = 512;
  std::uint32_t mini_cutoff_ = 4096;
};

// True for a compound file whose directory names "EncryptionInfo" or
// "EncryptedPackage"; when the directory cannot be scanned, true when either
// name occurs anywhere in the bytes as UTF-16LE. Never fails.
bool is_encrypted_ooxml_container(ByteSpan bytes);

// The names of the directory entries, scanned without building the FAT or
// checking the file; none when the scan cannot be done.
std::optional<std::vector<std::string>> list_compound_entry_names(ByteSpan bytes);
// Whether the UTF-16LE bytes of `name` occur in `bytes`; an empty name never does.
bool contains_utf16_name(ByteSpan bytes, std::string_view name);

std::optional<std::uint16_t> read_u16_at(ByteSpan bytes, std::size_t offset);
std::optional<std::uint32_t> read_u32_at(ByteSpan bytes, std::size_t offset);

}  // namespace tabloom::package
