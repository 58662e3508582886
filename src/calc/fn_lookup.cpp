// Evaluator-handled lookup and aggregation functions. LOOKUP, VLOOKUP,
// HLOOKUP and XLOOKUP take their table as a reference: for a single area only
// the key line is read, the position comes from the registry MATCH or
// XMATCH, and then one cell is read (or, for XLOOKUP, a reference to the
// matching line is returned). SUBTOTAL and AGGREGATE visit the cells of their
// references to leave out hidden rows, nested SUBTOTAL/AGGREGATE formulas and
// (by option) error values before the statistic is computed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "calc/internal/eval_context.h"
#include "calc/internal/fn_reference.h"
#include "calc/internal/sparse_broadcast.h"
#include "calc/internal/special.h"
#include "calc/internal/util.h"
#include "core/unicode.h"
#include "functions/aggregate.h"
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

using internal::kMaxBroadcastCells;

// Most result cells of a VLOOKUP/HLOOKUP broadcast over array arguments.
constexpr double kMaxPosition = 4'294'967'295.0;

bool is_single_area(const EvalResult& r) { return r.is_reference() && r.reference().size() == 1; }

bool is_omitted(std::span<const Expr> args, std::size_t i) {
  return i >= args.size() || args[i].is(Expr::Kind::Missing);
}

Value invoke_registry(Evaluator& evaluator, const FunctionSpec& spec, std::vector<FunctionArg> args) {
  FunctionContext context(evaluator);
  return context.invoke(spec, args);
}

// The 0-based offset of a MATCH or XMATCH answer: a Number of at least 1,
// clamped to 32 bits and truncated; none for anything else.
std::optional<std::uint64_t> accepted_position(const Value& v) {
  if (!v.is_number() || !(v.number_value() >= 1.0)) return std::nullopt;
  return static_cast<std::uint64_t>(std::trunc(std::min(v.number_value(), kMaxPosition))) - 1;
}

// A number truncated toward zero and clamped into [0, 4,294,967,295].
std::uint32_t clamp_to_u32(double x) {
  if (!(x > 0.0)) return 0;
  return static_cast<std::uint32_t>(std::trunc(std::min(x, kMaxPosition)));
}

// An array's element at row 0, column 0, reduced to a scalar; any other value itself.
Value first_scalar(const Value& v) {
  if (!v.is_array()) return v;
  return v.array_value().get_broadcast(0, 0).to_scalar();
}

RangeRef first_column_of(const RangeRef& r) {
  return RangeRef::make(r.start.row, r.start.col, r.end.row, r.start.col);
}
RangeRef first_row_of(const RangeRef& r) {
  return RangeRef::make(r.start.row, r.start.col, r.start.row, r.end.col);
}

// ---- LOOKUP ----

[[gnu::noinline]] Value lookup_in_areas(Evaluator& evaluator, const Value& lookup, const SheetRange& table,
                                        const std::optional<SheetRange>& result) {
  const RangeRef& t = table.range;
  SheetRange search = table;
  const bool by_row = !result && t.col_count() > t.row_count();
  if (!result) {
    search.range = by_row ? first_row_of(t) : first_column_of(t);
  } else if (t.row_count() != 1 && t.col_count() != 1) {
    search.range = first_column_of(t);
  }
  Value keys = evaluator.read_area(search, false);
  const FunctionSpec* match = functions::lookup_function("MATCH");
  if (match == nullptr) return Value::error(CellError::Name);
  const Value answer = invoke_registry(
      evaluator, *match,
      {FunctionArg{lookup, false}, FunctionArg{std::move(keys), true}, FunctionArg::from_number(1.0)});
  if (answer.is_error()) return answer;
  const std::uint64_t cells = search.range.cell_count();
  const std::optional<std::uint64_t> p = accepted_position(answer);
  if (!p || answer.number_value() > static_cast<double>(cells)) return Value::error(CellError::NA);
  RecalcContext& context = evaluator.context();
  const auto at = static_cast<std::uint32_t>(*p);
  if (!result) {
    if (by_row) return context.cell_value(table.sheet, t.end.row, t.start.col + at);
    return context.cell_value(table.sheet, t.start.row + at, t.end.col);
  }
  const RangeRef& r = result->range;
  if (r.row_count() == 1) {
    if (*p >= r.col_count()) return Value::error(CellError::NA);
    return context.cell_value(result->sheet, r.start.row, r.start.col + at);
  }
  if ((r.col_count() > 1 && r.row_count() < cells) || *p >= r.row_count()) return Value::error(CellError::NA);
  return context.cell_value(result->sheet, r.start.row + at, r.start.col);
}

EvalResult evaluate_lookup(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.size() != 2 && args.size() != 3) return call_registered_function(evaluator, "LOOKUP", args);
  const Value lookup = evaluator.evaluate_value(args[0]);
  if (lookup.is_array()) return call_registered_function(evaluator, "LOOKUP", args);
  const EvalResult table = evaluator.evaluate(args[1]);
  if (!is_single_area(table)) return call_registered_function(evaluator, "LOOKUP", args);
  std::optional<SheetRange> result;
  if (args.size() == 3) {
    const EvalResult r = evaluator.evaluate(args[2]);
    if (!is_single_area(r)) return call_registered_function(evaluator, "LOOKUP", args);
    result = r.reference().front();
  }
  return lookup_in_areas(evaluator, lookup, table.reference().front(), result);
}

// ---- VLOOKUP and HLOOKUP ----

struct VlookupContext {
  Value keys;
  bool vertical = true;
  SheetRange table;
  // The last row of the table within the sheet's used range.
  std::uint32_t held_last_row = 0;
  const FunctionSpec* match = nullptr;
};

// One element of VLOOKUP/HLOOKUP over a single-area table.
Value vlookup_step(Evaluator& evaluator, const VlookupContext& ctx, const Value& lookup, const Value& index,
                   const Value& range_lookup) {
  if (lookup.is_error()) return lookup;
  if (ctx.keys.is_error()) return ctx.keys;
  const core::CellResult<double> index_number = index.to_number();
  if (!index_number.ok()) return Value::error(index_number.error());
  const double offset = std::trunc(index_number.value());
  const core::CellResult<bool> approximate = range_lookup.to_bool();
  if (!approximate.ok()) return Value::error(approximate.error());
  const RangeRef& t = ctx.table.range;
  const std::uint64_t width = ctx.vertical ? t.col_count() : t.row_count();
  // A column beyond the table is #REF! before the key is searched, so that a
  // key not found cannot hide it; a column number below 1 is checked after
  // the search, and a key not found gives #N/A.
  if (offset > static_cast<double>(width)) return Value::error(CellError::Ref);
  const Value answer = invoke_registry(evaluator, *ctx.match,
                                       {FunctionArg{lookup, false}, FunctionArg{ctx.keys, true},
                                        FunctionArg::from_number(approximate.value() ? 1.0 : 0.0)});
  if (answer.is_error()) return answer;
  const std::optional<std::uint64_t> p = accepted_position(answer);
  if (!p) return Value::error(CellError::NA);
  if (index_number.value() < 1.0) return Value::error(CellError::Value);
  const auto k = static_cast<std::uint64_t>(offset) - 1;
  const std::uint64_t row = std::uint64_t{t.start.row} + (ctx.vertical ? *p : k);
  const std::uint64_t col = std::uint64_t{t.start.col} + (ctx.vertical ? k : *p);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (row > kMax || col > kMax) return Value::error(CellError::Ref);
  const auto at_row = static_cast<std::uint32_t>(row);
  const auto at_col = static_cast<std::uint32_t>(col);
  if (ctx.vertical) {
    // Calls over the same table read their results from one column of the run.
    const RangeRef column = RangeRef::make(t.start.row, at_col, ctx.held_last_row, at_col);
    return evaluator.context().column_cell_value(ctx.table.sheet, column, at_row);
  }
  return evaluator.context().cell_value(ctx.table.sheet, at_row, at_col);
}

// The element of a broadcast argument at (r, c).
Value broadcast_element(const Value& v, std::size_t r, std::size_t c) {
  if (!v.is_array()) return v;
  return v.array_value().get_broadcast(r, c).to_scalar();
}

[[gnu::noinline]] Value vlookup_area(Evaluator& evaluator, bool vertical, const SheetRange& table,
                                     const Value& lookup, const Value& index, const Value& range_lookup) {
  VlookupContext ctx;
  ctx.vertical = vertical;
  ctx.table = table;
  ctx.held_last_row = evaluator.clip_to_used_range(table).end.row;
  const SheetRange key_range{vertical ? first_column_of(table.range) : first_row_of(table.range),
                             table.sheet};
  ctx.keys = evaluator.read_area(key_range, false);
  if (ctx.keys.is_error() && key_range.range.is_single_cell() && !table.range.is_single_cell()) {
    // The error is a key to search, not a failure of the read.
    ctx.keys = Value::from_array(core::Array::from_value(ctx.keys));
  }
  ctx.match = functions::lookup_function("MATCH");
  if (ctx.match == nullptr) return Value::error(CellError::Name);

  std::size_t rows = 1;
  std::size_t cols = 1;
  for (const Value* v : {&lookup, &index, &range_lookup}) {
    if (!v->is_array()) continue;
    rows = std::max(rows, v->array_value().rows());
    cols = std::max(cols, v->array_value().cols());
  }
  const auto element = [&](std::size_t r, std::size_t c) {
    return vlookup_step(evaluator, ctx, broadcast_element(lookup, r, c), broadcast_element(index, r, c),
                        broadcast_element(range_lookup, r, c));
  };
  if (rows * cols > 1) {
    // Arguments that hold few of their cells give a result that holds as few.
    std::vector<const core::Array*> arrays;
    for (const Value* v : {&lookup, &index, &range_lookup}) {
      if (v->is_array()) arrays.push_back(&v->array_value());
    }
    if (const std::optional<internal::HeldBroadcast> plan =
            internal::held_broadcast(arrays, rows, cols, kMaxBroadcastCells)) {
      if (plan->held_cells() > kMaxBroadcastCells) return Value::error(CellError::Num);
      std::optional<Value> out = internal::broadcast_held(*plan, rows, cols, element);
      return out ? std::move(*out) : Value::error(CellError::Calc);
    }
  }
  if (cols > kMaxBroadcastCells / rows) return Value::error(CellError::Num);
  if (rows == 1 && cols == 1) {
    return vlookup_step(evaluator, ctx, first_scalar(lookup), first_scalar(index),
                        first_scalar(range_lookup));
  }
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) out.push_back(element(r, c));
  }
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(out));
  if (!array) return Value::error(CellError::Calc);
  return Value::from_array(std::move(*array));
}

// A table that is not one area: several areas joined into one row, or a value.
[[gnu::noinline]] Value vlookup_registry(Evaluator& evaluator, const FunctionSpec& spec,
                                         const EvalResult& table, const Value& lookup, const Value& index,
                                         const Value& range_lookup) {
  FunctionArg table_arg;
  if (table.is_reference()) {
    std::vector<Value> joined;
    for (const SheetRange& area : table.reference()) {
      Value v = evaluator.densify(evaluator.read_area(area, false));
      if (v.is_array()) {
        const auto& data = v.array_value().values();
        joined.insert(joined.end(), data.begin(), data.end());
      } else {
        joined.push_back(std::move(v));
      }
    }
    table_arg = FunctionArg{Value::from_array(core::Array::from_row(std::move(joined))), true};
  } else {
    table_arg = FunctionArg{evaluator.to_value(table), false};
  }
  return invoke_registry(evaluator, spec,
                         {FunctionArg{lookup, false}, std::move(table_arg), FunctionArg{index, false},
                          FunctionArg{range_lookup, false}});
}

EvalResult evaluate_vlookup(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  const FunctionSpec* spec = functions::lookup_function(name);
  if (spec == nullptr) return EvalResult::error(CellError::Name);
  // A lookup value written empty is there, and looks up 0.
  if (!spec->accepts_arg_count(args.size()) || args.size() < 3 || is_omitted(args, 1) ||
      is_omitted(args, 2)) {
    return EvalResult::error(CellError::Value);
  }
  const Value lookup = evaluator.evaluate_value(args[0]);
  const EvalResult table = evaluator.evaluate(args[1]);
  const Value index = evaluator.evaluate_value(args[2]);
  const Value range_lookup = args.size() > 3 ? evaluator.evaluate_value(args[3]) : Value::boolean(true);
  if (is_single_area(table)) {
    return vlookup_area(evaluator, name == "VLOOKUP", table.reference().front(), lookup, index, range_lookup);
  }
  return vlookup_registry(evaluator, *spec, table, lookup, index, range_lookup);
}

// ---- XLOOKUP ----

[[gnu::noinline]] EvalResult xlookup_areas(Evaluator& evaluator, const FunctionSpec& xmatch,
                                           const Value& lookup, const SheetRange& lookup_area,
                                           const SheetRange& return_area, std::span<const Expr> args) {
  const RangeRef& l = lookup_area.range;
  const RangeRef& r = return_area.range;
  const bool vertical = l.col_count() == 1 && l.row_count() >= 2;
  const bool horizontal = l.row_count() == 1 && l.col_count() >= 2;
  if (l.row_count() > 1 && l.col_count() > 1 && !lookup.is_array()) {
    // A table is no line to search, whatever it holds: neither area is read.
    return lookup.is_error() ? EvalResult(lookup) : EvalResult::error(CellError::Value);
  }
  if ((!vertical && !horizontal) || (vertical && r.row_count() != l.row_count()) ||
      (horizontal && r.col_count() != l.col_count()) || lookup.is_array()) {
    return call_registered_function(evaluator, "XLOOKUP", args);
  }
  std::vector<FunctionArg> xargs{FunctionArg{lookup, false},
                                 FunctionArg{evaluator.read_area(lookup_area, false), true}};
  const auto mode = [&](std::size_t i) {
    return FunctionArg{is_omitted(args, i) ? Value::number(0.0) : evaluator.evaluate_value(args[i]), false};
  };
  if (!is_omitted(args, 5)) {
    xargs.push_back(mode(4));
    xargs.push_back(mode(5));
  } else if (!is_omitted(args, 4)) {
    xargs.push_back(mode(4));
  }
  const Value answer = invoke_registry(evaluator, xmatch, std::move(xargs));
  if (answer.is_number()) {
    const std::optional<std::uint64_t> p = accepted_position(answer);
    if (!p) return EvalResult::error(CellError::Value);
    const std::uint64_t line = (vertical ? std::uint64_t{r.start.row} : std::uint64_t{r.start.col}) + *p;
    if (line > (vertical ? r.end.row : r.end.col)) return EvalResult::error(CellError::Ref);
    const auto at = static_cast<std::uint32_t>(line);
    const RangeRef hit = vertical ? RangeRef::make(at, r.start.col, at, r.end.col)
                                  : RangeRef::make(r.start.row, at, r.end.row, at);
    return Reference{SheetRange{hit, return_area.sheet}};
  }
  if (answer.is_error()) {
    if (answer.error_value() == CellError::NA && !is_omitted(args, 3)) return evaluator.evaluate(args[3]);
    return answer;
  }
  return EvalResult::error(CellError::Value);
}

EvalResult evaluate_xlookup(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.size() < 3 || args.size() > 6) return call_registered_function(evaluator, "XLOOKUP", args);
  const EvalResult lookup_area = evaluator.evaluate(args[1]);
  const EvalResult return_area = evaluator.evaluate(args[2]);
  const FunctionSpec* xmatch = functions::lookup_function("XMATCH");
  if (!is_single_area(lookup_area) || !is_single_area(return_area) || xmatch == nullptr) {
    return call_registered_function(evaluator, "XLOOKUP", args);
  }
  const Value lookup = evaluator.evaluate_value(args[0]);
  return xlookup_areas(evaluator, *xmatch, lookup, lookup_area.reference().front(),
                       return_area.reference().front(), args);
}

// ---- SUBTOTAL and AGGREGATE ----

// Areas over this many cells are walked over their stored cells only, when
// no spilled value can lie in them: blanks add nothing to any statistic.
constexpr std::uint64_t kCellByCellLimit = 65'536;

struct SubtotalRules {
  bool aggregate = false;
  std::uint32_t function_number = 0;
  bool hide_all_hidden = false;  // every hidden row is left out
  bool hide_filtered = false;    // rows hidden by a filter are left out
  bool skip_nested = false;      // cells with SUBTOTAL/AGGREGATE formulas are left out
  bool skip_errors = false;

  SubtotalRules(bool is_aggregate, std::uint32_t number, std::uint32_t options)
      : aggregate(is_aggregate), function_number(number) {
    hide_all_hidden = options == 1 || options == 3 || options == 5 || options == 7;
    hide_filtered = !aggregate && !hide_all_hidden;
    skip_nested = !aggregate || options <= 3;
    skip_errors = options == 2 || options == 3 || options == 6 || options == 7;
  }
};

// Whether the text holds the ASCII upper-case needle, letter case ignored.
bool contains_ascii_ci(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (core::starts_with_ascii_ci(text.substr(i), needle)) return true;
  }
  return false;
}

bool is_nested_formula(const model::CellView& cell) {
  if (!cell.has_formula()) return false;
  const std::string text = cell.formula()->text();
  return contains_ascii_ci(text, "SUBTOTAL(") || contains_ascii_ci(text, "AGGREGATE(");
}

bool row_left_out(const SubtotalRules& rules, const model::Sheet& sheet, std::uint32_t row) {
  if (rules.hide_all_hidden) return sheet.row_hidden(row);
  return rules.hide_filtered && sheet.row_hidden_by_filter(row);
}

void append_cell_value(const SubtotalRules& rules, Value v, std::vector<Value>& values) {
  if (v.is_empty() || (rules.skip_errors && v.is_error())) return;
  values.push_back(std::move(v));
}

// Every cell of the range, row by row, read through the context.
void collect_cells(Evaluator& evaluator, const SubtotalRules& rules, const model::Sheet& sheet,
                   std::uint64_t sheet_index, const RangeRef& range, std::vector<Value>& values) {
  RecalcContext& context = evaluator.context();
  for (std::uint32_t row = range.start.row;; ++row) {
    if (!row_left_out(rules, sheet, row)) {
      for (std::uint32_t col = range.start.col;; ++col) {
        bool nested = false;
        if (rules.skip_nested) {
          if (std::optional<model::CellView> cell = sheet.cell(row, col)) nested = is_nested_formula(*cell);
        }
        if (!nested) append_cell_value(rules, context.cell_value(sheet_index, row, col), values);
        if (col == range.end.col) break;
      }
    }
    if (row == range.end.row) break;
  }
}

bool spills_may_reach(RecalcContext& context, const model::Sheet& sheet, std::uint64_t sheet_index) {
  return !sheet.spill_ranges.empty() || !sheet.spill_values.empty() ||
         context.sheet_has_run_spill(sheet_index);
}

// The stored cells of the range, row-major; false (nothing appended) when a
// spill may put values into cells that are not stored.
bool collect_stored_cells(Evaluator& evaluator, const SubtotalRules& rules, const model::Sheet& sheet,
                          std::uint64_t sheet_index, const RangeRef& range, std::vector<Value>& values) {
  RecalcContext& context = evaluator.context();
  if (spills_may_reach(context, sheet, sheet_index)) return false;
  const std::size_t start = values.size();
  std::optional<std::uint32_t> row_seen;
  bool row_out = false;
  for (auto [pos, cell] : sheet.cells.iter_range(range)) {
    if (pos.row != row_seen) {
      row_seen = pos.row;
      row_out = row_left_out(rules, sheet, pos.row);
    }
    if (row_out || (rules.skip_nested && is_nested_formula(cell))) continue;
    append_cell_value(
        rules, cell.has_formula() ? context.cell_value(sheet_index, pos.row, pos.col) : cell.value(), values);
  }
  // A formula evaluated during the walk may have started spilling.
  if (context.sheet_has_run_spill(sheet_index)) {
    values.resize(start);
    return false;
  }
  return true;
}

[[gnu::noinline]] void collect_area(Evaluator& evaluator, const SubtotalRules& rules, const SheetRange& area,
                                    std::vector<Value>& values) {
  const model::Sheet* sheet = evaluator.context().sheet(area.sheet);
  if (sheet == nullptr) return;  // every cell reads Empty, which adds nothing
  const RangeRef range = evaluator.clip_to_used_range(area);
  if (range.cell_count() > kCellByCellLimit &&
      collect_stored_cells(evaluator, rules, *sheet, area.sheet, range, values)) {
    return;
  }
  collect_cells(evaluator, rules, *sheet, area.sheet, range, values);
}

// Adds one evaluated data argument; an error value ends the call. For
// AGGREGATE, OFFSET or INDIRECT over an array of positions (`of_positions`)
// answer the values of the cells they reach, and those stand for the cells.
[[gnu::noinline]] std::optional<Value> take_data(Evaluator& evaluator, const SubtotalRules& rules,
                                                 bool of_positions, const EvalResult& r,
                                                 std::vector<Value>& values) {
  if (r.is_reference()) {
    for (const SheetRange& area : r.reference()) collect_area(evaluator, rules, area, values);
    return std::nullopt;
  }
  if (r.is_value() && r.value().is_array() && of_positions) {
    for (const Value& e : r.value().array_value().values()) append_cell_value(rules, e, values);
    return std::nullopt;
  }
  if (r.is_lambda() || !rules.aggregate) return Value::error(CellError::Value);
  const Value& v = r.value();
  if (rules.function_number <= 13) return v.is_error() ? v : Value::error(CellError::Value);
  if (v.is_array()) {
    const Value dense = evaluator.densify(v);
    if (dense.is_error()) return dense;
    for (const Value& e : dense.array_value().values()) {
      if (!(rules.skip_errors && e.is_error())) values.push_back(e);
    }
  } else if (!(rules.skip_errors && v.is_error())) {
    values.push_back(v);
  }
  return std::nullopt;
}

// SUBTOTAL once per element of the arrays of references (OFFSET or INDIRECT
// over several positions), each element's areas joined to what the other
// arguments hold; an element that is an error gives that error.
[[gnu::noinline]] EvalResult subtotal_per_reference(Evaluator& evaluator, const SubtotalRules& rules,
                                                    const std::vector<Value>& others,
                                                    std::span<const ReferenceGrid> grids, const std::optional<Value>& k) {
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  for (const ReferenceGrid& grid : grids) {
    rows = std::max(rows, grid.rows);
    cols = std::max(cols, grid.cols);
  }
  std::vector<Value> cells;
  cells.reserve(rows * cols);
  for (std::uint64_t i = 0; i < rows; ++i) {
    for (std::uint64_t j = 0; j < cols; ++j) {
      std::vector<Value> values = others;
      std::optional<Value> ended;
      for (const ReferenceGrid& grid : grids) {
        const EvalResult element = grid.at(i, j);
        if (element.is_reference()) {
          ended = take_data(evaluator, rules, false, element, values);
        } else {
          ended = evaluator.to_value(element);
        }
        if (ended) break;
      }
      cells.push_back(ended ? std::move(*ended)
                            : functions::aggregate_by_number(rules.function_number, values, k).to_scalar());
    }
  }
  std::optional<core::Array> out = core::Array::create(rows, cols, std::move(cells));
  if (!out) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*out));
}

EvalResult evaluate_subtotal(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  const bool aggregate = name == "AGGREGATE";
  if (args.size() < (aggregate ? 3u : 2u)) return EvalResult::error(CellError::Value);
  const core::CellResult<double> number = evaluator.optional_number_arg(args, 0, 0.0);
  if (!number.ok()) return EvalResult::error(number.error());
  std::uint32_t function_number = clamp_to_u32(number.value());
  std::uint32_t options = 0;
  std::size_t first_data = 1;
  if (aggregate) {
    const core::CellResult<double> o = evaluator.optional_number_arg(args, 1, 0.0);
    if (!o.ok()) return EvalResult::error(o.error());
    options = clamp_to_u32(o.value());
    first_data = 2;
  } else if (function_number >= 101) {
    function_number -= 100;
    options = 5;
  }
  if (function_number < 1 || function_number > (aggregate ? 19u : 11u))
    return EvalResult::error(CellError::Value);
  const SubtotalRules rules(aggregate, function_number, options);
  std::size_t end_data = args.size();
  std::optional<Value> k;
  if (aggregate && function_number >= 14) {
    end_data = first_data + 1;
    if (args.size() > end_data) k = evaluator.evaluate_value(args[end_data]);
  }
  std::vector<Value> values;
  std::vector<ReferenceGrid> grids;
  for (std::size_t i = first_data; i < end_data; ++i) {
    // SUBTOTAL answers once per reference of an array of them; AGGREGATE
    // joins their cells.
    ReferenceArgument r = aggregate ? ReferenceArgument{evaluator.evaluate(args[i]), std::nullopt}
                                    : evaluate_reference_argument(evaluator, args[i]);
    if (r.grid) {
      grids.push_back(std::move(*r.grid));
      continue;
    }
    const bool of_positions = aggregate && is_reference_function_call(args[i]);
    if (std::optional<Value> ended = take_data(evaluator, rules, of_positions, r.single, values)) {
      return std::move(*ended);
    }
  }
  if (!grids.empty()) return subtotal_per_reference(evaluator, rules, values, grids, k);
  return functions::aggregate_by_number(function_number, values, k);
}

const SpecialFunction kLookupFunctions[] = {
    {"LOOKUP", evaluate_lookup},   {"VLOOKUP", evaluate_vlookup},   {"HLOOKUP", evaluate_vlookup},
    {"XLOOKUP", evaluate_xlookup}, {"SUBTOTAL", evaluate_subtotal}, {"AGGREGATE", evaluate_subtotal},
};

}  // namespace

std::span<const SpecialFunction> lookup_special_functions() { return kLookupFunctions; }

}  // namespace tabloom::calc
