// The window's picture store: digests, header checks, decoding and eviction.
#include "gui/objects/internal/picture_cache.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "io/image/image_header.h"
#include "model/digest.h"

namespace tabloom::gui::objects {

// Decodes pictures and keeps their pixels and textures in one list, ordered by last use. A request
// is identified by the SHA-256 digest of its bytes and looked up among known failures, then among
// kept pictures; a miss has its header checked, is given room and is decoded. The maps hold
// iterators into the list, so a record enters and leaves all of them together. begin_frame
// advances the counter that eviction goes by, and texture_for finds a picture again by the address
// of its pixels.
PictureProblem check_picture_header(std::span<const std::uint8_t> bytes, const io::PixelDecodeLimits& limits) {
  const std::optional<io::HeaderImageSize> size =
      io::image_size_from_header(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!size || size->width == 0 || size->height == 0) return PictureProblem::Unreadable;
  if (bytes.size() > limits.max_encoded_bytes || size->width > limits.max_width || size->height > limits.max_height)
    return PictureProblem::TooLarge;
  // Widened to 64 bits before multiplying, so that large sides cannot wrap to a small count and
  // pass the limits.
  const std::uint64_t pixels = static_cast<std::uint64_t>(size->width) * size->height;
  if (pixels > limits.max_pixels || pixels * 4 > limits.max_decoder_bytes) return PictureProblem::TooLarge;
  return PictureProblem::None;
}

io::PixelDecodeLimits floating_picture_limits() {
  io::PixelDecodeLimits limits;
  limits.max_encoded_bytes = 64u << 20;
  limits.max_width = 16'384;
  limits.max_height = 16'384;
  // At four bytes a pixel this is 160,000,000 bytes, just under max_decoder_bytes (167,772,160),
  // so the pixel count is met first. A picture of 16,384 by 16,384 passes both side limits and is
  // still refused here.
  limits.max_pixels = 40'000'000;
  limits.max_decoder_bytes = 160u << 20;
  return limits;
}

io::PixelDecodeLimits cell_picture_limits() { return io::PixelDecodeLimits{}; }

// Doubling steps let nearby zooms share one decoded size: sides of 300 and 500 both give 512. A
// side that is not finite keeps 64.
std::uint32_t picture_bound(float shown_width, float shown_height) {
  const float side = std::max(shown_width, shown_height);
  std::uint32_t bound = 64;
  while (bound < 2048 && std::isfinite(side) && static_cast<float>(bound) < side) bound *= 2;
  return bound;
}

PictureCache::PictureCache(PictureCacheLimits limits) : limits_(limits) {}

// Textures go back through erase, so an uploader still set here has to outlive the cache.
PictureCache::~PictureCache() {
  while (!order_.empty()) erase(std::prev(order_.end()));
}

void PictureCache::set_uploader(TextureUploader* uploader) {
  // Textures of the old uploader go back to it first.
  for (Entry& e : order_) {
    if (e.texture != nullptr && uploader_ != nullptr) uploader_->release(e.texture);
    // Cleared so that texture_for uploads again through the new uploader.
    e.texture = nullptr;
  }
  uploader_ = uploader;
}

void PictureCache::begin_frame() {
  ++frame_;
  // Digests of records that are gone are dropped now and then.
  if (digests_.size() > 4096 || frame_ % 512 == 0) {
    std::erase_if(digests_, [](const auto& kv) { return kv.second.owner.expired(); });
  }
}

// The result is remembered by the address of the bytes, so an unchanged picture is hashed once and
// not on each request. Null bytes hash as empty input and are not remembered.
PictureDigest PictureCache::digest(const model::SharedBytes& bytes) {
  PictureDigest out{};
  const void* key = bytes.get();
  if (key != nullptr) {
    auto it = digests_.find(key);
    // The same address may belong to new bytes once the old ones are gone.
    if (it != digests_.end() && !it->second.owner.expired() && it->second.owner.lock() == bytes) return it->second.digest;
  }
  model::Digest sha(model::DigestAlgorithm::Sha256);
  if (bytes) sha.update(std::span<const std::uint8_t>(*bytes));
  sha.finish_into(out);
  ++stats_.digests;
  if (key != nullptr) digests_[key] = DigestMemo{bytes, out};
  return out;
}

const io::DecodedPixels* PictureCache::get(const model::SharedBytes& bytes, const io::PixelDecodeLimits& limits,
                                           std::uint32_t bound, PictureProblem* problem) {
  if (problem != nullptr) *problem = PictureProblem::None;
  if (!bytes || bytes->empty()) {
    if (problem != nullptr) *problem = PictureProblem::Unreadable;
    return nullptr;
  }
  return get(digest(bytes), std::span<const std::uint8_t>(*bytes), limits, bound, problem);
}

const io::DecodedPixels* PictureCache::get(const PictureDigest& d, std::span<const std::uint8_t> data,
                                           const io::PixelDecodeLimits& limits, std::uint32_t bound,
                                           PictureProblem* problem) {
  if (problem != nullptr) *problem = PictureProblem::None;
  if (data.empty()) {
    if (problem != nullptr) *problem = PictureProblem::Unreadable;
    return nullptr;
  }
  if (auto p = problems_.find(d); p != problems_.end()) {
    if (problem != nullptr) *problem = p->second;
    return nullptr;
  }
  const Key key{d, bound};
  if (auto it = index_.find(key); it != index_.end()) {
    it->second->last_used = frame_;
    // Keeps the list ordered by last_used, which make_room relies on when it looks only at the
    // last record. Splicing moves no pixels, so pointers handed out earlier stay good.
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->pixels;
  }
  if (const PictureProblem header = check_picture_header(data, limits); header != PictureProblem::None) {
    ++stats_.refused;
    problems_.emplace(d, header);
    if (problem != nullptr) *problem = header;
    return nullptr;
  }
  // Room for the pixels it will take, fitted within the bound, before any is decoded.
  const std::optional<io::HeaderImageSize> size =
      io::image_size_from_header(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  const auto [fw, fh] = size ? io::fit_within(size->width, size->height, bound, bound) : std::pair<std::uint32_t, std::uint32_t>{};
  // Lack of room is not recorded in problems_, unlike a refusal or a failed decode, so a later
  // frame can try again.
  if (!make_room(static_cast<std::uint64_t>(fw) * fh * 4)) {
    ++stats_.deferred;
    if (problem != nullptr) *problem = PictureProblem::NoRoom;
    return nullptr;
  }
  ++stats_.decodes;
  std::optional<io::DecodedPixels> decoded = io::decode_image_pixels(data, limits, bound, bound);
  if (!decoded || decoded->rgba.empty()) {
    ++stats_.failed;
    problems_.emplace(d, PictureProblem::Unreadable);
    if (problem != nullptr) *problem = PictureProblem::Unreadable;
    return nullptr;
  }
  order_.push_front(Entry{key, std::move(*decoded), nullptr, frame_});
  index_.emplace(key, order_.begin());
  // The address is taken once the pixels are in their list node, where they stay until erase.
  by_pixels_.emplace(order_.front().pixels.rgba.data(), order_.begin());
  stats_.bytes += order_.front().pixels.rgba.size();
  ++stats_.entries;
  return &order_.front().pixels;
}

void* PictureCache::texture_for(const std::uint8_t* rgba) {
  auto it = by_pixels_.find(rgba);
  if (it == by_pixels_.end() || uploader_ == nullptr) return nullptr;
  Entry& e = *it->second;
  if (e.texture == nullptr) e.texture = uploader_->upload(e.pixels);
  return e.texture;
}

void PictureCache::erase(std::list<Entry>::iterator it) {
  if (it->texture != nullptr && uploader_ != nullptr) uploader_->release(it->texture);
  stats_.bytes -= it->pixels.rgba.size();
  --stats_.entries;
  by_pixels_.erase(it->pixels.rgba.data());
  index_.erase(it->key);
  // The node goes last, because the map keys above are read from it.
  order_.erase(it);
}

bool PictureCache::make_room(std::uint64_t bytes) {
  while (order_.size() >= limits_.max_entries || stats_.bytes + bytes > limits_.max_bytes) {
    if (order_.empty()) return false;  // alone past the bound
    // At frame 10 a record last used in frame 9 stays and one from frame 8 may go.
    auto last = std::prev(order_.end());
    // What this frame or the last one drew stays.
    if (last->last_used + 1 >= frame_) return false;
    erase(last);
    ++stats_.evictions;
  }
  return true;
}

}  // namespace tabloom::gui::objects
