// The numeric engineering functions of one or two real arguments: DELTA and
// GESTEP, the error functions ERF, ERF.PRECISE, ERFC and ERFC.PRECISE (on the
// statistical family's erf and erfc), and BESSELJ, BESSELY, BESSELI, BESSELK.
#include <cmath>
#include <optional>

#include "functions/internal/adapt.h"
#include "functions/internal/engineering_bessel.h"
#include "functions/internal/engineering_parts.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// Reads one or two real arguments, returning the first error met, and feeds them to a comparison,
// an error function or a Bessel routine. Comparisons answer with a plain 1 or 0, while computed
// values leave through number_result. The Bessel functions share one path: bessel_args checks the
// order, bessel_body calls the routine, and optional_number turns a missing result into #NUM!.
FunctionResult delta_body(ArgList args) {
  ArgResult<double> a = number_arg(args, 0);
  if (!a.ok()) return a.error();
  ArgResult<double> b = number_arg_or(args, 1, 0.0);
  if (!b.ok()) return b.error();
  return Value::number(a.value() == b.value() ? 1.0 : 0.0);
}

FunctionResult gestep_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<double> step = number_arg_or(args, 1, 0.0);
  if (!step.ok()) return step.error();
  // Reaching the step counts, so GESTEP(4, 4) is 1; with the step left out the test is against 0.
  return Value::number(x.value() >= step.value() ? 1.0 : 0.0);
}

// ERF(a) integrates from 0 to a; ERF(a, b) from a to b.
FunctionResult erf_body(ArgList args) {
  ArgResult<double> a = number_arg(args, 0);
  if (!a.ok()) return a.error();
  // A default of 0 for the second limit would not do: it would integrate from a to 0 and return
  // -erf(a).
  if (provided_arg(args, 1) == nullptr) return number_result(special_erf(a.value()));
  ArgResult<double> b = number_arg(args, 1);
  if (!b.ok()) return b.error();
  return number_result(special_erf(b.value()) - special_erf(a.value()));
}

FunctionResult erf_precise_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  return number_result(special_erf(x.value()));
}

FunctionResult erfc_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  // special_erfc is called directly because 1 - erf(x) loses its digits for large x: at 10, erf
  // rounds to 1 and the difference would be 0 instead of about 2.1e-45.
  return number_result(special_erfc(x.value()));
}

struct BesselArgs {
  double x;
  std::uint32_t n;
};

// x, then the order truncated toward zero and refused outside 0 to 100,000.
ArgResult<BesselArgs> bessel_args(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<double> m = number_arg(args, 1);
  if (!m.ok()) return m.error();
  const double n = std::trunc(m.value());
  // Written as a negated test so that NaN is refused before the cast. An order of -0.5 truncates
  // to -0, passes and counts as 0.
  if (!(n >= 0.0 && n <= kMaxBesselOrder)) return CellError::Num;
  return BesselArgs{x.value(), static_cast<std::uint32_t>(n)};
}

FunctionResult optional_number(std::optional<double> x) {
  if (!x) return CellError::Num;
  return number_result(*x);
}

// The worksheet order is x then n, but F takes n first. With PositiveX set, an x of zero or less
// gives #NUM! before F is called.
template <std::optional<double> (*F)(std::uint32_t, double), bool PositiveX>
FunctionResult bessel_body(ArgList args) {
  ArgResult<BesselArgs> a = bessel_args(args);
  if (!a.ok()) return a.error();
  if (PositiveX && !(a.value().x > 0.0)) return CellError::Num;
  return optional_number(F(a.value().n, a.value().x));
}

constexpr NamedImpl kEngineeringSpecialImpls[] = {
    {"DELTA", adapt<delta_body>},
    {"GESTEP", adapt<gestep_body>},
    {"ERF", adapt<erf_body>},
    {"ERF.PRECISE", adapt<erf_precise_body>},
    {"ERFC", adapt<erfc_body>},
    {"ERFC.PRECISE", adapt<erfc_body>},
    {"BESSELJ", adapt<bessel_body<bessel_j, false>>},
    {"BESSELY", adapt<bessel_body<bessel_y, true>>},
    {"BESSELI", adapt<bessel_body<bessel_i, false>>},
    {"BESSELK", adapt<bessel_body<bessel_k, false>>},
};

}  // namespace

std::span<const NamedImpl> special_impls() { return kEngineeringSpecialImpls; }

}  // namespace tabloom::functions
