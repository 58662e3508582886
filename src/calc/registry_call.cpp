// The general call path through the function registry: argument-count
// check, cached conditional aggregates, the SUM/COUNT/AVERAGE accumulation,
// argument evaluation into FunctionArg records (hints, lambdas, SUMIF
// stretching, COUNTBLANK of huge ranges, large sparse areas read as
// collections, alone or paired), the criteria functions once per
// element of an array of references, TAKE/DROP of references, and
// calls of unregistered names that resolve to lambdas.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/dispatch.h"
#include "calc/internal/agg_cache_call.h"
#include "calc/internal/collection_reads.h"
#include "calc/internal/database_reads.h"
#include "calc/internal/eval_context.h"
#include "calc/internal/fn_reference.h"
#include "calc/internal/util.h"
#include "functions/criteria.h"
#include "functions/registry.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::CellError;
using core::RangeRef;
using core::Value;
using formula::Expr;
using functions::FunctionArg;
using functions::FunctionSpec;

namespace {

using internal::saturating_add;

constexpr std::uint64_t kMaxBlankCountCells = 16'000'000;

Value invoke_plain(const FunctionSpec& spec, std::vector<FunctionArg> args, Evaluator& evaluator) {
  FunctionContext context(evaluator);
  return context.invoke(spec, args);
}

// ---- unregistered names ----

[[gnu::noinline]] EvalResult call_unregistered(Evaluator& evaluator, std::string_view name,
                                               std::span<const Expr> args) {
  EvalResult resolved = evaluator.evaluate_name(name);
  if (resolved.is_lambda()) {
    const LambdaRef lambda = resolved.lambda();
    core::CellResult<std::vector<Binding>> params = bind_lambda_args(evaluator, *lambda, args);
    if (!params.ok()) return EvalResult::error(params.error());
    return invoke_lambda(evaluator, lambda, std::move(params.value()));
  }
  if (std::optional<CellError> e = resolved.value_error()) return EvalResult::error(*e);
  return EvalResult::error(CellError::Name);
}

// ---- A. cached conditional aggregates ----

struct CachedAggregate {
  std::string_view name;
  std::size_t count;
  std::size_t criteria_range;
  std::size_t criterion;
  std::optional<std::size_t> value_range;
  AggregateKind kind;
};

constexpr CachedAggregate kCachedAggregates[] = {
    {"COUNTIF", 2, 0, 1, std::nullopt, AggregateKind::Count},
    {"SUMIF", 3, 0, 1, 2, AggregateKind::Sum},
    {"AVERAGEIF", 3, 0, 1, 2, AggregateKind::Average},
    {"MINIFS", 3, 1, 2, 0, AggregateKind::Min},
    {"MAXIFS", 3, 1, 2, 0, AggregateKind::Max},
};

bool is_single_line(const RangeRef& r) {
  return (r.is_whole_columns() && r.start.col == r.end.col) ||
         (r.is_whole_rows() && r.start.row == r.end.row);
}

[[gnu::noinline]] std::optional<EvalResult> cached_conditional_aggregate(Evaluator& evaluator,
                                                                         const FunctionSpec& spec,
                                                                         std::span<const Expr> args) {
  const CachedAggregate* row = nullptr;
  for (const CachedAggregate& r : kCachedAggregates) {
    if (spec.name == r.name && args.size() == r.count) row = &r;
  }
  if (row == nullptr) return std::nullopt;
  const auto* text = args[row->criterion].get_if<formula::TextNode>();
  if (text == nullptr) return std::nullopt;
  const std::optional<SheetRange> criteria = literal_single_area(evaluator, args[row->criteria_range]);
  if (!criteria) return std::nullopt;
  if (row->kind == AggregateKind::Count && text->view().empty() && is_single_line(criteria->range)) {
    return EvalResult(count_blank_line(evaluator, *criteria));
  }
  std::optional<functions::PlainTextCriterion> plain =
      functions::plain_text_criterion(text->view(), evaluator.date_system());
  if (!plain) return std::nullopt;
  if (criteria->range.col_count() != 1) return std::nullopt;
  std::optional<SheetRange> values;
  if (row->value_range) {
    values = literal_single_area(evaluator, args[*row->value_range]);
    if (!values) return std::nullopt;
  }
  // Rows below the used range hold blanks in both areas: only a count can
  // change for them.
  SheetRange criteria_area = *criteria;
  std::optional<SheetRange> value_area = values;
  std::vector<AggArea> areas{AggArea{criteria->sheet, criteria->range}};
  if (values) areas.push_back(AggArea{values->sheet, values->range});
  const bool one_height = !values || values->range.row_count() == criteria->range.row_count();
  const std::uint32_t tail = one_height ? blank_tail_rows(evaluator, areas) : 0;
  criteria_area.range.end.row -= tail;
  if (value_area) value_area->range.end.row -= tail;
  std::optional<Value> answer =
      evaluator.context().criteria_aggregate(row->kind, criteria_area, plain->criterion, value_area);
  if (answer && answer->is_number() && row->kind == AggregateKind::Count && tail != 0 &&
      plain->criterion.matches(Value())) {
    answer = Value::number(answer->number_value() + tail);
  }
  // The cells the ordinary call would read count against the formula's budget.
  std::uint64_t cells = evaluator.read_charge(*criteria);
  if (values) cells += evaluator.read_charge(*values);
  if (!answer || !evaluator.charge_cells(cells)) return std::nullopt;
  return EvalResult(std::move(*answer));
}

// ---- B. SUM, COUNT and AVERAGE ----

// Adds one evaluated argument; out of line to keep the recursive frames small.
[[gnu::noinline]] void accumulate_result(Evaluator& evaluator, AccumulateKind kind, const EvalResult& r,
                                         Accumulator& acc, std::optional<Value>& early) {
  if (r.is_reference()) {
    std::optional<Value> first;
    for (const SheetRange& area : r.reference()) {
      std::optional<Value> e = accumulate_area(evaluator, kind, area, acc);
      if (e && !first) first = std::move(e);
    }
    if (first && !early) early = std::move(first);
    return;
  }
  std::optional<Value> e = accumulate_value(evaluator, kind, evaluator.to_value(r), false, acc);
  if (e && !early) early = std::move(e);
}

[[gnu::noinline]] EvalResult accumulate_finish(AccumulateKind kind, const Accumulator& acc) {
  switch (kind) {
    case AccumulateKind::Average:
      if (acc.count == 0) return EvalResult::error(CellError::Div0);
      return Value::number(acc.sum / static_cast<double>(acc.count));
    case AccumulateKind::Count:
      return Value::number(static_cast<double>(acc.count));
    case AccumulateKind::Sum:
      return Value::number(acc.sum);
  }
  return EvalResult::error(CellError::Value);
}

EvalResult accumulate_call(Evaluator& evaluator, AccumulateKind kind, std::span<const Expr> args) {
  Accumulator acc;
  std::optional<Value> early;
  for (const Expr& arg : args) {
    EvalResult r = evaluator.evaluate(arg);
    accumulate_result(evaluator, kind, r, acc, early);
  }
  if (early) return std::move(*early);
  return accumulate_finish(kind, acc);
}

// ---- C. argument evaluation ----

// Argument lists kept for the next call on this thread: a formula calls a
// function for each cell it is evaluated in, and its list would otherwise
// be allocated and freed every time.
class ArgumentListPool {
 public:
  std::vector<FunctionArg> take() {
    if (free_.empty()) return {};
    std::vector<FunctionArg> list = std::move(free_.back());
    free_.pop_back();
    return list;
  }
  void give_back(std::vector<FunctionArg>&& list) {
    // Lists of very many arguments, and more lists than calls nest deep
    // in common formulas, are not worth holding on to.
    constexpr std::size_t kMostKept = 16;
    constexpr std::size_t kLargestKept = 64;
    if (free_.size() >= kMostKept || list.capacity() == 0 || list.capacity() > kLargestKept) return;
    list.clear();
    free_.push_back(std::move(list));
  }

 private:
  std::vector<std::vector<FunctionArg>> free_;
};

ArgumentListPool& argument_lists() {
  static thread_local ArgumentListPool pool;
  return pool;
}

struct CallState {
  CallState() : args(argument_lists().take()) {}
  ~CallState() { argument_lists().give_back(std::move(args)); }
  CallState(const CallState&) = delete;
  CallState& operator=(const CallState&) = delete;

  std::vector<FunctionArg> args;
  std::optional<SheetRange> hint;
  LambdaRef lambda;
  std::optional<SheetRange> take_drop_area;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> criteria_shape;
  // A database argument read as its stored cells.
  std::optional<functions::HeldDatabaseLayout> held_database;
};

// Reads an area of at most 16,000,000 cells for COUNTBLANK (none for a
// larger one); an error value when it cannot be read.
std::optional<Value> read_countblank_area(Evaluator& evaluator, const SheetRange& area) {
  if (area.range.cell_count() > kMaxBlankCountCells) return std::nullopt;
  // Every cell counts: a read keeps the area's shape and reads the cells
  // beyond the used range as blanks without holding them.
  return evaluator.read_area(area, false);
}

struct ArgumentRules {
  std::string_view name;
  std::size_t count = 0;
  bool lazy = false;
  bool take_drop = false;
  bool countblank = false;
  bool stretch = false;
  bool database = false;
  bool groupby = false;
  bool pivotby = false;
  bool query = false;
  bool shape_only_lines = false;
};

// TEXTJOIN's texts after an ignore_empty of TRUE: only their non-blank
// cells count, in row-major order.
bool joins_without_blanks(const ArgumentRules& rules, std::size_t i, const CallState& state) {
  if (rules.name != "TEXTJOIN" || i < 2 || state.args.size() < 2) return false;
  const Value& ignore_empty = state.args[1].value;
  return (ignore_empty.is_bool() && ignore_empty.bool_value()) ||
         (ignore_empty.is_number() && ignore_empty.number_value() != 0);
}

// The ignore_empty argument of TEXTJOIN when it is FALSE (or 0).
bool joins_with_blanks(const ArgumentRules& rules, std::size_t i, const CallState& state) {
  if (rules.name != "TEXTJOIN" || i < 2 || state.args.size() < 2) return false;
  const Value& ignore_empty = state.args[1].value;
  return (ignore_empty.is_bool() && !ignore_empty.bool_value()) ||
         (ignore_empty.is_number() && ignore_empty.number_value() == 0);
}

// Whether a display text of the value would be empty.
bool shows_empty(const Value& v) { return v.is_empty() || (v.is_text() && v.text_value().empty()); }

// TEXTJOIN's items of a large area, blanks kept, as items that join the same
// way: with no delimiter text, the area's stored cells alone; with enough
// delimiters between the area's cells to pass the text limit, its first
// error, or else one item longer than the limit, so that the join is cut
// as a too long one is. None when the area is read the ordinary way.
std::optional<Value> joined_items_with_blanks(Evaluator& evaluator, const SheetRange& area, const Value& delimiter) {
  std::uint64_t delimiters = 1;
  bool all_empty = shows_empty(delimiter);
  if (delimiter.is_array()) {
    const core::Array& list = delimiter.array_value();
    delimiters = list.cell_count();
    all_empty = true;
    list.for_each_run(
        [&](const Value* first, std::uint64_t n) {
          for (std::uint64_t k = 0; k < n && all_empty; ++k) all_empty = shows_empty(first[k]);
          return all_empty;
        },
        [&](const Value& fill, std::uint64_t) {
          all_empty = shows_empty(fill);
          return all_empty;
        });
  }
  if (delimiter.is_error()) return std::nullopt;
  const std::uint64_t items = area.range.cell_count();
  if (!all_empty && (items - 1) / delimiters <= core::kMaxTextUtf16) return std::nullopt;
  std::optional<std::vector<StoredCell>> cells = read_stored_cells(evaluator, area);
  if (!cells) return std::nullopt;
  if (!evaluator.charge_cells(cells->size())) return Value::error(CellError::Calc);
  std::vector<Value> row;
  row.reserve(all_empty ? cells->size() : 1);
  for (StoredCell& c : *cells) {
    // An error item, held in an array so that an earlier argument's error
    // still comes first.
    if (c.value.is_error()) return Value::from_array(core::Array::from_value(std::move(c.value)));
    if (all_empty) row.push_back(std::move(c.value));
  }
  // Each run of as many delimiters as the list holds adds at least one
  // character: the join passes the limit whatever the items hold.
  if (!all_empty) return Value::text(std::string(core::kMaxTextUtf16 + 1, ' '));
  if (row.empty()) return Value();
  return Value::from_array(core::Array::from_row(std::move(row)));
}

// A large area read for what argument i of the function needs of it: a
// database as its stored cells, the leading cells of a matrix, TEXTJOIN's
// items with blanks. None when it is read otherwise.
std::optional<Value> read_large_area(Evaluator& evaluator, const ArgumentRules& rules, std::size_t i,
                                     const SheetRange& area, CallState& state) {
  if (rules.database && i == 0) {
    std::optional<HeldDatabaseRead> held = read_held_database(evaluator, area);
    if (!held) return std::nullopt;
    if (!held->table.is_error()) state.held_database = std::move(held->layout);
    return std::move(held->table);
  }
  if (reads_leading_cells(rules.name, i)) return read_leading_cells(evaluator, area);
  if (joins_with_blanks(rules, i, state)) return joined_items_with_blanks(evaluator, area, state.args[0].value);
  return std::nullopt;
}

// Turns the evaluated argument i into its FunctionArg record; a result that
// ends the call early is returned. Kept out of line so that the frames on
// the evaluation's recursive path stay small.
[[gnu::noinline]] std::optional<EvalResult> take_argument(Evaluator& evaluator, const ArgumentRules& rules,
                                                          std::size_t i, EvalResult& r, CallState& state) {
  const bool one_area = r.is_reference() && r.reference().size() == 1;
  if (rules.take_drop && i == 0 && one_area) {
    state.take_drop_area = r.reference().front();
    state.args.push_back(FunctionArg{Value(), true});
    return std::nullopt;
  }
  if (r.is_lambda() && ((rules.groupby && i == 2) || (rules.pivotby && i == 3))) {
    state.lambda = r.lambda();
    state.args.push_back(FunctionArg{Value(), false});
    return std::nullopt;
  }
  if (one_area && ((rules.database && i == 2) || (rules.query && i == 0))) state.hint = r.reference().front();
  if (rules.stretch && i == 0) {
    if (one_area) {
      const RangeRef& range = r.reference().front().range;
      state.criteria_shape =
          std::make_pair(std::uint64_t{range.row_count()}, std::uint64_t{range.col_count()});
    } else if (r.is_value()) {
      constexpr std::uint64_t kCap = 4'294'967'295ULL;
      if (r.value().is_array()) {
        const core::Array& a = r.value().array_value();
        state.criteria_shape =
            std::make_pair(std::min<std::uint64_t>(a.rows(), kCap), std::min<std::uint64_t>(a.cols(), kCap));
      } else {
        state.criteria_shape = std::make_pair(1, 1);
      }
    }
  }
  if (rules.stretch && i == 2 && state.criteria_shape && one_area) {
    SheetRange& area = r.reference().front();
    area.range = resize_from_corner(area.range, state.criteria_shape->first, state.criteria_shape->second);
  }
  if (rules.shape_only_lines && i == 1 && one_area) {
    // A lookup area of several rows and columns is no line to search,
    // whatever it holds: a large one is not read.
    const RangeRef& range = r.reference().front().range;
    if (range.row_count() > 1 && range.col_count() > 1 && range.cell_count() > kUnclippedReadCells) {
      std::optional<core::Array> shape = core::Array::create_lazy(range.row_count(), range.col_count(), 0, 0, {}, Value());
      if (shape) {
        state.args.push_back(FunctionArg{Value::from_array(std::move(*shape)), true});
        return std::nullopt;
      }
    }
  }
  if (rules.countblank && one_area && r.reference().front().range.cell_count() > kMaxBlankCountCells) {
    std::optional<std::uint64_t> blanks = count_blank_large(evaluator, r.reference().front());
    if (!blanks) return EvalResult::error(CellError::Num);
    return EvalResult(Value::number(static_cast<double>(*blanks)));
  }

  if (!r.is_reference()) {
    state.args.push_back(FunctionArg{evaluator.to_value(r), false});
    return std::nullopt;
  }
  const Reference& ref = r.reference();
  if (ref.size() == 1) {
    const bool several = !ref.front().range.is_single_cell();
    if (rules.countblank) {
      Value v = *read_countblank_area(evaluator, ref.front());
      if (v.is_error() && several) return EvalResult(std::move(v));
      state.args.push_back(FunctionArg{std::move(v), true});
      return std::nullopt;
    }
    if (several && ref.front().range.cell_count() > kUnclippedReadCells) {
      if (std::optional<Value> cells = read_large_area(evaluator, rules, i, ref.front(), state)) {
        if (cells->is_error()) return EvalResult(std::move(*cells));
        state.args.push_back(FunctionArg{std::move(*cells), true});
        return std::nullopt;
      }
    }
    // Only an area too large to read whole looks the function up.
    if (several && ref.front().range.cell_count() > kUnclippedReadCells &&
        (reads_as_collection(rules.name, rules.count, i) || joins_without_blanks(rules, i, state))) {
      if (std::optional<Value> cells = read_collection(evaluator, ref.front(), rules.lazy)) {
        if (cells->is_error()) return EvalResult(std::move(*cells));
        state.args.push_back(FunctionArg{std::move(*cells), true});
        return std::nullopt;
      }
    }
    Value v = evaluator.to_value(r);
    // An area that cannot be read is the call's error, never one cell's value.
    if (v.is_error() && several) return EvalResult(std::move(v));
    state.args.push_back(FunctionArg{std::move(v), true});
    return std::nullopt;
  }
  std::vector<Value> joined;
  for (const SheetRange& area : ref) {
    Value v;
    if (rules.countblank) {
      std::optional<Value> read = read_countblank_area(evaluator, area);
      if (!read) return EvalResult::error(CellError::Num);
      v = std::move(*read);
    } else {
      v = evaluator.densify(evaluator.read_area(area, false));
      if (v.is_error() && !area.range.is_single_cell()) return EvalResult(std::move(v));
    }
    if (v.is_array()) {
      const auto& data = v.array_value().values();
      joined.insert(joined.end(), data.begin(), data.end());
    } else {
      joined.push_back(std::move(v));
    }
  }
  state.args.push_back(FunctionArg{Value::from_array(core::Array::from_row(std::move(joined))), true});
  return std::nullopt;
}

ArgumentRules argument_rules(const FunctionSpec& spec, std::string_view name, std::size_t count) {
  ArgumentRules rules;
  rules.name = spec.name;
  rules.count = count;
  rules.lazy = spec.lazy_arrays;
  rules.take_drop = spec.name == "TAKE" || spec.name == "DROP";
  rules.countblank = spec.name == "COUNTBLANK";
  rules.stretch = (name == "SUMIF" || name == "AVERAGEIF") && count == 3;
  rules.database = spec.category == functions::FunctionCategory::Database;
  rules.groupby = name == "GROUPBY";
  rules.pivotby = name == "PIVOTBY";
  rules.query = name == "QUERY";
  rules.shape_only_lines = spec.name == "MATCH" || spec.name == "XMATCH";
  return rules;
}

// The arguments of a function that pairs the cells of its ranges, evaluated
// together so that large sparse areas can be read at the same positions.
[[gnu::noinline]] std::optional<EvalResult> evaluate_paired_arguments(Evaluator& evaluator,
                                                                      const ArgumentRules& rules,
                                                                      std::span<const Expr> args,
                                                                      CallState& state) {
  std::vector<EvalResult> evaluated;
  evaluated.reserve(args.size());
  for (const Expr& arg : args) evaluated.push_back(evaluator.evaluate(arg));
  // SUMIF's and AVERAGEIF's sum range takes the criteria range's shape
  // before the two pair, as take_argument gives it.
  if (rules.stretch && evaluated.size() == 3 && evaluated[0].is_reference() && evaluated[2].is_reference() &&
      evaluated[0].reference().size() == 1 && evaluated[2].reference().size() == 1) {
    const RangeRef& criteria = evaluated[0].reference().front().range;
    RangeRef& sum = evaluated[2].reference().front().range;
    sum = resize_from_corner(sum, criteria.row_count(), criteria.col_count());
  }
  std::vector<std::optional<Value>> read = pairs_leading_cells(rules.name)
                                               ? read_leading_pairs(evaluator, rules.name, evaluated)
                                               : read_paired_collections(evaluator, rules.name, evaluated);
  for (std::size_t i = 0; i < evaluated.size(); ++i) {
    if (!read.empty() && read[i]) {
      if (read[i]->is_error()) return EvalResult(std::move(*read[i]));
      state.args.push_back(FunctionArg{std::move(*read[i]), true});
      continue;
    }
    if (std::optional<EvalResult> ended = take_argument(evaluator, rules, i, evaluated[i], state)) return ended;
  }
  return std::nullopt;
}

// Evaluates the arguments; a result that ends the call early is returned.
std::optional<EvalResult> evaluate_arguments(Evaluator& evaluator, const FunctionSpec& spec,
                                             std::string_view name, std::span<const Expr> args,
                                             CallState& state) {
  const ArgumentRules rules = argument_rules(spec, name, args.size());
  state.args.reserve(args.size());
  if (pairs_range_arguments(spec.name, args.size()) || pairs_leading_cells(spec.name)) {
    return evaluate_paired_arguments(evaluator, rules, args, state);
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    EvalResult r = evaluator.evaluate(args[i]);
    if (std::optional<EvalResult> ended = take_argument(evaluator, rules, i, r, state)) return ended;
  }
  return std::nullopt;
}

// ---- D. criteria over arrays of references ----

// The functions whose ranges may each be an array of references (OFFSET or
// INDIRECT over several positions, as in the sum over a list of sheets):
// they answer once per reference.
bool takes_reference_arrays(std::string_view name) {
  constexpr std::string_view kNames[] = {"COUNTIF",  "SUMIF",      "AVERAGEIF", "COUNTIFS",  "SUMIFS",
                                         "AVERAGEIFS", "MAXIFS", "MINIFS",    "COUNTBLANK"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The argument at a lifted position (a criterion), read once for every
// element: a reference is read into its value here, not once per element.
FunctionArg lifted_argument(Evaluator& evaluator, const ArgumentRules& rules, std::size_t i,
                            EvalResult evaluated) {
  CallState once;
  if (std::optional<EvalResult> ended = take_argument(evaluator, rules, i, evaluated, once)) {
    return FunctionArg{evaluator.to_value(*ended), false};
  }
  return std::move(once.args.back());
}

// One call with the element (row, col) of every array of references and of
// every lifted argument that is an array; an element that is an error gives it.
Value call_at_element(Evaluator& evaluator, const FunctionSpec& spec, const ArgumentRules& rules,
                      std::span<const ReferenceArgument> evaluated,
                      std::span<const std::optional<FunctionArg>> lifted, std::uint64_t row,
                      std::uint64_t col) {
  CallState state;
  state.args.reserve(evaluated.size());
  for (std::size_t i = 0; i < evaluated.size(); ++i) {
    if (const std::optional<FunctionArg>& l = lifted[i]) {
      state.args.push_back(FunctionArg{internal::element_at(l->value, row, col), l->from_reference});
      continue;
    }
    const ReferenceArgument& a = evaluated[i];
    EvalResult r;
    if (a.grid) {
      r = a.grid->at(row, col);
      if (!r.is_reference()) return evaluator.to_value(r);
    } else {
      r = a.single;
    }
    if (std::optional<EvalResult> ended = take_argument(evaluator, rules, i, r, state)) {
      return evaluator.to_value(*ended);
    }
  }
  FunctionContext context(evaluator, state.hint, std::move(state.lambda));
  return context.invoke(spec, state.args).to_scalar();
}

[[gnu::noinline]] std::optional<EvalResult> call_over_reference_arrays(Evaluator& evaluator,
                                                                       const FunctionSpec& spec,
                                                                       std::string_view name,
                                                                       std::span<const Expr> args) {
  if (!takes_reference_arrays(spec.name)) return std::nullopt;
  bool candidate = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    candidate = candidate || (!spec.lifts_argument(i) && is_reference_function_call(args[i]));
  }
  if (!candidate) return std::nullopt;
  std::vector<ReferenceArgument> evaluated;
  evaluated.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    evaluated.push_back(spec.lifts_argument(i) ? ReferenceArgument{evaluator.evaluate(args[i]), std::nullopt}
                                               : evaluate_reference_argument(evaluator, args[i]));
  }
  const ArgumentRules rules = argument_rules(spec, name, args.size());
  const bool any_grid = std::any_of(evaluated.begin(), evaluated.end(),
                                    [](const ReferenceArgument& a) { return a.grid.has_value(); });
  if (!any_grid) {
    // Every position was single: the ordinary call, with the arguments as
    // they were evaluated.
    CallState state;
    for (std::size_t i = 0; i < evaluated.size(); ++i) {
      if (std::optional<EvalResult> ended = take_argument(evaluator, rules, i, evaluated[i].single, state)) {
        return ended;
      }
    }
    FunctionContext context(evaluator, state.hint, std::move(state.lambda));
    return EvalResult(context.invoke(spec, state.args));
  }
  // Each element pairs its reference with its own criterion: a criterion
  // range counts like an array of criteria.
  std::vector<std::optional<FunctionArg>> lifted(evaluated.size());
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  for (std::size_t i = 0; i < evaluated.size(); ++i) {
    const ReferenceArgument& a = evaluated[i];
    if (a.grid) {
      rows = std::max(rows, a.grid->rows);
      cols = std::max(cols, a.grid->cols);
    } else if (spec.lifts_argument(i)) {
      lifted[i] = lifted_argument(evaluator, rules, i, a.single);
      if (lifted[i]->value.is_array()) {
        rows = std::max<std::uint64_t>(rows, lifted[i]->value.array_value().rows());
        cols = std::max<std::uint64_t>(cols, lifted[i]->value.array_value().cols());
      }
    }
  }
  if (internal::saturating_mul(rows, cols) > internal::kMaxBroadcastCells)
    return EvalResult::error(CellError::Num);
  std::vector<Value> cells;
  cells.reserve(rows * cols);
  for (std::uint64_t i = 0; i < rows; ++i) {
    for (std::uint64_t j = 0; j < cols; ++j) {
      cells.push_back(call_at_element(evaluator, spec, rules, evaluated, lifted, i, j));
    }
  }
  std::optional<core::Array> out = core::Array::create(rows, cols, std::move(cells));
  if (!out) return EvalResult::error(CellError::Value);
  return EvalResult(Value::from_array(std::move(*out)));
}

// ---- E. TAKE and DROP of a reference ----

[[gnu::noinline]] std::optional<EvalResult> take_drop_reference(Evaluator& evaluator,
                                                                const FunctionSpec& spec, CallState& state) {
  const SheetRange area = *state.take_drop_area;
  for (const FunctionArg& arg : state.args) {
    if (arg.value.is_array() && arg.value.array_value().cell_count() > 1) {
      state.args.front() = FunctionArg{evaluator.read_area(area, false), true};
      return std::nullopt;
    }
  }
  functions::ArgResult<functions::TakeDropWindow> window = functions::take_drop_window(
      area.range.row_count(), area.range.col_count(), state.args, spec.name == "TAKE");
  if (!window.ok()) return EvalResult::error(window.error());
  const functions::TakeDropWindow& w = window.value();
  const std::uint64_t r1 = std::uint64_t{area.range.start.row} + w.row_start;
  const std::uint64_t r2 = std::uint64_t{area.range.start.row} + w.row_end - 1;
  const std::uint64_t c1 = std::uint64_t{area.range.start.col} + w.col_start;
  const std::uint64_t c2 = std::uint64_t{area.range.start.col} + w.col_end - 1;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (r2 > kMax || c2 > kMax) return EvalResult::error(CellError::Ref);
  return EvalResult(
      Reference{SheetRange{RangeRef::make(static_cast<std::uint32_t>(r1), static_cast<std::uint32_t>(c1),
                                          static_cast<std::uint32_t>(r2), static_cast<std::uint32_t>(c2)),
                           area.sheet}});
}

}  // namespace

EvalResult call_registered_function(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  const FunctionSpec* spec = functions::lookup_function(name);
  if (spec == nullptr) return call_unregistered(evaluator, name, args);
  // The 255-argument limit holds here too, before any argument is evaluated.
  if (!spec->accepts_arg_count(args.size())) return EvalResult::error(CellError::Value);

  if (std::optional<EvalResult> cached = cached_conditional_aggregate(evaluator, *spec, args)) return *cached;
  if (std::optional<EvalResult> per_reference = call_over_reference_arrays(evaluator, *spec, name, args)) {
    return *per_reference;
  }
  if (std::optional<EvalResult> cached = cached_criteria_pairs_call(evaluator, *spec, args)) return *cached;
  if (spec->name == "SUM") return accumulate_call(evaluator, AccumulateKind::Sum, args);
  if (spec->name == "COUNT") return accumulate_call(evaluator, AccumulateKind::Count, args);
  if (spec->name == "AVERAGE") return accumulate_call(evaluator, AccumulateKind::Average, args);

  CallState state;
  if (std::optional<EvalResult> ended = evaluate_arguments(evaluator, *spec, name, args, state))
    return *ended;
  if (state.take_drop_area) {
    if (std::optional<EvalResult> ref = take_drop_reference(evaluator, *spec, state)) return *ref;
  }
  FunctionContext context(evaluator, state.hint, std::move(state.lambda));
  if (state.held_database) context.set_held_database(&*state.held_database);
  return context.invoke(*spec, state.args);
}

// ---- accumulation ----

std::optional<Value> accumulate_value(Evaluator& evaluator, AccumulateKind kind, const Value& value,
                                      bool from_reference, Accumulator& acc) {
  const FunctionSpec* sum = functions::lookup_function("SUM");
  const FunctionSpec* count = functions::lookup_function("COUNT");
  if (sum == nullptr || count == nullptr) return Value::error(CellError::Name);
  if (kind != AccumulateKind::Count) {
    Value r = invoke_plain(*sum, {FunctionArg{value, from_reference}}, evaluator);
    if (!r.is_number()) return r;
    acc.sum += r.number_value();
    if (kind == AccumulateKind::Sum) return std::nullopt;
  }
  Value r = invoke_plain(*count, {FunctionArg{value, from_reference}}, evaluator);
  if (!r.is_number()) return r;
  const double x = r.number_value();
  const std::uint64_t n = !(x > 0)                      ? 0
                          : x >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                        : static_cast<std::uint64_t>(x);
  acc.count = saturating_add(acc.count, n);
  return std::nullopt;
}

std::optional<Value> accumulate_area(Evaluator& evaluator, AccumulateKind kind, const SheetRange& area,
                                     Accumulator& acc) {
  const bool several = !area.range.is_single_cell();
  if (several && acc.sum == 0.0 && !std::signbit(acc.sum)) {
    if (auto total = evaluator.context().running_total(area.sheet, area.range)) {
      acc.sum = total->first;
      acc.count = saturating_add(acc.count, total->second);
      return std::nullopt;
    }
  }
  if (several) {
    std::optional<Value> early;
    const bool walked = evaluator.context().visit_stored_cells(area.sheet, area.range, [&](const Value& v) {
      if (v.is_number()) {
        acc.sum += v.number_value();
        acc.count = saturating_add(acc.count, 1);
      } else if (v.is_error() && kind != AccumulateKind::Count) {
        early = v;
        return false;
      }
      return true;
    });
    if (walked) return early;
  }
  return accumulate_value(evaluator, kind, evaluator.read_area(area, false), true, acc);
}

// ---- blank counts ----

bool stored_cells_within_limit(const model::Workbook& workbook, std::uint64_t sheet, const RangeRef& range) {
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return false;
  std::uint64_t n = 0;
  for (auto entry : s->cells.iter_range(range)) {
    (void)entry;
    if (++n > kMaxBlankCountCells) return false;
  }
  return true;
}

namespace {

// The non-blank stored values of the area, or none when the walk cannot run.
std::optional<std::uint64_t> count_non_blank(Evaluator& evaluator, const SheetRange& area) {
  std::uint64_t non_blank = 0;
  const bool walked = evaluator.context().visit_stored_cells(area.sheet, area.range, [&](const Value& v) {
    const bool blank = v.is_empty() || (v.is_text() && v.text_value().empty());
    if (!blank) ++non_blank;
    return true;
  });
  if (!walked) return std::nullopt;
  return non_blank;
}

}  // namespace

Value count_blank_line(Evaluator& evaluator, const SheetRange& area) {
  const std::uint64_t cells = area.range.cell_count();
  if (cells > kMaxBlankCountCells) return Value::error(CellError::Num);
  if (!stored_cells_within_limit(evaluator.workbook(), area.sheet, area.range))
    return Value::error(CellError::Num);
  if (std::optional<std::uint64_t> non_blank = count_non_blank(evaluator, area)) {
    return Value::number(static_cast<double>(cells - std::min(cells, *non_blank)));
  }
  const FunctionSpec* countif = functions::lookup_function("COUNTIF");
  if (countif == nullptr) return Value::error(CellError::Name);
  return invoke_plain(
      *countif, {FunctionArg{evaluator.read_area(area, false), true}, FunctionArg{Value::text(""), false}},
      evaluator);
}

std::optional<std::uint64_t> count_blank_large(Evaluator& evaluator, const SheetRange& area) {
  if (!stored_cells_within_limit(evaluator.workbook(), area.sheet, area.range)) return std::nullopt;
  std::optional<std::uint64_t> non_blank = count_non_blank(evaluator, area);
  if (!non_blank) return std::nullopt;
  const std::uint64_t cells = area.range.cell_count();
  return cells - std::min(cells, *non_blank);
}

RangeRef resize_from_corner(const RangeRef& range, std::uint64_t rows, std::uint64_t cols) {
  const auto stretch = [](std::uint32_t start, std::uint64_t count, std::uint32_t last) -> std::uint32_t {
    if (count == 0) return start;
    const std::uint64_t end = std::uint64_t{start} + count - 1;
    return end > last ? last : static_cast<std::uint32_t>(end);
  };
  return RangeRef::make(range.start.row, range.start.col, stretch(range.start.row, rows, core::kLastRow),
                        stretch(range.start.col, cols, core::kLastCol));
}

std::optional<SheetRange> literal_single_area(Evaluator& evaluator, const Expr& arg) {
  const auto* ref = arg.get_if<formula::RefExpr>();
  if (ref == nullptr || ref->sheet.is_external()) return std::nullopt;
  // A LET or lambda binding named like the reference stands for it.
  if (!evaluator.bindings.empty()) {
    const std::optional<std::string> name = evaluator.binding_name(*ref);
    if (name && evaluator.find_binding(*name) != nullptr) return std::nullopt;
  }
  core::CellResult<Reference> resolved = evaluator.resolve_reference(*ref);
  if (!resolved.ok() || resolved.value().size() != 1) return std::nullopt;
  return resolved.value().front();
}

}  // namespace tabloom::calc
