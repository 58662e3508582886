// Base64 as the file layer and the clipboard formats use it: the standard
// alphabet with padding; the decoder takes data URIs and refuses an
// oversized result before decoding.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tabloom::io {

std::string encode_base64(std::span<const unsigned char> bytes);
std::string encode_base64(std::string_view bytes);
// None for text outside the alphabet ("=" and ASCII whitespace are skipped
// anywhere) or a result over `max` bytes. "data:...," prefixes are removed.
std::optional<std::string> decode_base64_limited(std::string_view text, std::size_t max);
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace tabloom::io
