// Base64 codec and its JSON field helpers.
#include "model/b64.h"

#include <array>

#include "core/json.h"

namespace tabloom::model {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte: 0..63 for the alphabet, kSkip for "=" and the
// accepted whitespace, kBad for everything else.
constexpr std::uint8_t kSkip = 0xFE;
constexpr std::uint8_t kBad = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kBad;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  for (unsigned char c : {'=', '\t', '\n', '\f', '\r', ' '}) t[c] = kSkip;
  return t;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

core::Result<Bytes> base64_decode(std::string_view text, std::size_t max_bytes) {
  Bytes out;
  std::size_t expected = text.size() / 4 * 3;
  out.reserve(expected < max_bytes ? expected : max_bytes);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    std::uint8_t v = kDecode[static_cast<unsigned char>(ch)];
    if (v == kSkip) continue;
    if (v == kBad) return core::make_error("invalid base64");
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      if (out.size() >= max_bytes)
        return core::make_error("base64 data is larger than the " + std::to_string(max_bytes) +
                                " bytes allowed");
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

void serialize_base64(std::span<const std::uint8_t> bytes, core::json::Writer& w) {
  w.string(base64_encode(bytes));
}

core::Result<Bytes> deserialize_base64(core::json::Source& src, std::size_t max_bytes) {
  YXO_ASSIGN_OR_RETURN(core::json::Peek kind, src.peek());
  if (kind != core::json::Peek::String) return src.invalid_type("a string");
  YXO_ASSIGN_OR_RETURN(std::string text, src.read_string());
  core::Result<Bytes> bytes = base64_decode(text, max_bytes);
  if (!bytes.ok()) return src.error(bytes.error());
  return bytes;
}

void serialize_base64_opt(const std::optional<Bytes>& bytes, core::json::Writer& w) {
  if (!bytes) {
    w.null();
    return;
  }
  serialize_base64(*bytes, w);
}

core::Result<std::optional<Bytes>> deserialize_base64_opt(core::json::Source& src, std::size_t max_bytes) {
  YXO_ASSIGN_OR_RETURN(core::json::Peek kind, src.peek());
  if (kind == core::json::Peek::Null) {
    YXO_TRY(src.read_null());
    return std::optional<Bytes>();
  }
  YXO_ASSIGN_OR_RETURN(Bytes bytes, deserialize_base64(src, max_bytes));
  return std::optional<Bytes>(std::move(bytes));
}

}  // namespace tabloom::model
