// The .xlsb record stream: framing, extension blocks, payload readers and
// the import budget.
#include "io/xlsb/records.h"

#include <gtest/gtest.h>

#include "xlsb_test_util.h"

namespace tabloom::io::xlsb {
namespace {

using namespace test_util;

// Every record the reader hands out, or the error text that stopped it.
struct Drained {
  std::vector<std::uint16_t> ids;
  std::string error;
};
// Ids read before an error stay in the result, so a test can check both how far the reader got and
// why it stopped. An empty error text means a normal end of the part.
Drained drain(const Bytes& part, ImportWarnings& warnings) {
  XlsbRecordReader reader(view(part));
  Drained out;
  for (;;) {
    auto r = reader.next_record(warnings);
    if (!r.ok()) {
      out.error = r.error().text;
      return out;
    }
    if (!*r) return out;
    out.ids.push_back((*r)->id);
  }
}

// Ids carry seven bits a byte, low group first, and a set top bit says another byte follows. So
// 0x81 0x01 is 1 + 1 * 128 = 129, and 0xFF 0xFF is 127 + 127 * 128 = 16383. 0x80 0x00 spells 0 in
// two bytes and is refused. The last two cases run out of bytes in the payload and in the id.
TEST(XlsbRecords, FramingOfIdsAndSizes) {
  struct Case {
    Bytes bytes;
    std::vector<std::uint16_t> ids;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, {}, ""},
      {{0x80, 0x00, 0x00}, {}, "XLSB: invalid two-byte record type"},
      {{0x81, 0x01, 0x00}, {129}, ""},
      {{0xFF, 0xFF, 0x00}, {16383}, ""},
      {{0x05, 0x02, 0xAA}, {}, "XLSB: truncated record or string"},
      {{0x81}, {}, "XLSB: truncated record or string"},
  };
  for (const Case& c : cases) {
    ImportWarnings w;
    const Drained d = drain(c.bytes, w);
    EXPECT_EQ(d.ids, c.ids);
    EXPECT_EQ(d.error, c.error);
  }
}

TEST(XlsbRecords, FourSizeBytesIgnoreTheLastTopBit) {
  // 0xFF 0xFF 0xFF 0xFF is 268,435,455; a short payload is then truncated.
  Bytes part{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07};
  ImportWarnings w;
  EXPECT_EQ(drain(part, w).error, "XLSB: truncated record or string");
  // With a size of 1 over four bytes (continuation bits set), the byte after them is the payload.
  Bytes small{0x01, 0x81, 0x80, 0x80, 0x00, 0x2A, 0x02};
  XlsbRecordReader reader(view(small));
  auto r = reader.next_record(w);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(*r);
  // 0x81 gives 1 and the next three size bytes add zero, so the payload is the single byte 0x2A.
  // The 0x02 behind it belongs to the next record and must not be taken in.
  EXPECT_EQ((*r)->payload.size(), 1u);
  EXPECT_EQ((*r)->payload[0], 0x2A);
}

// 35 is closed by 36 and 37 by 38, so records 2, 3 and 4 are swallowed and just 1 and 5 come out.
// Two outer blocks are skipped, yet one warning is expected.
TEST(XlsbRecords, ExtensionBlocksAreSkippedWithOneWarning) {
  const Bytes part = records({{1, {}},
                              {35, u32_bytes(0)},
                              {37, cat(Bytes{1, 0}, u32_bytes(0))},
                              {2, {}},
                              {38, {}},
                              {3, {}},
                              {36, {}},
                              {35, u32_bytes(0)},
                              {4, {}},
                              {36, {}},
                              {5, {}}});
  ImportWarnings w;
  const Drained d = drain(part, w);
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.ids, (std::vector<std::uint16_t>{1, 5}));
  EXPECT_EQ(w.size(), 1u);
  EXPECT_TRUE(w.contains("Unsupported XLSB future-record and alternate-content blocks were skipped."));
}

// A begin must be closed by the end of its own kind, and that end must have no payload. Record 37
// starts with a two-byte count, which may not be 0; the last case counts 2 entries but brings four
// bytes, enough for one.
TEST(XlsbRecords, ExtensionBlockErrors) {
  struct Case {
    Bytes part;
    std::string error;
  };
  const std::vector<Case> cases = {
      {records({{35, u32_bytes(0)}}), "XLSB: unterminated extension block"},
      {records({{37, cat(Bytes{1, 0}, u32_bytes(0))}, {36, {}}}), "XLSB: mismatched extension block end"},
      {records({{35, u32_bytes(0)}, {36, {1}}}), "XLSB: mismatched extension block end"},
      {records({{38, {}}}), "XLSB: mismatched extension block end"},
      {records({{37, Bytes{0, 0}}}), "XLSB: empty alternate-content version list"},
      {records({{37, Bytes{2, 0, 0, 0, 0, 0}}}), "XLSB: truncated record or string"},
  };
  for (const Case& c : cases) {
    ImportWarnings w;
    EXPECT_EQ(drain(c.part, w).error, c.error);
  }
}

TEST(XlsbRecords, SixtyFourNestedBlocksAreTheLimit) {
  std::vector<Rec> recs(64, Rec{35, u32_bytes(0)});
  recs.insert(recs.end(), 64, Rec{36, {}});
  ImportWarnings w;
  EXPECT_EQ(drain(records(recs), w).error, "");
  // Position 64 lies between the begins and the ends, so this makes 65 open blocks. The extra end
  // keeps the list balanced, which leaves depth as the one cause of the error.
  recs.insert(recs.begin() + 64, Rec{35, u32_bytes(0)});
  recs.push_back(Rec{36, {}});
  EXPECT_EQ(drain(records(recs), w).error, "XLSB: extension blocks nested too deeply");
}

TEST(XlsbRecords, ALongerBlockBeginIsReadWithAWarning) {
  // Newer writers append fields; the extra bytes are passed over.
  ImportWarnings w;
  const Drained d = drain(records({{35, Bytes{0, 0, 0, 0, 0, 0}}, {36, {}}, {7, {}}}), w);
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.ids, (std::vector<std::uint16_t>{7}));
  EXPECT_TRUE(w.contains(kTrailingBytesWarning));
}

Bytes block_of(int inner) {
  Bytes part;
  part.reserve(static_cast<std::size_t>(inner) * 2 + 16);
  put_record(part, 35, u32_bytes(0));
  for (int i = 0; i < inner; ++i) put_record(part, 1);
  put_record(part, 36);
  return part;
}

// Records inside a skipped block yield no ids but still use up the count. block_of adds a begin
// and an end, so 4,999,998 inner records reach the limit exactly and one more passes it.
TEST(XlsbRecords, RecordCountLimitCountsSkippedRecords) {
  ImportWarnings w;
  EXPECT_EQ(drain(block_of(4'999'998), w).error, "");  // 5,000,000 records in all
  EXPECT_EQ(drain(block_of(4'999'999), w).error, "XLSB part contains too many records");
}

TEST(XlsbRecords, PartBeginAndEnd) {
  ImportWarnings w;
  {
    const Bytes part = records({{129, {1}}});
    XlsbRecordReader reader(view(part));
    EXPECT_EQ(reader.expect_part_begin(129, w).error().text, "XLSB: missing part begin record");
  }
  {
    const Bytes part = records({{129, {}}, {130, {}}, {5, {}}});
    XlsbRecordReader reader(view(part));
    ASSERT_TRUE(reader.expect_part_begin(129, w).ok());
    // The caller fetches the end record itself and hands over its payload; expect_part_end then
    // looks at what follows, here record 5.
    auto end = reader.next_record(w);
    ASSERT_TRUE(end.ok() && *end);
    EXPECT_EQ(reader.expect_part_end((*end)->payload, w).error().text, "XLSB: records after part end");
  }
}

// The length prefix counts UTF-16 units, so the emoji takes two of them and becomes four UTF-8
// bytes. Half of such a pair, 0xD800 alone, is an error and is not replaced.
TEST(XlsbCursor, WideStrings) {
  {
    const Bytes b = u32_bytes(0);
    XlsbCursor c(view(b));
    EXPECT_EQ(*c.read_wide_string(10), "");
  }
  {
    Bytes b;
    put_wide(b, u"\u00e9\U0001F600");
    XlsbCursor c(view(b));
    EXPECT_EQ(*c.read_wide_string(10), "\xC3\xA9\xF0\x9F\x98\x80");
  }
  {
    Bytes b;
    put_wide(b, std::u16string(1, char16_t(0xD800)));
    XlsbCursor c(view(b));
    EXPECT_EQ(c.read_wide_string(10).error().text, "XLSB: invalid UTF-16 string");
  }
  {
    // 0xFFFFFFFF marks a null string where null is allowed. Elsewhere it is taken as a length of
    // 4,294,967,295 and fails the limit of 10.
    const Bytes b = u32_bytes(0xFFFFFFFFu);
    XlsbCursor null_ok(view(b));
    auto r = null_ok.read_wide_string_or_null(10, true);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(*r);
    XlsbCursor no_null(view(b));
    EXPECT_EQ(no_null.read_wide_string_or_null(10, false).error(),
              XlsxError::too_large("XLSB string length exceeds its limit"));
  }
  {
    const Bytes b = cat(u32_bytes(3), Bytes{'a', 0});
    XlsbCursor c(view(b));
    EXPECT_EQ(c.read_wide_string(10).error().text, "XLSB: truncated record or string");
  }
}

// The first byte tells what follows the text: 1 brings formatting runs of four bytes each, 2 a
// phonetic string with its runs, 0 nothing. After plain text the cursor therefore stops before the
// extra byte.
TEST(XlsbCursor, RichStringDropsRunsAndPhoneticText) {
  // Runs after the text are read past; phonetic data ends the payload.
  Bytes runs = cat(Bytes{1}, wide_ascii("ab"));
  runs = cat(runs, u32_bytes(2));
  runs.insert(runs.end(), 8, 0);
  XlsbCursor c1(view(runs));
  EXPECT_EQ(*c1.read_rich_string(), "ab");
  EXPECT_TRUE(c1.empty());

  Bytes phonetic = cat(cat(Bytes{2}, wide_ascii("x")), wide_ascii("y"));
  phonetic = cat(phonetic, u32_bytes(1));
  phonetic.insert(phonetic.end(), 10, 0);
  phonetic.push_back(0x55);  // trailing bytes after phonetic runs are ignored
  XlsbCursor c2(view(phonetic));
  EXPECT_EQ(*c2.read_rich_string(), "x");
  EXPECT_TRUE(c2.empty());

  // Readings laid out as other writers lay them (six-byte runs, then a
  // four-byte trailer): the text is read all the same.
  Bytes other = cat(cat(Bytes{2}, wide_ascii("w")), wide_ascii("vv"));
  other = cat(other, u32_bytes(2));
  other.insert(other.end(), 12, 0);
  other = cat(other, u32_bytes(0x00350001));
  XlsbCursor c5(view(other));
  EXPECT_EQ(*c5.read_rich_string(), "w");
  EXPECT_TRUE(c5.empty());

  Bytes plain = cat(Bytes{0}, wide_ascii("z"));
  plain.push_back(0x55);
  XlsbCursor c3(view(plain));
  EXPECT_EQ(*c3.read_rich_string(), "z");
  EXPECT_FALSE(c3.empty());

  // No run data follows the count, so the count has to be checked before the runs are read;
  // otherwise this would end as a truncated record.
  Bytes many = cat(cat(Bytes{1}, wide_ascii("")), u32_bytes(32'768));
  XlsbCursor c4(view(many));
  EXPECT_EQ(c4.read_rich_string().error().text, "XLSB: too many rich-text runs");
}

TEST(XlsbCursor, NonFiniteDoubleIsRefused) {
  const Bytes b = f64_bytes(std::numeric_limits<double>::infinity());
  XlsbCursor c(view(b));
  EXPECT_EQ(c.read_f64().error().text, "XLSB: nonfinite numeric value");
}

// 64 MiB is 67,108,864 bytes, so 67,108,863 + 1 lands on the limit and passes, and the next byte
// fails. The cell count is set by hand to avoid a million calls.
TEST(XlsbBudget, LimitsAreInclusive) {
  XlsbBudget budget;
  EXPECT_TRUE(budget.charge_text(67'108'863).ok());
  EXPECT_TRUE(budget.charge_text(1).ok());
  EXPECT_EQ(budget.charge_text(1).error(), XlsxError::too_large("XLSB decoded text exceeds 64 MiB"));
  XlsbBudget cells;
  cells.cells = 999'999;
  EXPECT_TRUE(cells.count_cell().ok());
  EXPECT_EQ(cells.count_cell().error(), XlsxError::too_large("XLSB exceeds 1 million imported cells"));
}

}  // namespace
}  // namespace tabloom::io::xlsb
