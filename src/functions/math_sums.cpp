// Sums, products and series of the math family: SUM, SUMSQ, PRODUCT,
// PERCENTOF, SUMPRODUCT, the paired-array sums SUMX2MY2, SUMX2PY2 and
// SUMXMY2, and SERIESSUM. Every sum is a plain left-to-right addition.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "functions/internal/adapt.h"
#include "functions/internal/held_cells.h"
#include "functions/internal/math_common.h"
#include "functions/internal/math_parts.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;
using core::ValueKind;

FunctionResult sum_body(ArgList args) {
  ArgResult<double> sum = sum_numbers(args);
  if (!sum.ok()) return sum.error();
  return number_result(sum.value());
}

// All the numbers are collected before any is squared, so an error found while collecting ends the
// call with no partial sum. With no numbers to add, the loop does not run and the result is 0.
FunctionResult sumsq_body(ArgList args) {
  ArgResult<std::vector<double>> xs = collect_numbers(args);
  if (!xs.ok()) return xs.error();
  double sum = 0.0;
  for (double x : xs.value()) sum += x * x;
  return number_result(sum);
}

FunctionResult product_body(ArgList args) {
  ArgResult<std::vector<double>> xs = collect_numbers(args);
  if (!xs.ok()) return xs.error();
  // Without this check an argument list holding no numbers would give 1, the starting value of the
  // product below.
  if (xs.value().empty()) return number_result(0.0);
  double product = 1.0;
  for (double x : xs.value()) product *= x;
  return number_result(product);
}

FunctionResult percentof_body(ArgList args) {
  // The two subspan calls below need both arguments to exist; a subspan past the end is undefined
  // behaviour.
  if (args.size() < 2) return CellError::Value;
  ArgResult<std::vector<double>> part = collect_numbers(args.subspan(0, 1));
  if (!part.ok()) return part.error();
  ArgResult<std::vector<double>> whole = collect_numbers(args.subspan(1, 1));
  if (!whole.ok()) return whole.error();
  const double total = plain_sum(whole.value());
  // Tested on the sum, not on the number of values: a whole of 5 and -5 totals 0 and gives #DIV/0!
  // although it has numbers.
  if (total == 0.0) return CellError::Div0;
  return number_result(plain_sum(part.value()) / total);
}

struct ProductOperand {
  ArrayArg array;
  bool typed;  // the argument was one value written or computed in the formula
};

// The product of one cell's operands: a number multiplies, an error ends
// the call, text in a typed single-value operand is #VALUE!, anything else
// (text read from a cell or an array included) makes the product 0.
template <class CellOf>
ArgResult<double> cell_product(const std::vector<ProductOperand>& operands, CellOf&& cell_of) {
  // A product that has dropped to 0 does not end the loop, because a later operand may still hold
  // an error, which must win. The first error in operand order is the one returned.
  double product = 1.0;
  for (const ProductOperand& op : operands) {
    const Value& v = cell_of(op);
    switch (v.kind()) {
      case ValueKind::Number:
        product *= v.number_value();
        break;
      case ValueKind::Error:
        return v.error_value();
      case ValueKind::Text:
        if (op.typed) return CellError::Value;
        product = 0.0;
        break;
      default:
        product = 0.0;
        break;
    }
  }
  return product;
}

// Lazy operands (whole columns) add their implicit cells' product once,
// times their number.
FunctionResult sumproduct_body(ArgList args) {
  std::vector<ProductOperand> operands;
  operands.reserve(args.size());
  for (const FunctionArg& arg : args) {
    // Both conditions are needed: a single value read from a cell is not an array either, yet its
    // text has to count as 0 instead of #VALUE!.
    operands.push_back({value_as_array(arg), !arg.value.is_array() && !arg.from_reference});
  }
  if (operands.empty()) return CellError::Value;
  // The first operand fixes the shape and nothing is stretched to fit, so a 3x1 array against a
  // 1x3 array is #VALUE!.
  const std::size_t rows = operands.front().array->rows();
  const std::size_t cols = operands.front().array->cols();
  std::vector<const core::Array*> arrays;
  for (const ProductOperand& op : operands) {
    if (op.array->rows() != rows || op.array->cols() != cols || !op.array->is_well_formed())
      return CellError::Value;
    // These pointers refer to arrays reached through operands, so operands must not grow or be
    // destroyed while arrays is in use.
    arrays.push_back(&op.array.get());
  }
  double sum = 0.0;
  // The callbacks can only return a bool, so the error itself is carried out through this
  // variable.
  std::optional<CellError> failed;
  const auto add = [&](const ArgResult<double>& product, std::uint64_t count) {
    if (!product.ok()) {
      failed = product.error();
      return false;
    }
    sum = count == 1 ? sum + product.value() : add_repeated(sum, product.value(), count);
    return true;
  };
  // The first callback multiplies the operands at one position; the second multiplies their fill
  // values once for count positions. Both go through cell_product, so the rules for text and
  // errors are the same for stored and implicit cells.
  walk_shared_block(
      rows, cols, shared_block(arrays),
      [&](std::size_t r, std::size_t c, std::uint64_t i) {
        return add(cell_product(
                       operands,
                       [&](const ProductOperand& op) -> const Value& { return cell_at(*op.array, r, c, i); }),
                   1);
      },
      [&](std::uint64_t count) {
        return add(
            cell_product(operands, [](const ProductOperand& op) -> const Value& { return op.array->fill(); }),
            count);
      });
  if (failed) return *failed;
  return number_result(sum);
}

double x2my2(double x, double y) { return x * x - y * y; }
double x2py2(double x, double y) { return x * x + y * y; }
double xmy2(double x, double y) { return (x - y) * (x - y); }

// Pair is fixed at compile time, so the three paired functions share one body and differ just in
// the term they add.
template <double (*Pair)(double, double)>
FunctionResult sum_pairwise(ArgList args) {
  ArgResult<const FunctionArg*> xa = required_arg(args, 0);
  if (!xa.ok()) return xa.error();
  ArgResult<const FunctionArg*> ya = required_arg(args, 1);
  if (!ya.ok()) return ya.error();
  const ArrayArg x = value_as_array(*xa.value());
  const ArrayArg y = value_as_array(*ya.value());
  const std::vector<Value>& xs = x->values();
  const std::vector<Value>& ys = y->values();
  // Lengths are compared, not rows and columns: two lists of six values pair up in stored order
  // whatever their shapes.
  if (xs.size() != ys.size()) return CellError::NA;
  double sum = 0.0;
  bool any = false;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // Errors are tested before the number check, so an error ends the call even when its partner
    // is text. If both sides hold one, that of x is returned.
    if (xs[i].is_error()) return xs[i].error_value();
    if (ys[i].is_error()) return ys[i].error_value();
    if (xs[i].is_number() && ys[i].is_number()) {
      sum += Pair(xs[i].number_value(), ys[i].number_value());
      any = true;
    }
  }
  // The flag separates a true 0 from having nothing to add: SUMXMY2 of {1,2} and {1,2} is 0, while
  // two arrays of text give #DIV/0!.
  if (!any) return CellError::Div0;
  return number_result(sum);
}

// Adds coefficient times x^(n + i*m), with i counting coefficients from 0. For x=2, n=1, m=2 and
// coefficients 3 and 5 that is 3*2^1 + 5*2^3 = 46. Arguments are read in order, so the leftmost
// failing one decides the error.
FunctionResult seriessum_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<double> n = number_arg(args, 1);
  if (!n.ok()) return n.error();
  ArgResult<double> m = number_arg(args, 2);
  if (!m.ok()) return m.error();
  ArgResult<const FunctionArg*> coefficients = required_arg(args, 3);
  if (!coefficients.ok()) return coefficients.error();
  const ArrayArg a = value_as_array(*coefficients.value());
  double sum = 0.0;
  double i = 0.0;
  std::optional<CellError> failed;
  const auto add = [&](const Value& c) {
    if (c.is_error()) {
      failed = c.error_value();
    } else if (!c.is_number()) {
      // A cell that is not a number cannot be skipped, as that would shift the exponent of each
      // later coefficient.
      failed = CellError::Value;
    } else {
      ArgResult<double> power = checked_power(x.value(), n.value() + i * m.value());
      if (!power.ok()) {
        failed = power.error();
      } else {
        sum += c.number_value() * power.value();
        i += 1.0;
      }
    }
    return !failed;
  };
  for_each_cell(*a, [&](const Value& c, std::uint64_t count) {
    // More implicit coefficients than can be expanded: the first tells
    // whether they are numbers at all.
    if (count > kMaxExpandedCells) {
      // The trial call lets an error or a non-number in c be reported as itself; Num is set only
      // if c was usable. The term it adds to sum is harmless, since failed is then set and sum is
      // not returned.
      if (add(c)) failed = CellError::Num;
      return false;
    }
    // Equal coefficients still need one step each because the exponent grows with i, so they
    // cannot be multiplied by their count as in SUMPRODUCT.
    for (std::uint64_t k = 0; k < count; ++k) {
      if (!add(c)) return false;
    }
    return true;
  });
  if (failed) return *failed;
  return number_result(sum);
}

// The names are lookup keys and must match those in the math table exactly; a misspelled one still
// compiles but leaves its row without an implementation.
constexpr NamedImpl kMathSumsImpls[] = {
    {"SUM", adapt<sum_body>},
    {"PERCENTOF", adapt<percentof_body>},
    {"SUMSQ", adapt<sumsq_body>},
    {"SUMPRODUCT", adapt<sumproduct_body>},
    {"SUMX2MY2", adapt<sum_pairwise<x2my2>>},
    {"SUMX2PY2", adapt<sum_pairwise<x2py2>>},
    {"SUMXMY2", adapt<sum_pairwise<xmy2>>},
    {"PRODUCT", adapt<product_body>},
    {"SERIESSUM", adapt<seriessum_body>},
};

}  // namespace

// The array has static storage, so the returned span stays valid for the whole run.
std::span<const NamedImpl> sum_impls() { return kMathSumsImpls; }

}  // namespace tabloom::functions
