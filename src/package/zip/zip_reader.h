// A ZIP archive read in place from the caller's bytes: the central directory
// (with ZIP64 records) checked and indexed on open, entries inflated on
// demand under a byte limit that is enforced while inflating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/xlsx_error.h"

namespace tabloom::package::zip {

// Looks at an entry's bytes as they are inflated, in order; an error stops
// the read there, with that error, before the rest is inflated.
using InflateWatch = std::function<std::optional<XlsxError>(std::span<const std::uint8_t>)>;

// One entry as the central directory describes it.
struct ZipEntry {
  std::string name;  // UTF-8 (a name without the UTF-8 flag that is not UTF-8 is read as code page 437)
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;  // as declared; an entry may lie about it
  std::uint64_t local_header_offset = 0;
  bool zip64 = false;  // the central record carried a ZIP64 extra field
};

// What a bounded read of one entry gave.
struct EntryRead {
  std::vector<std::uint8_t> bytes;  // the whole entry, when it fitted the limit
  bool over_limit = false;          // more than the limit arrived; `bytes` is then empty
};

struct EntryStreamState;

// One entry inflated step by step into the caller's buffers, with the
// checks of ZipArchive::read: at most `limit` bytes, never more than the
// entry declares; the declared size and the CRC checked at the end. A read
// that gives 0 bytes without an error has passed them (or is over_limit()).
class EntryStream {
 public:
  EntryStream();
  EntryStream(EntryStream&&) noexcept;
  EntryStream& operator=(EntryStream&&) noexcept;
  ~EntryStream();

  // Up to `room` bytes into `dest`; 0 at the end.
  XlsxResult<std::size_t> read(std::uint8_t* dest, std::size_t room);
  // More than the limit arrived: the read stopped there, its bytes are not whole.
  bool over_limit() const;
  // Bytes given out so far.
  std::uint64_t produced() const;

 private:
  friend class ZipArchive;
  std::unique_ptr<EntryStreamState> state_;
};

class ZipArchive {
 public:
  // Reads the central directory of `bytes`, which must outlive the archive.
  // Zip errors: no end record, a damaged directory, an unsafe entry name (a
  // ".." segment, a drive letter, a NUL byte). More than `max_entries`
  // entries: TooLarge "{n} zip entries".
  static XlsxResult<ZipArchive> open(std::span<const std::uint8_t> bytes, std::uint64_t max_entries);
  // As open, with every check of every entry, but keeping only the entries
  // whose stored name `keep` accepts (in their order): for a probe that reads
  // a few parts of a package of many, without decoding and holding every
  // name. `keep` sees the name's bytes as stored, which are the decoded name
  // wherever the name is ASCII.
  static XlsxResult<ZipArchive> open_keeping(std::span<const std::uint8_t> bytes, std::uint64_t max_entries,
                                             const std::function<bool(std::string_view)>& keep);

  std::size_t size() const { return entries_.size(); }
  const ZipEntry& entry(std::size_t i) const { return entries_[i]; }

  // The entry's compressed bytes, after checking that it can be read: its
  // local header, its bounds, its method, no encryption. Zip errors name the
  // problem only (the caller adds the entry's name).
  XlsxResult<std::span<const std::uint8_t>> open_entry(std::size_t i) const;

  // Inflates entry i, keeping at most `limit` bytes: one byte more marks the
  // read as over the limit and stops it there. Memory follows what actually
  // arrives: the declared size is reserved at once only when the compressed
  // bytes could expand to it, else at most `first_reserve` bytes first; a
  // buffer never grows past the declared size. Damaged data, a size other
  // than declared and a CRC mismatch are Zip errors.
  // `watch` (when given) sees the kept bytes as they arrive.
  XlsxResult<EntryRead> read(std::size_t i, std::uint64_t limit, std::uint64_t first_reserve,
                             const InflateWatch* watch = nullptr) const;
  // Entry i as a stream under `limit`: the errors of read, found as the
  // bytes arrive (open_entry's at once).
  XlsxResult<EntryStream> stream(std::size_t i, std::uint64_t limit) const;

 private:
  static XlsxResult<ZipArchive> open_with(std::span<const std::uint8_t> bytes, std::uint64_t max_entries,
                                          const std::function<bool(std::string_view)>* keep);

  std::span<const std::uint8_t> bytes_;
  std::vector<ZipEntry> entries_;
  std::uint64_t shift_ = 0;  // bytes in front of the archive (a prefixed stub), added to offsets
};

// Inflates raw deflate data, keeping at most `keep` bytes in the result and
// counting (not keeping) what arrives after them, and stops once more than
// `stop_after` bytes have arrived. Returns the number of bytes the data
// expanded to (exact when it is at most `stop_after`); Zip error on damaged
// or truncated data.
XlsxResult<std::uint64_t> inflate_bounded(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out,
                                          std::uint64_t keep, std::uint64_t stop_after,
                                          std::uint64_t first_reserve, const InflateWatch* watch = nullptr);

}  // namespace tabloom::package::zip
