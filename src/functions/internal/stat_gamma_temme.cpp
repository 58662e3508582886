// The regularised incomplete gamma functions of a large shape near its mean,
// by Temme's uniform asymptotic expansion.
#include <cmath>
#include <span>

#include "functions/internal/constants.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

namespace {

// Taylor coefficients in eta of the expansion's terms c_0(eta) ... c_4(eta),
// computed to 20 digits from c_0 = 1 / (lambda - 1) - 1 / eta and
// c_k = c_(k-1)' / eta + (-1)^k g_k / (lambda - 1), g_k the coefficients of
// Stirling's series of Gamma. Cut where a term stays below 1e-20 of the sum
// for a >= kTemmeMinShape and |eta| <= 0.5.
constexpr double kC0[] = {
    -3.3333333333333333333e-1,  8.3333333333333333333e-2,   -1.4814814814814814815e-2,
    1.1574074074074074074e-3,   3.5273368606701940035e-4,   -1.787551440329218107e-4,
    3.9192631785224377817e-5,   -2.1854485106799921615e-6,  -1.8540622107151599607e-6,
    8.296711340953086005e-7,    -1.7665952736826079304e-7,  6.7078535434014985804e-9,
    1.0261809784240308043e-8,   -4.3820360184533531866e-9,  9.1476995822367902342e-10,
    -2.5514193994946249767e-11, -5.8307721325504250675e-11, 2.4361948020667416244e-11,
    -5.0276692801141755891e-12, 1.1004392031956134771e-13,  3.3717632624009853788e-13,
    -1.3923887224181620659e-13,
};
constexpr double kC1[] = {
    -1.8518518518518518519e-3, -3.4722222222222222222e-3,  2.6455026455026455026e-3,
    -9.9022633744855967078e-4, 2.0576131687242798354e-4,   -4.0187757201646090535e-7,
    -1.8098550334489977837e-5, 7.6491609160811100846e-6,   -1.6120900894563446004e-6,
    4.6471278028074343423e-9,  1.3786334469157209593e-7,   -5.752545603517704964e-8,
    1.1951628599778147324e-8,  -1.7543241719747647624e-11, -1.0091543710600412627e-9,
    4.1627929918425826362e-10, -8.5639070264929806381e-11,
};
constexpr double kC2[] = {
    4.1335978835978835979e-3,  -2.6813271604938271605e-3, 7.7160493827160493827e-4,  2.0093878600823045267e-6,
    -1.0736653226365160522e-4, 5.2923448829120125416e-5,  -1.2760635188618727713e-5, 3.4235787340961380742e-8,
    1.3721957309062933206e-6,  -6.2989921383800550229e-7, 1.4280614206064241792e-7,
};
constexpr double kC3[] = {
    6.4943415637860082305e-4,
    2.2947209362139917695e-4,
    -4.6918949439525571213e-4,
    2.6772063206283885296e-4,
};
constexpr double kC4[] = {
    -8.618882909167116986e-4,
};

constexpr std::span<const double> kTerms[] = {kC0, kC1, kC2, kC3, kC4};

double horner(std::span<const double> c, double t) {
  double acc = 0.0;
  for (std::size_t i = c.size(); i-- > 0;) acc = acc * t + c[i];
  return acc;
}

}  // namespace

bool temme_applies(double a, double x) { return a >= kTemmeMinShape && x >= 0.6 * a && x <= 1.5 * a; }

// With lambda = x / a and a eta^2 / 2 = a (lambda - 1 - ln lambda), the
// deviance d (eta of the sign of x - a):
// Q(a, x) = erfc(eta sqrt(a / 2)) / 2 + e^-d / sqrt(2 pi a) * sum c_k(eta) / a^k,
// and erfc(sqrt(d)) = Q(1/2, d), taken from d itself so that no square root
// is squared again.
double gamma_temme(double a, double x, bool upper) {
  const double d = deviance_term(a, x);
  const double eta = std::copysign(std::sqrt(2.0 * d / a), x - a);
  double sum = 0.0;
  for (std::size_t k = std::size(kTerms); k-- > 0;) sum = sum / a + horner(kTerms[k], eta);
  const double r = std::exp(-d) / std::sqrt(2.0 * kPi * a) * sum;
  const double half_tail = 0.5 * gamma_q(0.5, d);
  if (x >= a) return upper ? half_tail + r : 1.0 - (half_tail + r);
  return upper ? 1.0 - (half_tail - r) : half_tail - r;
}

}  // namespace tabloom::functions
