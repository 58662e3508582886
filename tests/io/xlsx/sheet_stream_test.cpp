// A worksheet part read as a stream, never held whole: a part that fails
// the checks made only once every byte has arrived reads as not read at all,
// and the extension records kept for saving are those a scan of the whole
// text finds, wherever the window's edges fell.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/xlsx/preserve/internal/scan.h"
#include "sheet_test_util.h"

namespace tabloom::io::xlsx {
namespace sheet_stream_test {
namespace {

using testing::SheetFixture;
using testing::worksheet;

// Rows enough to fill several windows of the reader.
std::string many_rows(int count) {
  std::string rows;
  for (int r = 1; r <= count; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"str\"><v>text " +
            n + "</v></c></row>";
  }
  return rows;
}

// The package with the CRC of the part's central record changed.
std::string with_wrong_crc(std::string bytes, std::string_view part) {
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    if (bytes.compare(at + 46, part.size(), part) == 0) {
      bytes[at + 16] = static_cast<char>(bytes[at + 16] ^ 0x5A);
      return bytes;
    }
  }
  ADD_FAILURE() << "no central record for " << part;
  return bytes;
}

TEST(WorksheetStream, APartFailingItsEndChecksReadsAsNotRead) {
  const std::string sheet =
      worksheet("<sheetData>" + many_rows(20000) + "<row><c><v>not a number</v></c></row></sheetData>");
  const testing::PartList parts = {{std::string(testing::kSheetPart), sheet}};
  // The part as written reads, with the warning its bad number raises.
  SheetFixture good(parts);
  const model::Sheet read = good.sheet();
  EXPECT_EQ(testing::value_at(read, "A20000"), core::Value::number(20000));
  EXPECT_EQ(good.warnings(), std::vector<std::string>{"some numeric cells could not be read"});
  // With a wrong CRC, found only after every row went past, nothing of it stays.
  const std::string damaged = with_wrong_crc(testing::make_package(parts), testing::kSheetPart);
  auto opened = package::open_package(testing::as_bytes(damaged));
  ASSERT_TRUE(opened.ok());
  WorkbookReadContext context(*opened);
  auto sheet_read = read_worksheet_part(context, testing::kSheetPart, "Data");
  ASSERT_FALSE(sheet_read.ok());
  EXPECT_EQ(sheet_read.error(), package::XlsxError::zip(std::string(testing::kSheetPart) + ": CRC mismatch"));
  EXPECT_TRUE(context.warnings.texts().empty());
  EXPECT_TRUE(context.scanned_extensions.empty());
}

// What reading the part leaves for keeping its extension records, against
// the scan of its whole text (none searched when the text names no list).
// Gives how many records the streamed read kept (none: -1).
int expect_scanned_as_whole(const std::string& sheet_xml, const std::string& label) {
  SCOPED_TRACE(label);
  SheetFixture fixture = SheetFixture::of(sheet_xml);
  auto read = fixture.read();
  EXPECT_TRUE(read.ok()) << read.error().message();
  const auto found = fixture.context().scanned_extensions.find(std::string(testing::kSheetPart));
  if (found == fixture.context().scanned_extensions.end()) {
    ADD_FAILURE() << "no scan";
    return -1;
  }
  std::size_t passed_over = 0;
  std::optional<std::vector<std::string>> expected;
  if (sheet_xml.find("extLst") == std::string::npos) {
    expected.emplace();
  } else {
    expected = scan_extension_records(sheet_xml, &passed_over);
  }
  EXPECT_EQ(found->second.records, expected);
  EXPECT_EQ(found->second.passed_over, passed_over);
  return found->second.records ? static_cast<int>(found->second.records->size()) : -1;
}

TEST(WorksheetStream, ExtensionRecordsAreThoseOfTheWholeText) {
  const std::string rows = many_rows(6000);  // about 500 KB: the list lies windows past the start
  const std::string list =
      "<extLst xmlns:x14=\"urn:x14\"><ext uri=\"{A}\" xmlns:xm=\"urn:xm\"><x14:a><xm:f>Sheet1!A1</xm:f>"
      "</x14:a></ext><ext uri=\"{B}\"/><ext uri=\"{C}\"><x14:b v=\"" + std::string(70000, 'v') + "\"/></ext></extLst>";
  EXPECT_EQ(expect_scanned_as_whole(worksheet("<sheetData>" + rows + "</sheetData>" + list), "list after many rows"), 3);
  EXPECT_EQ(expect_scanned_as_whole(worksheet(list + "<sheetData>" + rows + "</sheetData>"), "list before the rows"), 3);
  EXPECT_EQ(expect_scanned_as_whole(worksheet("<sheetData>" + rows + "</sheetData>"), "no list"), 0);
  expect_scanned_as_whole(worksheet("<sheetData>" + rows + "<row><c t=\"str\"><v>extLst</v></c></row></sheetData>"),
                          "the word in a cell");
  expect_scanned_as_whole("\xEF\xBB\xBF" + worksheet("<sheetData>" + rows + "</sheetData>" + list), "byte-order mark");
  // Not UTF-8 far into the part: the whole text could not be scanned either.
  EXPECT_EQ(expect_scanned_as_whole(worksheet("<sheetData>" + rows + "</sheetData>" + list + "<x a=\"\xC3\"/>"),
                                    "invalid UTF-8 after the list"),
            -1);
}

// The word is noticed wherever the stream's pieces cut it: a part that
// names it in a cell and is not UTF-8 further on could not be scanned.
TEST(WorksheetStream, TheWordIsFoundAcrossThePiecesEdges) {
  const std::string before = worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>");
  // Where the cell's text starts in the part.
  const std::size_t start = before.size() - std::string_view("</worksheet>").size();
  for (std::size_t shift = 0; shift <= 12; ++shift) {
    // The word ends a few bytes either side of the first window's end.
    const std::size_t pad = 256 * 1024 - start - 9 + shift;
    const std::string sheet = worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>" + std::string(pad, 'p') +
                                        "extLst</v></c></row></sheetData><x a=\"\xC3\"/>");
    EXPECT_EQ(expect_scanned_as_whole(sheet, "shift " + std::to_string(shift)), -1);
  }
}

}  // namespace
}  // namespace sheet_stream_test
}  // namespace tabloom::io::xlsx
