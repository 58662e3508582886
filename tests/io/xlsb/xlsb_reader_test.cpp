// The .xlsb import: workbook part, shared strings, worksheets and whole
// packages, with real files compared against LibreOffice's reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "io/builtin_codecs.h"
#include "io/format.h"
#include "io/xlsb/xlsb_reader.h"
#include "io/xlsx/test_encryptor.h"
#include "xlsb_test_util.h"

namespace tabloom::io::xlsb {
namespace {

using namespace test_util;


std::string error_of(const XlsxResult<XlsbReadOutcome>& r) { return r.ok() ? "" : r.error().text; }

// A cell that is not stored reads as a default Value, so this cannot tell a missing cell from one
// holding that value. Tests that care about the difference ask cells.get or cells.len instead.
core::Value value_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  auto cell = sheet.cells.get(row, col);
  return cell ? cell->value() : core::Value();
}

// Each call gets a new budget, so limits never carry over from one case to the next. The warnings
// are dropped here; tests that check them call read_xlsb_worksheet directly.
XlsxResult<model::Sheet> read_sheet(const Bytes& part, const std::vector<core::Value>& strings = {}) {
  XlsbBudget budget;
  ImportWarnings warnings;
  return read_xlsb_worksheet(view(part), "S", strings, budget, warnings);
}

std::string sheet_error(const Bytes& part) {
  auto r = read_sheet(part);
  return r.ok() ? "" : r.error().text;
}

// The two low bits of an RK number are flags and the other 30 hold the value: bit 1 marks an
// integer, bit 0 a division by 100. 22 is binary 10110, an integer of 22 >> 2 = 5. 0xFFFFFFFE
// needs a signed shift to give -1. Without bit 1 the 30 bits are the top of a double, so
// 0x3FF00000 is 1.0 and 0x3FF00001 is 0.01.
TEST(XlsbCells, RkNumbers) {
  EXPECT_EQ(*decode_xlsb_rk(22), 5);
  EXPECT_EQ(*decode_xlsb_rk(0xFFFFFFFEu), -1);
  EXPECT_EQ(*decode_xlsb_rk(0x3FF00000u), 1.0);
  EXPECT_EQ(*decode_xlsb_rk(0x3FF00001u), 0.01);
  EXPECT_EQ(decode_xlsb_rk(0x7FF00000u).error().text, "XLSB: nonfinite RK number");
}

// One row with each cell record kind in its own column, so a wrong value points at its record.
// Records 8 to 11 are formula cells, whose stored result comes before the formula tail. Record 10
// carries a token length of 16,384, the largest accepted, while the structure test below shows
// 16,385 refused.
TEST(XlsbCells, ValuesOfEachRecord) {
  Bytes rstring = cat(Bytes{1}, wide_ascii("rich"));
  rstring = cat(rstring, u32_bytes(0));
  const Bytes part = worksheet({{0, row_header(0)},
                                {1, cell(0)},
                                {2, cell(1, u32_bytes(22))},
                                {3, cell(2, Bytes{0x07})},
                                {4, cell(3, Bytes{1})},
                                {5, cell(4, f64_bytes(2.5))},
                                {6, cell(5, wide_ascii(""))},
                                {7, cell(6, u32_bytes(1))},
                                {8, cell(7, cat(wide_ascii("f"), formula_tail(3, 2)))},
                                {9, cell(8, cat(f64_bytes(7), formula_tail(1)))},
                                {10, cell(9, cat(Bytes{0}, formula_tail(16'384)))},
                                {11, cell(10, cat(Bytes{0x2B}, formula_tail(1)))},
                                {62, cell(11, rstring)}});
  auto sheet = read_sheet(part, {core::Value::text("zero"), core::Value::text("one")});
  ASSERT_TRUE(sheet.ok()) << sheet.error().text;
  // Record 1 is a blank cell: it is read but not stored, which is why twelve cell records leave 11
  // cells.
  EXPECT_FALSE(sheet->cells.get(0, 0));
  EXPECT_EQ(value_at(*sheet, 0, 1), core::Value::number(5));
  EXPECT_EQ(value_at(*sheet, 0, 2), core::Value::error(core::CellError::Div0));
  EXPECT_EQ(value_at(*sheet, 0, 3), core::Value::boolean(true));
  EXPECT_EQ(value_at(*sheet, 0, 4), core::Value::number(2.5));
  EXPECT_EQ(value_at(*sheet, 0, 5), core::Value::text(""));
  EXPECT_EQ(value_at(*sheet, 0, 6), core::Value::text("one"));
  EXPECT_EQ(value_at(*sheet, 0, 7), core::Value::text("f"));
  EXPECT_EQ(value_at(*sheet, 0, 8), core::Value::number(7));
  EXPECT_EQ(value_at(*sheet, 0, 9), core::Value::boolean(false));
  EXPECT_EQ(value_at(*sheet, 0, 10), core::Value::error(core::CellError::GettingData));
  EXPECT_EQ(value_at(*sheet, 0, 11), core::Value::text("rich"));
  EXPECT_EQ(sheet->cells.len(), 11u);
  // A formula cell keeps its last result as a plain value; the formula itself is not imported.
  EXPECT_FALSE(sheet->cells.get(0, 7)->has_formula());
}

// The first list given to worksheet() lies inside the sheet data section, the second outside it,
// so the same record can be tried in both places. Rows run from 0 to 1,048,575 and columns from 0
// to 16,383, and both must strictly rise, so a repeated row or column fails like a falling one.
// The two parts built with records() leave out the data section or stop in the middle of it.
TEST(XlsbCells, WorksheetStructureErrors) {
  struct Case {
    Bytes part;
    std::string error;
  };
  const Bytes num = cell(0, u32_bytes(22));
  const std::vector<Case> cases = {
      {worksheet({{0, row_header(5)}, {0, row_header(5)}}), "XLSB: row is out of bounds or unordered"},
      {worksheet({{0, row_header(1'048'576)}}), "XLSB: row is out of bounds or unordered"},
      {worksheet({{0, row_header(1, 17)}}), "XLSB: too many row spans"},
      {worksheet({{2, num}}), "XLSB: cell before row header"},
      {worksheet({{0, row_header(0)}, {1, cell(3)}, {2, cell(3, u32_bytes(22))}}),
       "XLSB: column is out of bounds or unordered"},
      {worksheet({{0, row_header(0)}, {2, cell(16'384, u32_bytes(22))}}), "XLSB: column is out of bounds or unordered"},
      {worksheet({}, {{2, num}}), "XLSB: cell outside worksheet data"},
      {worksheet({}, {{0, row_header(0)}}), "XLSB: row outside worksheet data"},
      {worksheet({{176, Bytes(16, 0)}}), "XLSB: merge inside worksheet data"},
      {worksheet({}, {{145, {}}, {146, {}}}), "XLSB: duplicate worksheet data"},
      {worksheet({}, {{146, {}}}), "XLSB: unexpected worksheet data end"},
      {records({{129, {}}, {130, {}}}), "XLSB: incomplete worksheet data"},
      {records({{129, {}}, {145, {}}}), "XLSB: missing worksheet end record"},
      {worksheet({{0, row_header(0)}, {3, cell(0, Bytes{0x08})}}), "XLSB: unknown cell error code"},
      {worksheet({{0, row_header(0)}, {4, cell(0, Bytes{2})}}), "XLSB: invalid boolean value"},
      {worksheet({{0, row_header(0)}, {7, cell(0, u32_bytes(0))}}), "XLSB: shared-string index is out of bounds"},
      {worksheet({{0, row_header(0)}, {9, cell(0, cat(f64_bytes(1), formula_tail(0)))}}),
       "XLSB: invalid formula token length"},
      {worksheet({{0, row_header(0)}, {9, cell(0, cat(f64_bytes(1), formula_tail(16'385)))}}),
       "XLSB: invalid formula token length"},
  };
  // sheet_error passes no shared strings, so even index 0 is out of bounds in the case for record
  // 7.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(sheet_error(cases[i].part), cases[i].error) << "case " << i;
}

// A blank cell is not stored but still moves the column order on: after a blank in column 4, a
// number in column 5 is fine and one in column 4 is refused. The order starts afresh with each row
// header, so row 9 may begin at column 0 after row 2 ended at column 5.
TEST(XlsbCells, BlankCellsHoldTheirColumnAndRowsMaySkip) {
  auto ok = read_sheet(worksheet({{0, row_header(2)}, {1, cell(4)}, {2, cell(5, u32_bytes(22))}, {0, row_header(9)},
                                  {2, cell(0, u32_bytes(22))}}));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->cells.len(), 2u);
  EXPECT_EQ(value_at(*ok, 9, 0), core::Value::number(5));
  EXPECT_EQ(sheet_error(worksheet({{0, row_header(2)}, {1, cell(4)}, {2, cell(4, u32_bytes(22))}})),
            "XLSB: column is out of bounds or unordered");
}

TEST(XlsbCells, TrailingBytesInACellRecordAreIgnoredWithAWarning) {
  XlsbBudget budget;
  ImportWarnings warnings;
  // Two spare bytes follow the row header and one follows the number. The values are taken from
  // the front of the payload, so the cell still reads as 5.
  const Bytes part = worksheet({{0, cat(row_header(0), Bytes{9, 9})}, {2, cat(cell(0, u32_bytes(22)), Bytes{1})}});
  auto sheet = read_xlsb_worksheet(view(part), "S", {}, budget, warnings);
  ASSERT_TRUE(sheet.ok()) << sheet.error().text;
  EXPECT_EQ(value_at(*sheet, 0, 0), core::Value::number(5));
  EXPECT_TRUE(warnings.contains(kTrailingBytesWarning));
}

// A cell record cut short loses that cell alone, with a warning; the
// cells around it are read.
TEST(XlsbCells, ACellRecordCutShortIsSkippedWithAWarning) {
  struct Case {
    Bytes cut;  // the record cut within its column, its style or its value
  };
  // The record is four bytes of column, four of style and eight of value. Two bytes end inside the
  // column, six inside the style, and one byte less than the whole inside the value.
  const Bytes number = cell(1, f64_bytes(2.5));
  const std::vector<Case> cases = {{Bytes(number.begin(), number.begin() + 2)},
                                   {Bytes(number.begin(), number.begin() + 6)},
                                   {Bytes(number.begin(), number.end() - 1)}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    XlsbBudget budget;
    ImportWarnings warnings;
    // The size in front of the cut record matches its shortened payload, so the framing holds and
    // the reader can find the next record. That is what allows one cell to be dropped while
    // columns 0 and 2 and the next row are kept.
    const Bytes part = worksheet({{0, row_header(0)},
                                  {2, cell(0, u32_bytes(22))},
                                  {5, cases[i].cut},
                                  {2, cell(2, u32_bytes(26))},
                                  {0, row_header(1)},
                                  {2, cell(0, u32_bytes(30))}});
    auto sheet = read_xlsb_worksheet(view(part), "S", {}, budget, warnings);
    ASSERT_TRUE(sheet.ok()) << "case " << i << ": " << sheet.error().text;
    EXPECT_EQ(sheet->cells.len(), 3u) << "case " << i;
    EXPECT_EQ(value_at(*sheet, 0, 0), core::Value::number(5)) << "case " << i;
    EXPECT_EQ(value_at(*sheet, 0, 1), core::Value()) << "case " << i;
    // 26 >> 2 is 6, and in the next row 30 >> 2 is 7. Different numbers on each side of the cut
    // cell would show a value landing in the wrong place.
    EXPECT_EQ(value_at(*sheet, 0, 2), core::Value::number(6)) << "case " << i;
    EXPECT_EQ(value_at(*sheet, 1, 0), core::Value::number(7)) << "case " << i;
    EXPECT_TRUE(warnings.contains(kCutCellsWarning)) << "case " << i;
  }
}

// The record stores both rows first and then both columns, not two corner cells. Mixing up the
// order would turn rows 0 to 1 and columns 0 to 2 into another range.
Bytes merge(std::uint32_t r1, std::uint32_t r2, std::uint32_t c1, std::uint32_t c2) {
  return cat(cat(u32_bytes(r1), u32_bytes(r2)), cat(u32_bytes(c1), u32_bytes(c2)));
}

TEST(XlsbCells, MergedRanges) {
  XlsbBudget budget;
  ImportWarnings warnings;
  // The second range has its last row before its first, and the third reaches column 16,384, one
  // past the last. Both are skipped with a warning, unlike a cell out of bounds, which fails the
  // sheet.
  const Bytes part = worksheet({}, {{176, merge(0, 1, 0, 2)}, {176, merge(3, 2, 0, 0)}, {176, merge(0, 0, 0, 16'384)}});
  auto sheet = read_xlsb_worksheet(view(part), "S", {}, budget, warnings);
  ASSERT_TRUE(sheet.ok());
  ASSERT_EQ(sheet->merges.size(), 1u);
  EXPECT_EQ(sheet->merges[0], (core::RangeRef{{0, 0}, {1, 2}}));
  EXPECT_TRUE(warnings.contains("Invalid XLSB merged ranges were skipped."));

  // The limit counts merge records, not distinct ranges: the same range 100,001 times is too many,
  // and 100,000 times is accepted. Repeated ranges are therefore not an error in themselves.
  std::vector<Rec> many(100'001, Rec{176, merge(0, 0, 0, 1)});
  EXPECT_EQ(read_sheet(worksheet({}, many)).error(), XlsxError::too_large("XLSB exceeds 100000 merges"));
  many.pop_back();
  EXPECT_TRUE(read_sheet(worksheet({}, many)).ok());
}

// The warnings are copied out before the result is looked at, so a caller gets them for a failed
// read too.
std::string sst_error(const Bytes& part, ImportWarnings* warnings_out = nullptr) {
  XlsbBudget budget;
  ImportWarnings warnings;
  auto r = read_xlsb_shared_strings(view(part), budget, warnings);
  if (warnings_out) *warnings_out = warnings;
  return r.ok() ? "" : r.error().text;
}

// sst() takes the total number of uses, the number of unique strings and the items. The unique
// count must match the items: too few show up at the end of the list, too many at the first extra
// item. A unique count of 1,000,001 is refused at once. A foreign record inside the list is an
// error and is not passed over.
TEST(XlsbSharedStrings, CountsAndRecords) {
  EXPECT_EQ(sst_error(sst(5, 3, {"a", "b", "c"})), "");
  EXPECT_EQ(sst_error(sst(5, 3, {"a", "b"})), "XLSB: shared-string count does not match records");
  EXPECT_EQ(sst_error(sst(5, 3, {"a", "b", "c", "d"})), "XLSB: too many shared-string items");
  EXPECT_EQ(sst_error(sst(2'000'000, 1'000'001, {})), "invalid or oversized shared-string count");
  EXPECT_EQ(sst_error(records({{19, {}}})), "XLSB: missing shared-string begin record");
  EXPECT_EQ(sst_error(records({{159, Bytes(8, 0)}})), "XLSB: missing shared-string end record");
  EXPECT_EQ(sst_error(records({{159, Bytes(8, 0)}, {1, {}}, {160, {}}})), "XLSB: unexpected shared-string record");
}

// Three unique strings cannot come from two uses, so the total is wrong, but the reader relies on
// the unique count and the items and can go on.
TEST(XlsbSharedStrings, ALowTotalIsReadWithAWarning) {
  ImportWarnings warnings;
  EXPECT_EQ(sst_error(sst(2, 3, {"a", "b", "c"}), &warnings), "");
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(XlsbSharedStrings, AMillionUniqueIsAccepted) {
  // Only the count is checked before the items arrive; the items are missing here.
  EXPECT_EQ(sst_error(sst(1'000'000, 1'000'000, {})), "XLSB: shared-string count does not match records");
}

// Records 131 and 132 open and close the workbook, 143 and 144 the sheet list, and 156 is one
// sheet with its visibility, ID, relationship and name. Several cases stop without their closing
// records, because the expected error comes before the reader would miss them.
TEST(XlsbWorkbookPart, SheetListAndDateSystem) {
  struct Case {
    std::vector<Rec> recs;
    std::string error;
  };
  const Bytes sheet = bundle_sheet(0, 1, "rId1", "A");
  const std::vector<Case> cases = {
      {{{131, {}}, {156, sheet}}, "XLSB: worksheet outside the worksheet list"},
      {{{131, {}}, {143, {}}, {132, {}}}, "XLSB: incomplete worksheet list"},
      {{{131, {}}, {132, {}}}, "XLSB: incomplete worksheet list"},
      {{{131, {}}, {143, {}}, {144, {}}, {143, {}}}, "XLSB: duplicate worksheet list"},
      {{{131, {}}, {144, {}}}, "XLSB: unexpected worksheet list end"},
      {{{131, {}}, {143, {}}, {156, bundle_sheet(0, 0, "r", "A")}}, "XLSB: invalid worksheet ID"},
      {{{131, {}}, {143, {}}, {156, bundle_sheet(3, 1, "r", "A")}}, "XLSB: invalid sheet visibility"},
      {{{131, {}}, {143, {}}, {156, bundle_sheet(0, 1, "r", std::string(32, 'x'))}},
       "XLSB string length exceeds its limit"},
      {{{131, {}}, {143, {}}, {144, {}}}, "XLSB: missing workbook end record"},
      {{{131, {}}, {143, {}}, {144, {}}, {132, {}}, {1, {}}}, "XLSB: records after part end"},
      {{{131, {1}}}, "XLSB: missing part begin record"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The reader writes into the workbook, the date system among other things, so each case starts
    // with a new one.
    model::Workbook wb = model::Workbook::without_sheets();
    ImportWarnings w;
    auto r = read_xlsb_workbook_part(view(records(cases[i].recs)), wb, w);
    ASSERT_FALSE(r.ok()) << "case " << i;
    EXPECT_EQ(r.error().text, cases[i].error) << "case " << i;
  }
  // The 1 at the start of record 153 selects the 1904 date system, checked below. If it were lost,
  // dates would be counted from the wrong day.
  std::vector<Rec> recs{{131, {}}, {153, cat(cat(u32_bytes(1), u32_bytes(0)), wide_ascii("cn"))}, {143, {}}};
  // All entries share one ID, relationship and name, and this step accepts them. The clash of
  // names is found later, when read_xlsb_workbook puts the sheets together.
  for (std::uint32_t i = 0; i < 1024; ++i) recs.push_back({156, bundle_sheet(0, 1, "r", "A")});
  std::vector<Rec> full = recs;
  full.push_back({144, {}});
  full.push_back({132, {}});
  model::Workbook wb = model::Workbook::without_sheets();
  ImportWarnings w;
  auto ok = read_xlsb_workbook_part(view(records(full)), wb, w);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 1024u);
  EXPECT_EQ(wb.date_system, core::DateSystem::D1904);
  // recs was copied to full before the list was closed, so this entry is number 1025 in an open
  // list. The limit is reported there, before the missing end records can matter.
  recs.push_back({156, bundle_sheet(0, 1, "r", "A")});
  EXPECT_EQ(read_xlsb_workbook_part(view(records(recs)), wb, w).error(), XlsxError::too_large("XLSB exceeds 1024 sheets"));
}

// Both sheets point at shared string 0, which shows that one string table serves the whole
// package; its header says 2 uses and 1 unique string. The first sheet is hidden, so the active
// sheet must move on to index 1.
TEST(XlsbWorkbook, WholePackage) {
  const Bytes s1 = worksheet({{0, row_header(0)}, {7, cell(0, u32_bytes(0))}, {2, cell(1, u32_bytes(22))}},
                             {{176, merge(1, 2, 0, 0)}});
  const Bytes s2 = worksheet({{0, row_header(3)}, {7, cell(2, u32_bytes(0))}});
  const std::string bytes = xlsb_package({{"Hidden", s1, 1}, {"Shown", s2, 0}}, sst(2, 1, {"shared"}), 1);
  auto r = read_xlsb_workbook(bytes);
  ASSERT_TRUE(r.ok()) << r.error().text;
  const model::Workbook& wb = r->workbook;
  ASSERT_EQ(wb.sheet_count(), 2u);
  EXPECT_EQ(wb.sheet(0)->name, "Hidden");
  EXPECT_EQ(wb.sheet(0)->visibility, model::Visibility::Hidden);
  EXPECT_EQ(wb.active_sheet, 1u);
  EXPECT_EQ(wb.date_system, core::DateSystem::D1904);
  EXPECT_EQ(value_at(*wb.sheet(0), 0, 0), core::Value::text("shared"));
  EXPECT_EQ(value_at(*wb.sheet(1), 3, 2), core::Value::text("shared"));
  EXPECT_EQ(wb.sheet(0)->merges.size(), 1u);
  ASSERT_FALSE(r->warnings.empty());
  // The general notice about a data-only import has to come first, ahead of warnings on single
  // findings.
  EXPECT_TRUE(r->warnings.texts()[0].starts_with("XLSB data-only import"));
}

TEST(XlsbWorkbook, SheetNamesAreChecked) {
  const Bytes s = worksheet({});
  // Names that differ only in case count as the same name. The next line opens one such sheet
  // alone, which shows that the clash causes the error and not the sheet.
  EXPECT_NE(error_of(read_xlsb_workbook(xlsb_package({{"A", s}, {"a", s}}))), "");
  EXPECT_EQ(error_of(read_xlsb_workbook(xlsb_package({{"A", s}}))), "");
}

// Each sheet alone is well under the limit, so the test fails if the count starts again for every
// sheet. After 500,001 cells in the first sheet, the 500,000th cell of the second is number
// 1,000,001.
TEST(XlsbWorkbook, CellBudgetCoversAllSheets) {
  // 500,001 cells on each of two sheets: the 1,000,001st fails.
  std::vector<Rec> recs;
  recs.reserve(500'001 + 600);
  std::uint32_t row = 0;
  for (std::uint32_t n = 0; n < 500'001; ++n) {
    // A new row begins every 1000 cells, since the columns must rise within a row and end at
    // 16,383. That makes 501 row headers, which the 600 spare places in the reserve cover.
    if (n % 1000 == 0) recs.push_back({0, row_header(row++)});
    recs.push_back({2, cell(n % 1000, u32_bytes(22))});
  }
  const Bytes part = worksheet(recs);
  EXPECT_EQ(read_xlsb_workbook(xlsb_package({{"A", part}, {"B", part}})).error(),
            XlsxError::too_large("XLSB exceeds 1 million imported cells"));
}

// The walk goes from the package relationship to the workbook part, then through the workbook's
// own relationships to each sheet. A wrong link ends the import with its own message, while a
// known kind of sheet that is not a worksheet is skipped.
TEST(XlsbWorkbook, PackageWalkErrorsAndSkippedSheets) {
  const Bytes ws = worksheet({{0, row_header(0)}, {2, cell(0, u32_bytes(22))}});
  const auto book = [](std::vector<Bytes> sheets) {
    std::vector<Rec> recs{{131, {}}, {143, {}}};
    for (Bytes& s : sheets) recs.push_back({156, std::move(s)});
    recs.push_back({144, {}});
    recs.push_back({132, {}});
    return recs;
  };
  // Targets in the workbook's relationships are relative to its folder, so "s1.bin" leads to
  // xl/s1.bin. The package relationship starts at the root and has to spell out xl/workbook.bin.
  const std::vector<std::pair<std::string, Bytes>> parts{{"xl/s1.bin", ws}};
  struct Case {
    std::string bytes;
    std::string error;
  };
  const std::string two_main = rel("a", "officeDocument", "xl/workbook.bin") + rel("b", "officeDocument", "xl/workbook.bin");
  const std::vector<Case> cases = {
      {custom_package(book({bundle_sheet(0, 1, "r1", "A")}), rel("r1", "worksheet", "s1.bin"), parts, two_main), "XLSB: expected one workbook relationship"},
      {custom_package(book({bundle_sheet(0, 1, "r1", "A")}), std::nullopt, parts), "XLSB: missing relationships for xl/workbook.bin"},
      {custom_package(book({}), std::nullopt, parts), "XLSB: missing relationships for xl/workbook.bin"},
      {custom_package(book({bundle_sheet(0, 1, "", "A")}), "", parts), "XLSB: worksheet relationship is null"},
      {custom_package(book({bundle_sheet(0, 1, "r9", "A")}), rel("r1", "worksheet", "s1.bin"), parts), "XLSB: worksheet relationship is missing"},
      {custom_package(book({bundle_sheet(0, 1, "r1", "A")}), rel("r1", "chartsheet", "s1.bin"), parts), "XLSB: no supported worksheets"},
      {custom_package(book({bundle_sheet(0, 1, "r1", "A")}), rel("r1", "pivotTable", "s1.bin"), parts), "XLSB: unknown sheet relationship type"},
      {custom_package(book({bundle_sheet(0, 1, "r1", "A")}), rel("r1", "worksheet", "s2.bin"), parts), "XLSB: missing part xl/s2.bin"},
      {custom_package(book({bundle_sheet(0, 1, "r1", "A")}), rel("r1", "worksheet", "s1.bin") + rel("s", "sharedStrings", "a.bin") + rel("t", "sharedStrings", "b.bin"), parts), "XLSB: multiple shared-string relationships"},
  };
  // std::nullopt leaves out the relationships part and an empty string gives one without entries,
  // which lead to different errors. In the last case neither string part exists, yet the double
  // relationship is what gets reported.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(error_of(read_xlsb_workbook(cases[i].bytes)), cases[i].error) << "case " << i;

  // A very hidden module sheet without relationship and a chart sheet are skipped with warnings.
  auto r = read_xlsb_workbook(custom_package(
      book({bundle_sheet(2, 1, "", "Module"), bundle_sheet(0, 2, "c", "Chart"), bundle_sheet(1, 3, "r1", "Data")}),
      rel("r1", "worksheet", "s1.bin") + rel("c", "chartsheet", "c.bin"), parts));
  ASSERT_TRUE(r.ok()) << r.error().text;
  // Of three listed sheets one is kept. The null relationship is accepted here on a very hidden
  // sheet, while the same null on a visible sheet is an error in the cases above.
  ASSERT_EQ(r->workbook.sheet_count(), 1u);
  EXPECT_EQ(r->workbook.active_sheet, 0u);  // every sheet hidden: the first
  EXPECT_TRUE(r->warnings.contains("XLSB module sheets were skipped."));
  EXPECT_TRUE(r->warnings.contains("XLSB non-worksheet sheets were skipped."));
}

// What the data-only import leaves out is told only when the file holds
// it: formulas, formatted cells, sheet parts beyond the cells, defined
// names, macros. A file of plain values with the row index gets none.
TEST(XlsbWorkbook, WhatIsLeftOutIsToldWhenTheFileHoldsIt) {
  // The extra records go between the end of the sheet list and the end of the workbook, the place
  // where the case for defined names needs its record 39.
  const auto book = [](std::vector<Rec> extra) {
    std::vector<Rec> recs{{131, {}}, {143, {}}, {156, bundle_sheet(0, 1, "r1", "Data")}, {144, {}}};
    recs.insert(recs.end(), extra.begin(), extra.end());
    recs.push_back({132, {}});
    return recs;
  };
  const Bytes plain = worksheet({{0, row_header(0)}, {2, cell(0, u32_bytes(22))}});
  Bytes styled_cell;
  // The cell is put together by hand to give it a style other than 0: column 0, style 3, then the
  // RK number 22.
  put_u32(styled_cell, 0);
  put_u32(styled_cell, 3);  // the fourth cell format
  put_u32(styled_cell, 22);
  const Bytes styled = worksheet({{0, row_header(0)}, {2, styled_cell}});
  const Bytes formula = worksheet({{0, row_header(0)}, {9, cell(0, cat(f64_bytes(4), formula_tail(3)))}});
  // Builds the relationships part of a sheet with one link of the given kind. Its target x.bin is
  // not among the parts of the package, so the warning must come from the kind of link and not
  // from opening the part.
  const auto sheet_rels = [](std::string_view kind) {
    const std::string text = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                             rel("d", kind, "x.bin") + "</Relationships>";
    return Bytes(text.begin(), text.end());
  };
  const std::string sheet = rel("r1", "worksheet", "s1.bin");
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string_view> told;
  };
  const Case cases[] = {
      {"plain", custom_package(book({}), sheet, {{"xl/s1.bin", plain}, {"xl/_rels/s1.bin.rels", sheet_rels("xlBinaryIndex")}}), {}},
      {"formula", custom_package(book({}), sheet, {{"xl/s1.bin", formula}}), {kFormulasAsValuesWarning}},
      {"styled", custom_package(book({}), sheet, {{"xl/s1.bin", styled}}), {kFormattingWarning}},
      {"drawing", custom_package(book({}), sheet, {{"xl/s1.bin", plain}, {"xl/_rels/s1.bin.rels", sheet_rels("drawing")}}),
       {kSheetPartsWarning}},
      {"name", custom_package(book({{39, Bytes(12, 0)}}), sheet, {{"xl/s1.bin", plain}}), {kNamesWarning}},
      {"macros", custom_package(book({}), sheet + rel("v", "vbaProject", "vbaProject.bin"), {{"xl/s1.bin", plain}}),
       {kMacrosWarning}},
  };
  const std::string_view all[] = {kFormulasAsValuesWarning, kFormattingWarning, kSheetPartsWarning, kNamesWarning,
                                  kMacrosWarning};
  // Each warning is checked in both directions, so one that appears without cause fails just as a
  // lost one does. Six files and five warnings give 30 checks.
  for (const Case& c : cases) {
    auto r = read_xlsb_workbook(c.bytes);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().text;
    for (std::string_view w : all) {
      const bool wanted = std::find(c.told.begin(), c.told.end(), w) != c.told.end();
      EXPECT_EQ(r->warnings.contains(w), wanted) << c.what << ": " << w;
    }
  }
}

// A file that cannot be opened gives an empty string and no failure here, so the caller notices it
// only through its own checks. Binary mode keeps the bytes as they are on platforms that translate
// line ends.
std::string shared_fixture(std::string_view name) {
  std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/" + std::string(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Values as LibreOffice shows them when it opens the same files.
TEST(XlsbWorkbook, RealFilesAgreeWithLibreOffice) {
  auto hello = read_xlsb_workbook(shared_fixture("issue_419.xlsb"));
  ASSERT_TRUE(hello.ok()) << hello.error().text;
  ASSERT_EQ(hello->workbook.sheet_count(), 1u);
  EXPECT_EQ(value_at(*hello->workbook.sheet(0), 0, 0), core::Value::text("Hello"));

  auto eight = read_xlsb_workbook(shared_fixture("issue127.xlsb"));
  ASSERT_TRUE(eight.ok()) << eight.error().text;
  ASSERT_EQ(eight->workbook.sheet_count(), 8u);
  // Sheets without cells are still kept, in the order of the workbook's list. The index in the
  // expected name would reveal a swapped or lost sheet.
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(eight->workbook.sheet(i)->name, "Sheet" + std::to_string(i + 1));
    EXPECT_EQ(eight->workbook.sheet(i)->cells.len(), 0u);
  }
}

// Shared strings with phonetic readings in the layout this file's writer
// uses; LibreOffice reads 18 rows of four columns (converted to CSV).
TEST(XlsbWorkbook, StringsWithPhoneticReadingsAreRead) {
  std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/../outside/51519.xlsb", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Stops here if the file is missing or empty, which would otherwise look like a fault in the
  // reader.
  ASSERT_FALSE(bytes.empty());
  auto read = read_xlsb_workbook(bytes);
  ASSERT_TRUE(read.ok()) << read.error().text;
  const model::Sheet& sheet = *read->workbook.sheet(0);
  // 18 rows of four columns are 72 cells, so a single cell lost over its phonetic data would show
  // in this count.
  EXPECT_EQ(sheet.cells.len(), 72u);
  struct Case {
    std::uint32_t row, col;
    core::Value value;
  };
  // Rows and columns count from 0, so {17, 3} is the last cell of the table. Row 0 holds the
  // headings, and the checked numbers in column 0 equal their row index.
  const Case cases[] = {
      {0, 0, core::Value::text("RecordSpec")},
      {0, 3, core::Value::text("Comment")},
      {1, 0, core::Value::number(1)},
      {1, 1, core::Value::text("豊田")},
      {2, 2, core::Value::text("オラクル日本会社")},
      {11, 1, core::Value::text("株式会社")},
      {17, 0, core::Value::number(17)},
      {17, 3, core::Value::text("大茶雨台龍風情音報")},
  };
  for (const Case& c : cases) EXPECT_EQ(value_at(sheet, c.row, c.col), c.value) << c.row << "," << c.col;
}

TEST(XlsbWorkbook, DamagedRealFileGivesAClearError) {
  // This goes through read_xlsb, the outer entry, whose error is a plain string: the reader's own
  // text with a general sentence in front. The exact comparison covers both halves.
  auto lost = read_xlsb(shared_fixture("issue_666_lost_sheets.xlsb"));
  ASSERT_FALSE(lost.ok());
  EXPECT_EQ(lost.error(), "the file is not a valid spreadsheet: XLSB: truncated record or string");
}

}  // namespace
}  // namespace tabloom::io::xlsb


namespace tabloom::io::xlsb {
namespace {

using namespace test_util;

TEST(XlsbDetection, RecognisedFromContentThroughTheCodecTable) {
  // The override lasts as long as this object, so it must be declared first and live to the end of
  // the test; format_codecs() is asked again after detection.
  ScopedFormatCodecsOverride codecs(builtin_format_codecs());
  const std::string bytes = xlsb_package({{"A", worksheet({{0, row_header(0)}, {2, cell(0, u32_bytes(22))}})}});
  EXPECT_EQ(detect_workbook_format(bytes), WorkbookFormat::Xlsb);
  auto read = format_codecs().row("xlsb")->read(bytes, {});
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->workbook.sheet(0)->cells.get(0, 0)->value(), core::Value::number(5));
}

// An encrypted .xlsb is an encrypted OOXML envelope: it is named as
// password-protected, and once decrypted it reads as any other.
TEST(XlsbDetection, EncryptedPackageAsksForItsPasswordAndThenOpens) {
  ScopedFormatCodecsOverride codecs(builtin_format_codecs());
  const std::string plain = xlsb_package({{"A", worksheet({{0, row_header(0)}, {2, cell(0, u32_bytes(22))}})}});
  // The package is encrypted first and the result is then wrapped in a container, so the file no
  // longer looks like a package from outside. Detection can name only the envelope until the
  // content is decrypted.
  const std::string file = xlsx::testing::encrypted_container(xlsx::testing::encrypt_agile(plain));
  EXPECT_EQ(detect_workbook_format(file), WorkbookFormat::EncryptedOoxml);
  EXPECT_EQ(format_codecs().read_encryption_info(file), std::nullopt);
  const DecryptOutcome opened = format_codecs().decrypt_ooxml_package(file, "Secret1");
  // The error is checked before the plain bytes are used. Those bytes then go through detection
  // again like a newly opened file, since the envelope does not settle which reader is needed.
  ASSERT_FALSE(opened.error);
  EXPECT_EQ(detect_workbook_format(opened.plain), WorkbookFormat::Xlsb);
  EXPECT_TRUE(format_codecs().row("xlsb")->read(opened.plain, {}).ok());
}

}  // namespace
}  // namespace tabloom::io::xlsb
