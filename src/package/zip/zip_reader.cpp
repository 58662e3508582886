// The ZIP archive reader: end records (with ZIP64), the central directory,
// entry names, and bounded reads of stored and deflated entries.
#include "package/zip/zip_reader.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "package/zip/internal/zip_names.h"
#include "package/zip/zip_format.h"

namespace tabloom::package::zip {
namespace {

struct Directory {
  std::uint64_t count = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  bool zip64 = false;
  std::uint64_t end_pos = 0;  // where the record that describes the directory starts
};

bool has_sig(std::span<const std::uint8_t> b, std::uint64_t pos, std::size_t len, std::uint32_t sig) {
  return pos <= b.size() && b.size() - pos >= len && le32(b.data() + pos) == sig;
}

// The largest expansion of deflate: a 258-byte match costs at least two bits.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

XlsxError damaged(std::string what) { return XlsxError::zip(std::move(what)); }

// The end-of-central-directory record nearest the end whose comment ends
// the file; failing that (bytes appended after the archive), the nearest
// whose comment fits.
std::optional<std::uint64_t> find_end_record(std::span<const std::uint8_t> b) {
  if (b.size() < kEndOfCentralSize) return std::nullopt;
  const std::uint64_t last = b.size() - kEndOfCentralSize;
  const std::uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  std::optional<std::uint64_t> fitting;
  for (std::uint64_t p = last + 1; p-- > first;) {
    if (le32(b.data() + p) != kEndOfCentralSig) continue;
    const std::uint64_t end = p + kEndOfCentralSize + le16(b.data() + p + 20);
    if (end == b.size()) return p;
    if (end < b.size() && !fitting) fitting = p;
  }
  return fitting;
}

XlsxResult<Directory> read_zip64_end(std::span<const std::uint8_t> b, std::uint64_t locator) {
  const std::uint64_t stated = le64(b.data() + locator + 8);
  // A stub in front of the archive moves every record; the ZIP64 end record
  // then stands right before its locator instead of at the stated offset.
  std::uint64_t pos = stated;
  if (!has_sig(b, pos, kZip64EndSize, kZip64EndSig)) {
    if (locator < kZip64EndSize) return damaged("damaged ZIP64 end of central directory");
    pos = locator - kZip64EndSize;
    if (!has_sig(b, pos, kZip64EndSize, kZip64EndSig))
      return damaged("damaged ZIP64 end of central directory");
  }
  Directory d;
  d.count = le64(b.data() + pos + 32);
  d.size = le64(b.data() + pos + 40);
  d.offset = le64(b.data() + pos + 48);
  d.zip64 = true;
  d.end_pos = pos;
  return d;
}

XlsxResult<Directory> read_directory_location(std::span<const std::uint8_t> b) {
  auto end = find_end_record(b);
  if (!end) return damaged("end of central directory not found");
  const std::uint64_t p = *end;
  if (p >= kZip64LocatorSize && le32(b.data() + p - kZip64LocatorSize) == kZip64LocatorSig) {
    return read_zip64_end(b, p - kZip64LocatorSize);
  }
  Directory d;
  d.count = le16(b.data() + p + 10);
  d.size = le32(b.data() + p + 12);
  d.offset = le32(b.data() + p + 16);
  d.end_pos = p;
  if (d.count == kCount16Marker || d.size == kSize32Marker || d.offset == kSize32Marker) {
    // Marked values without a ZIP64 record: read them as written when they fit.
    if (d.size > p) return damaged("ZIP64 end of central directory missing");
  }
  return d;
}

// Applies the ZIP64 extra field of a central record to the marked fields.
bool apply_zip64_extra(std::span<const std::uint8_t> extra, ZipEntry& e, bool usize_marked, bool csize_marked,
                       bool offset_marked) {
  std::size_t i = 0;
  while (i + 4 <= extra.size()) {
    const std::uint16_t id = le16(extra.data() + i);
    const std::uint16_t len = le16(extra.data() + i + 2);
    if (i + 4 + len > extra.size()) break;
    if (id == kZip64ExtraId) {
      const std::uint8_t* f = extra.data() + i + 4;
      std::size_t left = len;
      auto take = [&](std::uint64_t& field) {
        if (left < 8) return false;
        field = le64(f);
        f += 8;
        left -= 8;
        return true;
      };
      if (usize_marked && !take(e.uncompressed_size)) return false;
      if (csize_marked && !take(e.compressed_size)) return false;
      if (offset_marked && !take(e.local_header_offset)) return false;
      e.zip64 = true;
      return true;
    }
    i += 4 + len;
  }
  return !(usize_marked || csize_marked || offset_marked);
}

}  // namespace

XlsxResult<ZipArchive> ZipArchive::open(std::span<const std::uint8_t> bytes, std::uint64_t max_entries) {
  return open_with(bytes, max_entries, nullptr);
}

XlsxResult<ZipArchive> ZipArchive::open_keeping(std::span<const std::uint8_t> bytes, std::uint64_t max_entries,
                                                const std::function<bool(std::string_view)>& keep) {
  return open_with(bytes, max_entries, &keep);
}

XlsxResult<ZipArchive> ZipArchive::open_with(std::span<const std::uint8_t> bytes, std::uint64_t max_entries,
                                             const std::function<bool(std::string_view)>* keep) {
  auto dir_r = read_directory_location(bytes);
  YXO_XLSX_TRY(dir_r);
  const Directory dir = *dir_r;
  if (dir.size > dir.end_pos || dir.count > dir.size / kCentralHeaderSize) {
    return damaged("damaged central directory");
  }
  if (dir.count > max_entries) return XlsxError::too_large(std::to_string(dir.count) + " zip entries");
  ZipArchive archive;
  archive.bytes_ = bytes;
  std::uint64_t start = dir.offset;
  const std::uint64_t expected = dir.end_pos - dir.size;
  if (start != expected && !has_sig(bytes, start, 4, kCentralHeaderSig) && expected > start &&
      (dir.size == 0 || has_sig(bytes, expected, 4, kCentralHeaderSig))) {
    archive.shift_ = expected - start;
    start = expected;
  }
  if (start > dir.end_pos || dir.end_pos - start < dir.size) return damaged("damaged central directory");
  const std::uint64_t end = start + dir.size;
  if (keep == nullptr) archive.entries_.reserve(static_cast<std::size_t>(dir.count));
  std::uint64_t pos = start;
  std::uint64_t records = 0;
  const std::uint8_t* b = bytes.data();
  while (pos < end) {
    if (end - pos < kCentralHeaderSize || le32(b + pos) != kCentralHeaderSig) {
      return damaged("damaged central directory");
    }
    const std::uint8_t* h = b + pos;
    const std::size_t name_len = le16(h + 28), extra_len = le16(h + 30), comment_len = le16(h + 32);
    if (end - pos - kCentralHeaderSize < name_len + extra_len + comment_len) {
      return damaged("damaged central directory");
    }
    pos += kCentralHeaderSize + name_len + extra_len + comment_len;
    if (++records > max_entries) continue;  // only counted, for the message
    ZipEntry e;
    e.flags = le16(h + 8);
    e.method = le16(h + 10);
    e.crc = le32(h + 16);
    e.compressed_size = le32(h + 20);
    e.uncompressed_size = le32(h + 24);
    e.local_header_offset = le32(h + 42);
    std::span<const std::uint8_t> raw_name(h + kCentralHeaderSize, name_len);
    std::span<const std::uint8_t> extra(h + kCentralHeaderSize + name_len, extra_len);
    if (!apply_zip64_extra(extra, e, e.uncompressed_size == kSize32Marker, e.compressed_size == kSize32Marker,
                           e.local_header_offset == kSize32Marker)) {
      return damaged("damaged ZIP64 field of entry " + quote_entry_name(raw_name));
    }
    // Decoding from code page 437 changes no ASCII byte and makes none, so
    // the stored bytes tell whether the name is safe.
    const std::string_view stored(reinterpret_cast<const char*>(raw_name.data()), raw_name.size());
    if (const char* why = unsafe_name_reason(stored)) {
      return damaged("unsafe entry name " + quote_entry_name(raw_name) + " (" + why + ")");
    }
    if (keep != nullptr && !(*keep)(stored)) continue;
    e.name = decode_entry_name(raw_name, (e.flags & kFlagUtf8Name) != 0);
    archive.entries_.push_back(std::move(e));
  }
  if (records > max_entries) return XlsxError::too_large(std::to_string(records) + " zip entries");
  const std::uint64_t n = records;
  if (dir.zip64 ? n != dir.count : (n & 0xFFFF) != dir.count) {
    return damaged("central directory holds " + std::to_string(n) + " entries, the end record says " +
                   std::to_string(dir.count));
  }
  return archive;
}

XlsxResult<std::span<const std::uint8_t>> ZipArchive::open_entry(std::size_t i) const {
  const ZipEntry& e = entries_[i];
  if ((e.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || e.method == kMethodAes) {
    return damaged("entry is encrypted");
  }
  if (e.method != kMethodStored && e.method != kMethodDeflate) {
    return damaged("unsupported compression method " + std::to_string(e.method));
  }
  const std::uint64_t at = e.local_header_offset + shift_;
  if (at < e.local_header_offset || !has_sig(bytes_, at, kLocalHeaderSize, kLocalHeaderSig)) {
    return damaged("damaged local header");
  }
  const std::uint64_t data =
      at + kLocalHeaderSize + le16(bytes_.data() + at + 26) + le16(bytes_.data() + at + 28);
  if (data > bytes_.size() || bytes_.size() - data < e.compressed_size) {
    return damaged("entry data runs past the end of the archive");
  }
  return bytes_.subspan(static_cast<std::size_t>(data), static_cast<std::size_t>(e.compressed_size));
}

XlsxResult<EntryRead> ZipArchive::read(std::size_t i, std::uint64_t limit, std::uint64_t first_reserve,
                                       const InflateWatch* watch) const {
  auto data_r = open_entry(i);
  YXO_XLSX_TRY(data_r);
  const std::span<const std::uint8_t> data = *data_r;
  const ZipEntry& e = entries_[i];
  EntryRead result;
  std::uint64_t produced = 0;
  if (e.method == kMethodStored) {
    produced = data.size();
    if (produced <= limit && produced == e.uncompressed_size) {
      if (watch != nullptr) {
        if (std::optional<XlsxError> stop = (*watch)(data)) return std::move(*stop);
      }
      result.bytes.assign(data.begin(), data.end());
    }
  } else {
    // Keep no more than the declared size: bytes past it only prove the
    // entry lies, so they are counted, not stored. The whole declared size
    // is reserved at once only when the compressed bytes present could
    // really expand to it (deflate expands at most 1032 to 1), so a lying
    // size can never reserve more than the data could fill.
    // Inflating stops one byte past the declared size too: an entry that
    // lies about its size is damaged, and finding that out never costs more
    // than the size it declared.
    const std::uint64_t keep = std::min(e.uncompressed_size, limit);
    const bool plausible = keep / kMaxDeflateRatio <= data.size();
    auto n = inflate_bounded(data, result.bytes, keep, keep, plausible ? keep : first_reserve, watch);
    YXO_XLSX_TRY(n);
    produced = *n;
    if (produced > e.uncompressed_size && e.uncompressed_size < limit) {
      return damaged("entry expands to more than the " + std::to_string(e.uncompressed_size) +
                     " bytes its directory record says");
    }
  }
  if (produced > limit) {
    result.bytes = {};
    result.over_limit = true;
    return result;
  }
  if (produced != e.uncompressed_size) {
    return damaged("entry expands to " + std::to_string(produced) + " bytes, not the " +
                   std::to_string(e.uncompressed_size) + " its directory record says");
  }
  if (crc32(result.bytes) != e.crc) return damaged("CRC mismatch");
  return result;
}

}  // namespace tabloom::package::zip
