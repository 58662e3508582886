// Shared steps of the object commands: the protection refusal, finding a
// floating object's anchor by kind and id, and the checks of picture bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"
#include "model/drawing.h"

namespace tabloom::model {
struct Sheet;
}

namespace tabloom::engine {

class Engine;

// Objects on a protected sheet are locked as its cells are: refused with the
// sheet-protection sentence.
CommandStatus check_objects_unprotected(const Engine& engine, std::uint64_t sheet);
// The anchor of the first chart, image, slicer or shape ("chart", "image",
// "slicer", "shape") with the id; none for another kind or no such object.
model::Anchor* find_object_anchor(model::Sheet& sheet, std::string_view kind, std::uint32_t id);
// A copy of the parameters with `key` set to `value`.
core::json::JsonValue args_with(const core::json::JsonValue& params, std::string_view key,
                                core::json::JsonValue value);

inline constexpr std::size_t kMaxFloatingPictureBytes = 67'108'864;
inline constexpr std::size_t kMaxCellPictureBytes = 16'777'216;
inline constexpr std::uint32_t kMaxCellPictureSide = 8'192;
inline constexpr std::uint64_t kMaxCellPicturePixels = 16'000'000;

// The limits and messages of a check of PNG or JPEG bytes.
struct PictureRules {
  std::string_view command;
  std::uint64_t max_bytes = 0;
  std::uint32_t max_side = 0;
  std::uint64_t max_pixels = 0;
  std::uint64_t decode_bytes = 0;
  bool empty_too_large = false;     // empty bytes fail as too large, not as unrecognised
  std::string_view too_large;       // over max_bytes
  std::string_view unrecognised;    // no known format
  std::string_view unsupported;     // GIF, BMP or WebP
  std::string_view mime_mismatch;   // the declared type is not the detected one
  std::string_view too_many_pixels;
  std::string_view undecodable;
};
// "image/png" or "image/jpeg" for bytes that pass, in this order: size,
// format, the declared type (when given, ASCII case ignored), header
// dimensions ("invalid image dimensions"), pixel counts, a whole decode
// under the limits; else the rule's message under the command.
CommandResult<std::string> check_picture_bytes(std::string_view bytes, const PictureRules& rules,
                                               std::optional<std::string_view> declared_mime = std::nullopt);
// The MIME type of picture bytes a cell may show (PNG or JPEG).
CommandResult<std::string> validate_cell_picture(std::string_view bytes);
// The display size of a floating picture: the header's pixel size (320 × 240
// without one) scaled down to at most 640 wide.
std::pair<double, double> default_picture_size(std::string_view bytes);

}  // namespace tabloom::engine
