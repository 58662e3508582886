// The HTML page of a sheet, built in memory through the size-limited writer.
#include "io/html/internal/html_export.h"

#include <string_view>

#include "io/html/internal/html_merge.h"
#include "io/html/internal/html_writer.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {

namespace {

// Writes one sheet as a complete web page: the head, one table over the used range and the page
// end, all gathered in an HtmlWriter. export_html_sheet tests the shape of the range and builds
// the merge layout before write_rows walks it. For a cell of a visible row, the layout tells
// whether to draw it plainly, draw it with spans or leave its place to a merge. A refused write
// ends the work with an error, so the caller never gets a truncated page.
constexpr std::string_view kHeadStart = "<!doctype html><html><head><meta charset=\"utf-8\"><title>";
// Ends inside the open table tag, so that the sheet's direction attribute can still be added
// before the tag is closed.
constexpr std::string_view kHeadEnd =
    "</title><style>table{border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt}"
    "td{border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap}</style></head><body><table";
constexpr std::string_view kPageEnd = "</table></body></html>";

std::string size_text(std::size_t bytes) {
  // Whole MiB are rounded down: 5,000,000 bytes reads as "4 MiB", while 1,048,575 is still given
  // in bytes.
  constexpr std::size_t kMiB = 1'048'576;
  return bytes >= kMiB ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// The refusal of a page that grew past `limit`; `row` (0-based) is the row
// being written when it did, if any.
core::Error too_large(std::size_t limit, std::optional<std::uint32_t> row = std::nullopt) {
  std::string text = "the web page would be more than " + size_text(limit);
  if (row) text += " (stopped at row " + std::to_string(std::uint64_t{*row} + 1) + ")";
  return core::make_error(text + ", over the limit of " + size_text(limit) + " for a web page; export a smaller range");
}

// The rows of the used range, one <tr> per visible row.
bool write_rows(HtmlWriter& w, const model::Workbook& workbook, const model::Sheet& sheet,
                const core::RangeRef& used, const HtmlMergeLayout& layout, std::uint32_t& row) {
  // row is the caller's variable, so after a refused write it still names the row for the message.
  // Testing the end at the bottom of the loop lets the last row be UINT32_MAX without wrapping.
  for (row = used.start.row;; ++row) {
    if (!sheet.row_hidden(row)) {
      if (!w.write("<tr>")) return false;
      for (std::uint32_t col = used.start.col;; ++col) {
        const HtmlMergeSpan* span = html_merge_at(layout, row, col);
        // A merged cell away from the anchor is not written: the anchor's spans already fill its
        // place, and one more cell would push the rest of the row sideways.
        if (span == nullptr || span->is_anchor(row, col)) {
          const std::string text = display_text_with_formulas(workbook, sheet, row, col);
          const HtmlTextDirection direction = html_cell_direction(sheet, row, col, text);
          if (!w.write("<td style=\"") || !w.write(write_html_cell_style(workbook, sheet, row, col, direction)) ||
              !w.write("\"") || !w.write(html_dir_attribute(direction))) {
            return false;
          }
          if (span != nullptr) {
            // Hidden rows are not written, so they must not count in the row span, while all
            // columns count: a merge of 4 rows and 2 columns with one row hidden gets 3 and 2.
            if (!w.write(" rowspan=\"") || !w.write(std::uint64_t{span->visible_rows}) || !w.write("\" colspan=\"") ||
                !w.write(std::uint64_t{span->range.col_count()}) || !w.write("\"")) {
              return false;
            }
          }
          if (!w.write(">") || !write_html_cell_text(w, text) || !w.write("</td>")) return false;
        }
        if (col == used.end.col) break;
      }
      if (!w.write("</tr>")) return false;
    }
    if (row == used.end.row) break;
  }
  return true;
}

}  // namespace

core::Result<std::string> export_html_sheet(const model::Workbook& workbook, std::uint64_t sheet_index,
                                            std::size_t limit, std::uint64_t merge_row_limit) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::string();
  HtmlWriter w(limit);
  if (!w.write(kHeadStart) || !w.write(html_escape(sheet->name)) || !w.write(kHeadEnd) ||
      !w.write(html_sheet_dir_attribute(*sheet)) || !w.write(">")) {
    return too_large(limit);
  }
  const std::optional<core::RangeRef> used = sheet->used_range();
  if (used) {
    const std::uint64_t rows = used->row_count();
    const std::uint64_t cols = used->col_count();
    // Tested before the layout is built, because the layout allocates one list per row.
    if (rows > kHtmlPageMaxRows) {
      return core::make_error("the sheet is too tall for a web page (" + std::to_string(rows) + " rows, at most " +
                              std::to_string(kHtmlPageMaxRows) + "). Save as .xlsx or CSV instead.");
    }
    // With the row count already bounded, the 64-bit product cannot overflow. 100,001 rows pass
    // with 39 columns (3,900,039 cells) and fail with 40 (4,000,040).
    if (rows * cols > kHtmlPageMaxCells) {
      return core::make_error("the sheet is too tall \u00d7 wide for a web page (" + std::to_string(rows) +
                              " \u00d7 " + std::to_string(cols) + " cells, at most " +
                              std::to_string(kHtmlPageMaxCells) + "). Save as .xlsx or CSV instead.");
    }
    const std::optional<HtmlMergeLayout> layout = build_html_merge_layout(*sheet, *used, merge_row_limit);
    if (!layout) return core::make_error("the sheet has too many or overlapping merged cells for a web page");
    std::uint32_t row = used->start.row;
    if (!write_rows(w, workbook, *sheet, *used, *layout, row)) return too_large(limit, row);
  }
  if (!w.write(kPageEnd)) return too_large(limit);
  return w.take();
}

core::Result<std::string> export_html(const model::Workbook& workbook, std::size_t limit,
                                      std::size_t merge_row_limit) {
  return export_html_sheet(workbook, workbook.active_sheet, limit, merge_row_limit);
}

}  // namespace tabloom::io
