// Continuous distributions through formulas with the real registry: normal,
// lognormal and the closed forms, gamma, beta and chi-squared, Student's t
// and F. Reference values are closed forms or were computed to 40 digits in
// arbitrary precision (quantiles by bisection on the exact distribution).
#include <cmath>
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace stat_dist_continuous_test {
namespace {

using namespace testing;

// Checks continuous distributions on typed arguments, without reading any cell. Numeric references
// go through expect_near_cases with a relative tolerance, while special points and errors go
// through expect_formula_cases. A separate test feeds quantiles back into their distributions.
// That round trip shows only that the two directions agree, so the fixed references are still
// needed to catch an error both share.
const Value kNum = err(CellError::Num);
const Value kDiv0 = err(CellError::Div0);
const Value kValue = err(CellError::Value);

// want should be non-zero: at zero the relative bound shrinks to zero, so such results are listed
// as exact cases instead.
struct NearCase {
  std::string formula;
  double want;
  double tol;  // relative
};

void expect_near_cases(std::initializer_list<NearCase> cases) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (const NearCase& c : cases) {
    const Value got = eval_at(wb, c.formula);
    // An error result is reported and skipped before number_value() is read, and the remaining
    // cases still run.
    if (!got.is_number()) {
      ADD_FAILURE() << c.formula << " gave " << show(got) << ", expected " << c.want;
      continue;
    }
    const double x = got.number_value();
    // A relative bound keeps tiny tails meaningful: for 2.75e-89 at 5e-14 it allows about
    // 1.4e-102, whereas an absolute 1e-14 would accept 0.
    EXPECT_LE(std::fabs(x - c.want), c.tol * std::fabs(c.want))
        << c.formula << " gave " << x << ", expected " << c.want << " (relative error "
        << std::fabs(x - c.want) / std::fabs(c.want) << ")";
  }
}

// Older names are checked against the same references as the dotted ones. The sample size in
// CONFIDENCE is truncated, so 50.9 gives the result for 50. GAUSS is the cumulative value less
// 0.5, hence negative for -0.3.
TEST(StatDistNormalTest, Values) {
  // The smallest arguments guard against cancellation: 1 - exp(-1E-20) evaluates to 0 in doubles,
  // but the expected result is 1e-20. The Weibull case with 1E-10 and shape 2 reaches the same
  // exponent, since (1E-10)^2 = 1e-20.
  expect_near_cases({
      {"=NORM.DIST(1,0,1,TRUE)", 0.84134474606854295, 1e-14},
      {"=NORM.DIST(42,40,1.5,TRUE)", 0.90878878027413213, 1e-14},
      {"=NORM.DIST(42,40,1.5,FALSE)", 0.10934004978399575, 1e-14},
      {"=NORMDIST(42,40,1.5,TRUE)", 0.90878878027413213, 1e-14},
      {"=NORM.DIST(-20,0,1,TRUE)", 2.7536241186062337e-89, 5e-14},
      {"=NORM.S.DIST(1.96,TRUE)", 0.97500210485177957, 1e-14},
      {"=NORMSDIST(1.96)", 0.97500210485177957, 1e-14},
      {"=NORM.S.DIST(-1.5,FALSE)", 0.12951759566589173, 1e-14},
      {"=NORM.S.DIST(0,FALSE)", 0.3989422804014327, 1e-14},
      {"=NORM.INV(0.975,10,2)", 13.919927969080108, 1e-14},
      {"=NORMINV(0.1,-3,0.5)", -3.6407757827723002, 1e-14},
      {"=NORM.S.INV(0.975)", 1.9599639845400542, 1e-14},
      {"=NORMSINV(0.3)", -0.52440051270804078, 1e-14},
      {"=NORM.S.INV(1E-300)", -37.047096299361199, 1e-14},
      {"=LOGNORM.DIST(4,3.5,1.2,TRUE)", 0.039083555706800473, 1e-14},
      {"=LOGNORM.DIST(4,3.5,1.2,FALSE)", 0.017617596681819224, 1e-14},
      {"=LOGNORMDIST(4,3.5,1.2)", 0.039083555706800473, 1e-14},
      {"=LOGNORM.INV(0.039084,3.5,1.2)", 4.0000252186806351, 1e-14},
      {"=LOGINV(0.039084,3.5,1.2)", 4.0000252186806351, 1e-14},
      {"=PHI(0.75)", 0.3011374321548044, 1e-14},
      {"=GAUSS(2)", 0.47724986805182079, 1e-14},
      {"=GAUSS(-0.3)", -0.11791142218895264, 1e-14},
      {"=CONFIDENCE.NORM(0.05,2.5,50)", 0.69295191217483897, 1e-14},
      {"=CONFIDENCE(0.05,2.5,50.9)", 0.69295191217483897, 1e-14},
      {"=EXPON.DIST(0.2,10,TRUE)", 0.86466471676338731, 1e-14},
      {"=EXPON.DIST(0.2,10,FALSE)", 1.3533528323661269, 1e-14},
      {"=EXPONDIST(1E-20,1,TRUE)", 1e-20, 1e-14},
      {"=WEIBULL.DIST(105,20,100,TRUE)", 0.92958139006927678, 1e-14},
      {"=WEIBULL.DIST(105,20,100,FALSE)", 0.035588864024504382, 1e-14},
      {"=WEIBULL(1E-10,2,1,TRUE)", 1e-20, 1e-14},
      {"=WEIBULL.DIST(1,1,1,TRUE)", 0.63212055882855768, 1e-14},
      {"=FISHER(0.5)", 0.54930614433405485, 1e-14},
      {"=FISHER(-0.75)", -0.97295507452765665, 1e-14},
      {"=FISHERINV(0.5)", 0.46211715726000976, 1e-14},
      {"=FISHERINV(FISHER(0.3))", 0.3, 1e-14},
      {"=GAMMA(0.5)", 1.772453850905516, 1e-14},
      {"=GAMMA(-0.5)", -3.5449077018110321, 1e-14},
      {"=GAMMA(2.5)", 1.329340388179137, 1e-14},
      {"=GAMMA(100.5)", 9.3209631040827166e+156, 1e-14},
      {"=GAMMALN(4.5)", 2.4537365708424422, 1e-14},
      {"=GAMMALN.PRECISE(100)", 359.1342053695754, 1e-14},
  });
}

// Unreadable arguments win over domain errors: a text x gives #VALUE! even though the deviation of
// -1 alone would give #NUM!.
TEST(StatDistNormalTest, ExactValuesAndErrors) {
  // Some #NUM! cases are overflows rather than bad arguments. GAMMA(172) is 171!, about 1.2e309
  // and above the largest double, and LOGNORM.INV(0.5,1000,1) would be e^1000. In the array case,
  // the value at 10 differs from 1 by less than a double can show, so exactly 1 is expected.
  expect_formula_cases({
      {"=NORM.S.DIST(0,TRUE)", num(0.5)},
      {"=NORM.INV(0.5,3,2)", num(3)},
      {"=NORM.S.INV(0.5)", num(0)},
      {"=LOGNORMDIST(1,0,1)", num(0.5)},
      {"=EXPON.DIST(0,2,FALSE)", num(2)},
      {"=EXPON.DIST(0,2,TRUE)", num(0)},
      {"=WEIBULL.DIST(0,0.5,1,FALSE)", num(0)},
      {"=GAMMA(5)", num(24)},
      {"=GAMMALN(4)", num(std::log(6.0))},
      {"=FISHERINV(0)", num(0)},
      // Argument errors come first, in argument order.
      {"=NORM.DIST(\"a\",0,-1,TRUE)", kValue},
      {"=NORM.DIST(1,0,-1,\"x\")", kValue},
      {"=NORM.DIST(1,#N/A,0,TRUE)", err(CellError::NA)},
      {"=NORM.DIST(1,0,0,TRUE)", kNum},
      {"=NORM.INV(0,0,1)", kNum},
      {"=NORM.INV(1,0,1)", kNum},
      {"=NORM.INV(0.3,1,0)", kNum},
      {"=NORM.S.INV(0)", kNum},
      {"=NORMSINV(1)", kNum},
      {"=LOGNORM.DIST(0,0,1,TRUE)", kNum},
      {"=LOGNORM.DIST(1,0,0,TRUE)", kNum},
      {"=LOGNORM.INV(1,0,1)", kNum},
      {"=LOGNORM.INV(0.5,1000,1)", kNum},
      {"=CONFIDENCE.NORM(0.05,2.5,0.9)", kNum},
      {"=CONFIDENCE.NORM(1,2.5,10)", kNum},
      {"=CONFIDENCE(0.05,0,10)", kNum},
      {"=EXPON.DIST(1,0,TRUE)", kNum},
      {"=EXPONDIST(-1,1,TRUE)", kNum},
      {"=WEIBULL.DIST(-1,1,1,TRUE)", kNum},
      {"=WEIBULL(1,0,1,TRUE)", kNum},
      {"=FISHER(1)", kNum},
      {"=FISHER(-1)", kNum},
      {"=GAMMA(0)", kNum},
      {"=GAMMA(-2)", kNum},
      {"=GAMMA(172)", kNum},
      {"=GAMMALN(0)", kNum},
      {"=GAMMALN(-0.5)", kNum},
      {"=GAMMALN.PRECISE(\"x\")", kValue},
      {"=PHI()", kValue},
      // A range argument of a scalar position gives one result per element.
      {"=NORM.S.DIST({0,10},TRUE)", arr({{num(0.5), num(1)}})},
  });
}

TEST(StatDistGammaBetaChiTest, Values) {
  // CHISQ.INV.RT(1E-200,4) has to be solved in the right tail, because 1 - 1E-200 rounds to 1 and
  // the probability would be lost.
  expect_near_cases({
      {"=GAMMA.DIST(10.00001131,9,2,FALSE)", 0.032639130418294002, 1e-14},
      {"=GAMMA.DIST(10.00001131,9,2,TRUE)", 0.068094003869787331, 1e-14},
      {"=GAMMADIST(3,1,2,TRUE)", 0.77686983985157017, 1e-14},
      {"=GAMMA.DIST(1000,1000,1,TRUE)", 0.50420524418021551, 1e-14},
      {"=GAMMA.DIST(1000,1000,1,FALSE)", 0.0126146113487215, 1e-14},
      {"=GAMMA.DIST(0.5,0.3,2,FALSE)", 0.34350997700814487, 1e-14},
      {"=GAMMA.INV(0.068094,9,2)", 10.000011191437178, 1e-14},
      {"=GAMMAINV(0.5,1,2)", 1.3862943611198906, 1e-14},
      {"=GAMMA.INV(0.99,200,0.5)", 117.18112459350913, 1e-14},
      {"=BETA.DIST(2,8,10,TRUE,1,3)", 0.6854705810546875, 1e-14},
      {"=BETA.DIST(2,8,10,FALSE,1,3)", 1.4837646484375, 1e-14},
      {"=BETA.DIST(0.3,1,1,TRUE)", 0.3, 1e-14},
      {"=BETA.DIST(0.4,40,60,FALSE)", 8.1219144996106041, 1e-14},
      {"=BETA.DIST(0.4,40,60,TRUE)", 0.50543700111559468, 1e-14},
      {"=BETADIST(2,8,10,1,3)", 0.6854705810546875, 1e-14},
      {"=BETA.DIST(2,2,3,TRUE,1,3)", 0.6875, 1e-14},
      {"=BETA.INV(0.685470581,8,10,1,3)", 1.9999999999631427, 1e-14},
      {"=BETAINV(0.25,1,1)", 0.25, 1e-14},
      {"=BETA.INV(0.3,0.5,0.5)", 0.20610737385376344, 1e-14},
      {"=BETA.INV(0.6875,2,3)", 0.5, 1e-14},
      {"=CHISQ.DIST(0.5,1,TRUE)", 0.52049987781304654, 1e-14},
      {"=CHISQ.DIST(2,3,FALSE)", 0.20755374871029735, 1e-14},
      {"=CHISQ.DIST(3,2.9,TRUE)", 0.77686983985157017, 1e-14},
      {"=CHISQ.DIST(1000,1000,FALSE)", 0.0089191339347558895, 1e-14},
      {"=CHISQ.DIST(1050,1000,TRUE)", 0.86752594317852292, 1e-14},
      {"=CHISQ.DIST.RT(3.84,1)", 0.050043521248705099, 1e-14},
      {"=CHIDIST(18.307,10)", 0.050000589091398099, 1e-14},
      {"=CHISQ.DIST.RT(4,2)", 0.13533528323661269, 1e-14},
      {"=CHISQ.INV(0.93,1)", 3.2830202867595355, 1e-14},
      {"=CHISQ.INV(0.5,2)", 1.3862943611198906, 1e-14},
      {"=CHISQ.INV(1E-10,3)", 5.2093976214344802e-7, 1e-14},
      {"=CHISQ.INV.RT(0.05,10)", 18.307038053275147, 1e-14},
      {"=CHIINV(0.05,10)", 18.307038053275147, 1e-14},
      {"=CHISQ.INV.RT(1E-200,4)", 933.3295406707144, 1e-14},
  });
}

// The parameters include a hard corner: with shape 0.05 and probability 0.001 the gamma quantile
// is about 6e-61, so a search that stops at a fixed absolute step would not pass.
TEST(StatDistGammaBetaChiTest, QuantilesInvertTheirDistributions) {
  const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  // The second string repeats the probability inside the formula, so the two must be changed
  // together.
  const std::string pairs[][2] = {
      {"=GAMMA.DIST(GAMMA.INV(0.5,2,3),2,3,TRUE)", "0.5"},
      {"=GAMMA.DIST(GAMMA.INV(0.001,0.05,1),0.05,1,TRUE)", "0.001"},
      {"=BETA.DIST(BETA.INV(0.3,20,30),20,30,TRUE)", "0.3"},
      {"=CHISQ.DIST(CHISQ.INV(0.95,100),100,TRUE)", "0.95"},
      {"=CHISQ.DIST.RT(CHISQ.INV.RT(1E-6,3),3)", "1E-6"},
  };
  for (const auto& [formula, target] : pairs) {
    const Value got = eval_at(wb, formula);
    // Unlike in expect_near_cases, a non-number ends the whole test here, leaving later pairs
    // unchecked.
    ASSERT_TRUE(got.is_number()) << formula << " gave " << show(got);
    const double want = std::stod(target);
    // The targets are all positive, so the bound needs no absolute value.
    EXPECT_LE(std::fabs(got.number_value() - want), 1e-14 * want)
        << formula << " gave " << got.number_value();
  }
}

TEST(StatDistTFTest, Values) {
  // T.INV takes a left-tail probability and T.INV.2T splits its probability over both tails, so
  // 0.05 with 10 degrees of freedom gives -1.812 in one and 2.228 in the other. The far tail near
  // 7.7e-142 has the wider tolerance 1e-13.
  expect_near_cases({
      {"=T.DIST(60,1,TRUE)", 0.99469532636737673, 1e-14},
      {"=T.DIST(8,3,FALSE)", 0.00073690652094692633, 1e-14},
      {"=T.DIST(1,2,TRUE)", 0.78867513459481288, 1e-14},
      {"=T.DIST(-2.5,7,TRUE)", 0.020496109292876448, 1e-14},
      {"=T.DIST(0.7,40,FALSE)", 0.30888470669001213, 1e-14},
      {"=T.DIST(0.7,33,FALSE)", 0.30817679116536704, 1e-14},
      {"=T.DIST(0.7,30,FALSE)", 0.30777333104241609, 1e-14},
      {"=T.DIST(2,1000000,FALSE)", 0.053991060997102184, 1e-14},
      {"=T.DIST(0.01,1000,TRUE)", 0.50398835903390636, 1e-14},
      {"=T.DIST.2T(1.959999998,60)", 0.054644929975920872, 1e-14},
      {"=T.DIST.RT(1.959999998,60)", 0.027322464987960436, 1e-14},
      {"=T.DIST.RT(10,2)", 0.0049262285116628454, 1e-14},
      {"=T.DIST.RT(-1,5)", 0.81839126617543869, 1e-14},
      {"=T.DIST.RT(30,1000)", 7.6873437220217411e-142, 1e-13},
      {"=TDIST(1,5,2)", 0.36321746764912263, 1e-14},
      {"=TDIST(2.5,12,1)", 0.013957699785662627, 1e-14},
      {"=T.INV(0.75,2)", 0.81649658092772603, 1e-14},
      {"=T.INV(0.05,10)", -1.8124611228116764, 1e-14},
      {"=T.INV(0.975,1)", 12.706204736174705, 1e-14},
      {"=T.INV(0.999,1000)", 3.0984021639129229, 1e-14},
      {"=T.INV.2T(0.05,10)", 2.2281388519862747, 1e-14},
      {"=TINV(0.05,10)", 2.2281388519862747, 1e-14},
      {"=T.INV.2T(1E-12,3)", 13016.380799879968, 1e-14},
      {"=CONFIDENCE.T(0.05,1,50)", 0.28419685549572993, 1e-14},
      {"=F.DIST(15.2069,6,4,TRUE)", 0.99000004300276269, 1e-14},
      {"=F.DIST(15.2069,6,4,FALSE)", 0.0012237917087831732, 1e-14},
      {"=F.DIST(0.25,2,2,TRUE)", 0.2, 1e-14},
      {"=F.DIST(1.2,100,80,FALSE)", 1.0833886011636828, 1e-14},
      {"=F.DIST(1.2,100,80,TRUE)", 0.80115341797448874, 1e-14},
      {"=F.DIST(1.0001,1000000000,5,TRUE)", 0.41594120531514882, 1e-14},
      {"=F.DIST(0.5,2000,3,TRUE)", 0.1119749536409412, 1e-14},
      {"=F.DIST.RT(0.5,2000,3)", 0.8880250463590588, 1e-14},
      {"=F.DIST.RT(15.2069,6,4)", 0.0099999569972373114, 1e-14},
      {"=FDIST(15.2069,6,4)", 0.0099999569972373114, 1e-14},
      {"=F.DIST.RT(4,2,2)", 0.2, 1e-14},
      {"=F.INV(0.01,6,4)", 0.10930991412457854, 1e-14},
      {"=F.INV(0.99,6,4)", 15.20686486115753, 1e-14},
      {"=F.INV(0.2,2,2)", 0.25, 1e-14},
      {"=F.INV.RT(0.01,6,4)", 15.20686486115753, 1e-14},
      {"=FINV(0.01,6,4)", 15.20686486115753, 1e-14},
      {"=F.INV.RT(0.2,2,2)", 4.0, 1e-14},
  });
}

TEST(StatDistTFTest, ExactValuesAndErrors) {
  // Two TDIST rows take their expected value from the dotted functions, which also shows that 1.9
  // tails count as 1. The F density at 0 turns on the first degrees of freedom: 1 is unbounded and
  // gives #NUM!, 2 gives 1, and 3 gives 0. In the 1E300 case x times 1E10 exceeds the double
  // range, but the result must still be 1.
  expect_formula_cases({
      {"=T.DIST(0,5,TRUE)", num(0.5)},
      {"=T.DIST(1,0.5,TRUE)", kNum},
      {"=T.DIST(1,0.5,FALSE)", kDiv0},
      {"=T.DIST(1,-1,FALSE)", kNum},
      {"=T.DIST(1,0.5,\"x\")", kValue},
      {"=T.DIST.2T(-1,5)", kNum},
      {"=T.DIST.2T(1,0)", kNum},
      {"=T.DIST.RT(0,3)", num(0.5)},
      {"=TDIST(1,5,3)", kNum},
      {"=TDIST(-1,5,1)", kNum},
      {"=TDIST(1,5,1.9)", eval_at(workbook_with_sheets({"Sheet1"}), "=T.DIST.RT(1,5)")},
      {"=TDIST(1,5,2)", eval_at(workbook_with_sheets({"Sheet1"}), "=T.DIST.2T(1,5)")},
      {"=T.INV(0.5,10)", num(0)},
      {"=T.INV(0,10)", kDiv0},
      {"=T.INV(1,10)", kNum},
      {"=T.INV(-0.5,10)", kNum},
      {"=T.INV(0.3,0)", kNum},
      {"=T.INV.2T(1,10)", num(0)},
      {"=T.INV.2T(0,10)", kNum},
      {"=TINV(1.5,10)", kNum},
      {"=CONFIDENCE.T(0.05,1,1)", kDiv0},
      {"=CONFIDENCE.T(0.05,1,0.5)", kNum},
      {"=CONFIDENCE.T(0,1,10)", kNum},
      {"=F.DIST(1,7,7,TRUE)", num(0.5)},
      {"=F.DIST(0,2,5,FALSE)", num(1)},
      {"=F.DIST(0,1,5,FALSE)", kNum},
      {"=F.DIST(0,3,5,FALSE)", num(0)},
      {"=F.DIST(-1,3,5,TRUE)", kNum},
      {"=F.DIST(1,0.5,5,TRUE)", kNum},
      {"=F.DIST(1,0.5,5,\"x\")", kNum},
      {"=F.DIST(1,5,2E10,TRUE)", kNum},
      {"=F.DIST(1E300,1E10,1,TRUE)", num(1)},
      {"=F.DIST.RT(0,3,5)", num(1)},
      {"=FDIST(-1,3,5)", kNum},
      {"=F.INV(0,3,5)", num(0)},
      {"=F.INV(1,3,5)", kNum},
      {"=F.INV.RT(1,3,5)", num(0)},
      {"=F.INV.RT(0,3,5)", kNum},
      {"=FINV(0.5,3,\"a\")", kValue},
  });
}

}  // namespace
}  // namespace stat_dist_continuous_test
}  // namespace tabloom::calc
