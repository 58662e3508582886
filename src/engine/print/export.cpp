// PDF export to bytes and to a file.
#include "engine/print/export.h"

#include "engine/file/file_io.h"

namespace tabloom::engine::print {

// Pagination comes first, and the renderer then receives the finished pages together with the
// request's page choice.
RenderedPdf export_pdf(const model::Workbook& workbook, const PrintRequest& request, const PrintDocumentInfo& info) {
  return render_pdf_document(workbook, build_print_pages(workbook, request), info, request.pages);
}

CommandResult<WrittenPdf> write_pdf_file(const model::Workbook& workbook, const PrintRequest& request,
                                         std::string_view path, const PrintDocumentInfo& info) {
  // The whole PDF is built in memory before the destination is touched.
  RenderedPdf pdf = export_pdf(workbook, request, info);
  CommandStatus written = write_export_file(path, pdf.bytes);
  if (!written.ok()) return written.error();
  // The byte count is taken from the rendered data, and the warnings are moved out because `pdf`
  // ends here.
  return WrittenPdf{pdf.bytes.size(), pdf.page_count, std::move(pdf.warnings)};
}

}  // namespace tabloom::engine::print
