// Placeholder for the worksheet reader while it is being written.
#include "io/xlsx/sheet_reader.h"

namespace tabloom::io::xlsx {

XlsxResult<model::Sheet> read_worksheet_part(WorkbookReadContext&, std::string_view, std::string_view sheet_name) {
  return model::Sheet::new_named(std::string(sheet_name));
}

}  // namespace tabloom::io::xlsx
