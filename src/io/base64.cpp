// Base64 over the model's codec, with the checks of outside text done
// before anything is allocated.
#include "io/base64.h"

#include <cstdint>
#include <limits>

#include "core/result.h"
#include "model/b64.h"

namespace tabloom::io {

namespace {

// Converts between bytes and Base64 text through the model's codec. decode_base64 is
// decode_base64_limited with the largest possible limit, so both decoders make the same checks.
// Bad characters, an oversized result and a codec failure all come back as an empty optional, with
// no way to tell them apart.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::string encode_base64(std::span<const unsigned char> bytes) {
  return model::base64_encode(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

std::string encode_base64(std::string_view bytes) {
  return encode_base64(
      std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> decode_base64_limited(std::string_view text, std::size_t max) {
  const std::size_t comma = text.find(',');
  // Text with a comma but no "data:" start is left whole, and the comma then fails the alphabet
  // check.
  if (comma != std::string_view::npos && text.substr(0, comma).starts_with("data:")) text = text.substr(comma + 1);
  // Validate and measure first, so nothing is allocated for bad or oversized input.
  std::size_t count = 0;
  for (char c : text) {
    if (c == '=' || is_ascii_space(c)) continue;
    if (kAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    ++count;
  }
  // Keeps count * 6 below from overflowing.
  if (count > std::numeric_limits<std::size_t>::max() / 6) return std::nullopt;
  // Each character holds 6 bits and padding is not counted: "TQ==" has 2, so 12 / 8 gives 1 byte.
  const std::size_t estimate = count * 6 / 8;
  if (estimate > max) return std::nullopt;
  core::Result<model::Bytes> decoded = model::base64_decode(text, estimate);
  if (!decoded.ok()) return std::nullopt;
  return std::string(decoded->begin(), decoded->end());
}

std::optional<std::string> decode_base64(std::string_view text) {
  return decode_base64_limited(text, std::numeric_limits<std::size_t>::max());
}

}  // namespace tabloom::io
