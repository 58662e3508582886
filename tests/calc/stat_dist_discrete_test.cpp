// Binomial and Poisson values through formulas with the real registry
// against exact sums computed here in extended precision (the other
// discrete-distribution and test cases are in cases/stat_dist_discrete.txt).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace stat_dist_discrete_test {
namespace {

using namespace testing;

void expect_near(const model::Workbook& wb, const std::string& formula, double want, double tol) {
  const Value got = eval_at(wb, formula);
  if (!got.is_number()) {
    ADD_FAILURE() << formula << " gave " << show(got) << ", expected " << want;
    return;
  }
  const double x = got.number_value();
  EXPECT_LE(std::fabs(x - want), tol * std::fabs(want))
      << formula << " gave " << x << ", expected " << want << " (relative error "
      << std::fabs(x - want) / std::fabs(want) << ")";
}

// The binomial probabilities of 0..n successes by the recurrence
// p(k + 1) = p(k) (n - k) / (k + 1) * p / (1 - p) in extended precision.
std::vector<long double> binomial_pmfs(int n, long double p) {
  std::vector<long double> pmf(n + 1);
  pmf[0] = std::pow(1.0L - p, n);
  for (int k = 0; k < n; ++k) pmf[k + 1] = pmf[k] * (n - k) / (k + 1) * p / (1.0L - p);
  return pmf;
}

// A probability p far in a tail is e to an exponent of size |ln p| made of
// rounded logarithms that partly cancel (x ln(x / m) against m - x), so the
// allowed relative error grows with |ln p|: 1e-14 down to about 1e-6, 1e-13
// near 1e-15, 1e-12 near 1e-150.
double tail_tolerance(long double p) {
  return std::max(1e-14, 3e-15 * std::fabs(static_cast<double>(std::log(p))));
}

TEST(StatDistDiscreteTest, BinomialAgainstExactSums) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  struct Grid {
    int n;
    const char* p_text;
    long double p;
    int step;
  };
  const Grid grids[] = {
      {10, "0.5", 0.5L, 1},  {20, "0.1", 0.1L, 1},    {40, "0.37", 0.37L, 1},
      {100, "0.3", 0.3L, 3}, {300, "0.02", 0.02L, 1}, {1000, "0.5", 0.5L, 37},
  };
  for (const Grid& g : grids) {
    const std::vector<long double> pmf = binomial_pmfs(g.n, static_cast<double>(g.p));
    long double cdf = 0.0L;
    for (int k = 0; k <= g.n; ++k) {
      cdf += pmf[k];
      if (k % g.step != 0 || pmf[k] < 1e-250L) continue;
      const std::string args = std::to_string(k) + "," + std::to_string(g.n) + "," + g.p_text;
      expect_near(wb, "=BINOM.DIST(" + args + ",FALSE)", static_cast<double>(pmf[k]), tail_tolerance(pmf[k]));
      expect_near(wb, "=BINOM.DIST(" + args + ",TRUE)", static_cast<double>(cdf), tail_tolerance(cdf));
    }
  }
}

TEST(StatDistDiscreteTest, PoissonAgainstExactSums) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (const char* mean_text : {"0.5", "2.5", "10", "120"}) {
    const long double mean = std::stod(mean_text);
    long double pmf = std::exp(-mean);
    long double cdf = 0.0L;
    for (int x = 0; x <= 160; ++x) {
      cdf += pmf;
      if (pmf > 1e-250L) {
        const std::string args = std::to_string(x) + "," + mean_text;
        expect_near(wb, "=POISSON.DIST(" + args + ",FALSE)", static_cast<double>(pmf), tail_tolerance(pmf));
        expect_near(wb, "=POISSON(" + args + ",TRUE)", static_cast<double>(cdf), tail_tolerance(cdf));
      }
      pmf *= mean / (x + 1);
    }
  }
}

}  // namespace
}  // namespace stat_dist_discrete_test
}  // namespace tabloom::calc
