// The ZIP archive reader and writer: round trips, ZIP64 records written and
// read, damaged and hostile archives refused with Zip errors, and inflating
// stopped as soon as the limit is passed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/zip/internal/zip_names.h"
#include "package/zip/zip_format.h"
#include "package/zip/zip_reader.h"
#include "package/zip/zip_writer.h"
#include "raw_zip.h"

namespace tabloom::package::zip {
namespace zip_archive_test {
namespace {

using testing::build_raw_zip;
using testing::Bytes;
using testing::RawEntry;
using testing::RawZipOptions;
using testing::stored;
using testing::to_bytes;

// Asks for the ZIP64 end record and locator only. Whether an entry carries ZIP64 extra fields is
// set on the entry itself, so the two can be mixed.
RawZipOptions zip64_end() {
  RawZipOptions options;
  options.zip64_end = true;
  return options;
}

// 1 TiB, above every size declared in these tests, the 5 GiB one included, so a read with it ends
// for some other reason than the limit.
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 40;

// Adds the parts in the order given and returns the finished archive. The checks are EXPECT, since
// the ASSERT macros return without a value and cannot be used in a function that returns one.
Bytes write_archive(const std::vector<std::pair<std::string, std::string>>& parts,
                    ZipWriterOptions options = {}) {
  ZipWriter writer(options);
  for (const auto& [name, content] : parts) EXPECT_TRUE(writer.add(name, to_bytes(content)).ok());
  auto bytes = writer.finish();
  EXPECT_TRUE(bytes.ok());
  return std::move(bytes).value();
}

// A failed read is recorded as a test failure before "" is returned, so it cannot pass for an
// entry that is really empty.
std::string read_text(const ZipArchive& archive, std::size_t i) {
  auto r = archive.read(i, kNoLimit, 1 << 20);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text);
  if (!r.ok()) return "";
  return std::string(r->bytes.begin(), r->bytes.end());
}

TEST(ZipWriter, RoundTripsEntriesInOrderWithDeflateAndTheFixedDate) {
  const std::string big(100000, 'x');
  // Held in a local for the whole test: the archive reads entries from these bytes, and the header
  // checks below point into them.
  const Bytes bytes =
      write_archive({{"[Content_Types].xml", "<Types/>"}, {"xl/empty.bin", ""}, {"xl/big.xml", big}});
  auto archive = ZipArchive::open(bytes, 10);
  ASSERT_TRUE(archive.ok());
  ASSERT_EQ(archive->size(), 3u);
  EXPECT_EQ(archive->entry(0).name, "[Content_Types].xml");
  EXPECT_EQ(read_text(*archive, 0), "<Types/>");
  EXPECT_EQ(read_text(*archive, 1), "");
  EXPECT_EQ(read_text(*archive, 2), big);
  // Shows that the data was really compressed and not just labelled so: 100000 equal bytes have to
  // shrink below 1000.
  EXPECT_LT(archive->entry(2).compressed_size, 1000u);
  for (std::size_t i = 0; i < archive->size(); ++i) {
    EXPECT_EQ(archive->entry(i).method, kMethodDeflate);
    EXPECT_FALSE(archive->entry(i).zip64);
    // The local header carries the MS-DOS time 0x0000 and date 0x0021.
    const std::uint8_t* local = bytes.data() + archive->entry(i).local_header_offset;
    EXPECT_EQ(le16(local + 10), 0x0000);
    EXPECT_EQ(le16(local + 12), 0x0021);
  }
}

TEST(ZipWriter, EntriesAboveTheThresholdGetZip64Records) {
  // Production threshold: 2^32 - 2; a small one exercises the same records.
  EXPECT_EQ(ZipWriterOptions{}.zip64_above, 4'294'967'294u);
  // The threshold is exclusive: with 10, the 10-byte entry keeps plain records and the 11-byte one
  // gets ZIP64 records.
  const Bytes bytes = write_archive({{"at", "0123456789"}, {"above", "0123456789A"}}, ZipWriterOptions{10});
  auto archive = ZipArchive::open(bytes, 10);
  ASSERT_TRUE(archive.ok());
  EXPECT_FALSE(archive->entry(0).zip64);
  EXPECT_TRUE(archive->entry(1).zip64);
  EXPECT_EQ(read_text(*archive, 1), "0123456789A");
  const std::uint8_t* local = bytes.data() + archive->entry(1).local_header_offset;
  EXPECT_EQ(le16(local + 4), 45);              // version needed for ZIP64
  EXPECT_EQ(le32(local + 22), kSize32Marker);  // size in the extra field
}

// Covers entries compressed before the writer sees them, mixed with one that the writer compresses
// itself. The threshold of 10 has to apply to both kinds, and the order of the add calls decides
// the index of each entry below.
TEST(ZipWriter, EntriesDeflatedAheadReadBackAndTakeZip64Records) {
  const std::string big(100000, 'y');
  ZipWriter writer(ZipWriterOptions{10});
  auto ahead = deflate_entry(to_bytes(big));
  ASSERT_TRUE(ahead.ok());
  // The sizes and the CRC describe the original text, not the deflated bytes; the reader checks
  // them after inflating.
  EXPECT_EQ(ahead->uncompressed_size, big.size());
  EXPECT_EQ(ahead->crc, crc32(to_bytes(big)));
  // Given piece by piece, the same stream as given at once.
  EntryDeflater pieces;
  ASSERT_TRUE(pieces.add(to_bytes(big.substr(0, 333))).ok());
  // An empty piece in the middle must neither end the stream nor change the result.
  ASSERT_TRUE(pieces.add(to_bytes("")).ok());
  ASSERT_TRUE(pieces.add(to_bytes(big.substr(333))).ok());
  auto joined = pieces.finish();
  ASSERT_TRUE(joined.ok());
  EXPECT_EQ(joined->crc, ahead->crc);
  EXPECT_EQ(joined->uncompressed_size, big.size());
  // finish() closes the deflater, so a later piece is an error and not the start of a new stream.
  EXPECT_FALSE(pieces.add(to_bytes("x")).ok());
  auto small = deflate_entry(to_bytes("0123456789"));
  auto empty = deflate_entry(to_bytes(""));
  ASSERT_TRUE(small.ok() && empty.ok());
  ASSERT_TRUE(writer.add_deflated("late/small", *small).ok());
  ASSERT_TRUE(writer.add("now", to_bytes(big)).ok());
  ASSERT_TRUE(writer.add_deflated("late/big", *ahead).ok());
  ASSERT_TRUE(writer.add_deflated("late/empty", *empty).ok());
  ASSERT_TRUE(writer.add_deflated("late/joined", *joined).ok());
  auto bytes = writer.finish();
  ASSERT_TRUE(bytes.ok());
  auto archive = ZipArchive::open(*bytes, 10);
  ASSERT_TRUE(archive.ok());
  ASSERT_EQ(archive->size(), 5u);
  EXPECT_EQ(read_text(*archive, 0), "0123456789");
  // Exactly 10 bytes, so not above the threshold, while the 100000-byte entry at index 2 is.
  EXPECT_FALSE(archive->entry(0).zip64);
  EXPECT_EQ(read_text(*archive, 2), big);
  EXPECT_TRUE(archive->entry(2).zip64);
  EXPECT_LT(archive->entry(2).compressed_size, 1000u);
  EXPECT_EQ(read_text(*archive, 3), "");
  EXPECT_EQ(read_text(*archive, 4), big);
  // Finishing the writer closes this way in too, not only add().
  EXPECT_FALSE(writer.add_deflated("after", *small).ok());
}

TEST(ZipWriter, MoreThan65534EntriesWriteTheZip64EndRecord) {
  ZipWriter writer;
  const Bytes one = to_bytes("1");
  // 65536 entries do not fit a 16-bit count; its low 16 bits would read 0. The true number
  // therefore has to come from the ZIP64 end record.
  for (int i = 0; i < 65536; ++i) ASSERT_TRUE(writer.add("p" + std::to_string(i), one).ok());
  auto bytes = writer.finish();
  ASSERT_TRUE(bytes.ok());
  // The end record is taken to be the last thing in the file, as no archive comment is set. Offset
  // 10 in it is the total entry count, and the ZIP64 locator stands directly in front of it.
  const std::size_t end = bytes->size() - kEndOfCentralSize;
  EXPECT_EQ(le16(bytes->data() + end + 10), kCount16Marker);
  EXPECT_EQ(le32(bytes->data() + end - kZip64LocatorSize), kZip64LocatorSig);
  auto archive = ZipArchive::open(*bytes, 200000);
  ASSERT_TRUE(archive.ok());
  ASSERT_EQ(archive->size(), 65536u);
  // Names carry their index, so the last one shows that no entry was lost or moved.
  EXPECT_EQ(archive->entry(65535).name, "p65535");
  EXPECT_EQ(read_text(*archive, 65535), "1");
}

TEST(ZipWriter, FinishedWriterRefusesMore) {
  ZipWriter writer;
  // Finishing without any entry is allowed and gives an empty archive. It is the second finish()
  // that fails.
  ASSERT_TRUE(writer.finish().ok());
  EXPECT_EQ(writer.add("a", {}).error().kind, XlsxErrorKind::Zip);
  EXPECT_FALSE(writer.finish().ok());
}

// Only the first entry has ZIP64 extra fields, so the reader must decide entry by entry, even
// though the archive has a ZIP64 end record.
TEST(ZipReader, ReadsAHandBuiltZip64Archive) {
  RawEntry a = stored("a.xml", "<a/>");
  a.zip64 = true;
  RawEntry b = stored("b.xml", "<b/>");
  const Bytes bytes = build_raw_zip({a, b}, zip64_end());
  auto archive = ZipArchive::open(bytes, 10);
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  ASSERT_EQ(archive->size(), 2u);
  EXPECT_TRUE(archive->entry(0).zip64);
  EXPECT_EQ(read_text(*archive, 0), "<a/>");
  EXPECT_EQ(read_text(*archive, 1), "<b/>");
}

TEST(ZipReader, DeclaredSizesBeyond4GiBComeFromZip64Fields) {
  // 5 GiB is 0x140000000. Cut to 32 bits it would read as 1 GiB, so the check fails if the 64-bit
  // field is not used.
  RawEntry huge = testing::zero_bomb("huge", 1000, 5'368'709'120ull);
  huge.zip64 = true;
  // The payload is only 233 bytes and expands to 1000. Opening still succeeds, because the
  // declared size is not compared with the data until the entry is read.
  auto archive = ZipArchive::open(build_raw_zip({huge}, zip64_end()), 10);
  ASSERT_TRUE(archive.ok());
  EXPECT_EQ(archive->entry(0).uncompressed_size, 5'368'709'120ull);
}

TEST(ZipReader, FindsTheArchiveBehindAPrefixAndAComment) {
  RawZipOptions options;
  // Seven bytes that the stored offsets do not count. The reader has to work out this shift, or it
  // would look for the directory and the local header seven bytes too early.
  options.prefix = to_bytes("MZ stub");
  options.comment = "note";
  const Bytes bytes = build_raw_zip({stored("x", "hello")}, options);
  auto archive = ZipArchive::open(bytes, 10);
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  EXPECT_EQ(read_text(*archive, 0), "hello");
}

TEST(ZipReader, EndRecordInsideTheCommentOrJunkAfterTheArchiveIsNotTaken) {
  RawZipOptions options;
  // The signature and 18 zero bytes form a complete 22-byte end record inside the comment. It
  // claims no comment, yet "tail" follows it, so it does not reach the end of the file; the real
  // record, with its 26-byte comment, does.
  options.comment = std::string("PK\x05\x06", 4) + std::string(18, '\0') + "tail";
  const Bytes fake_in_comment = build_raw_zip({stored("x", "hello")}, options);
  auto archive = ZipArchive::open(fake_in_comment, 10);
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  EXPECT_EQ(read_text(*archive, 0), "hello");
  Bytes junk_after = build_raw_zip({stored("x", "hello")});
  // Now the real record has the same mismatch: it claims no comment and four bytes follow. As
  // there is no better candidate, it has to be accepted.
  junk_after.insert(junk_after.end(), {'j', 'u', 'n', 'k'});
  archive = ZipArchive::open(junk_after, 10);
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  EXPECT_EQ(read_text(*archive, 0), "hello");
}

// A lone 0x82 is not valid UTF-8, so the first name is decoded as code page 437. The second is
// valid UTF-8 and is kept as it stands, so both come out as the same name.
TEST(ZipReader, NamesWithoutTheUtf8FlagReadAsCodePage437UnlessUtf8) {
  const std::string cp437 = "caf\x82.xml";     // é in code page 437
  const std::string utf8 = "caf\xC3\xA9.xml";  // already UTF-8
  auto archive = ZipArchive::open(build_raw_zip({stored(cp437, ""), stored(utf8, "")}), 10);
  ASSERT_TRUE(archive.ok());
  EXPECT_EQ(archive->entry(0).name, utf8);
  EXPECT_EQ(archive->entry(1).name, utf8);
}

// A name is refused for a whole ".." component, with either slash, or for a drive prefix. Dots
// inside a longer component, a leading slash and a colon further in are accepted.
TEST(ZipReader, RefusesUnsafeNames) {
  struct Case {
    const char* name;
    bool unsafe;
  };
  const Case cases[] = {
      {"xl/../../etc/passwd", true}, {"..\\x.xml", true},      {"xl/..", true}, {"C:/x.xml", true},
      {"/xl/workbook.xml", false},   {"xl/./a..b.xml", false}, {"...", false},  {"xl/sheet:1.xml", false},
  };
  for (const Case& c : cases) {
    auto archive = ZipArchive::open(build_raw_zip({stored(c.name, "")}), 10);
    EXPECT_EQ(!archive.ok(), c.unsafe) << c.name;
    if (!archive.ok()) {
      EXPECT_EQ(archive.error().kind, XlsxErrorKind::Zip);
      EXPECT_NE(archive.error().text.find("unsafe entry name"), std::string::npos);
    }
  }
  // The length is given because a plain literal would end at the NUL. The message must show the
  // byte escaped, so that the text stays printable.
  RawEntry nul = stored(std::string("a\0b", 3), "");
  auto archive = ZipArchive::open(build_raw_zip({nul}), 10);
  ASSERT_FALSE(archive.ok());
  EXPECT_EQ(archive.error().text, "unsafe entry name \"a\\x00b\" (NUL byte)");
}

TEST(ZipReader, DamagedArchivesAreZipErrors) {
  const Bytes good = build_raw_zip({stored("a", "abc"), stored("b", "def")});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* text;
  };
  // Takes off the whole 22-byte end record and 8 bytes of the directory before it.
  Bytes truncated(good.begin(), good.end() - 30);
  Bytes bad_count = good;
  // Without a comment the end record starts 22 bytes before the end. Offset 10 is the low byte of
  // the total count, which goes from 2 to 1.
  bad_count[bad_count.size() - 22 + 10] = 1;
  Bytes bad_central = good;
  // Offset 16 of the end record holds the directory's position. Flipping the byte found there
  // breaks the signature of the first central record.
  bad_central[le32(good.data() + good.size() - 22 + 16)] ^= 0xFF;
  Bytes huge_dir = good;
  // Offset 15 is the top byte of the 32-bit directory size, which makes it about 2 GiB.
  huge_dir[huge_dir.size() - 22 + 15] = 0x7F;  // directory size far past the file
  const Case cases[] = {
      {"empty", {}, "end of central directory not found"},
      {"text", to_bytes("just some text, not an archive at all"), "end of central directory not found"},
      {"truncated end", truncated, "end of central directory not found"},
      {"count", bad_count, "central directory holds 2 entries, the end record says 1"},
      {"central signature", bad_central, "damaged central directory"},
      {"directory size", huge_dir, "damaged central directory"},
  };
  // Keeps nothing, so an equal error from open_keeping shows that the checks do not depend on
  // which entries are chosen.
  const auto keep_none = [](std::string_view) { return false; };
  for (const Case& c : cases) {
    for (const auto& archive : {ZipArchive::open(c.bytes, 10), ZipArchive::open_keeping(c.bytes, 10, keep_none)}) {
      ASSERT_FALSE(archive.ok()) << c.what;
      EXPECT_EQ(archive.error().kind, XlsxErrorKind::Zip) << c.what;
      EXPECT_EQ(archive.error().text, c.text) << c.what;
    }
  }
}

TEST(ZipReader, AnArchiveKeepingChosenEntriesChecksEveryEntryAsTheWholeOpenDoes) {
  // The filter sees the name as stored, before decoding: it has to match the raw byte 0x82, while
  // the kept entry below reports the UTF-8 form.
  const auto keep_b = [](std::string_view name) { return name == "b" || name == "caf\x82"; };
  // The chosen entries, in their order, read as the whole open reads them;
  // a name stored in code page 437 is decoded once kept.
  // The archive reads from the bytes it was opened on: they are kept.
  const Bytes chosen =
      build_raw_zip({stored("a", "1"), stored("b", "2"), stored("c", "3"), stored("b", "4"), stored("caf\x82", "5")});
  auto kept = ZipArchive::open_keeping(chosen, 10, keep_b);
  ASSERT_TRUE(kept.ok()) << kept.error().text;
  // Both entries named "b" are kept. Kept entries are numbered anew from 0, so these indices are
  // not those of the full directory.
  ASSERT_EQ(kept->size(), 3u);
  EXPECT_EQ(kept->entry(0).name, "b");
  EXPECT_EQ(read_text(*kept, 0), "2");
  EXPECT_EQ(read_text(*kept, 1), "4");
  EXPECT_EQ(kept->entry(2).name, "caf\xC3\xA9");
  EXPECT_EQ(read_text(*kept, 2), "5");
  // An entry left out still refuses the archive as the whole open does.
  for (const char* unsafe : {"x/../y", "C:/y", "caf\x82/../y"}) {
    const Bytes bytes = build_raw_zip({stored("b", ""), stored(unsafe, "")});
    auto whole = ZipArchive::open(bytes, 10);
    auto some = ZipArchive::open_keeping(bytes, 10, keep_b);
    ASSERT_FALSE(whole.ok()) << unsafe;
    ASSERT_FALSE(some.ok()) << unsafe;
    // The whole error is compared, so the message too must be the same, also for the name that
    // needs decoding.
    EXPECT_EQ(some.error(), whole.error()) << unsafe;
  }
  std::vector<RawEntry> many;
  for (int i = 0; i < 6; ++i) many.push_back(stored("e" + std::to_string(i), ""));
  const Bytes many_bytes = build_raw_zip(many);
  // The limit counts the directory's entries, not the kept ones: the filter matches none of the
  // six, and the archive is still too large for a limit of 5.
  auto too_many = ZipArchive::open_keeping(many_bytes, 5, keep_b);
  ASSERT_FALSE(too_many.ok());
  EXPECT_EQ(too_many.error(), XlsxError::too_large("6 zip entries"));
}

// An entry for a one-entry archive, with the exact text its read must fail with. Two tests share
// the list, one for the whole read and one for the streamed read.
struct DamagedEntry {
  RawEntry entry;
  const char* text;
};

// Entries that cannot be read, each with the error of reading it.
std::vector<DamagedEntry> damaged_entries() {
  RawEntry encrypted = stored("enc", "abc");
  // Only the flag is set and the payload stays plain: the refusal must come from the directory
  // record, before any data is used.
  encrypted.flags = kFlagEncrypted;
  RawEntry aes = stored("aes", "abc");
  aes.method = kMethodAes;
  RawEntry bzip2 = stored("bz", "abc");
  bzip2.method = 12;
  RawEntry bad_crc = stored("crc", "abc");
  bad_crc.crc = 1;
  RawEntry lying_small = stored("lie", "abcdef");
  lying_small.declared = 3;
  // The first three bits are all ones: a final block of type 3, which deflate reserves, so
  // inflating fails at once.
  RawEntry garbage = stored("garbage", "\xff\xff\xff\xff");
  garbage.method = kMethodDeflate;
  garbage.declared = 10;
  RawEntry short_stream = testing::zero_bomb("short", 1000, 1000);
  // Keeps 116 of the 233 bytes, so the stream stops before its end-of-block code.
  short_stream.payload.resize(short_stream.payload.size() / 2);
  RawEntry deflated_lie = testing::zero_bomb("deflated_lie", 1000, 999);
  // The CRC of the real 1000 bytes, so that the declared size is the only thing wrong with this
  // entry.
  deflated_lie.crc = testing::reference_crc32(Bytes(1000, 0));
  RawEntry zeros_bad_crc = testing::zero_bomb("zeros_crc", 1000, 1000);
  zeros_bad_crc.crc = 7;
  return {
      {encrypted, "entry is encrypted"},
      {aes, "entry is encrypted"},
      {bzip2, "unsupported compression method 12"},
      {bad_crc, "CRC mismatch"},
      {lying_small, "entry expands to 6 bytes, not the 3 its directory record says"},
      {garbage, "damaged deflate data"},
      {short_stream, "deflate data ends early"},
      // Inflating stops one byte past the declared size.
      {deflated_lie, "entry expands to more than the 999 bytes its directory record says"},
      {zeros_bad_crc, "CRC mismatch"},
  };
}

TEST(ZipReader, EntriesThatCannotBeReadGiveZipErrors) {
  for (const DamagedEntry& c : damaged_entries()) {
    const Bytes bytes = build_raw_zip({c.entry});
    auto archive = ZipArchive::open(bytes, 10);
    // Opening must succeed: these faults belong to the entry and show only when it is read.
    ASSERT_TRUE(archive.ok()) << c.entry.name;
    auto read = archive->read(0, kNoLimit, 1 << 20);
    ASSERT_FALSE(read.ok()) << c.entry.name;
    EXPECT_EQ(read.error().kind, XlsxErrorKind::Zip);
    EXPECT_EQ(read.error().text, c.text) << c.entry.name;
  }
}

// What an entry read step by step gave: its bytes and how it ended.
struct StreamedEntry {
  Bytes bytes;
  bool over_limit = false;
  std::optional<std::string> error;
};

// Reads entry 0 through a buffer of step bytes. step must be above 0, because a read that gives 0
// bytes is taken as the end of the stream.
StreamedEntry stream_entry(const ZipArchive& archive, std::uint64_t limit, std::size_t step) {
  StreamedEntry out;
  auto stream = archive.stream(0, limit);
  // Some errors may show on opening the stream and others on a later read. Both go into the same
  // field, so the caller can compare them with the single error of the whole read.
  if (!stream.ok()) {
    out.error = stream.error().text;
    return out;
  }
  std::vector<std::uint8_t> piece(step);
  for (;;) {
    auto got = stream->read(piece.data(), piece.size());
    if (!got.ok()) {
      out.error = got.error().text;
      // The same error again, never bytes after it.
      auto again = stream->read(piece.data(), piece.size());
      EXPECT_FALSE(again.ok());
      return out;
    }
    // Zero bytes end the loop both at the end of the entry and at the limit; over_limit() tells
    // the two apart afterwards.
    if (*got == 0) break;
    out.bytes.insert(out.bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*got));
  }
  out.over_limit = stream->over_limit();
  EXPECT_EQ(stream->produced(), out.bytes.size());
  return out;
}

// An entry inflated step by step into small buffers gives the bytes, the
// limit and the errors of the whole read, for good entries, lying ones and
// damaged ones, under limits below, at and above their size.
TEST(ZipReader, StreamedEntriesGiveWhatTheWholeReadGives) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i % 97) + "</v></c>";
  ZipWriter writer;
  ASSERT_TRUE(writer.add("text.xml", to_bytes(text)).ok());
  auto written = writer.finish();
  ASSERT_TRUE(written.ok());
  RawEntry zeros = testing::zero_bomb("zeros", 1000, 1000);
  zeros.crc = testing::reference_crc32(Bytes(1000, 0));
  // The opposite lie to deflated_lie: 1200 bytes declared, 1000 delivered, with a correct CRC. No
  // outcome is written down here; both ways of reading just have to agree.
  RawEntry claims_more = testing::zero_bomb("long_claim", 1000, 1200);
  claims_more.crc = testing::reference_crc32(Bytes(1000, 0));
  std::vector<std::pair<std::string, Bytes>> archives = {
      {"deflated text", *written},
      {"stored", build_raw_zip({stored("s", "stored bytes")})},
      {"zeros", build_raw_zip({zeros})},
      {"claims more", build_raw_zip({claims_more})},
  };
  for (const DamagedEntry& damaged : damaged_entries()) {
    archives.emplace_back(damaged.entry.name, build_raw_zip({damaged.entry}));
  }
  for (const auto& [name, bytes] : archives) {
    auto archive = ZipArchive::open(bytes, 10);
    ASSERT_TRUE(archive.ok()) << name;
    const std::uint64_t size = archive->entry(0).uncompressed_size;
    // The limits sit on both sides of the declared size to catch errors of one byte. No entry here
    // declares a size of 0, so size - 1 cannot wrap around.
    for (const std::uint64_t limit : {kNoLimit, std::uint64_t{0}, size / 2, size - 1, size, size + 1}) {
      auto whole = archive->read(0, limit, 1 << 20);
      // One byte at a time, an odd size that falls out of step with the data, a usual buffer, and
      // one large enough for any entry here.
      for (const std::size_t step : {1u, 7u, 4096u, 1u << 20}) {
        SCOPED_TRACE(::testing::Message() << name << ", limit " << limit << ", step " << step);
        const StreamedEntry streamed = stream_entry(*archive, limit, step);
        ASSERT_EQ(whole.ok(), !streamed.error.has_value()) << (streamed.error ? *streamed.error : whole.error().text);
        if (!whole.ok()) {
          EXPECT_EQ(*streamed.error, whole.error().text);
          continue;
        }
        EXPECT_EQ(streamed.over_limit, whole->over_limit);
        // Past the limit only the flag has to agree; the bytes delivered before the stop are not
        // compared.
        if (!whole->over_limit) {
          EXPECT_EQ(streamed.bytes, whole->bytes);
        }
      }
    }
  }
}

TEST(ZipReader, LocalHeadersAndDataOutsideTheFileAreRefused) {
  Bytes bytes = build_raw_zip({stored("a", "abc")});
  // Opening works from the central directory, so a broken local header is noticed only when its
  // entry is read.
  bytes[0] = 'X';  // the local header's signature
  auto archive = ZipArchive::open(bytes, 10);
  ASSERT_TRUE(archive.ok());
  EXPECT_EQ(archive->read(0, kNoLimit, 16).error().text, "damaged local header");
  RawEntry lying = stored("a", "abc");
  Bytes far = build_raw_zip({lying});
  // The central record's compressed size (offset 20 in the record) past the file.
  const std::size_t central = le32(far.data() + far.size() - 22 + 16);
  // Byte 23 is the top byte of that size, which grows from 3 to 256 MiB and 3 bytes.
  far[central + 23] = 0x10;
  archive = ZipArchive::open(far, 10);
  ASSERT_TRUE(archive.ok());
  EXPECT_EQ(archive->read(0, kNoLimit, 16).error().text, "entry data runs past the end of the archive");
}

TEST(ZipReader, InflatingStopsOneStepPastTheLimit) {
  // 256 MiB of zeros in about 1.6 MB of deflate data.
  const Bytes bomb = testing::deflate_zeros(std::uint64_t{256} << 20);
  std::vector<std::uint8_t> out;
  // Keeping and counting are separate: 1000 bytes are kept, while the count may run on to the
  // limit of 1 MiB and stops at most 64 KiB past it.
  auto n = inflate_bounded(bomb, out, 1000, 1 << 20, 1 << 20);
  ASSERT_TRUE(n.ok());
  EXPECT_GT(*n, std::uint64_t{1} << 20);
  EXPECT_LE(*n, (std::uint64_t{1} << 20) + 65536);
  EXPECT_EQ(out.size(), 1000u);  // nothing kept past what was asked
  // Output of exactly the limit is not over it. The vector still holds the 1000 bytes of the first
  // call, and the final comparison shows that they do not add to the result.
  auto whole = inflate_bounded(testing::deflate_zeros(70000), out, 70000, 70000, 16);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(*whole, 70000u);
  EXPECT_EQ(out, Bytes(70000, 0));
}

TEST(ZipReader, TooManyEntriesAreCountedForTheMessage) {
  std::vector<RawEntry> entries;
  for (int i = 0; i < 6; ++i) entries.push_back(stored("e" + std::to_string(i), ""));
  // The limit is inclusive: six entries pass with 6 and fail with 5. The message gives the number
  // found, not the limit.
  EXPECT_TRUE(ZipArchive::open(build_raw_zip(entries), 6).ok());
  auto archive = ZipArchive::open(build_raw_zip(entries), 5);
  ASSERT_FALSE(archive.ok());
  EXPECT_EQ(archive.error(), XlsxError::too_large("6 zip entries"));
}

TEST(ZipCrc, MatchesTheBitwiseReference) {
  for (const char* text : {"", "a", "123456789", "The quick brown fox jumps over the lazy dog"}) {
    EXPECT_EQ(crc32(to_bytes(text)), testing::reference_crc32(to_bytes(text))) << text;
  }
  // The published check value of CRC-32, so that a mistake shared by both implementations would
  // still be caught.
  EXPECT_EQ(crc32(to_bytes("123456789")), 0xCBF43926u);
}

}  // namespace
}  // namespace zip_archive_test
}  // namespace tabloom::package::zip
