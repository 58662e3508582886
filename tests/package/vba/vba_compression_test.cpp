// decompress_vba_container and VbaRecordReader: chunk headers, literals,
// copy tokens and the output limit.
#include "package/vba/vba_compression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vba_test_support.h"

namespace tabloom::package {
namespace vba_compression_test {
namespace {

using testing::TestBytes;

// Folds both results into one string so that a table row can expect either bytes or an error. The
// "ok:" prefix keeps output apart from error text, and an empty success reads as "ok:".
std::string outcome(const TestBytes& bytes, std::size_t limit = 1 << 20) {
  auto out = decompress_vba_container(bytes, limit);
  if (!out.ok()) return out.error();
  return "ok:" + std::string(out->begin(), out->end());
}

// Builds a container of one chunk: signature byte, little-endian header, data. The header is not
// checked against the data, so a case can declare a size that is wrong.
TestBytes with_chunk(std::uint16_t header, const TestBytes& data) {
  TestBytes out;
  out.reserve(3 + data.size());
  out.push_back(0x01);
  testing::put_u16(out, header);
  for (std::uint8_t b : data) out.push_back(b);
  return out;
}

// A compressed chunk of `data`, its size field taken from the data.
TestBytes compressed_chunk(const TestBytes& data) {
  // The size field holds the whole chunk length minus 3. With the two header bytes counted that is
  // data.size() - 1, so four data bytes give 0xB003. The data must not be empty, or the
  // subtraction wraps.
  return with_chunk(static_cast<std::uint16_t>(0xB000 | (data.size() - 1)), data);
}

TEST(VbaCompression, Containers) {
  struct Case {
    const char* label;
    TestBytes bytes;
    std::string expected;
  };
  // In the overlapping copy, flag byte 0x04 marks the third token as a copy. Token 0x1001 has 4
  // offset bits at this point: offset 1 + 1 = 2, length 1 + 3 = 4, so "ab" grows to "ababab" by
  // reading bytes the copy itself wrote. Token 0x1000 after a single byte also means offset 2,
  // which reaches before the chunk.
  const Case cases[] = {
      {"signature only", {0x01}, "ok:"},
      {"empty input", {}, "truncated VBA record"},
      {"other signature", {0x02}, "invalid VBA compressed-container signature"},
      {"header of size 3", with_chunk(0xB000, {0x00}), "ok:"},
      {"chunk signature 2", with_chunk(0xA000, {0x00}), "invalid VBA chunk signature"},
      {"chunk larger than the input", with_chunk(0xB005, {0x00, 'a'}), "truncated VBA compressed chunk"},
      {"half a chunk header", {0x01, 0x00}, "truncated VBA record"},
      {"literals", compressed_chunk({0x00, 'a', 'b', 'c'}), "ok:abc"},
      {"overlapping copy", compressed_chunk({0x04, 'a', 'b', 0x01, 0x10}), "ok:ababab"},
      {"offset one repeats", compressed_chunk({0x02, 'z', 0x00, 0x00}), "ok:zzzz"},
      {"copy with no source", compressed_chunk({0x01, 0x00, 0x00}), "VBA copy token has no source"},
      {"copy from before the chunk", compressed_chunk({0x02, 'a', 0x00, 0x10}), "invalid or oversized VBA copy token"},
      {"half a copy token", compressed_chunk({0x02, 'a', 0x00}), "truncated VBA copy token"},
      {"raw chunk of another size", with_chunk(0x3000, {'a'}), "invalid uncompressed VBA chunk size"},
      {"raw chunk cut short", with_chunk(0x3FFF, TestBytes(100, 'r')), "truncated VBA compressed chunk"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.bytes), c.expected) << c.label;
}

TEST(VbaCompression, RawChunkIsCopied) {
  TestBytes raw(4096);
  // Multiplying by 7 runs through all 256 byte values before repeating, so shifted or dropped
  // bytes would show in the comparison.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7);
  auto out = decompress_vba_container(with_chunk(0x3FFF, raw), 4096);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(*out, raw);
  // The limit is inclusive: 4,096 bytes pass at 4,096 and fail at 4,095.
  EXPECT_EQ(decompress_vba_container(with_chunk(0x3FFF, raw), 4095).error(), "VBA decompression budget exceeded");
}

TEST(VbaCompression, OutputLimit) {
  // Each flag byte covers up to eight tokens, so the second 0x00 is a flag byte and not data: 13
  // bytes decode to 11.
  TestBytes eleven = {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 'i', 'j', 'k'};
  EXPECT_EQ(outcome(compressed_chunk(eleven), 11), "ok:abcdefghijk");
  EXPECT_EQ(outcome(compressed_chunk(eleven), 10), "VBA decompression budget exceeded");
  // A copy that would pass the limit.
  EXPECT_EQ(outcome(compressed_chunk({0x02, 'z', 0x00, 0x00}), 3), "invalid or oversized VBA copy token");
}

TEST(VbaCompression, ChunkOutputIsBoundedBy4096) {
  // A literal and copy tokens of the longest length make 4,096 bytes; one more
  // literal or copy token is refused.
  TestBytes data = {0x02, 'x', 0xFF, 0x0F};  // copy of 4,098 at difference 1 would pass 4,096
  // Token 0x0FFF asks for 0xFFF + 3 = 4,098 bytes. The output limit here is 1 MiB, so the refusal
  // comes from the chunk bound.
  EXPECT_EQ(outcome(compressed_chunk(data)), "invalid or oversized VBA copy token");
  data = {0x02, 'x', 0xFC, 0x0F};  // 4,095 copied: the chunk holds 4,096 bytes
  auto full = decompress_vba_container(compressed_chunk(data), 1 << 20);
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(full->size(), 4096u);
  const TestBytes literal_after = {0x02, 'x', 0xFC, 0x0F, 'y'};
  EXPECT_EQ(outcome(compressed_chunk(literal_after)), "VBA decompression budget exceeded");
  // Flag byte 0x06 marks the second and third tokens as copies. The last one asks for 3 bytes when
  // the chunk is already full, and its error differs from that of a literal in the same place.
  const TestBytes copy_after = {0x06, 'x', 0xFC, 0x0F, 0x00, 0x00};
  EXPECT_EQ(outcome(compressed_chunk(copy_after)), "invalid or oversized VBA copy token");
}

TEST(VbaCompression, TestCompressorRoundTrips) {
  std::string text;
  // Four spaces are the shortest run that the test compressor turns into a copy: one literal, then
  // a copy of 3. The 9,000 spaces added below fill whole slices, which gives long copies as well.
  for (int i = 0; i < 2000; ++i) text += "Sub Line" + std::to_string(i) + "()    \r\n";
  text += std::string(9000, ' ');
  auto out = decompress_vba_container(testing::compress_vba(text), 1 << 20);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(std::string(out->begin(), out->end()), text);
}

TEST(VbaRecordReader, TakesAndPeeks) {
  const TestBytes bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
  VbaRecordReader r(bytes);
  EXPECT_EQ(r.peek_u16(), 0x1234);
  EXPECT_EQ(r.read_u16().value(), 0x1234);
  // Four bytes are left, so taking five fails, and the position stays at 2 for the next read.
  EXPECT_EQ(r.take(5).error(), "truncated VBA record");
  EXPECT_EQ(r.position(), 2u);
  EXPECT_EQ(r.read_u32().value(), 0x12345678u);
  EXPECT_FALSE(r.peek_u16().has_value());
  // The position is 6 here, and adding the largest size_t would wrap round, so this has an error
  // of its own instead of the truncation one.
  EXPECT_EQ(r.take(static_cast<std::size_t>(-1)).error(), "VBA record size overflow");
}

TEST(VbaRecordReader, Records) {
  TestBytes bytes;
  testing::put_record(bytes, 0x0003, {0xE4, 0x04});
  testing::put_record(bytes, 0x0003, {0xE4, 0x04, 0, 0});
  testing::put_u16(bytes, 0x0002);
  VbaRecordReader r(bytes);
  auto body = r.expect_fixed_record(0x0003, 2);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(body->size(), 2u);
  // The second record has the right id but a body of 4 bytes. The check below then meets 0x0002,
  // which shows that the refused record was consumed whole.
  EXPECT_EQ(r.expect_fixed_record(0x0003, 2).error(), "invalid VBA record size");
  EXPECT_EQ(r.expect_id(0x0001).error(), "unsupported or damaged VBA record: expected 0x0001, got 0x0002");
}

}  // namespace
}  // namespace vba_compression_test
}  // namespace tabloom::package
