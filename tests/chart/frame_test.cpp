// The frame around the plot: size guard, title, legend layouts, data table
// and the drawing limits.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/render.h"
#include "chart/render/internal/render.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using model::ChartKind;
using model::LegendPos;
using testing::FixedMeasure;
using testing::prims_of;
using testing::texts_of;

// Checks how a whole chart shares its canvas between title, legend, data table, axis titles and
// plot, and that oversized or non-finite input is cut down before drawing. Some tests run
// render_chart from end to end, others call one layout step such as layout_legend or
// data_table_layout with a given area and compare the space left over. Input comes from series and
// resolved, and FixedMeasure makes text widths exact, so expected positions can be worked out by
// hand. The last test draws each chart kind up to Combo at three sizes and passes the scenes to
// all_inside.
ResolvedSeries series(std::string name, std::vector<std::optional<double>> values, Rgba colour = Rgba::hex(0x156082)) {
  ResolvedSeries s;
  s.name = std::move(name);
  s.values = std::move(values);
  s.color = colour;
  return s;
}

ResolvedChart resolved(std::vector<ResolvedSeries> s) {
  ResolvedChart r;
  r.series = std::move(s);
  return r;
}

// The edges count as inside, and a NaN coordinate fails because each comparison with it is false.
bool point_inside(Point q, float W, float H) { return q.x >= 0 && q.x <= W && q.y >= 0 && q.y <= H; }

// A primitive holds one shape, so at most one branch in the two chains applies to it. For a wedge
// the full circle of its outer radius must fit, even if the slice covers a small part of it. For
// text only the anchor point is tested, not the width of the string.
bool all_inside(const ChartScene& scene, float W, float H) {
  for (const ChartPrim& p : scene) {
    if (const auto* g = std::get_if<Polygon>(&p)) {
      for (const Point& q : g->points) {
        if (!point_inside(q, W, H)) return false;
      }
    } else if (const auto* w = std::get_if<Wedge>(&p)) {
      if (!std::isfinite(w->start) || !std::isfinite(w->end) || w->inner < 0 || w->inner > w->outer) return false;
      if (w->cx - w->outer < 0 || w->cx + w->outer > W || w->cy - w->outer < 0 || w->cy + w->outer > H) return false;
    }
    if (const auto* r = std::get_if<Rect>(&p)) {
      if (r->x < 0 || r->y < 0 || r->x + r->w > W || r->y + r->h > H) return false;
    } else if (const auto* l = std::get_if<Polyline>(&p)) {
      for (const Point& q : l->points) {
        if (!point_inside(q, W, H)) return false;
      }
    } else if (const auto* t = std::get_if<Text>(&p)) {
      // Written as a negated range so that a NaN anchor is rejected too.
      if (!(t->x >= 0 && t->x <= W && t->y >= 0 && t->y <= H)) return false;
    } else if (const auto* c = std::get_if<Circle>(&p)) {
      if (c->cx - c->radius < 0 || c->cx + c->radius > W || c->cy - c->radius < 0 || c->cy + c->radius > H) return false;
    }
  }
  return true;
}

TEST(ChartFrameTest, SizeGuard) {
  FixedMeasure m;
  model::Chart c;
  const ResolvedChart r = resolved({series("a", {1.0})});
  EXPECT_TRUE(render_chart(c, r, 0.5f, 300, m).empty());
  EXPECT_TRUE(render_chart(c, r, NAN, 300, m).empty());
  // The limit is inclusive: 10,000,000 still draws and one more does not. Both numbers are exact
  // as floats, so the two cases stay distinct. A rejected size gives an empty scene.
  EXPECT_TRUE(render_chart(c, r, 400, 10'000'001.0f, m).empty());
  EXPECT_FALSE(render_chart(c, r, 10'000'000.0f, 300, m).empty());
}

model::Chart chart_with(ChartKind kind, std::string title, LegendPos legend) {
  model::Chart c;
  c.kind = kind;
  c.title.emplace(std::move(title));
  c.legend = legend;
  return c;
}

TEST(ChartFrameTest, TitleAndBottomLegendLeaveThePlotArea) {
  FixedMeasure m;
  // Inside the margin of 10 the title takes 22.2 at the top, and one legend row of 14.4 plus a gap
  // of 4 takes 18.4 at the bottom: 300 - 20 - 22.2 - 18.4 = 239.4. That is less than the width of
  // 380, so it sets the pie's radius.
  const model::Chart c = chart_with(ChartKind::Pie, "Sales", LegendPos::Bottom);
  const ChartScene s = render_chart(c, resolved({series("a", {1.0})}), 400, 300, m);
  // The title is the first text drawn. The pointer leads into the scene, so it stays valid after
  // the temporary vector is gone.
  const auto title = prims_of<Text>(s).front();
  EXPECT_EQ(title->text, "Sales");
  EXPECT_EQ(title->size, 14);
  EXPECT_EQ(title->x, 200);
  EXPECT_EQ(title->y, 10);
  // The pie family receives (10, 32.2, 380, 239.4).
  const auto wedges = prims_of<Wedge>(s);
  ASSERT_EQ(wedges.size(), 1u);
  EXPECT_FLOAT_EQ(wedges[0]->cx, 200);
  EXPECT_FLOAT_EQ(wedges[0]->cy, 32.2f + 239.4f / 2);
  EXPECT_FLOAT_EQ(wedges[0]->outer, 239.4f / 2 * 0.92f);
}

TEST(ChartFrameTest, TitleRules) {
  FixedMeasure m;
  model::Chart c;
  const ResolvedChart one = resolved({series("Only", {1.0})});
  // A missing title falls back to the series name, but only if there is exactly one series. A
  // title of blanks counts as set and suppresses the fallback, so blank and missing must be kept
  // apart.
  EXPECT_EQ(chart_title(c, one), "Only");
  c.title = "   ";
  EXPECT_EQ(chart_title(c, one), std::nullopt);
  c.title.reset();
  EXPECT_EQ(chart_title(c, resolved({series("a", {1.0}), series("b", {1.0})})), std::nullopt);
  // A small chart: margin 2 and a title of 4.8 points.
  c.title = "T";
  const ChartScene s = render_chart(c, one, 100, 40, m);
  EXPECT_FLOAT_EQ(prims_of<Text>(s).front()->size, 4.8f);
  EXPECT_FLOAT_EQ(prims_of<Text>(s).front()->y, 2);
}

TEST(ChartFrameTest, LegendLayoutsByPosition) {
  FixedMeasure m;
  // Entries "aaaa": swatch 7.2 + 4 + 18 = 29.2 wide at size 9.
  std::vector<LegendEntry> entries(50, LegendEntry{"aaaa", kWhite, LegendMarker::Swatch});
  // A sixth entry in a row would need 6 x 29.2 + 5 x 11.7 = 233.7, more than the 200 available. At
  // the sides there is one column of 100 / 14.4, rounded down to 6 rows, and the plot loses its
  // width of 29.2 plus a gap of 8. Entries that do not fit are left out.
  const PlotRect A{0, 0, 200, 100};
  struct Case {
    LegendPos pos;
    PlotRect want;
    std::size_t texts;
  };
  // Top and bottom: 0.3 x 100 / 14.4 gives 2 rows of 5 entries (5 x 29.2 + 4 x 11.7 = 192.8).
  const Case cases[] = {
      {LegendPos::None, A, 0},
      {LegendPos::Bottom, PlotRect{0, 0, 200, 100 - 28.8f - 4}, 10},
      {LegendPos::Top, PlotRect{0, 32.8f, 200, 100 - 28.8f - 4}, 10},
      {LegendPos::Right, PlotRect{0, 0, 200 - 29.2f - 8, 100}, 6},
      {LegendPos::Left, PlotRect{29.2f + 8, 0, 200 - 29.2f - 8, 100}, 6},
  };
  for (const Case& c : cases) {
    // A new builder for each case keeps the text counts from adding up.
    SceneBuilder b(m, {});
    const PlotRect got = layout_legend(b, entries, c.pos, A);
    EXPECT_FLOAT_EQ(got.x, c.want.x);
    EXPECT_FLOAT_EQ(got.y, c.want.y);
    EXPECT_FLOAT_EQ(got.w, c.want.w);
    EXPECT_FLOAT_EQ(got.h, c.want.h);
    EXPECT_EQ(prims_of<Text>(b.prims).size(), c.texts);
  }
}

TEST(ChartFrameTest, LegendEntriesByKind) {
  model::Chart c;
  ResolvedSeries a = series("A", {1.0, 2.0});
  model::Trendline t;
  a.trendlines.assign(10, ResolvedTrendline{t, kWhite});
  c.kind = ChartKind::Line;
  auto e = legend_entries(c, resolved({a, a}));
  // The two series carry 20 trendlines between them, but only 16 get an entry, placed after the
  // series entries.
  ASSERT_EQ(e.size(), 2u + 16u);
  EXPECT_EQ(e[0].marker, LegendMarker::ShortLine);
  EXPECT_EQ(e[2].label, "Linear (A)");
  c.kind = ChartKind::Waterfall;
  e = legend_entries(c, resolved({a}));
  // A waterfall lists its kinds of bar instead of its series, the last being the total in the
  // series colour. The ten trendlines add nothing here or in the pie below, which has one entry
  // per category.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].label, "Increase");
  EXPECT_EQ(e[2].colour, a.color);
  c.kind = ChartKind::Pie;
  ResolvedChart pie = resolved({a});
  pie.categories = {"x", "y"};
  e = legend_entries(c, pie);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].label, "y");
  c.legend = LegendPos::None;
  EXPECT_TRUE(legend_entries(c, pie).empty());
}

TEST(ChartFrameTest, DataTableLayouts) {
  std::vector<ResolvedSeries> ten(10, series("s", {1.0}));
  struct Case {
    std::size_t series;
    float available;
    std::optional<float> height;
    std::size_t shown;
    bool truncated;
  };
  // The heights fit 13 for the header and 11 per row: 24 for one series, 46 for three. Ten series
  // would need 123, so in 60 the table shows three rows and a row marking the cut, 13 + 4 x 11 =
  // 57. The smallest cut form is 13 + 2 x 11 = 35.
  const Case cases[] = {
      {10, 60, 57, 3, true},
      {3, 33, std::nullopt, 0, false},  // the smallest form (35) does not fit in 33: left out
      {1, 33, 24, 1, false},
      {3, 112, 46, 3, false},
      {3, 30, std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    const auto L = data_table_layout(resolved(std::vector<ResolvedSeries>(c.series, series("s", {1.0}))), c.available);
    // Stops the test on a mismatch, since the lines below read the layout and the expected height.
    ASSERT_EQ(L.has_value(), c.height.has_value()) << c.series << " " << c.available;
    if (!L) continue;
    EXPECT_FLOAT_EQ(L->height, *c.height);
    EXPECT_LE(L->height, c.available);
    EXPECT_EQ(L->shown, c.shown);
    EXPECT_EQ(L->truncated, c.truncated);
  }
}

TEST(ChartFrameTest, DataTableColumnsAndEllipsis) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  std::vector<std::optional<double>> values(100, 1.0);
  const ResolvedChart r = resolved({series("s", values)});
  // A label column of 104 and ten value columns of 30, the last one "…".
  draw_data_table(b, model::ChartDataTable{}, r, PlotRect{0, 0, 404, 24}, DataTableLayout{1, 24, false});
  const auto texts = texts_of(b.prims);
  // The layout is not truncated, so the one ellipsis stands for columns left out, not for rows.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "\xE2\x80\xA6"), 1);
  // The header "1" and the nine cells shown.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "1"), 1 + 9);
}

TEST(ChartFrameTest, DrawingLimits) {
  FixedMeasure m;
  model::Chart c;
  c.legend = LegendPos::Right;
  ResolvedChart r;
  for (int i = 0; i < 300; ++i) r.series.push_back(series("s", {1.0}));
  EXPECT_TRUE(needs_limiting(r));
  EXPECT_EQ(limit_resolved_chart(r).series.size(), 255u);
  ResolvedChart fine = resolved({series("a", {1.0})});
  EXPECT_FALSE(needs_limiting(fine));
  fine.up_down_bars = ResolvedUpDownBars{NAN, kWhite, kWhite};
  EXPECT_TRUE(needs_limiting(fine));
  // A gap width that is not a number is replaced by 150; the bars themselves are kept.
  EXPECT_EQ(limit_resolved_chart(fine).up_down_bars->gap_width, 150);
  fine.up_down_bars.reset();
  fine.series[0].values.push_back(INFINITY);
  EXPECT_TRUE(needs_limiting(fine));
  // The infinite value becomes a blank, not a zero: an optional holding 0 would still test as
  // true.
  EXPECT_FALSE(limit_resolved_chart(fine).series[0].values[1]);
}

TEST(ChartFrameTest, AxisTitlesTakeTheirSpaceAndPiesHaveNone) {
  FixedMeasure m;
  model::Chart c;
  c.x_title = std::string(500, 'x');
  SceneBuilder b(m, {});
  const PlotRect r = plot_area_layout(b, c, PlotRect{0, 0, 20, 100});
  // The title takes 100 - 84 = 16 of the height, although 500 characters are far wider than the
  // area of 20.
  EXPECT_FLOAT_EQ(r.h, 84);
  c.kind = ChartKind::Pie;
  c.x_title = "X";
  const auto texts = texts_of(render_chart(c, resolved({series("a", {1.0}), series("b", {2.0})}), 400, 300, m));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "X"), 0);
}

TEST(ChartFrameTest, EveryKindStaysInsideTheCanvas) {
  FixedMeasure m;
  ResolvedChart r;
  for (int i = 0; i < 3; ++i) {
    ResolvedSeries s = series("s", {});
    // Spikes of a million at j = 3, 10, 17 and so on stand beside values within 100 of zero, and
    // index 5 is blank, so the scales have to cope with extreme ranges and gaps.
    for (int j = 0; j < 40; ++j) s.values.push_back(std::sin(j * 0.3 + i) * 100 + (j % 7 == 3 ? 1e6 : 0));
    s.values[5].reset();
    r.series.push_back(s);
  }
  // Relies on Combo being the last enumerator and on the values running from 0 without gaps; a
  // kind placed after Combo would not be drawn here.
  for (int k = 0; k <= static_cast<int>(ChartKind::Combo); ++k) {
    model::Chart c;
    c.kind = static_cast<ChartKind>(k);
    c.title = "A title that is far too long to fit in a small chart at all";
    c.data_labels = true;
    c.data_table = model::ChartDataTable{};
    // The smallest canvas, 3 x 2, passes the size guard yet has no room for the title, labels and
    // data table, so the layout steps must not push anything past the edges.
    for (auto [W, H] : {std::pair{400.0f, 300.0f}, {60.0f, 40.0f}, {3.0f, 2.0f}}) {
      const ChartScene s = render_chart(c, r, W, H, m);
      EXPECT_TRUE(all_inside(s, W, H)) << k << " " << W;
    }
  }
}

}  // namespace
}  // namespace tabloom::chart
