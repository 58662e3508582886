// Sparklines: a line, columns or win/loss bars filling a cell box.
#include <algorithm>
#include <cmath>

#include "chart/render.h"

namespace tabloom::chart {

namespace {

constexpr std::size_t kMaxSparkValues = 100'000;
constexpr float kMaxSparkBox = 1'000'000.0f;
constexpr std::size_t kSparkRunLimit = 4000;
constexpr Rgba kNegative = Rgba::hex(0xD64F45);

// A run of one point adds no polyline, so a lone value between two gaps shows only where a marker
// is drawn for it.
void push_run(ChartScene& out, std::vector<Point>& run, Rgba colour) {
  if (run.size() >= 2) {
    if (run.size() > kSparkRunLimit) {
      // Keeps every k-th point: 5000 points give k = 3 and leave 1667, while a run of 4000 is
      // still drawn whole.
      const std::size_t k = run.size() / 2000 + 1;
      std::vector<Point> thin;
      for (std::size_t i = 0; i < run.size(); i += k) thin.push_back(run[i]);
      run = std::move(thin);
    }
    out.emplace_back(Polyline{std::move(run), colour, 1.25f, false});
  }
  // Callers reuse the same vector for the next run, so it is emptied whether its points were moved
  // out or were too few.
  run.clear();
}

}  // namespace

ChartScene render_sparkline(model::SparklineKind kind, const std::vector<std::optional<double>>& all, Rgba colour,
                            bool markers, float width, float height) {
  // NaN compares false with both bounds, so finiteness has to be tested on its own.
  if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 || width > kMaxSparkBox ||
      height > kMaxSparkBox) {
    return {};
  }
  const std::size_t c = std::min(all.size(), kMaxSparkValues);
  bool have = false;
  double mn = 0, mx = 0;
  for (std::size_t i = 0; i < c; ++i) {
    if (!all[i]) continue;
    // The first present value seeds both ends; otherwise the initial 0 would count as data.
    mn = have ? std::min(mn, *all[i]) : *all[i];
    mx = have ? std::max(mx, *all[i]) : *all[i];
    have = true;
  }
  if (!have) return {};
  const float pad = std::clamp(height * 0.1f, 0.5f, 2.0f);
  const float w = std::max(width - 2 * pad, 0.5f), h = std::max(height - 2 * pad, 0.5f);
  ChartScene out;
  if (kind == model::SparklineKind::Line) {
    auto x_of = [&](std::size_t i) {
      // A single value sits in the middle, which also avoids dividing by c - 1 = 0.
      return c > 1 ? pad + w * (static_cast<float>(i) / static_cast<float>(c - 1)) : pad + w * 0.5f;
    };
    auto y_of = [&](double v) {
      // Equal values have no span to divide by and are drawn at mid-height.
      return mx - mn > 0 ? pad + h - h * static_cast<float>((v - mn) / (mx - mn)) : pad + h * 0.5f;
    };
    std::vector<Point> run;
    for (std::size_t i = 0; i < c; ++i) {
      // An empty value ends the current run, so the line breaks there instead of bridging the gap.
      if (all[i]) run.push_back({x_of(i), y_of(*all[i])});
      else push_run(out, run, colour);
    }
    push_run(out, run, colour);
    // One value makes no line, so its circle is drawn even with markers off.
    if (markers || c == 1) {
      const float radius = std::clamp(height * 0.08f, 1.0f, 3.0f);
      const std::size_t step = std::max<std::size_t>(c / 500, 1);
      for (std::size_t i = 0; i < c; i += step) {
        if (all[i]) out.emplace_back(Circle{std::nullopt, x_of(i), y_of(*all[i]), radius, colour});
      }
    }
  } else {
    const bool winloss = kind == model::SparklineKind::WinLoss;
    const float t = w / static_cast<float>(c), bw = std::max(t * 0.8f, 0.25f);
    // Column ranges are widened to hold zero, so that bars start from a zero line inside the box.
    const double lo = winloss ? -1 : std::min(mn, 0.0), hi = winloss ? 1 : std::max(mx, 0.0);
    auto y_of = [&](double v) { return hi - lo > 0 ? pad + h - h * static_cast<float>((v - lo) / (hi - lo)) : pad + h; };
    const float base = y_of(0);
    for (std::size_t i = 0; i < c; ++i) {
      if (!all[i]) continue;
      double v = *all[i];
      if (winloss) {
        // In win/loss a zero has no bar, and the others become 1 or -1, so all bars reach equally
        // far from the base.
        if (v == 0) continue;
        v = v > 0 ? 1 : -1;
      }
      const float y = y_of(v);
      // The top edge is the smaller y, as y grows downwards; the least height of 0.5 keeps a zero
      // column visible.
      out.emplace_back(Rect{std::nullopt, pad + static_cast<float>(i) * t + (t - bw) / 2, std::min(y, base), bw,
                            std::max(std::fabs(y - base), 0.5f), 0, v < 0 ? kNegative : colour});
    }
  }
  return finalize_scene(std::move(out), width, height);
}

}  // namespace tabloom::chart
