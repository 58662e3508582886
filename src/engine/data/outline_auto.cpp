// The formula analysis of Auto Outline: summary formulas next to the lines
// they add, widened when a summary adds other summaries, and the nesting
// levels of the detail ranges found.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <tuple>

#include "engine/data/internal/outline.h"
#include "formula/ast.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

// The limits on formulas, parsed bytes and stored references end the whole analysis with an error.
// The limit per formula only skips that formula, and the limit on passes only stops the widening.
constexpr std::size_t kMaxFormulas = 100'000;
constexpr std::size_t kMaxParseBytes = 16'777'216;
constexpr std::size_t kMaxStoredRefs = 1'000'000;
constexpr std::size_t kMaxRefsPerFormula = 256;
constexpr int kWideningPasses = 8;

struct RowMajor {
  bool operator()(core::CellRef a, core::CellRef b) const {
    return std::tie(a.row, a.col) < std::tie(b.row, b.col);
  }
};
using CellSet = std::set<core::CellRef, RowMajor>;
using RefMap = std::map<core::CellRef, CellSet, RowMajor>;

CommandError budget_error(std::string_view message) {
  return CommandError::invalid_params("data.autoOutline", std::string(message));
}

// The lines one side of a formula collects, and the candidate they make.
void add_candidate(std::vector<SummaryCandidate>& out, const std::set<std::uint32_t>& lines, core::CellRef at,
                   bool before, bool rows, const core::RangeRef& scope) {
  // One line is not enough to make a group. A range spanning several lines passes because both its
  // ends are entered.
  if (lines.size() < 2) return;
  const std::uint32_t here = rows ? at.row : at.col;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // The span runs from the farthest referenced line up to the line next to the formula, including
  // unreferenced lines between. A formula in row 10 that adds rows 3 and 6 gives 3 to 9.
  if (before) {
    start = *lines.begin();
    // Guards the subtraction below, which would wrap around at 0.
    if (here == 0) return;
    end = here - 1;
  } else {
    start = here + 1;
    end = *lines.rbegin();
  }
  const std::uint32_t lo = rows ? scope.start.row : scope.start.col;
  const std::uint32_t hi = rows ? scope.end.row : scope.end.col;
  // A candidate reaching outside the scope is dropped whole, not clipped to it.
  if (start > end || start < lo || end > hi) return;
  out.push_back({at.row, at.col, before, start, end});
}

// Extends a summary over the details of the summaries it adds. If row 10 adds subtotals in rows 5
// and 9, which cover 2 to 4 and 6 to 8, its own span 5 to 9 grows to 2 to 9.
void widen_candidates(std::vector<SummaryCandidate>& list, const RefMap& refs, bool rows) {
  for (int pass = 0; pass < kWideningPasses; ++pass) {
    // Each pass reads the spans as the previous pass left them, so the result does not depend on
    // the order of the list. Widening travels up one level of totals per pass.
    const std::vector<SummaryCandidate> before = list;
    bool changed = false;
    for (SummaryCandidate& r : list) {
      const auto found = refs.find(core::CellRef{r.row, r.col});
      // Only formulas with at least two single-cell references are in `refs`. Those that add one
      // range keep their span.
      if (found == refs.end()) continue;
      std::uint32_t lo = r.start;
      std::uint32_t hi = r.end;
      for (const core::CellRef ref : found->second) {
        const auto c = std::find_if(before.begin(), before.end(), [&](const SummaryCandidate& c) {
          // The added summary has to lie in the same column (or row, for the column axis) and have
          // its details on the same side.
          return c.summary_after == r.summary_after &&
                 (rows ? c.row == ref.row && c.col == r.col : c.col == ref.col && c.row == r.row);
        });
        if (c == before.end()) continue;
        lo = std::min(lo, c->start);
        hi = std::max(hi, c->end);
      }
      if (lo != r.start || hi != r.end) {
        r.start = lo;
        r.end = hi;
        changed = true;
      }
    }
    if (!changed) break;
  }
  // Sorting brings equal candidates together, which `unique` needs in order to remove them all.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

// Judges formulas by where their references lie. The function used is not looked at, so the
// results are candidates only. A missing sheet gives empty lists and no error.
CommandResult<SummaryCandidates> find_summary_candidates(const model::Workbook& workbook,
                                                         std::uint64_t sheet_index,
                                                         const core::RangeRef& scope) {
  SummaryCandidates out;
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return out;
  std::size_t formulas = 0;
  std::size_t parsed_bytes = 0;
  std::size_t stored_refs = 0;
  RefMap refs;
  for (const model::CellEntry& e : sheet->cells.iter()) {
    if (!scope.contains(e.pos) || !e.cell.has_formula()) continue;
    if (++formulas > kMaxFormulas)
      return budget_error("selected scope has too many formulas to analyze safely");
    const model::SavedFormula& saved = *e.cell.formula();
    // Only formulas without a cached tree count towards the parse budget, and the budget is
    // checked before the expression is asked for.
    if (!saved.cached_expr()) {
      parsed_bytes += saved.text().size();
      if (parsed_bytes > kMaxParseBytes)
        return budget_error("formula analysis exceeded its bounded parse budget");
    }
    const model::ExprRef expr = saved.expr_view();
    if (!expr) continue;
    const std::vector<const formula::RefExpr*> list = expr->collect_refs();
    if (list.size() > kMaxRefsPerFormula) continue;
    const core::CellRef f = e.pos;
    CellSet singles;
    std::set<std::uint32_t> above, below, left, right;
    for (const formula::RefExpr* ref : list) {
      if (ref->sheet.is_external() || ref->sheet.is_span()) continue;
      // A reference that names a sheet counts only when that sheet is the one being analysed,
      // since its rows and columns would otherwise mean other lines.
      if (ref->sheet.is_single() && workbook.sheet_index_by_name(ref->sheet.first) != sheet_index) continue;
      const core::RangeRef r = ref->to_range();
      const bool one_row = r.start.row == r.end.row;
      const bool one_col = r.start.col == r.end.col;
      if (one_row && one_col) {
        singles.insert(r.start);
        // Single cells count at any distance, as long as they share the formula's column here or
        // its row below.
        if (r.start.col == f.col) {
          if (r.start.row < f.row) above.insert(r.start.row);
          if (r.start.row > f.row) below.insert(r.start.row);
        }
        if (r.start.row == f.row) {
          if (r.start.col < f.col) left.insert(r.start.col);
          if (r.start.col > f.col) right.insert(r.start.col);
        }
        continue;
      }
      if (!one_row && r.start.col <= f.col && f.col <= r.end.col) {
        // A range, unlike a single cell, has to touch the formula: rows 1 to 4 count for a formula
        // in row 5 but not for one in row 6. The 64-bit sum keeps the largest index from wrapping
        // to 0.
        if (std::uint64_t{r.end.row} + 1 == f.row) above.insert({r.start.row, r.end.row});
        if (std::uint64_t{f.row} + 1 == r.start.row) below.insert({r.start.row, r.end.row});
      }
      if (!one_col && r.start.row <= f.row && f.row <= r.end.row) {
        if (std::uint64_t{r.end.col} + 1 == f.col) left.insert({r.start.col, r.end.col});
        if (std::uint64_t{f.col} + 1 == r.start.col) right.insert({r.start.col, r.end.col});
      }
    }
    add_candidate(out.rows, above, f, true, true, scope);
    add_candidate(out.rows, below, f, false, true, scope);
    add_candidate(out.cols, left, f, true, false, scope);
    add_candidate(out.cols, right, f, false, false, scope);
    // Kept for the widening, which looks for other summaries among these cells.
    if (singles.size() >= 2) {
      stored_refs += singles.size();
      if (stored_refs > kMaxStoredRefs) {
        return budget_error("formula references exceeded the bounded dependency analysis budget");
      }
      refs.emplace(f, std::move(singles));
    }
  }
  // Widening waits until all formulas are read, because a total may add subtotals that come later
  // in the walk.
  widen_candidates(out.rows, refs, true);
  widen_candidates(out.cols, refs, false);
  return out;
}

std::map<std::uint32_t, std::uint8_t> nest_levels(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted = ranges;
  // Ascending start, the widest first within one start.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  std::vector<std::uint32_t> ends;
  for (const auto& r : sorted) ends.push_back(r.second);
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  // A Fenwick tree over the ranks of the distinct end lines. It counts the ranges entered so far
  // by their end without scanning them all. Slot 0 is unused.
  std::vector<std::size_t> tree(ends.size() + 1, 0);
  auto position = [&](std::uint32_t end) {
    return static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), end) - ends.begin());
  };
  auto count_below = [&](std::size_t pos) {  // entered ranges whose end sorts before `pos`
    std::size_t sum = 0;
    // `i & (~i + 1)` isolates the lowest set bit, so a query from 6 visits 6, then 4, then stops.
    for (std::size_t i = pos; i > 0; i -= i & (~i + 1)) sum += tree[i];
    return sum;
  };
  auto enter = [&](std::size_t pos) {
    for (std::size_t i = pos + 1; i < tree.size(); i += i & (~i + 1)) ++tree[i];
  };
  // Per line, the change of the count of ranges of each level starting or ending there.
  std::map<std::uint64_t, std::array<long, kMaxOutlineLevel + 1>> diff;
  std::size_t entered = 0;
  for (std::size_t g = 0; g < sorted.size();) {
    std::size_t h = g;
    while (h < sorted.size() && sorted[h].first == sorted[g].first) ++h;
    for (std::size_t i = g; i < h; ++i) {
      // Entered ranges start earlier, so those whose end is not below this one's contain it. Wider
      // ranges with the same start are not entered yet and are counted by `i - g` instead.
      const std::size_t containing = entered - count_below(position(sorted[i].second));
      const auto level =
          static_cast<std::uint8_t>(std::min<std::size_t>(kMaxOutlineLevel, containing + 1 + (i - g)));
      ++diff[sorted[i].first][level];
      // The level ends on the line after the range. The 64-bit key keeps that line from wrapping
      // for the largest index.
      --diff[std::uint64_t{sorted[i].second} + 1][level];
    }
    // Entered only after the whole group has its levels. Doing it earlier would count ranges with
    // the same start twice.
    for (std::size_t i = g; i < h; ++i) enter(position(sorted[i].second));
    entered += h - g;
    g = h;
  }
  std::map<std::uint32_t, std::uint8_t> levels;
  std::array<long, kMaxOutlineLevel + 1> running{};
  for (auto it = diff.begin(); it != diff.end(); ++it) {
    for (std::size_t l = 1; l <= kMaxOutlineLevel; ++l) running[l] += it->second[l];
    std::uint8_t top = 0;
    // Where ranges overlap, the line takes the deepest level still open.
    for (std::size_t l = kMaxOutlineLevel; l >= 1; --l) {
      if (running[l] > 0) {
        top = static_cast<std::uint8_t>(l);
        break;
      }
    }
    const auto next = std::next(it);
    // Lines outside all ranges get no entry in the map. The end test protects the read of `next`
    // below.
    if (top == 0 || next == diff.end()) continue;
    for (std::uint64_t line = it->first; line < next->first; ++line)
      levels[static_cast<std::uint32_t>(line)] = top;
  }
  return levels;
}

}  // namespace tabloom::engine
