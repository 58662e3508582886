// The PDF codec row: the page export of the active sheet, its page count
// and warnings handed back through the write options.
#include "engine/print/pdf_codec.h"

#include <utility>

#include "engine/print/export.h"

namespace tabloom::engine::print {

namespace {

core::Result<std::string> write_pdf(const model::Workbook& workbook, const io::WriteOptions& options) {
  const PrintDocumentInfo info{std::string(options.document_name), std::string(options.document_path)};
  RenderedPdf pdf = export_pdf(workbook, {}, info);
  if (options.warnings != nullptr) {
    for (std::string& warning : pdf.warnings) options.warnings->push_back(std::move(warning));
  }
  if (options.pages != nullptr) *options.pages = pdf.page_count;
  return std::move(pdf.bytes);
}

}  // namespace

io::CodecRow pdf_codec_row() {
  return io::CodecRow{.format = "pdf",
                      .extensions = {"pdf"},
                      .words = "PDF documents",
                      .write = write_pdf,
                      .one_sheet = true,
                      .paged = true};
}

}  // namespace tabloom::engine::print
