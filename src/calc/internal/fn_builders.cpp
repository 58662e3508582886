// The array builders MAP, REDUCE, SCAN, BYROW, BYCOL and MAKEARRAY. Over an
// array that holds only some of its cells (a whole column read as a value),
// a lambda whose calls repeat alike is called for the held cells, and once
// for all the cells that read as the array's fill.
#include "calc/internal/fn_lambda.h"
#include "calc/internal/util.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "calc/internal/lambda_purity.h"

namespace tabloom::calc {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

using internal::saturating_mul;

EvalResult builder_error(CellError e) { return EvalResult::error(e); }

// REDUCE over a run of fill cells longer than the calls left gives up with
// #CALC! when its accumulator has not settled after this many calls.
constexpr std::size_t kSettleCalls = 4096;

// An argument's value seen as an array: a non-array value is 1 x 1. A lazy
// array is read cell by cell where it is walked, never built whole.
class Grid {
 public:
  explicit Grid(Value v) : value_(std::move(v)) {}
  std::size_t rows() const { return array() ? array()->rows() : 1; }
  std::size_t cols() const { return array() ? array()->cols() : 1; }
  std::uint64_t size() const { return array() ? array()->cell_count() : 1; }
  bool is_lazy() const { return array() != nullptr && array()->is_lazy(); }
  const core::Array* array() const { return value_.as_array(); }
  Value at(std::uint64_t index) const { return array() ? array()->at(index) : value_; }
  Value broadcast(std::size_t r, std::size_t c) const { return array() ? array()->get_broadcast(r, c) : value_; }
  // Row r as a 1 x cols array, column c as a rows x 1 array.
  Value line(std::size_t i, bool row) const {
    const core::Array* a = array();
    if (a == nullptr) return Value::from_array(core::Array::from_value(value_));
    return Value::from_array(row ? a->slice(i, 0, 1, a->cols()) : a->slice(0, i, a->rows(), 1));
  }

 private:
  Value value_;
};

// True when n more array cells stay within the evaluation's budget; the
// result itself is charged when the call returns it.
bool within_cell_budget(const Evaluator& evaluator, std::uint64_t n) {
  return n <= evaluator.cell_budget && evaluator.cells_charged() <= evaluator.cell_budget - n;
}

// One element of a builder's result: the call's value reduced to its first
// element; none when its text is beyond the evaluation's budget, which ends
// the builder in #CALC!.
std::optional<Value> call_for_element(Evaluator& evaluator, const LambdaRef& lambda, std::vector<Binding> params) {
  Value v = evaluator.to_value(invoke_lambda(evaluator, lambda, std::move(params))).to_scalar();
  if (!evaluator.charge_texts_of(v)) return std::nullopt;
  return v;
}

EvalResult finish_array(std::size_t rows, std::size_t cols, std::vector<Value> values) {
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(values));
  if (!array) return builder_error(CellError::Calc);
  return Value::from_array(std::move(*array));
}

// A result holding `values` at the ascending positions `held` and `fill`
// everywhere else.
EvalResult finish_held(std::size_t rows, std::size_t cols, std::vector<std::uint64_t> held, std::vector<Value> values,
                       Value fill) {
  std::optional<core::Array> array =
      core::Array::create_sparse(rows, cols, std::move(held), std::move(values), std::move(fill));
  if (!array) return builder_error(CellError::Calc);
  return Value::from_array(std::move(*array));
}

// The first position of 0 .. count - 1 missing from the ascending list.
std::uint64_t first_missing(const std::vector<std::uint64_t>& held) {
  std::uint64_t k = 0;
  while (k < held.size() && held[k] == k) ++k;
  return k;
}

// ---- MAP ----

// The positions the bound arrays hold, when MAP may call its lambda once
// for every position they do not: each bound array has the result's shape
// and is lazy, or is a single cell, and some array is lazy. None otherwise.
std::optional<std::vector<std::uint64_t>> map_held_positions(const std::vector<Grid>& grids, std::size_t bound,
                                                             std::size_t rows, std::size_t cols) {
  if (std::none_of(grids.begin(), grids.end(), [](const Grid& g) { return g.is_lazy(); })) return std::nullopt;
  std::vector<const core::Array*> lazy;
  for (std::size_t i = 0; i < bound; ++i) {
    const Grid& g = grids[i];
    if (g.size() == 1) continue;
    if (g.rows() != rows || g.cols() != cols || !g.is_lazy()) return std::nullopt;
    lazy.push_back(g.array());
  }
  return core::held_positions(lazy);
}

EvalResult map_over_held(Evaluator& evaluator, const LambdaRef& fn, const std::vector<Grid>& grids, std::size_t bound,
                         std::size_t rows, std::size_t cols, std::vector<std::uint64_t> held) {
  if (!within_cell_budget(evaluator, held.size())) return builder_error(CellError::Calc);
  const std::vector<std::string>& names = fn->params;
  // at: a held position; none: the cells no bound array holds.
  auto call_at = [&](std::optional<std::uint64_t> at) {
    std::vector<Binding> params;
    params.reserve(bound);
    for (std::size_t i = 0; i < bound; ++i) {
      const Grid& g = grids[i];
      params.push_back(Binding{names[i], g.size() == 1 ? g.at(0) : at ? g.at(*at) : g.array()->fill()});
    }
    return call_for_element(evaluator, fn, std::move(params));
  };
  const std::uint64_t blank = first_missing(held);
  const bool has_blank = blank < std::uint64_t{rows} * cols;
  std::optional<Value> fill;
  std::vector<Value> values;
  values.reserve(held.size());
  // The fill's call comes where the row-major walk meets the first blank.
  for (const std::uint64_t at : held) {
    if (has_blank && !fill && at > blank && !(fill = call_at(std::nullopt))) return builder_error(CellError::Calc);
    std::optional<Value> element = call_at(at);
    if (!element) return builder_error(CellError::Calc);
    values.push_back(std::move(*element));
  }
  if (has_blank && !fill && !(fill = call_at(std::nullopt))) return builder_error(CellError::Calc);
  return finish_held(rows, cols, std::move(held), std::move(values), fill.value_or(Value()));
}

EvalResult evaluate_map(Evaluator& evaluator, std::span<const Expr> args) {
  if (args.size() < 2) return builder_error(CellError::Value);
  const std::size_t count = args.size() - 1;
  std::optional<LambdaRef> fn = resolve_lambda_arg(evaluator, &args.back(), count);
  if (!fn) return builder_error(CellError::Value);
  std::vector<Grid> grids;
  grids.reserve(count);
  std::size_t rows = 0;
  std::size_t cols = 0;
  for (const Expr& arg : args.first(count)) {
    grids.emplace_back(evaluator.evaluate_value(arg));
    rows = std::max(rows, grids.back().rows());
    cols = std::max(cols, grids.back().cols());
  }
  const std::vector<std::string>& names = (*fn)->params;
  const std::size_t bound = std::min(names.size(), count);
  if (std::optional<std::vector<std::uint64_t>> held = map_held_positions(grids, bound, rows, cols)) {
    if (calls_repeat_alike(evaluator, **fn)) return map_over_held(evaluator, *fn, grids, bound, rows, cols, *held);
  }
  const std::uint64_t cells = saturating_mul(rows, cols);
  if (cells > kMaxBuilderCells) return builder_error(CellError::Num);
  if (!within_cell_budget(evaluator, cells)) return builder_error(CellError::Calc);
  std::vector<Value> out;
  out.reserve(cells);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      std::vector<Binding> params;
      params.reserve(bound);
      for (std::size_t i = 0; i < bound; ++i) params.push_back(Binding{names[i], grids[i].broadcast(r, c)});
      std::optional<Value> element = call_for_element(evaluator, *fn, std::move(params));
      if (!element) return builder_error(CellError::Calc);
      out.push_back(std::move(*element));
    }
  }
  return finish_array(rows, cols, std::move(out));
}

// ---- BYROW, BYCOL ----

// The lines of a BYROW or BYCOL argument: row i as a 1 x cols array, column
// i as a rows x 1 array. The columns of a sparse array are gathered once,
// as a slice for each would walk all its cells.
class Lines {
 public:
  Lines(const Grid& grid, bool by_row) : grid_(grid), by_row_(by_row) {
    const core::Array* a = grid.array();
    if (by_row || a == nullptr || !a->is_sparse()) return;
    columns_.resize(a->cols());
    a->for_each_held([&](std::uint64_t at, const Value& v) {
      Column& column = columns_[static_cast<std::size_t>(at % a->cols())];
      column.rows.push_back(at / a->cols());
      column.values.push_back(v);
    });
  }

  Value line(std::size_t i) const {
    if (columns_.empty()) return grid_.line(i, by_row_);
    const core::Array& a = *grid_.array();
    const Column& column = columns_[i];
    std::optional<core::Array> array = core::Array::create_sparse(a.rows(), 1, column.rows, column.values, a.fill());
    return array ? Value::from_array(std::move(*array)) : Value::error(CellError::Calc);
  }

 private:
  struct Column {
    std::vector<std::uint64_t> rows;
    std::vector<Value> values;
  };
  const Grid& grid_;
  bool by_row_;
  std::vector<Column> columns_;
};

// The rows (or columns) of a lazy array that hold a cell, ascending.
std::vector<std::uint64_t> held_lines(const core::Array& a, bool by_row) {
  std::vector<std::uint64_t> lines;
  a.for_each_held([&](std::uint64_t at, const Value&) { lines.push_back(by_row ? at / a.cols() : at % a.cols()); });
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// Every line without a held cell is the same array of fill values: one
// call answers them all.
EvalResult by_line_over_held(Evaluator& evaluator, const LambdaRef& fn, const Grid& grid, std::size_t lines,
                             bool by_row) {
  std::vector<std::uint64_t> held = held_lines(*grid.array(), by_row);
  const Lines lines_of(grid, by_row);
  auto call_for_line = [&](std::uint64_t i) {
    std::vector<Binding> params;
    params.push_back(Binding{fn->params.front(), lines_of.line(static_cast<std::size_t>(i))});
    return call_for_element(evaluator, fn, std::move(params));
  };
  const std::uint64_t blank = first_missing(held);
  const bool has_blank = blank < lines;
  std::optional<Value> fill;
  std::vector<Value> values;
  values.reserve(held.size());
  for (const std::uint64_t i : held) {
    if (has_blank && !fill && i > blank && !(fill = call_for_line(blank))) return builder_error(CellError::Calc);
    std::optional<Value> element = call_for_line(i);
    if (!element) return builder_error(CellError::Calc);
    values.push_back(std::move(*element));
  }
  if (has_blank && !fill && !(fill = call_for_line(blank))) return builder_error(CellError::Calc);
  return finish_held(by_row ? lines : 1, by_row ? 1 : lines, std::move(held), std::move(values),
                     fill.value_or(Value()));
}

EvalResult evaluate_by_line(Evaluator& evaluator, std::span<const Expr> args, bool by_row) {
  if (args.size() != 2) return builder_error(CellError::Value);
  const Grid grid(evaluator.evaluate_value(args[0]));
  std::optional<LambdaRef> fn = resolve_lambda_arg(evaluator, &args[1], 1);
  if (!fn || (*fn)->params.empty()) return builder_error(CellError::Value);
  const std::size_t lines = by_row ? grid.rows() : grid.cols();
  if (!within_cell_budget(evaluator, lines)) return builder_error(CellError::Calc);
  if (grid.is_lazy() && calls_repeat_alike(evaluator, **fn)) return by_line_over_held(evaluator, *fn, grid, lines, by_row);
  const Lines lines_of(grid, by_row);
  std::vector<Value> out;
  out.reserve(lines);
  for (std::size_t i = 0; i < lines; ++i) {
    std::vector<Binding> params;
    params.push_back(Binding{(*fn)->params.front(), lines_of.line(i)});
    std::optional<Value> element = call_for_element(evaluator, *fn, std::move(params));
    if (!element) return builder_error(CellError::Calc);
    out.push_back(std::move(*element));
  }
  return Value::from_array(by_row ? core::Array::from_column(std::move(out)) : core::Array::from_row(std::move(out)));
}

// ---- SCAN, REDUCE ----

// Cells of a SCAN result that repeat one value: the rest of a run of fill
// cells once the accumulator settled, or every cell after the calls ran out.
struct ScanStretch {
  std::uint64_t start;
  std::uint64_t count;
  Value value;
};

// A fold walked by the runs of a lazy array: a run of fill cells calls the
// lambda until the accumulator stops changing, and the rest of the run
// repeats it.
class HeldFold {
 public:
  HeldFold(Evaluator& evaluator, const LambdaRef& fn, Value acc, bool scan)
      : evaluator_(evaluator), fn_(fn), acc_(std::move(acc)), scan_(scan) {}

  // False when the walk ended early: the calls ran out, or a text went
  // beyond the budget (failed() tells).
  bool stored(const Value* first, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
      if (!step(first[i])) return false;
    }
    return true;
  }
  bool repeated(const Value& fill, std::uint64_t count) {
    for (std::uint64_t done = 0; done < count; ++done) {
      // REDUCE gives up on a run the calls left cannot walk; SCAN keeps the
      // cells it can give.
      if (!scan_ && done >= kSettleCalls && count - done > evaluator_.lambda_calls_left) return run_out();
      Value before = acc_;
      if (!step(fill)) return false;
      if (acc_ == before) {
        if (scan_ && done + 1 < count) stretches_.push_back(ScanStretch{at_, count - done - 1, values_.back()});
        at_ += count - done - 1;
        return true;
      }
    }
    return true;
  }
  // The cells not met are #CALC!, as the calls ran out before them.
  void finish(std::uint64_t cells) {
    if (scan_ && at_ < cells) stretches_.push_back(ScanStretch{at_, cells - at_, Value::error(CellError::Calc)});
  }

  bool failed() const { return failed_; }
  const Value& acc() const { return acc_; }
  // The cells each call gave, at ascending positions, and the stretches.
  std::vector<std::uint64_t>& positions() { return positions_; }
  std::vector<Value>& values() { return values_; }
  std::vector<ScanStretch>& stretches() { return stretches_; }

 private:
  // One call for the next cell.
  bool step(const Value& element) {
    if (evaluator_.lambda_calls_left == 0) return run_out();
    std::vector<Binding> params;
    params.reserve(2);
    params.push_back(Binding{fn_->params[0], acc_});
    params.push_back(Binding{fn_->params[1], element});
    acc_ = evaluator_.to_value(invoke_lambda(evaluator_, fn_, std::move(params)));
    if (scan_) {
      Value shown = acc_.to_scalar();
      if (!evaluator_.charge_texts_of(shown)) {
        failed_ = true;
        return false;
      }
      positions_.push_back(at_);
      values_.push_back(std::move(shown));
    }
    ++at_;
    return true;
  }
  // Every further call would give #CALC! without running: the accumulator
  // and every later cell are #CALC!.
  bool run_out() {
    acc_ = Value::error(CellError::Calc);
    return false;
  }

  Evaluator& evaluator_;
  const LambdaRef& fn_;
  Value acc_;
  bool scan_;
  bool failed_ = false;
  std::uint64_t at_ = 0;
  std::vector<std::uint64_t> positions_;
  std::vector<Value> values_;
  std::vector<ScanStretch> stretches_;
};

// SCAN's result: the longest stretch's value is the fill, and the cells of
// the other stretches are held with those the calls gave.
EvalResult scan_result(Evaluator& evaluator, std::size_t rows, std::size_t cols, HeldFold& fold) {
  std::vector<ScanStretch>& stretches = fold.stretches();
  const auto longest = std::max_element(stretches.begin(), stretches.end(),
                                        [](const ScanStretch& a, const ScanStretch& b) { return a.count < b.count; });
  const Value fill = longest == stretches.end() ? Value() : longest->value;
  std::uint64_t spread = 0;
  for (const ScanStretch& s : stretches) {
    if (!(s.value == fill)) spread += s.count;
  }
  std::vector<std::uint64_t>& called = fold.positions();
  std::vector<Value>& given = fold.values();
  if (!within_cell_budget(evaluator, called.size() + spread)) return builder_error(CellError::Calc);
  if (spread == 0) return finish_held(rows, cols, std::move(called), std::move(given), fill);
  // The stretches of other values merged in position order.
  std::vector<std::uint64_t> held;
  std::vector<Value> values;
  held.reserve(static_cast<std::size_t>(called.size() + spread));
  values.reserve(static_cast<std::size_t>(called.size() + spread));
  std::size_t k = 0;
  for (const ScanStretch& s : stretches) {
    for (; k < called.size() && called[k] < s.start; ++k) {
      held.push_back(called[k]);
      values.push_back(std::move(given[k]));
    }
    if (s.value == fill) continue;
    for (std::uint64_t i = 0; i < s.count; ++i) {
      held.push_back(s.start + i);
      values.push_back(s.value);
    }
  }
  for (; k < called.size(); ++k) {
    held.push_back(called[k]);
    values.push_back(std::move(given[k]));
  }
  return finish_held(rows, cols, std::move(held), std::move(values), fill);
}

EvalResult fold_over_held(Evaluator& evaluator, const LambdaRef& fn, Value acc, const Grid& grid, bool scan) {
  HeldFold fold(evaluator, fn, std::move(acc), scan);
  grid.array()->for_each_run([&](const Value* first, std::uint64_t count) { return fold.stored(first, count); },
                             [&](const Value& fill, std::uint64_t count) { return fold.repeated(fill, count); });
  if (fold.failed()) return builder_error(CellError::Calc);
  if (!scan) return fold.acc();
  fold.finish(grid.size());
  return scan_result(evaluator, grid.rows(), grid.cols(), fold);
}

EvalResult evaluate_fold(Evaluator& evaluator, std::span<const Expr> args, bool scan) {
  if (args.size() != 3) return builder_error(CellError::Value);
  Value acc = args[0].is(Expr::Kind::Missing) ? Value() : evaluator.evaluate_value(args[0]);
  const Grid grid(evaluator.evaluate_value(args[1]));
  std::optional<LambdaRef> fn = resolve_lambda_arg(evaluator, &args[2], 2);
  if (!fn || (*fn)->params.size() != 2) return builder_error(CellError::Value);
  const std::uint64_t n = grid.size();
  if (scan && !within_cell_budget(evaluator, n)) return builder_error(CellError::Calc);
  if (grid.is_lazy() && calls_repeat_alike(evaluator, **fn)) return fold_over_held(evaluator, *fn, std::move(acc), grid, scan);
  // Each cell takes a call: a fold over more cells than calls are left ends
  // in #CALC! however it starts.
  if (!scan && n > evaluator.lambda_calls_left) return builder_error(CellError::Calc);
  const std::vector<std::string>& names = (*fn)->params;
  std::vector<Value> out;
  if (scan) out.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n; ++i) {
    if (evaluator.lambda_calls_left == 0) {
      // Every further call would give #CALC! without running: a whole
      // sheet folded costs no more than the budget.
      acc = Value::error(CellError::Calc);
      if (!scan) break;
      out.resize(static_cast<std::size_t>(n), acc);
      break;
    }
    std::vector<Binding> params;
    params.reserve(2);
    params.push_back(Binding{names[0], acc});
    params.push_back(Binding{names[1], grid.at(i)});
    acc = evaluator.to_value(invoke_lambda(evaluator, *fn, std::move(params)));
    if (scan) {
      out.push_back(acc.to_scalar());
      if (!evaluator.charge_texts_of(out.back())) return builder_error(CellError::Calc);
    }
  }
  if (!scan) return acc;
  return finish_array(grid.rows(), grid.cols(), std::move(out));
}

// ---- MAKEARRAY ----

EvalResult evaluate_makearray(Evaluator& evaluator, std::span<const Expr> args) {
  if (args.size() != 3) return builder_error(CellError::Value);
  const core::CellResult<double> rows_arg = evaluator.optional_number_arg(args, 0, 0.0);
  if (!rows_arg.ok()) return builder_error(rows_arg.error());
  const core::CellResult<double> cols_arg = evaluator.optional_number_arg(args, 1, 0.0);
  if (!cols_arg.ok()) return builder_error(cols_arg.error());
  const double rows_d = std::trunc(rows_arg.value());
  const double cols_d = std::trunc(cols_arg.value());
  // Written so that NaN fails every check.
  const auto limit = static_cast<double>(kMaxBuilderCells);
  if (!(rows_d >= 1.0 && cols_d >= 1.0 && rows_d <= limit && cols_d <= limit && rows_d * cols_d <= limit)) {
    return builder_error(CellError::Value);
  }
  const auto rows = static_cast<std::size_t>(rows_d);
  const auto cols = static_cast<std::size_t>(cols_d);
  std::optional<LambdaRef> fn = resolve_lambda_arg(evaluator, &args[2], 2);
  if (!fn || (*fn)->params.size() != 2) return builder_error(CellError::Value);
  if (!within_cell_budget(evaluator, rows * cols)) return builder_error(CellError::Calc);
  const std::vector<std::string>& names = (*fn)->params;
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t r = 1; r <= rows; ++r) {
    for (std::size_t c = 1; c <= cols; ++c) {
      std::vector<Binding> params;
      params.reserve(2);
      params.push_back(Binding{names[0], Value::number(static_cast<double>(r))});
      params.push_back(Binding{names[1], Value::number(static_cast<double>(c))});
      std::optional<Value> element = call_for_element(evaluator, *fn, std::move(params));
      if (!element) return builder_error(CellError::Calc);
      out.push_back(std::move(*element));
    }
  }
  return finish_array(rows, cols, std::move(out));
}

}  // namespace

EvalResult evaluate_array_builder(Evaluator& evaluator, std::string_view name, std::size_t name_length,
                                  std::span<const Expr> args) {
  switch (name_length) {
    case 3:
      if (name == "MAP") return evaluate_map(evaluator, args);
      break;
    case 4:
      if (name == "SCAN") return evaluate_fold(evaluator, args, true);
      break;
    case 5:
      if (name == "BYROW") return evaluate_by_line(evaluator, args, true);
      if (name == "BYCOL") return evaluate_by_line(evaluator, args, false);
      break;
    case 6:
      if (name == "REDUCE") return evaluate_fold(evaluator, args, false);
      break;
    case 9:
      if (name == "MAKEARRAY") return evaluate_makearray(evaluator, args);
      break;
    default:
      break;
  }
  return builder_error(CellError::Name);
}

}  // namespace tabloom::calc
