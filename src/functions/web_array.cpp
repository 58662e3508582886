// The web-style array and statistics rows: SORTN, FLATTEN, ARRAY_CONSTRAIN,
// AVERAGE.WEIGHTED, COUNTUNIQUE and MARGINOFERROR, with the distinctness
// keys of values and rows.
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "core/unicode.h"
#include "functions/internal/adapt.h"
#include "functions/internal/held_cells.h"
#include "functions/internal/operator_codes.h"
#include "functions/internal/web_parts.h"

namespace tabloom::functions {

using core::Array;
using core::CellError;
using core::Value;
using core::ValueKind;

// Implements array and statistics functions that view their arguments as arrays, check them and
// build a number or a new array. Two values count as the same when their keys are equal: a leading
// letter keeps the kinds apart, and text is compared in lower case. COUNTUNIQUE collects these
// keys in a set, while SORTN joins them into row keys for its distinct modes. SORTN works on row
// numbers, first sorting and then selecting, and copies cells only at the end. The table at the
// bottom pairs each body with its name.
std::string value_distinct_key(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Number: {
      const double x = value.number_value();
      // 0.0 and -0.0 are equal but differ in their bits, so they need one fixed key.
      if (x == 0.0) return "n0";
      // The bit pattern separates numbers that std::to_string would print alike, such as 0.1 and
      // 0.1000000001, as it shows six decimals.
      return "n" + std::to_string(std::bit_cast<std::uint64_t>(x));
    }
    case ValueKind::Text:
      return "t" + core::to_lower_full(value.text_value());
    case ValueKind::Bool:
      return value.bool_value() ? "btrue" : "bfalse";
    case ValueKind::Error:
      return "x" + std::to_string(core::type_code(value.error_value()));
    case ValueKind::Empty:
      return "e";
    case ValueKind::Array: {
      const std::vector<Value>& data = value.array_value().values();
      return data.empty() ? std::string("a") : "a" + value_debug_text(data.front());
    }
  }
  return "e";
}

// The length in front of each key keeps cell borders clear. Cells "a", "tb" and cells "at", "b"
// would both join to "tattb"; with lengths they give "2:ta3:ttb" and "3:tat2:tb".
std::string row_distinct_key(const Array& data, std::size_t row) {
  std::string out;
  for (std::size_t c = 0; c < data.cols(); ++c) {
    const Value* v = data.get(row, c);
    // A position for which get() returns null is keyed as an empty cell.
    const std::string key = value_distinct_key(v != nullptr ? *v : Value());
    out += std::to_string(key.size());
    out.push_back(':');
    out += key;
  }
  return out;
}

namespace {

// ---- SORTN ----

// The key of one (sort_column, ascending) pair.
ArgResult<SortKey> read_sort_pair(ArgList args, std::size_t i, const Array& data) {
  SortKey key;
  const FunctionArg& column = args[i];
  // Only a plain value is a column number, counted from 1. An array or a reference supplies the
  // keys itself, so a reference to a cell holding 2 is not read as column 2.
  if (!column.value.is_array() && !column.from_reference) {
    core::CellResult<double> c = column.value.to_number();
    if (!c.ok()) return c.error();
    const double x = c.value();
    // Must come before the cast to std::size_t below, which is undefined for NaN, negative or huge
    // values.
    if (!std::isfinite(x) || x != std::trunc(x) || x < 1.0 || x > static_cast<double>(data.cols())) {
      return CellError::Value;
    }
    key.values.reserve(data.rows());
    for (std::size_t r = 0; r < data.rows(); ++r) {
      key.values.push_back(sort_column_value(data, static_cast<std::size_t>(x), r));
    }
  } else {
    ArrayArg values = value_as_array(column.value);
    // Keys and data rows are paired by index, so there must be exactly one key for each row.
    if (values->rows() != data.rows() || values->cols() != 1) return CellError::Value;
    key.values = values->values();
  }
  // The caller's loop runs only while i + 1 is in range, so this argument exists.
  core::CellResult<bool> ascending = args[i + 1].value.to_scalar().to_bool();
  if (!ascending.ok()) return ascending.error();
  key.ascending = ascending.value();
  return key;
}

// Takes rows from the front of order. With ties 1 it goes on while the next row ties with the last
// one taken: sorted keys 5, 5, 3, 3, 1 and n = 3 give four rows, but three with ties 0.
std::vector<std::size_t> select_leading(std::span<const SortKey> keys, const std::vector<std::size_t>& order,
                                        std::int64_t n, std::int64_t ties) {
  std::vector<std::size_t> taken;
  const auto wanted = static_cast<std::uint64_t>(n);
  for (std::size_t row : order) {
    // taken.back() needs a non-empty list. sortn_body has made sure that n is at least 1, so the
    // first row enters through the size test.
    if (taken.size() < wanted || (ties == 1 && rows_tie(keys, taken.back(), row))) {
      taken.push_back(row);
    } else {
      break;
    }
  }
  return taken;
}

// The first pass picks the first n different rows in sort order, comparing whole rows and not sort
// keys. The second gathers their rows: for A, B, A, C and n = 2, ties 2 gives A, B and ties 3
// gives A, B, A.
std::vector<std::size_t> select_distinct(const Array& data, const std::vector<std::size_t>& order,
                                         std::int64_t n, std::int64_t ties) {
  std::vector<std::string> row_keys(data.rows());
  std::unordered_set<std::string> chosen;
  const auto wanted = static_cast<std::uint64_t>(n);
  for (std::size_t row : order) {
    row_keys[row] = row_distinct_key(data, row);
    // Inserting a key already present does not grow the set, so duplicates use up none of the n
    // places.
    if (chosen.size() < wanted) chosen.insert(row_keys[row]);
  }
  std::vector<std::size_t> taken;
  std::unordered_set<std::string> seen;
  for (std::size_t row : order) {
    if (chosen.count(row_keys[row]) == 0) continue;
    if (ties == 2 && !seen.insert(row_keys[row]).second) continue;
    taken.push_back(row);
  }
  return taken;
}

FunctionResult sortn_body(ArgList args, EvalContext&) {
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return first.error();
  const ArrayArg data_arg = value_as_array(first.value()->value);
  const Array& data = *data_arg;
  if (data.values().size() > kMaxResultCells) return CellError::Num;
  ArgResult<std::int64_t> n = integer_arg_or(args, 1, 1);
  if (!n.ok()) return n.error();
  ArgResult<std::int64_t> ties = integer_arg_or(args, 2, 0);
  if (!ties.ok()) return ties.error();
  if (n.value() < 1) return CellError::Value;
  if (ties.value() < 0 || ties.value() > 3) return CellError::Value;
  // Sort arguments come in pairs after the first three: five arguments make one pair, four are an
  // error.
  if (args.size() > 3 && (args.size() - 3) % 2 == 1) return CellError::Value;

  const std::size_t key_count = args.size() > 3 ? (args.size() - 3) / 2 : data.cols();
  // Dividing avoids the overflow that key_count * rows could cause; the test on rows() prevents
  // division by zero.
  if (data.rows() > 0 && key_count > kMaxResultCells / data.rows()) return CellError::Num;
  std::vector<SortKey> keys;
  keys.reserve(key_count);
  // Without sort pairs every column serves as a key, in column order.
  if (args.size() <= 3) {
    for (std::size_t c = 1; c <= data.cols(); ++c) {
      SortKey key;
      key.values.reserve(data.rows());
      for (std::size_t r = 0; r < data.rows(); ++r) key.values.push_back(sort_column_value(data, c, r));
      keys.push_back(std::move(key));
    }
  } else {
    for (std::size_t i = 3; i + 1 < args.size(); i += 2) {
      ArgResult<SortKey> key = read_sort_pair(args, i, data);
      if (!key.ok()) return key.error();
      keys.push_back(std::move(key.value()));
    }
  }

  const std::vector<std::size_t> order = sorted_row_order(keys, data.rows());
  const std::vector<std::size_t> taken = ties.value() <= 1
                                             ? select_leading(keys, order, n.value(), ties.value())
                                             : select_distinct(data, order, n.value(), ties.value());
  std::vector<Value> out;
  out.reserve(taken.size() * data.cols());
  for (std::size_t row : taken) {
    for (std::size_t c = 0; c < data.cols(); ++c) out.push_back(*data.get(row, c));
  }
  return array_result(taken.size(), data.cols(), std::move(out));
}

// ---- FLATTEN and ARRAY_CONSTRAIN ----

FunctionResult flatten_body(ArgList args, EvalContext&) {
  std::vector<Value> out;
  for (const FunctionArg& arg : args) {
    const ArrayArg a = value_as_array(arg.value);
    // Checked before the cells are copied, so the output does not grow past the limit.
    if (out.size() + a->values().size() > kMaxResultCells) return CellError::Num;
    out.insert(out.end(), a->values().begin(), a->values().end());
  }
  const std::size_t rows = out.size();
  return array_result(rows, 1, std::move(out));
}

FunctionResult array_constrain_body(ArgList args, EvalContext&) {
  ArgResult<std::int64_t> rows = integer_arg(args, 1);
  if (!rows.ok()) return rows.error();
  ArgResult<std::int64_t> cols = integer_arg(args, 2);
  if (!cols.ok()) return cols.error();
  if (rows.value() < 1 || cols.value() < 1) return CellError::Value;
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return first.error();
  const ArrayArg a = value_as_array(first.value()->value);
  // Asking for more than there is gives what there is: 10 rows and 2 columns of a 3 by 4 array
  // give 3 by 2.
  const std::size_t r = std::min(static_cast<std::size_t>(rows.value()), a->rows());
  const std::size_t c = std::min(static_cast<std::size_t>(cols.value()), a->cols());
  // The divisor is raised to 1 for an array without columns, where c is 0.
  if (r > kMaxResultCells / std::max<std::size_t>(c, 1)) return CellError::Num;
  std::vector<Value> out;
  out.reserve(r * c);
  for (std::size_t i = 0; i < r; ++i) {
    for (std::size_t j = 0; j < c; ++j) out.push_back(*a->get(i, j));
  }
  return array_result(r, c, std::move(out));
}

// ---- AVERAGE.WEIGHTED and COUNTUNIQUE ----

FunctionResult average_weighted_body(ArgList args, EvalContext&) {
  if (args.size() % 2 == 1) return CellError::Value;
  double sum = 0.0;
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const ArrayArg values = value_as_array(args[i].value);
    const ArrayArg weights = value_as_array(args[i + 1].value);
    if (values->rows() != weights->rows() || values->cols() != weights->cols()) return CellError::Value;
    // The callback returns only a bool, so an error is left here and looked at once walk_pairs is
    // back.
    std::optional<CellError> failed;
    // Positions neither array holds weigh their fills once for each.
    const auto add = [&](const Value& v, const Value& w, std::uint64_t count) {
      if (v.is_error() || w.is_error()) {
        failed = v.is_error() ? v.error_value() : w.error_value();
        return false;
      }
      // A pair with a non-number on either side is left out of both sums, so its weight does not
      // dilute the average.
      if (!v.is_number() || !w.is_number()) return true;
      if (w.number_value() < 0.0) {
        failed = CellError::Num;
        return false;
      }
      // Values 10 and 20 with weights 1 and 3 give sum 70 and total 4, hence 17.5.
      sum = add_repeated(sum, v.number_value() * w.number_value(), count);
      total = add_repeated(total, w.number_value(), count);
      return true;
    };
    walk_pairs(*values, *weights, [&](const Value& v, const Value& w) { return add(v, w, 1); }, add);
    if (failed) return *failed;
  }
  // Negative weights were refused, so a zero total means that no positive weight was counted.
  if (total == 0.0) return CellError::Div0;
  return number_result(sum / total);
}

FunctionResult countunique_body(ArgList args, EvalContext&) {
  // 1, "a", "A", TRUE and an empty text count as 3: the two letters share a key and the empty text
  // is skipped.
  std::unordered_set<std::string> keys;
  for (const FunctionArg& arg : args) {
    const ArrayArg a = value_as_array(arg.value);
    for (const Value& v : a->values()) {
      switch (v.kind()) {
        case ValueKind::Empty:
          // Inside the switch, continue goes on to the next value, whereas break leads to the key
          // code below.
          continue;
        case ValueKind::Error:
          return v.error_value();
        case ValueKind::Array:
          return CellError::Value;
        case ValueKind::Text:
          if (v.text_value().empty()) continue;
          break;
        default:
          break;
      }
      std::string key = value_distinct_key(v);
      // At the limit only a new key is an error; a repeat of a known one still passes.
      if (keys.size() >= kMaxResultCells && keys.count(key) == 0) return CellError::Num;
      keys.insert(std::move(key));
    }
  }
  return Value::number(static_cast<double>(keys.size()));
}

// ---- MARGINOFERROR ----

FunctionResult marginoferror_body(ArgList args, EvalContext& context) {
  ArgResult<double> confidence = number_arg(args, 1);
  if (!confidence.ok()) return confidence.error();
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(confidence.value() > 0.0 && confidence.value() < 1.0)) return CellError::Num;
  ArgResult<const FunctionArg*> range = required_arg(args, 0);
  if (!range.ok()) return range.error();
  const ArrayArg sample = value_as_array(range.value()->value);
  // Counts numbers only. This n is also the sample size passed on below, and a sample deviation
  // needs at least two.
  std::size_t n = 0;
  for (const Value& v : sample->values()) {
    if (v.is_error()) return v.error_value();
    if (v.is_number()) ++n;
  }
  if (n < 2) return CellError::Div0;

  const FunctionSpec* stdev = lookup_function("STDEV.S");
  if (stdev == nullptr) return CellError::Name;
  // Keeps the from_reference mark, so STDEV.S sees the sample as it was given here.
  const FunctionArg sample_arg{sample.value(), range.value()->from_reference};
  const Value sd = stdev->invoke(std::span<const FunctionArg>(&sample_arg, 1), context);
  if (sd.is_error()) return sd.error_value();
  if (!sd.is_number()) return CellError::Value;

  const FunctionSpec* confidence_t = lookup_function("CONFIDENCE.T");
  if (confidence_t == nullptr) return CellError::Name;
  // CONFIDENCE.T takes the significance level, not the confidence: 0.95 is passed as 0.05, up to
  // rounding.
  const FunctionArg call[] = {FunctionArg::from_number(1.0 - confidence.value()), FunctionArg::from_value(sd),
                              FunctionArg::from_number(static_cast<double>(n))};
  return confidence_t->invoke(call, context);
}

constexpr NamedImpl kWebArrayImpls[] = {
    {"SORTN", adapt<sortn_body>},
    {"FLATTEN", adapt<flatten_body>},
    {"ARRAY_CONSTRAIN", adapt<array_constrain_body>},
    {"AVERAGE.WEIGHTED", adapt<average_weighted_body>},
    {"COUNTUNIQUE", adapt<countunique_body>},
    {"MARGINOFERROR", adapt<marginoferror_body>},
};

}  // namespace

// The span points at an array with static storage, so it stays valid for the whole run.
std::span<const NamedImpl> web_array_impls() { return kWebArrayImpls; }

}  // namespace tabloom::functions
