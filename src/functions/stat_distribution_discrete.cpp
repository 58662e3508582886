// Discrete distributions: binomial, Poisson, hypergeometric and negative
// binomial point and cumulative probabilities, and the binomial quantile.
// Point probabilities use the saddle-point form (Stirling-series errors and
// deviance terms) beyond small cases.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "functions/internal/stat_distribution.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

constexpr double kLn2Pi = 1.8378770664093453;  // ln(2 pi)
constexpr double kMaxTrials = 2147483646.0;

// (1 - p)^n, carrying the rounding error of 1 - p.
double pow_one_minus(double p, double n) {
  const double c = 1.0 - p;
  const double r = 1.0 - c - p;
  return std::pow(c, n) * std::exp(n * std::log1p(r / c));
}

double binomial_coefficient(double n, double k) {
  double r = 1.0;
  for (double i = 0.0; i < k; i += 1.0) r = r * (n - i) / (i + 1.0);
  return r;
}

// C(n, k) p^k q^(n-k) in the saddle-point form with p and q given
// separately (q need not be 1 - p in floating point): ratios of such terms
// with one p and q cancel their powers of p and q exactly.
double binomial_term(double k, double n, double p, double q) {
  if (k < 0.0 || k > n) return 0.0;
  if (p == 0.0) return k == 0.0 ? 1.0 : 0.0;
  if (q == 0.0) return k == n ? 1.0 : 0.0;
  if (k == 0.0) return std::exp(p < 0.1 ? -deviance_term(n, n * q) - n * p : n * std::log(q));
  if (k == n) return std::exp(q < 0.1 ? -deviance_term(n, n * p) - n * q : n * std::log(p));
  const double lc = stirling_error(n) - stirling_error(k) - stirling_error(n - k) - deviance_term(k, n * p) -
                    deviance_term(n - k, n * q);
  return std::exp(lc - 0.5 * (kLn2Pi + std::log(k) + std::log1p(-k / n)));
}

// C(K, x) C(N - K, n - x) / C(N, n) as a ratio of binomial terms at p = n / N:
// each term is near its mode and accurate, where a sum of log-gammas of the
// population size would lose digits.
double hypgeom_pmf(double x, double n, double k, double pop) {
  const double p = n / pop;
  const double q = (pop - n) / pop;
  return binomial_term(x, k, p, q) * binomial_term(n - x, pop - k, p, q) / binomial_term(n, pop, p, q);
}

// max(0, n - (N - K)) computed without rounding of the intermediate sum.
double hypgeom_lower(double n, double k, double pop) {
  constexpr double kTwo127 = 1.7014118346046923e38;
  if (n < kTwo127 && k < kTwo127 && pop < kTwo127) {
    const __int128 lower = static_cast<__int128>(n) - (static_cast<__int128>(pop) - static_cast<__int128>(k));
    return lower > 0 ? static_cast<double>(lower) : 0.0;
  }
  // Compensated sum n + (-N) + K (two-sum at each step).
  double sum = 0.0;
  double compensation = 0.0;
  for (double term : {n, -pop, k}) {
    const double t = sum + term;
    const double bp = t - sum;
    compensation += (sum - (t - bp)) + (term - bp);
    sum = t;
  }
  const double lower = sum + compensation;
  return lower > 0.0 ? lower : 0.0;
}

bool in_unit(double p) { return p >= 0.0 && p <= 1.0; }

}  // namespace

double binom_pmf(double k, double n, double p) {
  if (k < 0.0 || k > n) return 0.0;
  if (p == 0.0) return k == 0.0 ? 1.0 : 0.0;
  if (p == 1.0) return k == n ? 1.0 : 0.0;
  if (k == 0.0) return pow_one_minus(p, n);
  if (k == n) return std::pow(p, n);
  if (k < 16.0 && n < 1e30) {
    const double d = pow_one_minus(p, n - k);
    if (d >= DBL_MIN) return binomial_coefficient(n, k) * std::pow(p, k) * d;
  }
  const double lc = stirling_error(n) - stirling_error(k) - stirling_error(n - k) - deviance_term(k, n * p) -
                    deviance_term(n - k, n * (1.0 - p));
  return std::exp(lc - 0.5 * (kLn2Pi + std::log(k) + std::log1p(-k / n)));
}

double binom_cdf(double k, double n, double p) {
  if (k < 0.0) return 0.0;
  if (k >= n || p == 0.0) return 1.0;
  if (p == 1.0) return 0.0;
  return beta_regularized_pair_with_prefactor(1.0 - p, p, n - k, k + 1.0, (n - k) * p * binom_pmf(k, n, p));
}

double poisson_pmf(double x, double mean) {
  if (mean == 0.0) return x == 0.0 ? 1.0 : 0.0;
  if (x == 0.0) return std::exp(-mean);
  return std::exp(-stirling_error(x) - deviance_term(x, mean) - 0.5 * std::log(2.0 * 3.141592653589793 * x));
}

double poisson_cdf(double x, double mean) {
  if (mean == 0.0) return 1.0;
  return gamma_q_with_prefactor(x + 1.0, mean, mean * poisson_pmf(x, mean));
}

Value binom_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double k = in.count(0);
  const double n = in.count(1);
  const double p = in.number(2);
  const bool cumulative = in.flag(3);
  if (in.failed()) return in.error_value();
  if (k < 0.0 || n > kMaxTrials || k > n || !in_unit(p)) return stat_num_error();
  return in.finish(cumulative ? binom_cdf(k, n, p) : binom_pmf(k, n, p));
}

Value binom_dist_range_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double n = in.count(0);
  const double p = in.number(1);
  const double s = in.count(2);
  const double s2 = in.provided(3) ? in.count(3) : s;
  if (in.failed()) return in.error_value();
  if (n < 0.0 || n > kMaxTrials || !in_unit(p) || s < 0.0 || s > n || s > s2 || s2 > n)
    return stat_num_error();
  if (s2 - s > 10000.0) return in.finish(binom_cdf(s2, n, p) - binom_cdf(s - 1.0, n, p));
  double sum = 0.0;
  for (double i = s; i <= s2; i += 1.0) sum += binom_pmf(i, n, p);
  return in.finish(sum);
}

Value binom_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double n = in.count(0);
  const double p = in.number(1);
  const double alpha = in.number(2);
  if (in.failed()) return in.error_value();
  if (n < 0.0 || n >= kMaxTrials + 1.0 || !in_unit(p) || !in_unit(alpha)) return stat_num_error();
  if (binom_cdf(0.0, n, p) >= alpha) return in.finish(0.0);
  double lo = 0.0;
  double hi = n;
  while (hi - lo > 1.0) {
    const double mid = std::floor((lo + hi) / 2.0);
    if (mid <= lo || mid >= hi) break;
    if (binom_cdf(mid, n, p) >= alpha) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return in.finish(hi);
}

Value poisson_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.count(0);
  const double mean = in.number(1);
  const bool cumulative = in.flag(2);
  if (in.failed()) return in.error_value();
  if (x < 0.0 || mean < 0.0) return stat_num_error();
  return in.finish(cumulative ? poisson_cdf(x, mean) : poisson_pmf(x, mean));
}

Value hypgeom_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double s = in.count(0);
  const double n = in.count(1);
  const double k = in.count(2);
  const double pop = in.count(3);
  const bool cumulative = in.passed(4) ? in.flag(4) : false;
  if (in.failed()) return in.error_value();
  if (s < 0.0 || n < 0.0 || k < 0.0 || pop <= 0.0 || n > pop || k > pop) return stat_num_error();
  if (n == 0.0 || k == 0.0) return in.finish(cumulative || s == 0.0 ? 1.0 : 0.0);
  const double lower = hypgeom_lower(n, k, pop);
  const double upper = std::min(n, k);
  if (!cumulative) return in.finish(s < lower || s > upper ? 0.0 : hypgeom_pmf(s, n, k, pop));
  if (s < lower) return in.finish(0.0);
  if (s >= upper) return in.finish(1.0);
  if (s - lower > 1'000'000.0 || lower + 1.0 == lower) return stat_num_error();
  double sum = 0.0;
  for (double x = lower; x <= s; x += 1.0) sum += hypgeom_pmf(x, n, k, pop);
  return in.finish(std::min(sum, 1.0));
}

Value negbinom_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double f = in.count(0);
  const double r = in.count(1);
  const double p = in.number(2);
  const bool cumulative = in.passed(3) ? in.flag(3) : false;
  if (in.failed()) return in.error_value();
  if (f < 0.0 || r < 1.0 || !in_unit(p)) return stat_num_error();
  if (p == 0.0) return in.finish(0.0);
  if (cumulative) return in.finish(beta_regularized(p, r, f + 1.0));
  if (p == 1.0) return in.finish(f == 0.0 ? 1.0 : 0.0);
  // C(f + r - 1, r - 1) p^r (1 - p)^f = r / (f + r) C(f + r, r) p^r (1 - p)^f.
  return in.finish(r / (f + r) * binomial_term(r, f + r, p, 1.0 - p));
}

}  // namespace tabloom::functions
