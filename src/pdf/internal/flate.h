// zlib-wrapped deflate of the streams the writer puts into a file.
#pragma once

#include <string>
#include <string_view>

namespace tabloom::pdf::internal {

// The bytes compressed for a /FlateDecode stream; empty for empty input.
std::string flate_compress(std::string_view bytes);

}  // namespace tabloom::pdf::internal
