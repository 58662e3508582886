// The dynamic-array analysis of cell formulas: a walk over the syntax tree,
// bounded by a depth of 64 levels and a budget of 4,096 nodes per formula,
// with the calls that give arrays; which arguments lift an array into an
// element-by-element evaluation comes from the function catalog.
#include "io/xlsx/write/array_formula.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "formula/adjust.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "functions/catalog.h"
#include "model/table.h"

namespace tabloom::io::xlsx {

namespace {

using formula::Expr;

// Reaching either limit gives {true, true}, so a formula too deep or too large to judge counts as
// dynamic. The budget is shared by the cell's tree and the names and texts read along the way.
constexpr std::uint32_t kMaxDepth = 64;
constexpr std::uint32_t kNodeBudget = 4096;
constexpr std::size_t kMaxArguments = 255;

// The state of one analysis, passed by reference through the whole recursion. Only the cache
// outlives it. analyzed_dynamic fills the first five members by position, so their order matters
// there.
struct Context {
  const model::Workbook& workbook;
  ArrayNameCache& cache;
  core::CellRef cell;
  // The LET names in force with the analysis of their values, innermost last. analyze_name
  // searches from the back, so an inner name hides an outer one.
  std::vector<std::pair<std::string, ArrayAnalysis>> let_bindings;
  // The defined names being judged, outermost first. Only an outermost name may use or fill the
  // cache.
  std::vector<std::size_t> name_stack;
  std::uint32_t budget = kNodeBudget;
  // base_depth is the level where the current defined name's body starts, and max_depth is the
  // deepest level reached above it. Together they give a name's own depth, whatever level it was
  // read from.
  std::uint32_t base_depth = 0;
  std::uint32_t max_depth = 0;
  // Set when a limit cut the walk short. The answer then depends on how much budget or depth was
  // left, so it must not be cached for a name.
  bool exhausted = false;
  // Set when the answer may depend on the cell or its place, which also keeps a name's result out
  // of the cache.
  bool position_dependent = false;
  // A filled formula is judged on its body's shared tree: the references of
  // that tree stand moved by (rows, cols), those of names and texts read
  // along the way (not part of the tree) stand as written.
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  bool moving = false;
};

// Clears the move while a tree that is not the cell's own is judged.
class UnmovedScope {
 public:
  // The earlier value is saved rather than assumed true, so that nested scopes, such as a name
  // read inside another name, restore the right state.
  explicit UnmovedScope(Context& ctx) : ctx_(ctx), saved_(ctx.moving) { ctx.moving = false; }
  ~UnmovedScope() { ctx_.moving = saved_; }
  UnmovedScope(const UnmovedScope&) = delete;
  UnmovedScope& operator=(const UnmovedScope&) = delete;

 private:
  Context& ctx_;
  bool saved_;
};

// The range a reference of the judged tree stands for at the cell; none
// where the move takes a part off the sheet (a moved copy of the tree holds
// #REF! there).
std::optional<core::RangeRef> ref_range(const Context& ctx, const formula::RefExpr& ref) {
  if (!ctx.moving || (ctx.rows == 0 && ctx.cols == 0)) return ref.to_range();
  const auto index = [](std::uint32_t at, bool absolute, std::int64_t delta, std::uint32_t limit) {
    return formula::offset_index(at, absolute, delta, limit);
  };
  if (const auto* cell = std::get_if<formula::RefCoord>(&ref.target)) {
    const auto row = index(cell->row, cell->row_absolute, ctx.rows, core::kMaxRows);
    const auto col = index(cell->col, cell->col_absolute, ctx.cols, core::kMaxCols);
    if (!row || !col) return std::nullopt;
    return core::RangeRef::from_cell(core::CellRef{*row, *col});
  }
  // Each end moves on its own, so a range with mixed anchors changes shape: $A$1:A1 moved by two
  // rows stands for A1:A3. This is why such a tree must be judged per cell.
  if (const auto* range = std::get_if<formula::RangeTarget>(&ref.target)) {
    const auto r1 = index(range->start.row, range->start.row_absolute, ctx.rows, core::kMaxRows);
    const auto c1 = index(range->start.col, range->start.col_absolute, ctx.cols, core::kMaxCols);
    const auto r2 = index(range->end.row, range->end.row_absolute, ctx.rows, core::kMaxRows);
    const auto c2 = index(range->end.col, range->end.col_absolute, ctx.cols, core::kMaxCols);
    if (!r1 || !c1 || !r2 || !c2) return std::nullopt;
    return core::RangeRef::make(*r1, *c1, *r2, *c2);
  }
  // Whole rows depend only on the row move, and whole columns below only on the column move.
  if (const auto* rows = std::get_if<formula::RowsTarget>(&ref.target)) {
    const auto first = index(rows->first, rows->first_absolute, ctx.rows, core::kMaxRows);
    const auto last = index(rows->last, rows->last_absolute, ctx.rows, core::kMaxRows);
    if (!first || !last) return std::nullopt;
    return core::RangeRef::whole_rows(*first, *last);
  }
  // Only the columns form is left at this point; std::get throws if the target holds anything
  // else.
  const auto& cols = std::get<formula::ColumnsTarget>(ref.target);
  const auto first = index(cols.first, cols.first_absolute, ctx.cols, core::kMaxCols);
  const auto last = index(cols.last, cols.last_absolute, ctx.cols, core::kMaxCols);
  if (!first || !last) return std::nullopt;
  return core::RangeRef::whole_columns(*first, *last);
}

// A reference argument's range at the cell: none for an argument that is
// not a reference there.
std::optional<core::RangeRef> ref_arg_range(const Context& ctx, const Expr& arg) {
  // Only a bare reference counts. One in parentheses or behind a name gives none, and the callers
  // then fall back on their own default.
  const auto* ref = arg.get_if<formula::RefExpr>();
  if (ref == nullptr) return std::nullopt;
  return ref_range(ctx, *ref);
}

// Declared ahead because the helpers below call back into it for names, LET values and arguments.
// The two flags of the result say whether the node gives an array and whether something in it
// needs element-by-element evaluation. in_array_context means that the surroundings already
// evaluate that way, so an array operand there does not set the second flag.
ArrayAnalysis analyze_array_expr(Context& ctx, const Expr& node, std::size_t sheet, bool in_array_context,
                                 std::uint32_t depth);

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Only a plain number node counts; a computed 2-1 or a 1 in parentheses does not.
bool is_literal_one(const Expr& node) {
  const auto* number = node.get_if<formula::NumberNode>();
  return number != nullptr && number->value == 1.0;
}

// The test keeps the unsigned subtraction from wrapping when the level is at or above the base.
std::uint32_t depth_above_base(const Context& ctx, std::uint32_t depth) {
  return depth > ctx.base_depth ? depth - ctx.base_depth : 0;
}

// "'My ''Sheet'''" -> "My 'Sheet'".
std::string unquote_sheet_part(std::string_view part) {
  while (part.starts_with('\'')) part.remove_prefix(1);
  while (part.ends_with('\'')) part.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < part.size(); ++i) {
    out.push_back(part[i]);
    if (part[i] == '\'' && i + 1 < part.size() && part[i + 1] == '\'') ++i;
  }
  return out;
}

// Names that refer to each other in a circle need no check of their own: every name body is judged
// one level deeper, so the depth limit ends the circle.
ArrayAnalysis analyze_defined_name(Context& ctx, std::size_t index, std::size_t scope_sheet, bool in_array_context,
                                   std::uint32_t depth) {
  // The same name can give different answers per sheet and per context, so all three are in the
  // key. The index points into workbook.names, so the entries hold only while that list stays
  // unchanged.
  const auto key = std::make_tuple(index, scope_sheet, in_array_context);
  // Inside a LET a word in the name's text could meet a binding, so a stored answer is used only
  // when no binding or outer name is in force.
  if (ctx.let_bindings.empty() && ctx.name_stack.empty()) {
    // A hit counts only if a fresh walk would have stayed within both limits. A body that goes 53
    // levels deep, read at level 10, would reach 10 + 1 + 53 = 64 and is walked again, so that the
    // limit takes effect as usual.
    const auto hit = ctx.cache.entries.find(key);
    if (hit != ctx.cache.entries.end() && hit->second.cost <= ctx.budget &&
        depth + 1 + hit->second.depth_used < kMaxDepth) {
      // Budget and depth are charged as if the body had been walked. Otherwise the judgement of
      // the rest of the formula would depend on what the cache happened to hold.
      ctx.budget -= hit->second.cost;
      ctx.max_depth = std::max(ctx.max_depth, depth_above_base(ctx, depth + 1 + hit->second.depth_used));
      return hit->second.result;
    }
  }
  // The depth and the two flags are set aside and reset so that they measure this name alone. The
  // budget is only noted, not reset, because the name draws on the formula's own.
  const std::uint32_t saved_budget = ctx.budget;
  const std::uint32_t saved_max_depth = ctx.max_depth;
  const bool saved_exhausted = ctx.exhausted;
  const bool saved_position_dependent = ctx.position_dependent;
  const std::uint32_t saved_base_depth = ctx.base_depth;
  ctx.base_depth = depth + 1;
  ctx.max_depth = 0;
  ctx.exhausted = false;
  ctx.position_dependent = false;
  ctx.name_stack.push_back(index);

  std::string_view text = ctx.workbook.names[index].formula;
  while (text.starts_with('=')) text.remove_prefix(1);
  // A name whose text does not parse counts as giving an array.
  ArrayAnalysis result{true, false};
  if (auto parsed = formula::parse_formula(text); parsed.ok()) {
    const UnmovedScope unmoved(ctx);
    result = analyze_array_expr(ctx, parsed.value(), scope_sheet, in_array_context, depth + 1);
  }
  // The nodes this body used, nested names included: a budget of 4,096 before and 4,080 after
  // gives a cost of 16.
  const std::uint32_t cost = saved_budget > ctx.budget ? saved_budget - ctx.budget : 0;
  const std::uint32_t depth_used = ctx.max_depth;
  // This must be worked out before the pop below, while a stack size of 1 still means that no
  // other name encloses this one.
  const bool cacheable =
      !ctx.exhausted && !ctx.position_dependent && ctx.let_bindings.empty() && ctx.name_stack.size() == 1;

  ctx.name_stack.pop_back();
  ctx.base_depth = saved_base_depth;
  // The caller's measurements are put back and widened by this name's. Both flags are merged, not
  // restored, so that an enclosing name also learns that it may not be cached.
  ctx.max_depth = std::max(saved_max_depth, depth_above_base(ctx, depth + 1 + depth_used));
  ctx.exhausted = ctx.exhausted || saved_exhausted;
  ctx.position_dependent = ctx.position_dependent || saved_position_dependent;
  // A full cache only stops new entries; the result is still returned.
  if (cacheable && ctx.cache.entries.size() < ArrayNameCache::kMaxEntries) {
    ctx.cache.entries[key] = ArrayNameCache::Entry{cost, depth_used, result};
  }
  return result;
}

ArrayAnalysis analyze_name(Context& ctx, std::string_view text, std::size_t sheet, bool in_array_context,
                           std::uint32_t depth) {
  // LET names come before defined names and tables, so a binding hides a defined name of the same
  // spelling, ignoring ASCII case.
  for (auto it = ctx.let_bindings.rbegin(); it != ctx.let_bindings.rend(); ++it) {
    if (core::equals_ascii_ci(it->first, text)) return it->second;
  }
  std::size_t lookup_sheet = sheet;
  std::string_view name = text;
  // A sheet prefix that names no known sheet is still cut off, and the lookup then goes on from
  // the current sheet.
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    if (auto named = ctx.workbook.sheet_index_by_name(unquote_sheet_part(text.substr(0, bang)))) {
      lookup_sheet = *named;
    }
    name = text.substr(bang + 1);
  }
  const model::DefinedName* defined = ctx.workbook.defined_name(name, lookup_sheet);
  // Without a defined name the word may be a table, which gives an array. An unknown word counts
  // as a single value.
  if (defined == nullptr) return {ctx.workbook.table_by_name(name).has_value(), false};
  // The subtraction needs defined to point into workbook.names itself; a pointer to a copy would
  // give a meaningless index.
  const auto index = static_cast<std::size_t>(defined - ctx.workbook.names.data());
  // The body of a sheet-level name is judged from its own sheet, that of a workbook-level name
  // from the sheet it was looked up on.
  const std::size_t scope_sheet = defined->scope ? static_cast<std::size_t>(*defined->scope) : lookup_sheet;
  return analyze_defined_name(ctx, index, scope_sheet, in_array_context, depth);
}

ArrayAnalysis analyze_structured(Context& ctx, const formula::StructuredRef& ref, std::size_t sheet) {
  const auto has_item = [&](formula::StructuredItem item) {
    return std::find(ref.items.begin(), ref.items.end(), item) != ref.items.end();
  };
  // Without a table name the reference means the table around the cell, and ThisRow means the
  // cell's row, so the answer cannot be shared between cells.
  if (ref.table.empty() || has_item(formula::StructuredItem::ThisRow)) ctx.position_dependent = true;
  const model::Table* table = nullptr;
  if (ref.table.empty()) {
    if (const model::Sheet* current = ctx.workbook.sheet(sheet)) table = current->table_at(ctx.cell.row, ctx.cell.col);
  } else if (auto found = ctx.workbook.table_by_name(ref.table)) {
    const model::Sheet* holder = ctx.workbook.sheet(found->first);
    if (holder != nullptr && found->second < holder->tables.size()) table = &holder->tables[found->second];
  }
  bool one_column = false;
  // The table itself matters only here: a reference without a column is one column wide only if
  // its table is. A table that was not found counts as wider.
  if (!ref.first_column) {
    one_column = table != nullptr && table->columns.size() == 1;
  } else if (!ref.last_column) {
    one_column = true;
  } else {
    one_column = core::equals_ascii_ci(*ref.first_column, *ref.last_column);
  }
  const bool one_row = has_item(formula::StructuredItem::Headers) || has_item(formula::StructuredItem::Totals) ||
                       has_item(formula::StructuredItem::ThisRow);
  // Only one row crossed with one column is a single cell: T[[#Totals],[Qty]] is, while T[Qty]
  // gives an array.
  return {!(one_row && one_column), false};
}

ArrayAnalysis analyze_let(Context& ctx, const std::vector<Expr>& args, std::size_t sheet, bool in_array_context,
                          std::uint32_t depth) {
  const std::size_t bindings_before = ctx.let_bindings.size();
  bool lifting = false;
  // Arguments come in pairs before the final body: LET(a,1,b,a+1,a*b) binds at i = 0 and i = 2 and
  // leaves the fifth argument as the body. The caller makes sure of at least three arguments,
  // which also keeps size() - 1 from wrapping.
  for (std::size_t i = 0; i + 1 < args.size() - 1; i += 2) {
    const auto* name = args[i].get_if<formula::NameNode>();
    if (name == nullptr) continue;
    const ArrayAnalysis value = analyze_array_expr(ctx, args[i + 1], sheet, in_array_context, depth);
    lifting = lifting || value.needs_lifting;
    // Bound only after its value is judged, so a value sees the earlier names but not its own.
    ctx.let_bindings.emplace_back(name->name, value);
  }
  const ArrayAnalysis body = analyze_array_expr(ctx, args.back(), sheet, in_array_context, depth);
  // The bindings end with this LET; left in place, they would hide names in the rest of the
  // formula.
  ctx.let_bindings.resize(bindings_before);
  return {body.yields_array, body.needs_lifting || lifting};
}

bool indirect_yields_array(Context& ctx, const std::vector<Expr>& args, std::size_t sheet, bool in_array_context,
                           std::uint32_t depth) {
  if (args.empty()) return true;
  const auto* text = args[0].get_if<formula::TextNode>();
  // A computed text can name a range of any size, so it is taken as an array.
  if (text == nullptr) return true;
  if (args.size() >= 2) {
    const auto* a1 = args[1].get_if<formula::BoolNode>();
    // A literal FALSE asks for R1C1 style, and such a text is taken as an array without being
    // parsed.
    if (a1 != nullptr && !a1->value) return true;
  }
  ctx.position_dependent = true;
  auto parsed = formula::parse_formula(text->view());
  if (!parsed.ok()) return true;
  const UnmovedScope unmoved(ctx);
  // The quoted text is judged like a formula: "B2" gives one cell and "B2:B5" an array.
  return analyze_array_expr(ctx, parsed.value(), sheet, in_array_context, depth).yields_array;
}

bool is_literal_zero(const Expr& node) {
  const auto* number = node.get_if<formula::NumberNode>();
  return number != nullptr && number->value == 0.0;
}

// INDEX gives a whole row or column when its row or column is 0 or left out
// where the reference has more than one; a computed position (the usual
// MATCH) is taken as one cell, which is what it is unless it computes 0.
bool index_yields_array(const Context& ctx, const std::vector<Expr>& args) {
  if (args.size() < 2) return true;
  if (is_literal_zero(args[1])) return true;
  if (args.size() >= 3) return is_literal_zero(args[2]);
  const std::optional<core::RangeRef> range = ref_arg_range(ctx, args[0]);
  if (!range) return false;
  // With one position argument, INDEX(A1:A9,3) picks a cell from a single column, while
  // INDEX(A1:C9,3) gives a whole row of three.
  return range->row_count() > 1 && range->col_count() > 1;
}

bool xlookup_yields_array(const Context& ctx, const std::vector<Expr>& args) {
  if (args.size() < 3) return true;
  const std::optional<core::RangeRef> lookup = ref_arg_range(ctx, args[1]);
  const std::optional<core::RangeRef> result = ref_arg_range(ctx, args[2]);
  if (!lookup || !result) return true;
  // A lookup in one column finds a row, so the width of the result range decides: with A1:A9 as
  // lookup, B1:B9 gives one cell and B1:D9 gives three. A lookup across columns finds a column, so
  // the height decides.
  if (lookup->col_count() == 1) return result->col_count() > 1;
  return result->row_count() > 1;
}

ArrayAnalysis analyze_array_call(Context& ctx, const std::string& name, const std::vector<Expr>& args,
                                 std::size_t sheet, bool in_array_context, std::uint32_t depth) {
  // LET comes first because its arguments need their bindings in order. With fewer than three
  // arguments it is treated like any other call.
  if (name == "LET" && args.size() >= 3) return analyze_let(ctx, args, sheet, in_array_context, depth);
  if (args.size() > kMaxArguments) return {true, true};
  // These functions evaluate their arguments as arrays by themselves. The product in
  // SUMPRODUCT(A1:A3*B1:B3) therefore needs no lifting, while the same product inside SUM does.
  const bool native = is_one_of(name, {"SUMPRODUCT", "MMULT", "MINVERSE", "MDETERM", "TRANSPOSE", "FREQUENCY",
                                       "LINEST", "LOGEST", "TREND", "GROWTH"});
  bool lifting = false;
  bool lifted = false;
  bool any_array = false;
  bool first_array = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool arg_context = in_array_context || native || (name == "INDEX" && i == 0);
    const ArrayAnalysis arg = analyze_array_expr(ctx, args[i], sheet, arg_context, depth);
    lifting = lifting || arg.needs_lifting;
    any_array = any_array || arg.yields_array;
    if (i == 0) first_array = arg.yields_array;
    // An array passed where the function expects a single value makes the call run once per
    // element, so the call itself gives an array. It needs lifting only if the surroundings do not
    // already evaluate that way.
    if (arg.yields_array && lifts_array_argument(name, i)) {
      lifted = true;
      lifting = lifting || !arg_context;
    }
  }
  bool yields = false;
  if (name == "INDIRECT") {
    yields = indirect_yields_array(ctx, args, sheet, in_array_context, depth);
  } else if (name == "OFFSET") {
    // OFFSET keeps the size of its first argument unless a height or width is given.
    // OFFSET(A1,0,0,3) gives an array and OFFSET(A1,0,0,1,1) one cell; a computed size is taken as
    // an array.
    if (args.size() <= 3) {
      yields = first_array;
    } else if (!is_literal_one(args[3])) {
      yields = true;
    } else {
      yields = args.size() < 5 ? first_array : !is_literal_one(args[4]);
    }
  } else if (name == "INDEX") {
    yields = lifted || index_yields_array(ctx, args);
  } else if (name == "ROW" || name == "COLUMN") {
    yields = first_array;
    // ROW(A1:A3) gives three row numbers, which need lifting outside an array context. ROW()
    // without an argument gives one value.
    lifting = lifting || (first_array && !in_array_context);
  } else if (is_one_of(name, {"IF", "IFERROR", "IFNA", "IFS", "SWITCH", "CHOOSE"})) {
    // Any argument can end up as the result, so one array among them is enough.
    yields = any_array;
  } else if (name == "XLOOKUP") {
    yields = lifted || xlookup_yields_array(ctx, args);
  } else if (is_one_of(name, {"FILTER",    "SORT",      "SORTBY",     "UNIQUE",     "SEQUENCE", "RANDARRAY",
                              "VSTACK",    "HSTACK",    "TOROW",      "TOCOL",      "WRAPROWS", "WRAPCOLS",
                              "TAKE",      "DROP",      "CHOOSEROWS", "CHOOSECOLS", "EXPAND",   "GROUPBY",
                              "PIVOTBY",   "TRANSPOSE", "MMULT",      "MINVERSE",   "FREQUENCY", "LINEST",
                              "LOGEST",    "TREND",     "GROWTH",     "MAP",        "SCAN",     "BYROW",
                              "BYCOL",     "MAKEARRAY", "ANCHORARRAY"})) {
    // These count as arrays whatever their arguments are. SUMPRODUCT and MDETERM are missing from
    // the list although they take arrays, because they give one number.
    yields = true;
  } else {
    // A call of a name the catalog does not know may be a defined name that
    // holds a LAMBDA; a catalog function stays itself whatever names exist.
    yields = lifted || (functions::find_catalog_row(name) == nullptr && ctx.workbook.defined_name(name, sheet) != nullptr);
  }
  return {yields, lifting};
}

ArrayAnalysis analyze_array_expr(Context& ctx, const Expr& node, std::size_t sheet, bool in_array_context,
                                 std::uint32_t depth) {
  // Recorded before the limit test, so that a level that fails the test still counts towards a
  // name's depth.
  ctx.max_depth = std::max(ctx.max_depth, depth_above_base(ctx, depth));
  if (depth >= kMaxDepth || ctx.budget == 0) {
    ctx.exhausted = true;
    return {true, true};
  }
  --ctx.budget;
  switch (node.kind()) {
    case Expr::Kind::Array: {
      const auto& rows = node.get_if<formula::ArrayNode>()->rows;
      // {1} counts as a single value; {1,2} and {1;2} are arrays.
      return {rows.size() > 1 || (!rows.empty() && rows.front().size() > 1), false};
    }
    case Expr::Kind::Ref: {
      const auto* ref = node.get_if<formula::RefExpr>();
      const std::optional<core::RangeRef> range = ref_range(ctx, *ref);
      if (!range) return {false, false};  // #REF! in the moved tree
      // One cell across a span of sheets, as in Sheet1:Sheet3!A1, is still several values.
      return {!(range->is_single_cell() && !ref->sheet.is_span()), false};
    }
    case Expr::Kind::Name:
      return analyze_name(ctx, node.get_if<formula::NameNode>()->name, sheet, in_array_context, depth);
    case Expr::Kind::Structured: return analyze_structured(ctx, *node.get_if<formula::StructuredRef>(), sheet);
    case Expr::Kind::Unary: {
      const auto* unary = node.get_if<formula::UnaryNode>();
      const ArrayAnalysis a = analyze_array_expr(ctx, *unary->operand, sheet, in_array_context, depth + 1);
      switch (unary->op) {
        // The @ operator reduces its operand to one value, but lifting needed inside the operand
        // remains.
        case formula::UnaryOp::ImplicitIntersection: return {false, a.needs_lifting};
        case formula::UnaryOp::SpillRef:
        case formula::UnaryOp::Trim: return {true, a.needs_lifting};
        default: return {a.yields_array, a.needs_lifting || (a.yields_array && !in_array_context)};
      }
    }
    case Expr::Kind::Binary: {
      const auto* binary = node.get_if<formula::BinaryNode>();
      const ArrayAnalysis l = analyze_array_expr(ctx, *binary->left, sheet, in_array_context, depth + 1);
      const ArrayAnalysis r = analyze_array_expr(ctx, *binary->right, sheet, in_array_context, depth + 1);
      const bool lifting = l.needs_lifting || r.needs_lifting;
      // These operators join references instead of computing element by element, so they add no
      // lifting of their own. The result counts as an array even if it comes to one cell.
      if (binary->op == formula::BinaryOp::Range || binary->op == formula::BinaryOp::Union ||
          binary->op == formula::BinaryOp::Intersect) {
        return {true, lifting};
      }
      const bool yields = l.yields_array || r.yields_array;
      // Outside an array context A1:A3+1 gives {true, true}, while A1+1 gives {false, false}.
      return {yields, lifting || (yields && !in_array_context)};
    }
    case Expr::Kind::Function: {
      const auto* call = node.get_if<formula::FunctionNode>();
      return analyze_array_call(ctx, call->name, call->args, sheet, in_array_context, depth + 1);
    }
    // The result of a called LAMBDA is not worked out: it counts as an array, and its arguments
    // are not visited.
    case Expr::Kind::Invoke: return {true, false};
    case Expr::Kind::Paren:
      return analyze_array_expr(ctx, *node.get_if<formula::ParenNode>()->inner, sheet, in_array_context, depth + 1);
    default: return {false, false};
  }
}

}  // namespace

// Positions count from 0. A function that the catalog does not know lifts every array argument.
bool lifts_array_argument(std::string_view name, std::size_t position) {
  const functions::CatalogRow* row = functions::find_catalog_row(name);
  return row == nullptr || !functions::takes_argument_whole(*row, position);
}

namespace {

// Whether the analysis of a tree gives the same answer for every move of its
// relative references: each range keeps its shape (its two ends are both
// relative or both absolute in each direction), and no name or table
// reference, whose meaning may hang on the cell, is read.
bool analysis_survives_moves(const Expr& tree) {
  bool survives = true;
  tree.walk([&survives](const Expr& node) {
    // The walk cannot be stopped from inside, so after the first failure the remaining nodes are
    // only skipped. Without this test a later range could set the answer back to true.
    if (!survives) return;
    if (node.is(Expr::Kind::Name) || node.is(Expr::Kind::Structured)) {
      survives = false;
    } else if (const auto* ref = node.get_if<formula::RefExpr>()) {
      if (const auto* range = std::get_if<formula::RangeTarget>(&ref->target)) {
        // A1:B2 and $A$1:$B$2 keep their shape under a move, while $A$1:A1 grows. A single cell
        // needs no test because it stays one cell.
        survives = range->start.row_absolute == range->end.row_absolute &&
                   range->start.col_absolute == range->end.col_absolute;
      } else if (const auto* rows = std::get_if<formula::RowsTarget>(&ref->target)) {
        survives = rows->first_absolute == rows->last_absolute;
      } else if (const auto* cols = std::get_if<formula::ColumnsTarget>(&ref->target)) {
        survives = cols->first_absolute == cols->last_absolute;
      }
    }
  });
  return survives;
}

// The analysis of one tree as it stands at (row, col), its references moved
// by (rows, cols).
bool analyzed_dynamic(const model::Workbook& workbook, std::size_t sheet_index, std::uint32_t row, std::uint32_t col,
                      const Expr& tree, ArrayNameCache& cache, std::int64_t rows = 0, std::int64_t cols = 0) {
  // Each call starts with a full budget and empty stacks, so the formulas of a sheet do not use up
  // each other's limits.
  Context ctx{workbook, cache, core::CellRef{row, col}, {}, {}};
  ctx.rows = rows;
  ctx.cols = cols;
  ctx.moving = rows != 0 || cols != 0;
  const ArrayAnalysis result = analyze_array_expr(ctx, tree, sheet_index, false, 0);
  if (result.yields_array || result.needs_lifting) return true;
  // A formula that holds @ anywhere also counts as dynamic: @A1:A3 gives a single value without
  // lifting, yet the answer is true.
  bool has_intersection = false;
  tree.walk([&](const Expr& node) {
    const auto* unary = node.get_if<formula::UnaryNode>();
    if (unary != nullptr && unary->op == formula::UnaryOp::ImplicitIntersection) has_intersection = true;
  });
  return has_intersection;
}

}  // namespace

bool is_dynamic_array_formula(const model::Workbook& workbook, std::size_t sheet_index, std::uint32_t row,
                              std::uint32_t col, const model::SavedFormula& formula, ArrayNameCache& cache) {
  // A formula filled from its body's tree is analysed on that tree, without
  // building a moved copy: once per body when no move can change the answer,
  // else per cell with the cell's move.
  const model::ExprRef& shared = formula.cached_expr();
  // Without a shared tree the formula is judged on its own tree as it stands, with no move. A
  // formula that gives no tree is not dynamic.
  if (!shared) {
    const model::ExprRef tree = formula.expr_view();
    return tree && analyzed_dynamic(workbook, sheet_index, row, col, *tree, cache);
  }
  auto known = cache.trees.find(shared.get());
  if (known == cache.trees.end()) {
    // With the cache full the answer is worked out for this cell alone, and the cell's move has to
    // go along because the shared tree stands at the body's place.
    if (cache.trees.size() >= ArrayNameCache::kMaxEntries) {
      return analyzed_dynamic(workbook, sheet_index, row, col, *shared, cache, formula.row_offset(),
                              formula.col_offset());
    }
    // The map's key is only the tree's address, so the entry holds the ExprRef as well.
    ArrayNameCache::TreeAnswer entry{shared, !analysis_survives_moves(*shared), false};
    // Worked out without a move, since this branch is reached only when the move cannot change the
    // answer. Later cells of the same body read it from the entry.
    if (!entry.per_cell) entry.answer = analyzed_dynamic(workbook, sheet_index, row, col, *shared, cache);
    known = cache.trees.emplace(shared.get(), std::move(entry)).first;
  }
  if (!known->second.per_cell) return known->second.answer;
  return analyzed_dynamic(workbook, sheet_index, row, col, *shared, cache, formula.row_offset(), formula.col_offset());
}

}  // namespace tabloom::io::xlsx
