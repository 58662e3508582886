// Ink strokes stamped with a brush texture: the stamps laid along a stroke
// as one textured mesh, and the checked, decoded pixels of a workbook's
// brush texture. The pixels live in the window's one picture store (keyed
// by the texture's verified content hash, so two workbooks share a texture
// only when its bytes are the same); a texture's check is worked out once
// per record of a workbook snapshot, not each frame. Toolkit-free: anything
// that paints through the view painter (the grid, the pen editor's tiles)
// can stamp a stroke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "view/painter.h"

namespace tabloom::model {
struct InkTexture;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui::objects {

class PictureCache;

inline constexpr std::size_t kMaxStampQuads = 10'000;
inline constexpr float kMaxStampSide = 512.0f;

// Where stamping stopped on a stroke that reached the quad limit: the point
// on segment `next` − 1 and the index of the next point, from which the
// caller paints the rest plainly.
struct StampStop {
  view::PointF at;
  std::size_t next = 0;
};

// The stamp's extent on the screen for a stroke width, a texture scale and
// the texture's pixel size: the stamp is 4 × width (× scale) on its short
// side, shaped like the texture, at most 512 points on its long side.
view::PointF stamp_extent(float width, float scale, std::uint32_t texture_width, std::uint32_t texture_height);

// Stamps the texture along the points, one stamp every stamp length, each
// turned along its segment and tinted with `colour` (the texture's pixels
// are multiplied by it). Nothing with fewer than two points or an empty
// texture size.
std::optional<StampStop> stamp_textured_stroke(view::Painter& painter, std::span<const view::PointF> points,
                                               const view::ImageView& texture, float scale,
                                               std::uint32_t texture_width, std::uint32_t texture_height, float width,
                                               view::Rgba colour);

// Why a record's texture was not usable, by the last look-up (for tests and logs).
enum class BrushProblem : std::uint8_t { None, Signature, Format, Size, Decode };

// The brush textures of workbooks, checked and decoded through the picture store.
class BrushTextures {
 public:
  explicit BrushTextures(PictureCache& pictures) : pictures_(pictures) {}

  // The decoded pixels of one of `workbook`'s textures: the record passes
  // its signature and content check, its bytes are the PNG or JPEG its MIME
  // type says, the picture is the record's size and at most 4,000,000
  // pixels, and it decodes within 4096 pixels a side and 16 MiB. None
  // otherwise (the stroke is then painted without it).
  std::optional<view::ImageView> get(const std::shared_ptr<const model::Workbook>& workbook,
                                     const model::InkTexture& texture, BrushProblem* problem = nullptr);

  // Records whose content hash was worked out (once per record of a snapshot).
  std::uint64_t checks() const { return checks_; }

 private:
  struct Checked {
    std::weak_ptr<const model::Workbook> owner;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    BrushProblem problem = BrushProblem::None;
  };
  PictureCache& pictures_;
  std::unordered_map<const model::InkTexture*, Checked> checked_;
  std::uint64_t checks_ = 0;
};

}  // namespace tabloom::gui::objects
