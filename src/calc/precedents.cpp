// collect_precedents: one pre-order pass over a formula's syntax tree that
// records the ranges the formula reads and decides whether it is volatile.
// The walk uses an explicit stack; the bounding ranges of range operators
// are gathered per subtree on the way back up instead of by re-walking the
// operands, so deep trees cost neither native stack nor quadratic time.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/dep_graph.h"
#include "calc/dispatch.h"
#include "calc/internal/graph_fill.h"
#include "core/unicode.h"
#include "formula/adjust.h"
#include "formula/ast.h"
#include "functions/catalog.h"
#include "functions/registry.h"
#include "model/cell.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::calc {

namespace {

using formula::Expr;

// A call of a function the catalog marks volatile (NOW, OFFSET ...).
bool is_volatile_function(std::string_view name) {
  const functions::CatalogRow* row = functions::find_catalog_row(name);
  return row != nullptr && row->is_volatile;
}

bool is_literal_or_missing(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Number: case Expr::Kind::Text: case Expr::Kind::Bool: case Expr::Kind::Error:
    case Expr::Kind::Array: case Expr::Kind::Missing: return true;
    default: return false;
  }
}

class PrecedentWalk {
 public:
  // A tree shared between formulas is walked where it stands, its relative
  // references read as moved by (row_offset, col_offset).
  PrecedentWalk(const model::Workbook& workbook, std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                std::int64_t row_offset = 0, std::int64_t col_offset = 0)
      : wb_(workbook), sheet_(sheet), row_(row), col_(col), row_offset_(row_offset), col_offset_(col_offset) {}

  // Whether the ranges found move with the formula's row: recorded from
  // references only, so that the same tree one row further down reads the
  // same ranges with their relative rows one more (names, structured
  // references, range operators over other operands and SUMIF's resized
  // range may not).
  bool moves_with_row() const { return moves_with_row_; }

  FormulaPrecedents run(const Expr& root) {
    // A null entry marks the end of the innermost open range-operator subtree.
    std::vector<const Expr*> stack;
    stack.push_back(&root);
    while (!stack.empty()) {
      const Expr* node = stack.back();
      stack.pop_back();
      if (node == nullptr) {
        leave_group();
        continue;
      }
      visit(*node);
      if (opens_group(*node)) {
        moves_with_row_ = false;
        enter_group();
        stack.push_back(nullptr);
      }
      push_children(*node, stack);
    }
    return finish();
  }

 private:
  // A range operator's subtree: its records' bounding range per sheet, in
  // order of each sheet's first occurrence.
  struct Group {
    std::vector<SheetRange> bounds;
    // Sheet → position in bounds, kept once bounds grows past a few sheets.
    std::unordered_map<std::uint64_t, std::size_t, detail::SheetIndexHash> where;
  };
  struct Entry {
    SheetRange range;
    std::uint32_t group;  // kNoGroup: a plain record; else the group's bounds go here
  };
  static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

  // Same order as Expr::walk: popping yields the children left to right for
  // binary operators and callees, last to first for arguments and elements.
  static void push_children(const Expr& e, std::vector<const Expr*>& stack) {
    switch (e.kind()) {
      case Expr::Kind::Array:
        for (const auto& row : e.get_if<formula::ArrayNode>()->rows) {
          for (const Expr& element : row) stack.push_back(&element);
        }
        break;
      case Expr::Kind::Unary:
        if (const auto& operand = e.get_if<formula::UnaryNode>()->operand) stack.push_back(operand.get());
        break;
      case Expr::Kind::Binary: {
        const auto* b = e.get_if<formula::BinaryNode>();
        if (b->right) stack.push_back(b->right.get());
        if (b->left) stack.push_back(b->left.get());
        break;
      }
      case Expr::Kind::Function:
        for (const Expr& arg : e.get_if<formula::FunctionNode>()->args) stack.push_back(&arg);
        break;
      case Expr::Kind::Invoke: {
        const auto* inv = e.get_if<formula::InvokeNode>();
        for (const Expr& arg : inv->args) stack.push_back(&arg);
        if (inv->callee) stack.push_back(inv->callee.get());
        break;
      }
      case Expr::Kind::Paren:
        if (const auto& inner = e.get_if<formula::ParenNode>()->inner) stack.push_back(inner.get());
        break;
      default: break;
    }
  }

  static bool opens_group(const Expr& e) {
    const auto* b = e.get_if<formula::BinaryNode>();
    if (b == nullptr || b->op != formula::BinaryOp::Range) return false;
    const bool left_ref = b->left && b->left->is(Expr::Kind::Ref);
    const bool right_ref = b->right && b->right->is(Expr::Kind::Ref);
    return !(left_ref && right_ref);
  }

  void enter_group() {
    const auto g = static_cast<std::uint32_t>(groups_.size());
    groups_.emplace_back();
    entries_.push_back(Entry{SheetRange{}, g});
    open_.push_back(g);
  }

  void leave_group() {
    const std::uint32_t g = open_.back();
    open_.pop_back();
    if (open_.empty()) return;
    for (const SheetRange& r : groups_[g].bounds) widen(groups_[open_.back()], r);
  }

  static void widen(Group& group, const SheetRange& r) {
    constexpr std::size_t kLinear = 16;
    if (group.bounds.size() <= kLinear) {
      for (SheetRange& b : group.bounds) {
        if (b.sheet == r.sheet) {
          b.range = b.range.union_with(r.range);
          return;
        }
      }
      group.bounds.push_back(r);
      if (group.bounds.size() > kLinear) {
        for (std::size_t i = 0; i < group.bounds.size(); ++i) group.where.emplace(group.bounds[i].sheet, i);
      }
      return;
    }
    auto [it, inserted] = group.where.try_emplace(r.sheet, group.bounds.size());
    if (inserted) {
      group.bounds.push_back(r);
    } else {
      group.bounds[it->second].range = group.bounds[it->second].range.union_with(r.range);
    }
  }

  void record(std::uint64_t sheet, const core::RangeRef& range) {
    const SheetRange r{range, sheet};
    entries_.push_back(Entry{r, kNoGroup});
    if (!open_.empty()) widen(groups_[open_.back()], r);
  }

  // Once for each sheet the reference's sheet part names.
  void record_on_sheets(const formula::RefSheet& sheets, const core::RangeRef& range) {
    switch (sheets.kind) {
      case formula::RefSheet::Kind::None: record(sheet_, range); break;
      case formula::RefSheet::Kind::Single:
        if (auto index = wb_.sheet_index_by_name(sheets.first)) record(*index, range);
        break;
      case formula::RefSheet::Kind::Span: {
        const auto first = wb_.sheet_index_by_name(sheets.first);
        const auto last = wb_.sheet_index_by_name(sheets.last);
        if (!first || !last) break;
        for (std::size_t s = std::min(*first, *last); s <= std::max(*first, *last); ++s) record(s, range);
        break;
      }
    }
  }

  void visit(const Expr& e) {
    switch (e.kind()) {
      case Expr::Kind::Ref: {
        const auto* ref = e.get_if<formula::RefExpr>();
        record_on_sheets(ref->sheet, range_of(*ref));
        break;
      }
      case Expr::Kind::Name: visit_name(e.get_if<formula::NameNode>()->name); break;
      case Expr::Kind::Structured: {
        is_volatile_ = true;
        moves_with_row_ = false;
        auto area = resolve_structured_reference(wb_, sheet_, row_, col_, *e.get_if<formula::StructuredRef>());
        if (area.ok()) record(area.value().sheet, area.value().range);
        break;
      }
      case Expr::Kind::Function: visit_call(*e.get_if<formula::FunctionNode>()); break;
      default: break;
    }
  }

  void visit_name(const std::string& name) {
    is_volatile_ = true;
    moves_with_row_ = false;
    if (name.find('[') != std::string::npos || name.find('!') != std::string::npos) return;
    if (wb_.defined_name(name, sheet_) != nullptr) return;
    const auto found = wb_.table_by_name(name);
    if (!found) return;
    const model::Sheet* table_sheet = wb_.sheet(found->first);
    if (table_sheet == nullptr || found->second >= table_sheet->tables.size()) return;
    if (auto data = table_sheet->tables[found->second].data_range()) record(found->first, *data);
  }

  void visit_call(const formula::FunctionNode& call) {
    const std::string& name = call.name;
    if (core::equals_ascii_ci(name, "image") && !call.args.empty()) {
      if (const auto* text = call.args[0].get_if<formula::TextNode>()) {
        if (auto cell = model::parse_cell_image_source(text->view())) {
          record(sheet_, core::RangeRef::from_cell(*cell));
          return;
        }
      }
    }
    if (call.args.size() == 3 && (name == "SUMIF" || name == "AVERAGEIF")) {
      moves_with_row_ = false;
      const auto* criteria_range = call.args[0].get_if<formula::RefExpr>();
      const auto* sum_range = call.args[2].get_if<formula::RefExpr>();
      if (criteria_range != nullptr && sum_range != nullptr) {
        const core::RangeRef shape = range_of(*criteria_range);
        const core::RangeRef start = range_of(*sum_range);
        const std::uint64_t end_row = std::min<std::uint64_t>(
            std::uint64_t{start.start.row} + shape.row_count() - 1, core::kLastRow);
        const std::uint64_t end_col = std::min<std::uint64_t>(
            std::uint64_t{start.start.col} + shape.col_count() - 1, core::kLastCol);
        record_on_sheets(sum_range->sheet,
                         core::RangeRef::make(start.start.row, start.start.col, static_cast<std::uint32_t>(end_row),
                                              static_cast<std::uint32_t>(end_col)));
      } else if (!is_literal_or_missing(call.args[2])) {
        is_volatile_ = true;
      }
      return;
    }
    if (is_volatile_function(name)) {
      is_volatile_ = true;
      return;
    }
    if (functions::lookup_function(name) == nullptr && !is_evaluator_special(name) &&
        wb_.defined_name(name, sheet_) != nullptr) {
      is_volatile_ = true;
    }
  }

  FormulaPrecedents finish() {
    FormulaPrecedents out;
    out.is_volatile = is_volatile_;
    out.ranges.reserve(entries_.size());
    for (const Entry& entry : entries_) {
      if (entry.group == kNoGroup) {
        out.ranges.push_back(entry.range);
      } else {
        const auto& bounds = groups_[entry.group].bounds;
        out.ranges.insert(out.ranges.end(), bounds.begin(), bounds.end());
      }
    }
    return out;
  }

  const model::Workbook& wb_;
  // The range a reference of the walked tree covers at the formula's place.
  core::RangeRef range_of(const formula::RefExpr& ref) const {
    if (row_offset_ == 0 && col_offset_ == 0) return ref.to_range();
    return formula::RefExpr{formula::RefSheet{}, formula::offset_relative_target(ref.target, row_offset_, col_offset_)}
        .to_range();
  }

  std::uint64_t sheet_;
  std::uint32_t row_;
  std::uint32_t col_;
  std::int64_t row_offset_;
  std::int64_t col_offset_;
  bool is_volatile_ = false;
  bool moves_with_row_ = true;
  std::vector<Entry> entries_;
  std::vector<Group> groups_;
  std::vector<std::uint32_t> open_;
};

}  // namespace

bool GraphFiller::below_follows(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                                const model::SavedFormula& formula) const {
  const void* body = formula.body_id();
  if (body == nullptr || row >= core::kLastRow) return false;
  const model::Sheet* s = workbook_.sheet(sheet);
  const std::optional<model::CellView> below = s == nullptr ? std::nullopt : s->cell(row + 1, col);
  if (!below || !below->has_formula()) return false;
  const model::SavedFormula& next = *below->formula();
  return next.body_id() == body && std::int64_t{next.row_offset()} == std::int64_t{formula.row_offset()} + 1 &&
         next.col_offset() == formula.col_offset();
}

bool GraphFiller::left_below_follows(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const {
  if (col == 0) return false;
  if (left_.sheet == sheet && left_.row == row && left_.col + 1 == col && left_.body != nullptr) {
    return left_.below_follows;
  }
  const model::Sheet* s = workbook_.sheet(sheet);
  const std::optional<model::CellView> left = s == nullptr ? std::nullopt : s->cell(row, col - 1);
  return left && left->has_formula() && below_follows(sheet, row, col - 1, *left->formula());
}

GraphFiller::Tail& GraphFiller::tail_of(std::uint64_t sheet, std::uint32_t col) {
  if (!tails_held_ || sheet != tails_sheet_) {
    if (tails_held_) other_tails_[tails_sheet_] = std::move(tails_);
    tails_ = std::vector<Tail>();
    if (auto it = other_tails_.find(sheet); it != other_tails_.end()) {
      tails_ = std::move(it->second);
      other_tails_.erase(it);
    }
    tails_sheet_ = sheet;
    tails_held_ = true;
  }
  if (col >= tails_.size()) tails_.resize(std::size_t{col} + 1);
  return tails_[col];
}

bool GraphFiller::add(std::uint64_t sheet, core::CellRef pos, const model::SavedFormula& formula) {
  const CellKey key{sheet, pos.row, pos.col};
  Tail& tail = tail_of(sheet, pos.col);
  const model::ExprRef& shared = formula.cached_expr();
  const void* body = formula.body_id();
  const bool follows = shared != nullptr && tail.body == body && pos.row != 0 && tail.row + 1 == pos.row &&
                       std::int64_t{tail.row_offset} + 1 == formula.row_offset() &&
                       tail.col_offset == formula.col_offset();
  // Two cells above of the same tree in one run pin down which rows of the
  // run's shape are relative: this cell's precedents are that shape here.
  if (follows && tail.moves_with_row && tail.streak >= 2 && graph_.extend_run_below(key, tail.run_hint)) {
    ++tail.row;
    ++tail.row_offset;
    ++tail.streak;
    // Nothing joins this cell across; two stores, not a copy, on this path.
    left_.body = nullptr;
    left_.streak = 0;
    return true;
  }
  // The same across the row, for a cell that is not to join the cell above
  // (a tree that moves with the row moves with the column too).
  const bool follows_left = shared != nullptr && left_.body == body && left_.sheet == sheet && left_.row == pos.row &&
                            pos.col != 0 && left_.col + 1 == pos.col && left_.row_offset == formula.row_offset() &&
                            std::int64_t{left_.col_offset} + 1 == formula.col_offset();
  const bool down_next = below_follows(sheet, pos.row, pos.col, formula);
  if (follows_left && !follows && !down_next && left_.moves_with_row && left_.streak >= 2 &&
      graph_.extend_run_right(key, left_.run_hint)) {
    ++left_.col;
    ++left_.col_offset;
    ++left_.streak;
    left_.below_follows = false;
    tail = Tail{body, pos.row, formula.row_offset(), formula.col_offset(), 1, detail::kNoValue, left_.moves_with_row};
    return true;
  }
  bool moves_with_row = false;
  if (shared != nullptr) {
    PrecedentWalk walk(workbook_, sheet, pos.row, pos.col, formula.row_offset(), formula.col_offset());
    record_ = walk.run(*shared);
    moves_with_row = walk.moves_with_row();
  } else if (const model::ExprRef tree = formula.expr_view()) {
    record_ = collect_precedents(*tree, workbook_, sheet, pos.row, pos.col);
  } else {
    tail = Tail{};
    left_ = Left{};
    return false;
  }
  // Runs across give way to runs down: neither this cell nor the one left
  // of it joins across when the cell below either continues its tree.
  const bool across = !down_next && !left_below_follows(sheet, pos.row, pos.col);
  const DependencyGraph::Joined joined = graph_.add_formula_joining(key, record_, across);
  using Joined = DependencyGraph::Joined;
  tail = Tail{body,          pos.row, formula.row_offset(), formula.col_offset(),
              joined == Joined::Above && follows ? tail.streak + 1 : 1, detail::kNoValue, moves_with_row};
  const std::uint32_t streak =
      joined == Joined::Left ? (follows_left ? left_.streak + 1 : 1) : joined == Joined::Above ? 0 : 1;
  left_ = Left{Tail{body, pos.row, formula.row_offset(), formula.col_offset(), streak, detail::kNoValue, moves_with_row},
               sheet, pos.col, down_next};
  return true;
}

bool GraphFiller::join_right(const CellKey& key) {
  if (key.col >= core::kLastCol) return false;
  const model::Sheet* s = workbook_.sheet(key.sheet);
  if (s == nullptr) return false;
  const std::optional<model::CellView> right = s->cell(key.row, key.col + 1);
  if (!right || !right->has_formula()) return false;
  const std::optional<model::CellView> here = s->cell(key.row, key.col);
  if (!here || !here->has_formula()) return false;
  if (below_follows(key.sheet, key.row, key.col, *here->formula()) ||
      below_follows(key.sheet, key.row, key.col + 1, *right->formula())) {
    return false;
  }
  return graph_.join_with_right(key);
}

FormulaPrecedents collect_precedents(const formula::Expr& tree, const model::Workbook& workbook, std::uint64_t sheet,
                                     std::uint32_t row, std::uint32_t col) {
  return PrecedentWalk(workbook, sheet, row, col).run(tree);
}

std::optional<FormulaPrecedents> collect_precedents(const model::SavedFormula& formula,
                                                    const model::Workbook& workbook, std::uint64_t sheet,
                                                    std::uint32_t row, std::uint32_t col) {
  if (const model::ExprRef& shared = formula.cached_expr()) {
    return PrecedentWalk(workbook, sheet, row, col, formula.row_offset(), formula.col_offset()).run(*shared);
  }
  const model::ExprRef tree = formula.expr_view();
  if (!tree) return std::nullopt;
  return collect_precedents(*tree, workbook, sheet, row, col);
}

}  // namespace tabloom::calc
