// The delimited-text import's warnings that lose nothing.
#include "io/reader_notes.h"

#include <array>

namespace tabloom::io {

ReaderNotes csv_reader_notes() {
  static constexpr std::array<std::string_view, 1> kNotes = {
      "the file does not mark its encoding and is not UTF-8, so it was read as Windows-1252",
  };
  return {"csv", kNotes};
}

}  // namespace tabloom::io
