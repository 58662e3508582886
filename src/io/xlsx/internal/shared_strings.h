// The shared-strings part: each item's text (its `t` and the `t` of its runs;
// phonetic runs and run formatting left out).
#pragma once

#include <string>
#include <string_view>

#include "io/xlsx/read_context.h"

namespace tabloom::io::xlsx {

// Streams the `si` items of the part into the context's shared strings. A
// damaged part keeps the strings read before the damage, with a warning;
// a missing part warns; a package error ends the read.
XlsxResult<void> read_shared_strings(WorkbookReadContext& context, std::string_view part_name);

}  // namespace tabloom::io::xlsx
