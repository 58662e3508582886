// The .xlsb reader's warnings that lose nothing.
#include "io/reader_notes.h"

#include <array>

#include "io/xlsb/xlsb_reader.h"

namespace tabloom::io {

ReaderNotes xlsb_reader_notes() {
  static constexpr std::array<std::string_view, 2> kNotes = {
      // What every import leaves out; a file that holds one of those
      // features gets that feature's own warning, which is a loss.
      xlsb::kXlsbDataOnlyNotice,
      "The XLSB shared-string table counted fewer uses than it has strings; its strings were read anyway.",
  };
  return {"xlsb", kNotes};
}

}  // namespace tabloom::io
