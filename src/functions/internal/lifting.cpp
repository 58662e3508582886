// Array lifting of scalar function parameters over arrays, with the result
// size limit and the work estimate of the lookup functions.
#include "functions/internal/lifting.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "functions/catalog.h"
#include "functions/registry.h"

namespace tabloom::functions {

using core::Value;

bool is_lookup_family(std::string_view name) {
  const CatalogRow* row = find_catalog_row(name);
  return row != nullptr && row->facts.lookup_family;
}

namespace {

std::size_t saturating_mul(std::size_t a, std::size_t b) {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return std::numeric_limits<std::size_t>::max();
  return a * b;
}

std::size_t lift_saturating_add(std::size_t a, std::size_t b) {
  return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max() : a + b;
}

// Charges the texts of an array result (or one element of it) against the
// calculation's budget; false when it is spent.
bool charge_texts(EvalContext& context, const Value& v) {
  if (v.is_text()) return context.charge_text(v.text_value().size());
  if (!v.is_array()) return true;
  const core::Array& a = v.array_value();
  std::size_t bytes = 0;
  a.for_each_held([&bytes](std::uint64_t, const Value& e) {
    if (e.is_text()) bytes += e.text_value().size();
  });
  if (a.fill().is_text()) bytes += a.fill().text_value().size();
  return bytes == 0 || context.charge_text(bytes);
}

// One call with the lifted arguments replaced by their values at (r, c),
// reduced to a scalar; `outside` takes each lazy array's fill instead. None
// when its text is beyond the calculation's budget.
std::optional<Value> lifted_call(const FunctionSpec& spec, std::vector<FunctionArg>& working, ArgList args,
                  std::span<const std::size_t> lifted, EvalContext& context, std::size_t r, std::size_t c,
                  bool outside) {
  for (std::size_t i : lifted) {
    const core::Array& a = args[i].value.array_value();
    Value element = outside && a.is_lazy() ? a.fill() : a.get_broadcast(r, c);
    if (element.is_array()) element = element.to_scalar();
    working[i].value = std::move(element);
  }
  Value v = spec.implementation(working, context);
  if (v.is_array()) v = v.to_scalar();
  if (!charge_texts(context, v)) return std::nullopt;
  return v;
}

// The sparse result of lifting over arrays one of which is sparse: one
// call at each position any of them holds, one for all the other cells.
Value lift_sparsely(const FunctionSpec& spec, ArgList args, EvalContext& context, std::span<const std::size_t> lifted,
                    std::size_t rows, std::size_t cols, std::vector<std::uint64_t> positions,
                    std::vector<FunctionArg>& working) {
  std::vector<Value> cells;
  cells.reserve(positions.size());
  for (const std::uint64_t at : positions) {
    std::optional<Value> v = lifted_call(spec, working, args, lifted, context, static_cast<std::size_t>(at / cols),
                                         static_cast<std::size_t>(at % cols), false);
    if (!v) return Value::error(core::CellError::Calc);
    cells.push_back(std::move(*v));
  }
  std::optional<Value> fill = lifted_call(spec, working, args, lifted, context, 0, 0, true);
  if (!fill) return Value::error(core::CellError::Calc);
  std::optional<core::Array> array =
      core::Array::create_sparse(rows, cols, std::move(positions), std::move(cells), std::move(*fill));
  if (!array) return Value::error(core::CellError::Calc);
  return Value::from_array(std::move(*array));
}

// The lazy result of lifting over lazy arrays, or none when the call must
// visit every cell: a volatile function, a lambda in play, or a lifted array
// that is neither a single value nor a lazy array of the result's shape.
std::optional<Value> lift_lazily(const FunctionSpec& spec, ArgList args, EvalContext& context,
                                 std::span<const std::size_t> lifted, std::size_t rows, std::size_t cols) {
  if (spec.is_volatile || context.has_lambda()) return std::nullopt;
  std::vector<const core::Array*> shaped;
  for (std::size_t i : lifted) {
    const core::Array& a = args[i].value.array_value();
    if (a.rows() == 1 && a.cols() == 1) continue;
    if (a.rows() != rows || a.cols() != cols || !a.is_lazy()) return std::nullopt;
    shaped.push_back(&a);
  }
  if (shaped.empty()) return std::nullopt;
  const SharedBlock block = shared_block(shaped);
  std::vector<FunctionArg> working(args.begin(), args.end());
  if (block.sparse) return lift_sparsely(spec, args, context, lifted, rows, cols, block.positions, working);
  std::vector<Value> cells;
  cells.reserve(block.rows * block.cols);
  for (std::size_t r = 0; r < block.rows; ++r) {
    for (std::size_t c = 0; c < block.cols; ++c) {
      std::optional<Value> v = lifted_call(spec, working, args, lifted, context, r, c, false);
      if (!v) return Value::error(core::CellError::Calc);
      cells.push_back(std::move(*v));
    }
  }
  std::optional<Value> fill = lifted_call(spec, working, args, lifted, context, 0, 0, true);
  if (!fill) return Value::error(core::CellError::Calc);
  std::optional<core::Array> array = core::Array::create_lazy(rows, cols, block.rows, block.cols, std::move(cells), std::move(*fill));
  if (!array) return Value::error(core::CellError::Calc);
  return Value::from_array(std::move(*array));
}

// The values one search of a lookup array may visit: the held cells of an
// array held by its cells, the stored line of a lazy one and its fill once,
// the elements of a line otherwise.
std::size_t lookup_search_steps(const core::Array& a) {
  if (a.is_sparse()) return static_cast<std::size_t>(a.held_count()) + 1;
  if (a.is_lazy()) return std::max(a.stored_rows(), a.stored_cols()) + 1;
  return std::max(a.rows(), a.cols());
}

// Whether the searches of a line are served by the indexes the array
// keeps (see Array::number_positions and the line indexes of the lookups)
// rather than walks: a row or column holding its stored cells as whole
// rows, with no number or text as its fill. A table's index lists the
// positions of a value across all its cells, so a table counts as walked.
bool searched_through_index(const core::Array& a) {
  if (a.is_sparse() || (a.rows() != 1 && a.cols() != 1)) return false;
  return !a.is_lazy() || (a.stored_cols() == a.cols() && !a.fill().is_number() && !a.fill().is_text());
}

bool has_wildcard_characters(std::string_view text) {
  return text.find_first_of("*?~") != std::string_view::npos;
}

// Whether an XLOOKUP or XMATCH may look for the nearest value, which walks
// the line for a text: a match mode given as anything but 0 or 2, unless
// the search mode given halves the line.
bool may_search_nearest(const FunctionSpec& spec, ArgList args) {
  const bool xmatch = spec.name == "XMATCH";
  if (!xmatch && spec.name != "XLOOKUP") return false;
  const std::size_t mode = xmatch ? 2 : 4;
  const auto number_at = [&](std::size_t i) -> std::optional<double> {
    if (i >= args.size() || args[i].value.is_empty()) return std::nullopt;
    if (args[i].value.is_array() || !args[i].value.is_number()) return 99.0;
    return args[i].value.number_value();
  };
  const std::optional<double> match = number_at(mode);
  if (!match || *match == 0.0 || *match == 2.0) return false;
  const std::optional<double> search = number_at(mode + 1);
  return !(search && (*search == 2.0 || *search == -2.0));
}

// Whether every lookup value is one whose search an index can serve: a
// number (an empty cell looks up 0), a text without wildcard characters
// unless a nearest value may be sought, or an error, which is no search.
bool looks_up_through_index(const FunctionSpec& spec, ArgList args) {
  if (args.empty()) return false;
  const bool texts = !may_search_nearest(spec, args);
  const auto served = [&](const Value& v) {
    if (v.is_text()) return texts && !has_wildcard_characters(v.text_value());
    return v.is_number() || v.is_empty() || v.is_error();
  };
  const Value& lookup = args[0].value;
  if (!lookup.is_array()) return served(lookup);
  const core::Array& a = lookup.array_value();
  bool all = served(a.fill());
  a.for_each_held([&](std::uint64_t, const Value& v) { all = all && served(v); });
  return all;
}

// The estimated work of a lifted lookup call: its calls (one per held cell
// and one for the rest when it is lifted over lazy arrays) times the values
// each search visits, a search through an index counted by its halving
// steps after building the index once.
std::size_t lookup_lift_work(const FunctionSpec& spec, ArgList args, EvalContext& context,
                             std::span<const std::size_t> lifted, std::size_t rows, std::size_t cols) {
  std::size_t calls = saturating_mul(rows, cols);
  if (!spec.is_volatile && !context.has_lambda()) {
    std::size_t held = 0;
    bool lazy = false;
    bool shaped = true;
    for (std::size_t i : lifted) {
      const core::Array& a = args[i].value.array_value();
      if (a.rows() == 1 && a.cols() == 1) continue;
      shaped = shaped && a.is_lazy() && a.rows() == rows && a.cols() == cols;
      lazy = true;
      held += static_cast<std::size_t>(a.held_count());
    }
    if (shaped && lazy) calls = std::min(calls, held + 1);
  }
  const bool indexed = looks_up_through_index(spec, args);
  std::size_t work = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (spec.lifts_argument(i) || !args[i].value.is_array()) continue;
    const core::Array& a = args[i].value.array_value();
    const std::size_t steps = lookup_search_steps(a);
    std::size_t per_call = steps;
    std::size_t once = 0;
    if (indexed && searched_through_index(a)) {
      per_call = static_cast<std::size_t>(std::bit_width(steps)) + 1;
      once = saturating_mul(steps, 4);
    }
    work = std::max(work, lift_saturating_add(once, saturating_mul(calls, per_call)));
  }
  return work;
}

}  // namespace

Value lift_over_arrays(const FunctionSpec& spec, ArgList args, EvalContext& context) {
  std::vector<std::size_t> lifted;
  std::size_t rows = 0;
  std::size_t cols = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!spec.lifts_argument(i) || !args[i].value.is_array()) continue;
    const core::Array& a = args[i].value.array_value();
    rows = std::max(rows, a.rows());
    cols = std::max(cols, a.cols());
    lifted.push_back(i);
  }
  if (lifted.empty()) {
    Value v = spec.implementation(args, context);
    if (v.is_array() && !charge_texts(context, v)) return Value::error(core::CellError::Calc);
    return v;
  }

  const std::size_t cells = saturating_mul(rows, cols);
  // Arrays held by their stored cells are lifted over those alone, at any size.
  const bool sparse = std::any_of(lifted.begin(), lifted.end(),
                                  [&](std::size_t i) { return args[i].value.array_value().is_sparse(); });
  if (cells > kMaxResultCells && !sparse) return Value::error(core::CellError::Num);
  if (is_lookup_family(spec.name) && lookup_lift_work(spec, args, context, lifted, rows, cols) > kMaxLookupLiftWork) {
    return Value::error(core::CellError::Num);
  }

  if (std::optional<Value> lazy = lift_lazily(spec, args, context, lifted, rows, cols)) return std::move(*lazy);
  if (cells > kMaxResultCells) return Value::error(core::CellError::Num);

  std::vector<FunctionArg> working(args.begin(), args.end());
  std::vector<Value> results;
  results.reserve(cells);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      std::optional<Value> v = lifted_call(spec, working, args, lifted, context, r, c, false);
      if (!v) return Value::error(core::CellError::Calc);
      results.push_back(std::move(*v));
    }
  }
  if (rows == 1 && cols == 1) return std::move(results.front());
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(results));
  if (!array) return Value::error(core::CellError::Calc);
  return Value::from_array(std::move(*array));
}

}  // namespace tabloom::functions
