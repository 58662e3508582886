// Brush-textured ink: stamps along a stroke, and the checked texture pixels.
#include "gui/objects/ink_texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/objects/internal/objects_layer.h"
#include "gui/objects/internal/picture_cache.h"
#include "io/image/image_header.h"
#include "model/ink.h"
#include "model/workbook.h"

namespace tabloom::gui::objects {

namespace {

// Shorter segments have no direction to turn a stamp along.
constexpr float kShortestSegment = 1.19e-7f;

// A texture decodes within 4096 pixels a side, 4 million pixels and 16 MiB.
io::PixelDecodeLimits brush_limits() {
  io::PixelDecodeLimits limits;
  limits.max_encoded_bytes = model::kMaxTextureBytes;
  limits.max_width = model::kMaxTextureSide;
  limits.max_height = model::kMaxTextureSide;
  limits.max_pixels = model::kMaxTexturePixels;
  limits.max_decoder_bytes = 16u << 20;
  return limits;
}

bool starts_with(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> head) {
  // The size test must come first: std::equal reads as many bytes from `data` as `head` holds and
  // would run past the end of shorter data.
  return data.size() >= head.size() && std::equal(head.begin(), head.end(), data.begin());
}

// The picture format the bytes are, as a MIME type; empty when neither.
std::string_view sniffed_mime(std::span<const std::uint8_t> data) {
  if (starts_with(data, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return "image/png";
  if (starts_with(data, {0xFF, 0xD8, 0xFF})) return "image/jpeg";
  return {};
}

// Turns 64 lowercase hex digits into 32 bytes, two digits to a byte: "a3" becomes 10 * 16 + 3 =
// 163. Another length, an uppercase digit or any other character gives none.
std::optional<PictureDigest> digest_of_id(std::string_view id) {
  if (id.size() != 64) return std::nullopt;
  PictureDigest d{};
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < 32; ++i) {
    const int hi = nibble(id[2 * i]), lo = nibble(id[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    d[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return d;
}

// Reports the first problem found, in the order signature, format, size. It reads no more than the
// image header for the size; whether the pixels decode is found out later in BrushTextures::get.
BrushProblem record_problem(const model::InkTexture& t) {
  if (model::check_texture_signature(t)) return BrushProblem::Signature;
  if (sniffed_mime(t.data) != t.mime) return BrushProblem::Format;
  const std::optional<io::HeaderImageSize> size =
      io::image_size_from_header(std::string_view(reinterpret_cast<const char*>(t.data.data()), t.data.size()));
  if (!size) return BrushProblem::Format;
  // The header must agree with the record's own width and height. The product is taken in 64 bits,
  // as 65536 * 65536 would wrap to 0 in 32 and pass the limit.
  if (size->width != t.width || size->height != t.height ||
      static_cast<std::uint64_t>(t.width) * t.height > model::kMaxTexturePixels)
    return BrushProblem::Size;
  return BrushProblem::None;
}

}  // namespace

view::PointF stamp_extent(float width, float scale, std::uint32_t tw, std::uint32_t th) {
  // The finite test has to precede the clamp, since std::clamp hands a NaN back unchanged.
  const float s = std::isfinite(scale) ? std::clamp(scale, 0.1f, 10.0f) : 1.0f;
  const float w = std::isfinite(width) ? std::abs(width) : 1.0f;
  // This is the stamp's shorter side, four times the stroke width times the scale: width 3 at
  // scale 1 gives 12, and width 1 at scale 0.1 gives 0.4, raised to 2.
  const float size = std::clamp(std::max(w, 1.0f) * 4.0f * s, 2.0f, kMaxStampSide);
  if (tw == 0 || th == 0) return {size, size};
  const float a = static_cast<float>(tw) / static_cast<float>(th);
  // The longer side grows with the aspect ratio: size 12 with a 200 by 100 texture gives 24 by 12
  // before the cap below.
  float sx = a >= 1.0f ? size * a : size;
  float sy = a >= 1.0f ? size : size / a;
  const float larger = std::max(sx, sy);
  // Both sides shrink by the same factor to keep the texture's proportions, so a very narrow
  // texture can end with a shorter side under 2.
  if (larger > kMaxStampSide) {
    sx *= kMaxStampSide / larger;
    sy *= kMaxStampSide / larger;
  }
  return {sx, sy};
}

// Gathers the stamps of the whole stroke into one mesh and draws it in a single call. None means
// the stroke was finished or had nothing to stamp; a StampStop gives the point where the quad
// limit was reached and the index of that segment's end point.
std::optional<StampStop> stamp_textured_stroke(view::Painter& painter, std::span<const view::PointF> points,
                                               const view::ImageView& texture, float scale, std::uint32_t tw,
                                               std::uint32_t th, float width, view::Rgba colour) {
  if (points.size() < 2 || tw == 0 || th == 0) return std::nullopt;
  const view::PointF extent = stamp_extent(width, scale, tw, th);
  // The lower bound keeps `delta` advancing when a tall, narrow texture makes the stamp's extent
  // along the stroke almost zero.
  const float spacing = std::max(extent.x, 0.1f);
  std::vector<view::TexturedVertex> mesh;
  std::size_t quads = 0;
  float carry = 0.0f;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const view::PointF a = points[i], b = points[i + 1];
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // A skipped segment leaves `carry` as it was, so the spacing resumes unchanged on the next
    // usable one.
    if (!std::isfinite(length) || !(length > kShortestSegment)) continue;
    const view::PointF d{(b.x - a.x) / length, (b.y - a.y) / length};
    const view::PointF n{-d.y, d.x};
    const view::PointF along{d.x * extent.x / 2, d.y * extent.x / 2};
    const view::PointF across{n.x * extent.y / 2, n.y * extent.y / 2};
    float delta = carry;
    for (; delta <= length; delta += spacing) {
      // Tested before a stamp is added, so a stroke that needs exactly kMaxStampQuads stamps still
      // counts as finished. The stamps gathered so far are drawn before returning.
      if (quads == kMaxStampQuads) {
        painter.draw_textured_triangles(texture, mesh);
        const float at = std::min(delta, length);
        return StampStop{view::PointF{a.x + d.x * at, a.y + d.y * at}, i + 1};
      }
      const view::PointF c{a.x + d.x * delta, a.y + d.y * delta};
      const view::TexturedVertex v0{{c.x - along.x - across.x, c.y - along.y - across.y}, {0, 0}, colour};
      const view::TexturedVertex v1{{c.x + along.x - across.x, c.y + along.y - across.y}, {1, 0}, colour};
      const view::TexturedVertex v2{{c.x + along.x + across.x, c.y + along.y + across.y}, {1, 1}, colour};
      const view::TexturedVertex v3{{c.x - along.x + across.x, c.y - along.y + across.y}, {0, 1}, colour};
      // Two triangles sharing the v0 to v2 diagonal, six vertices for a stamp.
      mesh.insert(mesh.end(), {v0, v1, v2, v0, v2, v3});
      ++quads;
    }
    // Carries the spacing across the corner: with spacing 10 and length 25, stamps fall at 0, 10
    // and 20, `delta` ends at 30, and the next segment's first stamp is 5 in. A segment shorter
    // than `carry` gets no stamp and just reduces it.
    carry = delta - length;
  }
  if (!mesh.empty()) painter.draw_textured_triangles(texture, mesh);
  return std::nullopt;
}

std::optional<view::ImageView> BrushTextures::get(const std::shared_ptr<const model::Workbook>& workbook,
                                                  const model::InkTexture& texture, BrushProblem* problem) {
  if (problem != nullptr) *problem = BrushProblem::None;
  // A snapshot's records never change while it lives, so a record is
  // checked (its content hashed) once, not every frame.
  BrushProblem found = BrushProblem::None;
  auto memo = workbook ? checked_.find(&texture) : checked_.end();
  // The memo is keyed by the record's address, which a later record may reuse, so the owner, data
  // pointer and size must match as well. An expired owner locks to null and never equals the
  // workbook here.
  const bool known = memo != checked_.end() && memo->second.owner.lock() == workbook &&
                     memo->second.data == texture.data.data() && memo->second.size == texture.data.size();
  if (known) {
    found = memo->second.problem;
  } else {
    ++checks_;
    found = record_problem(texture);
    if (workbook) {
      // The sweep at 256 entries drops those whose workbook is gone; entries of living workbooks
      // stay, so the map can grow beyond that number.
      if (checked_.size() >= 256) std::erase_if(checked_, [](const auto& kv) { return kv.second.owner.expired(); });
      // Failures are remembered too, so a bad record isn't hashed again on the next frame. Without
      // a workbook nothing is stored and the check runs on each call.
      checked_[&texture] = Checked{workbook, texture.data.data(), texture.data.size(), found};
    }
  }
  const std::optional<PictureDigest> digest = found == BrushProblem::None ? digest_of_id(texture.id) : std::nullopt;
  if (!digest) {
    // A record that passed its checks but whose id isn't 64 lowercase hex digits is reported as a
    // signature problem.
    if (problem != nullptr) *problem = found == BrushProblem::None ? BrushProblem::Signature : found;
    return std::nullopt;
  }
  const io::DecodedPixels* pixels =
      pictures_.get(*digest, std::span<const std::uint8_t>(texture.data), brush_limits(), model::kMaxTextureSide);
  if (pixels == nullptr || pixels->width != texture.width || pixels->height != texture.height) {
    if (problem != nullptr) *problem = BrushProblem::Decode;
    return std::nullopt;
  }
  // The view points at the pixels pictures_ returned rather than a copy, so it must not outlive
  // them.
  return view::ImageView{pixels->rgba.data(), static_cast<int>(pixels->width), static_cast<int>(pixels->height)};
}

std::optional<view::ImageView> brush_texture(BrushTextures& brushes,
                                             const std::shared_ptr<const model::Workbook>& workbook,
                                             std::string_view texture_id) {
  if (!workbook) return std::nullopt;
  // Bound by reference on purpose: get() remembers a record by its address, and a copy would miss
  // the memo.
  for (const model::InkTexture& t : *workbook->ink_textures) {
    if (t.id == texture_id) return brushes.get(workbook, t);
  }
  return std::nullopt;
}

}  // namespace tabloom::gui::objects
