// Brush textures of ink strokes: a PNG or JPEG file of bounded size, named
// by the SHA-256 of its bytes; the rules every texture meets, the check of a
// stored record, the dimensions read from the image header and the JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "model/b64.h"

namespace tabloom::model {

inline constexpr std::size_t kMaxTextureNameBytes = 128;
inline constexpr std::size_t kMaxTextureBytes = 4 * 1024 * 1024;
inline constexpr std::uint32_t kMaxTextureSide = 4096;
inline constexpr std::uint64_t kMaxTexturePixels = 4'000'000;

struct InkTexture {
  std::string id;    // ink_texture_id of data: 64 lowercase hexadecimal digits
  std::string name;  // 1 to 128 bytes, as given (not trimmed)
  std::string mime;  // "image/png" or "image/jpeg"
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes data;  // the whole image file

  // Runs validate_ink_texture; on success the record with its content id.
  static core::Result<InkTexture> create(std::string name, std::string mime, std::uint32_t width,
                                         std::uint32_t height, Bytes data);
  // As create, with the width and height read from the image header; fails
  // with "texture image header is unreadable" when the header cannot be read.
  static core::Result<InkTexture> from_image(std::string name, std::string mime, Bytes data);

  // width × height × 4 bytes; the largest 64-bit value on overflow.
  std::uint64_t decoded_size() const;

  bool operator==(const InkTexture&) const = default;

  void write_json(core::json::Writer& w) const;
  // Taken as read: neither validated nor checked.
  static core::Result<InkTexture> read_json(core::json::Source& src);
};

// The message of the first rule broken (name, MIME type, data length, size),
// or none when all hold.
std::optional<std::string> validate_ink_texture(std::string_view name, std::string_view mime,
                                                std::uint32_t width, std::uint32_t height,
                                                std::size_t data_length);

// The rules, then the file signature for the MIME type, then the id; the
// first problem's message or none.
std::optional<std::string> check_texture_signature(const InkTexture& texture);

// Width and height as the PNG IHDR chunk or the JPEG start-of-frame segment
// gives them; none when the header cannot be read. Decodes no pixels.
struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};
std::optional<ImageSize> read_image_size(std::string_view mime, std::span<const std::uint8_t> data);

// Whether the stored width and height are those of the image header: "texture
// size does not match its image header" (or "texture image header is
// unreadable") when not. Decoders call it after check_texture_signature, so
// that a record cannot understate the bitmap it decodes to.
std::optional<std::string> check_texture_header(const InkTexture& texture);

// Lowercase hexadecimal SHA-256 of the bytes.
std::string ink_texture_id(std::span<const std::uint8_t> data);

}  // namespace tabloom::model
