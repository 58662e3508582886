// Reading one worksheet part into a sheet: its rows streamed out of the XML
// parser, then the sheet-level elements and the related comment parts.
#pragma once

#include <string_view>

#include "io/xlsx/read_context.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

// Errors: the part missing (Invalid "missing part {name}") or unreadable,
// TooLarge from any part read for it, or an error of the drawing reader.
XlsxResult<model::Sheet> read_worksheet_part(WorkbookReadContext& context, std::string_view part_name,
                                             std::string_view sheet_name);

}  // namespace tabloom::io::xlsx
