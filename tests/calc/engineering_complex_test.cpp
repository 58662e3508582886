// The IM transcendental functions through formulas with the real function
// registry, against long double complex references; the texts in and out,
// suffixes, folds and error cases are in cases/engineering_complex.txt.
#include <cmath>
#include <complex>
#include <string>

#include "calc_test_util.h"
#include "functions/engineering_complex_text.h"

namespace tabloom::calc {
namespace engineering_complex_test {
namespace {

using namespace testing;
using Ref = std::complex<long double>;

constexpr long double kPiL = 3.141592653589793238462643383279503L;

Value eval(const std::string& formula) {
  static const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  return eval_at(wb, formula);
}

// The result text read back and each part compared with the reference,
// relative to the reference's modulus: the text keeps 15 significant digits,
// so a part may be off by half a unit in its 15th digit.
void expect_complex(const std::string& formula, Ref expected, char suffix = 'i', double tolerance = 6e-15) {
  const Value got = eval(formula);
  ASSERT_TRUE(got.is_text()) << formula << " gave " << show(got);
  const auto parsed = functions::parse_complex_text(got.text_value());
  ASSERT_TRUE(parsed.ok()) << formula << " gave " << show(got);
  const long double scale = std::max(std::abs(expected), 1e-300L);
  EXPECT_LE(std::fabs(parsed.value().z.re - expected.real()) / scale, tolerance) << formula << " gave " << show(got);
  EXPECT_LE(std::fabs(parsed.value().z.im - expected.imag()) / scale, tolerance) << formula << " gave " << show(got);
  if (expected.imag() != 0) {
    EXPECT_EQ(parsed.value().suffix, suffix) << formula;
  }
}

TEST(EngineeringComplexTest, TranscendentalAgainstReferences) {
  const Ref z(1.0L, 1.0L);
  const Ref w(-0.5L, 2.0L);
  const Ref one(1.0L, 0.0L);
  expect_complex("=IMSIN(\"1+i\")", std::sin(z));
  expect_complex("=IMCOS(\"1+i\")", std::cos(z));
  expect_complex("=IMTAN(\"1+i\")", std::tan(z));
  expect_complex("=IMCOT(\"1+i\")", one / std::tan(z));
  expect_complex("=IMCSC(\"1+i\")", one / std::sin(z));
  expect_complex("=IMSEC(\"1+i\")", one / std::cos(z));
  expect_complex("=IMSINH(\"1+i\")", std::sinh(z));
  expect_complex("=IMCOSH(\"1+i\")", std::cosh(z));
  expect_complex("=IMTANH(\"1+i\")", std::tanh(z));
  expect_complex("=IMCOTH(\"1+i\")", one / std::tanh(z));
  expect_complex("=IMCSCH(\"1+i\")", one / std::sinh(z));
  expect_complex("=IMSECH(\"1+i\")", one / std::cosh(z));
  expect_complex("=IMEXP(\"1+i\")", std::exp(z));
  expect_complex("=IMLN(\"1+i\")", std::log(z));
  expect_complex("=IMLOG10(\"1+i\")", std::log10(z));
  expect_complex("=IMLOG2(\"1+i\")", std::log(z) / std::log(2.0L));
  expect_complex("=IMLOG(\"1+i\", 3)", std::log(z) / std::log(3.0L));
  expect_complex("=IMSQRT(\"-0.5+2j\")", std::sqrt(w), 'j');
  expect_complex("=IMSIN(\"-0.5+2j\")", std::sin(w), 'j');
  expect_complex("=IMTANH(\"-0.5+2j\")", std::tanh(w), 'j');
  expect_complex("=IMTANH(\"-20+0.3j\")", std::tanh(Ref(-20.0L, 0.3L)), 'j');
  expect_complex("=IMLN(\"-0.5+2j\")", std::log(w), 'j');
  expect_complex("=IMPOWER(\"1+i\", 2.5)", std::pow(z, 2.5L));
  expect_complex("=IMPOWER(\"-0.5+2j\", -0.75)", std::pow(w, -0.75L), 'j');
  expect_complex("=IMPOWER(\"-0.5+2j\", 7)", std::pow(w, 7), 'j');
  // Beyond 64 the polar form raises the rounded modulus to the power.
  expect_complex("=IMPOWER(\"1+i\", 65)", std::polar(std::pow(2.0L, 32.5L), 65 * kPiL / 4), 'i', 2e-14);
  expect_complex("=IMSQRT(\"-4j\")", std::sqrt(Ref(0.0L, -4.0L)), 'j');
  expect_complex("=IMDIV(\"-0.5+2j\", \"1+1j\")", w / z, 'j');
  expect_complex("=IMPRODUCT(\"1+i\", \"-0.5+2i\", 3)", z * Ref(-0.5L, 2.0L) * 3.0L);
  expect_complex("=IMLN(\"-1\")", Ref(0.0L, kPiL));
}

}  // namespace
}  // namespace engineering_complex_test
}  // namespace tabloom::calc
