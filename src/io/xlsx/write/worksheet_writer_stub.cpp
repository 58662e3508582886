// Placeholder for the worksheet writer while it is being written: an empty
// worksheet for every sheet.
#include "io/xlsx/write/worksheet_writer.h"

namespace tabloom::io::xlsx {

XlsxResult<WorksheetText> write_worksheet_part(const model::Workbook& workbook, std::size_t sheet_index, bool,
                                               PackageWriter&, ArrayNameCache&) {
  WorksheetText text;
  if (sheet_index >= workbook.sheet_count()) return text;
  text.xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/></worksheet>";
  return text;
}

}  // namespace tabloom::io::xlsx
