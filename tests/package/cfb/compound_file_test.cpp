// CompoundFile: header checks, FAT and mini FAT chains, directory walks and
// stream reads on hand-built files, damaged in the ways real files are.
#include "package/cfb/compound_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cfb_builder.h"

namespace tabloom::package {
namespace compound_file_test {
namespace {

using testing::BuiltCfb;
using testing::CfbBuilder;
using testing::TestBytes;
using testing::cfb_bytes;

// Exercises the compound file reader on files built in memory. Sound files come from `CfbBuilder`
// or, where the layout must be exact, from `raw_file` and `put_root`; a test then overwrites
// single fields and compares the exact error. `open_error`, `stream_error` and `path_error` turn
// each outcome into one string, so tables can list successes and failures alike. Many numbers rest
// on the builder's layout: FAT first, then directory, mini FAT, mini stream and large streams,
// with sector n starting one sector after n * sector size.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;

// Little-endian, with no bounds check: the buffer must already hold the four bytes.
void put32(TestBytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(TestBytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A header of 512-byte sectors with no FAT sectors listed, the given
// directory and mini FAT starts, in a file of `sectors` sectors after it.
TestBytes raw_file(std::size_t sectors, std::uint32_t directory_start, std::uint32_t mini_fat_start = kEnd) {
  TestBytes b((sectors + 1) * 512, 0);
  const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(sig), std::end(sig), b.begin());
  put16(b, 26, 3);
  put16(b, 30, 9);
  put16(b, 32, 6);
  put32(b, 48, directory_start);
  put32(b, 56, 4096);
  put32(b, 60, mini_fat_start);
  put32(b, 68, kEnd);
  // Callers list their own FAT sectors by overwriting these slots. The FAT sector count at offset
  // 44 stays 0, and the smallest file still opens with its table, so the reader goes by the slots.
  for (std::size_t i = 0; i < 109; ++i) put32(b, 76 + i * 4, kFree);
  return b;
}

// A root entry (no children, no mini stream) at sector `n` of a raw file.
void put_root(TestBytes& b, std::uint32_t n) {
  const std::size_t at = (n + 1) * 512;
  const char16_t name[] = u"Root Entry";
  for (std::size_t i = 0; i < 10; ++i) put16(b, at + 2 * i, name[i]);
  // The length in bytes with the terminator: (10 + 1) * 2.
  put16(b, at + 64, 22);
  b[at + 66] = 5;
  put32(b, at + 68, kFree);
  put32(b, at + 72, kFree);
  put32(b, at + 76, kFree);
  put32(b, at + 116, kEnd);
  // A 512-byte sector holds four entries. The three unused ones need empty pointers, as 0 would
  // name the root.
  for (std::size_t slot = 1; slot < 4; ++slot) {
    put32(b, at + slot * 128 + 68, kFree);
    put32(b, at + slot * 128 + 72, kFree);
    put32(b, at + slot * 128 + 76, kFree);
  }
}

// The message is returned whole, so the tables pin its exact wording.
std::string open_error(const TestBytes& bytes) {
  auto file = CompoundFile::open(bytes);
  return file.ok() ? "opened" : file.error();
}

// The "open: " prefix separates a file that fails to open from a stream that fails to read. A
// missing stream is not an error and gives "none".
std::string stream_error(const TestBytes& bytes, const std::string& name) {
  auto file = CompoundFile::open(bytes);
  if (!file.ok()) return "open: " + file.error();
  auto stream = file->read_stream(name);
  if (!stream.ok()) return stream.error();
  return stream->has_value() ? "read " + std::to_string((*stream)->size()) : "none";
}

// Same result strings as `stream_error`, but for a path from the root and with a limit on the
// bytes read, 1 MiB unless given.
std::string path_error(const TestBytes& bytes, const std::vector<std::string_view>& path,
                       std::uint64_t budget = 1u << 20) {
  auto file = CompoundFile::open(bytes);
  if (!file.ok()) return "open: " + file.error();
  auto stream = file->open_stream(path, budget);
  if (!stream.ok()) return stream.error();
  return stream->has_value() ? "read " + std::to_string((*stream)->size()) : "none";
}

TEST(CompoundFile, SmallestFileOpensWithItsTables) {
  TestBytes b = raw_file(2, 1);
  put32(b, 76, 0);  // header DIFAT: sector 0 is the FAT
  for (std::size_t i = 0; i < 128; ++i) put32(b, 512 + i * 4, kFree);
  // Entry 0 marks the FAT's own sector, and the next entry ends the directory's chain after sector
  // 1.
  put32(b, 512, 0xFFFFFFFD);
  put32(b, 516, kEnd);
  put_root(b, 1);
  // Header, FAT and directory, 512 bytes each.
  ASSERT_EQ(b.size(), 1536u);
  auto file = CompoundFile::open(b);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->fat().size(), 128u);
  // Unused slots are listed too: one directory sector gives four entries.
  EXPECT_EQ(file->directory().size(), 4u);
  EXPECT_EQ(file->directory()[0].name, "Root Entry");
  EXPECT_TRUE(file->mini_fat().empty());
  // A missing stream is a successful result without a value, so both levels are checked.
  auto stream = file->read_stream("Workbook");
  ASSERT_TRUE(stream.ok());
  EXPECT_FALSE(stream->has_value());
}

TEST(CompoundFile, HeaderChecks) {
  // The file has four sectors after the header: FAT 0, directory 1, mini FAT 2 and mini stream 3.
  // The sector numbers 40 and 500 in the table are therefore past the end, and byte 66 of sector 1
  // is the root's type.
  const TestBytes good = CfbBuilder().stream({"Workbook"}, "x").build().bytes;
  struct Case {
    const char* label;
    std::function<void(TestBytes&)> damage;
    std::string expected;
  };
  const Case cases[] = {
      {"seven bytes", [](TestBytes& b) { b.resize(7); }, "damaged compound file: missing signature"},
      {"eight other bytes", [](TestBytes& b) { b.assign(8, 0x41); }, "damaged compound file: missing signature"},
      {"cut in the header", [](TestBytes& b) { b.resize(29); }, "damaged compound file: truncated header"},
      {"no mini shift", [](TestBytes& b) { b.resize(32); }, "damaged compound file: truncated header"},
      {"sector shift 10", [](TestBytes& b) { put16(b, 30, 10); }, "damaged compound file: unsupported sector size"},
      {"mini sector shift 7", [](TestBytes& b) { put16(b, 32, 7); },
       "damaged compound file: unsupported mini sector size"},
      {"no DIFAT start", [](TestBytes& b) { b.resize(70); }, "damaged compound file: truncated header"},
      {"FAT sector past the end", [](TestBytes& b) { put32(b, 80, 40); }, "damaged compound file: FAT sector out of range"},
      {"more FAT sectors than sectors",
       [](TestBytes& b) {
         // 109 entries are more than the four sectors present, even though each names a sector
         // that exists.
         for (std::uint32_t i = 0; i < 109; ++i) put32(b, 76 + i * 4, 0);
       },
       "damaged compound file: more FAT sectors than the file holds"},
      {"DIFAT sector past the end", [](TestBytes& b) { put32(b, 68, 500); },
       "damaged compound file: DIFAT sector out of range"},
      {"DIFAT chain to itself",
       [](TestBytes& b) {
         // The last four bytes of a DIFAT sector link to the next one. Sector 0 is really the FAT,
         // whose other entries here are all special markers, so the reader finds no further FAT
         // sectors in it and fails on the loop alone.
         put32(b, 68, 0);
         put32(b, 512 + 127 * 4, 0);
       },
       "damaged compound file: DIFAT chain loops"},
      {"root entry of another type", [](TestBytes& b) { b[(1 + 1) * 512 + 66] = 1; },
       "damaged compound file: missing root entry"},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so the changes do not add up.
    TestBytes b = good;
    c.damage(b);
    EXPECT_EQ(open_error(b), c.expected) << c.label;
  }
}

TEST(CompoundFile, LargeSectorsWithVersionThreeAreAccepted) {
  // The builder's major version stays 3 while the shift of 12 gives 4096-byte sectors, each with
  // 1024 FAT entries. At 5000 bytes the stream is above the mini cutoff and spans two sectors.
  BuiltCfb built = CfbBuilder().sector_shift(12).stream({"Workbook"}, TestBytes(5000, 7)).build();
  auto file = CompoundFile::open(built.bytes);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->sector_size(), 4096u);
  EXPECT_EQ(file->fat().size(), 1024u);
  auto stream = file->read_stream("Workbook");
  ASSERT_TRUE(stream.ok() && stream->has_value());
  EXPECT_EQ(**stream, TestBytes(5000, 7));
}

TEST(CompoundFile, SpecialHeaderDifatEntriesAreSkipped) {
  TestBytes b = raw_file(10, 1);
  put32(b, 76, kFree);
  put32(b, 80, 5);
  put32(b, 84, kFree);
  put32(b, 88, 9);
  // Sectors 5 and 9 start at 6 * 512 and 10 * 512. Their different fillings show that the table
  // joins the listed sectors in order, with no gap for the skipped slots: sector 9 supplies entry
  // 128 onward.
  for (std::size_t i = 0; i < 128; ++i) {
    put32(b, 6 * 512 + i * 4, 0x05050505);
    put32(b, 10 * 512 + i * 4, 0x09090909);
  }
  put32(b, 6 * 512 + 4, kEnd);  // sector 1, the directory, ends its chain
  put_root(b, 1);
  auto file = CompoundFile::open(b);
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_EQ(file->fat().size(), 256u);
  EXPECT_EQ(file->fat()[0], 0x05050505u);
  EXPECT_EQ(file->fat()[128], 0x09090909u);
}

TEST(CompoundFile, FileOfOnlyAHeader) {
  // With no FAT at all, sector 0 cannot be looked up. A start of kEnd means an empty directory
  // instead, which then lacks a root.
  EXPECT_EQ(open_error(raw_file(0, 0)), "damaged compound file: sector missing from the FAT");
  EXPECT_EQ(open_error(raw_file(0, kEnd)), "damaged compound file: missing root entry");
}

// Two large streams, A then B, each in its own run of sectors at the end of the file.
struct TwoStreams {
  // FAT and directory take sectors 0 and 1. 5000 bytes need ten sectors of 512, so A has sectors 2
  // to 11 and B has 12 to 21.
  BuiltCfb built = CfbBuilder().stream({"A"}, TestBytes(5000, 'a')).stream({"B"}, TestBytes(5000, 'b')).build();
  // Reads the low 16 bits of the entry's start sector, enough for a file of 22 sectors.
  std::uint32_t start(const char* name) const {
    return built.bytes[built.entry_offset(built.ids.at(name)) + 116] |
           (built.bytes[built.entry_offset(built.ids.at(name)) + 117] << 8);
  }
  // The FAT is sector 0, right after the header. This holds for n below 128, the entries of its
  // one sector.
  std::size_t fat_entry(std::uint32_t n) const { return 512 + n * 4; }
};

TEST(CompoundFile, ChainsRefuseDamage) {
  struct Case {
    const char* label;
    std::function<void(TwoStreams&)> damage;
    std::string expected;
  };
  // Sector 5000 has no entry in the 128-entry FAT, while sector 100 has one but lies past the 22
  // sectors of the file, hence the two different errors. A's chain holds 5120 bytes, so a declared
  // size of 6000 cannot be met. Damage to entry 1 hits the directory's chain, and the file fails
  // to open.
  const Case cases[] = {
      {"chain ends in a free marker",
       [](TwoStreams& f) { f.built.put_u32(f.fat_entry(f.start("A") + 4), kFree); },
       "damaged compound file: broken sector chain"},
      {"sector that points at itself",
       [](TwoStreams& f) { f.built.put_u32(f.fat_entry(f.start("A") + 3), f.start("A") + 3); },
       "damaged compound file: sector chain loops"},
      {"chain back to its start",
       [](TwoStreams& f) { f.built.put_u32(f.fat_entry(f.start("A") + 2), f.start("A")); },
       "damaged compound file: sector chain loops"},
      {"sector beyond the FAT", [](TwoStreams& f) { f.built.put_u32(f.fat_entry(f.start("A") + 1), 5000); },
       "damaged compound file: sector missing from the FAT"},
      {"sector past the end of the file",
       [](TwoStreams& f) { f.built.put_u32(f.fat_entry(f.start("A") + 1), 100); },
       "damaged compound file: sector out of range (the file may be truncated)"},
      {"declared size beyond the chain",
       [](TwoStreams& f) { f.built.put_u32(f.built.entry_offset(f.built.ids.at("A")) + 120, 6000); },
       "damaged compound file: a stream is shorter than its declared size (the file may be truncated)"},
      {"directory sector that points at itself",
       [](TwoStreams& f) { f.built.put_u32(f.fat_entry(1), 1); }, "open: damaged compound file: sector chain loops"},
  };
  for (const Case& c : cases) {
    TwoStreams f;
    // Proves that the undamaged file reads, so the error that follows comes from the damage.
    ASSERT_EQ(stream_error(f.built.bytes, "A"), "read 5000");
    c.damage(f);
    EXPECT_EQ(stream_error(f.built.bytes, "A"), c.expected) << c.label;
  }
}

TEST(CompoundFile, OnlyTheLastSectorOfAChainMayBeCut) {
  TwoStreams f;
  // B ends the file, and its last sector carries only 392 bytes of data, so a cut of 100 removes
  // padding alone.
  f.built.bytes.resize(f.built.bytes.size() - 100);  // cuts B's last sector
  auto file = CompoundFile::open(f.built.bytes);
  ASSERT_TRUE(file.ok()) << file.error();
  auto chain = file->read_chain(f.start("B"), 1u << 20);
  ASSERT_TRUE(chain.ok()) << chain.error();
  // `read_chain` returns what the sectors hold, padding included: 5020 bytes here, not the
  // declared 5000.
  EXPECT_EQ(chain->size(), 10 * 512u - 100);
  // B's cut sector continued by A's chain is in the middle of a chain.
  f.built.put_u32(f.fat_entry(f.start("B") + 9), f.start("A"));
  auto joined = CompoundFile::open(f.built.bytes);
  ASSERT_TRUE(joined.ok());
  EXPECT_EQ(joined->read_chain(f.start("B"), 1u << 20).error(),
            "damaged compound file: sector out of range (the file may be truncated)");
}

TEST(CompoundFile, ReadChainStopsAtItsLimit) {
  TwoStreams f;
  auto file = CompoundFile::open(f.built.bytes);
  ASSERT_TRUE(file.ok());
  auto chain = file->read_chain(f.start("A"), 1000);
  ASSERT_TRUE(chain.ok());
  // The limit ends the walk but does not trim the result: two whole sectors are the first to cover
  // 1000 bytes.
  EXPECT_EQ(chain->size(), 1024u);
}

TEST(CompoundFile, HighHalfOfTheSizeCountsFromVersionFour) {
  for (std::uint16_t major : {3, 4}) {
    BuiltCfb built = CfbBuilder().major_version(major).stream({"Workbook"}, "data").build();
    // Offset 124 is the upper half of the size. Version 3 ignores it and reads 4 bytes; in version
    // 4 it makes the size far larger than the 1 GiB limit.
    built.put_u32(built.entry_offset(built.ids.at("Workbook")) + 124, 0xDEAD);
    EXPECT_EQ(stream_error(built.bytes, "Workbook"), major == 3 ? "read 4" : "the workbook stream is larger than 1 GiB")
        << major;
  }
}

TEST(CompoundFile, MiniStreamDamage) {
  struct Case {
    const char* label;
    std::function<void(BuiltCfb&)> damage;
    std::string expected;
  };
  // "S" takes mini sectors 0 and 1, "T" mini sector 2; the mini stream is 192 bytes.
  auto mini_fat_offset = [](const BuiltCfb& b) {
    // Header offset 60 holds the first mini FAT sector. Its low 16 bits are enough here, and the
    // returned offset is that of mini FAT entry 0, where S starts.
    return b.sector_offset(b.bytes[60] | (b.bytes[61] << 8));
  };
  // Mini sector 3 has a mini FAT entry but lies past the 192 bytes, while 5000 has no entry at
  // all. With the root's size cut to 100, S still needs its second mini sector, which ends at byte
  // 128.
  const Case cases[] = {
      {"mini sector beyond the mini stream",
       [](BuiltCfb& b) { b.put_u32(b.entry_offset(b.ids.at("T")) + 116, 3); },
       "damaged compound file: mini sector out of range"},
      {"mini sector beyond the mini FAT",
       [](BuiltCfb& b) { b.put_u32(b.entry_offset(b.ids.at("T")) + 116, 5000); },
       "damaged compound file: mini sector missing from the mini FAT"},
      {"mini chain to itself", [&](BuiltCfb& b) { b.put_u32(mini_fat_offset(b), 0); },
       "damaged compound file: mini sector chain loops"},
      {"mini chain ends in a free marker", [&](BuiltCfb& b) { b.put_u32(mini_fat_offset(b), kFree); },
       "damaged compound file: broken mini sector chain"},
      {"mini stream cut short by the root's size",
       [](BuiltCfb& b) { b.put_u32(b.entry_offset(0) + 120, 100); },
       "damaged compound file: mini sector out of range"},
      {"mini stream past the end of the file", [](BuiltCfb& b) { b.put_u32(b.entry_offset(0) + 116, 100); },
       "damaged compound file: sector out of range (the file may be truncated)"},
  };
  for (const Case& c : cases) {
    BuiltCfb b = CfbBuilder().stream({"S"}, TestBytes(100, 's')).stream({"T"}, "t").build();
    ASSERT_EQ(stream_error(b.bytes, "S"), "read 100");
    c.damage(b);
    // The damage may strike S, T or both, so both results are joined and searched for the message.
    const std::string got = stream_error(b.bytes, "S") + " | " + stream_error(b.bytes, "T");
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.label << ": " << got;
  }
}

TEST(CompoundFile, EmptyStreamStillNeedsItsMiniStream) {
  BuiltCfb b = CfbBuilder().stream({"S"}, "abc").stream({"Empty"}, TestBytes()).build();
  EXPECT_EQ(stream_error(b.bytes, "Empty"), "read 0");
  // The stream has no bytes to fetch, yet the mini stream's chain is still followed from the root
  // entry, and a free marker as its start breaks the read.
  b.put_u32(b.entry_offset(0) + 116, kFree);
  EXPECT_EQ(stream_error(b.bytes, "Empty"), "damaged compound file: broken sector chain");
}

TEST(CompoundFile, RootLookupSearchesOnlyTheRootTreeIgnoringCase) {
  BuiltCfb b = CfbBuilder().stream({"Inner", "Workbook"}, "x").stream({"Other"}, "y").build();
  // "Workbook" exists only inside the storage "Inner", and a root lookup does not go down into
  // storages.
  EXPECT_EQ(stream_error(b.bytes, "Workbook"), "none");
  EXPECT_EQ(stream_error(b.bytes, "Other"), "read 1");
  EXPECT_EQ(stream_error(b.bytes, "OTHER"), "read 1");
  EXPECT_EQ(stream_error(b.bytes, "Inner"), "none");  // a storage is not a stream
}

TEST(CompoundFile, ExactSpellingWinsOverAnotherCase) {
  // Both orders of insertion are tried, so that an exact match cannot win just by coming first in
  // the directory. The two contents differ in length, 5 and 9 bytes, which tells them apart.
  for (const bool exact_first : {true, false}) {
    CfbBuilder builder;
    if (exact_first) builder.stream({"Book"}, "exact").stream({"BOOK"}, "capitals!");
    else builder.stream({"BOOK"}, "capitals!").stream({"Book"}, "exact");
    const BuiltCfb b = builder.build();
    EXPECT_EQ(stream_error(b.bytes, "Book"), "read 5");
    EXPECT_EQ(stream_error(b.bytes, "BOOK"), "read 9");
    EXPECT_EQ(path_error(b.bytes, {"Book"}), "read 5");
  }
}

TEST(CompoundFile, DirectoryCyclesAreRefused) {
  BuiltCfb b = CfbBuilder().stream({"A"}, "a").stream({"VBA", "dir"}, "d").build();
  const std::uint32_t a = b.ids.at("A");
  const std::uint32_t dir = b.ids.at("VBA/dir");
  b.put_u32(b.entry_offset(a) + 68, a);  // A is its own left sibling
  b.put_u32(b.entry_offset(dir) + 72, dir);
  auto file = CompoundFile::open(b.bytes);
  ASSERT_TRUE(file.ok());
  // A search for a name that does not exist has to follow every sibling link, so it is sure to
  // meet the loop.
  EXPECT_EQ(file->read_stream("Missing").error(), "damaged compound file: directory tree loops");
  // `has_stream` answers false here, where `read_stream` reports the error.
  EXPECT_FALSE(file->has_stream("Missing"));
  EXPECT_EQ(path_error(b.bytes, {"VBA", "dir"}), "compound directory tree loops");
}

TEST(CompoundFile, OpenStreamByPath) {
  CfbBuilder builder;
  builder.stream({"VBA", "dir"}, TestBytes(100, 1)).stream({"VBA", "Big"}, TestBytes(5000, 2));
  builder.stream({"Top"}, "t").storage({"Empty"});
  const BuiltCfb b = builder.build();
  struct Case {
    std::vector<std::string_view> path;
    std::uint64_t budget;
    std::string expected;
  };
  // Seventeen components are refused with the same message as an empty path, before any name is
  // looked up as a stream.
  const std::vector<std::string_view> seventeen(17, "VBA");
  // The budget is inclusive: 100 bytes pass with 100 and fail with 99. A missing component gives
  // "none", while one of the wrong kind is an error, whether a stream stands where a storage is
  // needed or the path ends at a storage. Names match without regard to case here as well.
  const Case cases[] = {
      {{"VBA", "dir"}, 100, "read 100"},
      {{"VBA", "dir"}, 99, "compound stream exceeds its read budget"},
      {{"VBA", "Big"}, 5000, "read 5000"},
      {{"Top"}, 10, "read 1"},
      {{}, 10, "invalid compound stream path"},
      {seventeen, 10, "invalid compound stream path"},
      {{"Top", "dir"}, 10, "compound path component is not a storage"},
      {{"VBA"}, 10, "compound path does not identify a stream"},
      {{"Missing", "dir"}, 10, "none"},
      {{"Empty", "dir"}, 10, "none"},
      {{"vba", "DIR"}, 100, "read 100"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (auto n : c.path) label += std::string(n) + "/";
    EXPECT_EQ(path_error(b.bytes, c.path, c.budget), c.expected) << label;
  }
}

TEST(CompoundFile, OpenStreamRefusesDamagedTrees) {
  struct Case {
    const char* label;
    std::function<void(BuiltCfb&)> damage;
    std::string expected;
  };
  const Case cases[] = {
      {"two siblings named dir",
       [](BuiltCfb& b) {
         // Renames "other" to "dir" in place. The length becomes (3 + 1) * 2 = 8 bytes, so the old
         // letters after it no longer count.
         const std::size_t other = b.entry_offset(b.ids.at("VBA/other"));
         b.put_u16(other, 'd');
         b.put_u16(other + 2, 'i');
         b.put_u16(other + 4, 'r');
         b.put_u16(other + 64, 8);
       },
       "duplicate compound directory name"},
      {"child id past the directory", [](BuiltCfb& b) { b.put_u32(b.entry_offset(b.ids.at("VBA")) + 76, 900); },
       "compound directory index is out of range"},
      {"declared size beyond the chain",
       [](BuiltCfb& b) { b.put_u32(b.entry_offset(b.ids.at("VBA/dir")) + 120, 200); }, "compound stream is truncated"},
  };
  for (const Case& c : cases) {
    // The stream "dir" has 10 bytes and fills one mini sector of 64, so a declared size of 200 is
    // more than its chain can supply. The four entries fill one directory sector, which puts id
    // 900 out of range.
    BuiltCfb b = CfbBuilder().stream({"VBA", "dir"}, TestBytes(10, 1)).stream({"VBA", "other"}, "o").build();
    c.damage(b);
    EXPECT_EQ(path_error(b.bytes, {"VBA", "dir"}), c.expected) << c.label;
  }
}

TEST(CompoundFile, EncryptedEnvelopeRecognition) {
  // One of the two names is enough: this file has "EncryptionInfo" but no "EncryptedPackage".
  const TestBytes info_only = CfbBuilder().stream({"EncryptionInfo"}, TestBytes(300, 1)).build().bytes;
  EXPECT_TRUE(is_encrypted_ooxml_container(info_only));
  const TestBytes workbook = CfbBuilder().stream({"Workbook"}, TestBytes(300, 1)).build().bytes;
  EXPECT_FALSE(is_encrypted_ooxml_container(workbook));
  auto names = list_compound_entry_names(workbook);
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::string>{"Root Entry", "Workbook"}));

  // A file whose directory cannot be scanned falls back to a byte search.
  TestBytes damaged = CfbBuilder().stream({"EncryptedPackage"}, TestBytes(300, 1)).build().bytes;
  // Offset 48 is the directory's start sector. With it unusable no names can be listed, and only
  // the name's bytes in the file still give the answer.
  put32(damaged, 48, 0xFFFFFFFA);
  EXPECT_FALSE(list_compound_entry_names(damaged).has_value());
  EXPECT_TRUE(is_encrypted_ooxml_container(damaged));
  TestBytes noise(600, 0);
  const std::string name = "EncryptedPackage";
  // Writes each letter with a zero byte after it, which is UTF-16LE. The buffer has no compound
  // signature, so the byte search must not depend on one.
  for (std::size_t i = 0; i < name.size(); ++i) noise[100 + 2 * i] = static_cast<std::uint8_t>(name[i]);
  EXPECT_TRUE(is_encrypted_ooxml_container(noise));
  EXPECT_FALSE(is_encrypted_ooxml_container(TestBytes(600, 0)));
  EXPECT_FALSE(contains_utf16_name(noise, ""));
}

TEST(CompoundFile, ReadsAtTheEdgesOfTheBytes) {
  const TestBytes b = {1, 2, 3, 4, 5};
  // Offset 1 is the last that leaves four bytes. From offset 2 the read would need a sixth byte
  // and gives no value, just as an offset far past the end does.
  EXPECT_EQ(read_u32_at(b, 1), 0x05040302u);
  EXPECT_FALSE(read_u32_at(b, 2).has_value());
  EXPECT_EQ(read_u16_at(b, 3), 0x0504u);
  EXPECT_FALSE(read_u16_at(b, 4).has_value());
  EXPECT_FALSE(read_u16_at(b, 100).has_value());
}

TEST(CompoundFile, EntryNamesDecodeWithReplacementAndCap) {
  BuiltCfb b = CfbBuilder().stream({"AB"}, "x").build();
  const std::size_t at = b.entry_offset(b.ids.at("AB"));
  // Replaces the "A". The "B" that follows is no low surrogate, so the lone half turns into U+FFFD
  // and decoding goes on with "B".
  b.put_u16(at, 0xD800);  // an unpaired high surrogate
  auto file = CompoundFile::open(b.bytes);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->directory()[b.ids.at("AB")].name, "\xEF\xBF\xBD" "B");
  // A length of 1 is less than the terminator's two bytes; the file must still open.
  b.put_u16(at + 64, 1);
  auto short_name = CompoundFile::open(b.bytes);
  ASSERT_TRUE(short_name.ok());
  EXPECT_EQ(short_name->directory()[b.ids.at("AB")].name, "");
}

}  // namespace
}  // namespace compound_file_test
}  // namespace tabloom::package
