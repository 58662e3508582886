// OpenDocument tables, rows and cells: repeats, spans, covered cells, sheet
// names and the import budgets. Repeats of blank cells cost nothing and
// repeats of content cost the cells they store.
#include <gtest/gtest.h>

#include "io/ods/ods_reader.h"
#include "ods_test_util.h"

namespace tabloom::io::ods {
namespace {

using namespace test_util;

package::XlsxResult<OdsReadOutcome> read_body(std::string_view body) {
  // Every test here goes through a whole package and not just the content reader, so the messages
  // are those an import of a file would meet.
  return read_ods_package(ods_package(content_doc(body)));
}
std::string body_error(std::string_view body) {
  auto r = read_body(body);
  return r.ok() ? "" : r.error().message();
}

// A single cell without a repeat count; the helpers below build the repeated forms.
constexpr std::string_view kSeven = R"(<table:table-cell office:value-type="float" office:value="7"/>)";
std::string row(std::string_view cells, std::string_view attrs = "") {
  return "<table:table-row " + std::string(attrs) + ">" + std::string(cells) + "</table:table-row>";
}
// Writes one row element that stands for n rows, so a test can describe a million rows in a few
// bytes. The count is not checked here, which lets tests go past the grid.
std::string rows_repeated(std::uint64_t n, std::string_view cells) {
  return row(cells, R"(table:number-rows-repeated=")" + std::to_string(n) + "\"");
}
std::string blank_cells(std::uint64_t n) {
  return R"(<table:table-cell table:number-columns-repeated=")" + std::to_string(n) + R"("/>)";
}
// The extra attributes go on the same element as the repeat, so a span given there applies to each
// of the n copies.
std::string seven_cells(std::uint64_t n, std::string_view extra = "") {
  return R"(<table:table-cell office:value-type="float" office:value="7" table:number-columns-repeated=")" +
         std::to_string(n) + "\" " + std::string(extra) + "/>";
}

TEST(OdsTables, RepeatsExpandContent) {
  auto r = read_body(table("T", rows_repeated(2, seven_cells(3))));
  ASSERT_TRUE(r.ok()) << r.error().message();
  const model::Sheet& s = *r->workbook.sheet(0);
  EXPECT_EQ(s.cells.len(), 6u);
  for (std::uint32_t rr = 0; rr < 2; ++rr)
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(s.cells.get(rr, c)->value(), core::Value::number(7));
}

TEST(OdsTables, TrailingBlankRepeatsAreCutAtTheGridEdge) {
  std::string rows;
  // Each row describes 1000 + 1 + 16,000 = 17,001 columns, more than the 16,384 of the grid, but
  // what runs over the edge is blank and is cut.
  for (int i = 0; i < 1000; ++i) rows += row(blank_cells(1000) + std::string(kSeven) + blank_cells(16'000));
  // Together with the 1000 rows above this makes 1,049,000 rows, past the limit of 1,048,576, and
  // is accepted for the same reason.
  rows += rows_repeated(1'048'000, blank_cells(16'384));
  auto r = read_body(table("T", rows));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->workbook.sheet(0)->cells.len(), 1000u);
  EXPECT_EQ(r->workbook.sheet(0)->cells.get(999, 1000)->value(), core::Value::number(7));

  // The same row numbers as above, but now each row holds a value, so nothing may be cut and the
  // read fails. The height is reported although the cell budget would be exceeded as well.
  EXPECT_EQ(body_error(table("T", rows_repeated(1000, std::string(kSeven)) + rows_repeated(1'048'000, kSeven))),
            "the file is too large: ODS exceeds worksheet height");
  EXPECT_EQ(body_error(table("T", row(blank_cells(1000) + seven_cells(16'000)))),
            "the file is too large: ODS row exceeds worksheet width");
}

// The repeats real files end their tables with, a million rows of 16,384
// columns, store nothing; what holds a value costs its own cells only.
TEST(OdsTables, MillionRowAndFullWidthRepeatsStoreOnlyTheirValues) {
  // These counts fill the grid exactly: 5 + 1 + 16,378 = 16,384 columns and 1 + 1,048,575 =
  // 1,048,576 rows.
  auto r = read_body(table("T", row(blank_cells(5) + std::string(kSeven) + blank_cells(16'378)) +
                                    rows_repeated(1'048'575, blank_cells(16'384))));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->workbook.sheet(0)->cells.len(), 1u);

  // A value across the whole width, repeated down to a million stored cells.
  auto wide = read_body(table("T", rows_repeated(61, seven_cells(16'384))));
  ASSERT_TRUE(wide.ok()) << wide.error().message();
  // That is 999,424 cells, just under the budget of one million; a 62nd row would go over it.
  EXPECT_EQ(wide->workbook.sheet(0)->cells.len(), 61u * 16'384);
  EXPECT_EQ(wide->workbook.sheet(0)->cells.get(60, 16'383)->value(), core::Value::number(7));

  // A value in a row repeated a million times is a million cells: the budget allows it exactly.
  auto tall = read_body(table("T", rows_repeated(1'000'000, std::string(kSeven) + blank_cells(16'383))));
  ASSERT_TRUE(tall.ok()) << tall.error().message();
  EXPECT_EQ(tall->workbook.sheet(0)->cells.len(), 1'000'000u);
  EXPECT_EQ(body_error(table("T", rows_repeated(1'000'001, kSeven))),
            "the file is too large: ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of text)");
  // The whole grid of one value is refused before anything is written.
  EXPECT_EQ(body_error(table("T", rows_repeated(1'048'576, seven_cells(16'384)))),
            "the file is too large: ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of text)");
}

TEST(OdsTables, TextBudgetCountsEveryCopy) {
  const std::string big(1'048'576, 'x');
  const std::string cell = R"(<table:table-cell office:value-type="string" table:number-columns-repeated="8"><text:p>)" +
                           big + "</text:p></table:table-cell>";
  // Eight columns by eight rows of 1 MiB each come to exactly 64 MiB. The ninth row below makes it
  // 72 MiB while storing only 72 cells, so it is the text and not the cell count that is refused.
  EXPECT_EQ(body_error(table("T", rows_repeated(8, cell))), "");
  EXPECT_EQ(body_error(table("T", rows_repeated(9, cell))),
            "the file is too large: ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of text)");
}

TEST(OdsTables, SpansAndCoveredCells) {
  // The first cell covers two columns and three rows, which makes the merge run from row 0, column
  // 0 to row 2, column 1, both ends included. Covered cells without content store nothing but
  // still take up their columns, which is how the text in the third row lands in column 1.
  const std::string body = table(
      "T", row(R"(<table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="3" office:value-type="float" office:value="1"/><table:covered-table-cell/>)") +
               row(R"(<table:covered-table-cell table:number-columns-repeated="2"/>)") +
               row(R"(<table:covered-table-cell/><table:covered-table-cell office:value-type="string"><text:p>kept</text:p></table:covered-table-cell>)"));
  auto r = read_body(body);
  ASSERT_TRUE(r.ok()) << r.error().message();
  const model::Sheet& s = *r->workbook.sheet(0);
  ASSERT_EQ(s.merges.size(), 1u);
  EXPECT_EQ(s.merges[0], (core::RangeRef{{0, 0}, {2, 1}}));
  EXPECT_EQ(s.cells.len(), 2u);
  EXPECT_EQ(s.cells.get(2, 1)->value(), core::Value::text("kept"));
}

TEST(OdsTables, CountAndMergeErrors) {
  struct Case {
    std::string body;
    std::string error;
  };
  // A repeated cell repeats its span too. Two copies spanning two columns would claim A1:B1 and
  // B1:C1 and are refused, while two copies spanning two rows claim A1:A2 and B1:B2 and are fine.
  // Zero is a number outside the allowed range, whereas a leading space or a minus sign makes the
  // count invalid; a plus sign is accepted. The last two cases start a span of two in the final
  // column and the final row.
  const std::vector<Case> cases = {
      {table("T", row(seven_cells(2, R"(table:number-columns-spanned="2")"))),
       "the file is not a valid spreadsheet: repeated ODS cells have overlapping merges"},
      {table("T", row(seven_cells(2, R"(table:number-rows-spanned="2")"))), ""},
      {table("T", rows_repeated(2, seven_cells(1, R"(table:number-rows-spanned="2")"))),
       "the file is not a valid spreadsheet: repeated ODS cells have overlapping merges"},
      {table("T", row(R"(<table:table-cell table:number-columns-repeated="0"/>)")),
       "the file is too large: ODS repeat or span exceeds worksheet bounds"},
      {table("T", row(R"(<table:table-cell table:number-columns-repeated=" 1"/>)")),
       "the file is not a valid spreadsheet: invalid ODS repeat or span count"},
      {table("T", row(R"(<table:table-cell table:number-columns-repeated="-1"/>)")),
       "the file is not a valid spreadsheet: invalid ODS repeat or span count"},
      {table("T", row(R"(<table:table-cell table:number-columns-repeated="+2"/>)")), ""},
      {table("T", row(R"(<table:table-cell table:number-columns-spanned="16385"/>)")),
       "the file is too large: ODS repeat or span exceeds worksheet bounds"},
      {table("T", row(blank_cells(16'383) + R"(<table:table-cell table:number-columns-spanned="2"/>)")),
       "the file is too large: ODS merged cell exceeds worksheet bounds"},
      {table("T", rows_repeated(1'048'575, "") + row(R"(<table:table-cell table:number-rows-spanned="2"/>)")),
       "the file is too large: ODS merged cell exceeds worksheet bounds"},
  };
  for (const Case& c : cases) EXPECT_EQ(body_error(c.body), c.error) << c.body.substr(0, 300);
}

TEST(OdsTables, MergeBudget) {
  const std::string merged = R"(<table:table-cell table:number-columns-spanned="2"/>)";
  std::string cells;
  for (int i = 0; i < 100; ++i) cells += merged;
  // A hundred merges in each of 1000 rows is exactly the limit of 100,000. The cells are blank, so
  // merges use up their budget even where no value is stored; one more row brings them to 100,100.
  EXPECT_EQ(body_error(table("T", rows_repeated(1000, cells))), "");
  EXPECT_EQ(body_error(table("T", rows_repeated(1001, cells))),
            "the file is too large: ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of text)");
}

std::vector<std::string> sheet_names(const model::Workbook& wb) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) out.push_back(wb.sheet(i)->name);
  return out;
}

TEST(OdsTables, SheetNames) {
  // Names that differ only in case count as equal, so "data" becomes "data (2)". The quotes around
  // Q1 are removed, and the table without a name is called Sheet4 after its position.
  auto r = read_body(table("Data", "") + table("data", "") + table("'Q1'", "") +
                     "<table:table>" + row(std::string(kSeven)) + "</table:table>");
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(sheet_names(r->workbook), (std::vector<std::string>{"Data", "data (2)", "Q1", "Sheet4"}));
  // Several names were changed, yet the warning must come once for the whole file and not once for
  // each sheet.
  EXPECT_EQ(std::count(r->warnings.texts().begin(), r->warnings.texts().end(),
                       "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names."),
            1);
  auto plain = read_body(table("A", ""));
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->warnings.size(), 1u);  // the data-only notice alone
}

TEST(OdsTables, NestedTablesAddNoSheet) {
  // One inner table sits in a frame within a cell and the other stands directly among the outer
  // table's rows. Both hold a 7, so the check for zero cells shows that their values do not leak
  // into the outer sheet either.
  auto r = read_body(table("Outer", row("<table:table-cell><draw:frame xmlns:draw=\"urn:d\">" + table("Inner", row(std::string(kSeven))) +
                                        "</draw:frame></table:table-cell>") +
                                        table("Nested", row(std::string(kSeven)))));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(sheet_names(r->workbook), (std::vector<std::string>{"Outer"}));
  EXPECT_EQ(r->workbook.sheet(0)->cells.len(), 0u);
}

TEST(OdsTables, SheetCountLimit) {
  std::string body;
  // Tables without rows still count as sheets. The 1024 built here are accepted, and adding one
  // more to the same body is what goes over the limit.
  for (int i = 0; i < 1024; ++i) body += table("S" + std::to_string(i), "");
  EXPECT_EQ(body_error(body), "");
  body += table("Last", "");
  EXPECT_EQ(body_error(body), "the file is too large: ODS contains more than 1024 sheets");
}

}  // namespace
}  // namespace tabloom::io::ods
