// Rasterising glyph pictures with FreeType on a worker thread.
#include "gui/shell/internal/glyph_rasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cmath>

#include "platform/files.h"
#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

// The source files' bytes, read once for the life of the process.
std::shared_ptr<const std::string> source_bytes(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const std::string>, std::less<>> read;
  // Held through the read as well, so two callers after one path read it once. A failed read is
  // stored as null and not tried again.
  const std::lock_guard lock(mutex);
  if (const auto found = read.find(path); found != read.end()) return found->second;
  core::Result<std::string> bytes = platform::read_file(path);
  std::shared_ptr<const std::string> kept =
      bytes.ok() ? std::make_shared<const std::string>(std::move(bytes.value())) : nullptr;
  read.emplace(path, kept);
  return kept;
}

struct OpenFace {
  FT_Face face = nullptr;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  float em = 0;  // the em last set, in pixels
};

FT_Face open_face(FT_Library library, const std::string& bytes, std::uint32_t index) {
  FT_Face face = nullptr;
  // FreeType reads from these bytes without copying them, so they must outlive the face.
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                         static_cast<FT_Long>(index), &face) != 0) {
    return nullptr;
  }
  return face;
}

bool covers(const OpenFace& f, char32_t c) {
  if (f.face == nullptr) return false;
  if (!f.ranges.empty()) {
    bool inside = false;
    for (const auto& [first, last] : f.ranges) inside = inside || (c >= first && c <= last);
    if (!inside) return false;
  }
  // Glyph index 0 is the font's missing glyph, so it counts as not covered.
  return FT_Get_Char_Index(f.face, c) != 0;
}

// The em a face is drawn at: `em_pixels` when given, else as the toolkit
// sizes a font of `pixels`, whose line box (ascender to descender) is that
// many pixels.
float face_em(const OpenFace& f, float pixels, float em_pixels) {
  if (em_pixels > 0) return em_pixels;
  // The descender is normally negative, so the box is the sum of both heights: 900 and -300 make
  // 1200, and with 1000 units per em a font of 24 pixels gets an em of 20.
  const float box = static_cast<float>(f.face->ascender - f.face->descender);
  return box > 0 ? pixels * static_cast<float>(f.face->units_per_EM) / box : pixels;
}

// Never returns null: a character that fails to load, or whose bitmap isn't gray, comes back
// without pixels, and the caller keeps that result like any other.
std::shared_ptr<const GlyphPicture> render(OpenFace& f, char32_t c, float em) {
  if (f.em != em) {
    f.em = em;
    // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: an em of 12.5 becomes 800.
    FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0f)), 72, 72);
  }
  auto pic = std::make_shared<GlyphPicture>();
  pic->character = c;
  if (FT_Load_Char(f.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return pic;
  const FT_GlyphSlot slot = f.face->glyph;
  pic->advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return pic;
  pic->width = static_cast<int>(slot->bitmap.width);
  pic->height = static_cast<int>(slot->bitmap.rows);
  pic->left = static_cast<float>(slot->bitmap_left);
  // FreeType measures up from the baseline, the picture down from it, hence the sign.
  pic->top = static_cast<float>(-slot->bitmap_top);
  pic->alpha.resize(static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height));
  for (int row = 0; row < pic->height; ++row) {
    // Rows in the source may be padded, so they are pitch bytes apart; the copy is packed to
    // width.
    const unsigned char* src = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
    std::copy(src, src + pic->width, pic->alpha.begin() + static_cast<std::ptrdiff_t>(row) * pic->width);
  }
  return pic;
}

}  // namespace

// Gives each target pictures for those of its characters that its own faces lack and some source
// covers. A cancelled run still closes its faces and returns what it has made so far.
GlyphPictures rasterise_glyphs(const GlyphJob& job, const std::atomic<bool>* cancelled) {
  const auto started = std::chrono::steady_clock::now();
  GlyphPictures out;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  std::vector<std::shared_ptr<const std::string>> kept;  // alive while the faces are open
  std::vector<OpenFace> sources;
  std::vector<const GlyphFile*> source_files;  // beside `sources`
  for (const GlyphFile& file : job.sources) {
    std::shared_ptr<const std::string> bytes = source_bytes(file.path);
    if (bytes == nullptr) continue;
    if (FT_Face face = open_face(library, *bytes, file.face)) {
      sources.push_back(OpenFace{face, {}, 0});
      source_files.push_back(&file);
      kept.push_back(std::move(bytes));
    }
  }
  // The source the printed pages take the character from, when it is one.
  const auto chosen_source = [&](char32_t c) -> OpenFace* {
    const view::FontFileChoice* chosen = view::fallback_file_for(c, false, false);
    if (chosen == nullptr) return nullptr;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (source_files[i]->path == chosen->path && source_files[i]->face == chosen->index) return &sources[i];
    }
    return nullptr;
  };
  // Pictures made, by character and em (targets of one em share them).
  std::map<std::pair<char32_t, float>, std::shared_ptr<const GlyphPicture>> made;
  for (const GlyphTarget& target : job.targets) {
    std::vector<OpenFace> own;
    for (const GlyphFace& g : target.own) {
      if (g.bytes == nullptr) continue;
      own.push_back(OpenFace{open_face(library, *g.bytes, g.face), g.ranges, 0});
    }
    std::vector<std::shared_ptr<const GlyphPicture>>& pictures = out.per_target[target.name];
    for (char32_t c : target.characters) {
      // Leaves this target only; the later ones stop at their first character in turn, so the
      // clean-up after each loop still runs.
      if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) break;
      bool has_own = false;
      for (const OpenFace& f : own) has_own = has_own || covers(f, c);
      if (has_own) continue;
      OpenFace* chosen = chosen_source(c);
      if (chosen == nullptr || !covers(*chosen, c)) {
        chosen = nullptr;
        for (OpenFace& source : sources) {
          if (!covers(source, c)) continue;
          chosen = &source;
          break;
        }
      }
      if (chosen == nullptr) continue;
      const float em = face_em(*chosen, job.pixels, target.em_pixels);
      // The source follows from the character alone, so character and em are key enough.
      if (const auto found = made.find({c, em}); found != made.end()) {
        pictures.push_back(found->second);
        continue;
      }
      std::shared_ptr<const GlyphPicture> pic = render(*chosen, c, em);
      made.emplace(std::pair{c, em}, pic);
      pictures.push_back(std::move(pic));
    }
    for (const OpenFace& f : own) {
      if (f.face != nullptr) FT_Done_Face(f.face);
    }
  }
  // Faces go before the library, and before kept lets go of their bytes.
  for (const OpenFace& f : sources) FT_Done_Face(f.face);
  FT_Done_FreeType(library);
  out.rasterised = made.size();
  out.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return out;
}

// The thread may enter run() at once, so the members it uses must be initialised before worker_,
// which follows their order of declaration.
GlyphRasteriser::GlyphRasteriser(std::function<void()> on_done)
    : on_done_(std::move(on_done)), worker_([this] { run(); }) {}

GlyphRasteriser::~GlyphRasteriser() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so the worker can't test the old value and then sleep through the
    // wake-up.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::uint64_t GlyphRasteriser::submit(GlyphJob job) {
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(mutex_);
    generation = ++submitted_;
    // Replaces a job still waiting: with 1 running, 2 gives way to 3, the result of 1 is dropped
    // and only 3 is delivered.
    pending_.emplace(generation, std::move(job));
  }
  wake_.notify_all();
  return generation;
}

std::optional<GlyphPictures> GlyphRasteriser::take() {
  const std::lock_guard lock(mutex_);
  if (!done_ || done_->generation != submitted_) return std::nullopt;
  taken_ = done_->generation;
  std::optional<GlyphPictures> out = std::move(done_);
  done_.reset();
  return out;
}

bool GlyphRasteriser::busy() const {
  const std::lock_guard lock(mutex_);
  // True from submit until the newest result is taken, not merely until it is made.
  return taken_ != submitted_;
}

void GlyphRasteriser::set_on_done(std::function<void()> on_done) {
  const std::lock_guard lock(mutex_);
  on_done_ = std::move(on_done);
}

void GlyphRasteriser::run() {
  for (;;) {
    std::pair<std::uint64_t, GlyphJob> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
      if (stop_) return;
      job = std::move(*pending_);
      pending_.reset();
    }
    // Runs without the lock, so submit and take don't wait for it. Only stop_ cuts it short; a
    // newer job doesn't.
    GlyphPictures pictures = rasterise_glyphs(job.second, &stop_);
    pictures.generation = job.first;
    std::function<void()> notify;
    {
      const std::lock_guard lock(mutex_);
      if (stop_) return;
      // A result a newer job has overtaken is dropped.
      if (job.first != submitted_) continue;
      done_ = std::move(pictures);
      notify = on_done_;
    }
    // Called on the worker thread after the lock is released, so the callback may itself call take
    // or busy without a deadlock.
    if (notify) notify();
  }
}

}  // namespace tabloom::gui
