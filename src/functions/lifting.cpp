// Array lifting of scalar function parameters over arrays, with the result
// size limit and the work estimate of the lookup functions.
#include "functions/lifting.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "functions/registry.h"

namespace tabloom::functions {

using core::Value;

// The comparison is exact and case-sensitive, so a name in any other case skips the work estimate
// in lift_over_arrays.
bool is_lookup_family(std::string_view name) {
  return name == "VLOOKUP" || name == "HLOOKUP" || name == "LOOKUP" || name == "MATCH" || name == "XLOOKUP" ||
         name == "XMATCH";
}

namespace {

// Testing b against max / a before multiplying keeps an oversized product from wrapping round to a
// small one that would pass a limit; a = 0 is tested first because it can't be a divisor.
std::size_t saturating_mul(std::size_t a, std::size_t b) {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return std::numeric_limits<std::size_t>::max();
  return a * b;
}

}  // namespace

Value lift_over_arrays(const FunctionSpec& spec, ArgList args, EvalContext& context) {
  std::vector<std::size_t> lifted;
  std::size_t rows = 0;
  std::size_t cols = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!spec.lifts_argument(i) || !args[i].value.is_array()) continue;
    const core::Array& a = args[i].value.array_value();
    // Each dimension takes its own maximum, so a 3x1 and a 1x4 argument give a 3x4 result.
    rows = std::max(rows, a.rows());
    cols = std::max(cols, a.cols());
    lifted.push_back(i);
  }
  if (lifted.empty()) return spec.implementation(args, context);

  const std::size_t cells = saturating_mul(rows, cols);
  if (cells > kMaxResultCells) return Value::error(core::CellError::Num);
  // The work is result cells times the longest side of the arrays passed whole: 1000 cells against
  // a 5000x2 table count as 5,000,000.
  if (is_lookup_family(spec.name)) {
    std::size_t longest = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (spec.lifts_argument(i) || !args[i].value.is_array()) continue;
      const core::Array& a = args[i].value.array_value();
      longest = std::max({longest, a.rows(), a.cols()});
    }
    if (saturating_mul(cells, longest) > kMaxLookupLiftWork) return Value::error(core::CellError::Num);
  }

  // Only the lifted slots change from cell to cell. Elements are read from args, since a lifted
  // slot here holds a scalar after the first cell.
  std::vector<FunctionArg> working(args.begin(), args.end());
  std::vector<Value> results;
  results.reserve(cells);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      for (std::size_t i : lifted) {
        Value element = args[i].value.array_value().get_broadcast(r, c);
        if (element.is_array()) element = element.to_scalar();
        working[i].value = std::move(element);
      }
      Value v = spec.implementation(working, context);
      // Each call must add exactly one value, row by row, to match rows x cols.
      if (v.is_array()) v = v.to_scalar();
      results.push_back(std::move(v));
    }
  }
  if (rows == 1 && cols == 1) return std::move(results.front());
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(results));
  if (!array) return Value::error(core::CellError::Calc);
  return Value::from_array(std::move(*array));
}

}  // namespace tabloom::functions
