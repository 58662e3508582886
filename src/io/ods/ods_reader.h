// The OpenDocument spreadsheet (.ods) import, data only: the package test,
// the manifest check and the entry that reads a package into a workbook.
#pragma once

#include <string_view>

#include "core/result.h"
#include "io/codecs.h"
#include "io/import_warnings.h"
#include "model/workbook.h"
#include "package/opc/package.h"
#include "package/xlsx_error.h"

namespace tabloom::io::ods {

struct OdsReadOutcome {
  model::Workbook workbook;
  ImportWarnings warnings;
};

inline constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr std::string_view kEncryptedOds = "encrypted ODS files are not supported";

// True when the archive's "mimetype" entry is exactly the spreadsheet media type.
bool is_ods_package(std::string_view bytes);
// Refuses a manifest that describes encrypted content or is malformed.
package::XlsxResult<void> check_ods_manifest(std::string_view manifest);
// `limits` are the package reader's (tests lower them).
package::XlsxResult<OdsReadOutcome> read_ods_package(std::string_view bytes, const package::PackageLimits& limits = {});
// The codec table's entry: read_ods_package, then the long-text check; an
// encrypted package is named as password-protected.
core::Result<ImportedWorkbook> read_ods(std::string_view bytes);

}  // namespace tabloom::io::ods
