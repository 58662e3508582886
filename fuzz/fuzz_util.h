// Helpers shared by the fuzz targets: strict UTF-8 validation, readable
// forms of bytes and values for failure messages, splitting an input into
// parts, and the checks every value handed back to a cell must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tabloom::fuzz {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view text);

// The bytes in double quotes with controls, quotes, backslashes and bytes
// over 0x7E escaped; long texts are cut with "...".
std::string quote_bytes(std::string_view bytes, std::size_t limit = 400);
// 1, "a", TRUE, #N/A, {1,2;3,4}, <empty>.
std::string show(const core::Value& value);

// The input cut at every `separator`, into at most `max_parts` parts (the
// last part keeps any further separators).
std::vector<std::string_view> split_parts(std::string_view input, char separator, std::size_t max_parts);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// What a worksheet result may be: numbers finite, texts well-formed UTF-8
// within the cell limit of 32,767 UTF-16 units, arrays well formed with
// scalar elements. Empty when it is, else what is wrong.
std::string cell_value_problem(const core::Value& value);

}  // namespace tabloom::fuzz
