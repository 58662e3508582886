// Print pages rendered into a PDF file: each page's blocks of cells (the
// repeated title rows and columns, then its own cells) painted by the view's
// sheet painter at the layout's scale between the margins, the row and
// column headings, the sheet's objects and the header and footer.
#pragma once

#include <string>
#include <vector>

#include "engine/print/pages.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine::print {

// What headers and footers name: the document's display name (&F) and its
// file path (&Z, empty for a document never saved).
struct PrintDocumentInfo {
  std::string display_name;
  std::string path;
};

struct RenderedPdf {
  std::string bytes;
  std::size_t page_count = 0;
  // Plain sentences: characters printed as "?" and the first cells holding
  // them, pages cut short at a page's cap, pages left out by the page limit,
  // pictures left out.
  std::vector<std::string> warnings;
};

// `only_pages` (1-based, inclusive) leaves the other pages out; the pages
// kept are numbered as in the whole document.
RenderedPdf render_pdf_document(const model::Workbook& workbook, const std::vector<SheetPages>& layouts,
                                const PrintDocumentInfo& info = {},
                                const std::optional<LineSpan>& only_pages = std::nullopt);

// The cell ranges a page prints along one axis: the title lines before the
// segment (clipped to end before it), then the segment.
std::vector<LineSpan> axis_segments(const std::optional<LineSpan>& titles, LineSpan segment);

}  // namespace tabloom::engine::print
