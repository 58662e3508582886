// Hand-built ZIP archives and deflate streams for the tests.
#include "raw_zip.h"

namespace tabloom::package::testing {
namespace {

// Little-endian, as ZIP fields are: 0x4b50 goes out as 50 4B, the letters PK. The cast keeps just
// the low 16 bits, so 65536 is written as 0.
void put16(Bytes& out, std::uint64_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint64_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}
void put64(Bytes& out, std::uint64_t v) {
  put32(out, v & 0xFFFFFFFF);
  put32(out, v >> 32);
}

// Packs deflate's bit order: the first bit goes into bit 0 of a byte, and bits left unused in the
// last byte stay zero.
class BitWriter {
 public:
  void bits(std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) {
      if (used_ == 0) out_.push_back(0);
      out_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  // Huffman codes go most significant bit first.
  void code(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bits((value >> i) & 1, 1);
  }
  // Last call on a writer: the bytes move out while used_ keeps its value.
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
  // Bits already filled in the last byte of out_; 0 means the next bit opens a new byte.
  int used_ = 0;
};

}  // namespace

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::uint32_t reference_crc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is
    // mixed in only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// For n = 1000: one literal, three runs of 258 (774 bytes), then the last 225 zeros as literals,
// 233 bytes of output in all. With n = 0 the block holds only its end code.
Bytes deflate_zeros(std::uint64_t n) {
  BitWriter w;
  w.bits(1, 1);  // final block
  w.bits(1, 2);  // fixed Huffman codes
  std::uint64_t left = n;
  // A distance-1 copy repeats the byte before it, so one literal has to exist ahead of the first
  // run.
  if (left > 0) {
    w.code(0x30, 8);  // literal 0
    --left;
  }
  for (; left >= 258; left -= 258) {
    w.code(0xC5, 8);  // length 258
    w.code(0, 5);     // distance 1
  }
  for (; left > 0; --left) w.code(0x30, 8);
  w.code(0, 7);  // end of block
  return w.take();
}

RawEntry stored(std::string name, std::string_view content) {
  RawEntry e;
  e.name = std::move(name);
  e.payload = to_bytes(content);
  return e;
}

RawEntry zero_bomb(std::string name, std::uint64_t expanded, std::uint64_t declared) {
  RawEntry e;
  e.name = std::move(name);
  e.payload = deflate_zeros(expanded);
  e.method = 8;
  e.declared = declared;
  // Keeps build_raw_zip from filling in the CRC of the compressed bytes. A test that needs the CRC
  // check to pass sets the CRC of the expanded zeros itself.
  e.crc = 0;
  return e;
}

Bytes build_raw_zip(const std::vector<RawEntry>& entries, const RawZipOptions& options) {
  Bytes out = options.prefix;
  const std::uint64_t base = out.size();
  std::vector<std::uint64_t> offsets;
  for (const RawEntry& e : entries) {
    // Counted from the end of the prefix, so a reader has to add the prefix's length.
    offsets.push_back(out.size() - base);
    const std::uint64_t usize = e.declared.value_or(e.payload.size());
    const std::uint32_t crc = e.crc.value_or(reference_crc32(e.payload));
    put32(out, 0x04034b50);
    put16(out, e.zip64 ? 45 : 20);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, crc);
    put32(out, e.zip64 ? 0xFFFFFFFF : e.payload.size());
    put32(out, e.zip64 ? 0xFFFFFFFF : usize);
    put16(out, e.name.size());
    put16(out, e.zip64 ? 20 : 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    if (e.zip64) {
      // The uncompressed size comes first here, the reverse of the fixed fields above. Four bytes
      // of id and length plus two 8-byte sizes make the 20 announced.
      put16(out, 1);
      put16(out, 16);
      put64(out, usize);
      put64(out, e.payload.size());
    }
    out.insert(out.end(), e.payload.begin(), e.payload.end());
  }
  const std::uint64_t cd_offset = out.size() - base;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    const std::uint64_t usize = e.declared.value_or(e.payload.size());
    put32(out, 0x02014b50);
    put16(out, 45);
    put16(out, e.zip64 ? 45 : 20);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, e.crc.value_or(reference_crc32(e.payload)));
    put32(out, e.zip64 ? 0xFFFFFFFF : e.payload.size());
    put32(out, e.zip64 ? 0xFFFFFFFF : usize);
    put16(out, e.name.size());
    put16(out, e.zip64 ? 28 : 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, e.zip64 ? 0xFFFFFFFF : offsets[i]);
    out.insert(out.end(), e.name.begin(), e.name.end());
    if (e.zip64) {
      put16(out, 1);
      put16(out, 24);
      put64(out, usize);
      put64(out, e.payload.size());
      put64(out, offsets[i]);
    }
  }
  const std::uint64_t cd_size = out.size() - base - cd_offset;
  const std::uint64_t n = entries.size();
  if (options.zip64_end) {
    const std::uint64_t end64 = out.size() - base;
    put32(out, 0x06064b50);
    // Size of the record without its signature and this field: 56 - 12 = 44.
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, n);
    put64(out, n);
    put64(out, cd_size);
    put64(out, cd_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, end64);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // The all-ones markers send a reader to the 64-bit values in the ZIP64 end record.
  put16(out, options.zip64_end ? 0xFFFF : n);
  put16(out, options.zip64_end ? 0xFFFF : n);
  put32(out, options.zip64_end ? 0xFFFFFFFF : cd_size);
  put32(out, options.zip64_end ? 0xFFFFFFFF : cd_offset);
  put16(out, options.comment.size());
  out.insert(out.end(), options.comment.begin(), options.comment.end());
  return out;
}

}  // namespace tabloom::package::testing
