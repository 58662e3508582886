// The .xls reader's warnings that lose nothing. Its summary names the features
// it never reads; a file that holds one of them gets that feature's own
// warning, which is a loss.
#include "io/reader_notes.h"

#include <array>

#include "io/xls/xls_reader.h"

namespace tabloom::io {

ReaderNotes xls_reader_notes() {
  static constexpr std::array<std::string_view, 6> kNotes = {
      xls::kXlsSummary,
      "Some .xls cell formats referenced a missing or non-style parent XF; their direct formatting was kept.",
      "Some font names are longer than 31 characters; they were kept whole.",
      "Some number formats were shorter than their declared length; the characters present were kept.",
      "The defined name {} reads as a cell reference on today's larger sheets, so it was renamed {} in the name "
      "list and in every formula that uses it.",
      "Some sheets were renamed because their names were repeated, too long or held characters that sheet names "
      "can't contain.",
  };
  static constexpr std::array<std::string_view, 4> kParts = {
      // What a formula uses that keeps it as its saved result ("Some formulas use {}; ...").
      "syntax YXO Sheets can't parse yet",
      "formula text beyond the 256 MB text budget",
      "shared formula expansion exceeded the 256 MB text budget",
      "a shared formula that is missing from the file",
  };
  return {"xls", kNotes, kParts};
}

}  // namespace tabloom::io
