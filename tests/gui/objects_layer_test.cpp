// The objects layer without a window: the picture store's keys, limits and
// eviction; charts, shapes, pictures, ink and slicers painted at their
// anchors into a recording; the selection frame; right to left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/document.h"
#include "painted_view_fixture.h"
#include "engine/engine.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/objects/internal/shape_paint.h"
#include "image_fixtures.h"
#include "ink_stroke_fixture.h"
#include "io/base64.h"
#include "model/drawing.h"
#include "model/workbook.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using objects::PictureCache;
using objects::PictureProblem;
using view::PaintedShape;

model::SharedBytes objects_shared_bytes(std::vector<std::uint8_t> bytes) { return model::make_shared_bytes(std::move(bytes)); }

TEST(PictureCacheTest, APictureIsDecodedOnceAndItsDigestWorkedOutOnce) {
  PictureCache cache;
  const model::SharedBytes png = objects_shared_bytes(io::testing::make_png(40, 20, 90));
  for (int frame = 0; frame < 5; ++frame) {
    cache.begin_frame();
    const io::DecodedPixels* px = cache.get(png, objects::cell_picture_limits(), 64);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px->width, 40u);
    EXPECT_EQ(px->height, 20u);
  }
  EXPECT_EQ(cache.stats().decodes, 1u);
  EXPECT_EQ(cache.stats().digests, 1u);
}

TEST(PictureCacheTest, AReplacedPictureOfTheSameLengthIsDecodedAgain) {
  // Keyed by what the bytes are, not by a record's id and length.
  const std::vector<std::uint8_t> dark = io::testing::make_png(8, 8, 10);
  std::vector<std::uint8_t> light;
  for (int shade = 255; shade > 100 && light.size() != dark.size(); --shade)
    light = io::testing::make_png(8, 8, static_cast<std::uint8_t>(shade));
  ASSERT_EQ(dark.size(), light.size());
  PictureCache cache;
  cache.begin_frame();
  const io::DecodedPixels* a = cache.get(objects_shared_bytes(dark), objects::cell_picture_limits(), 64);
  ASSERT_NE(a, nullptr);
  const std::uint8_t first = a->rgba[0];
  const io::DecodedPixels* b = cache.get(objects_shared_bytes(light), objects::cell_picture_limits(), 64);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->rgba[0], first);
  EXPECT_EQ(cache.stats().decodes, 2u);
  // Equal bytes from another workbook share the decoded picture, as they show the same.
  EXPECT_EQ(cache.get(objects_shared_bytes(dark), objects::cell_picture_limits(), 64)->rgba[0], first);
  EXPECT_EQ(cache.stats().decodes, 2u);
}

TEST(PictureCacheTest, LimitsApplyToTheHeaderBeforeDecodingAndFailuresAreRemembered) {
  // A small file whose header claims 30,000 × 30,000 pixels.
  std::vector<std::uint8_t> huge = io::testing::make_png(4, 4, 0);
  for (int i : {16, 20}) {
    huge[i] = 0;
    huge[i + 1] = 0;
    huge[i + 2] = 0x75;
    huge[i + 3] = 0x30;
  }
  std::vector<std::uint8_t> broken = io::testing::make_png(30, 30, 0);
  broken.resize(40);
  struct Case {
    std::vector<std::uint8_t> bytes;
    PictureProblem problem;
    std::uint64_t decodes;
  };
  const Case cases[] = {{huge, PictureProblem::TooLarge, 0},
                        {broken, PictureProblem::Unreadable, 1},
                        {{1, 2, 3, 4}, PictureProblem::Unreadable, 0}};
  for (const Case& c : cases) {
    PictureCache cache;
    const model::SharedBytes bytes = objects_shared_bytes(c.bytes);
    for (int frame = 0; frame < 4; ++frame) {
      cache.begin_frame();
      PictureProblem problem = PictureProblem::None;
      EXPECT_EQ(cache.get(bytes, objects::floating_picture_limits(), 256, &problem), nullptr);
      EXPECT_EQ(problem, c.problem);
    }
    EXPECT_EQ(cache.stats().decodes, c.decodes);
  }
}

TEST(PictureCacheTest, EvictionTakesOneOldEntryAtATimeAndSparesThisAndTheLastFrame) {
  PictureCache cache(objects::PictureCacheLimits{2, 1u << 30});
  std::vector<model::SharedBytes> pictures;
  for (std::uint8_t i = 0; i < 5; ++i) pictures.push_back(objects_shared_bytes(io::testing::make_png(4, 4, static_cast<std::uint8_t>(i * 40))));
  cache.begin_frame();
  ASSERT_NE(cache.get(pictures[0], objects::cell_picture_limits(), 64), nullptr);
  cache.begin_frame();
  ASSERT_NE(cache.get(pictures[1], objects::cell_picture_limits(), 64), nullptr);
  // The last frame's and this frame's pictures fill the store: the next
  // one is not decoded this frame, and nothing is evicted.
  PictureProblem problem = PictureProblem::None;
  EXPECT_EQ(cache.get(pictures[2], objects::cell_picture_limits(), 64, &problem), nullptr);
  EXPECT_EQ(problem, PictureProblem::NoRoom);
  EXPECT_EQ(cache.stats().decodes, 2u);
  EXPECT_EQ(cache.stats().deferred, 1u);
  EXPECT_EQ(cache.stats().evictions, 0u);
  EXPECT_EQ(cache.stats().entries, 2u);
  // A frame later the first picture is old enough to go, and only it goes.
  cache.begin_frame();
  ASSERT_NE(cache.get(pictures[2], objects::cell_picture_limits(), 64), nullptr);
  EXPECT_EQ(cache.stats().evictions, 1u);
  EXPECT_EQ(cache.stats().entries, 2u);
  cache.begin_frame();
  cache.begin_frame();
  ASSERT_NE(cache.get(pictures[3], objects::cell_picture_limits(), 64), nullptr);
  EXPECT_EQ(cache.stats().entries, 2u);
  EXPECT_EQ(cache.stats().evictions, 2u);  // the oldest, one at a time
  ASSERT_NE(cache.get(pictures[2], objects::cell_picture_limits(), 64), nullptr);
  EXPECT_EQ(cache.stats().decodes, 4u);  // the kept one is not decoded again
  cache.begin_frame();
  cache.begin_frame();
  ASSERT_NE(cache.get(pictures[0], objects::cell_picture_limits(), 64), nullptr);
  EXPECT_EQ(cache.stats().decodes, 5u);  // the evicted one is
  EXPECT_LE(cache.stats().entries, 2u);
}

TEST(PictureCacheTest, TheStoreHoldsAtMost4096PicturesAndItsBytesAndNeverGrowsPastThem) {
  // 4,096 small pictures drawn in one frame fill the store; the next one waits.
  {
    PictureCache cache;
    std::vector<model::SharedBytes> pictures;
    for (std::uint32_t w = 1; w <= 64; ++w)
      for (std::uint32_t h = 1; h <= 64; ++h) pictures.push_back(objects_shared_bytes(io::testing::make_png(w, h)));
    pictures.push_back(objects_shared_bytes(io::testing::make_png(65, 1)));
    cache.begin_frame();
    for (std::size_t i = 0; i < 4096; ++i) ASSERT_NE(cache.get(pictures[i], objects::cell_picture_limits(), 64), nullptr) << i;
    EXPECT_EQ(cache.get(pictures[4096], objects::cell_picture_limits(), 128), nullptr);
    EXPECT_EQ(cache.stats().entries, 4096u);
    EXPECT_EQ(cache.stats().evictions, 0u);
    EXPECT_EQ(cache.stats().decodes, 4096u);
    // Two frames on, the oldest of them makes room for it.
    cache.begin_frame();
    cache.begin_frame();
    EXPECT_NE(cache.get(pictures[4096], objects::cell_picture_limits(), 128), nullptr);
    EXPECT_EQ(cache.stats().entries, 4096u);
    EXPECT_EQ(cache.stats().evictions, 1u);
  }
  // Four pictures of 256 × 256 pixels fill a store of 1 MiB: a fifth, however small, waits.
  {
    PictureCache cache(objects::PictureCacheLimits{4096, 1u << 20});
    std::vector<model::SharedBytes> big;
    for (std::uint8_t i = 0; i < 4; ++i) big.push_back(objects_shared_bytes(io::testing::make_png(256, 256, i)));
    const model::SharedBytes small = objects_shared_bytes(io::testing::make_png(1, 1, 7));
    cache.begin_frame();
    for (const model::SharedBytes& b : big) ASSERT_NE(cache.get(b, objects::cell_picture_limits(), 256), nullptr);
    EXPECT_EQ(cache.stats().bytes, 1u << 20);
    PictureProblem problem = PictureProblem::None;
    EXPECT_EQ(cache.get(small, objects::cell_picture_limits(), 64, &problem), nullptr);
    EXPECT_EQ(problem, PictureProblem::NoRoom);
    EXPECT_EQ(cache.stats().bytes, 1u << 20);
    // Shown smaller, the same pictures are decoded smaller and all fit.
    cache.begin_frame();
    cache.begin_frame();
    for (const model::SharedBytes& b : big) ASSERT_NE(cache.get(b, objects::cell_picture_limits(), 128), nullptr);
    EXPECT_NE(cache.get(small, objects::cell_picture_limits(), 64), nullptr);
    EXPECT_LE(cache.stats().bytes, 1u << 20);
  }
}

class ObjectsLayerTest : public test::PaintedViewFixture {
 protected:
  const model::Sheet& sheet() { return *h.app.engine.active_document()->workbook->active(); }
  void click(float x, float y) {
    h.app.control.injected_input.push_back(
        {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, {}),
         InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
    h.frame();
    h.now += 600;
  }
  // Filled shapes of one colour inside a rectangle, as rectangles.
  static std::vector<view::RectF> fills_in(const std::vector<PaintedShape>& shapes, const view::RectF& box, view::Rgba c) {
    std::vector<view::RectF> out;
    for (const PaintedShape& s : shapes) {
      if ((s.kind != PaintedShape::Kind::Rect && s.kind != PaintedShape::Kind::Polygon) || !(s.color == c)) continue;
      if (s.rect.left >= box.left - 0.5f && s.rect.right <= box.right + 0.5f && s.rect.top >= box.top - 0.5f &&
          s.rect.bottom <= box.bottom + 0.5f)
        out.push_back(s.rect);
    }
    return out;
  }
  // The bars of a column chart: the fills of the most common colour that
  // stand on one baseline, left to right.
  static std::vector<view::RectF> bars_in(const std::vector<PaintedShape>& shapes, const view::RectF& box) {
    std::map<std::uint32_t, std::vector<view::RectF>> by_colour;
    for (const PaintedShape& s : shapes) {
      if (s.kind != PaintedShape::Kind::Rect && s.kind != PaintedShape::Kind::Polygon) continue;
      const view::Rgba c = s.color;
      if (c.r == c.g && c.g == c.b) continue;  // white, greys and black are the frame and the axes
      if (s.rect.left < box.left || s.rect.right > box.right || s.rect.top < box.top || s.rect.bottom > box.bottom) continue;
      by_colour[(c.r << 16) | (c.g << 8) | c.b].push_back(s.rect);
    }
    std::vector<view::RectF> best;
    for (auto& [colour, rects] : by_colour)
      if (rects.size() > best.size()) best = rects;
    // The bars stand on one axis; the legend's key of the same colour does not.
    float base = 0;
    std::size_t most = 0;
    for (const view::RectF& r : best) {
      const auto n = static_cast<std::size_t>(std::count_if(
          best.begin(), best.end(), [&](const view::RectF& o) { return std::abs(o.bottom - r.bottom) <= 1.0f; }));
      if (n > most) {
        most = n;
        base = r.bottom;
      }
    }
    std::erase_if(best, [base](const view::RectF& r) { return std::abs(r.bottom - base) > 1.0f; });
    std::sort(best.begin(), best.end(), [](const view::RectF& a, const view::RectF& b) { return a.left < b.left; });
    return best;
  }
  // A table of two regions and a slicer of its one column at D2.
  void insert_region_slicer() {
  run("cell.set", R"({"cell":"A1","input":"Region"})");
  run("cell.set", R"({"cell":"A2","input":"North"})");
  run("cell.set", R"({"cell":"A3","input":"South"})");
  run("insert.table", R"({"range":"A1:A3"})");
  run("insert.slicer", R"({"column":"Region","at":"D2","width":168,"height":200})");
  }
  std::uint32_t insert_chart() {
    run("cell.set", R"({"cell":"A1","input":"Region"})");
    run("cell.set", R"({"cell":"B1","input":"Sales"})");
    run("cell.set", R"({"cell":"A2","input":"North"})");
    run("cell.set", R"({"cell":"B2","input":"10"})");
    run("cell.set", R"({"cell":"A3","input":"South"})");
    run("cell.set", R"({"cell":"B3","input":"40"})");
    core::Result<core::json::JsonValue> r = engine::execute(
        h.app.engine, "insert.chart",
        test::object_of(R"({"range":"A1:B3","type":"column","at":"D2","width":320,"height":220,"title":"Sales"})"));
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? static_cast<std::uint32_t>(r.value().find("chart")->as_number().as_f64()) : 0;
  }
};

TEST_F(ObjectsLayerTest, AColumnChartStandsAtItsAnchorWithBarsAtTheirHeights) {
  insert_chart();
  const std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  const view::RectF chart{v.column_left(3), v.row_top(1), v.column_left(3) + 320 * v.zoom, v.row_top(1) + 220 * v.zoom};
  const std::optional<view::RectF> placed = objects::anchor_rect(v, sheet().charts.at(0).anchor);
  ASSERT_TRUE(placed.has_value());
  EXPECT_NEAR(placed->left, chart.left, 0.01);
  EXPECT_NEAR(placed->bottom, chart.bottom, 0.01);
  const std::vector<view::RectF> bars = bars_in(shapes, chart);
  ASSERT_EQ(bars.size(), 2u);
  // North (10) then South (40) on one baseline, South four times as tall.
  EXPECT_NEAR(bars[0].bottom, bars[1].bottom, 1.0);
  EXPECT_NEAR(bars[1].height() / bars[0].height(), 4.0, 0.4);
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.charts_painted, 1u);
  // The title text is drawn inside the chart.
  EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Text && s.text == "Sales" && chart.contains(s.points.front());
  }));
  // Texts stand at their point sizes as cell text does: the 11-point cell
  // "Region" and the chart's 9-point labels and legend, at this zoom.
  float cell_size = 0;
  std::vector<float> label_sizes;
  for (const PaintedShape& s : shapes) {
    if (s.kind != PaintedShape::Kind::Text) continue;
    if (s.text == "Region" && !chart.contains(s.points.front())) cell_size = s.font.size;
    if ((s.text == "North" || s.text == "South") && chart.contains(s.points.front())) label_sizes.push_back(s.font.size);
  }
  ASSERT_GT(cell_size, 0.0f);
  ASSERT_FALSE(label_sizes.empty());
  for (const float size : label_sizes) EXPECT_NEAR(size, cell_size * 9.0f / 11.0f, 0.01f);
  EXPECT_NEAR(cell_size, 11.0f * 96.0f / 72.0f * v.zoom, 0.01f);
}

TEST_F(ObjectsLayerTest, ASelectedChartOutlinesTheRangesOfItsSeriesOnThisSheetOnly) {
  const std::uint32_t id = insert_chart();
  // Three more series: one naming this sheet in other letters, one another
  // sheet, one that is no reference.
  engine::Document& doc = *h.app.engine.active_document_mut();
  model::Workbook wb = doc.workbook->duplicate();
  std::vector<model::Series>& series = wb.sheet_mut(0)->charts.at(0).series;
  ASSERT_EQ(series.size(), 1u);
  for (const char* values : {"sheet1!$A$6:$A$8", "Other!$B$2:$B$3", "{1,2,3}"}) {
    model::Series extra = series.front();
    extra.values = values;
    series.push_back(extra);
  }
  doc.workbook = engine::make_workbook_ref(std::move(wb));
  auto outlines = [&]() {
    std::vector<view::RectF> out;
    for (const PaintedShape& s : paint())
      if (s.kind == PaintedShape::Kind::Rect && s.color == (view::Rgba{46, 111, 216, 255})) out.push_back(s.rect);
    return out;
  };
  h.app.sheet_view.selected_chart.reset();
  EXPECT_TRUE(outlines().empty()) << "no outline while the chart is not selected";
  h.app.sheet_view.selected_chart = id;
  const std::vector<view::RectF> lines = outlines();
  const grid::GridViewport& v = *last;
  // Four sides 1.5 wide for B2:B3 and for A6:A8, inside their cells.
  ASSERT_EQ(lines.size(), 8u);
  for (const core::RangeRef& range : {core::RangeRef::make(1, 1, 2, 1), core::RangeRef::make(5, 0, 7, 0)}) {
    const view::RectF r = v.range_rect(range);
    const auto sides = std::count_if(lines.begin(), lines.end(), [&](const view::RectF& l) {
      const bool inside = l.left >= r.left - 0.01f && l.right <= r.right + 0.01f && l.top >= r.top - 0.01f &&
                          l.bottom <= r.bottom + 0.01f;
      return inside && std::abs(std::min(l.width(), l.height()) - 1.5f) < 0.01f;
    });
    EXPECT_EQ(sides, 4) << range.to_a1();
  }
}

TEST_F(ObjectsLayerTest, AChartRangeAcrossFrozenColumnsIsOutlinedInBothPanesEachClippedToItsPane) {
  const std::uint32_t id = insert_chart();
  engine::Document& doc = *h.app.engine.active_document_mut();
  model::Workbook wb = doc.workbook->duplicate();
  wb.sheet_mut(0)->charts.at(0).series.at(0).values = "$A$2:$C$3";
  doc.workbook = engine::make_workbook_ref(std::move(wb));
  run("view.freezePanes", R"({"cell":"B1"})");
  h.app.sheet_view.selected_chart = id;
  const std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  const view::RectF range = v.range_rect(core::RangeRef::make(1, 0, 2, 2));
  std::vector<view::RectF> clips;
  std::size_t sides = 0;
  for (const PaintedShape& s : shapes) {
    if (s.kind != PaintedShape::Kind::Rect || !(s.color == view::Rgba{46, 111, 216, 255})) continue;
    ++sides;
    // Each side belongs to the whole range's rectangle, whichever pane draws it.
    EXPECT_GE(s.rect.left, range.left - 0.01f);
    EXPECT_LE(s.rect.right, range.right + 0.01f);
    if (std::find(clips.begin(), clips.end(), s.clip) == clips.end()) clips.push_back(s.clip);
  }
  EXPECT_EQ(sides, 8u) << "four sides in each of the two panes";
  ASSERT_EQ(clips.size(), 2u);
  std::sort(clips.begin(), clips.end(), [](const view::RectF& a, const view::RectF& b) { return a.left < b.left; });
  // The frozen column's pane ends where column B starts, and the scrolling pane begins there.
  EXPECT_NEAR(clips[0].right, v.column_left(1), 0.01);
  EXPECT_NEAR(clips[1].left, v.column_left(1), 0.01);
  EXPECT_LE(clips[0].left, range.left + 0.01f);
  EXPECT_GE(clips[1].right, range.right - 0.01f);
}

// A chart from A1 over A1:E12 with panes frozen at B4 shows in all four
// panes: its white ground once per pane, each clipped to that pane and
// placed by that pane's scroll; scrolling moves only the scrolled parts.
TEST_F(ObjectsLayerTest, AChartAcrossTheFreezeLinesIsDrawnInEveryPaneItCoversEachClippedToItsPane) {
  run("insert.chart",
      R"({"range":"A1:B3","type":"column","at":"A1","width":300,"height":220,"title":"Frozen"})");
  run("view.freezePanes", R"({"cell":"B4"})");
  // The white grounds of the chart's size, each with the pane it is seen through.
  auto grounds = [&](const std::vector<PaintedShape>& shapes) {
    std::vector<std::pair<view::RectF, view::RectF>> out;
    for (const PaintedShape& s : shapes)
      if (s.kind == PaintedShape::Kind::Rect && s.color == view::kWhite && std::abs(s.rect.width() - 300 * last->zoom) < 0.01f &&
          std::abs(s.rect.height() - 220 * last->zoom) < 0.01f)
        out.emplace_back(s.rect, s.clip);
    // The scene's own white area lies inside its part's clip cut to the chart: one part.
    const auto all = out;
    std::erase_if(out, [&](const std::pair<view::RectF, view::RectF>& e) {
      return std::any_of(all.begin(), all.end(), [&](const auto& o) {
        return o.second != e.second && e.second == o.second.intersect(o.first);
      });
    });
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return std::pair(a.second.top, a.second.left) < std::pair(b.second.top, b.second.left);
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  std::vector<std::pair<view::RectF, view::RectF>> parts = grounds(paint());
  const grid::GridViewport& v = *last;
  const float split_x = v.column_left(1), split_y = v.row_top(3);
  ASSERT_EQ(parts.size(), 4u) << "corner, frozen rows, frozen column and the scrolled part";
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.charts_painted, 4u);
  const view::RectF clips[] = {{v.cells_rect.left, v.cells_rect.top, split_x, split_y},
                               {split_x, v.cells_rect.top, v.cells_rect.right, split_y},
                               {v.cells_rect.left, split_y, split_x, v.cells_rect.bottom},
                               {split_x, split_y, v.cells_rect.right, v.cells_rect.bottom}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(parts[i].second.left, clips[i].left, 0.01f) << i;
    EXPECT_NEAR(parts[i].second.top, clips[i].top, 0.01f) << i;
    EXPECT_NEAR(parts[i].second.right, clips[i].right, 0.01f) << i;
    EXPECT_NEAR(parts[i].second.bottom, clips[i].bottom, 0.01f) << i;
    // Unscrolled, every pane places the chart at A1's corner.
    EXPECT_NEAR(parts[i].first.left, v.cells_rect.left, 0.01f) << i;
    EXPECT_NEAR(parts[i].first.top, v.cells_rect.top, 0.01f) << i;
  }
  // A wheel turn down: the frozen rows keep their part, the parts below move up with the scroll.
  const float row = v.row_top(4) - v.row_top(3);
  const view::PointF over{split_x + 200, split_y + 150};
  h.app.control.injected_input.push_back({InputEvent::moved(over.x, over.y), InputEvent::wheel_event(over.x, over.y, 0, -60, {})});
  parts = grounds(paint());
  const grid::GridViewport& s = *last;
  ASSERT_GT(s.scroll_y, 0.0f);
  const float moved = s.scroll_y * s.zoom;
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_NEAR(parts[0].first.top, s.cells_rect.top, 0.01f);
  EXPECT_NEAR(parts[1].first.top, s.cells_rect.top, 0.01f);
  EXPECT_NEAR(parts[2].first.top, s.cells_rect.top - moved, 0.01f);
  EXPECT_NEAR(parts[3].first.top, s.cells_rect.top - moved, 0.01f);
  EXPECT_GT(moved, row - 0.01f);
  // A click on the part in the scrolled pane selects the chart.
  click(split_x + 100, split_y + 20);
  EXPECT_TRUE(h.app.sheet_view.selected_chart.has_value());
}

TEST_F(ObjectsLayerTest, FramesOfAnUnchangedSheetResolveAndRenderNothingNew) {
  insert_chart();
  paint();
  const chart::ChartCache& charts = objects::object_layer(h.app.objects).charts;
  const std::size_t resolved = charts.resolution_stats().misses;
  const std::size_t rendered = charts.scene_stats().misses;
  for (int i = 0; i < 5; ++i) paint();
  EXPECT_EQ(charts.resolution_stats().misses, resolved);
  EXPECT_EQ(charts.scene_stats().misses, rendered);
  EXPECT_GE(charts.scene_stats().hits, 5u);
}

TEST_F(ObjectsLayerTest, OnARightToLeftSheetTheChartMovesWholeAndKeepsItsOrder) {
  insert_chart();
  const std::vector<PaintedShape> ltr = paint();
  const grid::GridViewport lv = *last;
  const view::RectF chart{lv.column_left(3), lv.row_top(1), lv.column_left(3) + 320 * lv.zoom, lv.row_top(1) + 220 * lv.zoom};
  const std::vector<view::RectF> ltr_bars = bars_in(ltr, chart);
  run("view.rightToLeft", R"({"on":true})");
  const std::vector<PaintedShape> rtl = paint();
  const grid::GridViewport& v = *last;
  const view::RectF mirrored = v.mirror_rect(
      view::RectF{v.column_left(3), v.row_top(1), v.column_left(3) + 320 * v.zoom, v.row_top(1) + 220 * v.zoom});
  EXPECT_NEAR(objects::anchor_rect(v, sheet().charts.at(0).anchor)->left, mirrored.left, 0.01);
  const std::vector<view::RectF> bars = bars_in(rtl, mirrored);
  ASSERT_EQ(bars.size(), 2u);
  ASSERT_EQ(ltr_bars.size(), 2u);
  // The shorter North bar is still at the left: the chart is moved, not reversed.
  EXPECT_LT(bars[0].height(), bars[1].height());
  EXPECT_NEAR(bars[0].left - mirrored.left, ltr_bars[0].left - chart.left, 0.5);
}

TEST_F(ObjectsLayerTest, AShapeIsFilledAtItsAnchorAndAPressSelectsItWithEightHandles) {
  run("insert.shape", R"({"kind":"rectangle","at":"C3","width":100,"height":50,"fill":"FF0000"})");
  std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  const view::RectF box{v.column_left(2), v.row_top(2), v.column_left(2) + 100 * v.zoom, v.row_top(2) + 50 * v.zoom};
  EXPECT_FALSE(fills_in(shapes, box, view::Rgba{255, 0, 0, 255}).empty());
  EXPECT_FALSE(h.app.sheet_view.selected_chart.has_value());
  click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(sheet().shapes.at(0).id));
  shapes = paint();
  // A white handle of radius 4 at each corner and edge middle, whatever the zoom.
  for (const view::PointF& c : objects::selection_handles(box)) {
    EXPECT_EQ(fills_in(shapes, view::RectF{c.x - 4.01f, c.y - 4.01f, c.x + 4.01f, c.y + 4.01f}, view::kWhite).size(), 1u);
  }
  // A press beside it selects nothing.
  click(box.right + 40, box.bottom + 40);
  EXPECT_FALSE(h.app.sheet_view.selected_chart.has_value());
}

TEST_F(ObjectsLayerTest, ASelectedTextBoxHasItsHandlesDrawnOverItWhileShownAndWhileEdited) {
  run("insert.textBox", R"({"at":"C3","width":120,"height":60,"text":"Note"})");
  const std::uint32_t id = sheet().shapes.at(0).id;
  h.app.sheet_view.selected_chart = id;
  for (const bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "edited" : "shown");
    if (editing) {
      ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
    }
    const std::vector<PaintedShape> shapes = paint();
    const grid::GridViewport& v = *last;
    const view::RectF box{v.column_left(2), v.row_top(2), v.column_left(2) + 120 * v.zoom, v.row_top(2) + 60 * v.zoom};
    // The box: white with a grey outline inside its edges, its text black from 4 points in.
    std::optional<std::size_t> fill, text;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const PaintedShape& s = shapes[i];
      if (s.kind == PaintedShape::Kind::Rect && s.color == view::kWhite && std::abs(s.rect.left - box.left) < 0.01f &&
          std::abs(s.rect.bottom - box.bottom) < 0.01f)
        fill = i;
      if (s.kind == PaintedShape::Kind::Text && s.text == "Note") text = i;
    }
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(fills_in(shapes, box, view::Rgba{128, 128, 128, 255}).size(), 4u);
    if (editing) {
      EXPECT_FALSE(text.has_value()) << "the editor shows the text";
    } else {
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(shapes[*text].color, view::kBlack);
      EXPECT_NEAR(shapes[*text].points.front().x, box.left + 4, 0.01);
    }
    // Every handle comes after the box and its text, so it lies on top of them.
    for (const view::PointF& c : objects::selection_handles(box)) {
      std::optional<std::size_t> handle;
      for (std::size_t i = 0; i < shapes.size(); ++i) {
        const PaintedShape& s = shapes[i];
        // A white disc of radius 4 about the handle's point.
        if (s.kind == PaintedShape::Kind::Polygon && s.color == view::kWhite &&
            std::abs((s.rect.left + s.rect.right) / 2 - c.x) < 0.2f && std::abs((s.rect.top + s.rect.bottom) / 2 - c.y) < 0.2f &&
            std::abs(s.rect.width() - 8) < 0.2f)
          handle = i;
      }
      ASSERT_TRUE(handle.has_value()) << c.x << "," << c.y;
      EXPECT_GT(*handle, *fill);
      if (text) {
        EXPECT_GT(*handle, *text);
      }
    }
  }
}

TEST_F(ObjectsLayerTest, AHiddenObjectIsNeitherPaintedNorHitAndComesBackWhenShown) {
  const std::uint32_t chart = insert_chart();
  run("insert.table", R"({"range":"A1:B3"})");
  run("insert.slicer", R"({"column":"Region","at":"L2","width":168,"height":200})");
  run("insert.shape", R"({"kind":"rectangle","at":"B14","width":100,"height":50,"fill":"FF0000"})");
  paint();
  const grid::GridViewport v = *last;
  const view::RectF chart_box = *objects::anchor_rect(v, sheet().charts.at(0).anchor);
  const view::RectF slicer_box = *objects::anchor_rect(v, sheet().slicers.at(0).anchor);
  const view::RectF shape_box = *objects::anchor_rect(v, sheet().shapes.at(0).anchor);
  const std::uint32_t slicer = sheet().slicers.at(0).id;
  const view::PointF in_chart{(chart_box.left + chart_box.right) / 2, (chart_box.top + chart_box.bottom) / 2};
  const view::PointF in_slicer{(slicer_box.left + slicer_box.right) / 2, slicer_box.bottom - 4};
  const view::PointF in_shape{(shape_box.left + shape_box.right) / 2, (shape_box.top + shape_box.bottom) / 2};
  const view::Rgba red{255, 0, 0, 255};
  auto hit_id = [&](view::PointF at) -> std::optional<std::uint32_t> {
    const std::optional<objects::ObjectHit> hit = objects::object_hit_at(v, sheet(), at);
    return hit ? std::optional<std::uint32_t>(hit->id) : std::nullopt;
  };
  // The chart is selected when it is hidden: no frame is left behind either.
  h.app.sheet_view.selected_chart = chart;
  run("arrange.setHidden", R"({"id":)" + std::to_string(chart) + R"(,"hidden":true})");
  std::vector<PaintedShape> shapes = paint();
  const objects::ObjectLayerCounters& counters = objects::object_layer(h.app.objects).counters;
  EXPECT_EQ(counters.charts_painted, 0u);
  EXPECT_EQ(counters.slicers_painted, 1u);
  EXPECT_TRUE(bars_in(shapes, chart_box).empty());
  for (const PaintedShape& s : shapes) {
    EXPECT_FALSE(s.kind == PaintedShape::Kind::Text && s.text == "Sales" && chart_box.contains(s.points.front()));
    EXPECT_FALSE(s.color == (view::Rgba{0, 0, 0, 18}) && std::abs(s.rect.left - chart_box.left) < 0.01f)
        << "the chart's shadow";
    EXPECT_FALSE(s.color == (view::Rgba{120, 120, 120, 255}) && s.rect.left <= chart_box.left && s.rect.right >= chart_box.right)
        << "a selection frame " << s.rect.left << "," << s.rect.top << " " << s.rect.right << "," << s.rect.bottom;
  }
  EXPECT_FALSE(fills_in(shapes, shape_box, red).empty());
  EXPECT_EQ(hit_id(in_chart), std::nullopt);
  EXPECT_EQ(hit_id(in_shape), std::optional<std::uint32_t>(sheet().shapes.at(0).id));
  // A press where the chart was selects nothing there.
  h.app.sheet_view.selected_chart.reset();
  click(in_chart.x, in_chart.y);
  EXPECT_FALSE(h.app.sheet_view.selected_chart.has_value());

  run("arrange.setHidden", R"({"id":)" + std::to_string(slicer) + R"(,"hidden":true})");
  paint();
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.slicers_painted, 0u);
  EXPECT_EQ(hit_id(in_slicer), std::nullopt);

  // Undone, the slicer is back; shown, the chart is back with its bars at the same place.
  run("edit.undo", "{}");
  run("arrange.setHidden", R"({"id":)" + std::to_string(chart) + R"(,"hidden":false})");
  shapes = paint();
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.charts_painted, 1u);
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.slicers_painted, 1u);
  EXPECT_EQ(bars_in(shapes, chart_box).size(), 2u);
  EXPECT_EQ(hit_id(in_chart), std::optional<std::uint32_t>(chart));
  EXPECT_EQ(hit_id(in_slicer), std::optional<std::uint32_t>(slicer));
}

TEST_F(ObjectsLayerTest, ThePointFindsTheTopmostObjectWithinItsKindsMarginInsideTheCellArea) {
  const std::uint32_t chart = insert_chart();
  run("insert.table", R"({"range":"A1:B3"})");
  run("insert.slicer", R"({"column":"Region","at":"F4","width":120,"height":120})");
  run("insert.shape", R"({"kind":"rectangle","at":"A12","width":100,"height":50})");
  run("insert.shape", R"({"kind":"ellipse","at":"A12","width":100,"height":50})");
  const std::vector<std::uint8_t> png = io::testing::make_png(8, 8, 200);
  const std::string b64 = io::encode_base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  run("insert.picture", R"({"base64":")" + b64 + R"(","mime":"image/png","at":"H14","width":80,"height":40})");
  paint();
  const grid::GridViewport v = *last;
  const view::RectF c = *objects::anchor_rect(v, sheet().charts.at(0).anchor);
  const view::RectF sl = *objects::anchor_rect(v, sheet().slicers.at(0).anchor);
  const view::RectF sh = *objects::anchor_rect(v, sheet().shapes.at(1).anchor);
  const view::RectF pic = *objects::anchor_rect(v, sheet().images.at(0).anchor);
  const std::uint32_t slicer = sheet().slicers.at(0).id, later_shape = sheet().shapes.at(1).id;
  const std::uint32_t picture = sheet().images.at(0).id;
  ASSERT_GT(sh.left, v.cells_rect.left - 0.01f);
  const float sy = (sh.top + sh.bottom) / 2, cy = (c.top + c.bottom) / 2, py = (pic.top + pic.bottom) / 2;
  struct Case {
    const char* what;
    view::PointF at;
    std::optional<std::uint32_t> found;
  };
  const Case cases[] = {
      {"shape 3 points right", {sh.right + 3, sy}, later_shape},
      {"shape 3.5 points right", {sh.right + 3.5f, sy}, std::nullopt},
      {"chart 4 points left", {c.left - 4, cy}, chart},
      {"chart 4.5 points left", {c.left - 4.5f, cy}, std::nullopt},
      {"picture on its edge", {pic.right, py}, picture},
      {"picture half a point out", {pic.right + 0.5f, py}, std::nullopt},
      {"slicer over the chart", {(sl.left + sl.right) / 2, (sl.top + sl.bottom) / 2}, slicer},
      {"chart beside the slicer", {c.left + 10, cy}, chart},
      // Within the shape's margin but over the row headers: nothing.
      {"row headers", {v.cells_rect.left - 1, sy}, std::nullopt},
  };
  for (const Case& k : cases) {
    const std::optional<objects::ObjectHit> hit = objects::object_hit_at(v, sheet(), k.at);
    EXPECT_EQ(hit ? std::optional<std::uint32_t>(hit->id) : std::nullopt, k.found) << k.what;
  }
  // The rectangle returned is the object's own, not the grown one.
  const std::optional<objects::ObjectHit> near_chart = objects::object_hit_at(v, sheet(), {c.left - 2, cy});
  ASSERT_TRUE(near_chart.has_value());
  EXPECT_EQ(near_chart->kind, "chart");
  EXPECT_EQ(near_chart->rect, c);
}

TEST_F(ObjectsLayerTest, AtTwiceTheZoomAnUnreadablePictureIsAGreyBoxTwiceItsSizeWhoseFrameAndHandlesKeepTheirSize) {
  paint();
  const float base = last->zoom;
  run("view.zoom", R"({"percent":200})");
  constexpr std::uint32_t kPicture = 9000;
  {
    engine::Document& doc = *h.app.engine.active_document_mut();
    model::Workbook wb = doc.workbook->duplicate();
    model::Image broken;
    broken.id = kPicture;
    broken.anchor = model::Anchor{core::CellRef{4, 2}, 6, 4, 80, 40, model::AnchorMode::MoveAndSize};
    broken.data = model::make_shared_bytes({0x89, 'P', 'N', 'G', 1, 2, 3});
    broken.mime = "image/png";
    wb.sheet_mut(0)->images.push_back(std::move(broken));
    doc.workbook = engine::make_workbook_ref(std::move(wb));
  }
  h.app.sheet_view.selected_chart = kPicture;
  const std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  ASSERT_NEAR(v.zoom, 2 * base, 1e-4);
  // Offsets and size double on screen.
  const view::RectF box{v.column_left(2) + 6 * v.zoom, v.row_top(4) + 4 * v.zoom, v.column_left(2) + 86 * v.zoom,
                        v.row_top(4) + 44 * v.zoom};
  const std::vector<view::RectF> grey = fills_in(shapes, box, view::Rgba{230, 230, 230, 255});
  ASSERT_EQ(grey.size(), 1u) << "the grey box of a picture that cannot be shown";
  EXPECT_NEAR(grey[0].left, box.left, 0.01);
  EXPECT_NEAR(grey[0].right, box.right, 0.01);
  EXPECT_NEAR(grey[0].bottom, box.bottom, 0.01);
  // Its frame is one point wide just outside it, whatever the zoom.
  const view::RectF frame{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
  const std::vector<view::RectF> sides = fills_in(shapes, frame, view::Rgba{120, 120, 120, 255});
  ASSERT_EQ(sides.size(), 4u);
  for (const view::RectF& side : sides) EXPECT_NEAR(std::min(side.width(), side.height()), 1.0f, 0.01f);
  // Eight white handles of radius 4 on it.
  for (const view::PointF& c : objects::selection_handles(box)) {
    const std::vector<view::RectF> handle =
        fills_in(shapes, view::RectF{c.x - 4.01f, c.y - 4.01f, c.x + 4.01f, c.y + 4.01f}, view::kWhite);
    ASSERT_EQ(handle.size(), 1u);
    EXPECT_NEAR(handle[0].width(), 8.0f, 0.25f);  // a polygon within a tenth of a point of the circle
  }
}

TEST_F(ObjectsLayerTest, ALineOfNoHeightIsDrawnOneUnitHighAndTwoPointsWide) {
  run("insert.shape", R"({"kind":"line","at":"C3","width":100})");
  ASSERT_EQ(sheet().shapes.at(0).anchor.height, 0.0f);
  const std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  const view::PointF from{v.column_left(2), v.row_top(2)};
  std::vector<const PaintedShape*> lines;
  for (const PaintedShape& s : shapes)
    if (s.kind == PaintedShape::Kind::Line && std::abs(s.points[0].x - from.x) < 0.01f &&
        std::abs(s.points[0].y - from.y) < 0.01f) {
      lines.push_back(&s);
    }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FLOAT_EQ(lines[0]->width, 2.0f);
  EXPECT_NEAR(lines[0]->points[1].x, from.x + 100 * v.zoom, 0.01);
  EXPECT_NEAR(lines[0]->points[1].y, from.y + 1 * v.zoom, 0.01);
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.shapes_painted, 1u);
}

TEST_F(ObjectsLayerTest, PicturesFloatAtTheirAnchorsAndFitInTheirCells) {
  const std::vector<std::uint8_t> png = io::testing::make_png(40, 20, 200);
  const std::string b64 = io::encode_base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  run("insert.picture", R"({"base64":")" + b64 + R"(","mime":"image/png","at":"E5","width":80,"height":40})");
  run("insert.picture", R"({"base64":")" + b64 + R"(","mime":"image/png","at":"B2","placement":"cell"})");
  const std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  std::vector<view::RectF> images;
  for (const PaintedShape& s : shapes)
    if (s.kind == PaintedShape::Kind::Image) images.push_back(s.rect);
  ASSERT_EQ(images.size(), 2u);
  const view::RectF b2 = v.cell_rect(1, 1);
  const view::RectF floating{v.column_left(4), v.row_top(4), v.column_left(4) + 80 * v.zoom, v.row_top(4) + 40 * v.zoom};
  const auto near = [](const view::RectF& a, const view::RectF& b) {
    return std::abs(a.left - b.left) < 0.5f && std::abs(a.top - b.top) < 0.5f && std::abs(a.right - b.right) < 0.5f;
  };
  EXPECT_TRUE(std::any_of(images.begin(), images.end(), [&](const view::RectF& r) { return near(r, floating); }));
  // The cell's picture keeps its 2:1 shape inside B2.
  const auto in_cell = std::find_if(images.begin(), images.end(), [&](const view::RectF& r) {
    return r.left >= b2.left - 0.01f && r.right <= b2.right + 0.01f && r.top >= b2.top - 0.01f && r.bottom <= b2.bottom + 0.01f;
  });
  ASSERT_NE(in_cell, images.end());
  EXPECT_NEAR(in_cell->width() / in_cell->height(), 2.0, 0.1);
  // Both show the same bytes: one decode per size asked for.
  EXPECT_LE(objects::object_layer(h.app.objects).pictures.stats().decodes, 2u);
  EXPECT_EQ(objects::object_layer(h.app.objects).pictures.stats().digests, 2u);
}

// A sheet whose B2 holds a 100 × 50 picture (or `b2` when given) and whose
// A1 holds `formula`; what painting one cell of it records.
struct CellPicturePaint {
  bool took = false;  // the picture took the value's place
  std::vector<PaintedShape> shapes;
};
CellPicturePaint paint_one_cell_picture(PictureCache& cache, const std::string& formula, std::uint32_t row,
                                        const view::RectF& cell, std::vector<std::uint8_t> b2 = {}) {
  model::Sheet sheet("Sheet1");
  if (b2.empty()) b2 = io::testing::make_png(100, 50, 120);
  sheet.set_cell_picture(1, 1, model::CellPicture{objects_shared_bytes(std::move(b2)), "image/png", ""});
  if (!formula.empty()) sheet.set_cell(0, 0, model::Cell::with_formula(model::SavedFormula::from_text(formula)));
  objects::ScreenCellPictures pictures(cache, sheet, 1.0f);
  view::RecordingPainter recorder;
  CellPicturePaint out;
  out.took = pictures.paint_picture(recorder, cell, row, row);
  out.shapes = std::move(recorder.shapes);
  return out;
}

TEST(CellPicturePaintTest, AFormulaShowsAnotherCellsPictureFittedOrFillingTheCell) {
  struct Case {
    const char* formula;
    std::uint32_t row;  // 0: A1, 1: B2 itself
    float width, height;
    bool shown;
    view::RectF dest;    // from the cell's top-left corner
    view::RectF source;  // of the picture
  };
  const Case cases[] = {
      {"=IMAGE(\"yxo-cell:B2\")", 0, 50, 50, true, {0, 12.5f, 50, 37.5f}, {0, 0, 1, 1}},
      {"=IMAGE(\"yxo-cell:B2\",,0)", 0, 100, 20, true, {30, 0, 70, 20}, {0, 0, 1, 1}},
      // The middle half across of a picture twice as wide as the cell.
      {"=IMAGE(\"yxo-cell:B2\",,1)", 0, 50, 50, true, {0, 0, 50, 50}, {0.25f, 0, 0.75f, 1}},
      // A cell wider than the picture loses a quarter at the top and the bottom.
      {"=image(\"yxo-cell:$B$2\",\"logo\",1)", 0, 200, 50, true, {0, 0, 200, 50}, {0, 0.25f, 1, 0.75f}},
      {"=IMAGE(\"yxo-cell:B2\",,1)", 0, 100, 50, true, {0, 0, 100, 50}, {0, 0, 1, 1}},
      // Not a picture of a cell: the value is painted.
      {"=IMAGE(\"yxo-cell:B2\",,2)", 0, 50, 50, false, {}, {}},
      {"=1+IMAGE(\"yxo-cell:B2\")", 0, 50, 50, false, {}, {}},
      {"=IMAGE(\"yxo-cell:C3\")", 0, 50, 50, false, {}, {}},
      {"=IMAGE(\"yxo-cell:B2 \")", 0, 50, 50, false, {}, {}},
      {"", 0, 50, 50, false, {}, {}},
      // B2's own picture is fitted into the whole cell, with no inset.
      {"", 1, 50, 50, true, {0, 12.5f, 50, 37.5f}, {0, 0, 1, 1}},
  };
  PictureCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " row " + std::to_string(c.row));
    cache.begin_frame();
    const view::RectF cell{10, 20, 10 + c.width, 20 + c.height};
    const CellPicturePaint painted = paint_one_cell_picture(cache, c.formula, c.row, cell);
    EXPECT_EQ(painted.took, c.shown);
    if (!c.shown) {
      EXPECT_TRUE(painted.shapes.empty());
      continue;
    }
    ASSERT_EQ(painted.shapes.size(), 1u);
    const PaintedShape& image = painted.shapes[0];
    EXPECT_EQ(image.kind, PaintedShape::Kind::Image);
    const view::RectF want{cell.left + c.dest.left, cell.top + c.dest.top, cell.left + c.dest.right,
                           cell.top + c.dest.bottom};
    for (const auto& [got, expected] : {std::pair{image.rect, want}, std::pair{image.source, c.source}}) {
      EXPECT_NEAR(got.left, expected.left, 1e-3);
      EXPECT_NEAR(got.top, expected.top, 1e-3);
      EXPECT_NEAR(got.right, expected.right, 1e-3);
      EXPECT_NEAR(got.bottom, expected.bottom, 1e-3);
    }
    // Drawn clipped to the cell.
    EXPECT_LE(image.clip.right, cell.right + 1e-3);
    EXPECT_GE(image.clip.left, cell.left - 1e-3);
  }
  // One picture: decoded once for each size it was asked at, never per frame.
  EXPECT_LE(cache.stats().decodes, 3u);
}

TEST(CellPicturePaintTest, APictureThatCannotBeShownDrawsTheGreyPictureIconAndHidesTheValue) {
  const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0, ';'};
  const view::RectF cell{10, 20, 60, 70};
  PictureCache cache;
  for (const std::vector<std::uint8_t>& bytes : {gif, io::testing::make_png(8193, 10, 0)}) {
    for (int frame = 0; frame < 2; ++frame) {
      cache.begin_frame();
      const CellPicturePaint painted = paint_one_cell_picture(cache, "=IMAGE(\"yxo-cell:B2\",,1)", 0, cell, bytes);
      EXPECT_TRUE(painted.took);
      bool grey = false;
      for (const PaintedShape& s : painted.shapes) {
        EXPECT_NE(s.kind, PaintedShape::Kind::Image);
        EXPECT_NE(s.kind, PaintedShape::Kind::Text);
        // Inside the cell less 2 points, in the icon's grey.
        EXPECT_GE(s.rect.left, cell.left + 2 - 0.01f);
        EXPECT_LE(s.rect.right, cell.right - 2 + 0.01f);
        EXPECT_GE(s.rect.top, cell.top + 2 - 0.01f);
        EXPECT_LE(s.rect.bottom, cell.bottom - 2 + 0.01f);
        grey = grey || s.color == view::Rgba{130, 130, 130, 255};
      }
      EXPECT_TRUE(grey);
    }
  }
  // Refused on the header and remembered: nothing was decoded.
  EXPECT_EQ(cache.stats().decodes, 0u);
  EXPECT_EQ(cache.stats().refused, 2u);
  // A cell outside the painter's clip decodes nothing and still hides its value.
  model::Sheet sheet("Sheet1");
  sheet.set_cell_picture(0, 0, model::CellPicture{objects_shared_bytes(io::testing::make_png(10, 10, 0)), "image/png", ""});
  objects::ScreenCellPictures pictures(cache, sheet, 1.0f);
  view::RecordingPainter recorder;
  view::ClipScope clip(recorder, view::RectF{100, 100, 200, 200});
  EXPECT_TRUE(pictures.paint_picture(recorder, cell, 0, 0));
  EXPECT_TRUE(recorder.shapes.empty());
  EXPECT_EQ(cache.stats().decodes, 0u);
}

TEST_F(ObjectsLayerTest, AnImageFormulaShowsAnotherCellsPictureOnTheGridInPlaceOfItsValue) {
  const std::vector<std::uint8_t> png = io::testing::make_png(100, 50, 200);
  const std::string b64 = io::encode_base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  run("insert.picture", R"({"base64":")" + b64 + R"(","mime":"image/png","at":"B2","placement":"cell"})");
  run("cell.set", R"j({"cell":"A1","input":"=IMAGE(\"yxo-cell:B2\",,1)"})j");
  const std::vector<PaintedShape> shapes = paint();
  const grid::GridViewport& v = *last;
  const view::RectF a1 = v.cell_rect(0, 0);
  std::vector<const PaintedShape*> in_a1;
  for (const PaintedShape& s : shapes) {
    const bool inside = s.rect.left >= a1.left - 0.01f && s.rect.right <= a1.right + 0.01f &&
                        s.rect.top >= a1.top - 0.01f && s.rect.bottom <= a1.bottom + 0.01f;
    if (inside && s.kind == PaintedShape::Kind::Image) in_a1.push_back(&s);
    if (inside) {
      EXPECT_NE(s.kind, PaintedShape::Kind::Text) << s.text;
    }
  }
  ASSERT_EQ(in_a1.size(), 1u);
  EXPECT_NEAR(in_a1[0]->rect.width(), a1.width(), 0.01);
  EXPECT_NEAR(in_a1[0]->rect.height(), a1.height(), 0.01);
  // The cell's shape against the picture's 2:1 sets the crop.
  const float a = a1.width() / a1.height();
  if (a < 2.0f) {
    EXPECT_NEAR(in_a1[0]->source.left, (1 - a / 2) / 2, 1e-3);
    EXPECT_NEAR(in_a1[0]->source.top, 0, 1e-6);
  } else {
    EXPECT_NEAR(in_a1[0]->source.top, (1 - 2 / a) / 2, 1e-3);
    EXPECT_NEAR(in_a1[0]->source.left, 0, 1e-6);
  }
}

TEST(InkPaintTest, PressureShapesTheStrokeAndAnEffectColoursItAlongItsLength) {
  model::InkStyle style;
  style.width_cm = 0.3f;
  style.pressure = {1000, 8000, 16000, 24000, 32000};
  style.effect = model::InkEffect::Rainbow;
  model::Shape ink = test::ink_stroke("0,10;50,10;100,10;150,10;200,10", model::Color::rgb(0, 0, 0), style);
  const std::vector<PaintedShape> lines = test::paint_ink_stroke(ink, view::RectF{0, 0, 200, 20}, 1.0f).lines;
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GT(lines[i].width, lines[i - 1].width);
  EXPECT_NE(lines.front().color, lines.back().color);
  // A highlighter keeps its colour and only lets the cells show through.
  ink.ink->tool = model::InkTool::Highlighter;
  ink.ink->effect.reset();
  ink.ink->pressure.clear();
  ink.line = model::Color::rgb(255, 255, 0);
  const test::PaintedInk marker = test::paint_ink_stroke(ink, view::RectF{0, 0, 200, 20}, 1.0f);
  ASSERT_FALSE(marker.recording.shapes.empty());
  EXPECT_EQ(marker.recording.shapes.front().color, (view::Rgba{255, 255, 0, 115}));  // 45 % of its strength
}

TEST(InkPaintTest, PressureEffectsSparklesAndWideStrokesFollowTheirRules) {
  // A level stroke through `points` points one unit apart.
  auto stroke = [](std::size_t points) {
    std::string text;
    for (std::size_t i = 0; i < points; ++i) text += (i ? ";" : "") + std::to_string(i) + ",5";
    return test::ink_stroke(std::move(text), model::Color::rgb(10, 20, 30));
  };
  auto with_effect = [&](std::size_t points, model::InkEffect effect) {
    model::Shape ink = stroke(points);
    ink.ink->effect = effect;
    return test::paint_ink_stroke(ink, view::RectF{0, 0, static_cast<float>(points), 10}, 1.0f);
  };
  const float w = static_cast<float>(model::InkStyle{}.stroke_width_px());
  {
    // Each segment takes the pressure of its end point: 0.25 + 0.75 × p / 32767 of the width.
    model::Shape ink = stroke(3);
    ink.ink->pressure = {32767, 0, 32767};
    const std::vector<PaintedShape> lines = test::paint_ink_stroke(ink, view::RectF{0, 0, 10, 10}, 1.0f).lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].width, w * 0.25f);
    EXPECT_FLOAT_EQ(lines[1].width, w);
    // One pressure short of the points: one plain polyline at the full width.
    ink.ink->pressure.pop_back();
    for (const PaintedShape& l : test::paint_ink_stroke(ink, view::RectF{0, 0, 10, 10}, 1.0f).lines)
      EXPECT_FLOAT_EQ(l.width, w);
  }
  {
    // A galaxy of 20 segments sparkles after segments 0, 9 and 18; its colours run from the first stop to the last.
    const test::PaintedInk galaxy = with_effect(21, model::InkEffect::Galaxy);
    ASSERT_EQ(galaxy.lines.size(), 20u);
    EXPECT_EQ(galaxy.lines.front().color, (view::Rgba{41, 32, 114, 255}));
    EXPECT_EQ(galaxy.lines.back().color, (view::Rgba{47, 48, 142, 255}));
    std::vector<float> sparkles;
    for (const PaintedShape& s : galaxy.recording.shapes)
      if (s.kind == PaintedShape::Kind::Polygon && s.color == (view::Rgba{216, 236, 255, 255}))
        sparkles.push_back((s.rect.left + s.rect.right) / 2);
    EXPECT_EQ(sparkles.size(), 3u);
    if (sparkles.size() == 3u) {
      EXPECT_NEAR(sparkles[0], 1, 0.05);
      EXPECT_NEAR(sparkles[1], 10, 0.05);
      EXPECT_NEAR(sparkles[2], 19, 0.05);
    }
  }
  {
    // Past 4,096 segments a rainbow stroke goes on in its end colour.
    const std::vector<PaintedShape> lines = with_effect(5001, model::InkEffect::Rainbow).lines;
    ASSERT_EQ(lines.size(), 5000u);
    EXPECT_EQ(lines[0].color, (view::Rgba{245, 70, 75, 255}));
    EXPECT_NE(lines[4095].color, (view::Rgba{168, 104, 230, 255}));
    EXPECT_EQ(lines[4096].color, (view::Rgba{168, 104, 230, 255}));
    EXPECT_EQ(lines[4999].color, (view::Rgba{168, 104, 230, 255}));
    // Eleven segments: the second is halfway between the first two stops.
    const std::vector<PaintedShape> short_lines = with_effect(12, model::InkEffect::Rainbow).lines;
    ASSERT_EQ(short_lines.size(), 11u);
    EXPECT_EQ(short_lines[1].color, (view::Rgba{250, 122, 71, 255}));
    EXPECT_EQ(short_lines[2].color, (view::Rgba{255, 174, 67, 255}));
  }
  {
    // A pen stroke wider than 8 points shows at 45 % strength too.
    const std::vector<PaintedShape> lines = test::paint_ink_stroke(stroke(3), view::RectF{0, 0, 10, 10}, 9.0f / w + 0.01f).lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].color, (view::Rgba{10, 20, 30, 115}));
  }
}

TEST_F(ObjectsLayerTest, ASlicerShowsItsCaptionAndOneButtonPerItem) {
  run("cell.set", R"({"cell":"A1","input":"Region"})");
  run("cell.set", R"({"cell":"A2","input":"North"})");
  run("cell.set", R"({"cell":"A3","input":"South"})");
  run("cell.set", R"({"cell":"A4","input":"North"})");
  run("insert.table", R"({"range":"A1:A4"})");
  run("insert.slicer", R"({"column":"Region","at":"D2","width":168,"height":200})");
  const std::vector<PaintedShape> shapes = paint();
  auto count = [&](const std::string& text) {
    return std::count_if(shapes.begin(), shapes.end(),
                         [&](const PaintedShape& s) { return s.kind == PaintedShape::Kind::Text && s.text == text; });
  };
  // The cells A2 and A4 and their one button; A3 and its button.
  EXPECT_EQ(count("North"), 3);
  EXPECT_EQ(count("South"), 2);
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.slicers_painted, 1u);
  const model::Slicer& s = sheet().slicers.at(0);
  const std::optional<view::RectF> r = objects::anchor_rect(*last, s.anchor);
  ASSERT_TRUE(r.has_value());
  const objects::SlicerLayout layout =
      objects::lay_out_slicer(*h.app.engine.active_document()->workbook, s, *r, last->zoom);
  ASSERT_EQ(layout.buttons.size(), 2u);
  EXPECT_EQ(objects::slicer_button_at(layout, {layout.buttons[1].rect.left + 3, layout.buttons[1].rect.top + 3}),
            std::optional<std::string>("South"));
  // A press on South's button filters the table to it: North's rows are hidden.
  click(layout.buttons[1].rect.left + 3, layout.buttons[1].rect.top + 3);
  const model::Sheet& filtered = sheet();
  ASSERT_TRUE(filtered.slicers.at(0).selected.has_value());
  EXPECT_EQ(*filtered.slicers.at(0).selected, (std::vector<std::string>{"South"}));
  EXPECT_TRUE(filtered.row_hidden(1) || filtered.row_hidden_by_filter(1));
  EXPECT_FALSE(filtered.row_hidden(2) || filtered.row_hidden_by_filter(2));
}

TEST_F(ObjectsLayerTest, AChartLiesOnASoftShadowAndAWhiteGroundBeneathItsScene) {
  insert_chart();
  const std::vector<PaintedShape> shapes = paint();
  const std::optional<view::RectF> r = objects::anchor_rect(*last, sheet().charts.at(0).anchor);
  ASSERT_TRUE(r.has_value());
  // The shadow: the chart's rectangle 1.5 points lower, black at alpha 18, corners of radius 2.
  const auto shadow = std::find_if(shapes.begin(), shapes.end(), [](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Polygon && s.color == view::Rgba{0, 0, 0, 18};
  });
  ASSERT_NE(shadow, shapes.end());
  EXPECT_NEAR(shadow->rect.left, r->left, 0.01);
  EXPECT_NEAR(shadow->rect.right, r->right, 0.01);
  EXPECT_NEAR(shadow->rect.top, r->top + 1.5f, 0.01);
  EXPECT_NEAR(shadow->rect.bottom, r->bottom + 1.5f, 0.01);
  // Rounded: no corner point of the rectangle itself.
  for (const view::PointF& pt : shadow->points)
    EXPECT_FALSE(std::abs(pt.x - r->left) < 0.01f && std::abs(pt.y - (r->top + 1.5f)) < 0.01f);
  // Then the white ground over the chart's rectangle, then the scene: the bars come later.
  const auto ground = std::find_if(shadow, shapes.end(), [&](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Rect && s.color == view::kWhite && std::abs(s.rect.left - r->left) < 0.01f &&
           std::abs(s.rect.bottom - r->bottom) < 0.01f;
  });
  ASSERT_NE(ground, shapes.end());
  const std::vector<view::RectF> bars = bars_in(shapes, *r);
  ASSERT_EQ(bars.size(), 2u);
  const auto first_bar = std::find_if(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
    return s.kind == PaintedShape::Kind::Rect && s.rect == bars[0];
  });
  EXPECT_LT(ground - shapes.begin(), first_bar - shapes.begin());
}

TEST_F(ObjectsLayerTest, ASlicerIsRoundedAndTakesTheColoursOfEachPalette) {
  insert_region_slicer();
  run("slicer.toggle", R"({"slicer":)" + std::to_string(sheet().slicers.at(0).id) + R"(,"value":"South"})");
  const struct {
    bool dark;
    view::Rgba body, outline, header, caption, selected, unselected_text, unselected_fill;
  } palettes[] = {
      {false, {243, 243, 243, 255}, {224, 224, 224, 255}, {223, 241, 230, 255}, {11, 94, 49, 255}, {16, 124, 65, 255},
       {97, 97, 97, 255}, {235, 235, 235, 255}},
      {true, {41, 41, 41, 255}, {72, 72, 72, 255}, {35, 69, 49, 255}, {63, 168, 108, 255}, {92, 197, 135, 255},
       {176, 176, 176, 255}, {66, 66, 66, 255}},
  };
  for (const auto& c : palettes) {
    h.app.ui_state.dark = c.dark;
    h.app.ui_state.system_theme = false;
    const std::vector<PaintedShape> shapes = paint();
    const model::Slicer& slicer = sheet().slicers.at(0);
    const std::optional<view::RectF> r = objects::anchor_rect(*last, slicer.anchor);
    ASSERT_TRUE(r.has_value());
    const float z = last->zoom;
    const objects::SlicerLayout layout = objects::lay_out_slicer(*h.app.engine.active_document()->workbook, slicer, *r, z);
    ASSERT_EQ(layout.buttons.size(), 2u);
    auto first_of = [&](PaintedShape::Kind kind, view::Rgba colour) {
      return std::find_if(shapes.begin(), shapes.end(),
                          [&](const PaintedShape& s) { return s.kind == kind && s.color == colour; });
    };
    // The corner cut of a rounded rectangle of radius `radius`: its top edge starts `radius` in.
    auto top_left_inset = [](const PaintedShape& s) {
      float inset = 1e9f;
      for (const view::PointF& pt : s.points)
        if (std::abs(pt.y - s.rect.top) < 0.01f) inset = std::min(inset, pt.x - s.rect.left);
      return inset;
    };
    const auto shadow = first_of(PaintedShape::Kind::Polygon, view::Rgba{0, 0, 0, 18});
    ASSERT_NE(shadow, shapes.end()) << c.dark;
    EXPECT_NEAR(shadow->rect.top, r->top + 1.5f, 0.01);
    EXPECT_NEAR(top_left_inset(*shadow), 4 * z, 0.01);
    const auto body = first_of(PaintedShape::Kind::Polygon, c.body);
    ASSERT_NE(body, shapes.end()) << c.dark;
    EXPECT_NEAR(body->rect.top, r->top, 0.01);
    EXPECT_NEAR(body->rect.bottom, r->bottom, 0.01);
    EXPECT_NEAR(top_left_inset(*body), 4 * z, 0.01);
    // The outline inside the panel: a line of width 1 in the outline colour, no point outside.
    const auto outline = first_of(PaintedShape::Kind::Line, c.outline);
    ASSERT_NE(outline, shapes.end()) << c.dark;
    for (auto s = outline; s != shapes.end() && s->kind == PaintedShape::Kind::Line && s->color == c.outline; ++s) {
      EXPECT_GE(s->rect.left, r->left + 0.49f);
      EXPECT_LE(s->rect.bottom, r->bottom - 0.49f);
    }
    // The header: rounded at the top, its lower strip square.
    const auto header = first_of(PaintedShape::Kind::Polygon, c.header);
    ASSERT_NE(header, shapes.end()) << c.dark;
    EXPECT_NEAR(header->rect.bottom, r->top + 26 * z, 0.01);
    const auto strip = first_of(PaintedShape::Kind::Rect, c.header);
    ASSERT_NE(strip, shapes.end()) << c.dark;
    EXPECT_NEAR(strip->rect.top, r->top + 22 * z, 0.01);
    EXPECT_NEAR(strip->rect.bottom, r->top + 26 * z, 0.01);
    const std::vector<const PaintedShape*> captions = [&] {
      std::vector<const PaintedShape*> out;
      for (const PaintedShape& s : shapes)
        if (s.kind == PaintedShape::Kind::Text && s.text == "Region" && s.color == c.caption) out.push_back(&s);
      return out;
    }();
    EXPECT_EQ(captions.size(), 1u) << c.dark;
    // South is chosen (white on the light interface's green, the dark text
    // field's ground on the dark one's light green), North not; buttons
    // rounded by 3 × zoom.
    for (const objects::SlicerButton& b : layout.buttons) {
      const view::Rgba fill = b.selected ? c.selected : c.unselected_fill;
      const view::Rgba ink = b.selected ? (c.dark ? view::Rgba{31, 31, 31, 255} : view::kWhite) : c.unselected_text;
      const auto button = std::find_if(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
        return s.kind == PaintedShape::Kind::Polygon && s.color == fill && std::abs(s.rect.left - b.rect.left) < 0.01f &&
               std::abs(s.rect.top - b.rect.top) < 0.01f;
      });
      ASSERT_NE(button, shapes.end()) << b.item << c.dark;
      EXPECT_NEAR(top_left_inset(*button), 3 * z, 0.01);
      EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
        return s.kind == PaintedShape::Kind::Text && s.text == b.item && s.color == ink && b.rect.contains(s.points.front());
      })) << b.item << c.dark;
    }
    EXPECT_EQ(layout.buttons[1].item, "South");
    EXPECT_TRUE(layout.buttons[1].selected);
  }
}

TEST_F(ObjectsLayerTest, TheClearFilterButtonIsTheInterfacesFilterIconInTheColourOfTheSlicersState) {
  insert_region_slicer();
  const objects::SlicerPalette c = objects::slicer_palette(Palette::light());
  for (const bool filtering : {false, true}) {
    SCOPED_TRACE(filtering);
    if (filtering) run("slicer.toggle", R"({"slicer":)" + std::to_string(sheet().slicers.at(0).id) + R"(,"value":"South"})");
    const std::vector<PaintedShape> shapes = paint();
    const model::Slicer& slicer = sheet().slicers.at(0);
    const std::optional<view::RectF> r = objects::anchor_rect(*last, slicer.anchor);
    ASSERT_TRUE(r.has_value());
    const view::RectF clear = objects::lay_out_slicer(*h.app.engine.active_document()->workbook, slicer, *r, last->zoom).clear;
    const view::Rgba ink = filtering ? c.selected_fill : c.unselected_text;
    // What the icon list's "filter" icon paints into the button's square, in that colour.
    view::RecordingPainter reference;
    const view::FixedAdvanceMeasure measure;
    ASSERT_TRUE(objects::paint_named_icon(reference, measure, clear, "filter", ink));
    ASSERT_FALSE(reference.shapes.empty());
    std::vector<const PaintedShape*> drawn;
    for (const PaintedShape& s : shapes) {
      if (s.kind == PaintedShape::Kind::Text) continue;
      if (s.rect.left >= clear.left - 0.01f && s.rect.right <= clear.right + 0.01f && s.rect.top >= clear.top - 0.01f &&
          s.rect.bottom <= clear.bottom + 0.01f)
        drawn.push_back(&s);
    }
    // The slicer's button is exactly that icon: the same pieces at the same points, nothing of its own.
    ASSERT_EQ(drawn.size(), reference.shapes.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i]->kind, reference.shapes[i].kind) << i;
      EXPECT_EQ(drawn[i]->color, ink) << i;
      EXPECT_EQ(drawn[i]->points, reference.shapes[i].points) << i;
    }
  }
  // A name the list does not hold paints nothing.
  view::RecordingPainter none;
  EXPECT_FALSE(objects::paint_named_icon(none, view::FixedAdvanceMeasure{}, view::RectF{0, 0, 16, 16}, "no such icon", view::kBlack));
  EXPECT_TRUE(none.shapes.empty());
}

TEST_F(ObjectsLayerTest, TheLayerKeeps64ScenesAndAClosedWorkbooksChartsGoOnTheNextFrame) {
  insert_chart();
  paint();
  const chart::ChartCache& charts = objects::object_layer(h.app.objects).charts;
  EXPECT_EQ(charts.scene_stats().entries, 1u);
  // A second workbook with 70 charts, all drawn: 64 scenes stay, the oldest went first.
  h.app.engine.new_workbook();
  run("cell.set", R"({"cell":"A1","input":"1"})");
  run("cell.set", R"({"cell":"A2","input":"2"})");
  for (int i = 0; i < 70; ++i) {
    run("insert.chart", R"({"range":"A1:A2","type":"column","at":"C)" + std::to_string(1 + i * 2) + R"(","width":60,"height":20})");
  }
  run("view.zoom", R"({"percent":10})");
  paint();
  EXPECT_EQ(objects::object_layer(h.app.objects).counters.charts_painted, 70u);
  EXPECT_EQ(charts.scene_stats().entries, 64u);
  EXPECT_LE(charts.scene_stats().bytes, std::size_t{48} << 20);
  // The first workbook's chart, the least recently drawn, went first; drawn
  // again it comes back in place of the second workbook's oldest.
  const std::size_t renders = charts.scene_stats().misses;
  h.app.engine.set_active_document(0);
  paint();
  EXPECT_EQ(charts.scene_stats().misses, renders + 1);
  EXPECT_EQ(charts.scene_stats().entries, 64u);
  paint();
  EXPECT_EQ(charts.scene_stats().misses, renders + 1);
  // Closing the second workbook releases its scenes on the next frame,
  // though that frame draws nothing new.
  h.app.engine.close_document(1);
  paint();
  EXPECT_EQ(charts.scene_stats().misses, renders + 1);
  EXPECT_EQ(charts.scene_stats().entries, 1u);
  EXPECT_EQ(charts.resolution_stats().entries, 1u);
}

TEST_F(ObjectsLayerTest, ShapeTextsAreReadAndWrappedOnceUntilTheirTextTheirWorkbookOrTheirWidthChanges) {
  run("cell.set", R"({"cell":"B1","input":"first words"})");
  run("insert.textBox", R"({"at":"C3","width":120,"height":80,"text":"a text long enough to wrap over several lines of the box"})");
  run("insert.shape", R"({"kind":"rectangle","at":"F3","width":120,"height":60})");
  // The rectangle shows B1 (a link, read from the cell).
  engine::Document& doc = h.app.engine.documents_mut()[0];
  auto linked = std::make_shared<model::Workbook>(*doc.workbook);
  linked->sheet_mut(0)->shapes.at(1).text_link = "B1";
  doc.workbook = linked;
  const objects::ShapeTextCache& texts = objects::object_layer(h.app.objects).shape_texts;
  auto drawn = [](const std::vector<PaintedShape>& shapes, const std::string& text) {
    return std::any_of(shapes.begin(), shapes.end(),
                       [&](const PaintedShape& s) { return s.kind == PaintedShape::Kind::Text && s.text == text; });
  };
  EXPECT_TRUE(drawn(paint(), "first words"));
  EXPECT_EQ(texts.texts_read(), 2u);
  EXPECT_EQ(texts.wraps(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(drawn(paint(), "first words"));
  EXPECT_EQ(texts.texts_read(), 2u);
  EXPECT_EQ(texts.wraps(), 2u);
  // An edit makes a new snapshot: both texts are read again, only the changed one is wrapped again.
  run("cell.set", R"({"cell":"B1","input":"other words"})");
  const std::vector<PaintedShape> edited = paint();
  EXPECT_TRUE(drawn(edited, "other words"));
  EXPECT_FALSE(drawn(edited, "first words"));
  EXPECT_EQ(texts.texts_read(), 4u);
  EXPECT_EQ(texts.wraps(), 3u);
  // Another zoom (kept in the sheet, so a new snapshot too) is another
  // width and font size: both are read and wrap again, once.
  run("view.zoom", R"({"percent":150})");
  paint();
  paint();
  EXPECT_EQ(texts.wraps(), 5u);
  EXPECT_EQ(texts.texts_read(), 6u);
}

}  // namespace
}  // namespace tabloom::gui
