// The producer's cached values against the workbook as it opens: a spill's
// covered cells are compared too, a value the open lost is named, and the
// spellings a reader may change (escapes, a blocked spill's #VALUE!) are no
// finding.
#include <gtest/gtest.h>

#include <string>

#include "check.h"
#include "check_test_util.h"
#include "engine/file/file_format.h"
#include "engine/file/file_open.h"
#include "model/workbook.h"

namespace tabloom::cli {
namespace check_cached_test {
namespace {

// Builds a one-sheet package in memory. `rows` is pasted unescaped into sheetData and `shared`
// into the string table, so callers pass well-formed XML fragments. With the default empty
// `shared` the table has no entries, and a cell of type "s" would have nothing to refer to.
std::string sheet_package(const std::string& rows, const std::string& shared = "") {
  test::Parts parts = {
      {"[Content_Types].xml",
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
       R"(</Relationships>)"},
      {"xl/workbook.xml",
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows +
           "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml",
       R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + shared + "</sst>"},
  };
  return test::zip_of(parts);
}

// A failed open is recorded by EXPECT_TRUE but does not stop the test: an empty workbook is
// returned, so the caller still has something to compare. Testing ok() again before value() keeps
// a failed result from being read.
model::Workbook opened(const std::string& bytes) {
  engine::CommandResult<engine::OpenedWorkbook> read = engine::open_workbook_bytes("x.xlsx", bytes, std::nullopt, false);
  EXPECT_TRUE(read.ok());
  return read.ok() ? std::move(read.value().workbook) : model::Workbook();
}

// A1 holds the formula and its ref covers A1:B2; B1, A2 and B2 carry cached values with no formula
// of their own. C2 lies outside the spill and refers to shared string 0, so a test using these
// rows must pass at least one si entry.
const std::string kSpill =
    R"(<row r="1"><c r="A1" cm="1"><f t="array" ref="A1:B2">_xlfn.SEQUENCE(2,2)</f><v>1</v></c><c r="B1"><v>2</v></c></row>)"
    R"(<row r="2"><c r="A2"><v>3</v></c><c r="B2"><v>4</v></c><c r="C2" t="s"><v>0</v></c></row>)";

TEST(CheckCached, ASpillReadWholeMatchesItsCachedValues) {
  // The raw string table spells a carriage return as _x000D_. Zero differences below means that
  // this spelling and the opened cell's text compare as the same string.
  const std::string bytes = sheet_package(kSpill, "<si><t>a_x000D_b</t></si>");
  const CachedValueReport report = compare_cached_values(bytes, opened(bytes), CheckOptions{});
  EXPECT_EQ(report.checked, 5u);
  EXPECT_EQ(report.differing, 0u) << (report.examples.empty() ? "" : report.examples.front());
}

TEST(CheckCached, ValuesLostOnOpeningAreNamed) {
  const std::string bytes = sheet_package(kSpill, "<si><t>text</t></si>");
  model::Workbook lossy = opened(bytes);
  lossy.sheet_mut(0)->spill_values.clear();  // as if the reader dropped the spill
  const CachedValueReport report = compare_cached_values(bytes, lossy, CheckOptions{});
  EXPECT_EQ(report.checked, 5u);
  // Clearing spill_values takes away B1, A2 and B2. The anchor A1 keeps its 1 in the cell itself
  // and C2 is an ordinary cell, so 3 of the 5 cached values differ.
  EXPECT_EQ(report.differing, 3u);
  ASSERT_FALSE(report.examples.empty());
  EXPECT_EQ(report.examples.front(), "Data!B1: cached 2, opened (blank)");
}

TEST(CheckCached, BytesThatAreNoPackageGiveNothing) {
  // `checked` tells this result from a workbook that matched: `differing` is 0 in both cases.
  const CachedValueReport report = compare_cached_values("not a package", model::Workbook(), CheckOptions{});
  EXPECT_EQ(report.checked, 0u);
  EXPECT_EQ(report.differing, 0u);
}

}  // namespace
}  // namespace check_cached_test
}  // namespace tabloom::cli
