// The print preview's page list, as the print preview command answers it.
#include "engine/print/preview_list.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/print/header_footer_codes.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::print {

namespace {

using core::json::JsonValue;

// Builds the preview answer as JSON from the page layouts alone, without drawing anything. The
// request is laid out first, its pages are counted, and a second pass turns each page into one
// entry with its cells, paper and formatted header and footer. A header or footer arrives as three
// sections and becomes an array of three in the same order. The page number runs on across sheets
// instead of restarting at each one.
JsonValue sections_json(const std::array<HeaderFooterSection, 3>& sections) {
  JsonValue out = JsonValue::array();
  for (const HeaderFooterSection& s : sections) {
    JsonValue entry = JsonValue::object();
    entry.set_ordered("text", JsonValue(s.text));
    entry.set_ordered("bold", JsonValue(s.bold));
    entry.set_ordered("italic", JsonValue(s.italic));
    entry.set_ordered("size", s.size ? JsonValue(static_cast<double>(*s.size)) : JsonValue());
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

JsonValue print_preview_list(const model::Workbook& wb, const PrintRequest& request, const PrintDocumentInfo& info) {
  JsonValue list = JsonValue::array();
  std::size_t n = 0;
  // The total has to be known before the first entry is built, because it goes into the header and
  // footer fields of every page.
  const std::vector<SheetPages> layouts = build_print_pages(wb, request);
  std::uint64_t total = 0;
  for (const SheetPages& layout : layouts) total += layout.pages.size();
  // Taken once before the loop, so all pages carry the same date and time.
  const HeaderFooterClock clock = header_footer_context(wb);
  for (const SheetPages& layout : layouts) {
    const model::Sheet* sheet = wb.sheet(layout.sheet);
    for (std::size_t k = 0; k < layout.pages.size(); ++k) {
      const PrintPage& p = layout.pages[k];
      const LineSpan rows = layout.row_segments[p.row_segment];
      const LineSpan cols = layout.col_segments[p.col_segment];
      JsonValue entry = JsonValue::object();
      // Must be raised before the header and footer fields and the page kind below read `n` as the
      // 1-based number of this page.
      entry.set_ordered("page", JsonValue(std::uint64_t{++n}));
      entry.set_ordered("sheet", JsonValue(sheet ? sheet->name : std::string()));
      entry.set_ordered("range", JsonValue(core::RangeRef::make(rows.first, cols.first, rows.second, cols.second).to_a1()));
      // Spans are zero-based with both ends included, so rows 0 to 49 read as 1:50.
      entry.set_ordered("rows", JsonValue(std::to_string(rows.first + 1) + ":" + std::to_string(rows.second + 1)));
      entry.set_ordered("columns", JsonValue(core::column_letters(cols.first) + ":" + core::column_letters(cols.second)));
      // A percentage kept to one decimal: 0.8537 becomes 853.7, rounds to 854 and is listed as
      // 85.4.
      entry.set_ordered("scale", JsonValue(std::round(static_cast<double>(layout.scale) * 1000.0) / 10.0));
      entry.set_ordered("paper", JsonValue(layout.settings.paper));
      entry.set_ordered("orientation", JsonValue(layout.settings.orientation == model::Orientation::Landscape
                                                     ? "landscape"
                                                     : "portrait"));
      entry.set_ordered("width", JsonValue(static_cast<double>(layout.page_width)));
      entry.set_ordered("height", JsonValue(static_cast<double>(layout.page_height)));
      const HeaderFooterFields fields{sheet ? sheet->name : std::string(), info.display_name, info.path,
                                      clock.date, clock.time, static_cast<std::int64_t>(n), total};
      // The first-page test is per sheet while the number runs over the whole list: the first page
      // of a second sheet, after three pages of the first, passes true and 4.
      const model::HeaderFooterPage kind = layout.settings.page_kind(k == 0, n);
      JsonValue hf = JsonValue::object();
      hf.set_ordered("header", sections_json(format_header_footer_sections(
                                   layout.settings.header_footer_text(kind, false), fields)));
      hf.set_ordered("footer", sections_json(format_header_footer_sections(
                                   layout.settings.header_footer_text(kind, true), fields)));
      entry.set_ordered("headerFooter", std::move(hf));
      list.push_back(std::move(entry));
    }
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("pages", JsonValue(std::uint64_t{n}));
  out.set_ordered("pageList", std::move(list));
  return out;
}

}  // namespace tabloom::engine::print
