// One sheet as the text of its worksheet part, with the sheet's
// relationships; its related parts (comments, tables, kept parts) are added
// to the package on the way.
#pragma once

#include <cstddef>
#include <string>

#include "io/xlsx/package_writer.h"
#include "io/xlsx/read_context.h"
#include "io/xlsx/write/array_formula.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The text streams into the package's deflater row by row when the package
// compresses parts as they are added, so a large sheet is never held whole.
struct WorksheetText {
  PartStream xml;
  Relationships relationships;
};

// A sheet index past the last sheet gives an empty text and adds nothing.
XlsxResult<WorksheetText> write_worksheet_part(const model::Workbook& workbook, std::size_t sheet_index,
                                               bool selected, PackageWriter& package,
                                               ArrayNameCache& array_cache);

}  // namespace tabloom::io::xlsx
