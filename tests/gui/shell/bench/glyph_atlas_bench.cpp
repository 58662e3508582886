// Shaped text's glyph pictures entering the real atlas (headless: the
// texture upload itself is not measured). A screen of ideographs is held;
// each iteration a text of N ideographs not drawn before asks for its
// pictures, and they are added either by a whole build of the atlas and
// the frame drawn again (what every new set of pictures cost before the
// atlas kept spare room) or into the spare room by the frame that asks, a
// whole build only once it is full. The interface's Japanese pictures,
// which arrive from a worker, by a whole build or into their room (and
// likewise Chinese). And a zoom gesture
// from 100 % to 200 % over a screen of ideographs, a frame each step:
// drawing each step's own em (a whole build and a frame drawn again each
// step) against drawing from the nearest em held until the zoom settles.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "../cell_text_frame.h"
#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/face_glyph_atlas.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/state/internal/window_state.h"
#include "view/painter.h"

namespace tabloom::gui {
namespace glyph_atlas_bench {
namespace {

// `count` ideographs no earlier run drew (the pictures are the process's).
std::string fresh_ideographs(int count) {
  static char32_t next = 0x4E00;
  if (next + static_cast<char32_t>(count) > 0x9FA0) next = 0x4E00;
  std::string out;
  for (int i = 0; i < count; ++i) core::append_utf8(out, next++);
  return out;
}

// One frame drawing the text in lines of 40 ideographs at `pixels`.
void draw(HeadlessToolkit& toolkit, const std::string& text, float pixels) {
  toolkit.frame(InputBatch{}, [&] {
    view::FontSpec font;
    font.family = "Calibri";
    font.size = pixels;
    const std::size_t line = 40 * 3;  // bytes of 40 ideographs
    for (std::size_t at = 0, row = 0; at < text.size(); at += line, ++row) {
      test::paint_cell_text(ImGui::GetWindowDrawList(), text.substr(at, line), font,
                            view::PointF{0, pixels * 1.3f * static_cast<float>(row + 1)});
    }
  });
}

FontBuild calibri() {
  FontBuild build;
  build.families = {"Calibri"};
  return build;
}

// A screen of 400 ideographs held at the cell's em.
void hold_a_screen(HeadlessToolkit& toolkit) {
  rebuild_toolkit_fonts(calibri());
  draw(toolkit, fresh_ideographs(400), 14.6667f);
  rebuild_toolkit_fonts(calibri());
}

void add_new_glyphs(benchmark::State& state, bool spare_room) {
  HeadlessToolkit toolkit(1600, 1200, false);
  hold_a_screen(toolkit);
  const int n = static_cast<int>(state.range(0));
  const FaceGlyphAtlasCounts before = face_glyph_atlas_counts();
  for (auto _ : state) {
    const std::string text = fresh_ideographs(n);
    if (!spare_room) {
      // The frame that asked, then a whole build and the frame drawn again.
      state.PauseTiming();
      draw(toolkit, text, 14.6667f);
      state.ResumeTiming();
      rebuild_toolkit_fonts(calibri());
      draw(toolkit, text, 14.6667f);
    } else {
      // The frame that asks puts them into the spare room and draws them.
      draw(toolkit, text, 14.6667f);
      if (const std::optional<FontBuild> build = font_build_for_wanted_glyphs()) {
        rebuild_toolkit_fonts(*build);
        draw(toolkit, text, 14.6667f);
      }
    }
  }
  const FaceGlyphAtlasCounts after = face_glyph_atlas_counts();
  state.counters["wholeBuilds"] = static_cast<double>(after.builds - before.builds);
  state.counters["addedIntoSpareRoom"] = static_cast<double>(after.added - before.added);
}

void BM_GlyphPicturesAddedByAWholeBuild(benchmark::State& state) { add_new_glyphs(state, false); }
void BM_GlyphPicturesAddedIntoSpareRoom(benchmark::State& state) { add_new_glyphs(state, true); }
BENCHMARK(BM_GlyphPicturesAddedByAWholeBuild)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_GlyphPicturesAddedIntoSpareRoom)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(30);

// The interface's Japanese or Chinese pictures arriving from the worker
// after a switch to that language (each iteration the other one): the
// whole build they called for, against putting them into the room the
// switch's build left for them.
FontBuild interface_in(const char* language) {
  FontBuild build;
  build.glyph_language = language;
  return build;
}

void language_pictures(benchmark::State& state, bool whole_build) {
  HeadlessToolkit toolkit(1600, 1200, false);
  const AtlasFontStatus status_before = atlas_font_status();
  const std::size_t builds_before = face_glyph_atlas_counts().builds;
  std::size_t timed_builds = 0;
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const FontBuild language = interface_in(turn++ % 2 == 0 ? "ja" : "zh");
    rebuild_toolkit_fonts(language);  // asks the worker for the set
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    if (whole_build) (void)font_build_for_wanted_glyphs();  // takes the answer
    const std::size_t before = face_glyph_atlas_counts().builds;
    state.ResumeTiming();
    if (whole_build) {
      rebuild_toolkit_fonts(language);
    } else if (const std::optional<FontBuild> build = font_build_for_wanted_glyphs()) {
      rebuild_toolkit_fonts(*build);
    }
    state.PauseTiming();
    timed_builds += face_glyph_atlas_counts().builds - before;
    state.ResumeTiming();
  }
  state.counters["timedWholeBuilds"] = static_cast<double>(timed_builds);
  state.counters["allWholeBuilds"] = static_cast<double>(face_glyph_atlas_counts().builds - builds_before);
  state.counters["picturesIntoRoom"] =
      static_cast<double>(atlas_font_status().interface_pictures_added - status_before.interface_pictures_added);
}

void BM_LanguagePicturesByAWholeBuild(benchmark::State& state) { language_pictures(state, true); }
void BM_LanguagePicturesIntoTheirRoom(benchmark::State& state) { language_pictures(state, false); }
BENCHMARK(BM_LanguagePicturesByAWholeBuild)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_LanguagePicturesIntoTheirRoom)->Unit(benchmark::kMillisecond)->Iterations(4);

// A gesture of 24 frames from 100 % to 200 % over 300 ideographs, then
// the settled frame. `each_step_own_em`: every step's own pictures are
// made before its frame is shown (a whole build and the frame drawn again).
void zoom_gesture(benchmark::State& state, bool each_step_own_em) {
  HeadlessToolkit toolkit(1600, 1200, false);
  std::size_t frames = 0;
  std::size_t builds = 0;
  std::size_t gestures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = fresh_ideographs(300);
    rebuild_toolkit_fonts(calibri());
    draw(toolkit, text, 14.6667f);
    rebuild_toolkit_fonts(calibri());
    draw(toolkit, text, 14.6667f);
    const std::size_t builds_before = face_glyph_atlas_counts().builds;
    state.ResumeTiming();
    double now = 0;
    float pixels = 14.6667f;
    for (int step = 0; step < 24; ++step, now += 16) {
      pixels *= 1.0293f;
      draw(toolkit, text, pixels);
      ++frames;
      (void)face_glyphs_settle_in(now);
      if (each_step_own_em) (void)ask_settled_face_glyphs(now + 1e6);
      if (atlas_lacks_asked_glyphs()) {
        if (each_step_own_em) {
          rebuild_toolkit_fonts(calibri());
        } else if (const std::optional<FontBuild> build = font_build_for_wanted_glyphs()) {
          rebuild_toolkit_fonts(*build);
        }
        draw(toolkit, text, pixels);
        ++frames;
      }
    }
    // The zoom has settled: its own em's pictures, and the frame drawn again.
    if (ask_settled_face_glyphs(now + kFaceGlyphSettleMs)) {
      draw(toolkit, text, pixels);
      ++frames;
      if (const std::optional<FontBuild> build = font_build_for_wanted_glyphs()) rebuild_toolkit_fonts(*build);
      draw(toolkit, text, pixels);
      ++frames;
    }
    state.PauseTiming();
    builds += face_glyph_atlas_counts().builds - builds_before;
    ++gestures;
    state.ResumeTiming();
  }
  state.counters["framesPerGesture"] = static_cast<double>(frames) / static_cast<double>(gestures);
  state.counters["wholeBuildsPerGesture"] = static_cast<double>(builds) / static_cast<double>(gestures);
}

void BM_ZoomGestureEachStepItsOwnEm(benchmark::State& state) { zoom_gesture(state, true); }
void BM_ZoomGestureFromTheNearestEmHeld(benchmark::State& state) { zoom_gesture(state, false); }
BENCHMARK(BM_ZoomGestureEachStepItsOwnEm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZoomGestureFromTheNearestEmHeld)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace glyph_atlas_bench
}  // namespace tabloom::gui
