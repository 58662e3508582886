// The warnings each file reader declares as notes: sentences that tell
// something about the read while nothing of the file is missing from the
// workbook. Every other warning a reader leaves says by its words what was
// skipped, dropped or kept only as a value, and the import check and the
// save over the source file count it as a loss; a test reads the readers'
// sources for every sentence they can leave and holds each to one of the
// two. A reader also declares the parts it puts into other warnings (a
// sheet's name in front, a count's word after), which say nothing alone.
#pragma once

#include <span>
#include <string_view>

namespace tabloom::io {

// Texts in which "{}" stands for what the reader fills in (a name, a count).
struct ReaderNotes {
  std::string_view reader;
  std::span<const std::string_view> notes;
  std::span<const std::string_view> parts = {};
};

// Every reader's declarations.
std::span<const ReaderNotes> declared_reader_notes();
// The text is a declared note.
bool is_declared_note(std::string_view text);
// The text holds the pattern's fixed parts in order ("{}" matching any
// text), and ends as the pattern does; a reader may put a sheet's or a
// part's name in front.
bool matches_note_pattern(std::string_view text, std::string_view pattern);

// Each reader's own declarations (in its folder).
ReaderNotes csv_reader_notes();
ReaderNotes ods_reader_notes();
ReaderNotes xls_reader_notes();
ReaderNotes xlsb_reader_notes();
ReaderNotes xlsx_reader_notes();

}  // namespace tabloom::io
