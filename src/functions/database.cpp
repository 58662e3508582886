// The database functions DSUM ... DVARP: their twelve registry rows and the
// reduction of the field values of the records the criteria select.
#include <cmath>
#include <vector>

#include "functions/database_prepare.h"
#include "functions/registry.h"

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
    if (v != nullptr && v->is_number()) out.push_back(v->number_value());
  }
  return out;
}

double plain_sum(const std::vector<double>& xs) {
  double sum = 0.0;
  for (double x : xs) sum += x;
  return sum;
}

// The variance of xs in two passes; #DIV/0! with too few numbers.
ArgResult<double> variance(const std::vector<double>& xs, bool sample) {
  const std::size_t n = xs.size();
  if (n < (sample ? 2u : 1u)) return CellError::Div0;
  const double mean = plain_sum(xs) / static_cast<double>(n);
  double squares = 0.0;
  for (double x : xs) squares += (x - mean) * (x - mean);
  return squares / static_cast<double>(sample ? n - 1 : n);
}

enum class Reduce { Sum, Average, Max, Min, Product, Var, VarP, StDev, StDevP };

FunctionResult reduce_numbers(Reduce how, const std::vector<double>& xs) {
  switch (how) {
    case Reduce::Sum:
      return number_result(plain_sum(xs));
    case Reduce::Average:
      if (xs.empty()) return CellError::Div0;
      return number_result(plain_sum(xs) / static_cast<double>(xs.size()));
    case Reduce::Max:
    case Reduce::Min: {
      if (xs.empty()) return number_result(0.0);
      double best = xs.front();
      for (double x : xs) best = how == Reduce::Max ? std::max(best, x) : std::min(best, x);
      return number_result(best);
    }
    case Reduce::Product: {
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
      if (!v.ok()) return v.error();
      const bool root = how == Reduce::StDev || how == Reduce::StDevP;
      return number_result(root ? std::sqrt(v.value()) : v.value());
    }
  }
  return CellError::Value;
}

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
  if (!c.field) return finish_function_result(number_result(static_cast<double>(c.rows.size())));
  std::size_t count = 0;
  for (std::size_t row : c.rows) {
    const Value* v = c.database->get(row, *c.field);
    if (v == nullptr) continue;
    if (Any ? !v->is_empty() : v->is_number()) ++count;
  }
  return finish_function_result(number_result(static_cast<double>(count)));
}

core::Value dget(ArgList args, EvalContext& context) {
  ArgResult<PreparedDatabaseCall> call = prepare_database_call(args, context);
  if (!call.ok()) return Value::error(call.error());
  const PreparedDatabaseCall& c = call.value();
  if (!c.field) return Value::error(CellError::Value);
  const Value* found = nullptr;
  for (std::size_t row : c.rows) {
    const Value* v = c.database->get(row, *c.field);
    if (v == nullptr || v->is_empty() || (v->is_text() && v->text_value().empty())) continue;
    if (found != nullptr) return Value::error(CellError::Num);
    found = v;
  }
  if (found == nullptr) return Value::error(CellError::Value);
  return finish_function_result(*found);
}

struct DatabaseRow {
  std::string_view name;
  std::string_view signature;
  std::string_view description;
  FunctionImpl implementation;
};

constexpr DatabaseRow kRows[] = {
    {"DSUM", "DSUM(database, field, criteria)",
     "Adds the numbers in a field of the records that meet the criteria.", reduce_field<Reduce::Sum>},
    {"DAVERAGE", "DAVERAGE(database, field, criteria)",
     "Averages the numbers in a field of the records that meet the criteria.", reduce_field<Reduce::Average>},
    {"DCOUNT", "DCOUNT(database, [field], criteria)",
     "Counts numeric cells in a field of the matching records (or the matching records).",
     count_field<false>},
    {"DCOUNTA", "DCOUNTA(database, [field], criteria)",
     "Counts non-blank cells in a field of the matching records (or the matching records).",
     count_field<true>},
    {"DGET", "DGET(database, field, criteria)",
     "Returns the field value of the single record that meets the criteria.", dget},
    {"DMAX", "DMAX(database, field, criteria)", "Largest number in a field of the matching records.",
     reduce_field<Reduce::Max>},
    {"DMIN", "DMIN(database, field, criteria)", "Smallest number in a field of the matching records.",
     reduce_field<Reduce::Min>},
    {"DPRODUCT", "DPRODUCT(database, field, criteria)",
     "Multiplies the numbers in a field of the matching records.", reduce_field<Reduce::Product>},
    {"DSTDEV", "DSTDEV(database, field, criteria)",
     "Sample standard deviation of a field over the matching records.", reduce_field<Reduce::StDev>},
    {"DSTDEVP", "DSTDEVP(database, field, criteria)",
     "Population standard deviation of a field over the matching records.", reduce_field<Reduce::StDevP>},
    {"DVAR", "DVAR(database, field, criteria)", "Sample variance of a field over the matching records.",
     reduce_field<Reduce::Var>},
    {"DVARP", "DVARP(database, field, criteria)", "Population variance of a field over the matching records.",
     reduce_field<Reduce::VarP>},
};

}  // namespace

std::vector<FunctionSpec> database_functions() {
  std::vector<FunctionSpec> rows;
  rows.reserve(std::size(kRows));
  for (const DatabaseRow& row : kRows) {
    rows.push_back(family_row(row.name, {ArgKind::Array}, 3, 3, FunctionCategory::Database, row.signature,
                              row.description, row.implementation));
  }
  return rows;
}

}  // namespace tabloom::functions
