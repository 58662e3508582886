// The information rows: the IS-functions, ISEVEN and ISODD, TYPE,
// ERROR.TYPE, NA, N and INFO, with the small helpers they share.
#include <cmath>

#include "core/unicode.h"
#include "functions/internal/info_parts.h"
#include "functions/internal/operator_codes.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;
using core::ValueKind;

// Reads a call without arguments as a default Value, so the rows below need no count check of
// their own before using it.
Value first_arg_scalar(ArgList args) { return args.empty() ? Value() : args[0].value.to_scalar(); }

// An empty value shares code 1 with numbers. An array is 64 whatever it holds; type_row decides
// when to look inside one.
double value_type_code(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Empty:
    case ValueKind::Number:
      return 1;
    case ValueKind::Text:
      return 2;
    case ValueKind::Bool:
      return 4;
    case ValueKind::Error:
      return 16;
    case ValueKind::Array:
      return 64;
  }
  return 1;
}

Value empty_as_zero(const Value& value) { return value.is_empty() ? Value::number(0.0) : value; }

// The fraction is dropped toward zero and the sign ignored: -3.7 becomes -3, then 3, and fmod
// gives 1.0. The result is exactly 0.0 or 1.0, which lets parity_row compare with ==. Logicals are
// refused before to_number sees them.
ArgResult<double> integer_parity(ArgList args) {
  const Value v = first_arg_scalar(args);
  if (v.is_bool()) return CellError::Value;
  core::CellResult<double> x = v.to_number();
  if (!x.ok()) return x.error();
  // Infinities, NaN and magnitudes from 1e308 up give #VALUE! instead of a parity.
  if (!std::isfinite(x.value()) || std::fabs(x.value()) >= 1e308) return CellError::Value;
  return std::fmod(std::fabs(std::trunc(x.value())), 2.0);
}

namespace {

// A row that answers a logical of the first argument's single value.
template <bool (*Test)(const Value&)>
Value is_row(ArgList args, EvalContext&) {
  return Value::boolean(Test(first_arg_scalar(args)));
}

bool blank(const Value& v) { return v.is_empty(); }
// Together err and na split what error accepts: #N/A goes to na, every other error to err.
bool err(const Value& v) { return v.is_error() && v.error_value() != CellError::NA; }
bool error(const Value& v) { return v.is_error(); }
bool na(const Value& v) { return v.is_error() && v.error_value() == CellError::NA; }
bool number(const Value& v) { return v.is_number(); }
bool text(const Value& v) { return v.is_text(); }
bool nontext(const Value& v) { return !v.is_text(); }
bool logical(const Value& v) { return v.is_bool(); }

// ISEVEN and ISODD share one parity, so an argument that has none gives both the same error rather
// than FALSE.
template <bool Even>
Value parity_row(ArgList args, EvalContext&) {
  ArgResult<double> parity = integer_parity(args);
  if (!parity.ok()) return Value::error(parity.error());
  return Value::boolean(Even ? parity.value() == 0.0 : parity.value() == 1.0);
}

// A one-cell reference that arrives as a 1x1 array reports the kind of its cell, so a cell holding
// 5 gives 1. A 1x1 array that is not a reference stays 64, as does a larger range.
Value type_row(ArgList args, EvalContext&) {
  if (args.empty()) return Value::error(CellError::Value);
  const FunctionArg& arg = args[0];
  if (arg.value.is_array() && arg.from_reference) {
    const core::Array& a = arg.value.array_value();
    if (a.rows() == 1 && a.cols() == 1) return Value::number(value_type_code(a.values().front()));
  }
  return Value::number(value_type_code(arg.value));
}

// A value that is no error is itself answered with an error, #N/A, so the result is a number just
// for error input.
Value error_type_row(ArgList args, EvalContext&) {
  const Value v = first_arg_scalar(args);
  if (!v.is_error()) return Value::error(CellError::NA);
  return Value::number(core::type_code(v.error_value()));
}

Value na_row(ArgList, EvalContext&) { return Value::error(CellError::NA); }

// An array that does not come from a reference is converted element by element and keeps its
// shape; a reference is first reduced to a single value.
Value n_row(ArgList args, EvalContext&) {
  if (!args.empty() && args[0].value.is_array() && !args[0].from_reference) {
    const core::Array& a = args[0].value.array_value();
    // Checked before the reserve, so an oversized array costs no allocation.
    if (a.cell_count() > kMaxResultCells) return Value::error(CellError::Num);
    std::vector<Value> out;
    out.reserve(a.values().size());
    for (const Value& element : a.values()) out.push_back(n_element(element));
    return finish_function_result(array_result(a.rows(), a.cols(), std::move(out)));
  }
  return n_element(first_arg_scalar(args));
}

// Either text or number holds the answer. An empty text selects the number, so a textual answer
// cannot be the empty string.
struct InfoAnswer {
  std::string_view key;
  std::string_view text;  // empty for the numeric answer
  double number;
};

constexpr InfoAnswer kInfoAnswers[] = {
    {"directory", "/", 0},      {"numfile", "", 1},     {"origin", "$A:$A$1", 0}, {"osversion", "Tabloom", 0},
    {"recalc", "Automatic", 0}, {"release", "16.0", 0}, {"system", "pcdos", 0},
};

// The requested key is lowered before the comparison, so "NumFile" finds "numfile" and gives 1.
// Keys in the table must therefore be lower case to be found at all; an unknown key gives #VALUE!.
Value info_row(ArgList args, EvalContext&) {
  ArgResult<std::string> type_text = text_arg(args, 0);
  if (!type_text.ok()) return Value::error(type_text.error());
  const std::string key = core::to_ascii_lower(type_text.value());
  for (const InfoAnswer& answer : kInfoAnswers) {
    if (answer.key != key) continue;
    return answer.text.empty() ? Value::number(answer.number) : Value::text(answer.text);
  }
  return Value::error(CellError::Value);
}

constexpr NamedImpl kInfoBasicImpls[] = {
    {"ISBLANK", is_row<blank>},
    {"ISERR", is_row<err>},
    {"ISERROR", is_row<error>},
    {"ISNA", is_row<na>},
    {"ISNUMBER", is_row<number>},
    {"ISTEXT", is_row<text>},
    {"ISNONTEXT", is_row<nontext>},
    {"ISLOGICAL", is_row<logical>},
    {"ISEVEN", parity_row<true>},
    {"ISODD", parity_row<false>},
    {"TYPE", type_row},
    {"ERROR.TYPE", error_type_row},
    {"NA", na_row},
    {"N", n_row},
    {"INFO", info_row},
};

}  // namespace

std::span<const NamedImpl> info_basic_impls() { return kInfoBasicImpls; }

}  // namespace tabloom::functions
