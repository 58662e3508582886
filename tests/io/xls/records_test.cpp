// The BIFF8 record stream: record splitting, CONTINUE joins, field reads
// across joins, the three string forms and every refusal.
#include <gtest/gtest.h>

#include <memory>

#include "xls_test_util.h"

namespace tabloom::io::xls {
namespace records_test {
namespace {

using namespace testing;

// The records of a stream, kept with the bytes they borrow.
struct Records {
  // The bytes sit on the heap behind a shared pointer, so moving or copying a Records leaves the
  // address that the fragments point into unchanged.
  std::shared_ptr<const Bytes> bytes;
  std::vector<BiffRecord> list;
  std::size_t size() const { return list.size(); }
  bool empty() const { return list.empty(); }
  const BiffRecord& operator[](std::size_t i) const { return list[i]; }
};

// Copies the input, then reads until the stream ends or the first error. After an error the
// records read before it are still returned, so a caller that passes no error string just sees a
// shorter list; on success the string is left untouched.
Records all_records(const Bytes& input, std::string* error = nullptr) {
  Records out{std::make_shared<const Bytes>(input), {}};
  BiffRecordStream stream(*out.bytes, 0);
  for (;;) {
    auto next = stream.next_record();
    if (!next.ok()) {
      if (error) *error = next.error().text;
      return out;
    }
    // An ok result that holds no value marks the end of the stream, as distinct from an error.
    if (!next->has_value()) return out;
    out.list.push_back(std::move(**next));
  }
}

TEST(XlsRecords, SplitsRecordsAndJoinsContinues) {
  const Bytes bytes = cat({rec(0x0203, {1, 2}), rec(0x003C, {3}), rec(0x003C, {}), rec(0x0201, {}),
                           rec(0x003C, {9})});
  std::string error;
  const auto records = all_records(bytes, &error);
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].record_type, 0x0203);
  // The record's own body and its two CONTINUE bodies give three fragments; the empty CONTINUE
  // counts too, as does the empty body of 0x0201 below.
  EXPECT_EQ(records[0].fragments.size(), 3u);
  EXPECT_EQ(records[1].record_type, 0x0201);
  EXPECT_EQ(records[1].fragments.size(), 2u);
  EXPECT_TRUE(all_records({}).empty());
}

TEST(XlsRecords, AStrayContinueIsARecordOfItsOwn) {
  const auto records = all_records(cat({rec(0x003C, {1}), rec(0x003C, {2})}));
  // With no record before it to join, the first CONTINUE starts one, and the second joins that.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].record_type, 0x003C);
  EXPECT_EQ(records[0].fragments.size(), 2u);
}

TEST(XlsRecords, TruncationMessages) {
  // A header takes four bytes, type then length, so one to three bytes left over cannot form one.
  for (std::size_t tail = 1; tail <= 3; ++tail) {
    std::string error;
    Bytes bytes = rec(0x0203, {1});
    bytes.resize(bytes.size() + tail, 0);
    all_records(bytes, &error);
    EXPECT_EQ(error, "XLS: truncated record header") << tail;
  }
  std::string error;
  all_records(B().u16(0x0203).u16(10).u8(1), &error);
  EXPECT_EQ(error, "XLS: truncated record");
  // The first record is complete, but the CONTINUE that would extend it declares 4 bytes and has
  // 1, so the join fails.
  all_records(cat({rec(0x0203, {1}), B().u16(0x003C).u16(4).u8(1)}), &error);
  EXPECT_EQ(error, "XLS: truncated record");
}

TEST(XlsRecords, ReadsStraddleJoinsAndPassEmptyFragments) {
  const auto records = all_records(cat({rec(0x0203, {0x34}), rec(0x003C, {}), rec(0x003C, {0x12, 0xAA})}));
  ASSERT_EQ(records.size(), 1u);
  RecordCursor c(records[0].fragments);
  EXPECT_EQ(c.remaining(), 3u);
  // The low byte 0x34 ends the first fragment and the high byte 0x12 starts the third; the read
  // has to step over the empty one between them.
  EXPECT_EQ(*c.read_u16(), 0x1234);
  EXPECT_EQ(*c.read_u8(), 0xAA);
  EXPECT_EQ(c.remaining(), 0u);
  auto past = c.read_u8();
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().text, "XLS: record is shorter than its contents");
}

TEST(XlsRecords, EmptyRecordAndRestBytes) {
  const auto empty = all_records(rec(0x0201, {}));
  RecordCursor e(empty[0].fragments);
  EXPECT_EQ(e.remaining(), 0u);
  EXPECT_FALSE(e.read_u8().ok());
  const auto records = all_records(cat({rec(0x0203, {1, 2, 3}), rec(0x003C, {4, 5})}));
  RecordCursor c(records[0].fragments);
  ASSERT_TRUE(c.skip(2).ok());
  // After the skip, 3 is left in the first fragment and 4, 5 in the second; rest_bytes joins them
  // and moves the cursor to the end.
  EXPECT_EQ(c.rest_bytes(), (Bytes{3, 4, 5}));
  EXPECT_EQ(c.remaining(), 0u);
  EXPECT_FALSE(c.read_u8().ok());
  RecordCursor d(records[0].fragments);
  EXPECT_FALSE(d.skip(6).ok());
}

TEST(XlsRecords, StringsTakeAFreshFlagsByteAtAJoin) {
  // "ab" in 8 bits, then a CONTINUE whose flags byte 0x01 switches to 16-bit.
  const Bytes first = B().u16(4).u8(0).ascii("ab");
  // The count of 4 covers characters on both sides of the join, so two remain here: U+0416, which
  // is D0 96 in UTF-8, and d.
  const Bytes second = B().u8(0x01).u16(0x0416).u16('d');
  auto records = all_records(cat({rec(0x00FC, first), rec(0x003C, second)}));
  RecordCursor c(records[0].fragments);
  // The literal is split because the hex escape would otherwise take the d as one more digit.
  EXPECT_EQ(*read_unicode_string(c), "ab\xD0\x96" "d");
  // 16-bit first, back to 8-bit after the join.
  records = all_records(cat({rec(0x00FC, B().u16(2).u8(1).u16('x')), rec(0x003C, B().u8(0).ascii("y"))}));
  RecordCursor d(records[0].fragments);
  EXPECT_EQ(*read_unicode_string(d), "xy");
}

TEST(XlsRecords, StringCharactersAndLimits) {
  // 8-bit characters are taken as the code points U+0000 to U+00FF, not through a Windows code
  // page: 0x80 becomes U+0080 (C2 80), not the euro sign.
  const auto records = all_records(rec(0x0204, B().u8(3).u8(0).u8(0xE9).u8(0x80).u8(0xFF)));
  RecordCursor c(records[0].fragments);
  EXPECT_EQ(*read_short_string(c), "\xC3\xA9\xC2\x80\xC3\xBF");
  // An unpaired surrogate becomes U+FFFD, and the character after it is kept.
  const auto lone = all_records(rec(0x0204, B().u16(2).u8(1).u16(0xD800).u16('a')));
  RecordCursor l(lone[0].fragments);
  EXPECT_EQ(*read_unicode_string(l), "\xEF\xBF\xBD" "a");
  const auto big = all_records(rec(0x0204, {}));
  RecordCursor b(big[0].fragments);
  // The record is empty, so this error shows that the limit is tested before any character is
  // read; a count of exactly the limit passes that test and fails for lack of bytes.
  auto too_long = read_string_chars(b, kMaxStringChars + 1, false);
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().text, "XLS: string too long");
  RecordCursor b2(big[0].fragments);
  EXPECT_EQ(read_string_chars(b2, kMaxStringChars, false).error().text,
            "XLS: record is shorter than its contents");
}

TEST(XlsRecords, RichStringsSkipRunsAndPhoneticBlocks) {
  // Two runs in the next CONTINUE are skipped without a flags byte.
  const Bytes body = B().u16(2).u8(0x08).u16(2).ascii("hi");
  // Two runs of 4 bytes fill the second fragment. Were one byte taken as flags, the cursor would
  // end inside the third fragment and "z" would not read back.
  auto records = all_records(cat({rec(0x00FC, body), rec(0x003C, B().u32(1).u32(2)), rec(0x003C, B().u16(1).u8(0).ascii("z"))}));
  RecordCursor c(records[0].fragments);
  EXPECT_EQ(*read_rich_string(c), "hi");
  EXPECT_EQ(*read_unicode_string(c), "z");
  // Flags 0x0C announce both blocks: one run (4 bytes) and 3 phonetic bytes. Their sizes stand
  // before the characters, the blocks themselves after.
  const Bytes phonetic = B().u16(1).u8(0x0C).u16(1).u32(3).ascii("q").u32(0).u8(1).u8(2).u8(3);
  records = all_records(rec(0x00FC, phonetic));
  RecordCursor p(records[0].fragments);
  EXPECT_EQ(*read_rich_string(p), "q");
  EXPECT_EQ(p.remaining(), 0u);
  // Three runs need 12 bytes and only 4 follow the text.
  records = all_records(rec(0x00FC, B().u16(1).u8(0x08).u16(3).ascii("q").u32(0)));
  RecordCursor short_runs(records[0].fragments);
  EXPECT_EQ(read_rich_string(short_runs).error().text, "XLS: string formatting runs past the end of the record");
}

}  // namespace
}  // namespace records_test
}  // namespace tabloom::io::xls
