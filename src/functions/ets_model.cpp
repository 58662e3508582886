// The additive (AAA) exponential-smoothing model: season detection by the
// autocorrelation of the detrended series, the initial state from moving
// averages, the smoothing run and its score, the parameter fit (a grid
// then a bounded Nelder-Mead simplex), forecasts and their standard error.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "functions/internal/ets.h"

namespace tabloom::functions::ets {

namespace {

// Stands in for a score that overflowed or became NaN, so that it loses to any finite score.
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Line {
  double intercept = 0;
  double slope = 0;
};

// Least squares through (x_i, y_i); a flat slope when the xs do not vary.
template <class XAt, class YAt>
Line linear_fit(std::size_t n, XAt x_at, YAt y_at) {
  // Returning early keeps the means below from dividing 0 by 0.
  if (n == 0) return {};
  double mx = 0.0;
  double my = 0.0;
  for (std::size_t i = 0; i < n; ++i) mx += x_at(i), my += y_at(i);
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double sxy = 0.0;
  double sxx = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // Worked through for (0,1), (1,3), (2,5): the means are 1 and 3, sxy is 4 and sxx is 2, so the
    // slope is 2 and the intercept 3 - 1 * 2 = 1.
    const double dx = x_at(i) - mx;
    sxy += dx * (y_at(i) - my);
    sxx += dx * dx;
  }
  const double slope = sxx > 0.0 ? sxy / sxx : 0.0;
  return {my - mx * slope, slope};
}

// Residuals from the straight line through index and value. Without this step a steady rise would
// correlate with itself at short lags and drown the season.
std::vector<double> detrend_linear(std::span<const double> y) {
  const Line line = linear_fit(
      y.size(), [](std::size_t i) { return static_cast<double>(i); }, [&](std::size_t i) { return y[i]; });
  std::vector<double> r(y.size());
  for (std::size_t i = 0; i < y.size(); ++i)
    r[i] = y[i] - (line.intercept + line.slope * static_cast<double>(i));
  return r;
}

using Point = std::array<double, 3>;

// Limits each parameter to 0..1 and sets those past the active count to 0. With two active, gamma
// is 0 whatever the point holds.
EtsParams clamp_params(const Point& p, std::size_t active) {
  double v[3];
  for (std::size_t i = 0; i < 3; ++i) v[i] = i < active ? std::clamp(p[i], 0.0, 1.0) : 0.0;
  return {v[0], v[1], v[2]};
}

Point as_point(const EtsParams& p) { return {p.alpha, p.beta, p.gamma}; }

// Seasonal index of step i (fractional steps index in floating point).
double seasonal_at(const EtsModel& model, double index) {
  if (model.period <= 0 || model.state.seasonal.empty()) return 0.0;
  const double m = static_cast<double>(model.period);
  double slot = std::fmod(index, m);
  // fmod keeps the sign of its first operand, so a negative index is shifted up: with period 4,
  // index -1 becomes slot 3.
  if (slot < 0) slot += m;
  return model.state.seasonal[static_cast<std::size_t>(slot)];
}

// The last observation has index n - 1, so h steps ahead is n - 1 + h. With n 10, period 4 and h
// 1, index 10 uses slot 2.
double forecast_step(const EtsModel& model, double h) {
  return model.state.level + h * model.state.trend +
         seasonal_at(model, static_cast<double>(model.n) - 1.0 + h);
}

}  // namespace

// Predicts each value from the state before it, then corrects that state by the error. The initial
// state is copied, so the parameter search can start many runs from the same one. Errors are
// appended to the vector, which is not cleared first.
EtsState ets_run(std::span<const double> y, const EtsState& initial, const EtsParams& params,
                 std::vector<double>* errors) {
  EtsState s;
  s.seasonal = initial.seasonal;
  s.level = initial.level;
  s.trend = initial.trend;
  s.sse = 0.0;
  const std::size_t m = s.seasonal.size();
  for (std::size_t t = 0; t < y.size(); ++t) {
    const double c = m > 0 ? s.seasonal[t % m] : 0.0;
    const double e = y[t] - ((s.level + s.trend) + c);
    if (m > 0) s.seasonal[t % m] = c + params.gamma * e;
    // The level must be updated before the trend, because it needs the old trend. With level 10,
    // trend 1, no season, value 13, alpha 0.5 and beta 0.2, the error is 2, the level becomes 12
    // and the trend 1.2.
    s.level = (s.level + s.trend) + params.alpha * e;
    s.trend = s.trend + (params.alpha * params.beta) * e;
    s.sse = s.sse + e * e;
    if (errors != nullptr) errors->push_back(e);
  }
  return s;
}

double ets_objective(std::span<const double> y, const EtsState& initial, const EtsParams& params) {
  const double sse = ets_run(y, initial, params).sse;
  // NaN compares false with everything and would upset the search, so it is turned into the worst
  // possible score.
  return std::isfinite(sse) ? sse : kInf;
}

// Returns the lag of the highest autocorrelation peak, or 0 when none stands out.
std::int64_t detect_seasonality(std::span<const double> y) {
  const std::size_t n = y.size();
  if (n < 4) return 0;
  const std::vector<double> r = detrend_linear(y);
  double big_r = 0.0;
  double big_y = 0.0;
  for (std::size_t i = 0; i < n; ++i) big_r += r[i] * r[i], big_y += y[i] * y[i];
  // Residuals that are mere rounding noise beside the values count as a straight line with no
  // season. The test also keeps 0 out of the division by big_r, and its negated form rejects NaN.
  if (!(std::isfinite(big_r) && big_r > 1e-20 * std::max(big_y, 2.2250738585072014e-308))) return 0;
  const std::size_t h = std::min<std::size_t>(n / 2, 8760);
  // One lag beyond the last candidate is computed, so that candidate still has a right neighbour
  // to compare with: 12 values give h 6 and l 7.
  const std::size_t l = std::min(h + 1, n - 1);
  std::vector<double> acf(l + 1);
  for (std::size_t k = 0; k <= l; ++k) {
    double sum = 0.0;
    for (std::size_t t = 0; t + k < n; ++t) sum += r[t] * r[t + k];
    acf[k] = sum / big_r;
  }
  std::int64_t best = 0;
  // About the usual 95% bound for the autocorrelation of pure noise: 100 values need more than
  // 0.2, 25 need more than 0.4.
  double best_value = 2.0 / std::sqrt(static_cast<double>(n));
  for (std::size_t k = 2; k <= h; ++k) {
    const double prev = acf[k - 1];
    const double cur = acf[k];
    const double next = k + 1 <= l ? acf[k + 1] : -kInf;
    // A peak rises above its left neighbour and is not below its right one, so a plateau counts at
    // its first lag. The strict comparison with the best so far keeps the shorter period on a tie.
    if (cur > prev && next <= cur && cur > best_value) {
      best = static_cast<std::int64_t>(k);
      best_value = cur;
    }
  }
  return best;
}

EtsState initial_ets_state(std::span<const double> y, std::int64_t m_signed) {
  const std::size_t n = y.size();
  // A period of 1 or less leaves the seasonal vector empty, which is how ets_run recognises a
  // model without season.
  const std::size_t m = m_signed > 1 ? static_cast<std::size_t>(m_signed) : 0;
  EtsState s;
  s.seasonal.assign(m, 0.0);
  if (m > 1) {
    std::vector<double> sums(m, 0.0);
    std::vector<std::size_t> counts(m, 0);
    // With fewer than two full seasons, residuals from a straight line replace the moving average.
    // If n is below m, some slots get no value and start from 0.
    if (n < 2 * m) {
      const std::vector<double> d = detrend_linear(y);
      for (std::size_t i = 0; i < n; ++i) sums[i % m] += d[i], ++counts[i % m];
    } else {
      const std::size_t k = std::min(n, 4 * m);
      const std::size_t half = m / 2;
      std::vector<double> prefix(k + 1, 0.0);
      // prefix[i] is the sum of the first i values, so each window sum below is one subtraction.
      for (std::size_t i = 0; i < k; ++i) prefix[i + 1] = prefix[i] + y[i];
      // The window needs half a season on both sides, which bounds t: with m 4 and k 16 it runs
      // from 2 to 13.
      for (std::size_t t = half; t + half < k; ++t) {
        double average = 0.0;
        if (m % 2 == 1) {
          average = (prefix[t + half + 1] - prefix[t - half]) / static_cast<double>(m);
        } else {
          // An even window has no middle value, so m + 1 values are used with the two ends at half
          // weight. For m 4 and t 2 the average is (0.5 y0 + y1 + y2 + y3 + 0.5 y4) / 4.
          const double inner = prefix[t + half] - prefix[t - half + 1];
          average = (0.5 * y[t - half] + inner + 0.5 * y[t + half]) / static_cast<double>(m);
        }
        sums[t % m] += y[t] - average;
        ++counts[t % m];
      }
    }
    for (std::size_t j = 0; j < m; ++j)
      s.seasonal[j] = counts[j] > 0 ? sums[j] / static_cast<double>(counts[j]) : 0.0;
    // The indices are centred on zero; a common offset left in them would be part of the level.
    double mean = 0.0;
    for (double v : s.seasonal) mean += v;
    mean /= static_cast<double>(m);
    for (double& v : s.seasonal) v -= mean;
  }
  // The line runs through at most ten deseasonalised values placed at x = 1, 2 and so on. Its
  // intercept is thus the level one step before the first value, which is what ets_run expects
  // when it predicts level + trend first.
  const std::size_t first = std::min<std::size_t>(n, 10);
  const Line line = linear_fit(
      first, [](std::size_t i) { return static_cast<double>(i + 1); },
      [&](std::size_t i) { return y[i] - (m > 1 ? s.seasonal[i % m] : 0.0); });
  s.level = line.intercept;
  s.trend = line.slope;
  return s;
}

EtsParams optimize_ets_params(std::span<const double> y, const EtsState& initial, bool seasonal) {
  const std::size_t active = seasonal ? 3 : 2;
  const auto score = [&](const Point& p) { return ets_objective(y, initial, clamp_params(p, active)); };
  // Grid search.
  static constexpr double kGrid[] = {0.05, 0.25, 0.5, 0.75, 0.95};
  // One value is enough without a season, since clamp_params turns gamma into 0 and further ones
  // would only repeat the same runs.
  static constexpr double kNoSeasonGrid[] = {0.05};
  // This point survives if all grid scores are infinite, because the strict comparison then never
  // succeeds.
  Point best = {0.5, 0.1, 0.1};
  double best_score = kInf;
  const std::span<const double> gammas =
      seasonal ? std::span<const double>(kGrid) : std::span<const double>(kNoSeasonGrid);
  for (double a : kGrid) {
    for (double b : kGrid) {
      for (double g : gammas) {
        const Point p = as_point(clamp_params({a, b, g}, active));
        const double f = score(p);
        if (f < best_score) {
          best = p;
          best_score = f;
        }
      }
    }
  }
  // Simplex: the best grid point and one vertex moved by 0.1 per active parameter.
  struct Vertex {
    Point p;
    double f;
  };
  std::vector<Vertex> simplex;
  simplex.push_back({best, best_score});
  for (std::size_t i = 0; i < active; ++i) {
    Point p = best;
    // Above 0.5 the step goes down, so the vertex stays within 0..1 and clamping cannot fold it
    // back onto the best point: 0.95 moves to 0.85, 0.05 to 0.15.
    p[i] += p[i] > 0.5 ? -0.1 : 0.1;
    p = as_point(clamp_params(p, active));
    simplex.push_back({p, score(p)});
  }
  const auto evaluate = [&](const Point& p) -> Vertex {
    // The clamped point is stored with its own score, so the simplex itself never leaves the
    // allowed range.
    const Point c = as_point(clamp_params(p, active));
    return {c, score(c)};
  };
  const auto by_score = [](const Vertex& a, const Vertex& b) {
    return std::isless(a.f, b.f) || (!std::isnan(a.f) && std::isnan(b.f));
  };
  for (int iteration = 0; iteration < 400; ++iteration) {
    std::stable_sort(simplex.begin(), simplex.end(), by_score);
    // These are references into the simplex, not copies. Once simplex.back() is overwritten, worst
    // means the new vertex, so everything that needs the old one must come first.
    const Vertex& lowest = simplex.front();
    const Vertex& worst = simplex.back();
    const Vertex& second_worst = simplex[simplex.size() - 2];
    double size = 0.0;
    for (const Vertex& v : simplex) {
      for (std::size_t i = 0; i < 3; ++i) size = std::max(size, std::fabs(v.p[i] - lowest.p[i]));
    }
    if (std::fabs(worst.f - lowest.f) <= 1e-12 * std::fabs(lowest.f) + 1e-300 || size < 1e-7) break;
    Point centroid = {0, 0, 0};
    // The centroid leaves out the last vertex, the worst, since that is the one to be replaced.
    for (std::size_t v = 0; v + 1 < simplex.size(); ++v) {
      for (std::size_t i = 0; i < 3; ++i) centroid[i] += simplex[v].p[i];
    }
    const double divisor = static_cast<double>(std::max<std::size_t>(simplex.size() - 1, 1));
    for (double& c : centroid) c /= divisor;
    // A point on the line through centroid and worst: 1 is the worst itself, -1 its mirror image,
    // -2 twice as far, 0.5 halfway in. With centroid 0.4 and worst 0.6 these give 0.6, 0.2, 0.0
    // and 0.5.
    const auto along = [&](double t) {
      Point p;
      for (std::size_t i = 0; i < 3; ++i) p[i] = centroid[i] + t * (worst.p[i] - centroid[i]);
      return p;
    };
    const Vertex reflected = evaluate(along(-1.0));
    if (reflected.f < lowest.f) {
      const Vertex expanded = evaluate(along(-2.0));
      simplex.back() = expanded.f < reflected.f ? expanded : reflected;
    } else if (reflected.f < second_worst.f) {
      simplex.back() = reflected;
    } else {
      const Vertex contracted = evaluate(along(0.5));
      if (contracted.f < worst.f) {
        simplex.back() = contracted;
      } else {
        // No trial point helped, so all vertices but the best move halfway towards it; the best
        // score is never lost.
        const Point anchor = simplex.front().p;
        for (std::size_t v = 1; v < simplex.size(); ++v) {
          Point p;
          for (std::size_t i = 0; i < 3; ++i) p[i] = anchor[i] + 0.5 * (simplex[v].p[i] - anchor[i]);
          simplex[v] = evaluate(p);
        }
      }
    }
  }
  // The loop can run out right after a replacement, so the best vertex need not be in front yet.
  std::stable_sort(simplex.begin(), simplex.end(), by_score);
  return clamp_params(simplex.front().p, active);
}

EtsModel fit_ets_model(std::span<const double> y, std::int64_t m) {
  if (m < 2) m = 0;
  const EtsState initial = initial_ets_state(y, m);
  EtsModel model;
  model.params = optimize_ets_params(y, initial, m > 0);
  model.errors.reserve(y.size());
  // The search kept only scores, so one more run with the chosen parameters collects the errors
  // and the final state.
  model.state = ets_run(y, initial, model.params, &model.errors);
  model.period = m;
  model.n = y.size();
  return model;
}

double forecast_at(const EtsModel& model, double h) {
  const double a = std::floor(h);
  if (h == a) return forecast_step(model, a);
  // A fractional horizon is interpolated between the two whole steps around it: 2.5 lies midway
  // between the forecasts for 2 and 3.
  const double lo = forecast_step(model, a);
  return lo + (h - a) * (forecast_step(model, a + 1.0) - lo);
}

double forecast_std_error(const EtsModel& model, double h) {
  const double sigma2 = model.state.sse / static_cast<double>(std::max<std::size_t>(model.n, 1));
  // The number of steps between the last value and the target step, fractions rounded up: 2.5
  // gives 2. Horizons up to 1 give 0, so g is 0 and the plain one-step error remains.
  const double c = std::max(std::ceil(h), 1.0) - 1.0;
  const double a = model.params.alpha;
  const double b = model.params.alpha * model.params.beta;
  // The closed form of the sum of (a + b j)^2 for j from 1 to c. With a 0.5, b 0.1 and c 2 it is
  // 0.36 + 0.49 = 0.85.
  double g = c * a * a + a * b * c * (c + 1.0) + b * b * c * (c + 1.0) * (2.0 * c + 1.0) / 6.0;
  if (model.period > 0) {
    const double m = static_cast<double>(model.period);
    const double l = std::floor(c / m);
    const double gamma = model.params.gamma;
    // Where j is a multiple of the period, the term is (a + b j + gamma)^2 instead; this adds the
    // difference for the l such steps. With c 9 and m 4, l is 2, for j 4 and 8.
    g += 2.0 * gamma * (l * a + b * m * l * (l + 1.0) / 2.0) + gamma * gamma * l;
  }
  return std::sqrt(std::max(sigma2 * (1.0 + g), 0.0));
}

}  // namespace tabloom::functions::ets
