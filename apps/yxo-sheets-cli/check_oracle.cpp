// The recalculation oracle of `check`: the values a workbook's producer
// cached against this program's recalculation, formula by formula, with
// volatile formulas set apart, statistics per function, mismatch
// signatures, and each mismatch marked primary or downstream.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "calc/state.h"
#include "check.h"
#include "cli_text.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "model/workbook.h"

namespace tabloom::cli {

using calc::CellKey;
using calc::CellKeyHash;
using core::Value;

namespace {

using NameSet = std::unordered_set<std::string>;

// The comparison is exact, so a name has to arrive in upper case to be found in the list.
bool is_volatile_function(std::string_view name) {
  static constexpr std::string_view kVolatile[] = {"RAND", "RANDARRAY", "RANDBETWEEN",
                                                   "NOW",  "TODAY",     "INFO"};
  return std::find(std::begin(kVolatile), std::end(kVolatile), name) != std::end(kVolatile);
}

// The defined name a name node refers to: the text after a sheet prefix.
std::string name_key(std::string_view name) {
  // Only the text after the last '!' survives and ASCII letters are raised, so Sheet1!rate and
  // Rate both become RATE. Names that differ only in sheet prefix or case therefore share one key.
  const std::size_t bang = name.rfind('!');
  if (bang != std::string_view::npos) name.remove_prefix(bang + 1);
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// Counts only a literal first argument, in any letter case: CELL("FileName",A1) qualifies, while
// CELL(B1) does not, whatever B1 holds.
bool cell_filename_call(const formula::FunctionNode& call) {
  if (call.name != "CELL" || call.args.empty()) return false;
  // Arguments are walked last to first, but the first argument is args[0].
  const formula::TextNode* text = call.args.front().get_if<formula::TextNode>();
  return text != nullptr && ascii_lowered(text->view()) == "filename";
}

// A call counts by its own name, a defined name by its presence in volatile_names. Passing an
// empty set therefore tests for direct calls alone.
bool expr_is_volatile(const formula::Expr& expr, const NameSet& volatile_names) {
  bool found = false;
  expr.walk([&](const formula::Expr& node) {
    // The walk goes on after a hit, and each later call or name node would assign found afresh;
    // this return keeps a true from being overwritten.
    if (found) return;
    if (const auto* call = node.get_if<formula::FunctionNode>()) {
      found = is_volatile_function(call->name) || cell_filename_call(*call);
    } else if (const auto* name = node.get_if<formula::NameNode>()) {
      found = !volatile_names.empty() && volatile_names.count(name_key(name->name)) > 0;
    }
  });
  return found;
}

// Finds the names that are volatile directly or through other names, in any order of definition.
// With A =NOW(), B =A+1 and C =B*2, the first pass puts A in the result and records B under A and
// C under B; the work list then adds B, and from B, C.
NameSet volatile_name_set(const model::Workbook& workbook) {
  NameSet result;
  std::vector<std::string> work;
  std::unordered_map<std::string, std::vector<std::string>> referred_by;
  const NameSet none;
  for (const model::DefinedName& name : workbook.names) {
    std::string_view text = name.formula;
    if (text.starts_with('=')) text.remove_prefix(1);
    auto parsed = formula::parse_formula(text);
    // A name whose formula does not parse gets no entry of its own and no references, so it does
    // not count as volatile.
    if (!parsed.ok()) continue;
    const std::string key = name_key(name.name);
    if (expr_is_volatile(*parsed, none)) {
      if (result.insert(key).second) work.push_back(key);
      // A name already known to be volatile needs no reference entries, since nothing it refers to
      // can change its status.
      continue;
    }
    std::set<std::string> refs;
    parsed->walk([&](const formula::Expr& node) {
      if (const auto* n = node.get_if<formula::NameNode>()) refs.insert(name_key(n->name));
    });
    // The map runs from the name referred to back to its referrers, the direction in which
    // volatility spreads.
    for (const std::string& ref : refs) referred_by[ref].push_back(key);
  }
  while (!work.empty()) {
    const std::string key = std::move(work.back());
    work.pop_back();
    const auto found = referred_by.find(key);
    if (found == referred_by.end()) continue;
    for (const std::string& referrer : found->second) {
      // Only a first insertion queues a name, so names that refer to each other in a circle still
      // let the loop end.
      if (result.insert(referrer).second) work.push_back(referrer);
    }
  }
  return result;
}

// The set makes the list sorted and free of repeats, so a formula that calls SUM twice counts once
// under SUM in the statistics.
std::vector<std::string> formula_function_names(const formula::Expr& expr) {
  std::set<std::string> names;
  for (std::string_view name : expr.function_names()) names.emplace(name);
  return {names.begin(), names.end()};
}

std::string formula_entry_text(const model::SavedFormula& formula) {
  return formula.array() ? "{=" + formula.text() + "}" : "=" + formula.text();
}

// Sets of mismatching columns per sheet and rows per (sheet, column),
// queried by rectangle.
class MismatchIndex {
 public:
  // Both maps are filled together: a column listed in columns_ has its row set in rows_, which the
  // at() in the query relies on.
  void add(const CellKey& key) {
    columns_[key.sheet].insert(key.col);
    rows_[{key.sheet, key.col}].insert(key.row);
  }

  // Visits only columns and rows that hold mismatches, so a whole-column range costs no more than
  // the mismatches in it. With mismatches at B2 and B9, the range A1:C5 gives true for a formula
  // in D1, but false when the asking cell is B2 itself, because B9 lies below the range.
  bool range_holds_other_mismatch(std::uint64_t sheet, const core::RangeRef& range,
                                  const CellKey& cell) const {
    const auto cols = columns_.find(sheet);
    if (cols == columns_.end()) return false;
    for (auto c = cols->second.lower_bound(range.start.col); c != cols->second.end() && *c <= range.end.col;
         ++c) {
      const std::set<std::uint32_t>& rows = rows_.at({sheet, *c});
      for (auto r = rows.lower_bound(range.start.row); r != rows.end() && *r <= range.end.row; ++r) {
        if (!(CellKey{sheet, *r, *c} == cell)) return true;
      }
    }
    return false;
  }

 private:
  std::map<std::uint64_t, std::set<std::uint32_t>> columns_;
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::set<std::uint32_t>> rows_;
};

struct Mismatch {
  CellKey key;
  std::vector<std::string> functions;
  // Holds until the precedents have been looked at; recalculation_oracle clears it when one of
  // them covers another mismatch.
  bool primary = true;
  // The recalculation met the cell as closing a cycle that the file did not
  // have: a fault at the cell itself whatever its precedents show.
  bool new_cycle = false;
};

bool is_circular_error(const Value& v) { return v.is_error() && v.error_value() == core::CellError::Circ; }

// The formula cells whose value depends on a volatile function.
std::unordered_set<CellKey, CellKeyHash> volatile_cells(const model::Workbook& cached,
                                                        const model::Workbook& recalculated,
                                                        const calc::CalcState& state,
                                                        std::uint64_t& formula_cells) {
  // Formulas that are volatile by their own text or through a defined name are the seeds; the
  // dependency graph then carries the mark to whatever reads them. The count of formula cells is
  // taken in the same pass and includes formulas without a parsed expression.
  const NameSet names = volatile_name_set(cached);
  std::unordered_set<CellKey, CellKeyHash> set;
  for (std::uint64_t s = 0; s < cached.sheet_count(); ++s) {
    for (const model::CellEntry entry : cached.sheet(s)->cells.iter()) {
      if (!entry.cell.has_formula()) continue;
      ++formula_cells;
      const model::ExprRef expr = entry.cell.formula()->expr_view();
      if (expr && expr_is_volatile(*expr, names)) set.insert(CellKey{s, entry.pos.row, entry.pos.col});
    }
  }
  std::vector<CellKey> work(set.begin(), set.end());
  std::vector<CellKey> found;
  while (!work.empty()) {
    const CellKey key = work.back();
    work.pop_back();
    found.clear();
    state.graph.dependents_of(key.sheet, key.row, key.col, found);
    // A volatile formula may spill, and a reader of a spilled cell refers to that cell, not to the
    // anchor. With =RANDARRAY(3) in A1 filling A1:A3, =A2*2 is reached through the spill range.
    if (const model::Sheet* sheet = recalculated.sheet(key.sheet)) {
      const auto spill = sheet->spill_ranges.find(core::CellRef{key.row, key.col});
      if (spill != sheet->spill_ranges.end())
        state.graph.dependents_of_range(key.sheet, spill->second, found);
    }
    for (const CellKey& dependent : found) {
      // Inserting before queueing handles each cell once, which also ends the loop on circular
      // references.
      if (set.insert(dependent).second) work.push_back(dependent);
    }
  }
  return set;
}

// The key carries a sheet index taken from the cached workbook, so both workbooks must list their
// sheets in the same order. A missing sheet or cell gives an empty value, which mismatch_kind
// reports as "blank".
Value recalculated_value(const model::Workbook& recalculated, const CellKey& key) {
  const model::Sheet* sheet = recalculated.sheet(key.sheet);
  if (sheet == nullptr) return Value();
  const std::optional<model::CellView> cell = sheet->cell(key.row, key.col);
  return cell ? cell->value().to_scalar() : Value();
}

std::string mismatch_cell_text(const model::Workbook& workbook, const CellKey& key) {
  const model::Sheet* sheet = workbook.sheet(key.sheet);
  return (sheet ? sheet->name : std::string("?")) + "!" + core::CellRef{key.row, key.col}.to_a1();
}

// Name, formula and expected value come from the cached workbook, the actual value from the
// recalculated one. They are looked up again here, so this cost falls only on the mismatches that
// are reported.
MismatchExample make_example(const model::Workbook& cached, const model::Workbook& recalculated,
                             const Mismatch& mismatch) {
  MismatchExample example;
  example.cell = mismatch_cell_text(cached, mismatch.key);
  if (const model::Sheet* sheet = cached.sheet(mismatch.key.sheet)) {
    if (const auto cell = sheet->cell(mismatch.key.row, mismatch.key.col)) {
      if (cell->has_formula()) example.formula = formula_entry_text(*cell->formula());
      example.expected = cell->value();
    }
  }
  example.actual = recalculated_value(recalculated, mismatch.key);
  example.kind = mismatch_kind(example.expected, example.actual);
  example.functions = mismatch.functions;
  example.primary = mismatch.primary;
  return example;
}

}  // namespace

void FunctionStats::add(const FunctionStats& other) {
  checked += other.checked;
  mismatched += other.mismatched;
  primary += other.primary;
}

// Values of different kinds do not match, and neither do two empty values or two arrays.
bool values_match(const Value& a, const Value& b, double tolerance) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case core::ValueKind::Number: {
      const double x = a.number_value();
      const double y = b.number_value();
      // The tolerance is relative for large values and absolute below 1. With 1e-9, a million may
      // differ by 0.001, while 0 and 5e-10 still match because the scale does not drop under 1.
      return std::fabs(x - y) <= tolerance * std::max({std::fabs(x), std::fabs(y), 1.0});
    }
    case core::ValueKind::Text:
      return a.text_value() == b.text_value();
    case core::ValueKind::Bool:
      return a.bool_value() == b.bool_value();
    case core::ValueKind::Error:
      return a.error_value() == b.error_value();
    default:
      return false;
  }
}

// The order of arguments matters: a is the cached number, b the recalculated boolean. 1 agrees
// with TRUE and 0 with FALSE; 2 agrees with neither.
bool bool_saved_as_number(const Value& a, const Value& b) {
  if (!a.is_number() || !b.is_bool()) return false;
  return a.number_value() == (b.bool_value() ? 1.0 : 0.0);
}

std::string value_kind_label(const Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty:
      return "blank";
    case core::ValueKind::Number:
      return "number";
    case core::ValueKind::Text:
      return "text";
    case core::ValueKind::Bool:
      return "bool";
    case core::ValueKind::Error:
      // Errors are labelled by their own text, so signatures keep one error apart from another.
      return std::string(core::as_str(v.error_value()));
    case core::ValueKind::Array:
      return "array";
  }
  return "?";
}

// The order of the tests decides: an empty result is "blank" even where an error was expected, and
// two different errors pass through the equal-kind branch to "error". A number against a text ends
// as "type".
std::string mismatch_kind(const Value& expected, const Value& actual) {
  if (actual.is_empty()) return "blank";
  if (expected.kind() == actual.kind()) {
    if (actual.is_number()) return "numeric";
    if (actual.is_text()) return "text";
    if (actual.is_bool()) return "bool";
  }
  if (expected.is_error() || actual.is_error()) return "error";
  return "type";
}

// Sorts each formula cell into volatile, without oracle, or checked, then compares the checked
// ones. Whether a mismatch is primary is settled in a second pass, once all of them are known.
CalcReport recalculation_oracle(const model::Workbook& cached, const model::Workbook& recalculated,
                                const calc::CalcState& state, const CheckOptions& options,
                                bool cached_trusted) {
  CalcReport report;
  report.stale_cache = !cached_trusted;
  const std::unordered_set<CellKey, CellKeyHash> volatiles =
      volatile_cells(cached, recalculated, state, report.formula_cells);

  const std::unordered_set<CellKey, CellKeyHash> circular(state.circular_cells.begin(),
                                                          state.circular_cells.end());
  std::vector<Mismatch> mismatches;
  for (std::uint64_t s = 0; s < cached.sheet_count(); ++s) {
    for (const model::CellEntry entry : cached.sheet(s)->cells.iter()) {
      if (!entry.cell.has_formula()) continue;
      const CellKey key{s, entry.pos.row, entry.pos.col};
      if (volatiles.count(key)) {
        ++report.volatile_cells;
        continue;
      }
      const Value& expected = entry.cell.value();
      // Without a cached value, or with a cache that is not trusted, there is nothing to compare
      // against. In the untrusted case no cell is checked and the mismatch list stays empty.
      if (expected.is_empty() || !cached_trusted) {
        ++report.no_oracle;
        continue;
      }
      ++report.checked;
      const Value actual = recalculated_value(recalculated, key);
      const model::ExprRef expr = entry.cell.formula()->expr_view();
      std::vector<std::string> names;
      // The placeholder names give every checked cell at least one row in the statistics per
      // function.
      if (!expr) {
        names = {"(unparsed)"};
      } else {
        names = formula_function_names(*expr);
        if (names.empty()) names = {"(no function)"};
      }
      bool agrees = false;
      // Tested before values_match, which would reject the pair for its differing kinds.
      if (bool_saved_as_number(expected, actual)) {
        agrees = true;
        ++report.bool_as_number;
      } else {
        agrees = values_match(expected, actual, options.tolerance);
      }
      for (const std::string& name : names) {
        // A formula counts under each function it uses, so =IF(SUM(A1:A3)>0,1,2) adds to both IF
        // and SUM, and these rows can sum to more than report.checked.
        FunctionStats& stats = report.functions[name];
        ++stats.checked;
        if (!agrees) ++stats.mismatched;
      }
      if (agrees) {
        ++report.matched;
        continue;
      }
      ++report.mismatched;
      ++report.signatures[value_kind_label(expected) + " \u2192 " + value_kind_label(actual)];
      const bool new_cycle =
          is_circular_error(actual) && !is_circular_error(expected) && circular.count(key) != 0;
      mismatches.push_back(Mismatch{key, std::move(names), true, new_cycle});
    }
  }

  MismatchIndex index;
  // The index must be complete before the next loop, since a precedent may come later in sheet
  // order than the cell that reads it.
  for (const Mismatch& m : mismatches) index.add(m.key);
  for (Mismatch& m : mismatches) {
    const std::vector<calc::SheetRange> precedents =
        m.new_cycle ? std::vector<calc::SheetRange>() : state.graph.precedents_of(m.key);
    for (const calc::SheetRange& precedent : precedents) {
      // If A1 feeds B1, B1 feeds C1 and all three mismatch, only A1 stays primary. Volatile cells
      // and cells without an oracle are not in the index, so they do not make a reader downstream.
      if (index.range_holds_other_mismatch(precedent.sheet, precedent.range, m.key)) {
        m.primary = false;
        break;
      }
    }
    if (!m.primary) continue;
    for (const std::string& name : m.functions) ++report.functions[name].primary;
  }

  // Primary mismatches move to the front so that the cut below drops downstream ones first; within
  // each group the sheet order stays. With max_report 20, 5 primary and 30 downstream, the
  // examples are the 5 and the first 15 of the 30.
  std::stable_sort(mismatches.begin(), mismatches.end(),
                   [](const Mismatch& a, const Mismatch& b) { return a.primary && !b.primary; });
  const std::size_t kept =
      static_cast<std::size_t>(std::min<std::uint64_t>(options.max_report, mismatches.size()));
  for (std::size_t i = 0; i < kept; ++i) {
    report.mismatch_examples.push_back(make_example(cached, recalculated, mismatches[i]));
  }
  return report;
}

}  // namespace tabloom::cli
