// A ZIP archive written into memory: each entry is deflated (level 6, dated
// 1980-01-01) as it is added, so only compressed bytes are held; ZIP64
// records are written where sizes, offsets or the entry count need them.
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

class ZipWriter {
 public:
  explicit ZipWriter(ZipWriterOptions options = {});
  ~ZipWriter();
  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;

  // Adds one entry named exactly `name`, deflated. Zip error after finish
  // or for a name longer than 65,535 bytes.
  XlsxResult<void> add(std::string_view name, std::span<const std::uint8_t> bytes);
  // Writes the central directory and end records; the writer is spent.
  XlsxResult<std::vector<std::uint8_t>> finish();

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

  ZipWriterOptions options_;
  std::vector<std::uint8_t> out_;
  std::vector<Central> central_;
  std::unique_ptr<void, CompressorDeleter> compressor_;
  bool finished_ = false;
};

}  // namespace tabloom::package::zip
