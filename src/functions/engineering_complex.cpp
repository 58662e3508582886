// COMPLEX and the IM functions of the engineering family: complex numbers
// read from their text form, computed on as pairs, and written back with the
// suffix letter of their input ('i' when it had none).
#include <cmath>
#include <cstdint>
#include <optional>

#include "functions/engineering_complex_text.h"
#include "functions/internal/adapt.h"
#include "functions/internal/held_cells.h"
#include "functions/internal/engineering_parts.h"
#include "functions/internal/engineering_steps.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// Wraps complex arithmetic as worksheet functions: values come in through complex_arg or the fold
// as a pair plus suffix letter, the computation sees the pair alone, and complex_text_result puts
// the letter back on. Four templates carry the functions that take complex operands alone and get
// the computation as a template argument; COMPLEX, IMLOG and IMPOWER have their own bodies because
// they also take real or text arguments. The suffix travels beside the pair, 0 meaning none. This
// constant starts products and is the numerator of reciprocals.
constexpr Complex kOne{1.0, 0.0};

// Argument i (an empty value when absent) as a complex operand.
core::CellResult<ComplexOperand> complex_arg(ArgList args, std::size_t i) {
  return value_to_complex(i < args.size() ? args[i].value : Value());
}

char letter_or_i(char suffix) { return suffix == 0 ? 'i' : suffix; }

// Turning no suffix into 'i' waits until here, so that the merging before it can still tell 'i'
// from none. A part that is not finite comes back from format_complex as #NUM!.
FunctionResult complex_text_result(Complex z, char suffix) {
  core::CellResult<std::string> text = format_complex(z, letter_or_i(suffix));
  if (!text.ok()) return text.error();
  return text_result(std::move(text.value()));
}

// ---- the generic bodies ----

template <ArgResult<double> (*F)(Complex)>
FunctionResult complex_to_number(ArgList args) {
  core::CellResult<ComplexOperand> z = complex_arg(args, 0);
  if (!z.ok()) return z.error();
  ArgResult<double> x = F(z.value().z);
  if (!x.ok()) return x.error();
  return number_result(x.value());
}

template <ComplexResult (*F)(Complex)>
FunctionResult complex_unary(ArgList args) {
  core::CellResult<ComplexOperand> z = complex_arg(args, 0);
  if (!z.ok()) return z.error();
  ComplexResult w = F(z.value().z);
  if (!w.ok()) return w.error();
  return complex_text_result(w.value(), z.value().suffix);
}

// Both operands are read, left one first, and their suffixes merged before F runs, so 1+i divided
// by 0j gives #VALUE! for the letters and the division is not tried.
template <ComplexResult (*F)(Complex, Complex)>
FunctionResult complex_binary(ArgList args) {
  core::CellResult<ComplexOperand> z = complex_arg(args, 0);
  if (!z.ok()) return z.error();
  core::CellResult<ComplexOperand> w = complex_arg(args, 1);
  if (!w.ok()) return w.error();
  core::CellResult<char> suffix = merge_suffix(z.value().suffix, w.value().suffix);
  if (!suffix.ok()) return suffix.error();
  ComplexResult r = F(z.value().z, w.value().z);
  if (!r.ok()) return r.error();
  return complex_text_result(r.value(), suffix.value());
}

// Every value of every argument folded into `start`: an array argument's
// elements row by row with its empty elements skipped, any other argument
// its one value (an empty one counting as 0).
template <Complex (*F)(Complex, Complex)>
FunctionResult complex_fold(ArgList args, Complex start) {
  Complex acc = start;
  char suffix = 0;
  // Folds one value in and returns its error, or nothing on success. The suffix is merged across
  // the whole call: for 1+i, 2 and 3j it is 'i' after the first two, and the third fails with
  // #VALUE!.
  auto step = [&](const Value& v) -> std::optional<CellError> {
    core::CellResult<ComplexOperand> z = value_to_complex(v);
    if (!z.ok()) return z.error();
    core::CellResult<char> merged = merge_suffix(suffix, z.value().suffix);
    if (!merged.ok()) return merged.error();
    suffix = merged.value();
    acc = F(acc, z.value().z);
    return std::nullopt;
  };
  for (const FunctionArg& arg : args) {
    if (const core::Array* array = arg.value.as_array()) {
      // Carries the error out of the callback, whose own return value just tells whether to go on.
      std::optional<CellError> failed;
      // A run of implicit members is folded in one by one unless blank;
      // past kMaxExpandedCells it cannot be.
      for_each_cell(*array, [&](const Value& v, std::uint64_t count) {
        if (v.is_empty()) return true;
        // The value is tried once before the run is refused, so that its own error, such as
        // #VALUE! for a logical, comes ahead of #NUM! for the size.
        if (count > kMaxExpandedCells) {
          failed = step(v);
          if (!failed) failed = CellError::Num;
        }
        // A run counts as often as it has cells: three cells of 2 multiply the product by 8. With
        // an error set above, the loop takes no turn.
        for (std::uint64_t k = 0; k < count && !failed; ++k) failed = step(v);
        return !failed;
      });
      if (failed) return *failed;
    } else if (std::optional<CellError> e = step(arg.value)) {
      return *e;
    }
  }
  // If nothing was folded in, as for an array of blanks, acc is still start: 0 for IMSUM and 1 for
  // IMPRODUCT.
  return complex_text_result(acc, suffix);
}

// ---- the computations ----

ArgResult<double> modulus(Complex z) { return std::hypot(z.re, z.im); }
ArgResult<double> imaginary_part(Complex z) { return z.im; }
ArgResult<double> real_part(Complex z) { return z.re; }

// An operation that cannot fail, in the shape of one that can.
template <Complex (*F)(Complex)>
ComplexResult infallible(Complex z) {
  return F(z);
}

ComplexResult conjugate(Complex z) { return imconjugate_step(z); }
ComplexResult csch(Complex z) { return complex_div(kOne, complex_sinh(z)); }
// The tangent can fail by itself, unlike the sine and cosine used by csch and sech, so its error
// is handed on before the division.
ComplexResult coth(Complex z) {
  ComplexResult t = complex_tanh(z);
  if (!t.ok()) return t;
  return complex_div(kOne, t.value());
}
ComplexResult sech(Complex z) { return complex_div(kOne, complex_cosh(z)); }

// Gives complex_sub the return type that complex_binary asks of its template argument.
ComplexResult difference(Complex z, Complex w) { return complex_sub(z, w); }

// The start value is the neutral element, 0 for the sum and 1 for the product below, so it leaves
// the result unchanged.
FunctionResult imsum_body(ArgList args) { return complex_fold<complex_add>(args, Complex{0.0, 0.0}); }
FunctionResult improduct_body(ArgList args) { return complex_fold<complex_mul>(args, kOne); }

// ---- the bodies of their own ----

FunctionResult complex_body(ArgList args) {
  ArgResult<double> re = number_arg(args, 0);
  if (!re.ok()) return re.error();
  ArgResult<double> im = number_arg(args, 1);
  if (!im.ok()) return im.error();
  char letter = 'i';
  // Left out or given as empty text, the suffix is 'i'. The comparison is exact, so a capital J
  // gives #VALUE!.
  if (provided_arg(args, 2) != nullptr) {
    ArgResult<std::string> suffix = text_arg(args, 2);
    if (!suffix.ok()) return suffix.error();
    if (suffix.value() == "j") {
      letter = 'j';
    } else if (!suffix.value().empty() && suffix.value() != "i") {
      return CellError::Value;
    }
  }
  // The letter shows up just when the imaginary part is not zero: parts 3 and 0 with suffix j give
  // 3.
  return complex_text_result(Complex{re.value(), im.value()}, letter);
}

FunctionResult imlog_body(ArgList args) {
  core::CellResult<ComplexOperand> z = complex_arg(args, 0);
  if (!z.ok()) return z.error();
  ArgResult<double> base = number_arg(args, 1);
  if (!base.ok()) return base.error();
  // Base 1 has logarithm 0 and would divide by zero below; zero and negative bases have no real
  // logarithm.
  if (base.value() <= 0.0 || base.value() == 1.0) return CellError::Num;
  ComplexResult l = complex_ln(z.value().z);
  if (!l.ok()) return l.error();
  // The logarithm in base b is ln(z) / ln(b). As ln(b) is real it divides both parts alike: 8 in
  // base 2 gives 2.0794 / 0.6931 = 3 with imaginary part 0.
  const double ln_base = std::log(base.value());
  return complex_text_result(Complex{l.value().re / ln_base, l.value().im / ln_base}, z.value().suffix);
}

// Whole exponents up to 64 multiply exactly as often (a negative one then
// divides 1 by the product); other exponents take the polar form.
FunctionResult impower_body(ArgList args) {
  core::CellResult<ComplexOperand> operand = complex_arg(args, 0);
  if (!operand.ok()) return operand.error();
  ArgResult<double> exponent = number_arg(args, 1);
  if (!exponent.ok()) return exponent.error();
  const Complex z = operand.value().z;
  const double p = exponent.value();
  // Zero is kept off the product path, where a negative exponent would divide by zero; complex_pow
  // decides what it gives, exponent 0 included.
  const bool is_zero = z.re == 0.0 && z.im == 0.0;
  ComplexResult result = kOne;
  // For 2i to the power -2, times is 2, w goes from 1 to 2i to -4, and 1 / -4 gives -0.25.
  // Exponent 0 takes no turn and leaves 1. The bound of 64 also turns infinity away from the cast,
  // since infinity equals its own truncation.
  if (p == std::trunc(p) && std::fabs(p) <= 64.0 && !is_zero) {
    Complex w = kOne;
    const auto times = static_cast<int>(std::fabs(p));
    for (int k = 0; k < times; ++k) w = complex_mul(w, z);
    result = p < 0.0 ? complex_div(kOne, w) : ComplexResult(w);
  } else {
    result = complex_pow(z, p);
  }
  if (!result.ok()) return result.error();
  return complex_text_result(result.value(), operand.value().suffix);
}

// These names are the keys by which find_engineering_impl reaches the bodies, so they have to
// match the rows of the family table. The infallible wrapper stands where a computation returns a
// bare pair instead of a ComplexResult.
constexpr NamedImpl kEngineeringComplexImpls[] = {
    {"COMPLEX", adapt<complex_body>},
    {"IMABS", adapt<complex_to_number<modulus>>},
    {"IMAGINARY", adapt<complex_to_number<imaginary_part>>},
    {"IMREAL", adapt<complex_to_number<real_part>>},
    {"IMARGUMENT", adapt<complex_to_number<imargument_step>>},
    {"IMCONJUGATE", adapt<complex_unary<conjugate>>},
    {"IMCOS", adapt<complex_unary<infallible<complex_cos>>>},
    {"IMCOSH", adapt<complex_unary<infallible<complex_cosh>>>},
    {"IMCOT", adapt<complex_unary<imcot_step>>},
    {"IMCSC", adapt<complex_unary<imcsc_step>>},
    {"IMCSCH", adapt<complex_unary<csch>>},
    {"IMDIV", adapt<complex_binary<complex_div>>},
    {"IMEXP", adapt<complex_unary<infallible<complex_exp>>>},
    {"IMLN", adapt<complex_unary<complex_ln>>},
    {"IMLOG10", adapt<complex_unary<imlog10_step>>},
    {"IMLOG2", adapt<complex_unary<imlog2_step>>},
    {"IMLOG", adapt<imlog_body>},
    {"IMTANH", adapt<complex_unary<complex_tanh>>},
    {"IMCOTH", adapt<complex_unary<coth>>},
    {"IMPOWER", adapt<impower_body>},
    {"IMPRODUCT", adapt<improduct_body>},
    {"IMSEC", adapt<complex_unary<imsec_step>>},
    {"IMSECH", adapt<complex_unary<sech>>},
    {"IMSIN", adapt<complex_unary<infallible<complex_sin>>>},
    {"IMSINH", adapt<complex_unary<infallible<complex_sinh>>>},
    {"IMSQRT", adapt<complex_unary<infallible<complex_sqrt>>>},
    {"IMSUB", adapt<complex_binary<difference>>},
    {"IMSUM", adapt<imsum_body>},
    {"IMTAN", adapt<complex_unary<imtan_step>>},
};

}  // namespace

std::span<const NamedImpl> complex_impls() { return kEngineeringComplexImpls; }

}  // namespace tabloom::functions
