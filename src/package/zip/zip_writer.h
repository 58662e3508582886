// A ZIP archive written into memory, or handed entry by entry to an output:
// each entry is deflated (level 6, dated 1980-01-01) as it is added, so only
// compressed bytes are held; ZIP64 records are written where sizes, offsets
// or the entry count need them.
// An entry may also be deflated ahead of time and added later, so that a
// writer can hold compressed parts while it decides their order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/xlsx_error.h"

namespace tabloom::package::zip {

struct ZipWriterOptions {
  // An entry larger than this is written as a ZIP64 entry (2^32 - 2).
  std::uint64_t zip64_above = 4'294'967'294;
};

// One entry's data deflated ahead of its place in an archive.
struct DeflatedEntry {
  std::vector<std::uint8_t> compressed;
  std::uint32_t crc = 0;
  std::uint64_t uncompressed_size = 0;
  bool operator==(const DeflatedEntry&) const = default;
};

// Deflates an entry's data given piece by piece, with the fastest level of
// a streaming compressor: a part being saved is compressed while it is
// made, and only compressed bytes are kept. Zip error when it fails.
class EntryDeflater {
 public:
  EntryDeflater();
  ~EntryDeflater();
  EntryDeflater(EntryDeflater&&) noexcept;
  EntryDeflater& operator=(EntryDeflater&&) noexcept;

  XlsxResult<void> add(std::span<const std::uint8_t> bytes);
  // The deflated entry; the deflater is spent.
  XlsxResult<DeflatedEntry> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The bytes deflated at once through an EntryDeflater.
XlsxResult<DeflatedEntry> deflate_entry(std::span<const std::uint8_t> bytes);

// Where a streaming ZipWriter hands the archive, stretch by stretch; false
// when the bytes could not be taken (the archive then fails).
class ZipOutput {
 public:
  virtual ~ZipOutput() = default;
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

class ZipWriter {
 public:
  explicit ZipWriter(ZipWriterOptions options = {});
  ~ZipWriter();
  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;

  // Adds one entry named exactly `name`, deflated. Zip error after finish
  // or for a name longer than 65,535 bytes.
  XlsxResult<void> add(std::string_view name, std::span<const std::uint8_t> bytes);
  // Adds one entry whose data was deflated by deflate_entry.
  XlsxResult<void> add_deflated(std::string_view name, const DeflatedEntry& entry);
  // Writes the central directory and end records; the writer is spent.
  // Streaming, the bytes went to the output and the result is empty.
  XlsxResult<std::vector<std::uint8_t>> finish();
  // From now on each entry, once added, goes to `output` (which must outlive
  // the writer) instead of staying in memory; asked before the first entry.
  void stream_to(ZipOutput& output) { output_ = &output; }

  std::size_t entry_count() const { return central_.size(); }

 private:
  struct Central {
    std::string name;
    std::uint32_t crc;
    std::uint64_t compressed_size;
    std::uint64_t uncompressed_size;
    std::uint64_t offset;
    bool zip64;
  };
  struct CompressorDeleter {
    void operator()(void* c) const;
  };

  void write_central(const Central& c);
  // The local header; returns the position of the compressed-size field to
  // patch (in the ZIP64 extra field when `zip64`).
  std::size_t write_local_header(std::string_view name, std::uint32_t crc, std::uint64_t size, bool zip64);
  XlsxResult<void> check_can_add(std::string_view name) const;
  // Where the next byte goes in the archive.
  std::uint64_t position() const { return flushed_ + out_.size(); }
  // Hands what is held to the output when streaming.
  XlsxResult<void> flush_out();

  ZipWriterOptions options_;
  std::vector<std::uint8_t> out_;
  std::vector<Central> central_;
  std::unique_ptr<void, CompressorDeleter> compressor_;
  bool finished_ = false;
  ZipOutput* output_ = nullptr;
  std::uint64_t flushed_ = 0;  // bytes already handed to output_
};

}  // namespace tabloom::package::zip
