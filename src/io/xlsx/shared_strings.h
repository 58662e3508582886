// The shared-strings part and the text of a string item (`si`, or a cell's
// inline `is`).
#pragma once

#include <string>
#include <string_view>

#include "io/xlsx/read_context.h"

namespace tabloom::io::xlsx {

// The `t` text and the `t` texts of the `r` runs in document order, escapes
// decoded; phonetic runs and run formatting left out.
std::string shared_string_item_text(const XmlElement& item);

// Streams the `si` items of the part into the context's shared strings. A
// damaged part keeps the strings read before the damage, with a warning;
// a missing part warns; a package error ends the read.
XlsxResult<void> read_shared_strings(WorkbookReadContext& context, std::string_view part_name);

}  // namespace tabloom::io::xlsx
