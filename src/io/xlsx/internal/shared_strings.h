// The shared-strings part: each item's text (its `t` and the `t` of its runs;
// phonetic runs and run formatting left out).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/xlsx/read_context.h"

namespace tabloom::io::xlsx {

// The most shared strings a workbook may hold, as for legacy workbooks: each
// costs memory even when empty, and a small part can list millions.
inline constexpr std::size_t kMaxSharedStrings = 4'000'000;

// Streams the `si` items of the part into the context's shared strings. A
// damaged part keeps the strings read before the damage, with a warning;
// a missing part warns; a package error, or more than `max_strings` items
// ("too many shared strings"), ends the read.
XlsxResult<void> read_shared_strings(WorkbookReadContext& context, std::string_view part_name,
                                     std::size_t max_strings = kMaxSharedStrings);

}  // namespace tabloom::io::xlsx
