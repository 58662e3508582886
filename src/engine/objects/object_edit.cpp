// Shared steps of the object commands: protection, lookup by kind and id,
// and the picture checks.
#include "engine/objects/object_edit.h"

#include <algorithm>
#include <span>

#include "engine/engine.h"
#include "io/image/image_decode.h"
#include "io/image/image_header.h"
#include "model/workbook.h"
#include "engine/objects/chart_build.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Prepares object commands and stops those that may not go ahead: it refuses a protected sheet,
// finds an object's anchor, overrides a single argument and checks picture bytes for a cell.
// validate_cell_picture runs from length through signature and header dimensions to a decode and
// returns the first failure it meets. Its refusals are built by picture_arg_error, so they all
// carry the insert.picture command name. The functions keep no state between calls.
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
  // This is the address of a member inside the vector, valid only until the list is reallocated or
  // the item moves.
  return it == list.end() ? nullptr : &it->anchor;
}

}  // namespace

model::Anchor* find_object_anchor(model::Sheet& sheet, std::string_view kind, std::uint32_t id) {
  // Each kind has its own list, so the kind must be right as well as the id: a shape's id looked
  // up as "image" does not find the shape.
  if (kind == "chart") return object_anchor_in(sheet.charts, id);
  if (kind == "image") return object_anchor_in(sheet.images, id);
  if (kind == "slicer") return object_anchor_in(sheet.slicers, id);
  if (kind == "shape") return object_anchor_in(sheet.shapes, id);
  return nullptr;
}

JsonValue args_with(const JsonValue& params, std::string_view key, JsonValue value) {
  // The caller's parameters are copied and left unchanged. Anything but an object starts from an
  // empty object.
  JsonValue out = params.is_object() ? params : JsonValue::object();
  if (JsonValue* existing = out.find(key)) {
    *existing = std::move(value);
  } else {
    out.set_ordered(std::string(key), std::move(value));
  }
  return out;
}

namespace {

CommandError picture_arg_error(std::string message) { return CommandError::invalid_params("insert.picture", std::move(message)); }

// Formats recognised by their signature that a cell still refuses.
bool other_picture_format_signature(std::string_view b) {
  const bool gif = b.starts_with("GIF87a") || b.starts_with("GIF89a");
  const bool bmp = b.size() >= 14 && b.starts_with("BM");
  // Checking for 12 bytes first keeps substr(8, 4) within range; it throws when the start lies
  // past the end.
  const bool webp = b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP";
  return gif || bmp || webp;
}

}  // namespace

CommandResult<std::string> validate_cell_picture(std::string_view bytes) {
  // A picture of exactly 16,777,216 bytes is still accepted. Testing the length first spares
  // larger input the later steps.
  if (bytes.size() > kMaxCellPictureBytes) return picture_arg_error("cell pictures must be at most 16 MiB");
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const std::optional<io::ImageKind> kind = io::image_kind_of(raw);
  if (!kind) {
    // A known but refused format gets a message naming the accepted ones; bytes of no known format
    // get the general one.
    if (other_picture_format_signature(bytes)) return picture_arg_error("cell pictures support PNG and JPEG");
    return picture_arg_error("choose a valid PNG or JPEG picture");
  }
  const std::optional<io::HeaderImageSize> size = io::image_size_from_header(bytes);
  if (!size) return picture_arg_error("invalid image dimensions");
  // The area limit bites before the side limit for large squares: 4000 by 4000 is exactly
  // 16,000,000 and passes, 4001 by 4001 does not. The cast widens the product to 64 bits so that
  // it cannot wrap.
  if (size->width == 0 || size->height == 0 || size->width > kMaxCellPictureSide ||
      size->height > kMaxCellPictureSide ||
      std::uint64_t{size->width} * size->height > kMaxCellPicturePixels) {
    return picture_arg_error("cell pictures are limited to 8192 pixels per side and 16 million pixels");
  }
  const io::ImageDecodeLimits limits{kMaxCellPictureSide, kMaxCellPictureSide, kMaxFloatingPictureBytes};
  // The decode comes last because it is the most work and needs the format found above.
  if (!io::decodes_within(*kind, raw, limits))
    return picture_arg_error("picture cannot be decoded within the 64 MiB limit");
  // The type comes from the detected format, not from anything the caller claims.
  return std::string(*kind == io::ImageKind::Png ? "image/png" : "image/jpeg");
}

std::pair<double, double> default_picture_size(std::string_view bytes) {
  const io::HeaderImageSize size = io::image_size_from_header(bytes).value_or(io::HeaderImageSize{320, 240});
  const double w = size.width;
  const double h = size.height;
  // The factor never exceeds 1, so small pictures keep their size, and both sides share it, so
  // proportions hold: 2560 by 1000 becomes 640 by 250.
  const double scale = std::min(640.0 / std::max(w, 1.0), 1.0);
  return {w * scale, h * scale};
}

}  // namespace tabloom::engine
