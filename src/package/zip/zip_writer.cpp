// The in-memory ZIP writer: deflate through libdeflate at level 6, local
// headers with the sizes known up front, then the central directory and the
// (ZIP64) end records.
#include "package/zip/zip_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

#include "package/zip/zip_format.h"

namespace tabloom::package::zip {
namespace {

// Each entry is deflated whole into out_ behind its local header and remembered as a Central
// record; finish turns those records into the directory and end records. When an output is set,
// flush_out empties out_ into it after each entry, so the archive offsets that are stored come
// from position(), while patching uses indexes into out_. Without an output the whole archive
// gathers in out_, which finish hands back. Once finish has been called, finished_ refuses further
// entries.
constexpr int kDeflateLevel = 6;
constexpr std::uint16_t kVersion20 = 20;
constexpr std::uint16_t kVersion45 = 45;  // needed for ZIP64 records

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// ASCII. An empty name counts as ASCII.
bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void put_name(std::vector<std::uint8_t>& out, std::string_view name) {
  out.insert(out.end(), name.begin(), name.end());
}

}  // namespace

void ZipWriter::CompressorDeleter::operator()(void* c) const {
  libdeflate_free_compressor(static_cast<libdeflate_compressor*>(c));
}

ZipWriter::ZipWriter(ZipWriterOptions options) : options_(options) {}
ZipWriter::~ZipWriter() = default;
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;

// Both headers store the name length in 16 bits, so a longer name would be cut short in that field
// and misplace what follows it.
XlsxResult<void> ZipWriter::check_can_add(std::string_view name) const {
  if (finished_) return XlsxError::zip("the archive is already finished");
  if (name.size() > 0xFFFF) return XlsxError::zip("entry name longer than 65535 bytes");
  return {};
}

// Returns the index in out_ of the compressed size field, for the caller to patch with 8 bytes
// when zip64 is set, else 4. The index holds only until out_ is flushed.
std::size_t ZipWriter::write_local_header(std::string_view name, std::uint32_t crc, std::uint64_t size, bool zip64) {
  put32(out_, kLocalHeaderSig);
  put16(out_, zip64 ? kVersion45 : kVersion20);
  put16(out_, is_ascii(name) ? 0 : kFlagUtf8Name);
  put16(out_, kMethodDeflate);
  put16(out_, kDosTimeMidnight);
  put16(out_, kDosDate1980);
  put32(out_, crc);
  const std::size_t csize_at = out_.size();
  put32(out_, zip64 ? kSize32Marker : 0);
  put32(out_, zip64 ? kSize32Marker : static_cast<std::uint32_t>(size));
  put16(out_, static_cast<std::uint16_t>(name.size()));
  // 20 is the 4-byte id and length plus two 8-byte sizes.
  put16(out_, zip64 ? 20 : 0);
  put_name(out_, name);
  if (!zip64) return csize_at;
  put16(out_, kZip64ExtraId);
  put16(out_, 16);
  put64(out_, size);
  const std::size_t zip64_csize_at = out_.size();
  put64(out_, 0);
  return zip64_csize_at;
}

XlsxResult<void> ZipWriter::add(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (auto can = check_can_add(name); !can) return can;
  if (!compressor_) {
    compressor_.reset(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor_) return XlsxError::zip("out of memory for the compressor");
  }
  auto* c = static_cast<libdeflate_compressor*>(compressor_.get());
  const std::size_t bound = libdeflate_deflate_compress_bound(c, bytes.size());
  // The header's length depends on this choice and the data is compressed right behind it, so it
  // is made from the worst-case bound, before the real compressed size is known.
  const bool zip64 = bytes.size() > options_.zip64_above || bound >= kSize32Marker;
  const std::uint32_t crc = crc32(bytes);

  const std::uint64_t offset = position();
  const std::size_t held = out_.size();
  const std::size_t csize_at = write_local_header(name, crc, bytes.size(), zip64);
  const std::size_t data_at = out_.size();
  out_.resize(data_at + bound);
  const std::size_t csize = libdeflate_deflate_compress(c, bytes.data(), bytes.size(), out_.data() + data_at, bound);
  // libdeflate returns 0 when the result does not fit the room given. Cutting back to held drops
  // the header too, and no central record has been added yet.
  if (csize == 0) {
    out_.resize(held);
    return XlsxError::zip("deflate failed");
  }
  out_.resize(data_at + csize);
  if (zip64) {
    patch64(out_, csize_at, csize);
  } else {
    patch32(out_, csize_at, static_cast<std::uint32_t>(csize));
  }
  central_.push_back(Central{std::string(name), crc, csize, bytes.size(), offset, zip64});
  return flush_out();
}

// The CRC and uncompressed size are written as the caller gives them, so they must match what the
// compressed bytes expand to.
XlsxResult<void> ZipWriter::add_deflated(std::string_view name, const DeflatedEntry& entry) {
  if (auto can = check_can_add(name); !can) return can;
  const std::uint64_t csize = entry.compressed.size();
  const bool zip64 = entry.uncompressed_size > options_.zip64_above || csize >= kSize32Marker;
  const std::uint64_t offset = position();
  const std::size_t csize_at = write_local_header(name, entry.crc, entry.uncompressed_size, zip64);
  out_.insert(out_.end(), entry.compressed.begin(), entry.compressed.end());
  if (zip64) {
    patch64(out_, csize_at, csize);
  } else {
    patch32(out_, csize_at, static_cast<std::uint32_t>(csize));
  }
  central_.push_back(Central{std::string(name), entry.crc, csize, entry.uncompressed_size, offset, zip64});
  return flush_out();
}

void ZipWriter::write_central(const Central& c) {
  // A far offset needs ZIP64 even for a small entry: with zip64 unset, extra is 8, the field takes
  // 12 bytes in all, and both sizes stay in their 32-bit fields.
  const bool far = c.offset >= kSize32Marker;
  const std::uint16_t extra = static_cast<std::uint16_t>((c.zip64 ? 16 : 0) + (far ? 8 : 0));
  const std::uint16_t version = (c.zip64 || far) ? kVersion45 : kVersion20;
  put32(out_, kCentralHeaderSig);
  put16(out_, version);  // made by: MS-DOS host, this version
  put16(out_, version);
  put16(out_, is_ascii(c.name) ? 0 : kFlagUtf8Name);
  put16(out_, kMethodDeflate);
  put16(out_, kDosTimeMidnight);
  put16(out_, kDosDate1980);
  put32(out_, c.crc);
  put32(out_, c.zip64 ? kSize32Marker : static_cast<std::uint32_t>(c.compressed_size));
  put32(out_, c.zip64 ? kSize32Marker : static_cast<std::uint32_t>(c.uncompressed_size));
  put16(out_, static_cast<std::uint16_t>(c.name.size()));
  put16(out_, extra ? static_cast<std::uint16_t>(extra + 4) : 0);
  put16(out_, 0);  // comment
  put16(out_, 0);  // disk
  put16(out_, 0);  // internal attributes
  put32(out_, 0);  // external attributes
  put32(out_, far ? kSize32Marker : static_cast<std::uint32_t>(c.offset));
  put_name(out_, c.name);
  if (extra) {
    put16(out_, kZip64ExtraId);
    put16(out_, extra);
    // The order is fixed: uncompressed size, compressed size, offset, each present only if its
    // 32-bit field holds the marker. apply_zip64_extra reads them back the same way.
    if (c.zip64) {
      put64(out_, c.uncompressed_size);
      put64(out_, c.compressed_size);
    }
    if (far) put64(out_, c.offset);
  }
}

XlsxResult<std::vector<std::uint8_t>> ZipWriter::finish() {
  if (finished_) return XlsxError::zip("the archive is already finished");
  // Set before anything is written, so a second call is refused even if the final flush fails.
  finished_ = true;
  compressor_.reset();
  const std::uint64_t cd_offset = position();
  for (const Central& c : central_) write_central(c);
  const std::uint64_t cd_size = position() - cd_offset;
  const std::uint64_t count = central_.size();
  central_.clear();
  // A value equal to its marker also needs ZIP64, as a reader could not tell it from the marker:
  // 65534 entries fit the plain record, 65535 do not.
  const bool zip64 = count >= kCount16Marker || cd_size >= kSize32Marker || cd_offset >= kSize32Marker;
  if (zip64) {
    const std::uint64_t end64 = position();
    put32(out_, kZip64EndSig);
    // The record's size field leaves out the 4-byte signature and its own 8 bytes.
    put64(out_, kZip64EndSize - 12);
    put16(out_, kVersion45);
    put16(out_, kVersion45);
    put32(out_, 0);
    put32(out_, 0);
    put64(out_, count);
    put64(out_, count);
    put64(out_, cd_size);
    put64(out_, cd_offset);
    put32(out_, kZip64LocatorSig);
    put32(out_, 0);
    put64(out_, end64);
    put32(out_, 1);
  }
  put32(out_, kEndOfCentralSig);
  put16(out_, 0);
  put16(out_, 0);
  // Capping makes a value that is too large become the marker: 70000 entries are written as 65535
  // here, with the true count in the ZIP64 record.
  put16(out_, static_cast<std::uint16_t>(std::min<std::uint64_t>(count, kCount16Marker)));
  put16(out_, static_cast<std::uint16_t>(std::min<std::uint64_t>(count, kCount16Marker)));
  put32(out_, static_cast<std::uint32_t>(std::min<std::uint64_t>(cd_size, kSize32Marker)));
  put32(out_, static_cast<std::uint32_t>(std::min<std::uint64_t>(cd_offset, kSize32Marker)));
  put16(out_, 0);
  if (auto flushed = flush_out(); !flushed) return std::move(flushed).take_error();
  // With an output set, the flush has just emptied out_, so the vector returned is empty.
  return std::move(out_);
}

// Without an output this succeeds and leaves the bytes in out_. flushed_ grows only after a
// successful write, in step with the clearing of out_.
XlsxResult<void> ZipWriter::flush_out() {
  if (output_ == nullptr || out_.empty()) return {};
  if (!output_->write(out_)) return XlsxError::zip("the archive could not be written");
  flushed_ += out_.size();
  out_.clear();
  return {};
}

}  // namespace tabloom::package::zip
