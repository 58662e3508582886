// Shared steps of the object commands: protection, lookup by kind and id,
// and the picture checks.
#include "engine/objects/internal/object_edit.h"

#include <algorithm>
#include <span>

#include "engine/document.h"
#include "engine/engine.h"
#include "io/image/image_decode.h"
#include "io/image/image_header.h"
#include "model/workbook.h"
#include "engine/objects/internal/chart_build.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Provides the steps object commands share around a change: refusing a protected sheet, finding an
// anchor, overriding one argument and judging picture bytes. A sheet id that finds no sheet passes
// the protection check, so the caller has to deal with the missing sheet itself.
// check_picture_bytes is a chain of gates that stops at the first failure, with limits and
// messages taken from a PictureRules value; validate_cell_picture runs it with one fixed set. The
// length, signature and header checks come before the decode, which is the costly one.
CommandStatus check_objects_unprotected(const Engine& engine, std::uint64_t sheet) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* s = doc->workbook->sheet(sheet);
  if (s != nullptr && s->is_protected()) return CommandError::failed(kObjectProtected);
  return CommandOk{};
}

namespace {

template <typename T>
model::Anchor* object_anchor_in(std::vector<T>& list, std::uint32_t id) {
  const auto it = std::find_if(list.begin(), list.end(), [id](const T& item) { return item.id == id; });
  // The pointer leads into the vector's own storage, so it must not be kept across a change that
  // adds or removes items in that list.
  return it == list.end() ? nullptr : &it->anchor;
}

}  // namespace

model::Anchor* find_object_anchor(model::Sheet& sheet, std::string_view kind, std::uint32_t id) {
  if (kind == "chart") return object_anchor_in(sheet.charts, id);
  if (kind == "image") return object_anchor_in(sheet.images, id);
  if (kind == "slicer") return object_anchor_in(sheet.slicers, id);
  if (kind == "shape") return object_anchor_in(sheet.shapes, id);
  return nullptr;
}

JsonValue args_with(const JsonValue& params, std::string_view key, JsonValue value) {
  // Parameters that are not an object are replaced by an empty one, so the result can always hold
  // the key. A value already under the key is overwritten.
  JsonValue out = params.is_object() ? params : JsonValue::object();
  if (JsonValue* existing = out.find(key)) {
    *existing = std::move(value);
  } else {
    out.set_ordered(std::string(key), std::move(value));
  }
  return out;
}

namespace {

// Formats recognised by their signature that a cell still refuses.
bool other_picture_format_signature(std::string_view b) {
  const bool gif = b.starts_with("GIF87a") || b.starts_with("GIF89a");
  const bool bmp = b.size() >= 14 && b.starts_with("BM");
  // The length is tested first because substr(8, 4) throws when fewer than 8 bytes are there.
  const bool webp = b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP";
  return gif || bmp || webp;
}

}  // namespace

CommandResult<std::string> check_picture_bytes(std::string_view bytes, const PictureRules& rules,
                                               std::optional<std::string_view> declared_mime) {
  auto fail = [&](std::string_view message) { return CommandError::invalid_params(rules.command, std::string(message)); };
  // Exactly max_bytes still passes. Empty bytes stop here only if the rules ask for it; otherwise
  // they go on to the format check.
  if ((rules.empty_too_large && bytes.empty()) || bytes.size() > rules.max_bytes) return fail(rules.too_large);
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const std::optional<io::ImageKind> kind = io::image_kind_of(raw);
  // The extra signature test only picks the message; a GIF, BMP or WebP picture is refused either
  // way.
  if (!kind) return fail(other_picture_format_signature(bytes) ? rules.unsupported : rules.unrecognised);
  const std::string mime = *kind == io::ImageKind::Png ? "image/png" : "image/jpeg";
  if (declared_mime) {
    // Lengths are compared first because std::equal reads as many characters from the declared
    // type as the detected one has. "IMAGE/PNG" matches image/png, while "image/jpg" does not
    // match image/jpeg.
    const bool same = declared_mime->size() == mime.size() &&
                      std::equal(mime.begin(), mime.end(), declared_mime->begin(), [](char a, char b) {
                        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                      });
    if (!same) return fail(rules.mime_mismatch);
  }
  const std::optional<io::HeaderImageSize> size = io::image_size_from_header(bytes);
  if (!size) return fail("invalid image dimensions");
  // Sides and area are separate limits: under the cell rules 8192 by 8192 passes per side but has
  // 67,108,864 pixels, over 16 million. The product is taken in 64 bits because 65,536 by 65,536
  // would wrap to 0 in 32.
  if (size->width == 0 || size->height == 0 || size->width > rules.max_side || size->height > rules.max_side ||
      std::uint64_t{size->width} * size->height > rules.max_pixels) {
    return fail(rules.too_many_pixels);
  }
  const io::ImageDecodeLimits limits{rules.max_side, rules.max_side, rules.decode_bytes};
  // A header can be well formed while the data after it is damaged, so only a decode settles
  // whether the picture is usable.
  if (!io::decodes_within(*kind, raw, limits)) return fail(rules.undecodable);
  return mime;
}

CommandResult<std::string> validate_cell_picture(std::string_view bytes) {
  static constexpr PictureRules kCellPicture{
      .command = "insert.picture",
      .max_bytes = kMaxCellPictureBytes,
      .max_side = kMaxCellPictureSide,
      .max_pixels = kMaxCellPicturePixels,
      .decode_bytes = kMaxFloatingPictureBytes,
      .too_large = "cell pictures must be at most 16 MiB",
      .unrecognised = "choose a valid PNG or JPEG picture",
      .unsupported = "cell pictures support PNG and JPEG",
      .mime_mismatch = "",
      .too_many_pixels = "cell pictures are limited to 8192 pixels per side and 16 million pixels",
      .undecodable = "picture cannot be decoded within the 64 MiB limit"};
  // No declared type is passed, so the type comparison is skipped and the result rests on the
  // detected format alone.
  return check_picture_bytes(bytes, kCellPicture);
}

std::pair<double, double> default_picture_size(std::string_view bytes) {
  const io::HeaderImageSize size = io::image_size_from_header(bytes).value_or(io::HeaderImageSize{320, 240});
  const double w = size.width;
  const double h = size.height;
  // The inner max avoids dividing by zero and the outer min prevents enlarging. 1280 by 960
  // becomes 640 by 480, while 600 by 3000 stays as it is, since height is not limited.
  const double scale = std::min(640.0 / std::max(w, 1.0), 1.0);
  return {w * scale, h * scale};
}

}  // namespace tabloom::engine
