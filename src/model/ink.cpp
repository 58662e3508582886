// Ink textures: validation, signature and header checks, ids and JSON.
#include "model/ink.h"

#include <limits>

#include "core/json.h"
#include "core/unicode.h"
#include "model/digest.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

constexpr char kNameRule[] = "texture name must be 1\u2013128 bytes without control characters";
constexpr char kMimeRule[] = "textures must be PNG or JPEG images";
constexpr char kDataRule[] = "texture data must be non-empty and at most 4 MiB";
constexpr char kSizeRule[] = "textures are limited to 4096 pixels per side and 4 million pixels";
constexpr char kSignature[] = "texture signature does not match PNG/JPEG MIME type";
constexpr char kIdMismatch[] = "texture id does not match its content";
constexpr char kHeaderUnreadable[] = "texture image header is unreadable";
constexpr char kHeaderMismatch[] = "texture size does not match its image header";

// The eight bytes that open every PNG; png_size relies on this length for its fixed offsets.
constexpr std::uint8_t kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// The start-of-image marker FF D8, then the FF that begins the next marker.
constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};

bool starts_with(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
  if (data.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (data[i] != prefix[i]) return false;
  return true;
}

// Counts the length limit in bytes, not characters. An empty or all-blank name fails because
// nothing is left after trimming. decode_utf8 advances pos itself, and the loop refuses control
// characters U+0000 to U+001F and U+007F to U+009F.
bool name_ok(std::string_view name) {
  if (name.size() > kMaxTextureNameBytes) return false;
  if (core::trim_white_space(name).empty()) return false;
  std::size_t pos = 0;
  while (pos < name.size()) {
    char32_t cp = core::decode_utf8(name, pos);
    if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return false;
  }
  return true;
}

// Big-endian read without a bounds check: the caller must ensure that at + 3 is inside the data.
// Bytes 00 00 01 00 give 256.
std::uint32_t be32(std::span<const std::uint8_t> d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
         d[at + 3];
}

std::uint32_t be16(std::span<const std::uint8_t> d, std::size_t at) {
  return (std::uint32_t{d[at]} << 8) | d[at + 1];
}

// The IHDR chunk must follow the signature directly.
std::optional<ImageSize> png_size(std::span<const std::uint8_t> d) {
  // 24 bytes cover the signature (8), chunk length (4), chunk type (4), width (4) and height (4),
  // so the reads below stay in bounds.
  if (d.size() < 24 || !starts_with(d, kPngSignature)) return std::nullopt;
  if (be32(d, 8) != 13 || d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return std::nullopt;
  // A zero side is returned as it stands; validate_ink_texture refuses it when create runs.
  return ImageSize{be32(d, 16), be32(d, 20)};
}

// C4, C8 and CC lie within the frame range but mark Huffman tables, a reserved extension and
// arithmetic coding conditions, so their segments hold no image size.
bool is_start_of_frame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first start-of-frame; each step moves
// forward, so the walk ends within the data.
std::optional<ImageSize> jpeg_size(std::span<const std::uint8_t> d) {
  if (!starts_with(d, kJpegSignature)) return std::nullopt;
  // Starts after FF D8, on the signature's third byte, which is the FF of the first marker.
  std::size_t pos = 2;
  for (;;) {
    if (pos >= d.size() || d[pos] != 0xFF) return std::nullopt;
    while (pos < d.size() && d[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= d.size()) return std::nullopt;
    std::uint8_t marker = d[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    // A second image start, the image end, scan data or a stuffed zero before any frame header
    // means no size can be found.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return std::nullopt;
    if (pos + 2 > d.size()) return std::nullopt;
    // The length counts its own two bytes but not the marker, so adding it to pos lands on the
    // next marker.
    std::uint32_t length = be16(d, pos);
    if (length < 2 || pos + length > d.size()) return std::nullopt;
    if (is_start_of_frame(marker)) {
      // Seven bytes hold the length (2), sample precision (1), height (2) and width (2). Height
      // comes first, hence offsets 3 and 5.
      if (length < 7) return std::nullopt;
      std::uint32_t height = be16(d, pos + 3);
      std::uint32_t width = be16(d, pos + 5);
      if (height == 0 || width == 0) return std::nullopt;  // height given later (DNL): not supported
      return ImageSize{width, height};
    }
    pos += length;
  }
}

}  // namespace

// Returns the message of the first broken rule, or nothing when all hold. The product is taken in
// 64 bits, so no pair of 32-bit sides can wrap below the pixel limit.
std::optional<std::string> validate_ink_texture(std::string_view name, std::string_view mime,
                                                std::uint32_t width, std::uint32_t height,
                                                std::size_t data_length) {
  if (!name_ok(name)) return kNameRule;
  if (mime != "image/png" && mime != "image/jpeg") return kMimeRule;
  if (data_length < 1 || data_length > kMaxTextureBytes) return kDataRule;
  if (width < 1 || width > kMaxTextureSide || height < 1 || height > kMaxTextureSide ||
      std::uint64_t{width} * height > kMaxTexturePixels)
    return kSizeRule;
  return std::nullopt;
}

std::optional<std::string> check_texture_signature(const InkTexture& t) {
  if (auto msg = validate_ink_texture(t.name, t.mime, t.width, t.height, t.data.size())) return msg;
  // Validation has left only two MIME types, so anything other than PNG is JPEG here.
  bool signature_ok =
      t.mime == "image/png" ? starts_with(t.data, kPngSignature) : starts_with(t.data, kJpegSignature);
  if (!signature_ok) return kSignature;
  if (ink_texture_id(t.data) != t.id) return kIdMismatch;
  return std::nullopt;
}

std::optional<ImageSize> read_image_size(std::string_view mime, std::span<const std::uint8_t> data) {
  if (mime == "image/png") return png_size(data);
  if (mime == "image/jpeg") return jpeg_size(data);
  return std::nullopt;
}

// Compares the stated size with the one in the data; the name, limits and id are left to
// check_texture_signature.
std::optional<std::string> check_texture_header(const InkTexture& t) {
  std::optional<ImageSize> size = read_image_size(t.mime, t.data);
  if (!size) return kHeaderUnreadable;
  if (size->width != t.width || size->height != t.height) return kHeaderMismatch;
  return std::nullopt;
}

std::string ink_texture_id(std::span<const std::uint8_t> data) { return sha256_hex(data); }

core::Result<InkTexture> InkTexture::create(std::string name, std::string mime, std::uint32_t width,
                                            std::uint32_t height, Bytes data) {
  if (auto msg = validate_ink_texture(name, mime, width, height, data.size())) return core::make_error(*msg);
  InkTexture t;
  // The id must be computed before data is moved from below. It depends on the bytes alone, so
  // equal images under different names share an id.
  t.id = ink_texture_id(data);
  t.name = std::move(name);
  t.mime = std::move(mime);
  t.width = width;
  t.height = height;
  t.data = std::move(data);
  return t;
}

// The first check passes 1 by 1 as a size that breaks no rule; create then repeats the check with
// the size read from the header.
core::Result<InkTexture> InkTexture::from_image(std::string name, std::string mime, Bytes data) {
  // The rules that need no header come first, so that a bad name or MIME
  // type reports its own message.
  if (auto msg = validate_ink_texture(name, mime, 1, 1, data.size())) return core::make_error(*msg);
  std::optional<ImageSize> size = read_image_size(mime, data);
  if (!size) return core::make_error(kHeaderUnreadable);
  return create(std::move(name), std::move(mime), size->width, size->height, std::move(data));
}

// Four bytes per pixel, so 100 by 50 gives 20000. The pixel product always fits 64 bits, but times
// four it may not, and then the largest value is returned instead of a small wrapped one.
std::uint64_t InkTexture::decoded_size() const {
  std::uint64_t pixels = std::uint64_t{width} * height;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(pixels, std::uint64_t{4}, &bytes))
    return std::numeric_limits<std::uint64_t>::max();
  return bytes;
}

namespace {

namespace rc = record_codec;
using IT = InkTexture;
constexpr auto kInkSchema = rc::schema<IT>(
    "struct InkTexture", rc::field<&IT::id, rc::Str>("id"), rc::field<&IT::name, rc::Str>("name"),
    rc::field<&IT::mime, rc::Str>("mime"), rc::field<&IT::width, rc::U32>("width"),
    rc::field<&IT::height, rc::U32>("height"), rc::field<&IT::data, rc::Base64>("data"));

}  // namespace

void InkTexture::write_json(core::json::Writer& w) const { kInkSchema.write(w, *this); }

// The id is taken from the JSON, not computed; check_texture_signature is what compares it with
// the data.
core::Result<InkTexture> InkTexture::read_json(core::json::Source& src) { return kInkSchema.read(src); }

}  // namespace tabloom::model
