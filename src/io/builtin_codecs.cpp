// The codec table of this build: each format library's entries in one
// place.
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

core::Result<std::uint64_t> count_worksheet_elements(const model::Workbook& workbook, std::size_t sheet,
                                                     std::span<const core::CellRef> cells) {
  package::XlsxResult<std::uint64_t> count = xlsx::worksheet_element_count(workbook, sheet, cells);
  if (!count.ok()) return core::make_error(count.error().message());
  return count.value();
}

FormatCodecs make_builtin_codecs() {
  FormatCodecs codecs;
  codecs.read_json = read_json_workbook;
  codecs.read_json_streamed = read_json_workbook_streamed;
  codecs.read_xlsx = xlsx::read_xlsx;
  codecs.is_ods_package = ods::is_ods_package;
  codecs.read_ods = ods::read_ods;
  codecs.is_xlsb_package = xlsb::is_xlsb_package;
  codecs.read_xlsb = xlsb::read_xlsb;
  codecs.is_xls_container = xls::is_xls_container;
  codecs.read_xls = xls::read_xls;
  codecs.import_csv = import_csv;
  codecs.import_csv_limit = kMaxCsvImportBytes;
  codecs.read_encryption_info = xlsx::read_encryption_info;
  codecs.decrypt_ooxml_package = xlsx::decrypt_ooxml_package;
  codecs.write_json = write_json_workbook;
  codecs.write_json_to = write_json_workbook_to;
  codecs.write_xlsx = xlsx::write_xlsx;
  codecs.write_xlsx_to = xlsx::write_xlsx_to;
  codecs.count_worksheet_elements = count_worksheet_elements;
  codecs.write_delimited_text = write_delimited_text;
  codecs.export_html = export_html;
  return codecs;
}

}  // namespace

const FormatCodecs& builtin_format_codecs() {
  static const FormatCodecs codecs = make_builtin_codecs();
  return codecs;
}

void install_builtin_codecs() { set_format_codecs(builtin_format_codecs()); }

}  // namespace tabloom::io
