// Combinatorics and number theory of the math family: factorials, binomial
// coefficients, permutations, GCD, LCM and the multinomial coefficient.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "functions/internal/constants.h"
#include "functions/internal/held_cells.h"
#include "functions/internal/math_common.h"
#include "functions/internal/math_parts.h"
#include "functions/internal/stat_gamma.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;
using core::ValueKind;

ArgResult<double> factorial(double x) {
  if (x < 0.0) return CellError::Num;
  const double n = std::trunc(x);
  if (n > 170.0) return CellError::Num;
  double r = 1.0;
  for (double f = 2.0; f <= n; f += 1.0) r *= f;
  return r;
}

// C(n, d) in integers when it is below 2^53, else none. Each step
// C(m + f, f) = C(m + f - 1, f - 1) * (m + f) / f divides exactly, so
// dividing out gcd(r, f) first keeps every product within 64 bits; the
// coefficients grow at least as 2^f, so the loop ends within ~54 steps.
std::optional<double> exact_combinations(double n, double d) {
  if (n >= kTwoTo53) return std::nullopt;
  const std::uint64_t nn = static_cast<std::uint64_t>(n);
  const std::uint64_t dd = static_cast<std::uint64_t>(d);
  std::uint64_t r = 1;
  for (std::uint64_t f = 1; f <= dd; ++f) {
    const std::uint64_t g = std::gcd(r, f);
    const std::uint64_t factor = (nn - dd + f) / (f / g);
    std::uint64_t next = 0;
    if (__builtin_mul_overflow(r / g, factor, &next) || next >= static_cast<std::uint64_t>(kTwoTo53)) {
      return std::nullopt;
    }
    r = next;
  }
  return static_cast<double>(r);
}

// The binomial coefficient of n and k (both truncated): exact below 2^53;
// otherwise a running floating-point product for moderate k, and log-gamma
// beyond 10,000,000.
ArgResult<double> combinations(double n, double k) {
  if (n < 0.0 || k < 0.0) return CellError::Num;
  n = std::trunc(n);
  k = std::trunc(k);
  if (k > n) return CellError::Num;
  const double d = std::min(k, n - k);
  if (d <= 10'000'000.0) {
    if (std::optional<double> exact = exact_combinations(n, d)) return *exact;
  }
  double r = 1.0;
  if (d > 10'000'000.0) {
    r = std::exp(log_gamma(n + 1.0) - log_gamma(d + 1.0) - log_gamma(n - d + 1.0));
    if (!std::isfinite(r)) return CellError::Num;
    return r;
  }
  // The running product is held in extended precision, whose range takes
  // the product before its division even for results near the largest
  // double and whose 64-bit mantissa keeps the result's rounding to one
  // step. The partial products grow with f, so the first one past the
  // largest double ends the loop.
  long double product = 1.0L;
  for (double f = 1.0; f <= d; f += 1.0) {
    product = product * static_cast<long double>(n - d + f) / static_cast<long double>(f);
    if (product > static_cast<long double>(std::numeric_limits<double>::max())) return CellError::Num;
  }
  r = static_cast<double>(product);
  if (!std::isfinite(r)) return CellError::Num;
  if (r < 9e15) r = std::round(r);
  return r;
}

Value fact_impl(ArgList args, EvalContext&) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return Value::error(x.error());
  return finish_number(factorial(x.value()));
}

Value factdouble_impl(ArgList args, EvalContext&) {
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return Value::error(arg.error());
  if (arg_scalar(*arg.value()).is_bool()) return Value::error(CellError::Value);
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return Value::error(x.error());
  if (x.value() < -1.0) return Value::error(CellError::Num);
  const double n = std::trunc(x.value());
  if (n > 300.0) return Value::error(CellError::Num);
  double r = 1.0;
  for (double f = n; f > 1.0; f -= 2.0) r *= f;
  return finish_number(r);
}

// The two numbers of a two-argument call, read in argument order.
ArgResult<std::pair<double, double>> two_numbers(ArgList args) {
  ArgResult<double> a = number_arg(args, 0);
  if (!a.ok()) return a.error();
  ArgResult<double> b = number_arg(args, 1);
  if (!b.ok()) return b.error();
  return std::pair<double, double>{a.value(), b.value()};
}

Value combin_impl(ArgList args, EvalContext&) {
  auto nk = two_numbers(args);
  if (!nk.ok()) return Value::error(nk.error());
  return finish_number(combinations(nk.value().first, nk.value().second));
}

Value combina_impl(ArgList args, EvalContext&) {
  auto nk = two_numbers(args);
  if (!nk.ok()) return Value::error(nk.error());
  const double n = std::trunc(nk.value().first);
  const double k = std::trunc(nk.value().second);
  if (n < 0.0 || k < 0.0) return Value::error(CellError::Num);
  if (n == 0.0 && k > 0.0) return Value::error(CellError::Num);
  if (k == 0.0) return finish_number(1.0);
  return finish_number(combinations(n + k - 1.0, k));
}

Value permut_impl(ArgList args, EvalContext&) {
  auto nk = two_numbers(args);
  if (!nk.ok()) return Value::error(nk.error());
  if (nk.value().first < 0.0 || nk.value().second < 0.0) return Value::error(CellError::Num);
  const double n = std::trunc(nk.value().first);
  const double k = std::trunc(nk.value().second);
  if (k > n) return Value::error(CellError::Num);
  // Stops at the first overflow, so the loop is short for any large n.
  double r = 1.0;
  for (double i = 0.0; i < k; i += 1.0) {
    r = (n - i) * r;
    if (!std::isfinite(r)) return Value::error(CellError::Num);
  }
  return finish_number(r);
}

Value permutationa_impl(ArgList args, EvalContext&) {
  auto nk = two_numbers(args);
  if (!nk.ok()) return Value::error(nk.error());
  const double k = std::trunc(nk.value().second);
  if (nk.value().first < 0.0 || k < 0.0) return Value::error(CellError::Num);
  return finish_number(std::pow(std::trunc(nk.value().first), k));
}

// ---- GCD and LCM ----

// Keeps one value of GCD or LCM: numbers as they are, texts coerced,
// logicals refused, errors passed on.
std::optional<CellError> keep_integer_member(const Value& v, std::vector<double>& out) {
  switch (v.kind()) {
    case ValueKind::Number:
      out.push_back(v.number_value());
      return std::nullopt;
    case ValueKind::Text: {
      core::CellResult<double> x = v.to_number();
      if (!x.ok()) return x.error();
      out.push_back(x.value());
      return std::nullopt;
    }
    case ValueKind::Bool:
      return CellError::Value;
    case ValueKind::Error:
      return v.error_value();
    case ValueKind::Empty:
    case ValueKind::Array:
      return std::nullopt;
  }
  return std::nullopt;
}

bool is_single_empty_array(const Value& v) {
  if (!v.is_array()) return false;
  const core::Array& a = v.array_value();
  return a.cell_count() == 1 && a.first() != nullptr && a.first()->is_empty();
}

// Keeps the members of an array, a blank one as 0 when the array has more
// than one. A run of equal implicit members is kept once: repeating a
// member changes neither a GCD nor an LCM.
std::optional<CellError> keep_integer_members(const core::Array& a, std::vector<double>& kept) {
  const bool empty_counts = a.cell_count() > 1;
  const auto keep = [&](const Value& m) -> std::optional<CellError> {
    if (!m.is_empty()) return keep_integer_member(m, kept);
    if (empty_counts) kept.push_back(0.0);
    return std::nullopt;
  };
  std::optional<CellError> failed;
  for_each_cell(a, [&](const Value& m, std::uint64_t) {
    failed = keep(m);
    return !failed;
  });
  return failed;
}

ArgResult<std::vector<std::uint64_t>> collect_integers(ArgList args) {
  if (!args.empty() && args[0].value.is_empty() && !args[0].from_reference) return CellError::NA;
  if (args.size() == 1) {
    const FunctionArg& only = args[0];
    if ((only.value.is_empty() && only.from_reference) || is_single_empty_array(only.value))
      return CellError::Value;
  }
  std::vector<double> kept;
  for (const FunctionArg& arg : args) {
    if (!arg.value.is_array()) {
      if (auto e = keep_integer_member(arg.value, kept)) return *e;
      continue;
    }
    if (auto e = keep_integer_members(arg.value.array_value(), kept)) return *e;
  }
  if (!args.empty() && kept.empty()) return CellError::Value;
  std::vector<std::uint64_t> out;
  out.reserve(kept.size());
  for (double x : kept) {
    const double t = std::trunc(x);
    if (!(t >= 0.0 && t < kTwoTo53)) return CellError::Num;
    out.push_back(static_cast<std::uint64_t>(t));
  }
  return out;
}

std::uint64_t gcd_u64(std::uint64_t a, std::uint64_t b) {
  while (b != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

Value gcd_impl(ArgList args, EvalContext&) {
  auto ints = collect_integers(args);
  if (!ints.ok()) return Value::error(ints.error());
  std::uint64_t g = 0;
  for (std::uint64_t e : ints.value()) g = gcd_u64(g, e);
  return finish_number(static_cast<double>(g));
}

Value lcm_impl(ArgList args, EvalContext&) {
  auto ints = collect_integers(args);
  if (!ints.ok()) return Value::error(ints.error());
  double r = 1.0;
  for (std::uint64_t e : ints.value()) {
    if (e == 0) return finish_number(0.0);
    const std::uint64_t g = gcd_u64(static_cast<std::uint64_t>(r), e);
    r = r / static_cast<double>(g) * static_cast<double>(e);
    if (r >= kTwoTo53) return Value::error(CellError::Num);
  }
  return finish_number(r);
}

// ---- MULTINOMIAL ----

// One member of a MULTINOMIAL argument (top-level or inside an array).
std::optional<CellError> keep_multinomial_member(const Value& v, std::vector<double>& out) {
  switch (v.kind()) {
    case ValueKind::Number:
      out.push_back(v.number_value());
      return std::nullopt;
    case ValueKind::Text: {
      core::CellResult<double> x = v.to_number();
      if (!x.ok()) return x.error();
      out.push_back(x.value());
      return std::nullopt;
    }
    case ValueKind::Bool:
    case ValueKind::Array:
      return CellError::Value;
    case ValueKind::Error:
      return v.error_value();
    case ValueKind::Empty:
      out.push_back(0.0);
      return std::nullopt;
  }
  return std::nullopt;
}

Value multinomial_impl(ArgList args, EvalContext&) {
  std::vector<double> numbers;
  for (const FunctionArg& arg : args) {
    if (arg.value.is_empty()) {
      if (!arg.from_reference) return Value::error(CellError::NA);
      numbers.push_back(0.0);
      continue;
    }
    if (!arg.value.is_array()) {
      if (auto e = keep_multinomial_member(arg.value, numbers)) return Value::error(*e);
      continue;
    }
    for (const Value& m : arg.value.array_value().values()) {
      if (auto e = keep_multinomial_member(m, numbers)) return Value::error(*e);
    }
  }
  double s = 0.0;
  double r = 1.0;
  for (double x : numbers) {
    const double c = std::trunc(x);
    if (c < 0.0) return Value::error(CellError::Num);
    s += c;
    ArgResult<double> binomial = combinations(s, c);
    if (!binomial.ok()) return Value::error(binomial.error());
    r *= binomial.value();
    if (!std::isfinite(r)) return Value::error(CellError::Num);
  }
  return finish_number(r);
}

constexpr NamedImpl kMathCombinatoricsImpls[] = {
    {"FACT", fact_impl},
    {"FACTDOUBLE", factdouble_impl},
    {"COMBIN", combin_impl},
    {"COMBINA", combina_impl},
    {"PERMUT", permut_impl},
    {"PERMUTATIONA", permutationa_impl},
    {"GCD", gcd_impl},
    {"LCM", lcm_impl},
    {"MULTINOMIAL", multinomial_impl},
};

}  // namespace

std::span<const NamedImpl> combinatorics_impls() { return kMathCombinatoricsImpls; }

}  // namespace tabloom::functions
