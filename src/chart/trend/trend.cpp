// Least-squares trend fits in a centred and scaled variable, moving
// averages, and the texts shown for a trend line.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "chart/trend/internal/trend.h"
#include "functions/least_squares.h"
#include "functions/wide_sum.h"

namespace tabloom::chart {

namespace {

using Type = model::TrendlineKind::Type;

// 400 characters hold the longest fixed text needed here: a double has at most 309 digits before
// the point, plus the sign, the point and a few decimals.
std::string fixed_text(double x, int decimals) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

std::string trim_fraction_zeros(std::string s) {
  // Without a point the zeros are part of the number: "100" must not become "1".
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

double power(double base, int exp) {
  double r = 1;
  for (int i = 0; i < exp; ++i) r *= base;
  return r;
}

// Evaluates in u, where the fitted x' lie within -1 to 1, so high powers neither blow up nor
// cancel as they would in x' itself.
double eval_scaled(const TrendFit& fit, double xp) {
  const double u = (xp - fit.x_shift) / fit.x_scale;
  double v = 0, uk = 1;
  for (double c : fit.scaled_coefficients) {
    v += c * uk;
    uk *= u;
  }
  return v;
}

// Adds one signed term. The sign is written apart from the magnitude, so a later term reads " -
// 2x" and a leading one "-2x". Zero terms are left out and do not clear `first`.
void append_term(std::string& out, bool& first, double c, std::string_view suffix) {
  const std::string mag = trend_number_text(std::fabs(c));
  if (mag == "0") return;
  if (first) {
    if (c < 0) out += "-";
  } else {
    out += c < 0 ? " - " : " + ";
  }
  first = false;
  // A factor of 1 is dropped before a suffix, giving "x" and not "1x", but kept when the term is
  // the constant.
  if (!(mag == "1" && !suffix.empty())) out += mag;
  out += suffix;
}

// Adds the polynomial b + m_1 u + ... + m_d u^d, u = (x' - x_shift) / x_scale,
// to c, the coefficients of the powers of x'.
void add_in_powers_of_x(const TrendFit& fit, double b, std::span<const double> m, std::vector<double>& c) {
  // Expands each (x' - x_shift)^k by the binomial theorem; `c` must hold m.size() + 1 entries.
  // With m_2 = 1, shift 3 and scale 2, tk is 0.25, and 2.25, -1.5 and 0.25 are added to c[0], c[1]
  // and c[2].
  for (std::size_t k = 0; k <= m.size(); ++k) {
    const double tk = (k == 0 ? b : m[k - 1]) / power(fit.x_scale, static_cast<int>(k));
    double beta = 1;
    for (std::size_t j = 0; j <= k; ++j) {
      c[j] += tk * beta * power(-fit.x_shift, static_cast<int>(k - j));
      // Steps from one binomial coefficient to the next: for k = 2 beta runs 1, 2, 1.
      beta = beta * static_cast<double>(k - j) / static_cast<double>(j + 1);
    }
  }
}

// The coefficients of the powers of x' come out of the fit in u through
// sums that cancel; corrections fitted to what their own polynomial leaves
// of the data (evaluated in wide arithmetic) win the digits back.
void refine_in_powers_of_x(TrendFit& fit, const std::vector<XY>& used, const std::vector<double>& powers,
                           const functions::LeastSquaresOptions& options) {
  constexpr int kPasses = 2;
  const std::size_t k = fit.coefficients.size() - 1;
  std::vector<double> rest(used.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    for (std::size_t i = 0; i < used.size(); ++i) {
      functions::WideSum p;
      // Horner's scheme from the highest power down: each round multiplies by x' and adds the next
      // coefficient.
      for (std::size_t j = k + 1; j-- > 0;) {
        functions::WideSum q;
        q.add_product(used[i].first, p);
        q.add(fit.coefficients[j]);
        p = q;
      }
      functions::WideSum r;
      r.add(used[i].second);
      // Both halves of the wide value are subtracted; rounding it to one double first would lose
      // the very digits the residual is made of.
      r.add(-p.hi);
      r.add(-p.lo);
      rest[i] = r.value();
    }
    const auto step = functions::fit_linear_least_squares(rest, powers, k, options);
    // A failed or rank-deficient correction ends the refinement and keeps the coefficients reached
    // so far.
    if (!step || step->retained != k) return;
    // Only `coefficients`, which the equation text shows, are corrected; `scaled_coefficients`
    // stay as fitted, since values are computed from them in u.
    add_in_powers_of_x(fit, step->intercept, step->coefficients, fit.coefficients);
  }
}

}  // namespace

double forecast_length(double v) { return std::isfinite(v) && v > 0 ? std::min(v, 1e9) : 0.0; }

std::optional<int> trendline_degree(const model::TrendlineKind& kind) {
  switch (kind.type) {
    case Type::Polynomial: return std::clamp<int>(kind.order, 2, 6);
    // No degree means there is no least-squares fit; fit_trendline returns nothing for this kind,
    // and its points come from moving_average_points.
    case Type::MovingAverage: return std::nullopt;
    default: return 1;
  }
}

// This pair decides which axes are logarithmic, both when fitting and in trend_value_at, so the
// two stay consistent.
bool trend_uses_log_x(const model::TrendlineKind& k) { return k.type == Type::Logarithmic || k.type == Type::Power; }
bool trend_uses_log_y(const model::TrendlineKind& k) { return k.type == Type::Exponential || k.type == Type::Power; }

// Every kind is reduced to a polynomial in x': an exponential y = a·e^(bx) becomes ln y = ln a +
// b·x, a line of degree 1. The coefficients are thus those of the transformed data, and the text
// and value functions undo the logarithm.
std::optional<TrendFit> fit_trendline(const model::Trendline& t, const std::vector<XY>& points) {
  const auto degree = trendline_degree(t.kind);
  if (!degree) return std::nullopt;
  const int d = *degree;
  const bool lx = trend_uses_log_x(t.kind), ly = trend_uses_log_y(t.kind);
  std::vector<XY> used;
  for (const auto& [x, y] : points) {
    // Points without a logarithm are left out one by one; the rest still make a fit.
    if (!std::isfinite(x) || !std::isfinite(y) || (lx && x <= 0) || (ly && y <= 0)) continue;
    used.emplace_back(lx ? std::log(x) : x, ly ? std::log(y) : y);
  }
  const std::size_t n = used.size();
  // A degree of d needs at least d + 1 points, so a quadratic needs three.
  if (n <= 1 || static_cast<std::size_t>(d) >= n) return std::nullopt;
  std::optional<double> c0;
  if ((t.kind.type == Type::Linear || t.kind.type == Type::Polynomial) && t.intercept) c0 = *t.intercept;
  // The given intercept is y at x = 0, but the fitted constant is ln y there. One that is not
  // above zero has no logarithm and leaves the constant free.
  if (t.kind.type == Type::Exponential && t.intercept && *t.intercept > 0) c0 = std::log(*t.intercept);
  if (c0 && !std::isfinite(*c0)) c0.reset();
  TrendFit fit;
  fit.kind = t.kind;
  // Centring on the mean is done only with a free constant. With a fixed one, u = 0 has to mean x'
  // = 0, or the curve would take the value c0 at the mean instead of at the axis.
  if (!c0) {
    double sum = 0;
    for (const auto& p : used) sum += p.first;
    fit.x_shift = sum / static_cast<double>(n);
  }
  double scale = 0;
  // Brings u into -1 to 1: for x' of 1 to 5 the shift is 3, the scale 2, and u runs -1, -0.5, 0,
  // 0.5, 1.
  for (const auto& p : used) scale = std::max(scale, std::fabs(p.first - fit.x_shift));
  // A scale of zero means that all x' coincide, so no slope can be determined.
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  fit.x_scale = scale;

  // The fit of y' - c0 on u, u², ..., u^d, with a constant unless c0 is fixed.
  const auto k = static_cast<std::size_t>(d);
  std::vector<double> powers(n * k);
  std::vector<double> target(n);
  const double base = c0.value_or(0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double u = (used[i].first - fit.x_shift) / fit.x_scale;
    // One row per point with k columns; the constant has no column and is asked for through the
    // options.
    for (std::size_t j = 0; j < k; ++j) powers[i * k + j] = power(u, static_cast<int>(j + 1));
    target[i] = used[i].second - base;
  }
  functions::LeastSquaresOptions options;
  options.constant = !c0;
  const auto line = functions::fit_linear_least_squares(target, powers, k, options);
  // Fewer retained columns than k means the powers depend on each other, as when three points
  // share two x values under a quadratic.
  if (!line || line->retained != k) return std::nullopt;
  fit.scaled_coefficients.assign(k + 1, 0.0);
  fit.scaled_coefficients[0] = c0 ? *c0 : line->intercept;
  for (std::size_t j = 0; j < k; ++j) fit.scaled_coefficients[j + 1] = line->coefficients[j];
  fit.coefficients.assign(k + 1, 0.0);
  if (c0) fit.coefficients[0] = *c0;
  add_in_powers_of_x(fit, line->intercept, line->coefficients, fit.coefficients);
  // Has to follow the expansion above, as it corrects the coefficients already stored there.
  refine_in_powers_of_x(fit, used, powers, options);
  for (double c : fit.coefficients) {
    if (!std::isfinite(c)) return std::nullopt;
  }
  // For kinds with a logarithmic y these sums are over ln y, so R² describes the fit of the
  // transformed points. When all targets are equal there is no variation to explain, and R² stays
  // empty.
  const double ss_res = line->ss_resid, ss_tot = line->ss_total;
  if (std::isfinite(ss_tot) && ss_tot > 0 && std::isfinite(ss_res)) fit.r_squared = 1 - ss_res / ss_tot;
  return fit;
}

std::optional<double> trend_value_at(const TrendFit& fit, double x) {
  double xp = x;
  if (trend_uses_log_x(fit.kind)) {
    // Written as a negation so that NaN is refused along with zero and negative numbers.
    if (!(x > 0)) return std::nullopt;
    xp = std::log(x);
  }
  double v = eval_scaled(fit, xp);
  if (trend_uses_log_y(fit.kind)) v = std::exp(v);
  // The exponential can overflow; such a point is reported as having no value.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Averages each window of w finite points in constant time, without subtracting values that leave
// the window, so no rounding error builds up along the series. Fewer than w points give an empty
// result.
std::vector<XY> moving_average_points(const std::vector<XY>& points, std::uint32_t period) {
  const std::size_t w = std::clamp<std::uint32_t>(period, 2, 255);
  std::vector<XY> kept;
  for (const auto& p : points) {
    if (std::isfinite(p.first) && std::isfinite(p.second)) kept.push_back(p);
  }
  const std::size_t n = kept.size();
  std::vector<XY> out;
  if (n < w) return out;
  // Prefix sums within each block of w points and suffix sums back to the block start.
  std::vector<double> prefix(n), suffix(n);
  // With w = 3 and values 1 to 5, prefix is 1, 3, 6, 4, 9 and suffix 6, 5, 3, 9, 5. The window 2,
  // 3, 4 is suffix[1] + prefix[3] = 5 + 4 = 9, averaging 3.
  for (std::size_t i = 0; i < n; ++i) {
    prefix[i] = (i % w == 0 ? 0.0 : prefix[i - 1]) + kept[i].second;
  }
  for (std::size_t i = n; i-- > 0;) {
    const bool block_end = i + 1 == n || (i + 1) % w == 0;
    suffix[i] = (block_end ? 0.0 : suffix[i + 1]) + kept[i].second;
  }
  out.reserve(n - w + 1);
  for (std::size_t a = w - 1; a < n; ++a) {
    const std::size_t s = a + 1 - w;
    // A window starting on a block boundary is exactly that block; adding the prefix too would
    // count it twice.
    const double sum = s % w == 0 ? suffix[s] : suffix[s] + prefix[a];
    // The average is placed at the x of the window's last point.
    out.emplace_back(kept[a].first, sum / static_cast<double>(w));
  }
  return out;
}

std::string trend_number_text(double x) {
  if (!std::isfinite(x)) return "#NUM!";
  if (x == 0) return "0";
  const double ax = std::fabs(x);
  // Within this range four decimals are enough; outside it the text turns scientific, so 2.5e-7
  // becomes "2.5E-07" and 1e11 "1E+11".
  if (ax >= 1e-4 && ax < 1e11) {
    std::string s = trim_fraction_zeros(fixed_text(x, 4));
    return s == "-0" ? "0" : s;
  }
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 4);
  const std::string s(buf, res.ptr);
  const std::size_t e = s.find('e');
  std::string out = trim_fraction_zeros(s.substr(0, e));
  int exp = 0;
  // std::from_chars accepts a minus but not a plus, so a plus is stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  out += exp < 0 ? "E-" : "E+";
  const int mag = std::abs(exp);
  if (mag < 10) out += '0';
  out += std::to_string(mag);
  return out;
}

std::string trend_equation_text(const TrendFit& fit) {
  auto c = [&](std::size_t k) { return k < fit.coefficients.size() ? fit.coefficients[k] : 0.0; };
  switch (fit.kind.type) {
    // The fitted constant is the logarithm of the factor, hence the exp.
    case Type::Exponential: return "y = " + trend_number_text(std::exp(c(0))) + "e^(" + trend_number_text(c(1)) + "x)";
    case Type::Power: return "y = " + trend_number_text(std::exp(c(0))) + "x^" + trend_number_text(c(1));
    default: break;
  }
  static constexpr std::string_view kSuffix[] = {"", "x", "x\xC2\xB2", "x\xC2\xB3", "x\xE2\x81\xB4", "x\xE2\x81\xB5",
                                                 "x\xE2\x81\xB6"};
  std::string out = "y = ";
  bool first = true;
  if (fit.kind.type == Type::Logarithmic) {
    append_term(out, first, c(1), "ln(x)");
    append_term(out, first, c(0), "");
  } else {
    // Highest power first: coefficients 3, -1, 2 give "y = 2x² - x + 3".
    for (std::size_t k = fit.coefficients.size(); k-- > 0;) append_term(out, first, c(k), kSuffix[std::min<std::size_t>(k, 6)]);
  }
  // No term was written because all coefficients are zero.
  if (first) out += "0";
  return out;
}

std::string trend_r_squared_text(const TrendFit& fit) {
  return "R\xC2\xB2 = " + (fit.r_squared ? trend_number_text(*fit.r_squared) : std::string("#N/A"));
}

std::string trendline_legend_text(const model::Trendline& t, std::string_view series_name) {
  if (t.name) return *t.name;
  std::string label;
  switch (t.kind.type) {
    case Type::Linear: label = "Linear"; break;
    case Type::Exponential: label = "Expon."; break;
    case Type::Logarithmic: label = "Log."; break;
    case Type::Polynomial: label = "Poly."; break;
    case Type::Power: label = "Power"; break;
    case Type::MovingAverage:
      // The period is clamped as in moving_average_points, so the label states the window really
      // used.
      label = std::to_string(std::clamp<std::uint32_t>(t.kind.period, 2, 255)) + " per. Mov. Avg.";
      break;
  }
  return label + " (" + std::string(series_name) + ")";
}

bool supports_trendlines(model::ChartKind k) {
  using K = model::ChartKind;
  return k == K::ColumnClustered || k == K::BarClustered || k == K::Line || k == K::LineMarkers || k == K::Area ||
         k == K::Scatter || k == K::ScatterLines || k == K::Bubble;
}

// Takes every kind that supports_trendlines takes, and the stacked column, bar, line and area
// kinds as well.
bool supports_error_bars(model::ChartKind k) {
  using K = model::ChartKind;
  return k == K::ColumnClustered || k == K::ColumnStacked || k == K::BarClustered || k == K::BarStacked ||
         k == K::Line || k == K::LineMarkers || k == K::LineStacked || k == K::Area || k == K::AreaStacked ||
         k == K::Scatter || k == K::ScatterLines || k == K::Bubble;
}

}  // namespace tabloom::chart
