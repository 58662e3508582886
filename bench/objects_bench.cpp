// The grid's objects layer on a 1920 × 1080 view: a sheet of 100 column
// charts scrolled down and up over 300 frames (the chart cache resolves each
// chart once, then nothing; it keeps 64 scenes, so the way back lays out
// again those that went: the counters of the frames after the first pass),
// and 1,000 in-cell pictures scrolled past twice (each decoded once); 60
// text boxes of 32,000 characters each painted for 100 frames (each text
// wrapped once).
#include <benchmark/benchmark.h>

#include <string>

#include "core/json.h"
#include "counting_painter.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/sheet/offscreen_sheet_view.h"
#include "io/image/png_encode.h"
#include "model/features.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/text_measure.h"

namespace {

using namespace tabloom;

// Takes the value without checking the parse, so the text spliced together by the callers must be
// valid JSON.
core::json::JsonValue bench_params(const std::string& text) { return core::json::parse(text).value(); }

model::Workbook hundred_charts() {
  engine::Engine e;
  e.new_workbook();
  // The raw strings close around the number: r = 2 sends {"cell":"A2","input":"Item 2"} and
  // {"cell":"B2","input":"20"}.
  for (int r = 1; r <= 4; ++r) {
    (void)engine::execute(e, "cell.set", bench_params(R"({"cell":"A)" + std::to_string(r) + R"(","input":"Item )" + std::to_string(r) + R"("})"));
    (void)engine::execute(e, "cell.set", bench_params(R"({"cell":"B)" + std::to_string(r) + R"(","input":")" + std::to_string(r * 10) + R"("})"));
  }
  for (int i = 0; i < 100; ++i) {
    // One chart per 12 rows, from D1 to D1189. At the 20 units a row that the benchmark below
    // reckons with, a height of 220 takes 11 rows, so the charts don't overlap.
    const std::string at = "D" + std::to_string(1 + i * 12);
    (void)engine::execute(e, "insert.chart",
                          bench_params(R"({"range":"A1:B4","type":"column","at":")" + at + R"(","width":360,"height":220})"));
  }
  // The engine is local and ends with this function, so the caller gets a workbook of its own.
  return e.active_document()->workbook->duplicate();
}

void BM_ObjectsHundredChartsScrolled300Frames(benchmark::State& state) {
  const model::Workbook wb = hundred_charts();
  const view::FixedAdvanceMeasure measure;
  std::uint64_t first_resolves = 0, first_renders = 0, later_resolves = 0, later_renders = 0;
  for (auto _ : state) {
    // A new view starts with an empty chart cache. Its construction and the first pass stay
    // outside the timing, which covers the 300 later frames.
    state.PauseTiming();
    gui::grid::OffscreenSheetView view(wb.duplicate(), view::RectF{0, 0, 1920, 1080});
    bench::CountingPainter painter;
    // 100 charts of 12 rows of 20 units: 24,000. Over 149 steps that is about 161 a frame, far
    // less than the view's height of 1080, so the first pass doesn't jump over a chart.
    const float bottom = 100 * 12 * 20.0f;
    // The first pass down shows every chart once.
    for (int f = 0; f < 150; ++f) view.paint(painter, measure, 0, bottom * static_cast<float>(f) / 149.0f);
    // The view's counts keep adding up, so the first pass is noted here and subtracted after the
    // later frames.
    first_resolves = view.object_stats().chart_resolves;
    first_renders = view.object_stats().chart_renders;
    state.ResumeTiming();
    // Up again and down: nothing new to resolve.
    for (int f = 0; f < 300; ++f) {
      // Runs from 1 at f = 0 down to 0 at f = 149, then from 0 at f = 150 back to 1 at f = 299. It
      // starts where the first pass ended, so the timed part has no jump in the scroll position.
      const float t = static_cast<float>(f < 150 ? 149 - f : f - 150) / 149.0f;
      view.paint(painter, measure, 0, bottom * t);
    }
    later_resolves = view.object_stats().chart_resolves - first_resolves;
    later_renders = view.object_stats().chart_renders - first_renders;
    benchmark::DoNotOptimize(painter.shapes);
  }
  state.counters["resolves_first_pass"] = static_cast<double>(first_resolves);
  state.counters["renders_first_pass"] = static_cast<double>(first_renders);
  state.counters["resolves_after"] = static_cast<double>(later_resolves);
  state.counters["renders_after"] = static_cast<double>(later_renders);
  // The rate divides by the timed seconds, so the 300 timed frames are counted and the 150 of the
  // first pass left out.
  state.counters["frames"] = benchmark::Counter(300.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The count is fixed because the library would otherwise choose it from the timed part alone,
// without regard to the untimed first pass.
BENCHMARK(BM_ObjectsHundredChartsScrolled300Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

model::Workbook thousand_pictures() {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet("Pictures");
  for (std::uint32_t i = 0; i < 1000; ++i) {
    std::vector<std::uint8_t> rgba;
    // 512 pixels of four bytes, the 2,048 bytes that a 32 by 16 image needs. The low byte of i
    // goes into red and the next into green, so no two pictures are alike: i = 300 gives red 44
    // and green 1.
    for (int p = 0; p < 32 * 16; ++p)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 90, 255});
    model::CellPicture picture;
    picture.data = model::make_shared_bytes(io::encode_png_rgba(rgba, 32, 16).value());
    picture.mime = "image/png";
    sheet.cell_pictures.mut().emplace(core::CellRef{i, 0}, std::move(picture));
  }
  wb.sheets.push_back(model::make_sheet_block(std::move(sheet)));
  return wb;
}

void BM_ObjectsThousandCellPicturesDecodedOnce(benchmark::State& state) {
  const model::Workbook wb = thousand_pictures();
  const view::FixedAdvanceMeasure measure;
  std::uint64_t decodes = 0;
  for (auto _ : state) {
    // Built anew inside the timing, so no iteration finds pictures decoded by the one before, and
    // the decoding counts in the figure.
    gui::grid::OffscreenSheetView view(wb.duplicate(), view::RectF{0, 0, 1920, 1080});
    bench::CountingPainter painter;
    // 20 frames cover 20,000 units in steps of about 1,053, just under the view's 1080; longer
    // steps would skip rows and leave their pictures undecoded. The second pass starts again from
    // the top and shows whether the decoded pictures were kept.
    for (int pass = 0; pass < 2; ++pass)
      for (int f = 0; f < 20; ++f) view.paint(painter, measure, 0, 1000 * 20.0f * static_cast<float>(f) / 19.0f);
    decodes = view.object_stats().picture_decodes;
    benchmark::DoNotOptimize(painter.shapes);
  }
  state.counters["pictures"] = 1000;
  // To be read against "pictures": 1,000 means one decode each, while 2,000 would mean that the
  // second pass decoded them all again.
  state.counters["decodes"] = static_cast<double>(decodes);
}
BENCHMARK(BM_ObjectsThousandCellPicturesDecodedOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

model::Workbook sixty_long_text_boxes() {
  engine::Engine e;
  e.new_workbook();
  std::string text;
  while (text.size() < 32'000) text += "words of a long note wrapped in its box ";
  // The phrase has 40 characters, so 800 repeats give 32,000 exactly. The cut holds the length if
  // the phrase is changed.
  text.resize(32'000);
  for (int i = 0; i < 60; ++i) {
    core::json::JsonValue p = core::json::JsonValue::object();
    // A grid of ten boxes by six, two columns and eight rows apart: i = 37 lands on O25. The last
    // column used is S; more than 13 boxes across would run past Z, which a single letter can't
    // express.
    p.set("at", std::string(1, static_cast<char>('A' + (i % 10) * 2)) + std::to_string(1 + (i / 10) * 8));
    p.set("width", 120);
    p.set("height", 140);
    // Set on the object directly, so the long text isn't spliced into JSON and parsed again as the
    // chart parameters are.
    p.set("text", text);
    (void)engine::execute(e, "insert.textBox", p);
  }
  return e.active_document()->workbook->duplicate();
}

void BM_ObjectsSixtyLongTextBoxes100Frames(benchmark::State& state) {
  const model::Workbook wb = sixty_long_text_boxes();
  const view::FixedAdvanceMeasure measure;
  std::uint64_t wraps = 0, reads = 0;
  for (auto _ : state) {
    gui::grid::OffscreenSheetView view(wb.duplicate(), view::RectF{0, 0, 1920, 1080});
    bench::CountingPainter painter;
    // The scroll position stays put, so after the first frame the same boxes are painted again. If
    // their wrapped lines weren't kept, "wraps" would grow with the frames, up to 60 * 100 =
    // 6,000.
    for (int f = 0; f < 100; ++f) view.paint(painter, measure, 0, 0);
    wraps = view.object_stats().shape_texts_wrapped;
    reads = view.object_stats().shape_texts_read;
    benchmark::DoNotOptimize(painter.shapes);
  }
  state.counters["wraps"] = static_cast<double>(wraps);
  state.counters["texts_read"] = static_cast<double>(reads);
  // Unlike in the chart benchmark, the timed seconds here include building the view and the first
  // wrapping, so the rate is an average over both.
  state.counters["frames"] = benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjectsSixtyLongTextBoxes100Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
