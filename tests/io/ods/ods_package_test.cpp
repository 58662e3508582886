// The OpenDocument package: media type, manifest, encryption, detection
// through the codec table, and real files compared with LibreOffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/date.h"
#include "io/builtin_codecs.h"
#include "io/format.h"
#include "io/ods/content_reader.h"
#include "io/ods/ods_values.h"
#include "io/ods/ods_reader.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "ods_test_util.h"

namespace tabloom::io::ods {
namespace {

using namespace test_util;

// One sheet with one number is enough for a successful read, so in the tests that use it an error
// comes from the package around it and not from the content.
const std::string kOneCell = content_doc(table(
    "T",
    R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)"));

// Uses the package reader itself, whose error is an object with a message. The read_ods function
// used further down returns its error as a plain string with wording of its own for encrypted
// files.
std::string package_error(const std::string& bytes) {
  auto r = read_ods_package(bytes);
  return r.ok() ? "" : r.error().message();
}

TEST(OdsPackage, MediaType) {
  EXPECT_TRUE(is_ods_package(ods_package(kOneCell)));  // deflated: the compression does not matter
  // The media type must match to the byte: one newline after it is enough for the package not to
  // be recognised.
  EXPECT_FALSE(is_ods_package(ods_package(kOneCell, std::nullopt, std::string(kMime) + "\n")));
  EXPECT_FALSE(
      is_ods_package(ods_package(kOneCell, std::nullopt, "application/vnd.oasis.opendocument.text")));
  // A zip that holds the right content but has no mimetype entry is not taken for ODS, so the
  // content alone does not decide.
  EXPECT_FALSE(is_ods_package(zip_entries({{"content.xml", kOneCell}})));
  // Bytes that merely begin like a zip give a plain false, so the detection can be asked about any
  // input.
  EXPECT_FALSE(is_ods_package("PK not really"));
  // The reader applies the same rule as the detection. These are the bytes that is_ods_package
  // turned down above, and reading them directly fails on the media type too.
  EXPECT_EQ(package_error(ods_package(kOneCell, std::nullopt, std::string(kMime) + "\n")),
            "the file is not a valid spreadsheet: missing or invalid ODS mimetype");
  EXPECT_EQ(package_error(ods_package(std::nullopt)),
            "the file is not a valid spreadsheet: ODS content.xml is missing");
  EXPECT_TRUE(package_error("not a zip at all").starts_with("the file is not a valid zip package: "));
  // The content reader on its own accepts a spreadsheet without tables, as the structure tests
  // show. The demand for at least one worksheet is made when a whole package is read.
  EXPECT_EQ(package_error(ods_package(content_doc(""))),
            "the file is not a valid spreadsheet: ODS contains no worksheets");
}

// The manifest has to be a complete XML document of its own with a single root, and its errors
// name the manifest. A root without entries is fine, but an empty manifest is incomplete.
TEST(OdsPackage, Manifest) {
  const std::string ns = R"( xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")";
  struct Case {
    std::string manifest;
    std::string error;
  };
  const std::string x = "the file contains invalid XML: ODS: ";
  // The encryption case has no full-path on its entry, so the mere presence of encryption-data
  // inside a file entry is enough to refuse the package.
  const std::vector<Case> cases = {
      {"<manifest:manifest" + ns + R"(><manifest:file-entry manifest:full-path="/"/></manifest:manifest>)",
       ""},
      {"<manifest:manifest" + ns + "/>", ""},
      {"<manifest:manifest" + ns +
           R"(><manifest:file-entry><manifest:encryption-data/></manifest:file-entry></manifest:manifest>)",
       "the file is not a valid spreadsheet: encrypted ODS files are not supported"},
      {"<manifest" + ns + "/>", x + "expected one manifest:manifest root"},
      {"<manifest:manifest" + ns + "/><manifest:manifest" + ns + "/>",
       x + "expected one manifest:manifest root"},
      {"<manifest:manifest" + ns + ">", x + "incomplete manifest"},
      {"", x + "incomplete manifest"},
      {"<manifest:manifest" + ns + "/></x>", x + "unexpected manifest closing element"},
      {"<!DOCTYPE m><manifest:manifest" + ns + "/>", x + "DOCTYPE is not supported"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(package_error(ods_package(kOneCell, c.manifest)), c.error) << c.manifest;
  std::string deep = "<manifest:manifest" + ns + ">";
  // The root and 256 inner elements make 257 levels, and none of them is closed. The expected
  // message is about depth and not about an incomplete manifest, so the limit has to act while the
  // elements are being opened.
  for (int i = 0; i < 256; ++i) deep += "<a>";
  EXPECT_EQ(package_error(ods_package(kOneCell, deep)), x + "manifest nested too deeply");
}

TEST(OdsPackage, EncryptedPackageIsNamedPasswordProtected) {
  const std::string manifest =
      R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/></manifest:file-entry></manifest:manifest>)";
  // The content is not XML at all. An answer about the password is possible only if the manifest
  // is examined before the content is parsed; in the other order the user would be told of broken
  // XML.
  auto r = read_ods(ods_package("not readable", manifest));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("password-protected"), std::string::npos) << r.error();
}

TEST(OdsPackage, DetectedFromContentThroughTheCodecTable) {
  // Puts the built-in codecs in place for as long as this object lives, so it must stay in scope
  // until the last call that looks up a format.
  ScopedFormatCodecsOverride codecs(builtin_format_codecs());
  // A mimetype entry that is not first and deflated is still recognised.
  const std::string late = zip_entries({{"content.xml", kOneCell}, {"mimetype", std::string(kMime)}});
  EXPECT_EQ(detect_workbook_format(late), WorkbookFormat::Ods);
  EXPECT_EQ(detect_workbook_format(ods_package(kOneCell)), WorkbookFormat::Ods);
  // Reads through the row found in the codec table and not by calling the ODS reader directly,
  // which shows that the same bytes can be both detected and read by that route.
  auto r = format_codecs().row("ods")->read(late, {});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->warnings.front(), std::string(kOdsDataOnlyNotice));
}

// Binary mode keeps the zip bytes unchanged on platforms that translate line ends. A file that
// cannot be opened gives an empty string, so a missing fixture is not reported here but by the
// caller's first check.
std::string shared_fixture(std::string_view name) {
  std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/" + std::string(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Row and column count from zero, row first. A cell that is not stored reads as an empty value, so
// this cannot tell a missing cell from one stored empty; the tests count the stored cells where
// that matters.
core::Value at(const model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col) {
  auto cell = wb.sheet(sheet)->cells.get(row, col);
  return cell ? cell->value() : core::Value();
}

std::string_view format_at(const model::Workbook& wb, std::size_t sheet, std::uint32_t row,
                           std::uint32_t col) {
  // The cell must be stored, since its style is read without a check; there is no fallback like
  // the one in the function above.
  return wb.styles.get(wb.sheet(sheet)->cells.get(row, col)->style()).num_fmt.code();
}

// The values below are what LibreOffice shows when it opens the same files
// (its CSV export of each sheet).
TEST(OdsPackage, RealFilesAgreeWithLibreOffice) {
  auto issues = read_ods_package(shared_fixture("issues.ods"));
  ASSERT_TRUE(issues.ok()) << issues.error().message();
  const model::Workbook& wb = issues->workbook;
  // Has to stop the test on failure, because sheets up to index 5 are read below.
  ASSERT_EQ(wb.sheet_count(), 6u);
  EXPECT_EQ(wb.sheet(0)->name, "datatypes");
  EXPECT_EQ(at(wb, 0, 0, 0), core::Value::number(1));
  EXPECT_EQ(at(wb, 0, 1, 0), core::Value::number(1.5));
  EXPECT_EQ(at(wb, 0, 2, 0), core::Value::text("ab"));
  EXPECT_EQ(at(wb, 0, 3, 0), core::Value::boolean(false));
  // A date is stored as a serial number in the 1900 date system, and only the number format makes
  // it look like a date. That is why both the value and the format are checked.
  EXPECT_EQ(at(wb, 0, 5, 0),
            core::Value::number(*core::date_to_serial(core::DateSystem::D1900, 2016, 10, 20)));
  EXPECT_EQ(format_at(wb, 0, 5, 0), "yyyy-mm-dd hh:mm:ss.000");
  const std::vector<std::string> special{
      "&",        "<",
      ">",        "aaa ' aaa",
      "\"",       "\xE2\x98\xBA",
      "\xD6\x8D", "\xC3\xA0\xC3\xA2\xC3\xA9\xC3\xAA\xC3\xA8\xC3\xA7\xC3\xB6\xC3\xAF\xC3\xAE\xC2\xAB\xC2\xBB"};
  // Entry i of the list is expected in row i of the first column of the sixth sheet.
  for (std::uint32_t i = 0; i < special.size(); ++i)
    EXPECT_EQ(at(wb, 5, i, 0), core::Value::text(special[i]));

  auto dates = read_ods_package(shared_fixture("date.ods"));
  ASSERT_TRUE(dates.ok()) << dates.error().message();
  const model::Workbook& d = dates->workbook;
  const double day = *core::date_to_serial(core::DateSystem::D1900, 2021, 1, 1);
  EXPECT_EQ(at(d, 0, 0, 0), core::Value::number(day));
  EXPECT_EQ(format_at(d, 0, 0, 0), kDateFormat);
  // The time is a fraction of a day added to the serial: 10:10:10 is 36,610 seconds, and 36,610 /
  // 86,400 is about 0.4237. The comparison allows for rounding in the last bits, since the reader
  // may reach the sum by other steps.
  EXPECT_DOUBLE_EQ(*at(d, 0, 1, 0).as_number(), day + (10 * 3600 + 10 * 60 + 10) / 86400.0);
  EXPECT_EQ(format_at(d, 0, 1, 0), kDateTimeFormat);
  // A time without a date is the bare fraction, with no day added, and it gets the duration
  // format.
  EXPECT_DOUBLE_EQ(*at(d, 0, 2, 0).as_number(), (10 * 3600 + 10 * 60 + 10) / 86400.0);
  EXPECT_EQ(format_at(d, 0, 2, 0), kDurationFormat);
  EXPECT_EQ(at(d, 0, 3, 1), core::Value::number(18));

  auto special_cells = read_ods_package(shared_fixture("special_cells.ods"));
  ASSERT_TRUE(special_cells.ok()) << special_cells.error().message();
  EXPECT_EQ(at(special_cells->workbook, 0, 0, 0), core::Value::text("Split\nLine"));
  EXPECT_EQ(at(special_cells->workbook, 0, 2, 0), core::Value::text("Value   With 3 spaces"));

  auto sheets = read_ods_package(shared_fixture("any_sheets.ods"));
  ASSERT_TRUE(sheets.ok()) << sheets.error().message();
  ASSERT_EQ(sheets->workbook.sheet_count(), 4u);
  EXPECT_EQ(at(sheets->workbook, 0, 2, 1), core::Value::number(6));
}

TEST(OdsPackage, HostileAndProtectedRealFilesGiveClearErrors) {
  // Goes through read_ods, as an import would, and expects the specific width error to reach the
  // caller unchanged.
  auto dos = read_ods(shared_fixture("issue_594_dos.ods"));
  ASSERT_FALSE(dos.ok());
  EXPECT_EQ(dos.error(), "the file is too large: ODS row exceeds worksheet width");
  auto protected_file = read_ods(shared_fixture("pass_protected.ods"));
  ASSERT_FALSE(protected_file.ok());
  EXPECT_NE(protected_file.error().find("password-protected"), std::string::npos);
}

}  // namespace
}  // namespace tabloom::io::ods

namespace tabloom::io::ods {
namespace {

std::string own_fixture(std::string_view name) {
  std::ifstream in(std::string(YXO_FIXTURES_DIR) + "/ods/" + std::string(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same CSV written as .ods by LibreOffice and by Gnumeric reads back
// with the values the CSV holds, whichever program typed them.
TEST(OdsPackage, FilesOfTwoWritersHoldTheCsvValues) {
  const double leap = *core::date_to_serial(core::DateSystem::D1900, 2024, 2, 29);
  // 13:45 is 825 minutes after midnight, so the fraction is 825 / 1440, about 0.573.
  const double eve = *core::date_to_serial(core::DateSystem::D1900, 2023, 12, 31) + (13 * 60 + 45) / 1440.0;
  for (const char* name : {"mixed-libreoffice.ods", "mixed-gnumeric.ods"}) {
    auto r = read_ods_package(own_fixture(name));
    ASSERT_TRUE(r.ok()) << name << ": " << r.error().message();
    const model::Workbook& wb = r->workbook;
    ASSERT_EQ(wb.sheet_count(), 1u) << name;
    EXPECT_EQ(at(wb, 0, 0, 4), core::Value::text("share")) << name;
    EXPECT_EQ(at(wb, 0, 1, 0), core::Value::text("alpha")) << name;
    EXPECT_EQ(at(wb, 0, 1, 1), core::Value::number(12.5)) << name;
    EXPECT_EQ(at(wb, 0, 1, 2), core::Value::number(leap)) << name;
    EXPECT_EQ(at(wb, 0, 1, 3), core::Value::boolean(true)) << name;
    EXPECT_EQ(at(wb, 0, 1, 4), core::Value::number(0.25)) << name;
    EXPECT_DOUBLE_EQ(*at(wb, 0, 2, 2).as_number(), eve) << name;
    EXPECT_EQ(at(wb, 0, 2, 3), core::Value::boolean(false)) << name;
    EXPECT_EQ(at(wb, 0, 2, 4), core::Value::number(0.125)) << name;
    EXPECT_EQ(at(wb, 0, 3, 4), core::Value::number(1)) << name;
    EXPECT_EQ(at(wb, 0, 3, 0), core::Value::text("gamma  delta")) << name;
    EXPECT_EQ(at(wb, 0, 3, 1), core::Value::number(1000)) << name;
    // An empty value here and the count of stored cells below belong together: this one passes for
    // a missing cell too, while the count would reveal a blank that had been stored or a value
    // that was lost.
    EXPECT_TRUE(at(wb, 0, 4, 0).is_empty()) << name;
    for (std::uint32_t c = 1; c < 5; ++c) EXPECT_EQ(at(wb, 0, 5, c), core::Value::number(7)) << name;
    EXPECT_EQ(wb.sheet(0)->cells.len(), 24u) << name;
  }
}

// A value that could not be read and has no text in its place is lost on
// reading, and the import says so among its losses; a value kept as its
// displayed text, or a formula without its result, is a warning only.
TEST(OdsPackage, ValuesWithNothingToShowAreLossesOfTheImport) {
  // Wraps one cell in a complete package, because the losses are part of what read_ods returns.
  const auto one_cell = [](std::string_view cell) {
    return ods_package(content_doc(table("T", "<table:table-row>" + std::string(cell) + "</table:table-row>")));
  };
  struct Case {
    std::string cell;
    bool lost;
  };
  // Only the first cell has neither a value nor anything to show for it. The second keeps "12,5"
  // as text, the third has a formula whose saved result is absent, and the fourth is an ordinary
  // number.
  const Case cases[] = {
      {R"(<table:table-cell office:value-type="float"/>)", true},
      {R"(<table:table-cell office:value-type="float"><text:p>12,5</text:p></table:table-cell>)", false},
      {R"(<table:table-cell table:formula="of:=1+1" office:value-type="float"/>)", false},
      {R"(<table:table-cell office:value-type="float" office:value="2"/>)", false},
  };
  for (const Case& c : cases) {
    const core::Result<ImportedWorkbook> r = read_ods(one_cell(c.cell));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().losses.size(), c.lost ? 1u : 0u) << c.cell;
    if (c.lost) {
      // The lost value leaves a visible placeholder in its cell, so the position does not look
      // blank to the user.
      EXPECT_EQ(r.value().workbook.sheet(0)->value_at(0, 0), core::Value::text("[Unsupported ODS value]"));
      // The same text must appear among the warnings as well, so a caller that shows only warnings
      // still tells of the loss.
      EXPECT_NE(std::find(r.value().warnings.begin(), r.value().warnings.end(), r.value().losses[0]),
                r.value().warnings.end());
    }
  }
}

}  // namespace
}  // namespace tabloom::io::ods
