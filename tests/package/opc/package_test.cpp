// The package gate: part names normalised and split, duplicates and case,
// the per-part limit and the package budget (production values and lowered
// ones), zip bombs stopped, the entry cap, and real workbooks read part by part.
#include "package/opc/package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../zip/raw_zip.h"
#include "core/unicode.h"
#include "package/opc/part_names.h"

namespace tabloom::package {
namespace package_test {
namespace {

using testing::build_raw_zip;
using testing::RawEntry;
using testing::stored;
using testing::to_bytes;

// A failed read is recorded as a test failure and then gives the same "<absent>" as a part that is
// not there, so a comparison with real text fails in both cases without touching an empty
// optional.
std::string text_of(const XlsxResult<std::optional<Bytes>>& r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message());
  if (!r.ok() || !r->has_value()) return "<absent>";
  return std::string((*r)->begin(), (*r)->end());
}

// Backslashes turn into slashes and leading slashes go, however many there are, so "///" ends up
// empty. Letter case, doubled inner slashes, dot segments and a trailing slash all survive, so
// names differing in those stay different.
TEST(PartNames, NormaliseOnlySlashesAndLeadingSlashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\xl\\workbook.xml", "xl/workbook.xml"}, {"/xl/workbook.xml", "xl/workbook.xml"},
      {"//xl/workbook.xml", "xl/workbook.xml"},  {"XL/Workbook.xml", "XL/Workbook.xml"},
      {"xl//a/./../b/", "xl//a/./../b/"},         {"", ""},
      {"///", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalize_part_name(in), out) << in;
}

// Twelve names are compared in all 144 ordered pairs, each with itself included, so the answer may
// not depend on argument order. "x\xC9" and "x\xE9" must stay unequal, because only ASCII letters
// are folded.
TEST(PartNames, SameNameIgnoringCaseIsTheFoldedCompareOfTheNormalisedNames) {
  const char* names[] = {"[Content_Types].xml", "/[content_types].XML", "\\_rels\\.rels", "/_RELS/.rels",
                         "_rels/.rels/",        "xl/a",                 "xl//a",            "/\\xl\\A",
                         "",                    "/",                    "x\xC9",           "x\xE9"};
  for (const char* a : names) {
    for (const char* b : names) {
      const bool expected = core::to_ascii_lower(normalize_part_name(a)) == core::to_ascii_lower(normalize_part_name(b));
      EXPECT_EQ(same_part_name_ignoring_case(a, b), expected) << a << " / " << b;
    }
  }
  EXPECT_TRUE(same_part_name_ignoring_case("/[content_types].XML", "[Content_Types].xml"));
  EXPECT_FALSE(same_part_name_ignoring_case("xl//a", "xl/a"));
}

// A leading slash is dropped here, but a backslash is not a separator: "xl\\a.xml" comes back
// whole as the file name with an empty folder. Names that may hold backslashes have to be
// normalised before they are split.
TEST(PartNames, SplitAtTheLastSlash) {
  const std::pair<const char*, PartPath> cases[] = {
      {"xl/worksheets/sheet1.xml", {"xl/worksheets", "sheet1.xml"}},
      {"/xl/workbook.xml", {"xl", "workbook.xml"}},
      {"workbook.xml", {"", "workbook.xml"}},
      {"xl/media/", {"xl/media", ""}},
      {"", {"", ""}},
      {"xl\\a.xml", {"", "xl\\a.xml"}},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(split_part_path(in), out) << in;
}

// Once normalised, the first and third entries are both "xl/workbook.xml", so the third can never
// be read. "XL/Workbook.xml" differs in case and remains a part of its own.
TEST(Package, ServesEntriesUnderNormalisedNamesFirstDuplicateWinning) {
  const Bytes bytes = build_raw_zip({stored("/xl/workbook.xml", "wb"), stored("xl\\worksheets\\sheet1.xml", "s1"),
                                     stored("xl/workbook.xml", "second"), stored("XL/Workbook.xml", "upper"),
                                     stored("xl/media/", "")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(text_of(read_package_part_default(*package, "xl/workbook.xml")), "wb");
  EXPECT_EQ(text_of(read_package_part_default(*package, "\\xl\\workbook.xml")), "wb");
  EXPECT_EQ(text_of(read_package_part_default(*package, "xl/worksheets/sheet1.xml")), "s1");
  // An exact match goes before one that ignores case: "xl/workbook.xml" comes earlier and would
  // match too, yet the text must be "upper".
  EXPECT_EQ(text_of(read_package_part_default(*package, "XL/Workbook.xml")), "upper");
  // A folder entry is listed like any other part, under a name that keeps its trailing slash.
  EXPECT_TRUE(package_has_part(*package, "/xl/media/"));
  // Without an exact match, names match ignoring ASCII letter case (the
  // first such entry), as real packages name a part in one case and refer
  // to it in another.
  EXPECT_TRUE(package_has_part(*package, "xl/Workbook.xml"));
  // Neither workbook entry has this exact spelling and both match it once case is ignored, so
  // their order decides and "wb" is served.
  EXPECT_EQ(text_of(read_package_part_default(*package, "Xl/WORKBOOK.xml")), "wb");
  EXPECT_EQ(text_of(read_package_part_default(*package, "XL/WORKSHEETS/Sheet1.xml")), "s1");
  EXPECT_FALSE(package_has_part(*package, "xl/workbook.xm"));
  // Five entries leave four names: normalised, in archive order, with the duplicate listed once.
  EXPECT_EQ(package->part_names(), (std::vector<std::string>{"xl/workbook.xml", "xl/worksheets/sheet1.xml",
                                                             "XL/Workbook.xml", "xl/media/"}));
}

// Asking for a part that does not exist succeeds with an empty optional. Callers therefore have
// two things to test, the result and then the optional inside it.
TEST(Package, AbsentPartsCostNothing) {
  const Bytes bytes = build_raw_zip({stored("a", "abc")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  auto r = read_package_part_default(*package, "b");
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value());
  EXPECT_EQ(package->expanded_bytes(), 0u);
  EXPECT_EQ(text_of(read_package_part_default(*package, "a")), "abc");
  EXPECT_EQ(text_of(read_package_part_default(*package, "a")), "abc");
  EXPECT_EQ(package->expanded_bytes(), 6u);  // a part read twice counts twice
}

// The second argument of zero_bomb is the size the data really expands to and the third is the
// size the directory declares. All three entries hold just 10 bytes, so the refusals below can
// only come from the declared sizes.
TEST(Package, DeclaredSizeIsTestedAgainstTheProductionPartLimit) {
  RawEntry at = testing::zero_bomb("at", 10, 536'870'912);
  RawEntry above = testing::zero_bomb("above", 10, 536'870'913);
  RawEntry asked = testing::zero_bomb("asked", 10, 101);
  const Bytes bytes = build_raw_zip({at, above, asked});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  // At the limit the declared size passes; the entry then lies about it.
  auto r = read_package_part_default(*package, "at");
  EXPECT_EQ(r.error().kind, XlsxErrorKind::Zip);
  EXPECT_EQ(r.error().text, "at: entry expands to 10 bytes, not the 536870912 its directory record says");
  // A failed read costs its declared size; a refusal by declared size costs nothing.
  EXPECT_EQ(package->expanded_bytes(), 536'870'912u);
  // A second package starts with an unspent budget. The first has already been charged 512 MiB,
  // which would make the zero checked at the end impossible.
  auto package2 = open_package(bytes);
  ASSERT_TRUE(package2.ok());
  EXPECT_EQ(read_package_part_default(*package2, "above").error(),
            XlsxError::too_large("above expands to 536870913 bytes"));
  // A limit asked above 512 MiB is lowered to it.
  EXPECT_EQ(read_package_part(*package2, "above", std::uint64_t{1} << 40).error(),
            XlsxError::too_large("above expands to 536870913 bytes"));
  // A caller's limit below the production one is honoured as given: 101 declared bytes are refused
  // under a limit of 100, although the entry would inflate to only 10.
  EXPECT_EQ(read_package_part(*package2, "asked", 100).error(), XlsxError::too_large("asked expands to 101 bytes"));
  EXPECT_EQ(package2->expanded_bytes(), 0u);
}

TEST(Package, ZipBombStopsPastItsDeclaredSize) {
  // 600 MiB of zeros in under 4 MB, declared as 1,000 bytes: production limits.
  // Inflating stops one byte past the declared size, the entry is damaged,
  // and it costs the budget only what it declared.
  const Bytes bytes = build_raw_zip(
      {testing::zero_bomb("xl/bomb.xml", std::uint64_t{600} << 20, 1000), stored("xl/empty.xml", ""),
       stored("xl/small.xml", "s")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(read_package_part_default(*package, "xl/bomb.xml").error(),
            XlsxError::zip("xl/bomb.xml: entry expands to more than the 1000 bytes its directory record says"));
  // The charge is the 1000 declared bytes and not the 600 MiB behind them, which is why the two
  // small parts after the bomb can still be read.
  EXPECT_EQ(package->expanded_bytes(), 1000u);
  EXPECT_EQ(text_of(read_package_part_default(*package, "xl/small.xml")), "s");
  // An empty part is present with no bytes, which text_of tells apart from "<absent>".
  EXPECT_EQ(text_of(read_package_part_default(*package, "xl/empty.xml")), "");
}

TEST(Package, XmlTextPastItsLimitStopsTheInflate) {
  // 400 MiB without a "<", truthfully declared and within the part limit:
  // refused once 1 MiB of it has arrived, not after all of it.
  const Bytes bytes = build_raw_zip({testing::zero_bomb("xl/sheet.xml", std::uint64_t{400} << 20, std::uint64_t{400} << 20),
                                     stored("xl/small.xml", "<a>12345</a><b>123456</b>")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  // The limit of 1u << 20 is the 1048576 in the message. The failure is an XML error and not a
  // size error, since the part as a whole stays under 512 MiB.
  EXPECT_EQ(read_xml_package_part(*package, "xl/sheet.xml", 1u << 20).error(),
            XlsxError::xml("xl/sheet.xml: an element's text is longer than 1048576 bytes"));
  // Runs are counted from one "<" to the next: the longest here, "b>123456", is 8 bytes.
  EXPECT_EQ(text_of(read_xml_package_part(*package, "xl/small.xml", 8)), "<a>12345</a><b>123456</b>");
  // With a limit of 7 the run "a>12345", exactly 7 bytes long, still passes. The 8 bytes of
  // "b>123456" are what fails, so a run may equal the limit but not exceed it.
  EXPECT_EQ(read_xml_package_part(*package, "xl/small.xml", 7).error(),
            XlsxError::xml("xl/small.xml: an element's text is longer than 7 bytes"));
}

// The declared size equals the part limit, so the check before inflating lets the entry through
// and the limit has to act again while the bytes arrive.
TEST(Package, ZipBombDeclaredLargeStopsAtThePartLimitAndSpendsTheBudget) {
  // 600 MiB of zeros declared as 512 MiB: the part limit stops it.
  const Bytes bytes = build_raw_zip({testing::zero_bomb("xl/bomb.xml", std::uint64_t{600} << 20, 536'870'912),
                                     stored("xl/small.xml", "s")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(read_package_part_default(*package, "xl/bomb.xml").error(),
            XlsxError::too_large("xl/bomb.xml expands to more than 536870912 bytes"));
  // After such an overrun even a one-byte part is refused, and with the budget error. An entry
  // caught at a small declared size, as in the test before last, leaves the package readable.
  EXPECT_EQ(read_package_part_default(*package, "xl/small.xml").error(),
            XlsxError::too_large("package expands to more than 1 GB"));
}

// Parts a and b use 5 + 5 = 10 bytes, which is allowed because the budget may be met exactly. The
// one byte of c would make 11. The empty part d needs nothing and still reads, and e shows that
// reading d did not reopen the budget.
TEST(Package, BudgetAllowsExactlyItsBytesThenRefusesNonEmptyParts) {
  PackageLimits limits;
  limits.package_budget = 10;
  const Bytes bytes = build_raw_zip({stored("a", "12345"), stored("b", "67890"), stored("c", "x"),
                                     stored("d", ""), stored("e", "y")});
  auto package = open_package(bytes, limits);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(text_of(read_package_part_default(*package, "a")), "12345");
  EXPECT_EQ(text_of(read_package_part_default(*package, "b")), "67890");
  // The message says 1 GB although the budget here is 10 bytes: its text is fixed and does not
  // follow lowered limits.
  EXPECT_EQ(read_package_part_default(*package, "c").error(), XlsxError::too_large("package expands to more than 1 GB"));
  EXPECT_EQ(text_of(read_package_part_default(*package, "d")), "");
  EXPECT_EQ(read_package_part_default(*package, "e").error(), XlsxError::too_large("package expands to more than 1 GB"));
}

// An entry that expands past its bounds is reported under whichever one stops it first: the part
// limit, what is left of the package budget, or its own declared size. Each of the three packages
// below makes a different one the smallest.
TEST(Package, LyingEntryBeyondTheLimitNamesTheTighterBound) {
  PackageLimits limits;
  limits.max_part_bytes = 1000;
  limits.package_budget = 1500;
  const Bytes bytes = build_raw_zip({testing::zero_bomb("p", 5000, 1000), stored("q", "abcdefghij"),
                                     testing::zero_bomb("r", 5000, 1000), testing::zero_bomb("s", 5000, 10)});
  auto package = open_package(bytes, limits);
  ASSERT_TRUE(package.ok());
  // Here the part limit of 1000 is below the untouched budget of 1500, so the error names the
  // part.
  EXPECT_EQ(read_package_part_default(*package, "p").error(), XlsxError::too_large("p expands to more than 1000 bytes"));
  // Opened anew so that the reads of q below start from the full 1500 bytes, with nothing charged
  // for p.
  auto fresh = open_package(bytes, limits);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(text_of(read_package_part_default(*fresh, "q")), "abcdefghij");
  // Together with the read above this makes 60 reads of 10 bytes, 600 in all. Repeated reads are
  // charged each time, so a ten-byte part is enough to wear the budget down.
  for (int i = 0; i < 59; ++i) ASSERT_TRUE(read_package_part_default(*fresh, "q").ok());
  // 900 bytes left of the budget, less than the 1000-byte part limit.
  EXPECT_EQ(read_package_part_default(*fresh, "r").error(), XlsxError::too_large("package expands to more than 1 GB"));
  // An entry declared smaller than it is stops past its declared size.
  auto third = open_package(bytes, limits);
  // The 10 declared bytes of s lie below both the part limit and the budget, so the declared size
  // is what stops it, and the error is a zip error instead of a size error.
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(read_package_part_default(*third, "s").error(),
            XlsxError::zip("s: entry expands to more than the 10 bytes its directory record says"));
}

// An entry refused when it is opened costs nothing, while one that fails during or after inflating
// costs its declared size. The locked part is the first kind and the bad checksum the second.
TEST(Package, DamagedEntriesNameThePartAndCostTheirDeclaredSize) {
  RawEntry bad = stored("xl/bad.xml", "abc");
  // The checksum of "abc" is not 7, and that can only be found out once all the data has been
  // read.
  bad.crc = 7;
  RawEntry locked = stored("xl/locked.xml", "abc");
  // Bit 0 of a zip entry's flags marks it as encrypted.
  locked.flags = 1;
  const Bytes bytes = build_raw_zip({bad, locked, stored("xl/ok.xml", "ok")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(read_package_part_default(*package, "xl/locked.xml").error(),
            XlsxError::zip("xl/locked.xml: entry is encrypted"));
  EXPECT_EQ(text_of(read_package_part_default(*package, "xl/ok.xml")), "ok");  // opening failed: budget intact
  // The message repeats the name as the caller wrote it, leading slash included, not the
  // normalised name of the entry.
  EXPECT_EQ(read_package_part_default(*package, "/xl/bad.xml").error(), XlsxError::zip("/xl/bad.xml: CRC mismatch"));
  // One damaged part leaves the rest of the package readable.
  EXPECT_EQ(package->expanded_bytes(), 2u + 3u);
  EXPECT_EQ(text_of(read_package_part_default(*package, "xl/ok.xml")), "ok");
}

// A part read step by step: its text, or its error.
std::string streamed_text_of(Package& package, std::string_view name, std::uint64_t max_text_bytes) {
  // Opening may fail before any byte is read. That error is given the same form as one from
  // read(), so the comparison with whole_text_of does not depend on which step noticed it.
  auto stream = open_xml_part_stream(package, name, max_text_bytes);
  if (!stream.ok()) return "error: " + stream.error().message();
  if (!stream->has_value()) return "<absent>";
  std::string text;
  // Five bytes are fewer than most of the texts hold, so parts arrive in pieces. The 25 bytes of
  // "<a>12345</a><b>123456</b>" need at least five reads, and tags and text runs are cut across
  // them.
  char piece[5];
  for (;;) {
    auto got = (*stream)->read(piece, sizeof piece);
    if (!got.ok()) {
      // finish() gives the same error again.
      EXPECT_EQ((*stream)->finish().error(), got.error());
      // Text gathered before the error is dropped, as a failed whole read gives none either.
      return "error: " + got.error().message();
    }
    // A read of zero bytes means the end of the part. It is not an error, and finish() then has to
    // agree that the part was good.
    if (*got == 0) break;
    text.append(piece, *got);
  }
  EXPECT_TRUE((*stream)->finish().ok());
  return text;
}

// The counterpart of streamed_text_of, with the same "error: " and "<absent>" forms. Errors are
// dealt with before text_of is called, because text_of would count an expected failure as a failed
// test.
std::string whole_text_of(Package& package, std::string_view name, std::uint64_t max_text_bytes) {
  auto read = read_xml_package_part(package, name, max_text_bytes);
  if (!read.ok()) return "error: " + read.error().message();
  return text_of(read);
}

// Parts streamed give the whole read's text or error, and leave the budget
// where the whole read leaves it, part after part: damaged and lying
// entries, zip bombs, the part limit, the budget running out, text runs
// past their limit.
TEST(Package, StreamedPartsReadAndFailAsWholeReads) {
  RawEntry bad = stored("xl/bad.xml", "abc");
  bad.crc = 7;
  RawEntry locked = stored("xl/locked.xml", "abc");
  locked.flags = 1;
  // Used by the "limits" case alone; the other cases pass empty braces and so get the default
  // limits.
  PackageLimits small;
  small.max_part_bytes = 1000;
  small.package_budget = 1500;
  struct Case {
    std::string name;
    Bytes bytes;
    PackageLimits limits;
    std::vector<std::string> parts;
    // One MiB unless a case says otherwise. The "text runs" case lowers it to 7, which the 8-byte
    // run in its small part exceeds.
    std::uint64_t max_text = 1u << 20;
  };
  const Case cases[] = {
      {"damaged", build_raw_zip({bad, locked, stored("xl/ok.xml", "<ok/>")}), {},
       {"xl/locked.xml", "xl/ok.xml", "/xl/bad.xml", "xl/ok.xml", "xl/none.xml"}},
      {"bomb", build_raw_zip({testing::zero_bomb("xl/bomb.xml", 1u << 20, 1000), stored("xl/small.xml", "s")}), {},
       {"xl/bomb.xml", "xl/small.xml"}},
      {"limits", build_raw_zip({testing::zero_bomb("p", 5000, 1000), stored("q", "abcdefghij"),
                                testing::zero_bomb("r", 5000, 1000), testing::zero_bomb("s", 5000, 10),
                                testing::zero_bomb("t", 5000, 5000)}),
       small, {"q", "q", "q", "s", "p", "q", "r", "t"}},
      {"text runs", build_raw_zip({stored("xl/small.xml", "<a>12345</a><b>123456</b>"),
                                   testing::zero_bomb("xl/zeros.xml", 1u << 16, 1u << 16)}),
       {}, {"xl/small.xml", "xl/zeros.xml", "xl/small.xml"}, 7},
  };
  for (const Case& c : cases) {
    // Each way of reading gets its own package, so each spends its own budget. As charges add up
    // over the parts, comparing the counters after every part shows a difference at the part where
    // it begins.
    auto whole = open_package(c.bytes, c.limits);
    auto streamed = open_package(c.bytes, c.limits);
    ASSERT_TRUE(whole.ok() && streamed.ok()) << c.name;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      // The index is part of the trace because some cases read the same name several times, and
      // the result can depend on what was read before.
      SCOPED_TRACE(c.name + ", part " + std::to_string(i) + " " + c.parts[i]);
      EXPECT_EQ(streamed_text_of(*streamed, c.parts[i], c.max_text), whole_text_of(*whole, c.parts[i], c.max_text));
      EXPECT_EQ(streamed->expanded_bytes(), whole->expanded_bytes());
    }
  }
}

TEST(Package, OpensAtMost200000Entries) {
  std::vector<RawEntry> entries;
  // The entries are empty and their names all differ, so the entry count alone is under test.
  for (int i = 0; i < 200'000; ++i) entries.push_back(stored(std::to_string(i), ""));
  const Bytes at_cap = build_raw_zip(entries);
  auto package = open_package(at_cap);
  ASSERT_TRUE(package.ok());
  EXPECT_TRUE(package_has_part(*package, "199999"));
  entries.push_back(stored("one-more", ""));
  // The count field of the plain end record has 16 bits and stops at 65,535, while the zip64 one
  // can hold 200001. The lambda is called on the spot to set that one option.
  auto over = open_package(build_raw_zip(entries, [] {
    testing::RawZipOptions o;
    o.zip64_end = true;
    return o;
  }()));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), XlsxError::too_large("200001 zip entries"));
  // message() puts a phrase for the kind of error in front of the text that error() compares.
  EXPECT_EQ(over.error().message(), "the file is too large: 200001 zip entries");
}

TEST(Package, NotAnArchiveIsAZipError) {
  // The bytes begin like a zip entry but have no end record. An archive is found from its end, so
  // the signature at the start does not help.
  auto package = open_package(to_bytes("PK\x03\x04 and nothing else"));
  ASSERT_FALSE(package.ok());
  EXPECT_EQ(package.error().message(), "the file is not a valid zip package: end of central directory not found");
}

// Names with brackets and folders must come back unchanged and in the order they were written.
// finish_zip_writer comes last, as it yields the bytes to open.
TEST(Package, WriterOutputReadsBackThroughThePackage) {
  auto writer = new_zip_writer();
  ASSERT_TRUE(write_zip_entry(writer, "[Content_Types].xml", to_bytes("<Types/>")).ok());
  ASSERT_TRUE(write_zip_entry(writer, "xl/workbook.xml", to_bytes("<workbook/>")).ok());
  auto bytes = finish_zip_writer(writer);
  ASSERT_TRUE(bytes.ok());
  auto package = open_package(*bytes);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(package->part_names(), (std::vector<std::string>{"[Content_Types].xml", "xl/workbook.xml"}));
  EXPECT_EQ(text_of(read_package_part_default(*package, "/xl/workbook.xml")), "<workbook/>");
}

Bytes read_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes free of newline conversion. A file that cannot be opened gives
  // empty Bytes, which then shows up as a failed open_package.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Package, RealWorkbooksOpenAndEveryPartReads) {
  const std::filesystem::path dir = YXO_SHARED_FIXTURES_DIR;
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no shared fixtures at " << dir;
  int packages = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    const std::string ext = file.path().extension().string();
    // The comparison is case-sensitive, so a file ending in ".XLSX" is passed over.
    if (ext != ".xlsx" && ext != ".xlsm" && ext != ".xlsb" && ext != ".ods") continue;
    const Bytes bytes = read_file(file.path());
    auto package = open_package(bytes);
    const std::string name = file.path().filename().string();
    if (name == "pass_protected.xlsx") {  // an encrypted workbook is a compound file
      ASSERT_FALSE(package.ok());
      EXPECT_EQ(package.error().kind, XlsxErrorKind::Zip);
      // Left out of the packages count, which covers opened packages only.
      continue;
    }
    ASSERT_TRUE(package.ok()) << name << ": " << package.error().message();
    ++packages;
    const bool ods = ext == ".ods";
    // OpenDocument files carry a "mimetype" entry where the Office formats have
    // "[Content_Types].xml".
    EXPECT_TRUE(package_has_part(*package, ods ? "mimetype" : "[Content_Types].xml")) << name;
    std::uint64_t total = 0;
    // Every listed name is read exactly once, so the sizes added up here must equal what the
    // package charged.
    for (const std::string& part : package->part_names()) {
      auto r = read_package_part_default(*package, part);
      ASSERT_TRUE(r.ok()) << name << " " << part << ": " << r.error().message();
      ASSERT_TRUE(r->has_value());
      total += (*r)->size();
    }
    EXPECT_EQ(package->expanded_bytes(), total) << name;
  }
  // Keeps the test from passing when the folder is there but holds few or no workbooks.
  EXPECT_GE(packages, 50);
}

}  // namespace
}  // namespace package_test
}  // namespace tabloom::package
