// The HTML page of a sheet: its fixed head, the used range as one table
// with hidden rows left out and merges as spans, the shape limits tested
// before any cell, and the output limit.
#include "io/html/internal/html_export.h"

#include <gtest/gtest.h>

#include <string>

#include "../io_test_util.h"
#include "core/value.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {
namespace html_export_test {
namespace {

using namespace test_util;
using core::Value;

// The title holds the escaped form of the name that named_book() sets, so the two must change
// together. The exact comparisons below start with this text and therefore also pin the style
// sheet.
const std::string kHead =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>A&amp;B &lt;x&gt;</title><style>table{border-"
    "collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt}td{border:1px solid "
    "#d4d4d4;padding:2px 4px;white-space:pre-wrap}</style></head><body><table>";
constexpr std::size_t kLimit = 1 << 20;

// The name contains an ampersand and angle brackets so that each page built from this book also
// exercises the escaping of the title.
model::Workbook named_book() {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "A&B <x>";
  return wb;
}

void put(model::Workbook& wb, std::string_view a1, Value v) {
  const core::CellRef c = at(a1);
  wb.sheet_mut(0)->set_cell(c.row, c.col, model::Cell::from_value(std::move(v)));
}

// Checks with EXPECT because ASSERT needs a function that returns void. On failure the test
// records the error text and goes on with an empty page.
std::string page(const model::Workbook& wb, std::size_t limit = kLimit) {
  core::Result<std::string> r = export_html(wb, limit, 250'000);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? r.value() : std::string();
}

// Success becomes the word "ok", so a test that expects an error message fails with a readable
// difference instead of reading an error that is not there.
std::string error_of(const model::Workbook& wb, std::size_t limit = kLimit) {
  core::Result<std::string> r = export_html(wb, limit, 250'000);
  return r.ok() ? "ok" : r.error();
}

TEST(ExportHtml, AnEmptySheetIsTheHeadAndAnEmptyTable) {
  EXPECT_EQ(page(named_book()), kHead + "</table></body></html>");
  // Index 3 is past the book's only sheet. The result is a success that holds an empty string, not
  // an error.
  EXPECT_EQ(export_html_sheet(named_book(), 3, kLimit, 10).value(), "");
}

// The used range is C5:D8, so nothing is written for columns A and B or rows 1 to 4. D6 and D8
// hold nothing but lie inside the range, so they still get empty cells. The Hebrew letter gets
// dir="auto" and no alignment.
TEST(ExportHtml, TheUsedRangeOnlyWithHiddenRowsLeftOut) {
  model::Workbook wb = named_book();
  put(wb, "C5", Value::text("a\r\nb"));
  put(wb, "D5", Value::number(2));
  put(wb, "C6", Value::boolean(true));
  put(wb, "C7", Value::text("gone"));
  put(wb, "C8", Value::text("\xD7\xA9"));
  // Row keys count from zero, so 6 is row 7, the one that holds "gone".
  wb.sheet_mut(0)->rows[6].hidden = true;
  EXPECT_EQ(page(wb),
            kHead +
                "<tr><td style=\"text-align:left;\">a<br style=\"mso-data-placement:same-cell\">b</td>"
                "<td style=\"text-align:right;\">2</td></tr>"
                "<tr><td style=\"text-align:left;\">TRUE</td><td style=\"text-align:left;\"></td></tr>"
                "<tr><td style=\"\" dir=\"auto\">\xD7\xA9</td><td style=\"text-align:left;\"></td></tr>"
                "</table></body></html>");
}

// With row 2 hidden, the merge A2:B4 starts at row 3 and spans the two visible rows 3 and 4. Row 4
// is then wholly covered, but its empty tr must stay for the rowspan to count right. The text in
// B4 stretches the used range to row 4.
TEST(ExportHtml, MergesBecomeSpansFromTheirFirstVisibleRow) {
  model::Workbook wb = named_book();
  put(wb, "A1", Value::text("top"));
  put(wb, "B4", Value::text("end"));
  wb.sheet_mut(0)->merges.push_back(rng("A2:B4"));
  wb.sheet_mut(0)->rows[1].hidden = true;
  const std::string html = page(wb);
  EXPECT_NE(html.find("<tr><td style=\"text-align:left;\" rowspan=\"2\" colspan=\"2\"></td></tr><tr></tr>"),
            std::string::npos)
      << html;
  // B1:B2 shares the cell B2 with A2:B4. One shared cell is enough to refuse the whole page.
  wb.sheet_mut(0)->merges.push_back(rng("B1:B2"));
  wb.sheet_mut(0)->rows[1].hidden = false;
  EXPECT_EQ(error_of(wb), "the sheet has too many or overlapping merged cells for a web page");
}

TEST(ExportHtml, ShapeLimitsComeBeforeAnyCell) {
  model::Workbook wb = named_book();
  put(wb, "A1", Value::number(1));
  // AM is column 39, so the range has 100,001 x 39 = 3,900,039 cells, just under 4,000,000. A 40th
  // column would make 4,000,040 and fail the area test instead.
  put(wb, "AM100001", Value::number(1));
  // 100,001 rows by 39 columns passes both shape tests: only the output limit stops it.
  EXPECT_EQ(error_of(wb, 1000).rfind("the web page would be more than 1000 bytes (stopped at row 1), over the limit of "
                                     "1000 bytes for a web page; export a smaller range", 0),
            0u)
      << error_of(wb, 1000);
  // One more row gives 100,002 x 39 = 3,900,078 cells, still within the area limit, so the height
  // alone is refused.
  put(wb, "A100002", Value::number(1));
  EXPECT_EQ(
      error_of(wb),
      "the sheet is too tall for a web page (100002 rows, at most 100001). Save as .xlsx or CSV instead.");
  model::Workbook wide = named_book();
  put(wide, "A1", Value::number(1));
  // BXX is column 2 x 676 + 24 x 26 + 24 = 2000. With 2001 rows that makes 4,002,000 cells, over
  // the area limit although the height is far below its own.
  put(wide, "BXX2001", Value::number(1));
  EXPECT_EQ(error_of(wide),
            "the sheet is too tall \u00d7 wide for a web page (2001 \u00d7 2000 cells, at most "
            "4000000). Save as .xlsx or CSV instead.");
}

TEST(ExportHtml, FormulasShowWhenTheSheetShowsThemAndRightToLeftSheetsAreMarked) {
  model::Workbook wb = named_book();
  // The formula text is stored without its equals sign, which the page adds when it shows
  // formulas. The value 2 is set by hand because no calculation runs here.
  model::Cell cell = model::Cell::with_formula(model::SavedFormula::from_text("1+1"));
  cell.value = Value::number(2);
  wb.sheet_mut(0)->set_cell(0, 0, std::move(cell));
  EXPECT_NE(page(wb).find("<td style=\"text-align:right;\">2</td>"), std::string::npos);
  wb.sheet_mut(0)->show_formulas = true;
  EXPECT_NE(page(wb).find(">=1+1</td>"), std::string::npos) << page(wb);
  wb.sheet_mut(0)->show_formulas = false;
  wb.sheet_mut(0)->right_to_left = true;
  // On a right-to-left sheet the number is marked ltr and its general alignment turns from right
  // to left.
  EXPECT_NE(page(wb).find("<body><table dir=\"rtl\"><tr><td style=\"text-align:left;\" dir=\"ltr\">2</td>"),
            std::string::npos)
      << page(wb);
}

TEST(ExportHtml, TheOutputLimitIsNeverPassed) {
  model::Workbook wb = named_book();
  put(wb, "A1", Value::text("x"));
  const std::string full = page(wb);
  // A limit equal to the page's size is enough. One byte less fails, and there it is the closing
  // tags that no longer fit.
  EXPECT_EQ(page(wb, full.size()), full);
  const std::string just_short = std::to_string(full.size() - 1) + " bytes";
  EXPECT_EQ(error_of(wb, full.size() - 1),
            "the web page would be more than " + just_short + ", over the limit of " + just_short +
                " for a web page; export a smaller range");
  // Ten bytes do not even hold the head. As no row is being written at that point, the message
  // names none, unlike the 1000-byte case above.
  EXPECT_EQ(error_of(wb, 10),
            "the web page would be more than 10 bytes, over the limit of 10 bytes for a web page; export a smaller "
            "range");
}

}  // namespace
}  // namespace html_export_test
}  // namespace tabloom::io
