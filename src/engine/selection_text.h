// The plain-text clipboard flavour of a range: tab-separated display texts,
// one line per visible row, fields holding a tab or a line break quoted.
#pragma once

#include <cstdint>
#include <string>

#include "core/addr.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// Most bytes of copied text, and most cells a copy may estimate.
inline constexpr std::uint64_t kMaxCopyTextBytes = 268'435'456;

// The text of the range: hidden rows skipped (hidden columns kept), TAB
// between cells, LF after every row. An unknown sheet gives the empty text.
// Fails, before the text passes the limit, with the copy-size message.
CommandResult<std::string> selection_to_text(const model::Workbook& workbook, std::uint64_t sheet,
                                             const core::RangeRef& range);

// One cell text as a field of the plain-text flavour: quoted (with doubled
// double quotes) when it holds TAB, LF or CR or starts with a double quote,
// else unchanged.
void append_clipboard_field(std::string& out, std::string_view text);

}  // namespace tabloom::engine
