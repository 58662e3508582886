// Error amounts per point: fixed, percentage, standard deviation, standard
// error and custom lists, all as magnitudes.
#include <algorithm>
#include <cmath>

#include "chart/trend/internal/trend.h"

namespace tabloom::chart {

namespace {

// Turns a non-finite amount into no error at all, and caps the rest at 1e300 so that later
// arithmetic has room.
double safe(double x) { return std::isfinite(x) ? std::min(std::fabs(x), 1e300) : 0.0; }

// Capping the factors is not enough: 1e200 × 1e200 still overflows, and the result is then 1e300.
double safe_product(double a, double b) {
  const double p = std::min(std::fabs(a), 1e300) * std::min(std::fabs(b), 1e300);
  return std::isfinite(p) ? std::min(p, 1e300) : 1e300;
}

// A list of one entry applies to every point; in a longer list an empty or absent entry means 0.
double custom(const std::vector<std::optional<double>>& list, std::size_t k) {
  if (list.size() == 1) return list[0] ? safe(*list[0]) : 0.0;
  if (k >= list.size() || !list[k]) return 0.0;
  return safe(*list[k]);
}

}  // namespace

// Works on values divided by the largest magnitude c, so that squaring big numbers cannot
// overflow. For 2, 4, 6: c = 6, mu = 2/3 and the mean is 4; the squares add up to 2/9, halved to
// 1/9, whose root times 6 gives a deviation of 2.
std::optional<ValueStats> value_stats(const std::vector<double>& numbers) {
  const std::size_t n = numbers.size();
  if (n == 0) return std::nullopt;
  double c = 0;
  for (double v : numbers) c = std::max(c, std::fabs(v));
  // All values are zero; dividing by c would give NaN.
  if (c == 0) return ValueStats{n, 0, 0};
  double mu = 0;
  for (double v : numbers) mu += (v / c) / static_cast<double>(n);
  ValueStats out{n, std::clamp(mu * c, -1e300, 1e300), 0};
  if (n > 1) {
    double ss = 0;
    for (double v : numbers) ss += (v / c - mu) * (v / c - mu);
    out.std_dev = std::min(std::sqrt(ss / static_cast<double>(n - 1)) * c, 1e300);
  }
  return out;
}

std::vector<std::optional<PointErrorAmount>> error_amounts(const ResolvedErrorBars& bars,
                                                           const std::vector<std::optional<double>>& values) {
  using T = model::ErrorAmount::Type;
  std::vector<double> present;
  for (const auto& v : values) {
    if (v && std::isfinite(*v)) present.push_back(*v);
  }
  const auto stats = value_stats(present);
  const auto& amount = bars.bars.amount;
  const bool plus_on = bars.bars.sides != model::ErrorBarSides::Minus;
  const bool minus_on = bars.bars.sides != model::ErrorBarSides::Plus;
  std::vector<std::optional<PointErrorAmount>> out(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    // The slot stays empty, so that indexes in the result match those in `values`.
    if (!values[k] || !std::isfinite(*values[k])) continue;
    const double v = *values[k];
    PointErrorAmount a;
    switch (amount.type) {
      case T::Fixed: a.minus = a.plus = safe(amount.value); break;
      case T::Percentage: a.minus = a.plus = safe_product(v, safe(amount.value) / 100); break;
      case T::StdDev:
        if (!stats) continue;
        a.minus = a.plus = safe_product(stats->std_dev, amount.value);
        // Only this type sets a centre: its bars are placed around the mean and not around the
        // point's own value.
        a.centre = stats->mean;
        break;
      case T::StdErr:
        if (!stats) continue;
        a.minus = a.plus = safe(stats->std_dev / std::sqrt(static_cast<double>(stats->count)));
        break;
      case T::Custom:
        a.minus = custom(bars.minus, k);
        a.plus = custom(bars.plus, k);
        break;
    }
    // The sides are cut last, so one rule covers every amount type.
    if (!plus_on) a.plus = 0;
    if (!minus_on) a.minus = 0;
    out[k] = a;
  }
  return out;
}

}  // namespace tabloom::chart
