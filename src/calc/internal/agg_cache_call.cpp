// Conditional aggregations served by the row-set cache of criteria pairs.
// The call is taken only when nothing it does can differ from the ordinary
// path: every range is a written one-column reference over stored values
// and formulas the run has computed (the pending ones are evaluated first,
// as reading the range would evaluate them), every criterion is built from
// literals, operators and one-cell references (so evaluating it twice is
// harmless), and the cells the ordinary path would charge to the formula's
// budget are charged here too.
#include "calc/internal/agg_cache_call.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "calc/criteria_memo.h"
#include "calc/dispatch.h"
#include "functions/criteria.h"
#include "functions/registry.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::Value;
using formula::Expr;

namespace {

// How a function lays out its arguments.
enum class Layout : std::uint8_t {
  TargetIfs,  // target, then (range, criterion) pairs
  CountIfs,   // (range, criterion) pairs
  CountIf,    // range, criterion
  RangeIf,    // range, criterion, [sum range stretched to the range's shape]
};

struct PairsFunction {
  std::string_view name;
  AggregateKind kind;
  Layout layout;
};

constexpr PairsFunction kPairsFunctions[] = {
    {"SUMIFS", AggregateKind::Sum, Layout::TargetIfs},
    {"AVERAGEIFS", AggregateKind::Average, Layout::TargetIfs},
    {"MINIFS", AggregateKind::Min, Layout::TargetIfs},
    {"MAXIFS", AggregateKind::Max, Layout::TargetIfs},
    {"COUNTIFS", AggregateKind::Count, Layout::CountIfs},
    {"COUNTIF", AggregateKind::Count, Layout::CountIf},
    {"SUMIF", AggregateKind::Sum, Layout::RangeIf},
    {"AVERAGEIF", AggregateKind::Average, Layout::RangeIf},
};

// Literals, parentheses, arithmetic, text and comparison operators and
// references to one cell of one sheet: evaluating such an expression reads
// at most the cells it names and draws no random numbers.
bool is_simple_criterion(const Evaluator& evaluator, const Expr& arg) {
  if (arg.is(Expr::Kind::Missing)) return false;
  bool simple = true;
  arg.walk([&simple, &evaluator](const Expr& e) {
    switch (e.kind()) {
      case Expr::Kind::Number:
      case Expr::Kind::Text:
      case Expr::Kind::Bool:
      case Expr::Kind::Error:
      case Expr::Kind::Paren:
        return;
      case Expr::Kind::Unary: {
        const formula::UnaryOp op = e.get_if<formula::UnaryNode>()->op;
        if (op != formula::UnaryOp::Neg && op != formula::UnaryOp::Plus && op != formula::UnaryOp::Percent)
          simple = false;
        return;
      }
      case Expr::Kind::Binary: {
        const formula::BinaryOp op = e.get_if<formula::BinaryNode>()->op;
        if (op == formula::BinaryOp::Range || op == formula::BinaryOp::Union || op == formula::BinaryOp::Intersect)
          simple = false;
        return;
      }
      case Expr::Kind::Ref: {
        const auto* ref = e.get_if<formula::RefExpr>();
        if (ref->sheet.is_span() || ref->sheet.is_external()) {
          simple = false;
        } else if (!formula::RefExpr{formula::RefSheet{}, evaluator.placed_target(*ref)}.to_range().is_single_cell()) {
          simple = false;
        }
        return;
      }
      default:
        simple = false;
        return;
    }
  });
  return simple;
}

struct CallShape {
  std::size_t first_pair = 0;
  std::size_t pairs = 0;
};

std::optional<CallShape> call_shape(Layout layout, std::size_t n) {
  switch (layout) {
    case Layout::TargetIfs:
      if (n < 3 || (n - 1) % 2 != 0) return std::nullopt;
      return CallShape{1, (n - 1) / 2};
    case Layout::CountIfs:
      if (n < 2 || n % 2 != 0) return std::nullopt;
      return CallShape{0, n / 2};
    case Layout::CountIf:
      if (n != 2) return std::nullopt;
      return CallShape{0, 1};
    case Layout::RangeIf:
      if (n != 2 && n != 3) return std::nullopt;
      return CallShape{0, 1};
  }
  return std::nullopt;
}

// The target area as the ordinary call reads it; none when it is not a
// written single area.
std::optional<AggArea> target_area(Evaluator& evaluator, Layout layout, std::span<const Expr> args,
                                   const AggArea& first_range) {
  switch (layout) {
    case Layout::TargetIfs: {
      std::optional<SheetRange> area = literal_single_area(evaluator, args[0]);
      if (!area) return std::nullopt;
      return AggArea{area->sheet, area->range};
    }
    case Layout::RangeIf: {
      if (args.size() == 2) return first_range;
      std::optional<SheetRange> area = literal_single_area(evaluator, args[2]);
      if (!area) return std::nullopt;
      const core::RangeRef& shape = first_range.range;
      return AggArea{area->sheet, resize_from_corner(area->range, shape.row_count(), shape.col_count())};
    }
    case Layout::CountIfs:
    case Layout::CountIf:
      break;
  }
  return std::nullopt;
}

// The call is the whole formula of the run cell being evaluated, outside
// any binding, so the formula's value is the call's.
bool is_whole_formula(const Evaluator& evaluator, std::span<const Expr> args) {
  const Expr* root = evaluator.formula_root;
  if (root == nullptr || !evaluator.bindings.empty() || !root->is(Expr::Kind::Function)) return false;
  return root->get_if<formula::FunctionNode>()->args.data() == args.data();
}

// The one-cell references of the criteria as they stand at the cell; none
// when one does not resolve to a cell, holds a formula or shows a spilled
// value (which a later run may change).
std::optional<std::vector<CellKey>> criterion_inputs(Evaluator& evaluator, std::span<const Expr> args,
                                                     const CallShape& shape) {
  std::vector<CellKey> inputs;
  bool resolved = true;
  for (std::size_t k = 0; k < shape.pairs && resolved; ++k) {
    args[shape.first_pair + 2 * k + 1].walk([&](const Expr& e) {
      const auto* ref = e.get_if<formula::RefExpr>();
      if (ref == nullptr || !resolved) return;
      core::CellResult<Reference> areas = evaluator.resolve_reference(*ref);
      if (!areas.ok() || areas.value().size() != 1 || !areas.value().front().range.is_single_cell()) {
        resolved = false;
        return;
      }
      const SheetRange& area = areas.value().front();
      const model::Sheet* sheet = evaluator.context().sheet(area.sheet);
      if (sheet == nullptr || sheet->spill_values.count(area.range.start) != 0) {
        resolved = false;
        return;
      }
      if (auto cell = sheet->cell(area.range.start); cell && cell->has_formula()) {
        resolved = false;
        return;
      }
      inputs.push_back(CellKey{area.sheet, area.range.start.row, area.range.start.col});
    });
  }
  if (!resolved) return std::nullopt;
  return inputs;
}

// Leaves the memo of a whole-formula call with the run's memos. An edit
// tests a memo over formula values again once those formulas are
// evaluated, so a call that read one keeps a memo only while the run has
// met no circular reference: no formula it read can then read it.
void record_memo(Evaluator& evaluator, std::span<const Expr> args, const CallShape& shape,
                 std::span<const AggArea> areas, const std::optional<AggArea>& target, std::uint32_t tail,
                 std::span<const functions::Criterion> criteria) {
  for (const AggArea& area : areas) {
    const core::RangeRef& r = area.range;
    const std::optional<bool> formulas =
        evaluator.context().aggregation_caches().column_has_formula_in(area.sheet, r.start.col, r.start.row, r.end.row);
    if (!formulas || (*formulas && evaluator.context().run.met_circular)) return;
  }
  std::optional<std::vector<CellKey>> inputs = criterion_inputs(evaluator, args, shape);
  if (!inputs) return;
  CriteriaMemo memo;
  memo.pairs.reserve(shape.pairs);
  for (std::size_t k = 0; k < shape.pairs; ++k) {
    AggArea written = areas[k];
    written.range.end.row += tail;
    memo.pairs.push_back(CriteriaMemo::Pair{written, criteria[k]});
  }
  if (target) {
    memo.target = *target;
    memo.target->range.end.row += tail;
  }
  memo.inputs = std::move(*inputs);
  evaluator.context().criteria_memos->record(CellKey{evaluator.sheet, evaluator.row, evaluator.col},
                                             std::move(memo));
}

}  // namespace

std::uint32_t blank_tail_rows(Evaluator& evaluator, std::span<const AggArea> areas) {
  if (areas.empty()) return 0;
  std::uint32_t tail = areas.front().range.row_count() - 1;
  for (const AggArea& area : areas) {
    const core::RangeRef& r = area.range;
    if (evaluator.context().sheet(area.sheet) == nullptr) return 0;
    const std::optional<core::RangeRef> used = evaluator.context().used_range(area.sheet);
    const std::uint32_t last = used ? std::max(used->end.row, r.start.row) : r.start.row;
    tail = std::min(tail, r.end.row > last ? r.end.row - last : 0u);
  }
  return tail;
}

[[gnu::noinline]] std::optional<EvalResult> cached_criteria_pairs_call(Evaluator& evaluator,
                                                                       const functions::FunctionSpec& spec,
                                                                       std::span<const Expr> args) {
  const PairsFunction* fn = nullptr;
  for (const PairsFunction& row : kPairsFunctions) {
    if (spec.name == row.name) fn = &row;
  }
  if (fn == nullptr) return std::nullopt;
  // Iterative runs read cells as they change.
  if (evaluator.context().run.iterative) return std::nullopt;
  const std::optional<CallShape> shape = call_shape(fn->layout, args.size());
  if (!shape || shape->pairs > kCriteriaMaxPairs) return std::nullopt;
  for (std::size_t k = 0; k < shape->pairs; ++k) {
    if (!is_simple_criterion(evaluator, args[shape->first_pair + 2 * k + 1])) return std::nullopt;
  }

  // The areas: the pairs' ranges, then the target.
  std::vector<AggArea> areas;
  areas.reserve(shape->pairs + 1);
  for (std::size_t k = 0; k < shape->pairs; ++k) {
    std::optional<SheetRange> area = literal_single_area(evaluator, args[shape->first_pair + 2 * k]);
    if (!area) return std::nullopt;
    areas.push_back(AggArea{area->sheet, area->range});
  }
  // One-row ranges gain nothing from the cache.
  if (areas.front().range.row_count() < 2) return std::nullopt;
  std::optional<AggArea> target;
  std::uint64_t charged = 0;
  for (const AggArea& area : areas) charged += evaluator.read_charge(SheetRange{area.range, area.sheet});
  if (fn->kind != AggregateKind::Count) {
    target = target_area(evaluator, fn->layout, args, areas.front());
    if (!target) return std::nullopt;
    // SUMIF and AVERAGEIF without a sum range read their range once.
    if (fn->layout != Layout::RangeIf || args.size() == 3) {
      charged += evaluator.read_charge(SheetRange{target->range, target->sheet});
    }
    areas.push_back(*target);
  }
  // Whole columns: the rows below the used range are blank in every area,
  // and only a count can change for them (below).
  const std::uint32_t tail = blank_tail_rows(evaluator, areas);
  for (AggArea& area : areas) area.range.end.row -= tail;
  if (target) target->range.end.row -= tail;
  if (areas.front().range.row_count() < 2) return std::nullopt;
  if (!evaluator.context().criteria_areas_cacheable(areas)) return std::nullopt;

  // The criteria, evaluated in argument order as the ordinary call does;
  // the first that cannot be compiled is the answer.
  std::vector<functions::Criterion> criteria;
  criteria.reserve(shape->pairs);
  std::optional<core::CellError> failure;
  for (std::size_t k = 0; k < shape->pairs; ++k) {
    const Value value = evaluator.to_value(evaluator.evaluate(args[shape->first_pair + 2 * k + 1]));
    // An array criterion makes the call element-wise.
    if (value.is_array()) return std::nullopt;
    core::CellResult<functions::Criterion> criterion =
        functions::Criterion::from_argument(value, evaluator.date_system());
    if (!criterion.ok()) {
      if (!failure) failure = criterion.error();
      continue;
    }
    criteria.push_back(std::move(criterion.value()));
  }

  std::optional<Value> answer;
  if (failure) {
    answer = Value::error(*failure);
  } else {
    std::vector<AggCriteriaPair> pairs;
    pairs.reserve(shape->pairs);
    for (std::size_t k = 0; k < shape->pairs; ++k) pairs.push_back(AggCriteriaPair{areas[k], &criteria[k]});
    answer = evaluator.context().criteria_aggregate_pairs(fn->kind, pairs, target);
    const bool blanks_match = std::all_of(criteria.begin(), criteria.end(),
                                          [](const functions::Criterion& c) { return c.matches(Value()); });
    if (answer && answer->is_number() && fn->kind == AggregateKind::Count && tail != 0 && blanks_match) {
      answer = Value::number(answer->number_value() + tail);
    }
  }
  if (!answer || !evaluator.charge_cells(charged)) return std::nullopt;
  if (!failure && evaluator.context().criteria_memos != nullptr && is_whole_formula(evaluator, args)) {
    record_memo(evaluator, args, *shape, areas, target, tail, criteria);
  }
  return EvalResult(std::move(*answer));
}

}  // namespace tabloom::calc
