// The built-in number formats of spreadsheet files: the codes that files
// refer to by numFmtId alone, looked up in both directions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabloom::io::xlsx {

// The code of a built-in id (0 to 22 and 37 to 49); none for any other id.
std::optional<std::string_view> builtin_num_fmt_code(std::uint32_t id);
// The id of the first built-in entry whose code equals `code` byte for byte.
// The four dollar formats (ids 5 to 8) are never matched: other programs
// show those ids in their own currency, so such a code needs an id of its own.
std::optional<std::uint32_t> builtin_num_fmt_id(std::string_view code);

}  // namespace tabloom::io::xlsx
