// Reference adjustment of formula trees for structural edits, sheet deletion
// and renaming, copying by an offset and rebasing.
#include "formula/adjust.h"

#include <algorithm>
#include <limits>

#include "formula/language.h"

namespace tabloom::formula {

// Works on an inclusive span with lo <= hi. An edit strictly inside it resizes it, while one at or
// before lo shifts it whole: with 2..5 and two lines inserted, at 4 gives 2..7, at 2 gives 4..7,
// and at 6 leaves 2..5.
std::optional<std::pair<std::uint32_t, std::uint32_t>> adjust_span(std::uint32_t lo, std::uint32_t hi,
                                                                   std::uint32_t at, std::uint32_t count,
                                                                   bool insert, std::uint32_t limit) {
  if (insert) {
    // The sums are taken in 64 bits because lo + count could wrap in 32 bits and come out as a
    // small index that passes the checks below.
    const std::uint64_t new_lo = lo >= at ? std::uint64_t{lo} + count : lo;
    std::uint64_t new_hi = hi >= at ? std::uint64_t{hi} + count : hi;
    // Only the end is clamped to the last line, so a span partly pushed off the sheet is cut short
    // and one whose start is pushed off is gone. With limit 100, 95..99 and an insertion at 90,
    // three lines give 98..99, but five give a start of 100 and no span.
    new_hi = std::min<std::uint64_t>(new_hi, limit - 1);
    if (new_lo > new_hi) return std::nullopt;
    return std::pair{static_cast<std::uint32_t>(new_lo), static_cast<std::uint32_t>(new_hi)};
  }
  const std::uint64_t end64 = std::uint64_t{at} + count;
  // One past the last deleted line, capped so that a count reaching beyond 32 bits still compares
  // as "everything from at onwards".
  const std::uint32_t end =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(end64, std::numeric_limits<std::uint32_t>::max()));
  if (lo >= at && hi < end) return std::nullopt;
  // A start inside the deleted block lands on at, where the first surviving line after the block
  // ends up. Deleting four lines at 3 turns 5..12 into 3..8: 5 lies in 3..6 and becomes 3, and 12
  // - 4 is 8.
  const std::uint32_t new_lo = lo < at ? lo : (lo < end ? at : lo - count);
  // An end inside the deleted block falls back to the line just before it: deleting four lines at
  // 7 turns 3..8 into 3..6.
  const std::uint32_t new_hi = hi < at ? hi : (hi < end ? (at == 0 ? 0 : at - 1) : hi - count);
  return std::pair{new_lo, std::max(new_lo, new_hi)};
}

// Unlike a span, a single index cannot shrink, so it is lost as soon as an insertion pushes it to
// limit or beyond, or a deletion covers it. Deleting three lines at 4 loses 4 to 6 and turns 9
// into 6.
std::optional<std::uint32_t> adjust_index(std::uint32_t index, std::uint32_t at, std::uint32_t count,
                                          bool insert, std::uint32_t limit) {
  if (index < at) return index;
  if (insert) {
    const std::uint64_t moved = std::uint64_t{index} + count;
    if (moved < limit) return static_cast<std::uint32_t>(moved);
    return std::nullopt;
  }
  if (std::uint64_t{index} >= std::uint64_t{at} + count) return index - count;
  return std::nullopt;
}

std::optional<std::uint32_t> offset_index(std::uint32_t index, bool absolute, std::int64_t delta,
                                          std::uint32_t limit) {
  // An absolute index is returned as it is, without a check against limit.
  if (absolute) return index;
  // Deltas beyond the sheet size leave it whatever the index; checking first
  // keeps the sum from overflowing.
  if (delta >= std::int64_t{limit} || delta <= -std::int64_t{limit}) return std::nullopt;
  const std::int64_t moved = std::int64_t{index} + delta;
  if (moved < 0 || moved >= std::int64_t{limit}) return std::nullopt;
  return static_cast<std::uint32_t>(moved);
}

namespace {

using core::kMaxCols;
using core::kMaxRows;

constexpr std::uint32_t axis_limit(bool columns) { return columns ? kMaxCols : kMaxRows; }

// Returns a reference into the coordinate, so that the same code can read and write either axis.
std::uint32_t& axis_of(RefCoord& c, bool columns) { return columns ? c.col : c.row; }

// One reference target under an insertion or deletion of whole lines.
std::optional<RefTarget> adjust_target_lines(RefTarget target, std::uint32_t at, std::uint32_t count,
                                             bool insert, bool columns) {
  // The target is a by-value copy that is edited in place and returned. Absolute flags are neither
  // consulted nor changed, since a structural edit moves the cell itself and an absolute reference
  // has to follow it as well.
  const std::uint32_t limit = axis_limit(columns);
  if (auto* cell = std::get_if<RefCoord>(&target)) {
    const auto moved = adjust_index(axis_of(*cell, columns), at, count, insert, limit);
    if (!moved) return std::nullopt;
    axis_of(*cell, columns) = *moved;
    return target;
  }
  if (auto* range = std::get_if<RangeTarget>(&target)) {
    // Only the edited axis of the two corners is touched. adjust_span needs its ends in order, so
    // they are sorted first, and the smaller result goes to start even if the corners came in
    // reversed.
    std::uint32_t& a = axis_of(range->start, columns);
    std::uint32_t& b = axis_of(range->end, columns);
    const auto span = adjust_span(std::min(a, b), std::max(a, b), at, count, insert, limit);
    if (!span) return std::nullopt;
    a = span->first;
    b = span->second;
    return target;
  }
  auto adjust_lines = [&](auto& lines) -> bool {
    const auto span = adjust_span(std::min(lines.first, lines.last), std::max(lines.first, lines.last), at,
                                  count, insert, limit);
    if (!span) return false;
    lines.first = span->first;
    lines.last = span->second;
    return true;
  };
  if (auto* rows = std::get_if<RowsTarget>(&target)) {
    // A whole-row reference has no column index, so a column edit returns it unchanged. The
    // ColumnsTarget case below mirrors this for row edits.
    if (!columns && !adjust_lines(*rows)) return std::nullopt;
    return target;
  }
  auto& cols = std::get<ColumnsTarget>(target);
  if (columns && !adjust_lines(cols)) return std::nullopt;
  return target;
}

// A band of cells inserted or deleted; only references whose extent
// across the shift lies within the band move.
std::optional<RefTarget> adjust_target_cells(const RefExpr& ref, const core::RangeRef& band, bool sideways,
                                             bool insert) {
  const core::RangeRef covered = ref.to_range();
  if (sideways) {
    if (covered.start.row < band.start.row || covered.end.row > band.end.row) return ref.target;
    // Within the band, the edit acts like inserting or deleting as many whole columns as the band
    // is wide, starting at its first column.
    return adjust_target_lines(ref.target, band.start.col, band.col_count(), insert, true);
  }
  if (covered.start.col < band.start.col || covered.end.col > band.end.col) return ref.target;
  return adjust_target_lines(ref.target, band.start.row, band.row_count(), insert, false);
}

// Applies `shift` (index, absolute, delta, limit -> optional index) to every
// relative-capable index of the target; nothing when one fails.
template <class Shift>
std::optional<RefTarget> shift_target(RefTarget target, std::int64_t drow, std::int64_t dcol, Shift&& shift) {
  auto coord = [&](RefCoord& c) -> bool {
    const auto row = shift(c.row, c.row_absolute, drow, kMaxRows);
    const auto col = shift(c.col, c.col_absolute, dcol, kMaxCols);
    if (!row || !col) return false;
    c.row = *row;
    c.col = *col;
    return true;
  };
  auto lines = [&](auto& l, std::int64_t delta, std::uint32_t limit) -> bool {
    const auto first = shift(l.first, l.first_absolute, delta, limit);
    const auto last = shift(l.last, l.last_absolute, delta, limit);
    if (!first || !last) return false;
    l.first = *first;
    l.last = *last;
    return true;
  };
  bool ok = true;
  if (auto* cell = std::get_if<RefCoord>(&target)) {
    ok = coord(*cell);
  } else if (auto* range = std::get_if<RangeTarget>(&target)) {
    // If the second corner fails, the first has already been changed, which does no harm because
    // the local copy is then dropped.
    ok = coord(range->start) && coord(range->end);
  } else if (auto* rows = std::get_if<RowsTarget>(&target)) {
    ok = lines(*rows, drow, kMaxRows);
  } else {
    ok = lines(std::get<ColumnsTarget>(target), dcol, kMaxCols);
  }
  if (!ok) return std::nullopt;
  return target;
}

// Moves every index (absolute or not) by the deltas; nothing when one leaves the sheet.
std::optional<RefTarget> move_target(RefTarget target, std::int64_t drow, std::int64_t dcol) {
  return shift_target(std::move(target), drow, dcol,
                      [](std::uint32_t index, bool, std::int64_t delta, std::uint32_t limit) {
                        return offset_index(index, false, delta, limit);
                      });
}

// A reference moves only if it lies entirely inside `from`; a partial overlap keeps its target.
// Moving B2:C3 to E5 gives deltas of 3 and 3, so B2 becomes E5, while B2:D3 stays. `moved` reports
// containment, so it is also true when the shifted target leaves the sheet and nothing is
// returned.
std::optional<RefTarget> move_target_from(const RefExpr& ref, const core::RangeRef& from,
                                          const core::CellRef& to, bool& moved) {
  moved = from.contains_range(ref.to_range());
  if (!moved) return ref.target;
  const std::int64_t drow = std::int64_t{to.row} - std::int64_t{from.start.row};
  const std::int64_t dcol = std::int64_t{to.col} - std::int64_t{from.start.col};
  return move_target(ref.target, drow, dcol);
}

// Applies `change` to every Ref node of the tree for which `concerned`
// holds, in place; a reference it destroys (nothing returned) becomes the
// #REF! literal.
template <class Concerned, class Change>
void replace_refs(Expr& tree, Concerned&& concerned, Change&& change) {
  tree.walk_mut([&](Expr& node) {
    const RefExpr* ref = node.get_if<RefExpr>();
    if (ref == nullptr || !concerned(*ref)) return;
    // `ref` points into `node`, so the replacement must be complete before the node is assigned;
    // after the assignment `ref` must not be used.
    std::optional<RefExpr> replaced = change(*ref);
    if (replaced) {
      node = Expr::ref(std::move(*replaced));
    } else {
      node = Expr::error(core::CellError::Ref);
    }
  });
}

// Whether `pred` holds for any node; stops doing work after the first hit.
template <class Pred>
bool any_node(const Expr& tree, Pred&& pred) {
  bool found = false;
  tree.walk([&](const Expr& node) {
    if (!found && pred(node)) found = true;
  });
  return found;
}

// targets_sheet with the comparison of the two sheet names made once per tree.
class EditTarget {
 public:
  EditTarget(std::string_view formula_sheet, std::string_view edited_sheet)
      : edited_sheet_(edited_sheet),
        own_sheet_edited_(names_equal_ignore_case(formula_sheet, edited_sheet)) {}

  bool concerns(const RefSheet& sheet) const {
    switch (sheet.kind) {
      case RefSheet::Kind::None:
        return own_sheet_edited_;
      case RefSheet::Kind::Single:
        return names_equal_ignore_case(sheet.first, edited_sheet_);
      case RefSheet::Kind::Span:
        // A 3-D span is left out even when the edited sheet is one of its ends, since its one
        // target is shared by several sheets and cannot follow an edit of just one.
        break;
    }
    return false;
  }

 private:
  // A view, not a copy: the string passed to the constructor must outlive this object.
  std::string_view edited_sheet_;
  bool own_sheet_edited_;
};

}  // namespace

bool targets_sheet(const RefSheet& sheet, std::string_view formula_sheet, std::string_view edited_sheet) {
  return EditTarget(formula_sheet, edited_sheet).concerns(sheet);
}

// Does not look at whether the edit concerns the reference's sheet. Callers holding references
// from a formula must filter first, as adjust_refs does with EditTarget; otherwise references to
// other sheets would be shifted too.
std::optional<RefExpr> adjust_ref(const RefExpr& ref, const RefEdit& edit) {
  std::optional<RefTarget> target;
  std::optional<RefSheet> new_sheet;
  if (const auto* ins = std::get_if<InsertLines>(&edit)) {
    target = adjust_target_lines(ref.target, ins->at, ins->count, true, ins->columns);
  } else if (const auto* del = std::get_if<DeleteLines>(&edit)) {
    target = adjust_target_lines(ref.target, del->at, del->count, false, del->columns);
  } else if (const auto* ins_cells = std::get_if<InsertCells>(&edit)) {
    target = adjust_target_cells(ref, ins_cells->range, ins_cells->shift_right, true);
  } else if (const auto* del_cells = std::get_if<DeleteCells>(&edit)) {
    target = adjust_target_cells(ref, del_cells->range, del_cells->shift_left, false);
  } else if (const auto* move = std::get_if<MoveRange>(&edit)) {
    bool moved = false;
    target = move_target_from(ref, move->from, move->to, moved);
  } else {
    const auto& to_sheet = std::get<MoveToSheet>(edit);
    bool moved = false;
    target = move_target_from(ref, to_sheet.from, to_sheet.to, moved);
    // Only a reference that went along with the cells gets the destination sheet. One without a
    // sheet part thereby gains an explicit one, because it would otherwise still point at the
    // formula's own sheet.
    if (moved) new_sheet = RefSheet::single(to_sheet.sheet);
  }
  if (!target) return std::nullopt;
  return RefExpr{new_sheet ? std::move(*new_sheet) : ref.sheet, std::move(*target)};
}

Expr adjust_refs(Expr tree, std::string_view formula_sheet, std::string_view edited_sheet,
                 const RefEdit& edit) {
  const EditTarget target(formula_sheet, edited_sheet);
  replace_refs(
      tree, [&](const RefExpr& ref) { return target.concerns(ref.sheet); },
      [&](const RefExpr& ref) { return adjust_ref(ref, edit); });
  return tree;
}

// Makes a trial run of adjust_ref on each concerned reference and clones only after finding a
// difference. A lost reference counts as a change, since it has to become an error literal. The
// edit is then computed again on the clone.
std::optional<Expr> adjust_refs_for_insert_delete(const Expr& tree, std::string_view formula_sheet,
                                                  std::string_view edited_sheet, const RefEdit& edit) {
  const EditTarget target(formula_sheet, edited_sheet);
  const bool changes = any_node(tree, [&](const Expr& node) {
    const RefExpr* ref = node.get_if<RefExpr>();
    if (ref == nullptr || !target.concerns(ref->sheet)) return false;
    const std::optional<RefExpr> adjusted = adjust_ref(*ref, edit);
    return !adjusted || !(*adjusted == *ref);
  });
  if (!changes) return std::nullopt;
  return adjust_refs(tree.clone_tree(), formula_sheet, edited_sheet, edit);
}

std::optional<core::RangeRef> adjust_range(const core::RangeRef& range, const RefEdit& edit) {
  // Wrapping the range as a reference lets it follow exactly the same rules as formula references.
  // The false flags have no influence here, because none of the edits in adjust_ref consults them.
  const RefExpr ref{RefSheet::none(), RangeTarget{RefCoord{range.start.row, range.start.col, false, false},
                                                  RefCoord{range.end.row, range.end.col, false, false}}};
  const std::optional<RefExpr> adjusted = adjust_ref(ref, edit);
  if (!adjusted) return std::nullopt;
  return adjusted->to_range();
}

// ---------------------------------------------------------------------------
// Sheet deletion and renaming.

namespace {

std::optional<std::size_t> sheet_position(std::span<const std::string> sheets, std::string_view name) {
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (names_equal_ignore_case(sheets[i], name)) return i;
  }
  return std::nullopt;
}

// For a span only the two end names are compared. A span that merely passes over the sheet does
// not count, as its ends still name the right sheets after the deletion. Renaming relies on this
// test too, through mentions_sheet.
bool mentions_deleted_sheet(const RefSheet& sheet, std::string_view deleted) {
  switch (sheet.kind) {
    case RefSheet::Kind::None:
      return false;
    case RefSheet::Kind::Single:
      return names_equal_ignore_case(sheet.first, deleted);
    case RefSheet::Kind::Span:
      break;
  }
  return names_equal_ignore_case(sheet.first, deleted) || names_equal_ignore_case(sheet.last, deleted);
}

// The sheet part after the deletion: nothing when the reference is gone.
std::optional<RefSheet> sheet_after_delete(const RefSheet& sheet, std::string_view deleted,
                                           std::span<const std::string> sheets) {
  if (sheet.is_single()) return std::nullopt;
  const auto i = sheet_position(sheets, sheet.first);
  const auto j = sheet_position(sheets, sheet.last);
  // If an end is not in the list there is no neighbour to step to, so the span is kept as it
  // stands.
  if (!i || !j) return sheet;
  // Both ends are the deleted sheet, so nothing of the span remains.
  if (*i == *j) return std::nullopt;
  std::size_t new_first = *i;
  std::size_t new_last = *j;
  if (names_equal_ignore_case(sheet.first, deleted)) {
    // The deleted end steps one tab towards the other end, whichever way round the span is
    // written. With tabs A, B, C, D, deleting A turns A:C into B:C, and deleting C turns C:A into
    // B:A.
    new_first = *i < *j ? *i + 1 : *i - 1;
  } else {
    new_last = *j < *i ? *j + 1 : *j - 1;
  }
  // With the same tabs, deleting C from B:C leaves both ends on B, which is written as a single
  // sheet rather than a span. The names come from the tab list, so they take its spelling.
  if (new_first == new_last) return RefSheet::single(sheets[new_first]);
  return RefSheet::span(sheets[new_first], sheets[new_last]);
}

// The text of a sheet-qualified name with the sheet renamed, or nothing.
std::optional<std::string> renamed_name(std::string_view name, std::string_view old_name,
                                        std::string_view new_name) {
  // The last '!' separates the sheet from the name. The suffix appended below starts at that '!',
  // so renaming Old to New turns Old!Rate into New!Rate.
  const std::size_t bang = name.rfind('!');
  if (bang == std::string_view::npos || !names_equal_ignore_case(name.substr(0, bang), old_name)) {
    return std::nullopt;
  }
  std::string out(new_name);
  out.append(name.substr(bang));
  return out;
}

// Must recognise every node that rename_sheet_in_refs would change, both references and qualified
// names; a kind missed here would make rename_sheet_in_refs_if_changed report no change and leave
// the old name in place.
bool mentions_sheet(const Expr& node, std::string_view old_name) {
  if (const RefExpr* ref = node.get_if<RefExpr>()) return mentions_deleted_sheet(ref->sheet, old_name);
  if (const NameNode* name = node.get_if<NameNode>()) {
    const std::size_t bang = name->name.rfind('!');
    return bang != std::string::npos &&
           names_equal_ignore_case(std::string_view(name->name).substr(0, bang), old_name);
  }
  return false;
}

}  // namespace

Expr adjust_refs_for_sheet_delete(Expr tree, std::string_view deleted, std::span<const std::string> sheets) {
  replace_refs(
      tree, [&](const RefExpr& ref) { return mentions_deleted_sheet(ref.sheet, deleted); },
      [&](const RefExpr& ref) -> std::optional<RefExpr> {
        std::optional<RefSheet> sheet = sheet_after_delete(ref.sheet, deleted, sheets);
        if (!sheet) return std::nullopt;
        return RefExpr{std::move(*sheet), ref.target};
      });
  return tree;
}

std::optional<Expr> adjust_refs_for_sheet_delete_if_changed(const Expr& tree, std::string_view deleted,
                                                            std::span<const std::string> sheets) {
  const bool concerned = any_node(tree, [&](const Expr& node) {
    const RefExpr* ref = node.get_if<RefExpr>();
    return ref != nullptr && mentions_deleted_sheet(ref->sheet, deleted);
  });
  if (!concerned) return std::nullopt;
  Expr result = adjust_refs_for_sheet_delete(tree.clone_tree(), deleted, sheets);
  // A mention is not yet a change: a span with an end missing from `sheets` comes back from
  // sheet_after_delete as it was, and the caller then gets nothing instead of an equal copy.
  if (!Expr::differs(result, tree)) return std::nullopt;
  return result;
}

Expr rename_sheet_in_refs(Expr tree, std::string_view old_name, std::string_view new_name) {
  tree.walk_mut([&](Expr& node) {
    if (RefExpr* ref = node.get_if<RefExpr>()) {
      // A reference without a sheet part holds no name to replace; it belongs to whatever sheet
      // its formula is on.
      if (ref->sheet.is_none()) return;
      if (names_equal_ignore_case(ref->sheet.first, old_name)) ref->sheet.first = std::string(new_name);
      // Tested independently of the first end, because a span may name the sheet at both ends.
      if (ref->sheet.is_span() && names_equal_ignore_case(ref->sheet.last, old_name)) {
        ref->sheet.last = std::string(new_name);
      }
    } else if (NameNode* name = node.get_if<NameNode>()) {
      if (auto renamed = renamed_name(name->name, old_name, new_name)) name->name = std::move(*renamed);
    }
  });
  return tree;
}

std::optional<Expr> rename_sheet_in_refs_if_changed(const Expr& tree, std::string_view old_name,
                                                    std::string_view new_name) {
  if (!any_node(tree, [&](const Expr& node) { return mentions_sheet(node, old_name); })) return std::nullopt;
  Expr result = rename_sheet_in_refs(tree.clone_tree(), old_name, new_name);
  // Catches a rename to the very spelling the tree already uses, where the old name is mentioned
  // but the result is equal.
  if (!Expr::differs(result, tree)) return std::nullopt;
  return result;
}

// ---------------------------------------------------------------------------
// Copying by an offset, rebasing, relative references.

namespace {

std::optional<std::uint32_t> rebase_index(std::uint32_t index, bool absolute, std::int64_t delta,
                                          std::uint32_t limit) {
  if (absolute) return index;
  const std::int64_t l = limit;
  // Reducing delta first keeps the sum from overflowing. The remainder takes the sign of the sum,
  // so a negative one is lifted by l afterwards: with l = 100, index 2 and delta -5 give -3 and
  // then 97, and delta 5 brings 97 back to 2.
  std::int64_t moved = (std::int64_t{index} + delta % l) % l;
  if (moved < 0) moved += l;
  return static_cast<std::uint32_t>(moved);
}

bool all_refs(const RefExpr&) { return true; }

// For ranges and line spans, one relative index among the corners or ends is enough.
bool has_relative_part(const RefTarget& target) {
  if (const auto* cell = std::get_if<RefCoord>(&target)) return !cell->row_absolute || !cell->col_absolute;
  if (const auto* range = std::get_if<RangeTarget>(&target)) {
    return !range->start.row_absolute || !range->start.col_absolute || !range->end.row_absolute ||
           !range->end.col_absolute;
  }
  if (const auto* rows = std::get_if<RowsTarget>(&target))
    return !rows->first_absolute || !rows->last_absolute;
  const auto& cols = std::get<ColumnsTarget>(target);
  return !cols.first_absolute || !cols.last_absolute;
}

}  // namespace

Expr offset_relative_refs(Expr tree, std::int64_t row_delta, std::int64_t col_delta) {
  replace_refs(tree, all_refs, [&](const RefExpr& ref) -> std::optional<RefExpr> {
    // offset_index honours the absolute flags, so mixed references move along their relative parts
    // only, and one failing index loses the whole reference.
    auto target = shift_target(ref.target, row_delta, col_delta, offset_index);
    if (!target) return std::nullopt;
    return RefExpr{ref.sheet, std::move(*target)};
  });
  return tree;
}

// The corners of a range wrap separately, so a range that crosses the sheet edge can come back
// with its start after its end. That order must be kept, since sorting the corners would stop the
// opposite rebase from restoring them.
Expr rebase_relative_refs(Expr tree, std::int64_t row_delta, std::int64_t col_delta) {
  replace_refs(tree, all_refs, [&](const RefExpr& ref) -> std::optional<RefExpr> {
    auto target = shift_target(ref.target, row_delta, col_delta, rebase_index);
    if (!target) return std::nullopt;
    return RefExpr{ref.sheet, std::move(*target)};
  });
  return tree;
}

bool formula_has_relative_refs(const Expr& tree) {
  return any_node(tree, [](const Expr& node) {
    const RefExpr* ref = node.get_if<RefExpr>();
    return ref != nullptr && has_relative_part(ref->target);
  });
}

bool relative_refs_stay_on_sheet(const Expr& tree, std::int64_t row_delta, std::int64_t col_delta) {
  if (row_delta == 0 && col_delta == 0) return true;
  // Runs the same shift as offset_relative_refs without building a tree, so the two must keep
  // using the same shift function to agree. Error literals already in the tree are not Ref nodes
  // and do not count against it.
  return !any_node(tree, [&](const Expr& node) {
    const RefExpr* ref = node.get_if<RefExpr>();
    return ref != nullptr && !shift_target(ref->target, row_delta, col_delta, offset_index);
  });
}

RefTarget offset_relative_target(const RefTarget& target, std::int64_t row_delta, std::int64_t col_delta) {
  auto moved = shift_target(target, row_delta, col_delta, rebase_index);
  // rebase_index returns a value on every path, so the shift succeeds and the fallback to the
  // unmoved target only completes the optional's handling.
  return moved ? std::move(*moved) : target;
}

core::CellRef offset_relative_cell(const RefCoord& cell, std::int64_t row_delta, std::int64_t col_delta) {
  // The results are dereferenced unchecked because rebase_index, unlike offset_index, wraps
  // instead of returning nothing. Swapping in offset_index here would need a check.
  return core::CellRef{*rebase_index(cell.row, cell.row_absolute, row_delta, kMaxRows),
                       *rebase_index(cell.col, cell.col_absolute, col_delta, kMaxCols)};
}

}  // namespace tabloom::formula
