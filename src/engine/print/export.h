// PDF export of a workbook: pagination, rendering and the checked write (a
// temporary file beside the destination, then a rename). Saving under a
// ".pdf" name and the command-line conversion both come here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/command_error.h"
#include "engine/print/render.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine::print {

RenderedPdf export_pdf(const model::Workbook& workbook, const PrintRequest& request,
                       const PrintDocumentInfo& info = {});

struct WrittenPdf {
  std::size_t bytes = 0;
  std::size_t pages = 0;
  std::vector<std::string> warnings;
};

// Exports the active sheet (or what the request says) to `path`.
CommandResult<WrittenPdf> write_pdf_file(const model::Workbook& workbook, const PrintRequest& request,
                                         std::string_view path, const PrintDocumentInfo& info = {});

}  // namespace tabloom::engine::print
