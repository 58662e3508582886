// Waterfall, funnel and treemap charts: marks computed from the whole of the
// first series at once.
#include <algorithm>
#include <cmath>

#include "chart/render/internal/render.h"
#include "core/unicode.h"

namespace tabloom::chart {

namespace {

// Draws three chart kinds from the first series alone, since each mark depends on the other
// values: a running sum for waterfalls, the largest magnitude for funnels and the total for
// treemaps. Each renderer first gathers its values under a size limit, then computes that shared
// quantity, then pushes shapes and text to the builder. Treemap layout is separated into squarify,
// which takes positive values and returns tiles that carry the original value index, used to look
// up colour, name and amount. Input with nothing to show ends the renderer early.
constexpr std::size_t kMaxSteps = 20'000;
// Above these step counts the connectors, and already earlier the labels, are left out while the
// bars are still drawn. The count includes an added total.
constexpr std::size_t kMaxConnectedSteps = 500;
constexpr std::size_t kMaxLabelledSteps = 200;
constexpr std::size_t kMaxTreemapValues = 5000;
constexpr Rgba kIncrease = Rgba::hex(0x3E9B5F);
constexpr Rgba kDecrease = Rgba::hex(0xD64F45);

enum class StepKind : std::uint8_t { Total, Increase, Decrease };
struct Step {
  double start, end;
  StepKind kind;
};

LabelFormat series_label_format(const ResolvedSeries& s, core::DateSystem ds) {
  return label_format(s.label_number_format ? *s.label_number_format : s.source_format, ds);
}

}  // namespace

// A substring match that ignores case, so "Subtotal" counts as well.
bool is_total_label(std::string_view text) { return core::to_lower_full(text).find("total") != std::string::npos; }

void render_waterfall_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot) {
  if (r.series.empty()) return;
  const ResolvedSeries& s = r.series[0];
  // The longer of the two lists sets the count, so a category without a value becomes a step of
  // zero, and a value without a category still gets a bar.
  std::size_t n = std::min(std::max(r.categories.size(), s.values.size()), kMaxSteps);
  if (n == 0) return;
  std::vector<std::string> texts(n);
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i) {
    texts[i] = category_label(r, i);
    values[i] = i < s.values.size() && s.values[i] ? *s.values[i] : 0.0;
  }
  const bool labelled_total = is_total_label(texts.back());
  // The final step is treated as the total, so one is appended unless the last label already names
  // it.
  if (!labelled_total) {
    texts.emplace_back("Total");
    values.push_back(0);
    ++n;
  }
  std::vector<Step> steps;
  steps.reserve(n);
  double run = 0;
  double lo = 0, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Values 100, -30 and 50 give steps 0 to 100, 100 to 70 and 70 to 120, then a total from 0 to
    // 120.
    if (i + 1 < n) {
      const double end = keep_finite(run + values[i]);
      steps.push_back({run, end, values[i] >= 0 ? StepKind::Increase : StepKind::Decrease});
      run = end;
    } else {
      // A labelled total shows its own value, even if it differs from the running sum; when that
      // value is zero or missing, the sum is used.
      const double amount = labelled_total && values[i] != 0 ? values[i] : run;
      steps.push_back({0, amount, StepKind::Total});
      run = amount;
    }
    // Both limits start at 0, so the axis range passed on includes the baseline of the total bar.
    lo = std::min({lo, steps.back().start, steps.back().end});
    hi = std::max({hi, steps.back().start, steps.back().end});
  }
  const ValueAxis y{label_format(s.source_format, r.date_system), nice_axis_scale(lo, hi, true)};
  // Bars must be placed in the returned rectangle, not in plot, because the frame sets the area
  // left for them.
  const PlotRect P = draw_axis_frame(b, plot, CategoryAxis{texts}, y, std::nullopt, false, chart.gridlines);
  if (!P.drawable()) return;
  // Bars take two thirds of a slot: a slot of 30 holds a bar of 20 with 5 free on either side.
  const float slot = P.w / static_cast<float>(n), bw = slot / 1.5f;
  const LabelFormat fmt = series_label_format(s, r.date_system);
  const ChartFont font = data_label_font(b, P.h);
  auto Y = [&](double v) { return P.y + P.h - y.scale.fraction(v) * P.h; };
  for (std::size_t k = 0; k < n; ++k) {
    const Step& st = steps[k];
    const float x = P.x + (static_cast<float>(k) + 0.5f) * slot - bw / 2;
    const float y1 = Y(st.start), y2 = Y(st.end);
    const Rgba fill = st.kind == StepKind::Total ? s.color : st.kind == StepKind::Increase ? kIncrease : kDecrease;
    // The minimum height keeps a step with no change visible as a thin line.
    b.push_rect(x, std::min(y1, y2), bw, std::max(std::fabs(y1 - y2), 0.5f), fill, std::nullopt);
    if (k + 1 < n && n <= kMaxConnectedSteps) {
      // Runs at this step's end level from its right edge to the left edge of the next bar, which
      // is x + slot.
      b.prims.emplace_back(Polyline{{{x + bw, y2}, {x + slot, y2}}, kZeroLineColour, 0.75f, true});
    }
    if (chart.data_labels && n <= kMaxLabelledSteps) {
      // A total shows its level, other steps their signed change.
      const double shown = st.kind == StepKind::Total ? st.end : st.end - st.start;
      b.push_text(x + bw / 2, std::min(y1, y2) - 2, format_label_number(fmt, shown), font, kLabelColour, HAlign::Center,
                  VAlign::Bottom);
    }
  }
}

void render_funnel_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot) {
  if (r.series.empty()) return;
  const ResolvedSeries& s = r.series[0];
  const std::size_t n = std::min(std::max(r.categories.size(), s.values.size()), kMaxSteps);
  if (n == 0) return;
  double m = 0;
  std::vector<double> mags(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    // Widths use the magnitude, so a negative value gets a bar too, while its label below still
    // prints the sign.
    if (i < s.values.size() && s.values[i]) mags[i] = std::fabs(*s.values[i]);
    m = std::max(m, mags[i]);
  }
  // Without a positive maximum there is nothing to scale by, and the division by m below would
  // fail.
  if (std::isnan(m) || m <= 0) return;
  const ChartFont label_font = data_label_font(b, plot.h);
  const ChartFont cat_font = resolve_font(b.text.category_axis, 9, std::max(plot.h * 0.15f / 1.4f, 9.0f));
  float widest = 0;
  // Only the first kMeasuredCategories names are measured, to limit the cost; a longer name
  // further down is shortened when drawn.
  for (std::size_t i = 0; i < n && i < kMeasuredCategories; ++i) widest = std::max(widest, b.text_width(category_label(r, i), cat_font));
  // The name column takes at most 35% of the plot. With a width of 200 and a widest name of 90, it
  // is 70 and not 98, which leaves 62 for text.
  const float c = std::min(widest + 8, plot.w * 0.35f);
  const PlotRect A{plot.x + c, plot.y, plot.w - c, plot.h};
  if (!A.drawable()) return;
  const float h = A.h / static_cast<float>(n), t = h * 0.85f;
  // In rows too low for the label font, both the values and the category names are left out.
  const bool texts = h >= 0.9f * label_font.size;
  const LabelFormat fmt = series_label_format(s, r.date_system);
  for (std::size_t i = 0; i < n; ++i) {
    // With magnitudes 200 and 50 in an area 300 wide, the bars are 300 and 75 wide, the second
    // starting 112.5 from the left.
    const float w = static_cast<float>(mags[i] / m) * A.w;
    const float x = A.x + (A.w - w) / 2, y = A.y + static_cast<float>(i) * h + (h - t) / 2;
    if (w > 0) b.push_rect(x, y, w, t, s.color, std::nullopt);
    if (!texts) continue;
    if (chart.data_labels) {
      const std::string text = format_label_number(fmt, i < s.values.size() && s.values[i] ? *s.values[i] : 0.0);
      // The value sits at the bar's centre. If the bar is too narrow to hold it, the text reaches
      // onto the background and takes the normal label colour.
      const Rgba col = w >= b.text_width(text, label_font) + 4 ? contrast_text_colour(s.color) : kLabelColour;
      b.push_text(A.centre_x(), y + t / 2, text, label_font, col, HAlign::Center, VAlign::Middle);
    }
    b.push_text(A.x - 6, y + t / 2, b.fit_text(category_label(r, i), cat_font, c - 8), cat_font, kLabelColour,
                HAlign::Right, VAlign::Middle);
  }
}

// Fills rect with tiles whose areas are proportional to the values, keeping them close to square.
// Values must be positive, since the ratio test divides by the smallest. The caller sorts them in
// descending order, which helps similar sizes share a row.
std::vector<TreemapTile> squarify(const std::vector<TreemapItem>& items, const PlotRect& rect) {
  std::vector<TreemapTile> out;
  double total = 0;
  for (const TreemapItem& it : items) total += it.value;
  const double area = static_cast<double>(rect.w) * static_cast<double>(rect.h);
  if (!(total > 0) || !(area > 0)) return out;
  struct Free {
    double x, y, w, h;
  } F{rect.x, rect.y, rect.w, rect.h};
  std::vector<std::pair<std::size_t, double>> row;
  double sum = 0, mn = INFINITY, mx = 0;
  // The most stretched tile if areas between lo and hi, summing to s, are laid along side; 1 is a
  // perfect square.
  auto worst = [](double s, double lo, double hi, double side) {
    if (s <= 0 || side <= 0) return static_cast<double>(INFINITY);
    return std::max(side * side * hi / (s * s), s * s / (side * side * lo));
  };
  auto lay_out = [&]() {
    if (sum > 0) {
      // The row goes along the shorter side of the free space: as a column at the left if that
      // space is wide, otherwise as a strip at the top. The free space then shrinks by the part
      // used.
      if (F.w >= F.h) {
        const double cw = sum / std::max(F.h, 1e-6);
        double y = F.y;
        for (const auto& [idx, a] : row) {
          const double ih = a / std::max(cw, 1e-6);
          out.push_back({idx, PlotRect{static_cast<float>(F.x), static_cast<float>(y), static_cast<float>(cw), static_cast<float>(ih)}});
          y += ih;
        }
        F.x += cw;
        F.w = std::max(F.w - cw, 0.0);
      } else {
        const double rh = sum / std::max(F.w, 1e-6);
        double x = F.x;
        for (const auto& [idx, a] : row) {
          const double iw = a / std::max(rh, 1e-6);
          out.push_back({idx, PlotRect{static_cast<float>(x), static_cast<float>(F.y), static_cast<float>(iw), static_cast<float>(rh)}});
          x += iw;
        }
        F.y += rh;
        F.h = std::max(F.h - rh, 0.0);
      }
    }
    row.clear();
    sum = 0;
    mn = INFINITY;
    mx = 0;
  };
  for (std::size_t k = 0; k < items.size();) {
    const double e = area / total * items[k].value;
    const double side = std::min(F.w, F.h);
    // An item joins the row while the worst ratio does not rise. In 100 by 50 with values 3 and 1,
    // the first gives 1.5 and adding the second would give 8, so the first becomes a column 75
    // wide and the second fills the remaining 25.
    if (row.empty() || worst(sum + e, std::min(mn, e), std::max(mx, e), side) <= worst(sum, mn, mx, side)) {
      row.emplace_back(items[k].index, e);
      sum += e;
      mn = std::min(mn, e);
      mx = std::max(mx, e);
      ++k;
    } else {
      // k stays put, so the same item is tried again with an empty row, which always accepts it;
      // this is what ends the loop.
      lay_out();
    }
  }
  // The last row has no following item to trigger its layout.
  if (!row.empty()) lay_out();
  return out;
}

void render_treemap_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot) {
  if (r.series.empty()) return;
  const ResolvedSeries& s = r.series[0];
  std::vector<TreemapItem> items;
  for (std::size_t i = 0; i < s.values.size() && i < kMaxTreemapValues; ++i) {
    // The original index is stored because sorting changes positions; zero and negative values get
    // no tile.
    if (s.values[i] && *s.values[i] > 0) items.push_back({i, *s.values[i]});
  }
  // A stable sort keeps equal values in data order, so their placement is predictable.
  std::stable_sort(items.begin(), items.end(), [](const TreemapItem& a, const TreemapItem& c) { return a.value > c.value; });
  const LabelFormat fmt = series_label_format(s, r.date_system);
  const ChartFont font = data_label_font(b, plot.h);
  std::vector<double> value_of(s.values.size(), 0.0);
  for (const TreemapItem& it : items) value_of[it.index] = it.value;
  for (const TreemapTile& t : squarify(items, plot)) {
    const Rgba fill = point_color(r, t.index);
    b.push_rect(t.rect.x, t.rect.y, t.rect.w, t.rect.h, fill, Stroke{kWhite, 1.5f});
    if (!(t.rect.w > 24 && t.rect.h > 14.4f)) continue;
    const Rgba col = contrast_text_colour(fill);
    b.push_plain_text(t.rect.x + 4, t.rect.y + 4, b.fit_plain_text(category_label(r, t.index), 9, t.rect.w - 8), 9, col,
                      HAlign::Left, VAlign::Top);
    // The value goes on a second line under the name and needs more height: with font size 9 the
    // tile must be taller than 28.8, and the value starts 16.6 below its top.
    if (chart.data_labels && t.rect.h > 3.2f * font.size) {
      b.push_text(t.rect.x + 4, t.rect.y + 4 + 1.4f * font.size,
                  b.fit_text(format_label_number(fmt, value_of[t.index]), font, t.rect.w - 8), font, col, HAlign::Left,
                  VAlign::Top);
    }
  }
}

}  // namespace tabloom::chart
