// The edit transaction and its protection and array checks.
#include "engine/edit/internal/edit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "calc/state.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/edit/edit_upkeep.h"
#include "engine/edit/internal/tables_upkeep.h"
#include "engine/engine.h"
#include "model/sheet.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

using Clock = std::chrono::steady_clock;

// Runs an edit closure on a duplicate of the workbook and moves the duplicate into the document as
// the last step, so an early return leaves the document's workbook and selection as they were. The
// list of changed cells drives what follows the closure: table upkeep, filter growth,
// recalculation and row fitting. The two checks instead compare the old and new workbooks, pairing
// sheets by name and skipping those whose block is unchanged. Both run before recalculation, which
// works on the document's own calculation state.
const char kArrayPartMessage[] = "You can't change part of an array.";

bool is_blank(const std::optional<model::CellView>& c) {
  return !c || (!c->has_formula() && c->value().is_empty());
}

bool locked_at(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return workbook.styles.get(sheet.style_at(row, col)).protection.locked;
}

const model::Sheet* same_named_sheet(const model::Workbook& workbook, const model::Sheet& sheet,
                                     const model::SheetBlock** block) {
  // Pairing by name keeps a sheet matched after a reorder. With no sheet of that name, the result
  // is null and block is left unset.
  const std::optional<std::size_t> index = workbook.sheet_index_by_name(sheet.name);
  if (!index) return nullptr;
  *block = &workbook.sheets[*index];
  return workbook.sheet(*index);
}

// 12ns, 3.5µs, 1.234567ms, 2.5s: the shortest exact decimal of the largest unit that fits.
std::string format_duration(Clock::duration d) {
  const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
  struct Unit {
    std::uint64_t scale;
    const char* name;
  };
  const Unit units[] = {{1'000'000'000, "s"}, {1'000'000, "ms"}, {1'000, "\xC2\xB5s"}};
  for (const Unit& u : units) {
    if (ns < u.scale) continue;
    std::string out = std::to_string(ns / u.scale);
    // Adding the scale keeps the leading zeros of the remainder: 2,050,000 ns leaves 50,000, which
    // becomes "1050000", then "050000", and is trimmed to "05" for 2.05ms.
    std::string frac = std::to_string(ns % u.scale + u.scale).substr(1);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) out += "." + frac;
    return out + u.name;
  }
  return std::to_string(ns) + "ns";
}

}  // namespace

bool cells_equal(const std::optional<model::CellView>& a, const std::optional<model::CellView>& b) {
  if (!a || !b) return is_blank(a) && is_blank(b);
  if (a->has_formula() && b->has_formula()) {
    return a->formula()->text() == b->formula()->text() && a->formula()->array() == b->formula()->array();
  }
  // A formula never equals a constant, even when its result does: =1+1 differs from a typed 2.
  if (a->has_formula() || b->has_formula()) return false;
  return a->value() == b->value();
}

std::optional<std::string> protected_cell_message(const model::Sheet& old_sheet, std::uint32_t row,
                                                  std::uint32_t col,
                                                  const UnlockedEditRanges& unlocked) {
  // No message means the change is allowed. One containing range that has no password or is
  // already unlocked is enough, whatever the others say; otherwise the last containing range gives
  // the title. Whether the cell is locked at all is for the caller to test.
  std::optional<std::string> title;
  for (const model::EditRange& range : old_sheet.edit_ranges) {
    if (!range.contains(row, col)) continue;
    if (!range.password) return std::nullopt;
    if (is_unlocked_edit_range(unlocked, old_sheet.name, range)) return std::nullopt;
    title = range.title;
  }
  if (title) {
    return "The range \"" + *title + "\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit Ranges).";
  }
  return std::string("The cell or chart you're trying to change is on a protected sheet.");
}

CommandStatus check_edit_ranges(const model::Workbook& old_workbook, const model::Workbook& new_workbook,
                                const UnlockedEditRanges& unlocked) {
  for (std::size_t i = 0; i < old_workbook.sheet_count(); ++i) {
    const model::Sheet& old_sheet = *old_workbook.sheet(i);
    if (!old_sheet.is_protected()) continue;
    const model::SheetBlock* new_block = nullptr;
    const model::Sheet* new_sheet = same_named_sheet(new_workbook, old_sheet, &new_block);
    if (new_sheet == nullptr || *new_block == old_workbook.sheets[i] || !new_sheet->is_protected()) continue;
    for (const CellRef pos : model::CellStore::diff(old_sheet.cells, new_sheet->cells)) {
      // The diff also reports cells that differ in style alone. Those pass while the cell stays
      // locked, so making it bold is not refused here, but clearing its locked flag goes on to the
      // checks below.
      if (locked_at(new_workbook, *new_sheet, pos.row, pos.col) &&
          cells_equal(old_sheet.cell(pos), new_sheet->cell(pos))) {
        continue;
      }
      // The lock that counts is the one before the edit, so an edit cannot unlock a cell and fill
      // it in one go.
      if (!locked_at(old_workbook, old_sheet, pos.row, pos.col)) continue;
      if (std::optional<std::string> refusal = protected_cell_message(old_sheet, pos.row, pos.col, unlocked)) {
        return CommandError::failed(std::move(*refusal));
      }
    }
  }
  return CommandOk{};
}

// A changed cell inside an array entered over several cells (other than its
// anchor) is refused. Stored spilled values mark the arrays that spilled;
// an array that meets a merge cannot spill, so on a sheet with merges every
// array formula counts. Arrays are found through the store's marked chunks,
// never by walking the sheet's cells.
CommandStatus check_array_parts(const model::Workbook& old_workbook, const model::Workbook& new_workbook) {
  for (std::size_t i = 0; i < old_workbook.sheet_count(); ++i) {
    const model::Sheet& old_sheet = *old_workbook.sheet(i);
    const model::SheetBlock* new_block = nullptr;
    const model::Sheet* new_sheet = same_named_sheet(new_workbook, old_sheet, &new_block);
    if (new_sheet == nullptr || *new_block == old_workbook.sheets[i]) continue;
    const bool merged = !old_sheet.merges.empty() || !new_sheet->merges.empty();
    if (old_sheet.spill_values.empty() && old_sheet.spill_ranges.empty() && !merged) continue;

    std::set<CellRef, model::CellOrder> collected;
    std::uint32_t last_row = 0, last_col = 0;
    for (const CellRef pos : model::CellStore::diff(old_sheet.cells, new_sheet->cells)) {
      if (!merged && old_sheet.spill_values.count(pos) == 0) continue;
      const std::optional<model::CellView> now = new_sheet->cell(pos);
      // Emptied cells and unchanged content are no intrusion into an array; what remains is new
      // content.
      if (is_blank(now) || cells_equal(old_sheet.cell(pos), now)) continue;
      collected.insert(pos);
      // Row and column maxima are taken separately: changes at B9 and F2 give the corner F9. An
      // array anchored below or right of it cannot cover a changed cell.
      last_row = std::max(last_row, pos.row);
      last_col = std::max(last_col, pos.col);
    }
    if (collected.empty()) continue;

    bool refused = false;
    new_sheet->cells.for_each_multi_cell_array(last_row, last_col, [&](const model::CellEntry& e) {
      // The walk has no early exit, so later calls just return once a refusal is found.
      if (refused) return;
      const RangeRef& array = *e.cell.formula()->array();
      if (array.start != e.pos) return;
      // Without merges, an array counts only if its anchor had already spilled before the edit, so
      // one entered by this edit at a fresh anchor is passed over.
      if (!merged && old_sheet.spill_ranges.count(e.pos) == 0) return;
      for (auto it = collected.lower_bound(array.start); it != collected.end() && it->row <= array.end.row; ++it) {
        // The set is ordered by row, so columns still need testing. For an array A1:C3, a change
        // at A1 is its anchor and passes, while one at B2 is refused.
        if (*it != e.pos && array.contains(*it)) {
          refused = true;
          return;
        }
      }
    });
    if (refused) return CommandError::failed(kArrayPartMessage);
  }
  return CommandOk{};
}

EditResult apply_edit(EditClosure closure, EditContext& context) {
  EditResult result = closure(context);
  if (result.ok()) sync_tables(context.workbook, context.changed_cells, context.structure_changed);
  return result;
}

EditResult commit_edit_transaction(Document& document, std::vector<std::vector<std::string>> custom_lists,
                                   EditClosure closure) {
  const bool profile = std::getenv("TABLOOM_PROFILE") != nullptr;
  const Clock::time_point start = Clock::now();

  EditContext ctx{document.workbook->duplicate(), std::move(custom_lists), {}, {}, document.selection};
  EditResult result = apply_edit(closure, ctx);
  if (!result.ok()) return result;

  std::vector<std::uint64_t> grown;
  // Growth comes before the checks, so they see the extended filters; the grown filters are
  // reapplied after recalculation, on the new values.
  if (!ctx.structure_changed) grown = extend_autofilter_ranges(ctx.workbook, ctx.changed_cells);
  store_active_cell(ctx.workbook, ctx.selection.active.row, ctx.selection.active.col);
  if (!ctx.skip_protection_check) {
    YXO_CMD_TRY(check_edit_ranges(*document.workbook, ctx.workbook, document.unlocked_edit_ranges));
  }
  if (!ctx.structure_changed) YXO_CMD_TRY(check_array_parts(*document.workbook, ctx.workbook));

  const std::size_t n = ctx.changed_cells.size();
  // Beyond the limit, only rows the closure listed itself are fitted.
  if (n <= kMaxFittedChangedCells) {
    for (const calc::CellKey& k : ctx.changed_cells) ctx.rows_to_fit.emplace_back(k.sheet, k.row);
  }
  std::string profile_lines;
  if (profile) {
    profile_lines += "commit: edit " + format_duration(Clock::now() - start) + ", " + std::to_string(n) + " changed\n";
  }

  // Nothing from here on returns an error: the calculation state has no working copy to fall back
  // on, so a step that can refuse belongs above. With no flag set and no changed cell,
  // recalculation is skipped.
  if (ctx.structure_changed || ctx.full_recalc) {
    document.calc->recalc_all(ctx.workbook);
  } else if (!ctx.changed_cells.empty()) {
    document.calc->recalc_changed(ctx.workbook, ctx.changed_cells);
  }
  for (std::uint64_t sheet : grown) refresh_autofilter(ctx.workbook, sheet);
  // Times are measured from the start of the commit, so this one includes the edit.
  if (profile) profile_lines += "commit: + recalc " + format_duration(Clock::now() - start) + "\n";

  // Changes in A5, B5 and C5 list the same row three times; it is fitted once, after its values
  // are recalculated.
  std::sort(ctx.rows_to_fit.begin(), ctx.rows_to_fit.end());
  ctx.rows_to_fit.erase(std::unique(ctx.rows_to_fit.begin(), ctx.rows_to_fit.end()), ctx.rows_to_fit.end());
  for (const auto& [sheet, row] : ctx.rows_to_fit) fit_row_height(ctx.workbook, sheet, row);
  if (profile) {
    profile_lines += "commit: + rows " + format_duration(Clock::now() - start) + "\n";
    std::fputs(profile_lines.c_str(), stderr);
  }

  document.workbook = make_workbook_ref(std::move(ctx.workbook));
  document.selection = std::move(ctx.selection);
  return result;
}

EditResult run_edit(Engine& engine, EditClosure closure) {
  // The lists are copied, so a closure that alters them leaves the preferences as they are.
  std::vector<std::vector<std::string>> lists = engine.prefs.custom_lists;
  YXO_CMD_ASSIGN_OR_RETURN(Document* doc, engine.active_document_mut_or_err());
  return commit_edit_transaction(*doc, std::move(lists), closure);
}

}  // namespace tabloom::engine
