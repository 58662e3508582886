// Reference adjustment: keeps the references of formula trees pointing at the
// same cells when rows, columns, cells or sheets of a workbook change, and
// moves relative references when a formula is copied or rebased.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/addr.h"
#include "formula/ast.h"

namespace tabloom::formula {

// One structural change of one sheet (the edited sheet, named separately).
struct InsertLines {
  std::uint32_t at = 0;  // 0-based line before which the new lines go
  std::uint32_t count = 0;
  bool columns = false;
};
struct DeleteLines {
  std::uint32_t at = 0;  // first deleted line
  std::uint32_t count = 0;
  bool columns = false;
};
// The cells of `from` moved so that its top-left corner lands on `to`.
struct MoveRange {
  core::RangeRef from;
  core::CellRef to;
};
// Blank cells inserted at `range`, pushing cells right or down.
struct InsertCells {
  core::RangeRef range;
  bool shift_right = false;
};
// The cells of `range` deleted, pulling cells left or up.
struct DeleteCells {
  core::RangeRef range;
  bool shift_left = false;
};
// The cells of `from` moved to sheet `sheet`, top-left corner at `to`.
struct MoveToSheet {
  std::string sheet;
  core::RangeRef from;
  core::CellRef to;
};
using RefEdit = std::variant<InsertLines, DeleteLines, MoveRange, InsertCells, DeleteCells, MoveToSheet>;

// One axis (limit = number of lines) under an insertion or a deletion of
// `count` lines at `at`. Nothing means the span or index is gone.
std::optional<std::pair<std::uint32_t, std::uint32_t>> adjust_span(std::uint32_t lo, std::uint32_t hi,
                                                                   std::uint32_t at, std::uint32_t count,
                                                                   bool insert, std::uint32_t limit);
std::optional<std::uint32_t> adjust_index(std::uint32_t index, std::uint32_t at, std::uint32_t count,
                                          bool insert, std::uint32_t limit);
// An absolute index stays; a relative one moves by `delta` and must stay
// within 0 to limit-1.
std::optional<std::uint32_t> offset_index(std::uint32_t index, bool absolute, std::int64_t delta,
                                          std::uint32_t limit);

// Whether a structural edit of `edited_sheet` concerns a reference with this
// sheet part, in a formula on `formula_sheet`: no sheet part when the formula
// is on the edited sheet, a single sheet when it names the edited sheet, a
// 3-D span never. Sheet names compare by names_equal_ignore_case.
bool targets_sheet(const RefSheet& sheet, std::string_view formula_sheet, std::string_view edited_sheet);

// One reference under one edit; nothing means the reference is gone. The
// sheet part is kept, except that MoveToSheet names the destination sheet.
std::optional<RefExpr> adjust_ref(const RefExpr& ref, const RefEdit& edit);

// Every Ref node the edit concerns replaced by its adjusted reference, or by
// the #REF! error literal when the reference is gone.
Expr adjust_refs(Expr tree, std::string_view formula_sheet, std::string_view edited_sheet,
                 const RefEdit& edit);
// Nothing when no concerned reference changes (a read-only walk that copies
// nothing); otherwise an adjusted copy.
std::optional<Expr> adjust_refs_for_insert_delete(const Expr& tree, std::string_view formula_sheet,
                                                  std::string_view edited_sheet, const RefEdit& edit);

// A plain range of the edited sheet (such as the range of a sheet feature)
// under the edit, as if it were a relative reference without sheet part in a
// formula on that sheet; nothing when the range is gone. The destination
// sheet of MoveToSheet is not reported: the range comes back with the moved
// coordinates.
std::optional<core::RangeRef> adjust_range(const core::RangeRef& range, const RefEdit& edit);

// Sheet `deleted` removed; `sheets` are the names in tab order before the
// deletion. References to it alone become #REF!; 3-D spans ending on it
// shrink by one sheet (to a single sheet when one is left).
Expr adjust_refs_for_sheet_delete(Expr tree, std::string_view deleted, std::span<const std::string> sheets);
// Nothing when no reference names the sheet or the result equals the input.
std::optional<Expr> adjust_refs_for_sheet_delete_if_changed(const Expr& tree, std::string_view deleted,
                                                            std::span<const std::string> sheets);

// Sheet `old_name` renamed to `new_name` in references and in sheet-qualified names.
Expr rename_sheet_in_refs(Expr tree, std::string_view old_name, std::string_view new_name);
// Nothing when nothing mentions the old name or the result equals the input.
std::optional<Expr> rename_sheet_in_refs_if_changed(const Expr& tree, std::string_view old_name,
                                                    std::string_view new_name);

// A formula copied by (row_delta, col_delta): relative parts of every
// reference move; a reference that leaves the sheet in any part becomes #REF!.
Expr offset_relative_refs(Expr tree, std::int64_t row_delta, std::int64_t col_delta);
// As offset_relative_refs, but relative parts wrap around the sheet (modulo
// its size), so rebasing never gives #REF! and rebasing back restores the tree.
Expr rebase_relative_refs(Expr tree, std::int64_t row_delta, std::int64_t col_delta);
// Whether any reference has a relative row or column part.
bool formula_has_relative_refs(const Expr& tree);
// Whether offset_relative_refs by these deltas keeps every reference whole
// (no part leaves the sheet).
bool relative_refs_stay_on_sheet(const Expr& tree, std::int64_t row_delta, std::int64_t col_delta);
// The target with its relative parts moved by the deltas; a part that would
// leave the sheet wraps around it (as rebase_relative_refs does).
RefTarget offset_relative_target(const RefTarget& target, std::int64_t row_delta, std::int64_t col_delta);
// The same for one cell coordinate, as a cell.
core::CellRef offset_relative_cell(const RefCoord& cell, std::int64_t row_delta, std::int64_t col_delta);

}  // namespace tabloom::formula
