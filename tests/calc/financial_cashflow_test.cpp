// The cash-flow functions through formulas with the real registry: NPV and
// XNPV against long-double sums, IRR and XIRR against long-double
// bisection of the same present values, MIRR against its closed form. How
// amounts and dates are collected, and the series without a rate, are cases
// in cases/financial_cashflow.txt.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace financial_cashflow_test {
namespace {

using namespace testing;

// The sample flows of case_workbooks.cpp, built once.
const model::Workbook& book() {
  static const model::Workbook wb = *case_workbook("financial_cashflow");
  return wb;
}

void expect_within(const std::string& formula, long double expected, long double tolerance) {
  const Value got = eval_at(book(), formula);
  ASSERT_TRUE(got.is_number()) << formula << " gave " << show(got);
  const long double diff = std::fabs(static_cast<long double>(got.number_value()) - expected);
  EXPECT_LE(diff, tolerance) << formula << " gave " << show(got) << ", expected " << static_cast<double>(expected);
}

void expect_close(const std::string& formula, long double expected, double tolerance = 1e-14) {
  expect_within(formula, expected, tolerance * std::fabs(expected));
}

std::string num_text(double x) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  std::string text(buffer, end);
  for (char& ch : text) ch = ch == 'e' ? 'E' : ch;
  return text;
}

std::string array_text(const std::vector<double>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i > 0 ? "," : "") + num_text(values[i]);
  return out + "}";
}

// ---- independent references ----

long double npv_ref(long double rate, const std::vector<double>& values, int first_period) {
  long double sum = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    sum += values[i] / std::pow(1 + rate, static_cast<long double>(i) + first_period);
  }
  return sum;
}

long double xnpv_ref(long double rate, const std::vector<double>& values, const std::vector<double>& days) {
  long double sum = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    sum += values[i] / std::pow(1 + rate, (static_cast<long double>(days[i]) - days[0]) / 365);
  }
  return sum;
}

// The root of f in [lo, hi] (a sign change) by long-double bisection.
template <class F>
long double bisect_ref(const F& f, long double lo, long double hi) {
  const bool lo_negative = f(lo) < 0;
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    if ((f(mid) < 0) == lo_negative) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2;
}

TEST(FinancialCashflowTest, NpvAndXnpvAgainstDirectSums) {
  const std::vector<double> flows = {-10000, 3000, 4200, 6800};
  for (double rate : {0.1, 0.0, -0.5, 2.0, 1e-9}) {
    expect_close("=NPV(" + num_text(rate) + ",-10000,3000,4200,6800)", npv_ref(rate, flows, 1));
    expect_close("=NPV(" + num_text(rate) + "," + array_text(flows) + ")", npv_ref(rate, flows, 1));
  }
  expect_close("=NPV(0.1,-10000,3000,4200,6800)", 1188.4434123352207L);

  const std::vector<double> amounts = {-10000, 2750, 4250, 3250, 2750};
  const std::vector<double> days = {39448, 39508, 39751, 39859, 39904};
  for (double rate : {0.09, 0.0, -0.5, 3.0}) {
    expect_close("=XNPV(" + num_text(rate) + ",B1:B5,C1:C5)", xnpv_ref(rate, amounts, days), 1e-13);
  }
  expect_close("=XNPV(0.09,B1:B5,C1:C5)", 2086.647602031535L, 1e-13);
  // Dates need not be in order after the first; a row pairs with a column.
  expect_close("=XNPV(0.09,{-10000,2750,4250},{39448;39751;39508})",
               xnpv_ref(0.09, {-10000, 2750, 4250}, {39448, 39751, 39508}), 1e-13);
  // Times of day are dropped; date text is read as a date.
  expect_close("=XNPV(0.09,{-100,110},{39448.9,\"2009-01-01\"})", xnpv_ref(0.09, {-100, 110}, {39448, 39814}), 1e-13);
}

TEST(FinancialCashflowTest, IrrMatchesTheRootOfThePresentValue) {
  struct Case {
    std::vector<double> flows;
    long double lo, hi;
  };
  const Case cases[] = {
      {{-70000, 12000, 15000, 18000, 21000, 26000}, 0.0L, 0.2L},
      {{-70000, 12000, 15000, 18000, 21000}, -0.1L, 0.0L},
      {{-1, 1000}, 500.0L, 1500.0L},
      {{-1000, 1}, -0.9999L, -0.99L},
      {{-100, 230, -132}, 0.15L, 0.5L},  // two rates, 0.1 and 0.2: the first Newton run finds 0.1 first
      {{5000, -1000, -1000, -1000, -1000, -1000, -1000}, 0.0L, 0.1L},
      {{-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0.0L, 0.2L},
  };
  for (const Case& c : cases) {
    const auto f = [&c](long double r) { return npv_ref(r, c.flows, 0); };
    const long double expected = bisect_ref(f, c.lo, c.hi);
    if (c.flows.size() == 3) {
      // Newton from the default guess 0.1 lands on the root 0.1, outside the bracket.
      expect_within("=IRR(" + array_text(c.flows) + ")", 0.1L, 1e-14L);
      expect_within("=IRR(" + array_text(c.flows) + ",0.3)", 0.2L, 1e-14L);
      continue;
    }
    expect_within("=IRR(" + array_text(c.flows) + ")", expected, 1e-13L * std::max(1.0L, std::fabs(expected)));
  }
  expect_close("=IRR(A1:A6)", 0.08663094803653167L, 1e-13);
  expect_close("=IRR(A1:A5)", -0.021244848273410933L, 1e-12);
  expect_close("=IRR({-1,1000})", 999.0000000000001L, 1e-14);
  expect_close("=IRR({-1000,1})", -0.999L, 1e-14);
  // A guess of exactly -1 fails its run at once and the search goes on.
  expect_close("=IRR(A1:A6,-1)", 0.08663094803653167L, 1e-13);
}

TEST(FinancialCashflowTest, XirrMatchesTheRootOfTheDatedPresentValue) {
  struct Case {
    std::vector<double> amounts;
    std::vector<double> days;
    long double lo, hi;
  };
  const Case cases[] = {
      {{-10000, 2750, 4250, 3250, 2750}, {39448, 39508, 39751, 39859, 39904}, 0.1L, 1.0L},
      {{-1000, 50, 50, 1050}, {45000, 45365, 45730, 46096}, 0.0L, 0.2L},
      {{1000, -1100}, {45000, 45730}, 0.0L, 0.2L},
      {{-100, 10}, {45000, 46000}, -0.99L, -0.1L},
      {{-100, 500}, {45000, 45010}, 1e10L, 1e30L},
  };
  for (const Case& c : cases) {
    const auto f = [&c](long double r) { return xnpv_ref(r, c.amounts, c.days); };
    const long double expected = bisect_ref(f, c.lo, c.hi);
    expect_within("=XIRR(" + array_text(c.amounts) + "," + array_text(c.days) + ")", expected,
                  1e-12L * std::max(1.0L, std::fabs(expected)));
  }
  expect_close("=XIRR(B1:B5,C1:C5)", 0.3733625335188315L, 1e-13);
  expect_close("=XIRR(B1:B5,C1:C5,-1)", 0.3733625335188315L, 1e-13);
}

TEST(FinancialCashflowTest, MirrAgainstTheClosedForm) {
  const std::vector<double> flows = {-120000, 39000, 30000, 21000, 37000, 46000};
  const auto mirr_ref = [](const std::vector<double>& v, long double finance, long double reinvest) {
    long double positive = 0, negative = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i] > 0) positive += v[i] / std::pow(1 + reinvest, static_cast<long double>(i));
      if (v[i] < 0) negative += v[i] / std::pow(1 + finance, static_cast<long double>(i));
    }
    const long double n = static_cast<long double>(v.size() - 1);
    return std::pow(-positive * std::pow(1 + reinvest, n) / negative, 1 / n) - 1;
  };
  expect_close("=MIRR(F1:F6,0.1,0.12)", mirr_ref(flows, 0.1L, 0.12L), 1e-14);
  expect_close("=MIRR(F1:F6,0.1,0.12)", 0.1260941303659051L, 1e-14);
  expect_close("=MIRR(F1:F4,0.1,0.12)", -0.048044655249980806L, 1e-13);
  expect_close("=MIRR({-100,0,-50,80,90},0.05,-0.02)", mirr_ref({-100, 0, -50, 80, 90}, 0.05L, -0.02L), 1e-14);
}

}  // namespace
}  // namespace financial_cashflow_test
}  // namespace tabloom::calc
