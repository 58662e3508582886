// The annuity functions through formulas with the real registry: PMT, PV,
// FV and NPER against long-double closed forms, IPMT, PPMT, CUMIPMT and
// CUMPRINC against a loan schedule run period by period, RATE against a
// long-double bisection. Published figures and the argument and domain
// errors are cases in cases/financial_annuity.txt.
#include <charconv>
#include <cmath>
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace financial_annuity_test {
namespace {

using namespace testing;

const model::Workbook& book() {
  static const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  return wb;
}

// Expects a number within an absolute tolerance of the reference.
void expect_within(const std::string& formula, long double expected, long double tolerance) {
  const Value got = eval_at(book(), formula);
  ASSERT_TRUE(got.is_number()) << formula << " gave " << show(got);
  const long double diff = std::fabs(static_cast<long double>(got.number_value()) - expected);
  EXPECT_LE(diff, tolerance) << formula << " gave " << show(got) << ", expected " << static_cast<double>(expected);
}

// Expects a number within a relative tolerance of the reference.
void expect_close(const std::string& formula, long double expected, double tolerance = 1e-14) {
  expect_within(formula, expected, tolerance * std::fabs(expected));
}


// ---- independent references ----

long double growth_minus_one(long double r, long double nper) { return std::expm1l(nper * std::log1pl(r)); }

long double pmt_ref(long double r, long double nper, long double pv, long double fv, long double t) {
  if (r == 0) return -(pv + fv) / nper;
  const long double e = growth_minus_one(r, nper);
  return -(pv * (1 + e) + fv) * r / ((1 + r * t) * e);
}

long double fv_ref(long double r, long double nper, long double pmt, long double pv, long double t) {
  if (r == 0) return -(pv + pmt * nper);
  const long double e = growth_minus_one(r, nper);
  return -(pv * (1 + e) + pmt * (1 + r * t) * e / r);
}

long double pv_ref(long double r, long double nper, long double pmt, long double fv, long double t) {
  if (r == 0) return -(fv + pmt * nper);
  const long double e = growth_minus_one(r, nper);
  return -(fv + pmt * (1 + r * t) * e / r) / (1 + e);
}

// A loan run period by period in long double: interest accrues on the
// balance, the payment is made at the end (type 0) or the start (type 1) of
// each period. interest[k] is the interest part of payment k + 1 (negative
// for a positive loan).
struct Schedule {
  long double payment = 0;
  std::vector<long double> interest;
};

Schedule run_loan(long double r, int nper, long double pv, long double fv, int type) {
  Schedule s;
  s.payment = pmt_ref(r, nper, pv, fv, type);
  long double balance = pv;
  long double accrued = 0;  // interest of the period before, paid with a start-of-period payment
  for (int k = 1; k <= nper; ++k) {
    if (type == 1) {
      s.interest.push_back(-accrued);
      balance += s.payment;
      accrued = balance * r;
      balance += accrued;
    } else {
      const long double interest = balance * r;
      s.interest.push_back(-interest);
      balance += interest + s.payment;
    }
  }
  return s;
}

// The rate balancing an annuity, by long-double bisection of its equation.
long double rate_ref(long double nper, long double pmt, long double pv, long double fv, long double t,
                     long double lo, long double hi) {
  const auto f = [&](long double r) {
    const long double e = growth_minus_one(r, nper);
    return pv * (1 + e) + pmt * (1 + r * t) * e / r + fv;
  };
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

// The shortest text that reads back as the same double, for formula text.
std::string num_text(long double x) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(x)).ptr;
  std::string text(buffer, end);
  for (char& ch : text) ch = ch == 'e' ? 'E' : ch;
  return text;
}

struct AnnuityCase {
  double rate;
  double nper;
  double amount;  // pv for PMT, pmt for PV and FV
  double fv;
  double type;
};

// Rates around zero growth (the payment's three arrangements), negative
// rates, payment types 0, 1 and non-zero numbers that mean 1.
const AnnuityCase kAnnuityCases[] = {
    {0.08 / 12, 10, 10000, 0, 0}, {0.08 / 12, 10, 10000, 0, 1},  {0.05, 30, -2500, 1000, 0},
    {-0.3, 12, 1000, 500, 0},
    {-0.05, 40, 1000, -50, 1},    {0.25, 7.5, 1000, 0, 0},       {0.01, 120, -5000, 20000, 0.5},
    {0.01, 120, -5000, 20000, -2}, {0.0, 12, 1200, 300, 1},      {0.02, 1, 100, 0, 0},
};

TEST(FinancialAnnuityTest, PmtPvFvAgainstClosedForms) {
  for (const AnnuityCase& c : kAnnuityCases) {
    const std::string a = num_text(c.rate) + "," + num_text(c.nper) + "," + num_text(c.amount) + "," +
                          num_text(c.fv) + "," + num_text(c.type);
    const long double t = c.type != 0 ? 1 : 0;
    expect_close("=PMT(" + a + ")", pmt_ref(c.rate, c.nper, c.amount, c.fv, t));
    expect_close("=PV(" + a + ")", pv_ref(c.rate, c.nper, c.amount, c.fv, t), 1e-13);
    expect_close("=FV(" + a + ")", fv_ref(c.rate, c.nper, c.amount, c.fv, t), 1e-13);
  }
  // Near zero growth the payment is computed without cancellation.
  expect_close("=PMT(1E-9,360,200000)", pmt_ref(1e-9L, 360, 200000, 0, 0));
  expect_close("=PMT(-1E-9,360,200000,0,1)", pmt_ref(-1e-9L, 360, 200000, 0, 1));
  expect_close("=PMT(1E-12,360,200000,1000)", pmt_ref(1e-12L, 360, 200000, 1000, 0));
  // So are the present and future values.
  expect_close("=FV(1E-9,10,-100)", fv_ref(1e-9L, 10, -100, 0, 0));
  expect_close("=PV(1E-9,360,-1000,0,1)", pv_ref(1e-9L, 360, -1000, 0, 1));
  expect_close("=FV(-1E-12,120,-5,-300)", fv_ref(-1e-12L, 120, -5, -300, 0));
}

TEST(FinancialAnnuityTest, NperAgainstTheClosedForm) {
  struct Case {
    double rate, pmt, pv, fv, type;
  };
  const Case cases[] = {
      {0.12 / 12, -100, -1000, 10000, 1}, {0.01, -100, 1000, 0, 0},  {0.05, -50, -100, 2000, 0},
      {-0.02, -100, 1000, 0, 0},          {0.005, -1000, 150000, 0, 1},
  };
  for (const Case& c : cases) {
    const long double t = c.type;
    const long double r = c.rate;
    const long double k = c.pmt * (1 + r * t);
    const long double expected = std::log((k - c.fv * r) / (k + c.pv * r)) / std::log1pl(r);
    expect_close("=NPER(" + num_text(c.rate) + "," + num_text(c.pmt) + "," + num_text(c.pv) + "," +
                     num_text(c.fv) + "," + num_text(c.type) + ")",
                 expected, 1e-13);
  }
}

TEST(FinancialAnnuityTest, InterestAndPrincipalFollowTheLoanSchedule) {
  struct Case {
    double rate;
    int nper;
    double pv, fv;
    int type;
  };
  const Case cases[] = {{0.1 / 12, 36, 8000, 0, 0}, {0.1 / 12, 36, 8000, 0, 1},   {0.09 / 12, 360, 125000, 0, 0},
                        {0.05, 10, -1000, 200, 1},   {-0.02, 12, 5000, 100, 0}};
  for (const Case& c : cases) {
    const Schedule s = run_loan(c.rate, c.nper, c.pv, c.fv, c.type);
    const std::string tail = "," + std::to_string(c.nper) + "," + num_text(c.pv) + "," + num_text(c.fv) + "," +
                             std::to_string(c.type) + ")";
    for (int per : {1, 2, c.nper / 2, c.nper}) {
      const long double interest = s.interest[static_cast<std::size_t>(per - 1)];
      const std::string head = num_text(c.rate) + "," + std::to_string(per);
      // The parts come from balances of the size of the loan: their error is
      // measured against it.
      const long double scale = 1e-13L * std::fabs(static_cast<long double>(c.pv));
      if (interest == 0) {
        EXPECT_EQ(eval_at(book(), "=IPMT(" + head + tail), num(0));
      } else {
        expect_within("=IPMT(" + head + tail, interest, scale);
      }
      expect_within("=PPMT(" + head + tail, s.payment - interest, scale);
    }
    if (c.fv != 0) continue;
    // Cumulative sums over a span of periods.
    const int from = 2;
    const int to = c.nper - 1;
    long double interest_sum = 0;
    for (int per = from; per <= to; ++per) interest_sum += s.interest[static_cast<std::size_t>(per - 1)];
    if (c.rate <= 0 || c.pv <= 0) continue;
    const std::string args = num_text(c.rate) + "," + std::to_string(c.nper) + "," + num_text(c.pv) + "," +
                             std::to_string(from) + "," + std::to_string(to) + "," + std::to_string(c.type) + ")";
    const long double scale = 1e-12L * static_cast<long double>(c.pv);
    expect_within("=CUMIPMT(" + args, interest_sum, scale);
    expect_within("=CUMPRINC(" + args, s.payment * (to - from + 1) - interest_sum, scale);
  }
}

TEST(FinancialAnnuityTest, AFractionalPeriodEntersThePowerUnchanged) {
  const long double r = 0.1, pv = 1000, nper = 10;
  const long double p = pmt_ref(r, nper, pv, 0, 0);
  expect_close("=IPMT(0.1,1.5,10,1000)", -(pv * std::pow(1 + r, 0.5L) + p * (std::pow(1 + r, 0.5L) - 1) / r) * r,
               1e-13);
}

TEST(FinancialAnnuityTest, RateMatchesItsBisection) {
  struct Case {
    double nper, pmt, pv, fv, type;
    long double lo, hi;  // a bracket around the one rate
  };
  const Case cases[] = {
      {48, -200, 8000, 0, 0, 0.001L, 0.05L},       {360, -1000, 150000, 0, 1, 0.001L, 0.02L},
      {10, -100, 1000, 0, 0, -0.05L, 0.05L},        {12, 0, -1000, 2000, 0, 0.01L, 0.1L},
      {5, -300, 1000, 0, 0, 0.1L, 0.2L},            {10, -50, 1000, 0, 0, -0.2L, -0.05L},
  };
  for (const Case& c : cases) {
    const long double expected = rate_ref(c.nper, c.pmt, c.pv, c.fv, c.type, c.lo, c.hi);
    const std::string args = num_text(c.nper) + "," + num_text(c.pmt) + "," + num_text(c.pv) + "," +
                             num_text(c.fv) + "," + num_text(c.type);
    expect_within("=RATE(" + args + ")", expected, 1e-14L + 1e-12L * std::fabs(expected));
  }
}

}  // namespace
}  // namespace financial_annuity_test
}  // namespace tabloom::calc
