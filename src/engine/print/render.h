// Print pages rendered into a PDF file: each page's block of cells (with its
// repeated title rows and columns) painted by the view's sheet painter at the
// layout's scale between the page margins.
#pragma once

#include <string>
#include <vector>

#include "engine/print/pages.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine::print {

struct RenderedPdf {
  std::string bytes;
  std::size_t page_count = 0;
  // Plain sentences: characters printed as "?", content cut at a page's cap,
  // pages left out by the page limit.
  std::vector<std::string> warnings;
};

RenderedPdf render_pdf_document(const model::Workbook& workbook, const std::vector<SheetPages>& layouts);

}  // namespace tabloom::engine::print
