// Column, bar, line, area and combo charts: stacking into point spans, the
// value axes, then areas, bars and lines with their labels, up/down bars,
// trend lines and error bars.
#include <algorithm>
#include <cmath>

#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

using model::ChartKind;

// Categories beyond this count are not drawn, which bounds every per-category table below.
constexpr std::size_t kMaxCategories = 20'000;
// Above this many categories no data labels are drawn at all, whatever the series ask for.
constexpr std::size_t kMaxLabelledCategories = 200;
constexpr std::size_t kAreaThinLimit = 4000;

// The order matters: is_bar, is_line and is_area test ranges, so bars come first, then lines, then
// areas.
enum class SeriesStyle : std::uint8_t {
  ClusteredBars, StackedBars, PercentBars, PlainLine, StackedLine, PercentLine, PlainArea, StackedArea, PercentArea
};

// Kinds that aren't listed, plain columns and bars among them, fall through to clustered bars.
SeriesStyle series_style(ChartKind k) {
  switch (k) {
    case ChartKind::ColumnStacked: case ChartKind::BarStacked: return SeriesStyle::StackedBars;
    case ChartKind::ColumnStacked100: case ChartKind::BarStacked100: return SeriesStyle::PercentBars;
    case ChartKind::Line: case ChartKind::LineMarkers: case ChartKind::Scatter: case ChartKind::ScatterLines:
    case ChartKind::Radar: case ChartKind::Stock:
      return SeriesStyle::PlainLine;
    case ChartKind::LineStacked: return SeriesStyle::StackedLine;
    case ChartKind::LineStacked100: return SeriesStyle::PercentLine;
    case ChartKind::Area: return SeriesStyle::PlainArea;
    case ChartKind::AreaStacked: return SeriesStyle::StackedArea;
    case ChartKind::AreaStacked100: return SeriesStyle::PercentArea;
    default: return SeriesStyle::ClusteredBars;
  }
}

// The number is the middle index into the totals table of render_category_chart, which has room
// for three groups per axis.
std::optional<int> percent_group(SeriesStyle s) {
  if (s == SeriesStyle::PercentBars) return 0;
  if (s == SeriesStyle::PercentLine) return 1;
  if (s == SeriesStyle::PercentArea) return 2;
  return std::nullopt;
}

bool is_bar(SeriesStyle s) { return s <= SeriesStyle::PercentBars; }
bool is_line(SeriesStyle s) { return s >= SeriesStyle::PlainLine && s <= SeriesStyle::PercentLine; }
bool is_area(SeriesStyle s) { return s >= SeriesStyle::PlainArea; }

// Both ends are in data units, before any scaling. The top is the value end and lies below the
// base for a negative value: an unstacked -5 has base 0 and top -5.
struct Span {
  double base = 0;
  double top = 0;
};

// An index past the end of the values counts as an empty cell, so a short series follows the
// chart's empty-cell setting too.
std::optional<double> point_value(const model::Chart& chart, const std::vector<std::optional<double>>& values,
                                  std::size_t j) {
  if (j < values.size() && values[j]) return values[j];
  if (chart.empty_cells == model::ChartEmptyCells::Zero) return 0.0;
  return std::nullopt;
}

// Held back until bars and lines are drawn, so that these don't cover the text. The labels pointer
// borrows from the resolved chart and is null when the series has no label settings.
struct AreaLabel {
  Point at;
  std::string text;
  const model::SeriesLabels* labels;
};

// Draws one series' bars, merging bars thinner than a quarter unit per whole unit.
class BarPainter {
 public:
  BarPainter(SceneBuilder& b, float bar_width, bool horizontal, Rgba colour, std::optional<Stroke> outline,
             std::size_t positions, std::size_t place, bool thin)
      : b_(b), bw_(bar_width), horizontal_(horizontal), colour_(colour), outline_(outline), positions_(positions),
        place_(place), thin_(thin) {}

  // In thin mode a bar is only remembered. Bars whose edges share a whole unit join one run, as
  // 10.1 and 10.4 do, and an edge of 11.0 paints that run and starts another. Only the latest run
  // is kept, so bars must arrive in category order, and flush() must follow the last one.
  void bar(float edge, float start, float length) {
    if (!thin_) {
      if (horizontal_) b_.push_rect(start, edge, length, bw_, colour_, outline_);
      else b_.push_rect(edge, start, bw_, length, colour_, outline_);
      return;
    }
    const float unit = std::floor(edge);
    if (pending_ && pending_->unit == unit) {
      Run& r = *pending_;
      r.min_edge = std::min(r.min_edge, edge);
      r.max_edge = std::max(r.max_edge, edge);
      r.min_start = std::min(r.min_start, start);
      r.max_end = std::max(r.max_end, start + length);
      r.merged = true;
      return;
    }
    flush();
    pending_ = Run{unit, edge, edge, start, start + length, false};
  }

  // A run of one bar keeps its exact edge and width. A merged run with several bar places gets a
  // fixed share of its unit, so that series stay side by side: with 2 places, place 1 in unit 10
  // covers 10.5 to 11.
  void flush() {
    if (!pending_) return;
    const Run r = *pending_;
    pending_.reset();
    float e0 = r.min_edge, e1 = r.max_edge + bw_;
    if (r.merged && positions_ > 1) {
      // Horizontal charts put place 0 lowest, where the coordinate is largest, so the share is
      // counted from the other end.
      const std::size_t k = horizontal_ ? positions_ - 1 - place_ : place_;
      e0 = r.unit + static_cast<float>(k) / static_cast<float>(positions_);
      e1 = e0 + 1.0f / static_cast<float>(positions_);
    }
    if (horizontal_) b_.push_rect(r.min_start, e0, r.max_end - r.min_start, e1 - e0, colour_, outline_);
    else b_.push_rect(e0, r.min_start, e1 - e0, r.max_end - r.min_start, colour_, outline_);
  }

 private:
  struct Run {
    float unit, min_edge, max_edge, min_start, max_end;
    bool merged;
  };
  SceneBuilder& b_;
  float bw_;
  bool horizontal_;
  Rgba colour_;
  std::optional<Stroke> outline_;
  std::size_t positions_, place_;
  bool thin_;
  std::optional<Run> pending_;
};

}  // namespace

// Works in data units first: spans and error bars must exist before the axes can be scaled, and
// the axis frame must be drawn before the inner plot, and with it any position, is known. Marks
// then go down in order, later ones over earlier ones.
void render_category_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot,
                           bool horizontal) {
  const std::size_t ns = r.series.size();
  std::size_t longest = 0;
  for (const ResolvedSeries& s : r.series) longest = std::max(longest, s.values.size());
  // The longer of categories and values wins: 3 categories with a series of 5 values give 5
  // positions.
  const std::size_t n = std::min(std::max(r.categories.size(), longest), kMaxCategories);
  if (n == 0) return;

  std::vector<ChartKind> kinds(ns);
  std::vector<SeriesStyle> styles(ns);
  bool any_primary = false;
  for (std::size_t i = 0; i < ns; ++i) {
    // Only a vertical combo chart takes the kind from each series, and a series that itself says
    // Combo becomes a line. All other charts use the chart's kind throughout.
    kinds[i] = horizontal || chart.kind != ChartKind::Combo ? chart.kind
               : r.series[i].kind == ChartKind::Combo   ? ChartKind::Line
                                                        : r.series[i].kind;
    styles[i] = series_style(kinds[i]);
    any_primary = any_primary || !r.series[i].secondary;
  }
  std::vector<bool> secondary(ns);
  // A secondary axis needs something on the primary one. If every series asks for the secondary
  // axis, or the chart is horizontal, all are plotted on the primary.
  for (std::size_t i = 0; i < ns; ++i) secondary[i] = r.series[i].secondary && any_primary && !horizontal;

  // Shares of the 100 % styles: [axis][group][category].
  std::vector<double> totals(2 * 3 * n, 0.0);
  // With n = 4, the secondary axis, group 1 and category 2 land at 12 + 4 + 2 = 18 of 24 entries.
  auto total = [&](bool axis, int g, std::size_t j) -> double& { return totals[(axis ? 3 : 0) * n + g * n + j]; };
  for (std::size_t i = 0; i < ns; ++i) {
    const auto g = percent_group(styles[i]);
    if (!g) continue;
    const auto& vals = r.series[i].values;
    for (std::size_t j = 0; j < n && j < vals.size(); ++j) {
      // Magnitudes are summed, so 30 and -10 make 40 and become shares of 0.75 and -0.25.
      if (vals[j]) total(secondary[i], *g, j) += std::fabs(*vals[j]);
    }
  }

  // Point spans through the stack groups.
  struct Group {
    bool axis;
    SeriesStyle style;
    // Running sums per category. Stacked lines and areas use only pos, for both signs.
    std::vector<double> pos, neg;
  };
  std::vector<Group> groups;
  std::vector<std::vector<std::optional<Span>>> spans(ns, std::vector<std::optional<Span>>(n));
  for (std::size_t i = 0; i < ns; ++i) {
    const SeriesStyle st = styles[i];
    Group* grp = nullptr;
    // Unstacked styles keep a null group and start from zero. The others share one group per axis
    // and style.
    if (st != SeriesStyle::ClusteredBars && st != SeriesStyle::PlainLine && st != SeriesStyle::PlainArea) {
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const Group& g) { return g.axis == secondary[i] && g.style == st; });
      if (it == groups.end()) {
        groups.push_back(Group{secondary[i], st, std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)});
        it = groups.end() - 1;
      }
      // Taken after the possible push_back, which may move the groups, and used only within this
      // series' pass.
      grp = &*it;
    }
    for (std::size_t j = 0; j < n; ++j) {
      auto v = point_value(chart, r.series[i].values, j);
      if (!grp) {
        if (v) spans[i][j] = Span{0, *v};
      } else if (st == SeriesStyle::StackedLine || st == SeriesStyle::StackedArea) {
        // One running total takes both signs: 5 then -2 gives spans 0 to 5 and 5 to 3. An empty
        // point adds nothing; an area still gets a flat span there, while a line gets none.
        const double base = grp->pos[j];
        grp->pos[j] = keep_finite(base + v.value_or(0.0));
        if (v || st == SeriesStyle::StackedArea) spans[i][j] = Span{base, grp->pos[j]};
      } else if (v) {
        // The value becomes its share before it is stacked. A category whose total is zero yields
        // 0 rather than a division by zero.
        if (const auto g = percent_group(st)) {
          const double t = total(secondary[i], *g, j);
          *v = t > 0 ? *v / t : 0.0;
        }
        // Positive and negative values stack away from zero separately: 3, -2 and 4 give 0 to 3, 0
        // to -2 and 3 to 7.
        double& sum = *v >= 0 ? grp->pos[j] : grp->neg[j];
        spans[i][j] = Span{sum, sum + *v};
        sum = sum + *v;
      }
    }
  }

  // Error-bar records, measured from the top of each span.
  std::vector<std::vector<ErrorBarPoint>> bars(ns);
  // Null means that the series draws no error bars. Otherwise it points into the resolved chart,
  // which outlives this call.
  std::vector<const ResolvedErrorBars*> bar_style(ns, nullptr);
  for (std::size_t i = 0; i < ns; ++i) {
    const ChartKind k = kinds[i];
    const bool allowed = supports_error_bars(k) && !percent_group(styles[i]) && k != ChartKind::Scatter &&
                         k != ChartKind::ScatterLines && k != ChartKind::Bubble;
    if (!allowed) continue;
    for (const ResolvedErrorBars& e : r.series[i].error_bars) {
      // Only the first record in the Y direction is used; the loop stops after it.
      if (e.bars.direction != model::ErrorBarDirection::Y) continue;
      // The values give the series' own numbers and the tops the stacked ends, so in a stack the
      // two differ.
      std::vector<std::optional<double>> values(n), tops(n);
      for (std::size_t j = 0; j < n; ++j) {
        values[j] = point_value(chart, r.series[i].values, j);
        if (spans[i][j]) tops[j] = spans[i][j]->top;
      }
      bars[i] = error_bar_points(e, values, tops);
      bar_style[i] = &e;
      break;
    }
  }

  // Value axes.
  auto build_axis = [&](bool axis) -> std::optional<ValueAxis> {
    // Gathers the range of the series on one axis and returns nothing if there are none. A single
    // bar or area among them makes the scale include zero.
    bool any = false, all_percent = true, force_zero = false;
    double lo = 0, hi = 0;
    bool have = false;
    // The first value sets both ends, so the initial zeros never enter the range by themselves.
    auto widen = [&](double v) {
      lo = have ? std::min(lo, v) : v;
      hi = have ? std::max(hi, v) : v;
      have = true;
    };
    const ResolvedSeries* first = nullptr;
    for (std::size_t i = 0; i < ns; ++i) {
      if (secondary[i] != axis) continue;
      if (!first) first = &r.series[i];
      any = true;
      all_percent = all_percent && percent_group(styles[i]).has_value();
      force_zero = force_zero || !is_line(styles[i]);
      for (const auto& sp : spans[i]) {
        if (!sp) continue;
        widen(sp->top);
        // Bars and areas are filled down to their base, so it has to be on the scale. For a line
        // only the top is visible.
        if (!is_line(styles[i])) widen(sp->base);
      }
      // Without this, error bars reaching past the data could run off the scale.
      for (const ErrorBarPoint& e : bars[i]) {
        widen(e.low);
        widen(e.high);
      }
    }
    if (!any) return std::nullopt;
    const auto& code = axis ? chart.axis_number_formats.y2 : chart.axis_number_formats.y;
    // An axis with percent styles only gets fixed ends, unless the chart sets its own number
    // format, which leads to the general path below.
    if (all_percent && !code) {
      // Positive shares give 0 to 1, negative ones -1 to 0, both signs -1 to 1, and all zeros 0 to
      // 1. The tolerance keeps rounding noise from adding a side.
      const double mn = lo < -1e-9 ? -1 : 0;
      const double mx = hi > 1e-9 ? 1 : (lo >= -1e-9 ? 1 : 0);
      return ValueAxis{label_format("0%", r.date_system), AxisScale{mn, mx, 0.2}};
    }
    const std::string fmt = code ? *code : first->source_format;
    return ValueAxis{label_format(fmt, r.date_system), nice_axis_scale(lo, hi, force_zero)};
  };
  // The fallback serves a chart with categories but no series, since any series at all puts at
  // least one on the primary axis.
  const ValueAxis primary = build_axis(false).value_or(ValueAxis{label_format("General", r.date_system), AxisScale{}});
  const std::optional<ValueAxis> second = build_axis(true);

  // Category slots, extended for trend-line forecasts.
  double forecast = 0;
  // The longest forward forecast decides for the whole chart: 2.5 periods after 12 categories give
  // 15 slots. The total stays within the category limit.
  for (std::size_t i = 0; i < ns; ++i) {
    if (!supports_trendlines(kinds[i])) continue;
    for (const auto& t : r.series[i].trendlines) forecast = std::max(forecast, forecast_length(t.trendline.forward));
  }
  const std::size_t slot_count = static_cast<std::size_t>(std::min<double>(
      static_cast<double>(n) + std::ceil(forecast), static_cast<double>(std::max(kMaxCategories, n))));
  CategoryAxis cats;
  cats.texts.reserve(slot_count);
  // Forecast slots have no category, so their labels are blank.
  for (std::size_t j = 0; j < slot_count; ++j) cats.texts.push_back(j < n ? category_label(r, j) : std::string());
  const PlotRect inner = draw_axis_frame(b, plot, cats, primary, second, horizontal, chart.gridlines);
  if (!inner.drawable()) return;
  // Slots run along the height in a horizontal chart, and forecast slots take their share of the
  // room.
  const float slot = (horizontal ? inner.h : inner.w) / static_cast<float>(slot_count);

  // Bar places.
  struct Key {
    bool axis;
    SeriesStyle style;
    std::size_t series;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  std::vector<std::size_t> place(ns, 0);
  for (std::size_t i = 0; i < ns; ++i) {
    if (!is_bar(styles[i])) continue;
    // Clustered bars are keyed by series, so each gets its own place, while stacked series of one
    // axis and style share one. Two clustered and three stacked series on one axis need 3 places.
    const Key k{secondary[i], styles[i], styles[i] == SeriesStyle::ClusteredBars ? i : 0};
    auto it = std::find(keys.begin(), keys.end(), k);
    if (it == keys.end()) {
      keys.push_back(k);
      it = keys.end() - 1;
    }
    place[i] = static_cast<std::size_t>(it - keys.begin());
  }
  const std::size_t positions = std::max<std::size_t>(keys.size(), 1);
  // Leaves one and a half bar widths free per slot: a slot of 35 with 2 places gives bars of 10
  // and a gap of 7.5 on either side.
  const float bar_width = slot / (static_cast<float>(positions) + 1.5f);

  bool labels_anywhere = false;
  std::vector<bool> shows(ns);
  for (std::size_t i = 0; i < ns; ++i) {
    shows[i] = n <= kMaxLabelledCategories && labels_shown(chart, r.series[i].labels);
    labels_anywhere = labels_anywhere || shows[i];
  }

  auto axis_of = [&](std::size_t i) -> const ValueAxis& { return secondary[i] && second ? *second : primary; };
  // Vertical positions are flipped because y grows downwards: a fraction of 0.25 in a plot at y 10
  // with height 200 lands at 160. The fraction may reach -0.5 or 1.5, so a position can lie
  // outside the plot.
  auto value_pos = [&](double v, const ValueAxis& a) {
    const float f = a.scale.fraction(v);
    return horizontal ? inner.x + f * inner.w : inner.y + inner.h - f * inner.h;
  };
  // Horizontal charts count categories from the bottom up. Slots are as wide as the frame's, so
  // marks line up with the axis labels.
  auto centre = [&](std::size_t j) {
    const float k = static_cast<float>(j) + 0.5f;
    return horizontal ? inner.y + inner.h - k * slot : inner.x + k * slot;
  };
  // The series' label format wins, then the point's own entry, then the format of the source
  // cells.
  auto point_format = [&](const ResolvedSeries& s, std::size_t j) {
    if (s.label_number_format) return label_format(*s.label_number_format, r.date_system);
    if (j < s.label_texts.size() && s.label_texts[j]) return label_format(*s.label_texts[j], r.date_system);
    return label_format(s.source_format, r.date_system);
  };
  const ChartFont label_font = data_label_font(b, inner.h);
  const bool collect_updown = r.up_down_bars && !horizontal;
  std::vector<std::pair<std::size_t, std::vector<PointOpt>>> line_points;
  std::vector<AreaLabel> area_labels;

  // Areas.
  for (std::size_t i = 0; i < ns; ++i) {
    if (!is_area(styles[i])) continue;
    const ResolvedSeries& s = r.series[i];
    const ValueAxis& ax = axis_of(i);
    std::vector<Point> top, base;
    for (std::size_t j = 0; j < n; ++j) {
      // A category without a span is drawn at value 0 on both edges, so the outline has no break.
      const Span sp = spans[i][j].value_or(Span{0, 0});
      const float x = centre(j);
      const float yt = value_pos(sp.top, ax), yb = value_pos(sp.base, ax);
      // One point encloses no area, so a single category is widened to a band of 0.6 slots.
      if (n == 1) {
        top = {{x - 0.3f * slot, yt}, {x + 0.3f * slot, yt}};
        base = {{x - 0.3f * slot, yb}, {x + 0.3f * slot, yb}};
      } else {
        top.push_back({x, yt});
        base.push_back({x, yb});
      }
      const auto v = point_value(chart, s.values, j);
      if (shows[i] && spans[i][j] && v) {
        area_labels.push_back({{x, yt - 5}, point_label_text(s.labels, s.name, category_label(r, j), *v, point_format(s, j)),
                               s.labels ? &*s.labels : nullptr});
      }
    }
    top = thin_points(top, kAreaThinLimit);
    base = thin_points(base, kAreaThinLimit);
    std::vector<Point> outline = std::move(top);
    // The base is appended backwards, so the points run along the top and return along the bottom
    // as one closed loop.
    outline.insert(outline.end(), base.rbegin(), base.rend());
    if (outline.size() > 2) b.prims.emplace_back(Polygon{std::move(outline), s.outline, s.color});
  }

  // Bars.
  const bool thin = bar_width < 0.25f && !labels_anywhere;
  for (std::size_t i = 0; i < ns; ++i) {
    if (!is_bar(styles[i])) continue;
    const ResolvedSeries& s = r.series[i];
    const ValueAxis& ax = axis_of(i);
    // The series' own outline wins; the white one applies only when it has none and the chart
    // style is 9.
    const std::optional<Stroke> outline =
        s.outline ? s.outline : chart.style == 9 ? std::optional<Stroke>(Stroke{kWhite, 1}) : std::nullopt;
    // One painter per series, so bars of different series never merge.
    BarPainter painter(b, bar_width, horizontal, s.color, outline, positions, place[i], thin);
    const float half = static_cast<float>(positions) * bar_width / 2;
    const float pl = static_cast<float>(place[i]);
    for (std::size_t j = 0; j < n; ++j) {
      if (!spans[i][j]) continue;
      const float a = value_pos(spans[i][j]->base, ax), bb = value_pos(spans[i][j]->top, ax), c = centre(j);
      // A negative bar has its value end on the other side of the base, so the smaller coordinate
      // and the absolute distance are taken.
      const float start = std::min(a, bb), length = std::fabs(a - bb);
      // Places run left to right in a vertical chart and bottom to top in a horizontal one, to
      // match the category order. With 2 places of width 10 centred on 100, the vertical edges are
      // 90 and 100.
      const float edge = horizontal ? c + half - (pl + 1) * bar_width : c - half + pl * bar_width;
      painter.bar(edge, start, length);
      // Read again from the series, because the span may hold a stacked sum or a share. A percent
      // chart thus labels the original number.
      const auto v = point_value(chart, s.values, j);
      if (!shows[i] || !v) continue;
      const std::string text = point_label_text(s.labels, s.name, category_label(r, j), *v, point_format(s, j));
      const float d = horizontal ? c + half - (pl + 0.5f) * bar_width : c - half + (pl + 0.5f) * bar_width;
      if (s.labels) {
        using P = model::LabelPosition;
        const P p = s.labels->position;
        // These three positions put text on the bar's fill, so the colour must contrast with it.
        const Rgba col = p == P::Center || p == P::InBase || p == P::InEnd ? contrast_text_colour(s.color) : kLabelColour;
        place_bar_label(b, &*s.labels, horizontal ? Point{a, d} : Point{d, a}, horizontal ? Point{bb, d} : Point{d, bb},
                        text, label_font, col, horizontal);
      } else if (styles[i] != SeriesStyle::ClusteredBars) {
        // Stacked bars have neighbours at their ends, so without label settings the text goes in
        // the middle of the segment.
        const float mid = (a + bb) / 2;
        b.push_text(horizontal ? mid : d, horizontal ? d : mid, text, label_font, contrast_text_colour(s.color),
                    HAlign::Center, VAlign::Middle);
      } else if (*v >= 0) {
        if (horizontal) b.push_text(std::max(a, bb) + 3, d, text, label_font, kLabelColour, HAlign::Left, VAlign::Middle);
        else b.push_text(d, start - 2, text, label_font, kLabelColour, HAlign::Center, VAlign::Bottom);
      } else {
        if (horizontal) b.push_text(std::min(a, bb) - 3, d, text, label_font, kLabelColour, HAlign::Right, VAlign::Middle);
        else b.push_text(d, start + length + 2, text, label_font, kLabelColour, HAlign::Center, VAlign::Top);
      }
    }
    // The last thin run is still pending here and would otherwise not be painted.
    painter.flush();
  }

  // Lines.
  for (std::size_t i = 0; i < ns; ++i) {
    if (!is_line(styles[i])) continue;
    const ResolvedSeries& s = r.series[i];
    const ValueAxis& ax = axis_of(i);
    std::vector<PointOpt> pts(n);
    for (std::size_t j = 0; j < n; ++j) {
      if (spans[i][j]) pts[j] = Point{centre(j), value_pos(spans[i][j]->top, ax)};
    }
    // Stored before empty points are removed, so that both lines can be matched by category index
    // in the up/down bars.
    if (collect_updown && !secondary[i]) line_points.emplace_back(i, pts);
    std::vector<PointOpt> drawn;
    // Dropping the empty points makes their neighbours adjacent, so the line bridges the gap. In
    // the other modes the gaps are passed on as they are.
    if (chart.empty_cells == model::ChartEmptyCells::Span) {
      for (const auto& p : pts) {
        if (p) drawn.push_back(p);
      }
    } else {
      drawn = pts;
    }
    draw_series_line(b, drawn, s.color, 2.25f, s.smooth ? std::optional<PlotRect>(inner) : std::nullopt);
    // Markers are skipped when slots are narrower than 3 units, where they would overlap heavily.
    if (kinds[i] == ChartKind::LineMarkers && slot >= 3) {
      std::vector<Point> present;
      for (const auto& p : pts) {
        if (p) present.push_back(*p);
      }
      draw_markers(b, present, 3.5f, s.color);
    }
    if (!shows[i]) continue;
    for (std::size_t j = 0; j < n; ++j) {
      const auto v = point_value(chart, s.values, j);
      if (!pts[j] || !v) continue;
      const std::string text = point_label_text(s.labels, s.name, category_label(r, j), *v, point_format(s, j));
      if (s.labels) place_data_label(b, *s.labels, pts[j]->x, pts[j]->y, text, label_font, kLabelColour);
      else b.push_text(pts[j]->x, pts[j]->y - 5, text, label_font, kLabelColour, HAlign::Center, VAlign::Bottom);
    }
  }

  for (const AreaLabel& l : area_labels) {
    // Adds back the 5 units taken off when the label was collected, so that placement starts from
    // the point itself.
    if (l.labels) place_data_label(b, *l.labels, l.at.x, l.at.y + 5, l.text, label_font, kLabelColour);
    else b.push_text(l.at.x, l.at.y, l.text, label_font, kLabelColour, HAlign::Center, VAlign::Bottom);
  }

  // Up/down bars between the first and the last primary line.
  if (collect_updown && line_points.size() >= 2) {
    const float gap = std::clamp(r.up_down_bars->gap_width, 0.0f, 500.0f);
    // The gap is a percentage of the bar width: with a gap of 150 a slot of 50 gives a bar of 20.
    const float width = slot / (gap / 100 + 1);
    const auto& first = line_points.front().second;
    const auto& last = line_points.back().second;
    for (std::size_t j = 0; j < n; ++j) {
      if (!first[j] || !last[j]) continue;
      const float x = first[j]->x, y1 = first[j]->y, y2 = last[j]->y;
      const float lo = std::min(y1, y2), hi = std::max(y1, y2);
      // Nearly equal values would make an invisible sliver, so a flat line marks them instead.
      if (hi - lo < 0.5f) {
        b.push_hline(x - width / 2, x + width / 2, y1, Rgba::hex(0x000000), 1);
      } else {
        // Since y grows downwards, y1 above y2 in number means that the last line has the higher
        // value, which is an up bar.
        b.push_rect(x - width / 2, lo, width, hi - lo, y1 > y2 ? r.up_down_bars->up : r.up_down_bars->down,
                    Stroke{Rgba::hex(0x000000), 0.75f});
      }
    }
  }

  // Trend lines.
  std::vector<std::string> trend_labels;
  for (std::size_t i = 0; i < ns; ++i) {
    const ResolvedSeries& s = r.series[i];
    if (s.trendlines.empty() || !supports_trendlines(kinds[i])) continue;
    std::vector<XY> pts;
    // The trend uses the series' own values, not stacked tops, with x counted from 1. Empty cells
    // are left out even where the chart shows them as zero.
    for (std::size_t j = 0; j < n && j < s.values.size(); ++j) {
      if (s.values[j]) pts.emplace_back(static_cast<double>(j + 1), *s.values[j]);
    }
    TrendMapping map;
    map.y_scale = axis_of(i).scale;
    map.by_slots = true;
    // Includes the forecast slots, so the trend line uses the same spacing as the marks.
    map.slots = static_cast<double>(slot_count);
    map.swap = horizontal;
    map.plot = inner;
    draw_series_trendlines(b, s, pts, map, trend_labels);
  }
  draw_trendline_labels(b, inner, trend_labels);

  // Error bars.
  std::size_t budget = kMaxErrorBarsDrawn;
  for (std::size_t i = 0; i < ns && budget > 0; ++i) {
    if (!bar_style[i]) continue;
    const ValueAxis& ax = axis_of(i);
    const float half = static_cast<float>(positions) * bar_width / 2;
    const float pl = static_cast<float>(place[i]);
    for (const ErrorBarPoint& e : bars[i]) {
      if (budget == 0) break;
      --budget;
      float c = centre(e.index);
      // For bars the error bar moves from the slot's centre to the middle of the series' own bar.
      if (is_bar(styles[i])) c = horizontal ? c + half - (pl + 0.5f) * bar_width : c - half + (pl + 0.5f) * bar_width;
      const float lo = value_pos(e.low, ax), hi = value_pos(e.high, ax);
      const Point A = horizontal ? Point{lo, c} : Point{c, lo};
      const Point B = horizontal ? Point{hi, c} : Point{c, hi};
      draw_error_bar(b, inner, A, B, e.cap_low, e.cap_high, *bar_style[i]);
    }
  }
}

}  // namespace tabloom::chart
