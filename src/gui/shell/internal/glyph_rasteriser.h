// Glyph pictures rendered away from the interface thread: the East Asian
// characters a font atlas takes from fallback fonts are rasterised on a
// worker, and the atlas built on the interface thread only copies the
// finished pictures in. Toolkit-free: nothing here touches the toolkit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tabloom::gui {

// A face of a font file: its bytes (read once, shared), its index in a
// collection, and the characters taken from it (inclusive ranges; empty
// means every character it has).
struct GlyphFace {
  std::shared_ptr<const std::string> bytes;
  std::uint32_t face = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};

// A font file the worker reads itself (the atlas never refers to it).
struct GlyphFile {
  std::string path;
  std::uint32_t face = 0;
  bool operator==(const GlyphFile&) const = default;
};

// A font of the atlas that takes pictures: the faces it has of its own
// (a character they cover is not taken), the characters it asks for, and
// its em in atlas pixels, which its pictures are drawn at, so that a
// character advances by the same ems on screen as on paper (0: sized as
// the toolkit sizes a merged font of the job's pixels, by its line box).
struct GlyphTarget {
  std::string name;
  std::vector<GlyphFace> own;
  std::vector<char32_t> characters;
  float em_pixels = 0;
};

// What to rasterise: each character from the source file the printed
// pages fall back to for it (`view::fallback_file_for`) when that is a
// source, else from the first source file that has it, at its target's em
// (or sized as the toolkit sizes a merged font of `pixels`, by its line box).
struct GlyphJob {
  float pixels = 14.0f;
  std::vector<GlyphFile> sources;
  std::vector<GlyphTarget> targets;
};

// One glyph's picture: 8-bit coverage, the pen's advance, and where its
// top-left corner lies from the pen on the baseline (negative `top` above).
struct GlyphPicture {
  char32_t character = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> alpha;
  float advance = 0;
  float left = 0, top = 0;
};

struct GlyphPictures {
  std::uint64_t generation = 0;  // of the job they answer
  // The pictures per target name, in the order its characters were asked
  // for; a character no source has, or the target's own faces cover, is left out.
  std::map<std::string, std::vector<std::shared_ptr<const GlyphPicture>>, std::less<>> per_target;
  std::size_t rasterised = 0;  // distinct pictures made
  double milliseconds = 0;
};

// Rasterises a job on the calling thread. `cancelled`, when given, is
// polled between glyphs; a cancelled job returns what it had made.
GlyphPictures rasterise_glyphs(const GlyphJob& job, const std::atomic<bool>* cancelled = nullptr);

// One worker that takes the latest job: a job handed over while another
// runs waits, and an older one waiting is dropped. `on_done` is called on
// the worker when a result is ready (to wake the interface).
class GlyphRasteriser {
 public:
  explicit GlyphRasteriser(std::function<void()> on_done = {});
  ~GlyphRasteriser();
  GlyphRasteriser(const GlyphRasteriser&) = delete;
  GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

  // Hands the job over; its generation (increasing).
  std::uint64_t submit(GlyphJob job);
  // The result of the latest job handed over, once, when it is ready;
  // results of jobs handed over before it are never returned.
  std::optional<GlyphPictures> take();
  // Whether the latest job handed over has not been taken yet.
  bool busy() const;
  void set_on_done(std::function<void()> on_done);

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::pair<std::uint64_t, GlyphJob>> pending_;
  std::optional<GlyphPictures> done_;
  std::uint64_t submitted_ = 0;
  std::uint64_t taken_ = 0;
  std::function<void()> on_done_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace tabloom::gui
