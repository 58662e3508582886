// Opening a compound file and following its sector chains and directory tree.
// Every chain and tree walk is iterative and carries a visited set, so loops
// in damaged files end in an error, and every read is checked against the
// borrowed bytes.
#include "package/cfb/compound_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/unicode.h"
#include "package/text_decode.h"

namespace tabloom::package {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint64_t kChainCap = 1ull << 30;  // 1 GiB per chain and per root-level stream
constexpr std::size_t kHeaderDifatEntries = 109;
// The 109 entries of four bytes start at 76 and so end exactly at byte 512.
constexpr std::size_t kHeaderDifatOffset = 76;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint64_t kMiniSectorSize = 64;
constexpr std::size_t kMaxPathNames = 16;

// Values from kCfbFirstSpecial upwards are markers, such as the end of a chain, and must not be
// used as sector numbers.
bool is_regular(std::uint32_t sector) { return sector < kCfbFirstSpecial; }

bool has_signature(ByteSpan bytes) {
  // The length test has to come first, because the comparison reads eight bytes without looking at
  // the end of `bytes`.
  return bytes.size() >= sizeof(kSignature) && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

// Directory names compare without regard to case, as the format has them
// compared; an exact spelling is preferred where both occur.
bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  return core::to_upper_full(a) == core::to_upper_full(b);
}

core::Error damaged(std::string_view reason) {
  return core::make_error("damaged compound file: " + std::string(reason));
}

// A directory entry name: the first (L - 2) / 2 UTF-16LE units of the slot,
// L being the declared length capped at 64.
std::string entry_name(ByteSpan slot) {
  const std::uint16_t declared = std::min<std::uint16_t>(read_u16_at(slot, 64).value_or(0), 64);
  // The declared length counts bytes including the two-byte terminator: "Workbook" declares 18 and
  // yields 8 units. Below 2 there is no name, and the subtraction must not be reached.
  if (declared < 2) return {};
  const std::size_t units = (declared - 2) / 2;
  return decode_utf16le_lenient(slot.first(units * 2));
}

// `slot` must be a full 128-byte directory entry: the reads are dereferenced without a test.
CompoundEntry read_entry(ByteSpan slot, bool wide_sizes) {
  CompoundEntry entry;
  entry.name = entry_name(slot);
  entry.object_type = slot[66];
  entry.left = *read_u32_at(slot, 68);
  entry.right = *read_u32_at(slot, 72);
  entry.child = *read_u32_at(slot, 76);
  entry.start_sector = *read_u32_at(slot, 116);
  entry.size = *read_u32_at(slot, 120);
  // With narrow sizes the upper four bytes are ignored, whatever they hold.
  if (wide_sizes) entry.size |= static_cast<std::uint64_t>(*read_u32_at(slot, 124)) << 32;
  return entry;
}

// The bytes of one sector of `size` at `index` (regular sectors are shifted
// one place for the header), cut at the end of `bytes`; none when it starts
// past the end.
std::optional<ByteSpan> sector_bytes(ByteSpan bytes, std::uint64_t offset, std::uint64_t size) {
  // An offset exactly at the end gives an empty span and not none, so the caller sees it as a
  // short sector.
  if (offset > bytes.size()) return std::nullopt;
  const std::uint64_t available = bytes.size() - offset;
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(std::min(available, size)));
}

// The shared walk of FAT and mini FAT chains: `table` gives each sector's
// successor, `sector_at` its bytes (or none when it starts past the end).
struct ChainTexts {
  const char* out_of_range;
  const char* broken;
  const char* missing;
  const char* loops;
};

template <class SectorAt>
core::Result<Bytes> walk_chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t limit,
                               std::uint64_t sector_size, const ChainTexts& texts, SectorAt sector_at) {
  // One flag per table entry bounds the walk: each sector is taken at most once, and a second
  // visit is reported as a loop.
  std::vector<bool> visited(table.size(), false);
  Bytes out;
  bool previous_short = false;
  std::uint32_t current = start;
  // The limit is tested before each sector, so the result can run past it by part of a sector: a
  // limit of 1000 with 512-byte sectors returns 1024 bytes. Callers that need the exact size cut
  // it. A start at the end marker gives empty bytes.
  while (current != kCfbEndOfChain && out.size() < limit) {
    // A sector cut off by the end of the data is accepted only as the last one. The error is
    // raised here, when the chain tries to go on after it.
    if (previous_short) return core::make_error(texts.out_of_range);
    // The end marker has already ended the loop, so a special value at this point is a free or
    // reserved mark inside a chain.
    if (!is_regular(current)) return core::make_error(texts.broken);
    if (current >= table.size()) return core::make_error(texts.missing);
    if (visited[current]) return core::make_error(texts.loops);
    visited[current] = true;
    const std::optional<ByteSpan> sector = sector_at(current);
    if (!sector) return core::make_error(texts.out_of_range);
    previous_short = sector->size() < sector_size;
    out.insert(out.end(), sector->begin(), sector->end());
    current = table[current];
  }
  return out;
}

constexpr ChainTexts kFatTexts = {
    "damaged compound file: sector out of range (the file may be truncated)",
    "damaged compound file: broken sector chain",
    "damaged compound file: sector missing from the FAT",
    "damaged compound file: sector chain loops",
};
constexpr ChainTexts kMiniFatTexts = {
    "damaged compound file: mini sector out of range",
    "damaged compound file: broken mini sector chain",
    "damaged compound file: mini sector missing from the mini FAT",
    "damaged compound file: mini sector chain loops",
};

// Appends the regular values among the first `count` u32 values of a sector.
void append_regular(std::vector<std::uint32_t>& list, ByteSpan sector, std::size_t count) {
  // The caller guarantees at least count * 4 bytes in `sector`, since the reads are dereferenced
  // directly.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t value = *read_u32_at(sector, i * 4);
    if (is_regular(value)) list.push_back(value);
  }
}

// The header DIFAT's regular entries; special values and entries past the
// bytes are skipped.
std::vector<std::uint32_t> header_fat_sectors(ByteSpan bytes) {
  std::vector<std::uint32_t> list;
  for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
    const std::optional<std::uint32_t> value = read_u32_at(bytes, kHeaderDifatOffset + i * 4);
    if (value && is_regular(*value)) list.push_back(*value);
  }
  return list;
}

std::optional<ByteSpan> whole_sector(ByteSpan bytes, std::uint32_t n, std::uint32_t sector_size) {
  // The header takes the place of one sector, so sector 0 starts at one sector size. The number is
  // widened before adding 1 so that a large one cannot wrap.
  const std::uint64_t offset = (static_cast<std::uint64_t>(n) + 1) * sector_size;
  // Unlike sector_bytes, a partial sector is refused, which lets callers read each table value in
  // it without further checks.
  if (offset + sector_size > bytes.size()) return std::nullopt;
  return bytes.subspan(static_cast<std::size_t>(offset), sector_size);
}

}  // namespace

std::optional<std::uint16_t> read_u16_at(ByteSpan bytes, std::size_t offset) {
  // Subtracting after the first test avoids offset + 2, which could wrap for a huge offset.
  if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::optional<std::uint32_t> read_u32_at(ByteSpan bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

std::optional<ByteSpan> CompoundFile::read_sector(std::uint32_t n) const {
  return whole_sector(bytes_, n, sector_size_);
}

// Builds the tables in the order they depend on each other: the DIFAT lists the FAT sectors, the
// FAT lets read_chain follow the directory, and the same chains give the mini FAT. The result
// keeps a view of `bytes`, so the caller must keep them alive as long as the file.
core::Result<CompoundFile> CompoundFile::open(ByteSpan bytes) {
  if (!has_signature(bytes)) return damaged("missing signature");
  const std::optional<std::uint16_t> major = read_u16_at(bytes, 26);
  const std::optional<std::uint16_t> shift = read_u16_at(bytes, 30);
  if (!major || !shift) return damaged("truncated header");
  // Shifts 9 and 12 stand for sectors of 512 and 4096 bytes.
  if (*shift != 9 && *shift != 12) return damaged("unsupported sector size");
  const std::optional<std::uint16_t> mini_shift = read_u16_at(bytes, 32);
  if (!mini_shift) return damaged("truncated header");
  // 2^6 is the 64 bytes that kMiniSectorSize assumes.
  if (*mini_shift != 6) return damaged("unsupported mini sector size");

  CompoundFile file;
  file.bytes_ = bytes;
  file.sector_size_ = 1u << *shift;
  const std::uint32_t per_sector = file.sector_size_ / 4;
  const std::uint64_t whole_sectors = bytes.size() / file.sector_size_;
  // One sector size is taken off for the header: 5120 bytes at 512 each hold 9 sectors. A file
  // shorter than one sector gives 0 instead of wrapping.
  const std::uint64_t sector_count = whole_sectors > 0 ? whole_sectors - 1 : 0;

  std::vector<std::uint32_t> fat_sectors = header_fat_sectors(bytes);
  const std::optional<std::uint32_t> first_difat = read_u32_at(bytes, 68);
  if (!first_difat) return damaged("truncated header");
  // A chain without loops cannot have more sectors than the file holds, so passing this bound
  // proves a loop without a visited set; 65536 caps the work in large files.
  const std::uint64_t difat_bound = std::min<std::uint64_t>(sector_count, 65536);
  std::uint64_t difat_count = 0;
  for (std::uint32_t current = *first_difat; is_regular(current);) {
    if (++difat_count > difat_bound) return damaged("DIFAT chain loops");
    const std::optional<ByteSpan> sector = file.read_sector(current);
    if (!sector) return damaged("DIFAT sector out of range");
    // The last value of a DIFAT sector links to the next one, so with 512-byte sectors 127 of the
    // 128 values are FAT sectors.
    append_regular(fat_sectors, *sector, per_sector - 1);
    const std::optional<std::uint32_t> next = read_u32_at(*sector, (per_sector - 1) * 4);
    if (!next) return damaged("truncated DIFAT sector");
    current = *next;
  }
  // Checked before the reserve below, so that the FAT cannot take more memory than the file has
  // bytes.
  if (fat_sectors.size() > sector_count) return damaged("more FAT sectors than the file holds");

  file.fat_.reserve(fat_sectors.size() * per_sector);
  for (std::uint32_t n : fat_sectors) {
    const std::optional<ByteSpan> sector = file.read_sector(n);
    if (!sector) return damaged("FAT sector out of range");
    // Appended in list order, which makes the index in fat_ the sector number: fat_[n] is the
    // successor of sector n.
    for (std::uint32_t i = 0; i < per_sector; ++i) file.fat_.push_back(*read_u32_at(*sector, i * 4));
  }

  // Streams smaller than this are stored in 64-byte mini sectors, larger ones in regular sectors.
  file.mini_cutoff_ = read_u32_at(bytes, 56).value_or(4096);

  const std::optional<std::uint32_t> first_directory = read_u32_at(bytes, 48);
  if (!first_directory) return damaged("truncated header");
  // From here read_chain can be used, because the FAT is complete.
  YXO_ASSIGN_OR_RETURN(const Bytes directory, file.read_chain(*first_directory, kChainCap));
  const bool wide_sizes = *major >= 4;
  file.directory_.reserve(directory.size() / kEntrySize);
  // Unused slots are kept too: entries refer to each other by their index in this list. A partial
  // slot at the end is dropped.
  for (std::size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
    file.directory_.push_back(read_entry(ByteSpan(directory).subspan(at, kEntrySize), wide_sizes));
  }
  // Lookups start at the child of entry 0 and the mini stream at its start sector, so entry 0 has
  // to be the root.
  if (file.directory_.empty() || file.directory_[0].object_type != static_cast<std::uint8_t>(CompoundObjectType::Root)) {
    return damaged("missing root entry");
  }

  const std::optional<std::uint32_t> first_mini_fat = read_u32_at(bytes, 60);
  if (!first_mini_fat) return damaged("truncated header");
  // A special value means there is no mini FAT. The table then stays empty, and the file still
  // opens.
  if (is_regular(*first_mini_fat)) {
    YXO_ASSIGN_OR_RETURN(const Bytes mini_fat, file.read_chain(*first_mini_fat, kChainCap));
    file.mini_fat_.reserve(mini_fat.size() / 4);
    for (std::size_t at = 0; at + 4 <= mini_fat.size(); at += 4) file.mini_fat_.push_back(*read_u32_at(mini_fat, at));
  }
  return file;
}

core::Result<Bytes> CompoundFile::read_chain(std::uint32_t start, std::uint64_t limit) const {
  const std::uint64_t size = sector_size_;
  return walk_chain(fat_, start, std::min(limit, kChainCap), size, kFatTexts, [&](std::uint32_t n) {
    return sector_bytes(bytes_, (static_cast<std::uint64_t>(n) + 1) * size, size);
  });
}

core::Result<Bytes> CompoundFile::read_mini_chain(ByteSpan mini_stream, std::uint32_t start,
                                                  std::uint64_t limit) const {
  return walk_chain(mini_fat_, start, limit, kMiniSectorSize, kMiniFatTexts, [&](std::uint32_t n) {
    // Mini sectors are counted from the start of the mini stream, which has no header, so there is
    // no shift by one as in read_chain.
    return sector_bytes(mini_stream, n * kMiniSectorSize, kMiniSectorSize);
  });
}

core::Result<Bytes> CompoundFile::read_entry_bytes(const CompoundEntry& entry, std::uint64_t limit) const {
  // A small stream lives inside the mini stream, which is itself a regular chain starting at the
  // root entry; that chain is read again on each call. The result may be longer than `limit`, so
  // both callers trim it.
  if (entry.size < mini_cutoff_) {
    const CompoundEntry& root = directory_[0];
    YXO_ASSIGN_OR_RETURN(const Bytes mini_stream, read_chain(root.start_sector, root.size));
    // The mini stream ends at the root's declared size, not at its last sector.
    const std::size_t mini_size = static_cast<std::size_t>(std::min<std::uint64_t>(mini_stream.size(), root.size));
    return read_mini_chain(ByteSpan(mini_stream).first(mini_size), entry.start_sector, limit);
  }
  return read_chain(entry.start_sector, limit);
}

// Visits the whole sibling tree below the root instead of searching by order, so a wrongly sorted
// tree still gives the right answer. It does not go down into storages. An exact name ends the
// walk at once; the first match in another case is returned only if the walk finds no exact one.
core::Result<std::optional<std::uint32_t>> CompoundFile::find_root_stream(std::string_view name) const {
  if (directory_.empty()) return std::optional<std::uint32_t>();
  std::vector<std::uint32_t> stack = {directory_[0].child};
  std::size_t visits = 0;
  std::optional<std::uint32_t> other_case;
  while (!stack.empty()) {
    const std::uint32_t id = stack.back();
    stack.pop_back();
    if (id == kCfbNoEntry) continue;
    // Each entry can occur once in a proper tree, so more visits than entries mean a loop.
    if (++visits > directory_.size()) return damaged("directory tree loops");
    // Links past the directory are skipped here, whereas open_stream treats them as an error.
    if (id >= directory_.size()) continue;
    const CompoundEntry& entry = directory_[id];
    if (entry.object_type == static_cast<std::uint8_t>(CompoundObjectType::Stream)) {
      if (entry.name == name) return std::optional<std::uint32_t>(id);
      if (!other_case && same_name_ignoring_case(entry.name, name)) other_case = id;
    }
    stack.push_back(entry.left);
    stack.push_back(entry.right);
  }
  return other_case;
}

bool CompoundFile::has_stream(std::string_view name) const {
  const core::Result<std::optional<std::uint32_t>> found = find_root_stream(name);
  // A damaged directory tree counts as absent, so read_stream is the call that tells the two
  // apart.
  return found.ok() && found->has_value();
}

core::Result<std::optional<Bytes>> CompoundFile::read_stream(std::string_view name) const {
  YXO_ASSIGN_OR_RETURN(const std::optional<std::uint32_t> id, find_root_stream(name));
  // A missing stream is an empty optional and not an error; errors stand for damage or excessive
  // size.
  if (!id) return std::optional<Bytes>();
  const CompoundEntry& entry = directory_[*id];
  if (entry.size > kChainCap) return core::make_error("the workbook stream is larger than 1 GiB");
  if (entry.size > std::numeric_limits<std::size_t>::max()) return core::make_error("stream too large");
  YXO_ASSIGN_OR_RETURN(Bytes data, read_entry_bytes(entry, entry.size));
  // Less data than declared is an error, while the surplus of the last sector is cut below: 5000
  // bytes in 512-byte sectors arrive as 5120.
  if (data.size() < entry.size) {
    return damaged("a stream is shorter than its declared size (the file may be truncated)");
  }
  data.resize(static_cast<std::size_t>(entry.size));
  return std::optional<Bytes>(std::move(data));
}

// Resolves one name per level, starting at the root. A name missing at any level gives an empty
// optional; a damaged tree, a duplicate or an entry of the wrong type gives an error.
core::Result<std::optional<Bytes>> CompoundFile::open_stream(const std::vector<std::string_view>& path,
                                                             std::uint64_t budget) const {
  if (path.empty() || path.size() > kMaxPathNames) return core::make_error("invalid compound stream path");
  std::uint32_t storage = 0;
  std::uint32_t match = kCfbNoEntry;
  for (std::size_t level = 0; level < path.size(); ++level) {
    if (storage >= directory_.size()) return core::make_error("missing compound storage");
    // Visits are tracked anew for each level, since each level walks a sibling tree of its own.
    std::vector<bool> visited(directory_.size(), false);
    std::vector<std::uint32_t> stack = {directory_[storage].child};
    match = kCfbNoEntry;
    std::uint32_t other_case = kCfbNoEntry;
    while (!stack.empty()) {
      const std::uint32_t id = stack.back();
      stack.pop_back();
      if (id == kCfbNoEntry) continue;
      if (id >= directory_.size()) return core::make_error("compound directory index is out of range");
      if (visited[id]) return core::make_error("compound directory tree loops");
      visited[id] = true;
      const CompoundEntry& entry = directory_[id];
      if (entry.name == path[level]) {
        // An exact match does not end the walk, as a second entry with the same name has to be
        // detected.
        if (match != kCfbNoEntry) return core::make_error("duplicate compound directory name");
        match = id;
      } else if (other_case == kCfbNoEntry && same_name_ignoring_case(entry.name, path[level])) {
        other_case = id;
      }
      stack.push_back(entry.left);
      stack.push_back(entry.right);
    }
    // Another spelling counts only after the whole level has been searched for the exact one.
    if (match == kCfbNoEntry) match = other_case;
    if (match == kCfbNoEntry) return std::optional<Bytes>();
    const std::uint8_t type = directory_[match].object_type;
    // Names before the last must be storages, whose child starts the next level; the last must be
    // a stream.
    if (level + 1 < path.size()) {
      if (type != static_cast<std::uint8_t>(CompoundObjectType::Storage)) {
        return core::make_error("compound path component is not a storage");
      }
      storage = match;
    } else if (type != static_cast<std::uint8_t>(CompoundObjectType::Stream)) {
      return core::make_error("compound path does not identify a stream");
    }
  }
  const CompoundEntry& entry = directory_[match];
  // The declared size is held against the budget before any stream data is read, so an oversized
  // entry costs no memory.
  if (entry.size > budget) return core::make_error("compound stream exceeds its read budget");
  if (entry.size > std::numeric_limits<std::size_t>::max()) return core::make_error("compound stream is too large");
  if (entry.size < mini_cutoff_ && directory_.empty()) return core::make_error("compound root is missing");
  YXO_ASSIGN_OR_RETURN(Bytes data, read_entry_bytes(entry, entry.size));
  if (data.size() < entry.size) return core::make_error("compound stream is truncated");
  data.resize(static_cast<std::size_t>(entry.size));
  return std::optional<Bytes>(std::move(data));
}

// The lenient scan behind is_encrypted_ooxml_container.
std::optional<std::vector<std::string>> list_compound_entry_names(ByteSpan bytes) {
  // Stands in for a visited set: a chain that loops just ends after this many sectors, possibly
  // with repeated names. Reaching the cap is not an error.
  constexpr std::size_t kMaxScannedSectors = 1024;
  if (!has_signature(bytes)) return std::nullopt;
  const std::optional<std::uint16_t> shift = read_u16_at(bytes, 30);
  if (!shift || (*shift != 9 && *shift != 12)) return std::nullopt;
  const std::uint32_t sector_size = 1u << *shift;
  const std::uint32_t per_sector = sector_size / 4;
  const std::optional<std::uint32_t> first_difat = read_u32_at(bytes, 68);
  const std::optional<std::uint32_t> first_directory = read_u32_at(bytes, 48);
  if (!first_difat || !first_directory) return std::nullopt;

  std::vector<std::uint32_t> fat_sectors = header_fat_sectors(bytes);
  std::uint32_t current = *first_difat;
  for (std::size_t count = 0; is_regular(current) && count < kMaxScannedSectors; ++count) {
    // A sector that cannot be read in full makes the whole listing none, which sends the caller to
    // its raw byte search.
    const std::optional<ByteSpan> sector = whole_sector(bytes, current, sector_size);
    if (!sector) return std::nullopt;
    append_regular(fat_sectors, *sector, per_sector - 1);
    current = *read_u32_at(*sector, (per_sector - 1) * 4);
  }

  std::vector<std::string> names;
  current = *first_directory;
  for (std::size_t count = 0; current != kCfbEndOfChain && count < kMaxScannedSectors; ++count) {
    if (!is_regular(current)) return std::nullopt;
    const std::optional<ByteSpan> sector = whole_sector(bytes, current, sector_size);
    if (!sector) return std::nullopt;
    for (std::size_t at = 0; at + kEntrySize <= sector->size(); at += kEntrySize) {
      const ByteSpan slot = sector->subspan(at, kEntrySize);
      const std::uint16_t length = *read_u16_at(slot, 64);
      // Slots whose length is out of range, such as unused ones, are passed over without ending
      // the scan.
      if (length >= 2 && length <= 64) names.push_back(entry_name(slot));
    }
    // Looks up the one FAT value needed instead of loading the table. With 128 values per sector,
    // sector 300 has its successor in FAT sector 2 at value 44.
    const std::size_t fat_index = current / per_sector;
    if (fat_index >= fat_sectors.size()) return std::nullopt;
    const std::optional<ByteSpan> fat_sector = whole_sector(bytes, fat_sectors[fat_index], sector_size);
    if (!fat_sector) return std::nullopt;
    current = *read_u32_at(*fat_sector, (current % per_sector) * 4);
  }
  return names;
}

bool contains_utf16_name(ByteSpan bytes, std::string_view name) {
  // An empty needle would be found at the start of any data.
  if (name.empty()) return false;
  Bytes needle;
  needle.reserve(name.size() * 2);
  for (char c : name) {
    needle.push_back(static_cast<std::uint8_t>(c));
    // The zero high byte makes correct UTF-16LE for ASCII names only.
    needle.push_back(0);
  }
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

bool is_encrypted_ooxml_container(ByteSpan bytes) {
  static constexpr std::string_view kNames[] = {"EncryptedPackage", "EncryptionInfo"};
  // If the directory can be listed, its names alone decide, and either of the two is enough. The
  // byte search is for data that cannot be listed, such as a truncated file, and may also match
  // outside a directory.
  if (const std::optional<std::vector<std::string>> names = list_compound_entry_names(bytes)) {
    return std::any_of(names->begin(), names->end(), [](const std::string& name) {
      return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
    });
  }
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](std::string_view name) { return contains_utf16_name(bytes, name); });
}

}  // namespace tabloom::package
