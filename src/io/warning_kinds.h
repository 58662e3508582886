// What a reader's warning says about the workbook it read: a note, or a
// loss of content that the file holds and the workbook does not (skipped,
// dropped, or kept only as a value). One classification for everything that
// acts on losses: saves over the source file, the import check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::io {

enum class ImportWarningKind : std::uint8_t {
  Note,       // nothing of the file is missing from the workbook
  Skipped,    // content of the file was skipped, dropped or left out
  ValueOnly,  // content was kept only as its value (a formula as its result)
};

// The kind of one warning text: a note the readers declare as one
// (io/reader_notes.h), else what the words readers use for each kind say
// ("... was skipped", "... were dropped", "kept the cached value").
ImportWarningKind classify_import_warning(std::string_view text);
inline bool is_content_loss(ImportWarningKind kind) { return kind != ImportWarningKind::Note; }

// The warnings that are losses, in order.
std::vector<std::string> content_loss_warnings(const std::vector<std::string>& warnings);

}  // namespace tabloom::io
