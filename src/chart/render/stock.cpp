// Stock charts: close markers, high-low lines, high-low-close ticks or
// open-high-low-close candles by the number of series.
#include <algorithm>
#include <cmath>

#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

// Limits the entries drawn, not the values measured: the axis range below still takes in values
// beyond this count.
constexpr std::size_t kMaxSlots = 20'000;
constexpr Rgba kStockInk = Rgba::hex(0x404040);

}  // namespace

void render_stock_chart(SceneBuilder& b, const model::Chart& chart, const ResolvedChart& r, const PlotRect& plot) {
  const std::size_t ns = r.series.size();
  if (ns == 0) return;
  std::size_t longest = 0;
  for (const ResolvedSeries& s : r.series) longest = std::max(longest, s.values.size());
  const std::size_t n = std::min(std::max(r.categories.size(), longest), kMaxSlots);
  if (n == 0) return;
  bool have = false;
  double lo = 0, hi = 0;
  for (const ResolvedSeries& s : r.series) {
    for (const auto& v : s.values) {
      if (!v) continue;
      lo = have ? std::min(lo, *v) : *v;
      hi = have ? std::max(hi, *v) : *v;
      have = true;
    }
  }
  if (!have) return;
  CategoryAxis cats;
  cats.texts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) cats.texts.push_back(category_label(r, i));
  const ValueAxis y{label_format(r.series[0].source_format, r.date_system), nice_axis_scale(lo, hi, false)};
  const PlotRect P = draw_axis_frame(b, plot, cats, y, std::nullopt, false, chart.gridlines);
  if (!P.drawable()) return;
  // The number of series alone assigns the roles: one is close, two are high and low, three are
  // high, low and close, and four or more start with open, high, low and close. A role of -1 is
  // absent. Series after the fourth are not drawn but still widen the axis.
  const int open = ns >= 4 ? 0 : -1;
  const int high = ns >= 4 ? 1 : ns >= 2 ? 0 : -1;
  const int low = ns >= 4 ? 2 : ns >= 2 ? 1 : -1;
  const int close = ns >= 4 ? 3 : ns == 3 ? 2 : ns == 1 ? 0 : -1;
  // Gives a gap for an absent role, for a series shorter than the axis and for an empty entry, so
  // the drawing loop needs no index checks of its own.
  auto value = [&](int role, std::size_t i) -> std::optional<double> {
    if (role < 0) return std::nullopt;
    const auto& vals = r.series[static_cast<std::size_t>(role)].values;
    return i < vals.size() ? vals[i] : std::nullopt;
  };
  const float slot = P.w / static_cast<float>(n);
  const float tick = std::max(slot * 0.25f, 1.0f), body = std::max(slot * 0.5f, 1.0f);
  auto Y = [&](double v) { return P.y + P.h - y.scale.fraction(v) * P.h; };
  for (std::size_t i = 0; i < n; ++i) {
    const float xc = P.x + (static_cast<float>(i) + 0.5f) * slot;
    const auto o = value(open, i), h = value(high, i), l = value(low, i), c = value(close, i);
    if (h && l) b.push_vline(xc, Y(*h), Y(*l), kStockInk, 1.25f);
    if (o && c) {
      const float y1 = Y(*o), y2 = Y(*c);
      // Screen y falls as values rise, so the smaller of the two is the top edge. Equal open and
      // close would give a height of 0; 0.75 keeps the body visible as a thin bar, filled white
      // because the close is not below the open.
      b.push_rect(xc - body / 2, std::min(y1, y2), body, std::max(std::fabs(y1 - y2), 0.75f), *c >= *o ? kWhite : kStockInk,
                  Stroke{kStockInk, 1});
    } else if (!o && c) {
      // With a high series the close is a tick to the right of the line; a lone close series gets
      // a dot instead. In a four-series chart, an entry with a close but no open also ends here
      // and gets the tick.
      if (high >= 0) b.push_hline(xc, xc + tick, Y(*c), kStockInk, 1.25f);
      else b.prims.emplace_back(Circle{std::nullopt, xc, Y(*c), 2.5f, kStockInk});
    }
  }
}

}  // namespace tabloom::chart
