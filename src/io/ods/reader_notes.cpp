// The OpenDocument reader's warnings that lose nothing.
#include "io/reader_notes.h"

#include <array>

#include "io/ods/content_reader.h"

namespace tabloom::io {

ReaderNotes ods_reader_notes() {
  static constexpr std::array<std::string_view, 2> kNotes = {
      // What every import leaves out; a file that holds one of those
      // features gets that feature's own warning, which is a loss.
      ods::kOdsDataOnlyNotice,
      "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.",
  };
  return {"ods", kNotes};
}

}  // namespace tabloom::io
