// The East Asian glyph pictures rendered off the interface thread: where
// they sit against the toolkit's own merged glyphs, which characters a
// target takes, and the worker answering only the latest job.
#include "gui/shell/internal/glyph_rasteriser.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/files.h"

namespace tabloom::gui {
namespace {

constexpr const char* kRasterCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kRasterLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::shared_ptr<const std::string> raster_test_bytes(const char* path) {
  core::Result<std::string> bytes = platform::read_file(path);
  return bytes.ok() ? std::make_shared<const std::string>(std::move(bytes.value())) : nullptr;
}

const GlyphPicture* picture_of(const GlyphPictures& out, std::string_view target, char32_t c) {
  const auto found = out.per_target.find(target);
  if (found == out.per_target.end()) return nullptr;
  for (const auto& pic : found->second) {
    if (pic->character == c) return pic.get();
  }
  return nullptr;
}

GlyphPictures wait_for_pictures(GlyphRasteriser& worker) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (std::optional<GlyphPictures> got = worker.take()) return std::move(*got);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "the worker never answered";
  return {};
}

TEST(GlyphRasteriser, PicturesSitWhereTheToolkitPlacesTheSameFontMerged) {
  if (!platform::path_exists(kRasterCjkFont) || !platform::path_exists(kRasterLatinFont)) {
    GTEST_SKIP() << "the Chinese fallback font is not installed";
  }
  const std::vector<char32_t> chars = {0x65E5, 0x3042, 0xD55C, 0x8A9E, 0xFF21};  // 日 あ 한 語 Ａ
  // The toolkit's own merge of the fallback into the interface font.
  ImFontAtlas atlas;
  ImFont* font = atlas.AddFontFromFileTTF(kRasterLatinFont, 14.0f);
  ASSERT_NE(font, nullptr);
  ImFontConfig merge;
  merge.MergeMode = true;
  ImVector<ImWchar> ranges;
  for (char32_t c : chars) {
    ranges.push_back(static_cast<ImWchar>(c));
    ranges.push_back(static_cast<ImWchar>(c));
  }
  ranges.push_back(0);
  ASSERT_NE(atlas.AddFontFromFileTTF(kRasterCjkFont, 14.0f, &merge, ranges.Data), nullptr);
  ASSERT_TRUE(atlas.Build());

  GlyphJob job;
  job.pixels = 14.0f;
  job.sources = {{kRasterCjkFont, 0}};
  job.targets = {{"interface", {}, chars}};
  const GlyphPictures out = rasterise_glyphs(job);
  ASSERT_EQ(out.rasterised, chars.size());
  const float ascent = std::round(font->Ascent);
  for (char32_t c : chars) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c));
    const ImFontGlyph* theirs = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
    const GlyphPicture* ours = picture_of(out, "interface", c);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(ours, nullptr);
    EXPECT_NEAR(ours->advance, theirs->AdvanceX, 0.6f);
    // The toolkit's quads are a pixel wider for its oversampling.
    EXPECT_NEAR(ours->left, theirs->X0, 1.5f);
    EXPECT_NEAR(ours->top + ascent, theirs->Y0, 1.5f);
    EXPECT_NEAR(static_cast<float>(ours->height), theirs->Y1 - theirs->Y0, 2.0f);
    EXPECT_NEAR(static_cast<float>(ours->width), theirs->X1 - theirs->X0, 2.5f);
    unsigned ink = 0;
    for (unsigned char a : ours->alpha) ink += a > 128 ? 1 : 0;
    EXPECT_GT(ink, 10u);
    ASSERT_EQ(ours->alpha.size(), static_cast<std::size_t>(ours->width * ours->height));
  }
}

TEST(GlyphRasteriser, ATargetTakesOnlyWhatItsOwnFacesLackAndASourceHas) {
  if (!platform::path_exists(kRasterCjkFont) || !platform::path_exists(kRasterLatinFont)) {
    GTEST_SKIP() << "the Chinese fallback font is not installed";
  }
  const std::shared_ptr<const std::string> latin = raster_test_bytes(kRasterLatinFont);
  ASSERT_NE(latin, nullptr);
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> own_ranges;  // of the Latin face; empty: all
    char32_t c;
    bool taken;
  };
  const Case cases[] = {
      {"the own face has it", {}, 0x0100, false},                    // Ā
      {"outside the own face's ranges", {{0x20, 0xFF}}, 0x0100, true},  // taken from the fallback
      {"the own face lacks it", {}, 0x65E5, true},                    // 日
      {"no source has it", {}, 0xE123, false},                        // private use
      {"the own face has it within its ranges", {{0x20, 0x17F}}, 0x0101, false},
  };
  GlyphJob job;
  job.sources = {{"/nonexistent/font.ttf", 0}, {kRasterCjkFont, 0}};  // a missing file is passed over
  for (const Case& t : cases) job.targets.push_back({t.name, {{latin, 0, t.own_ranges}}, {t.c}});
  const GlyphPictures out = rasterise_glyphs(job);
  for (const Case& t : cases) {
    EXPECT_EQ(picture_of(out, t.name, t.c) != nullptr, t.taken) << t.name;
  }
  // One character asked for by two targets is rasterised once and shared.
  const GlyphPicture* first = picture_of(out, "outside the own face's ranges", 0x0100);
  job.targets.push_back({"again", {}, {0x0100}});
  const GlyphPictures twice = rasterise_glyphs(job);
  EXPECT_EQ(picture_of(twice, "again", 0x0100), picture_of(twice, "outside the own face's ranges", 0x0100));
  EXPECT_EQ(twice.rasterised, 2u);  // Ā and 日
  EXPECT_NE(first, nullptr);
}

TEST(GlyphRasteriser, TheWorkerRunsOffTheCallingThreadAndAnswersOnlyTheLatestJob) {
  if (!platform::path_exists(kRasterCjkFont)) GTEST_SKIP() << "the Chinese fallback font is not installed";
  std::mutex mutex;
  std::vector<std::thread::id> answered_on;
  GlyphRasteriser worker([&] {
    const std::lock_guard lock(mutex);
    answered_on.push_back(std::this_thread::get_id());
  });
  EXPECT_FALSE(worker.busy());
  EXPECT_FALSE(worker.take().has_value());
  // A long job, then a short one handed over before the first can finish.
  std::vector<char32_t> many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) many.push_back(c);
  GlyphJob first;
  first.sources = {{kRasterCjkFont, 0}};
  first.targets = {{"interface", {}, many}};
  GlyphJob second = first;
  second.targets = {{"interface", {}, {0x65E5}}};
  const std::uint64_t a = worker.submit(first);
  const std::uint64_t b = worker.submit(second);
  EXPECT_LT(a, b);
  EXPECT_TRUE(worker.busy());
  const GlyphPictures got = wait_for_pictures(worker);
  EXPECT_EQ(got.generation, b);
  ASSERT_EQ(got.per_target.at("interface").size(), 1u);
  EXPECT_EQ(got.per_target.at("interface")[0]->character, 0x65E5u);
  EXPECT_FALSE(worker.busy());
  EXPECT_FALSE(worker.take().has_value());  // taken once
  // The worker says it is done after it has left the result, so the call
  // may come a moment after the result could be taken.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::unique_lock lock(mutex);
  while (answered_on.empty() && std::chrono::steady_clock::now() < until) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lock.lock();
  }
  ASSERT_FALSE(answered_on.empty());
  for (const std::thread::id id : answered_on) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace tabloom::gui
