// COMPLEX and the IM functions through formulas with the real function
// registry: texts in and out, suffixes, folds over ranges, the error cases,
// and the transcendental functions against long double complex references.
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

const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);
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

TEST(EngineeringComplexTest, Arithmetic) {
  expect_formula_cases({
      {"=IMSUM(\"3+4i\", \"1-i\")", txt("4+3i")},
      {"=IMSUM(1, 2)", txt("3")},
      {"=IMSUM(\"i\", \"j\")", kValue},
      {"=IMSUM(\"2j\", 1)", txt("1+2j")},
      {"=IMSUM({\"1+i\",2;\"-i\",\"0.5\"})", txt("3.5")},
      {"=IMSUM({\"1+i\",\"j\"})", kValue},
      {"=IMSUM(1, #N/A, #DIV/0!)", err(CellError::NA)},
      {"=IMSUM(TRUE)", kValue},
      {"=IMSUM(\"x\", #N/A)", kNum},
      {"=IMSUM(\"0.1\", \"0.2\")", txt("0.3")},
      {"=IMSUB(\"5+3j\", 2)", txt("3+3j")},
      {"=IMSUB(\"1+j\", \"i\")", kValue},
      {"=IMSUB(\"1+i\", \"1+i\")", txt("0")},
      {"=IMSUB(#N/A, \"x\")", err(CellError::NA)},
      {"=IMPRODUCT(\"1+i\", \"1-i\")", txt("2")},
      {"=IMPRODUCT(\"3+4i\", \"3-4i\", \"j\")", kValue},
      {"=IMPRODUCT(\"2j\", \"3j\")", txt("-6")},
      {"=IMPRODUCT(2, )", txt("0")},  // a left-out argument counts as 0
      {"=IMDIV(\"-238+240i\", \"10+24i\")", txt("5+12i")},
      {"=IMDIV(\"1+i\", 0)", kNum},
      {"=IMDIV(\"1+i\", \"1E-200\")", kNum},  // the divisor's squared modulus underflows
      {"=IMDIV(1, \"j\")", txt("-j")},
      {"=IMPOWER(\"1+i\", 2)", txt("2i")},
      {"=IMPOWER(\"1+i\", -1)", txt("0.5-0.5i")},
      {"=IMPOWER(\"1+i\", 64)", txt("4294967296")},
      {"=IMPOWER(\"1+i\", -64)", txt("2.3283064365387E-10")},
      {"=IMPOWER(\"2j\", 3)", txt("-8j")},
      {"=IMPOWER(\"1+i\", 0)", txt("1")},
      {"=IMPOWER(0, 0)", kNum},
      {"=IMPOWER(0, -1)", kNum},
      {"=IMPOWER(0, 2)", txt("0")},
      {"=IMPOWER(0, 0.5)", txt("0")},
      {"=IMPOWER(\"1+i\", \"x\")", kValue},
      {"=IMSQRT(-4)", txt("1.22514845490862E-16+2i")},
      {"=IMSQRT(\"-4-0i\")", txt("1.22514845490862E-16+2i")},
      {"=IMSQRT(4)", txt("2")},
      {"=IMSQRT(0)", txt("0")},
      {"=IMSQRT(\"3+4i\")", txt("2+i")},
      {"=IMSQRT(\"-2i\")", txt("1-i")},
  });
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("1+i"));
  put(wb, 0, "A3", txt("1-i"));
  put(wb, 0, "B1", num(3));
  expect_formula_cases(wb, {
      {"=IMPRODUCT(A1:A3)", txt("2")},       // empty cells of a range are skipped
      {"=IMPRODUCT(A1:A3, A2)", txt("0")},   // a single empty cell is 0
      {"=IMSUM(A1:B3)", txt("5")},
      {"=IMSUM(A2)", txt("0")},
  });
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
