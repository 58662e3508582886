// Standard Base64 (RFC 4648 alphabet, "=" padding): a strict encoder, a
// lenient decoder with a caller-given size limit, and the JSON field helpers
// used by every binary field of the JSON model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

using Bytes = std::vector<std::uint8_t>;

// No limit beyond the input itself: the decoded bytes are at most 3/4 of the
// text, which the caller already holds in memory.
inline constexpr std::size_t kBase64NoLimit = std::numeric_limits<std::size_t>::max();

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Decodes `text`, skipping "=" anywhere and the whitespace bytes tab, line
// feed, form feed, carriage return and space; trailing bits short of a byte
// are dropped. Fails with "invalid base64" on any other byte outside the
// alphabet, and with "base64 data is larger than the {max_bytes} bytes
// allowed" when the output would exceed `max_bytes`. No partial output.
core::Result<Bytes> base64_decode(std::string_view text, std::size_t max_bytes);

// Writes the Base64 text of the bytes as a JSON string.
void serialize_base64(std::span<const std::uint8_t> bytes, core::json::Writer& w);
// Reads a JSON string and decodes it: the reader's type error for another
// kind of value, "invalid base64" for text that does not decode.
core::Result<Bytes> deserialize_base64(core::json::Source& src, std::size_t max_bytes = kBase64NoLimit);
// null when absent, else as serialize_base64.
void serialize_base64_opt(const std::optional<Bytes>& bytes, core::json::Writer& w);
// null gives absent; a string as deserialize_base64.
core::Result<std::optional<Bytes>> deserialize_base64_opt(core::json::Source& src,
                                                          std::size_t max_bytes = kBase64NoLimit);

}  // namespace tabloom::model
