// The codec table of this build: each format library's functions in its
// format's row.
#include "io/builtin_codecs.h"

#include "io/csv/csv_import.h"
#include "io/csv/internal/csv_write.h"
#include "io/html/internal/html_export.h"
#include "io/json/internal/json_workbook.h"
#include "io/ods/ods_reader.h"
#include "io/xls/xls_reader.h"
#include "io/xlsb/internal/package_meta.h"
#include "io/xlsb/xlsb_reader.h"
#include "io/xlsx/crypto/decrypt.h"
#include "io/xlsx/crypto/encryption_info.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"

namespace tabloom::io {

namespace {

// Fills the codec table with small adapters that give each library's reader, writer or counter the
// signature the table expects, dropping the options that library does not take.
// make_builtin_codecs finds the rows by id and sets just the entries a format has; the rest keep
// their defaults. builtin_format_codecs builds the table once, and install_builtin_codecs hands it
// to set_format_codecs.
core::Result<std::uint64_t> count_worksheet_elements(const model::Workbook& workbook, std::size_t sheet,
                                                     std::span<const core::CellRef> cells) {
  package::XlsxResult<std::uint64_t> count = xlsx::worksheet_element_count(workbook, sheet, cells);
  // The package layer has its own error type, so only the message text crosses into core's.
  if (!count.ok()) return core::make_error(count.error().message());
  return count.value();
}

// The limits of the one-sheet writers: text files of up to 512 MiB, web
// pages of up to 256 MiB and 250,000 merged cells.
constexpr std::size_t kDelimitedTextLimit = 536'870'912;
constexpr std::size_t kHtmlLimit = 268'435'456;
constexpr std::size_t kHtmlMergedCellLimit = 250'000;

core::Result<ImportedWorkbook> read_xlsx_row(std::string_view bytes, const ReadOptions& options) {
  return xlsx::read_xlsx(bytes, options.is_local);
}
core::Result<ImportedWorkbook> read_xls_row(std::string_view bytes, const ReadOptions&) { return xls::read_xls(bytes); }
core::Result<ImportedWorkbook> read_xlsb_row(std::string_view bytes, const ReadOptions&) {
  return xlsb::read_xlsb(bytes);
}
core::Result<ImportedWorkbook> read_ods_row(std::string_view bytes, const ReadOptions&) { return ods::read_ods(bytes); }
// Serves the csv, tsv and html rows alike; options.text carries the caller's text import settings.
core::Result<ImportedWorkbook> read_text_row(std::string_view bytes, const ReadOptions& options) {
  return import_csv(bytes, options.text);
}
core::Result<ImportedWorkbook> read_json_row(std::string_view bytes, const ReadOptions&) {
  return read_json_workbook(bytes);
}

// The two xlsx writers are the only ones here that read WriteOptions; the others work from the
// workbook alone.
core::Result<std::string> write_xlsx_row(const model::Workbook& workbook, const WriteOptions& options) {
  return xlsx::write_xlsx(workbook, options.package, options.warnings);
}
core::Status write_xlsx_row_to(const model::Workbook& workbook, const WriteOptions& options, core::json::Sink& sink) {
  return xlsx::write_xlsx_to(workbook, options.package, sink, options.warnings);
}
// A workbook imported from semicolon-separated text saves back with its
// delimiter; tab-separated files stay tabs.
core::Result<std::string> write_csv_row(const model::Workbook& workbook, const WriteOptions&) {
  // Only the active sheet is written. A workbook with no recorded delimiter gets commas.
  return write_delimited_text(workbook, workbook.active_sheet, workbook.csv_delimiter.value_or(','),
                              kDelimitedTextLimit);
}
// Ignores csv_delimiter, so a workbook read from semicolon-separated text still saves as tabs in
// this format.
core::Result<std::string> write_tsv_row(const model::Workbook& workbook, const WriteOptions&) {
  return write_delimited_text(workbook, workbook.active_sheet, '\t', kDelimitedTextLimit);
}
// Has to choose the same sheet, delimiter and limit as write_csv_row, or the two ways of saving
// would give different files.
core::Status write_csv_row_to(const model::Workbook& workbook, const WriteOptions&, core::json::Sink& sink) {
  return write_delimited_text_to(workbook, workbook.active_sheet, workbook.csv_delimiter.value_or(','),
                                 kDelimitedTextLimit, sink);
}
core::Status write_tsv_row_to(const model::Workbook& workbook, const WriteOptions&, core::json::Sink& sink) {
  return write_delimited_text_to(workbook, workbook.active_sheet, '\t', kDelimitedTextLimit, sink);
}
core::Result<std::string> write_json_row(const model::Workbook& workbook, const WriteOptions&) {
  return write_json_workbook(workbook);
}
core::Status write_json_row_to(const model::Workbook& workbook, const WriteOptions&, core::json::Sink& sink) {
  return write_json_workbook_to(workbook, sink);
}
core::Result<std::string> write_html_row(const model::Workbook& workbook, const WriteOptions&) {
  return export_html(workbook, kHtmlLimit, kHtmlMergedCellLimit);
}

// Every id used here must already have a row in a default FormatCodecs, because the pointer from
// row() is dereferenced at once.
FormatCodecs make_builtin_codecs() {
  FormatCodecs codecs;
  CodecRow& xlsx = *codecs.row("xlsx");
  xlsx.read = read_xlsx_row;
  xlsx.write = write_xlsx_row;
  xlsx.write_to = write_xlsx_row_to;
  CodecRow& xls = *codecs.row("xls");
  // The local variable xls does not hide the namespace: a name before "::" is looked up among
  // namespaces and types only, so xls:: still reaches the library.
  xls.probe = xls::is_xls_container;
  xls.read = read_xls_row;
  CodecRow& xlsb = *codecs.row("xlsb");
  xlsb.probe = xlsb::is_xlsb_package;
  xlsb.read = read_xlsb_row;
  CodecRow& ods = *codecs.row("ods");
  ods.probe = ods::is_ods_package;
  ods.read = read_ods_row;
  // The three text formats share one reader and one input cap. Only these rows set read_limit;
  // their writers differ and are assigned one by one below.
  for (std::string_view text : {"csv", "tsv", "html"}) {
    CodecRow& row = *codecs.row(text);
    row.read = read_text_row;
    row.read_limit = kMaxCsvImportBytes;
  }
  codecs.row("csv")->write = write_csv_row;
  codecs.row("tsv")->write = write_tsv_row;
  // Text files go into the file as they are made, never held whole.
  codecs.row("csv")->write_to = write_csv_row_to;
  codecs.row("tsv")->write_to = write_tsv_row_to;
  // Web pages have no write_to entry: export_html returns the page as one string.
  codecs.row("html")->write = write_html_row;
  CodecRow& json = *codecs.row("json");
  json.read = read_json_row;
  // The only row with a streamed reader, set beside the one that takes the whole text.
  json.read_streamed = read_json_workbook_streamed;
  json.write = write_json_row;
  json.write_to = write_json_row_to;
  // These three belong to the table itself and not to a row, so they are set on codecs directly.
  codecs.read_encryption_info = xlsx::read_encryption_info;
  codecs.decrypt_ooxml_package = xlsx::decrypt_ooxml_package;
  codecs.count_worksheet_elements = count_worksheet_elements;
  return codecs;
}

}  // namespace

const FormatCodecs& builtin_format_codecs() {
  // Built on the first call, with the language guarding against two threads building it at once;
  // the reference stays valid until the program's statics are destroyed.
  static const FormatCodecs codecs = make_builtin_codecs();
  return codecs;
}

void install_builtin_codecs() { set_format_codecs(builtin_format_codecs()); }

}  // namespace tabloom::io
