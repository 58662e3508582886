// The one picture store of the window: in-cell pictures, floating pictures
// and ink brush textures, decoded once and keyed by a SHA-256 digest of
// their bytes (worked out once per picture record), so two workbooks never
// show each other's pictures and a replaced picture of the same length is
// decoded again. The size, pixel and decoder-memory limits are checked on
// the header before any pixel is decoded; a picture that fails is remembered
// and not tried again each frame. Before a picture is decoded the store
// makes room within its bounds by evicting the least recently used entries,
// one at a time, never one drawn in this frame or the last; when that is not
// enough the picture is not decoded this frame. Toolkit-free: the window
// hands in a texture uploader.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <span>
#include <unordered_map>
#include <vector>

#include "io/image/image_pixels.h"
#include "model/shared.h"

namespace tabloom::gui::objects {

using PictureDigest = std::array<std::uint8_t, 32>;

// Moves decoded pixels to the graphics device and back out.
class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  virtual void* upload(const io::DecodedPixels& pixels) = 0;
  virtual void release(void* texture) = 0;
};

// A picture is decoded only while fewer than `max_entries` are held and its
// decoded pixels fit under `max_bytes` with the others'.
struct PictureCacheLimits {
  std::size_t max_entries = 4096;
  std::uint64_t max_bytes = 64u << 20;  // decoded pixels held
};

struct PictureCacheStats {
  std::uint64_t digests = 0;    // SHA-256 digests worked out
  std::uint64_t decodes = 0;    // pictures decoded (successes and failures)
  std::uint64_t refused = 0;    // pictures refused on their header, before decoding
  std::uint64_t failed = 0;     // decodes that failed
  std::uint64_t evictions = 0;
  std::uint64_t deferred = 0;   // pictures left undecoded for want of room
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
};

// Why a picture is not shown. NoRoom is not remembered: the pictures of
// this frame and the last fill the store, and the next frame tries again.
enum class PictureProblem : std::uint8_t { None, Unreadable, TooLarge, NoRoom };

// Whether a picture's header keeps the limits: encoded size, width, height,
// pixel count and the decoder's memory (four bytes a pixel of the stored
// picture). TooLarge when not, Unreadable without a PNG or JPEG header.
PictureProblem check_picture_header(std::span<const std::uint8_t> bytes, const io::PixelDecodeLimits& limits);

// The limits of floating pictures and of in-cell pictures and textures.
io::PixelDecodeLimits floating_picture_limits();
io::PixelDecodeLimits cell_picture_limits();

// The side a picture is decoded to for a shown size in pixels: a power of
// two from 64 to 2048 at least as large, so zooming decodes at most a few sizes.
std::uint32_t picture_bound(float shown_width, float shown_height);

class PictureCache {
 public:
  explicit PictureCache(PictureCacheLimits limits = {});
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The uploader textures go through (the window's); none in tests.
  void set_uploader(TextureUploader* uploader);
  // Starts a frame: entries used from now on are this frame's.
  void begin_frame();
  std::uint64_t frame() const { return frame_; }

  // The digest of a record's bytes, worked out once while the bytes live.
  PictureDigest digest(const model::SharedBytes& bytes);
  // The picture fitted within bound × bound pixels; null when it cannot be
  // shown (the reason in `problem` when given). Marks the entry used.
  const io::DecodedPixels* get(const model::SharedBytes& bytes, const io::PixelDecodeLimits& limits, std::uint32_t bound,
                               PictureProblem* problem = nullptr);
  // The same for bytes whose SHA-256 digest the caller already holds (a
  // brush texture's checked content hash).
  const io::DecodedPixels* get(const PictureDigest& digest, std::span<const std::uint8_t> bytes,
                               const io::PixelDecodeLimits& limits, std::uint32_t bound, PictureProblem* problem = nullptr);
  // The device texture of pixels this store handed out (uploaded at the
  // first ask); null for other pixels or without an uploader.
  void* texture_for(const std::uint8_t* rgba);

  const PictureCacheStats& stats() const { return stats_; }

 private:
  struct Key {
    PictureDigest digest;
    std::uint32_t bound;
    bool operator<(const Key& o) const { return std::tie(digest, bound) < std::tie(o.digest, o.bound); }
  };
  struct Entry {
    Key key;
    io::DecodedPixels pixels;
    void* texture = nullptr;
    std::uint64_t last_used = 0;
  };
  struct DigestMemo {
    std::weak_ptr<const std::vector<std::uint8_t>> owner;
    PictureDigest digest;
  };
  // Evicts until `bytes` more fit; false when what is left was all drawn
  // in this frame or the last.
  bool make_room(std::uint64_t bytes);
  void erase(std::list<Entry>::iterator it);

  PictureCacheLimits limits_;
  TextureUploader* uploader_ = nullptr;
  std::uint64_t frame_ = 1;
  std::list<Entry> order_;  // most recently used first
  std::map<Key, std::list<Entry>::iterator> index_;
  std::unordered_map<const std::uint8_t*, std::list<Entry>::iterator> by_pixels_;
  std::map<PictureDigest, PictureProblem> problems_;
  std::unordered_map<const void*, DigestMemo> digests_;
  PictureCacheStats stats_;
};

}  // namespace tabloom::gui::objects
