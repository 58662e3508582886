// The OOXML reader's warnings that lose nothing: what is kept unread for
// saving, and what is only worth knowing.
#include "io/reader_notes.h"

#include <array>

namespace tabloom::io {

ReaderNotes xlsx_reader_notes() {
  static constexpr std::array<std::string_view, 11> kNotes = {
      "unsupported worksheet extension metadata ({}) was detected; records may be retained as opaque XML, but "
      "feature behavior may not survive saving",
      "embedded objects and form controls are not shown; they are kept for saving",
      "links to external workbooks were kept; they are not followed or refreshed",
      "macros (VBA project) were kept but not executed",
      "native ink part was missing, undeclared, or unsupported; its picture fallback was used",
      "a PivotTable's source is in another workbook; its source reference may not resolve",
      "PivotTable \"{}\" has an invalid YXO report map; refresh the PivotTable to rebuild it",
      "PivotTable \"{}\" uses fields YXO Sheets cannot represent; its cells are kept as plain values and its "
      "definition is saved as it was read",
      "worksheet array-range cache filtering reached its scan limit; some cached spill values may be retained",
      "the workbook has no worksheets; added an empty sheet",
      "no styles part",
  };
  static constexpr std::array<std::string_view, 10> kParts = {
      // Put in front of a sheet's, a table's or a part's own warning.
      "sheet \"{}\": ",
      "table \"{}\" on sheet \"{}\": ",
      "drawing relationships for {}",
      "worksheet relationships for \"{}\"",
      // The words of a count, after it.
      " row",
      " rows",
      " string",
      " strings",
      " control character",
      " control characters{} that XML does not allow from ",
  };
  return {"xlsx", kNotes, kParts};
}

}  // namespace tabloom::io
