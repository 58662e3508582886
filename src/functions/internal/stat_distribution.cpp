// The distribution group's implementations by row name, and the in-order
// argument reader its rows share.
#include "functions/internal/stat_distribution.h"

#include <cmath>

#include "functions/internal/stat_parts.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

// Reads the arguments of a distribution row one by one and keeps the first error, so that a row
// can read several values in sequence and test for failure once. The typed readers go through
// number or bool_arg and record a failure with fail; after that they return placeholder values
// without converting anything more. finish then turns either the recorded error or the computed
// number into the cell's value. The table at the end ties function names to the row
// implementations.
double StatArgReader::number(std::size_t i) {
  if (failed()) return 0.0;
  ArgResult<double> x = number_arg(args_, i);
  if (!x.ok()) {
    fail(x.error());
    return 0.0;
  }
  return x.value();
}

// Truncation is toward zero, so 2.9 becomes 2 and -2.9 becomes -2. After a failure the result is
// just the placeholder 0, not a count.
double StatArgReader::count(std::size_t i) { return std::trunc(number(i)); }

bool StatArgReader::flag(std::size_t i) {
  if (failed()) return false;
  ArgResult<bool> b = bool_arg(args_, i);
  if (!b.ok()) {
    fail(b.error());
    return false;
  }
  return b.value();
}

double StatArgReader::df(std::size_t i) {
  const double v = count(i);
  // After an earlier failure v is 0 and this test fires as well, but fail keeps the first error,
  // so #NUM! does not replace it. Otherwise 1.9 passes as 1, while 0.9 truncates to 0 and fails.
  // The value is returned either way, so callers must check failed() before relying on it.
  if (v < 1.0) fail(CellError::Num);
  return v;
}

void StatArgReader::fail(CellError error) {
  // Keeping the first error makes the reported one depend on the order in which a row reads its
  // arguments; reordering reads can change the result.
  if (!error_) error_ = error;
}

Value StatArgReader::finish(double x) const {
  // Tested first so that an x computed from placeholder zeros is discarded. It also guarantees
  // that error_value() has an error to dereference.
  if (failed()) return error_value();
  return finish_function_result(number_result(x));
}

Value stat_num_error() { return Value::error(CellError::Num); }

namespace {

// An older name often shares its newer partner's function, but not in every case: BETADIST and
// TDIST have functions of their own, CHIDIST and FDIST map to the right-tail rows, and TINV maps
// to the two-tailed inverse.
constexpr NamedImpl kStatDistributionImpls[] = {
    {"NORM.DIST", norm_dist_impl},
    {"NORMDIST", norm_dist_impl},
    {"NORM.S.DIST", norm_s_dist_impl},
    {"NORMSDIST", norm_s_dist_impl},
    {"NORM.INV", norm_inv_impl},
    {"NORMINV", norm_inv_impl},
    {"NORM.S.INV", norm_s_inv_impl},
    {"NORMSINV", norm_s_inv_impl},
    {"LOGNORM.DIST", lognorm_dist_impl},
    {"LOGNORMDIST", lognorm_dist_impl},
    {"LOGNORM.INV", lognorm_inv_impl},
    {"LOGINV", lognorm_inv_impl},
    {"PHI", phi_impl},
    {"GAUSS", gauss_impl},
    {"CONFIDENCE", confidence_norm_impl},
    {"CONFIDENCE.NORM", confidence_norm_impl},
    {"EXPON.DIST", expon_dist_impl},
    {"EXPONDIST", expon_dist_impl},
    {"WEIBULL.DIST", weibull_dist_impl},
    {"WEIBULL", weibull_dist_impl},
    {"FISHER", fisher_impl},
    {"FISHERINV", fisherinv_impl},
    {"GAMMA", gamma_impl},
    {"GAMMALN", gammaln_impl},
    {"GAMMALN.PRECISE", gammaln_impl},

    {"GAMMA.DIST", gamma_dist_impl},
    {"GAMMADIST", gamma_dist_impl},
    {"GAMMA.INV", gamma_inv_impl},
    {"GAMMAINV", gamma_inv_impl},
    {"BETA.DIST", beta_dist_impl},
    {"BETADIST", betadist_impl},
    {"BETA.INV", beta_inv_impl},
    {"BETAINV", beta_inv_impl},
    {"CHISQ.DIST", chisq_dist_impl},
    {"CHISQ.DIST.RT", chisq_dist_rt_impl},
    {"CHIDIST", chisq_dist_rt_impl},
    {"CHISQ.INV", chisq_inv_impl},
    {"CHISQ.INV.RT", chisq_inv_rt_impl},
    {"CHIINV", chisq_inv_rt_impl},

    {"T.DIST", t_dist_impl},
    {"T.DIST.2T", t_dist_2t_impl},
    {"T.DIST.RT", t_dist_rt_impl},
    {"TDIST", tdist_impl},
    {"T.INV", t_inv_impl},
    {"T.INV.2T", t_inv_2t_impl},
    {"TINV", t_inv_2t_impl},
    {"CONFIDENCE.T", confidence_t_impl},
    {"F.DIST", f_dist_impl},
    {"F.DIST.RT", f_dist_rt_impl},
    {"FDIST", f_dist_rt_impl},
    {"F.INV", f_inv_impl},
    {"F.INV.RT", f_inv_rt_impl},
    {"FINV", f_inv_rt_impl},

    {"BINOM.DIST", binom_dist_impl},
    {"BINOMDIST", binom_dist_impl},
    {"BINOM.DIST.RANGE", binom_dist_range_impl},
    {"BINOM.INV", binom_inv_impl},
    {"CRITBINOM", binom_inv_impl},
    {"POISSON.DIST", poisson_dist_impl},
    {"POISSON", poisson_dist_impl},
    {"HYPGEOM.DIST", hypgeom_dist_impl},
    {"HYPGEOMDIST", hypgeom_dist_impl},
    {"NEGBINOM.DIST", negbinom_dist_impl},
    {"NEGBINOMDIST", negbinom_dist_impl},

    {"T.TEST", t_test_impl},
    {"TTEST", t_test_impl},
    {"F.TEST", f_test_impl},
    {"FTEST", f_test_impl},
    {"CHISQ.TEST", chisq_test_impl},
    {"CHITEST", chisq_test_impl},
    {"Z.TEST", z_test_impl},
    {"ZTEST", z_test_impl},
};

}  // namespace

std::span<const NamedImpl> stat_distribution_impls() { return kStatDistributionImpls; }

}  // namespace tabloom::functions
