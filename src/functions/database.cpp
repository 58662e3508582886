// The database functions DSUM ... DVARP: the reduction of the field values
// of the records the criteria select, and their implementations by name.
#include <cmath>
#include <vector>

#include "functions/internal/database_prepare.h"
#include "functions/internal/math_common.h"
#include "functions/named_impl.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// The Number values of the field over the matching records, in record
// order; #VALUE! without a field.
ArgResult<std::vector<double>> field_numbers(const PreparedDatabaseCall& call) {
  if (!call.field) return CellError::Value;
  std::vector<double> out;
  for (std::size_t row : call.rows) {
    const Value* v = call.database->get(row, *call.field);
    // Anything that is not a Number is passed over without failing the call, and so is a null from
    // get. The result can therefore be empty even when records match, and reduce_numbers has to
    // decide what that means for each function.
    if (v != nullptr && v->is_number()) out.push_back(v->number_value());
  }
  return out;
}

// The variance of xs in two passes; #DIV/0! with too few numbers.
ArgResult<double> variance(const std::vector<double>& xs, bool sample) {
  const std::size_t n = xs.size();
  // The limits follow the divisors below: a sample divides by n - 1 and needs two numbers, a
  // population divides by n and needs one. Without this check a single number would give 0/0 for a
  // sample.
  if (n < (sample ? 2u : 1u)) return CellError::Div0;
  const double mean = plain_sum(xs) / static_cast<double>(n);
  double squares = 0.0;
  // For 2, 4 and 6 the mean is 4 and the squares add up to 8, so the sample variance is 8/2 = 4
  // and the population variance is 8/3.
  for (double x : xs) squares += (x - mean) * (x - mean);
  return squares / static_cast<double>(sample ? n - 1 : n);
}

enum class Reduce { Sum, Average, Max, Min, Product, Var, VarP, StDev, StDevP };

// Each case settles for itself what an empty xs gives: Average and the four variance forms return
// #DIV/0!, while Max, Min and Product return 0.
FunctionResult reduce_numbers(Reduce how, const std::vector<double>& xs) {
  switch (how) {
    case Reduce::Sum:
      return number_result(plain_sum(xs));
    case Reduce::Average:
      if (xs.empty()) return CellError::Div0;
      return number_result(plain_sum(xs) / static_cast<double>(xs.size()));
    case Reduce::Max:
    case Reduce::Min: {
      // This has to come before xs.front(), which is undefined on an empty vector.
      if (xs.empty()) return number_result(0.0);
      // Starting from the first number and not from 0 keeps the result right when all share a
      // sign: for -5 and -2 the maximum is -2, not 0.
      double best = xs.front();
      for (double x : xs) best = how == Reduce::Max ? std::max(best, x) : std::min(best, x);
      return number_result(best);
    }
    case Reduce::Product: {
      // The loop below would leave the starting value 1 for an empty xs, so the 0 has to be
      // returned here.
      if (xs.empty()) return number_result(0.0);
      double product = 1.0;
      for (double x : xs) product *= x;
      return number_result(product);
    }
    case Reduce::Var:
    case Reduce::VarP:
    case Reduce::StDev:
    case Reduce::StDevP: {
      const bool sample = how == Reduce::Var || how == Reduce::StDev;
      ArgResult<double> v = variance(xs, sample);
      // The error has to leave before the square root, since a failed result has no value to read.
      if (!v.ok()) return v.error();
      const bool root = how == Reduce::StDev || how == Reduce::StDevP;
      return number_result(root ? std::sqrt(v.value()) : v.value());
    }
  }
  // Reached only if how holds no named enumerator, because every case above returns.
  return CellError::Value;
}

// The reduction is fixed at compile time, so each table entry gets its own function of the plain
// implementation type. An error from preparing the call comes first, then the missing field, then
// the reduction's own error.
template <Reduce How>
core::Value reduce_field(ArgList args, EvalContext& context) {
  ArgResult<PreparedDatabaseCall> call = prepare_database_call(args, context);
  if (!call.ok()) return Value::error(call.error());
  ArgResult<std::vector<double>> xs = field_numbers(call.value());
  if (!xs.ok()) return Value::error(xs.error());
  return finish_function_result(reduce_numbers(How, xs.value()));
}

// DCOUNT (numbers only) and DCOUNTA (every non-Empty value); without a
// field, the number of matching records.
template <bool Any>
core::Value count_field(ArgList args, EvalContext& context) {
  ArgResult<PreparedDatabaseCall> call = prepare_database_call(args, context);
  if (!call.ok()) return Value::error(call.error());
  const PreparedDatabaseCall& c = call.value();
  if (!c.field) {
    // Only this branch adds blank_matches to the listed rows: 3 rows and 2 blank matches count as
    // 5. Once a field is named, only the rows are looked at.
    return finish_function_result(number_result(static_cast<double>(c.rows.size()) + static_cast<double>(c.blank_matches)));
  }
  std::size_t count = 0;
  for (std::size_t row : c.rows) {
    const Value* v = c.database->get(row, *c.field);
    if (v == nullptr) continue;
    // DCOUNTA counts a value that is present and not Empty, so a text of length zero counts here
    // although dget skips it.
    if (Any ? !v->is_empty() : v->is_number()) ++count;
  }
  return finish_function_result(number_result(static_cast<double>(count)));
}

// Succeeds only when exactly one matching record holds a value in the field; none gives #VALUE!
// and several give #NUM!.
core::Value dget(ArgList args, EvalContext& context) {
  ArgResult<PreparedDatabaseCall> call = prepare_database_call(args, context);
  if (!call.ok()) return Value::error(call.error());
  const PreparedDatabaseCall& c = call.value();
  if (!c.field) return Value::error(CellError::Value);
  const Value* found = nullptr;
  for (std::size_t row : c.rows) {
    const Value* v = c.database->get(row, *c.field);
    // Blank fields and zero-length texts do not count as found, so a matching record without a
    // value does not spoil an otherwise unique hit.
    if (v == nullptr || v->is_empty() || (v->is_text() && v->text_value().empty())) continue;
    // The second value ends the search even if it equals the first: uniqueness is about records,
    // not about values.
    if (found != nullptr) return Value::error(CellError::Num);
    found = v;
  }
  if (found == nullptr) return Value::error(CellError::Value);
  return finish_function_result(*found);
}

// The template argument alone separates related names: DVAR and DSTDEV divide by n - 1, DVARP and
// DSTDEVP by n. Swapping two of them still compiles.
constexpr NamedImpl kDatabaseImpls[] = {
    {"DSUM", reduce_field<Reduce::Sum>},
    {"DAVERAGE", reduce_field<Reduce::Average>},
    {"DCOUNT", count_field<false>},
    {"DCOUNTA", count_field<true>},
    {"DGET", dget},
    {"DMAX", reduce_field<Reduce::Max>},
    {"DMIN", reduce_field<Reduce::Min>},
    {"DPRODUCT", reduce_field<Reduce::Product>},
    {"DSTDEV", reduce_field<Reduce::StDev>},
    {"DSTDEVP", reduce_field<Reduce::StDevP>},
    {"DVAR", reduce_field<Reduce::Var>},
    {"DVARP", reduce_field<Reduce::VarP>},
};

}  // namespace

// The span refers to an array of static storage duration, so it stays valid after the return.
std::span<const NamedImpl> database_impls() { return kDatabaseImpls; }

}  // namespace tabloom::functions
