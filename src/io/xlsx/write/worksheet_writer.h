// One sheet as the text of its worksheet part, with the sheet's
// relationships; its related parts (drawings, comments, tables, kept parts)
// are added to the package on the way.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "io/xlsx/package_writer.h"
#include "io/xlsx/read_context.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The per-save cache of the dynamic-array analysis of defined names
// (name in ASCII lower case -> whether it gives an array).
struct ArrayNameCache {
  std::unordered_map<std::string, bool> gives_array;
};

struct WorksheetText {
  std::string xml;
  Relationships relationships;
};

// A sheet index past the last sheet gives an empty text and adds nothing.
XlsxResult<WorksheetText> write_worksheet_part(const model::Workbook& workbook, std::size_t sheet_index,
                                               bool selected, PackageWriter& package, ArrayNameCache& array_cache);

}  // namespace tabloom::io::xlsx
