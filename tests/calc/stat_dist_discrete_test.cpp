// Discrete distributions and hypothesis tests through formulas with the real
// registry. Binomial and Poisson values are checked against exact sums
// computed here in extended precision; the other references are closed forms
// or values computed to 40 digits in arbitrary precision.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace stat_dist_discrete_test {
namespace {

using namespace testing;

const Value kNum = err(CellError::Num);
const Value kDiv0 = err(CellError::Div0);
const Value kValue = err(CellError::Value);
const Value kNA = err(CellError::NA);

struct NearCase {
  std::string formula;
  double want;
  double tol;  // relative
};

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

void expect_near_cases(const model::Workbook& wb, std::initializer_list<NearCase> cases) {
  for (const NearCase& c : cases) expect_near(wb, c.formula, c.want, c.tol);
}

void expect_near_cases(std::initializer_list<NearCase> cases) {
  expect_near_cases(workbook_with_sheets({"Sheet1"}), cases);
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

TEST(StatDistDiscreteTest, Values) {
  expect_near_cases({
      {"=BINOM.DIST(50,100,0.3,FALSE)", 1.3026227131445356e-5, 1e-14},
      {"=BINOMDIST(16,40,0.37,FALSE)", 0.11850060733207728, 1e-14},
      {"=BINOM.DIST(1000,2000,0.5,TRUE)", 0.50891950557292716, 1e-14},
      {"=BINOM.DIST(2,1000000,1E-6,TRUE)", 0.9196986948985504, 1e-14},
      {"=BINOM.DIST.RANGE(60,0.75,48)", 0.083974967429047502, 1e-14},
      {"=BINOM.DIST.RANGE(60,0.75,45,50)", 0.5236297934718872, 1e-14},
      {"=BINOM.DIST.RANGE(30000,0.5,0,15000)", 0.50230327513576947, 1e-14},
      {"=POISSON(16,16,FALSE)", 0.09921753162215582, 1e-14},
      {"=POISSON.DIST(100,120,TRUE)", 0.034668034694424962, 1e-14},
      {"=HYPGEOM.DIST(1,4,8,20,FALSE)", 1760.0 / 4845.0, 1e-14},
      {"=HYPGEOM.DIST(1,4,8,20,TRUE)", 2255.0 / 4845.0, 1e-14},
      {"=HYPGEOMDIST(1,4,8,20)", 1760.0 / 4845.0, 1e-14},
      {"=HYPGEOM.DIST(5,10,8,20,FALSE)", 56.0 * 792.0 / 184756.0, 1e-14},
      {"=HYPGEOM.DIST(500,1000,50000,100000,FALSE)", 0.025352096519649184, 1e-14},
      {"=HYPGEOM.DIST(480,1000,50000,100000,TRUE)", 0.10756991180429255, 1e-14},
      {"=NEGBINOM.DIST(10,5,0.25,FALSE)", 0.05504866037517786, 1e-14},
      {"=NEGBINOM.DIST(10,5,0.25,TRUE)", 0.31351405847817659, 1e-14},
      {"=NEGBINOMDIST(10,5,0.25)", 0.05504866037517786, 1e-14},
      {"=NEGBINOM.DIST(3000,1000,0.25,FALSE)", 0.0036414993406759774, 1e-14},
  });
}

TEST(StatDistDiscreteTest, ExactValuesAndErrors) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  expect_formula_cases(wb,
                       {
                           {"=BINOM.DIST(0,10,0.5,FALSE)", num(1.0 / 1024)},
                           {"=BINOM.DIST(10,10,0.5,FALSE)", num(1.0 / 1024)},
                           {"=BINOM.DIST(3,10,0,FALSE)", num(0)},
                           {"=BINOM.DIST(0,10,0,FALSE)", num(1)},
                           {"=BINOM.DIST(10,10,1,FALSE)", num(1)},
                           {"=BINOM.DIST(10,10,0.4,TRUE)", num(1)},
                           {"=BINOM.DIST(3,10,0,TRUE)", num(1)},
                           {"=BINOM.DIST(3,10,1,TRUE)", num(0)},
                           {"=BINOM.DIST(2.9,10,0.4,TRUE)", eval_at(wb, "=BINOM.DIST(2,10,0.4,TRUE)")},
                           {"=BINOM.DIST(11,10,0.4,TRUE)", kNum},
                           {"=BINOM.DIST(-1,10,0.4,TRUE)", kNum},
                           {"=BINOM.DIST(1,10,1.1,FALSE)", kNum},
                           {"=BINOMDIST(1,2147483647,0.5,FALSE)", kNum},
                           {"=BINOM.DIST(\"a\",10,2,TRUE)", kValue},
                           {"=BINOM.DIST(1,10,0.5,\"x\")", kValue},
                           {"=BINOM.DIST.RANGE(60,0.75,48,48)", eval_at(wb, "=BINOM.DIST(48,60,0.75,FALSE)")},
                           {"=BINOM.DIST.RANGE(60,0.75,50,45)", kNum},
                           {"=BINOM.DIST.RANGE(60,0.75,61)", kNum},
                           {"=BINOM.DIST.RANGE(60,0.75,-1)", kNum},
                           {"=BINOM.DIST.RANGE(-1,0.75,0)", kNum},
                           {"=BINOM.DIST.RANGE(10,1.5,2)", kNum},
                           {"=BINOM.INV(6,0.5,0.75)", num(4)},
                           {"=BINOM.INV(10,0.5,0)", num(0)},
                           {"=BINOM.INV(10,0.5,1)", num(10)},
                           {"=CRITBINOM(100,0.3,0.5)", num(30)},
                           {"=BINOM.INV(-1,0.5,0.5)", kNum},
                           {"=BINOM.INV(2147483647,0.5,0.5)", kNum},
                           {"=BINOM.INV(10,1.5,0.5)", kNum},
                           {"=CRITBINOM(10,0.5,1.5)", kNum},
                           {"=POISSON.DIST(0,0,FALSE)", num(1)},
                           {"=POISSON.DIST(2,0,FALSE)", num(0)},
                           {"=POISSON.DIST(2,0,TRUE)", num(1)},
                           {"=POISSON.DIST(2.9,5,TRUE)", eval_at(wb, "=POISSON.DIST(2,5,TRUE)")},
                           {"=POISSON.DIST(-1,5,TRUE)", kNum},
                           {"=POISSON(1,-1,TRUE)", kNum},
                           {"=HYPGEOM.DIST(0,0,8,20,FALSE)", num(1)},
                           {"=HYPGEOM.DIST(1,0,8,20,FALSE)", num(0)},
                           {"=HYPGEOM.DIST(1,0,8,20,TRUE)", num(1)},
                           {"=HYPGEOM.DIST(1,21,8,20,FALSE)", kNum},
                           {"=HYPGEOM.DIST(1,4,21,20,FALSE)", kNum},
                           {"=HYPGEOM.DIST(1,4,8,0,FALSE)", kNum},
                           {"=HYPGEOM.DIST(-1,4,8,20,FALSE)", kNum},
                           {"=HYPGEOM.DIST(9,10,8,20,FALSE)", num(0)},
                           {"=HYPGEOM.DIST(9,10,8,20,TRUE)", num(1)},
                           {"=HYPGEOM.DIST(4,10,15,20,FALSE)", num(0)},
                           {"=HYPGEOM.DIST(4,10,15,20,TRUE)", num(0)},
                           {"=HYPGEOM.DIST(1,4,8,20,\"x\")", kValue},
                           {"=NEGBINOM.DIST(0,3,1,FALSE)", num(1)},
                           {"=NEGBINOM.DIST(1,3,1,FALSE)", num(0)},
                           {"=NEGBINOM.DIST(2,3,0,FALSE)", num(0)},
                           {"=NEGBINOM.DIST(2,3,0,TRUE)", num(0)},
                           {"=NEGBINOM.DIST(2,3,1,TRUE)", num(1)},
                           {"=NEGBINOM.DIST(2,0,0.5,TRUE)", kNum},
                           {"=NEGBINOM.DIST(-1,3,0.5,TRUE)", kNum},
                           {"=NEGBINOMDIST(1,3,1.5)", kNum},
                       });
}

TEST(StatDistTestsTest, Values) {
  expect_near_cases({
      {"=T.TEST({1,2,3},{4,5,6},2,2)", 0.021311641128756726, 1e-14},
      {"=T.TEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},2,1)", 0.19601578492528211, 1e-14},
      {"=TTEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},1,2)", 0.095997943380198109, 1e-14},
      {"=T.TEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},2,3)", 0.20229392336867789, 3e-14},
      {"=T.TEST({5,5,5},{1,2,3,4},2,3)", 0.030466291662170991, 1e-14},
      {"=F.TEST({6,7,9,15,21},{20,28,31,38,40})", 0.6483178467861745, 1e-14},
      {"=FTEST({1,2,3},{2,4,6})", 0.4, 1e-14},
      {"=CHISQ.TEST({58,35;11,25;10,23},{45.35,47.65;17.56,18.44;16.09,16.91})", 0.00030819201700830947,
       1e-14},
      {"=CHITEST({10,20,30,40},{25,25,25,25})", 0.00016974243555282643, 1e-14},
      {"=Z.TEST({3,6,7,8,6,5,4,2,1,9},4)", 0.09057419685136376, 1e-14},
      {"=ZTEST({3,6,7,8,6,5,4,2,1,9},6,2.5)", 0.87252741784133941, 1e-14},
  });
}

TEST(StatDistTestsTest, ErrorsAndEdges) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  expect_formula_cases(wb,
                       {
                           {"=T.TEST({1,2,3},{4,5,6},1.9,2)", eval_at(wb, "=T.TEST({1,2,3},{4,5,6},1,2)")},
                           {"=T.TEST({1,2,3},{4,5,6},3,2)", kNum},
                           {"=T.TEST({1,#N/A},{4,5,6},3,2)", kNum},
                           {"=T.TEST({1,2,3},{4,5,6},2,4)", kNum},
                           {"=T.TEST({1,2,3},{4,5,6},2,0.5)", kNum},
                           {"=T.TEST({1,2,3},{4,5,6},\"x\",2)", kValue},
                           {"=T.TEST({1,#N/A},{4,5,6},2,2)", kNA},
                           {"=T.TEST({1,2,3},{1,2,3},2,1)", kDiv0},
                           {"=T.TEST({1,2,3,4},{2,3,4},2,1)", kNA},
                           {"=T.TEST({1},{2,3},2,2)", kDiv0},
                           {"=T.TEST({5,5},{7,7},2,3)", kDiv0},
                           {"=T.TEST({5,5},{7,7},2,2)", kDiv0},
                           {"=F.TEST({1,2,3},{5,5,5})", kDiv0},
                           {"=F.TEST({1},{1,2})", kDiv0},
                           {"=FTEST({1,#DIV/0!},{1,2})", kDiv0},
                           {"=CHISQ.TEST({1},{1})", kNA},
                           {"=CHISQ.TEST({1,2},{1;2})", kNA},
                           {"=CHISQ.TEST({1,2},{1,0})", kDiv0},
                           // Errors are met position by position, the actual range first at each.
                           {"=CHITEST({1,#REF!},{#N/A,2})", kNA},
                           {"=CHITEST({#REF!,1},{#N/A,2})", err(CellError::Ref)},
                           {"=Z.TEST({1,2,3,4,5},3)", num(0.5)},
                           {"=Z.TEST({1,2,3,4,5},3,0)", kNum},
                           {"=Z.TEST({3,3,3},1)", kDiv0},
                           {"=Z.TEST({1,2},\"x\")", kValue},
                           {"=ZTEST({1,2},1,\"x\")", kValue},
                       });
}

TEST(StatDistTestsTest, RangesSkipTextButKeepItsPlace) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(10));
  put(wb, 0, "B1", txt("x"));
  put(wb, 0, "A2", num(20));
  put(wb, 0, "B2", num(30));
  put(wb, 0, "D1", num(15));
  put(wb, 0, "E1", num(15));
  put(wb, 0, "D2", num(15));
  put(wb, 0, "E2", num(25));
  put(wb, 0, "G1", txt("a"));
  put(wb, 0, "G2", txt("b"));
  // The text cell drops one term; the 2 x 2 table still has 1 degree of
  // freedom, so the p-value is erfc(sqrt(chi / 2)).
  const double chi = 25.0 / 15.0 + 25.0 / 15.0 + 25.0 / 25.0;
  expect_near(wb, "=CHISQ.TEST(A1:B2,D1:E2)", std::erfc(std::sqrt(chi / 2.0)), 1e-14);
  expect_formula_cases(wb,
                       {
                           {"=Z.TEST(G1:G2,1)", kNA},
                           {"=T.TEST(A1:B2,D1:E2,2,2)", eval_at(wb, "=T.TEST({10,20,30},{15,15,15,25},2,2)")},
                       });
}

}  // namespace
}  // namespace stat_dist_discrete_test
}  // namespace tabloom::calc
