// The codec table of this build: each format library's entries in one
// place.
#include "io/builtin_codecs.h"

#include "io/csv/csv_import.h"
#include "io/json/json_workbook.h"
#include "io/xls/xls_reader.h"
#include "io/xlsx/crypto/decrypt.h"
#include "io/xlsx/crypto/encryption_info.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"

namespace tabloom::io {

namespace {

FormatCodecs make_builtin_codecs() {
  FormatCodecs codecs;
  codecs.read_json = read_json_workbook;
  codecs.read_xlsx = xlsx::read_xlsx;
  codecs.is_xls_container = xls::is_xls_container;
  codecs.read_xls = xls::read_xls;
  codecs.import_csv = import_csv;
  codecs.import_csv_limit = kMaxCsvImportBytes;
  codecs.read_encryption_info = xlsx::read_encryption_info;
  codecs.decrypt_ooxml_package = xlsx::decrypt_ooxml_package;
  codecs.write_json = write_json_workbook;
  codecs.write_xlsx = xlsx::write_xlsx;
  return codecs;
}

}  // namespace

const FormatCodecs& builtin_format_codecs() {
  static const FormatCodecs codecs = make_builtin_codecs();
  return codecs;
}

void install_builtin_codecs() { set_format_codecs(builtin_format_codecs()); }

}  // namespace tabloom::io
