// The registry of the readers' declared notes, with the notes every reader
// can leave (the long-text note) and the parts of the cell-picture reader's.
#include "io/reader_notes.h"

#include <array>

namespace tabloom::io {

namespace {

constexpr std::array<std::string_view, 1> kCommonNotes = {
    "some imported cell or text-box values exceed the file format's 32,767 UTF-16-unit limit and were kept whole; "
    "other spreadsheet programs may refuse or repair the saved file",
};

}  // namespace

std::span<const ReaderNotes> declared_reader_notes() {
  static const std::array<ReaderNotes, 6> kAll = {
      ReaderNotes{"every reader", kCommonNotes}, csv_reader_notes(), ods_reader_notes(), xls_reader_notes(),
      xlsb_reader_notes(), xlsx_reader_notes(),
  };
  return kAll;
}

bool matches_note_pattern(std::string_view text, std::string_view pattern) {
  std::size_t at = 0;
  bool open_end = false;
  while (!pattern.empty()) {
    const std::size_t hole = pattern.find("{}");
    const std::string_view part = pattern.substr(0, hole);
    if (!part.empty()) {
      // The last fixed part ends the text; the others come in order.
      const std::size_t found = hole == std::string_view::npos ? text.rfind(part) : text.find(part, at);
      if (found == std::string_view::npos || found < at) return false;
      at = found + part.size();
    }
    if (hole == std::string_view::npos) break;
    pattern.remove_prefix(hole + 2);
    open_end = pattern.empty();
  }
  return open_end || at == text.size();
}

bool is_declared_note(std::string_view text) {
  for (const ReaderNotes& reader : declared_reader_notes()) {
    for (std::string_view note : reader.notes) {
      if (matches_note_pattern(text, note)) return true;
    }
  }
  return false;
}

}  // namespace tabloom::io
