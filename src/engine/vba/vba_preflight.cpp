// The checks a limited VBA plan passes before anything is applied: bounded
// rectangles, and no writes onto merged ranges, spills, multi-cell legacy
// arrays, checkbox cells, in-cell pictures or locked cells of protected
// sheets, which the runner's direct edits would otherwise damage or bypass.
#include <string>
#include <vector>

#include "engine/edit/internal/edit.h"
#include "engine/file/internal/file_extra_handlers.h"
#include "engine/vba/internal/vba_runner.h"
#include "model/cond_format.h"
#include "model/validation.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using PK = VbaOperationKind;

// Every refusal of this stage goes through here, so it reaches the caller as an invalid-parameters
// error of the run command. The result converts straight into the CommandStatus that the checks
// return.
CommandError refuse_preflight(std::string message) { return CommandError::invalid_params(kRunVbaCommand, std::move(message)); }

// Read-only view of the sheet that the checks share. It holds references, so it must not outlive
// the workbook, sheet or unlocked ranges it was built from. Its answers describe the sheet as it
// stood before the run, not what earlier operations of the same plan would leave behind.
struct SheetFacts {
  const model::Workbook& workbook;
  const model::Sheet& sheet;
  const UnlockedEditRanges& unlocked;
  // Starts empty and is filled by preflight_vba_plan before the first check; until then legacy()
  // answers false for any rectangle.
  std::vector<core::RangeRef> legacy_arrays;  // multi-cell legacy array rectangles

  // One shared cell is enough. With a merge over B2:C3, a target of C3:D4 counts as merged because
  // both hold C3.
  bool merged(const core::RangeRef& r) const {
    for (const core::RangeRef& m : sheet.merges) {
      if (m.intersects(r)) return true;
    }
    return false;
  }
  bool spilled(const core::RangeRef& r) const {
    for (const auto& [anchor, area] : sheet.spill_ranges) {
      if (area.intersects(r)) return true;
    }
    return false;
  }
  // A spill that reaches into `r` while its anchor lies outside.
  bool spilled_without_anchor(const core::RangeRef& r) const {
    // With a spill anchored at A1 and covering A1:A5, a target of A1:A2 gives false because it
    // holds the anchor, while A3:A4 gives true. ClearContents relies on this difference: clearing
    // the anchor takes away the formula, clearing only results does not.
    for (const auto& [anchor, area] : sheet.spill_ranges) {
      if (area.intersects(r) && !r.contains(anchor)) return true;
    }
    return false;
  }
  bool legacy(const core::RangeRef& r) const {
    for (const core::RangeRef& a : legacy_arrays) {
      if (a.intersects(r)) return true;
    }
    return false;
  }
  bool checkbox(core::CellRef c) const { return is_checkbox_cell(workbook, sheet, c.row, c.col); }
  bool picture(core::CellRef c) const { return sheet.cell_pictures.contains(c); }
  // An empty result means the cell may be written. The cell's style is looked up only on a
  // protected sheet, and only a cell styled as locked goes on to protected_cell_message, which
  // also receives the unlocked ranges. Any text returned is the reason to show the user.
  std::optional<std::string> locked(core::CellRef c) const {
    if (!sheet.protection || !workbook.styles.get(sheet.style_at(c.row, c.col)).protection.locked) return std::nullopt;
    return protected_cell_message(sheet, c.row, c.col, unlocked);
  }
  // False on an unprotected sheet; on a protected one it is true unless the protection grants cell
  // formatting.
  bool protected_formatting() const { return sheet.protection && !sheet.protection->format_cells; }
  // A rule may cover several separate areas, so each area is tested. Only Clear asks this and the
  // conditional formatting question below; ClearContents passes over both.
  bool validated(const core::RangeRef& r) const {
    for (const model::Validation& v : sheet.validations) {
      for (const core::RangeRef& area : v.ranges) {
        if (area.intersects(r)) return true;
      }
    }
    return false;
  }
  bool conditionally_formatted(const core::RangeRef& r) const {
    for (const model::CondFormat& f : sheet.cond_formats) {
      for (const core::RangeRef& area : f.ranges) {
        if (area.intersects(r)) return true;
      }
    }
    return false;
  }
};

std::string cell_text(core::CellRef c) { return c.to_a1(); }

// The source cell of a value copy: one cell address, without an in-cell picture.
CommandStatus check_copy_source(const SheetFacts& s, const VbaOperation& op) {
  // A missing, non-text or unparsable source all end as an empty optional and share the refusal
  // below. copy_values reads the same payload key again when the operation is applied.
  const core::json::JsonValue* source_text = op.payload.find("source");
  const std::optional<core::CellRef> source =
      source_text != nullptr && source_text->is_string() ? core::CellRef::parse_a1(source_text->as_string()) : std::nullopt;
  if (!source) return refuse_preflight("invalid preflighted Value source address");
  if (s.picture(*source)) return refuse_preflight("Value copy from " + cell_text(*source) + " is unsupported for embedded cell pictures");
  return CommandOk{};
}

// Rectangle tests come first and name the whole target, then the cell loop names the first cell
// that stands in the way. The tests matter because copy_values stores its cells directly with
// set_cell and makes no such tests of its own.
CommandStatus check_values(const SheetFacts& s, const VbaOperation& op, const core::RangeRef& r) {
  const std::string& t = op.target;
  if (s.merged(r)) return refuse_preflight("Value assignment at " + t + " is unsupported when its target intersects a merged range");
  if (s.spilled(r) || s.legacy(r))
    return refuse_preflight("Value assignment at " + t + " cannot overwrite a spill result or multi-cell legacy array");
  for (const core::CellRef c : r.cells()) {
    if (s.checkbox(c)) return refuse_preflight("Value assignment at " + cell_text(c) + " is unsupported for checkbox-formatted cells");
    if (s.picture(c)) return refuse_preflight("Value assignment at " + cell_text(c) + " is unsupported for embedded cell pictures");
    if (std::optional<std::string> why = s.locked(c))
      return refuse_preflight("Value assignment at " + cell_text(c) + " is not permitted: " + *why);
  }
  // Of the three kinds sent here only FillCopiedValue has a source cell; the other two carry their
  // literals in the payload.
  if (op.kind != PK::FillCopiedValue) return CommandOk{};
  return check_copy_source(s, op);
}

CommandStatus check_copy(const SheetFacts& s, const VbaOperation& op, const core::RangeRef& r) {
  const std::string& t = op.target;
  // The start cell is the whole target here, since check_operation has already refused
  // CopyCellValue on more than one cell.
  const core::CellRef c = r.start;
  if (s.merged(r) || s.checkbox(c) || s.picture(c) || s.spilled(r) || s.legacy(r))
    return refuse_preflight("Value copy to " + t + " targets a merged, checkbox, picture, spill, or legacy array cell");
  if (std::optional<std::string> why = s.locked(c)) return refuse_preflight("Value copy to " + t + " is not permitted: " + *why);
  return check_copy_source(s, op);
}

// Serves one-cell formulas and the two fill kinds. The conditions are the same for both; the split
// decides whether a message names the target or the single cell that failed.
CommandStatus check_formula(const SheetFacts& s, const VbaOperation& op, const core::RangeRef& r) {
  const std::string pre = "Formula at ";
  const std::string& t = op.target;
  if (op.kind == PK::SetCellFormula) {
    const core::CellRef c = r.start;
    if (s.merged(r)) return refuse_preflight(pre + t + " is unsupported inside a merged range");
    if (s.checkbox(c)) return refuse_preflight(pre + t + " is unsupported for checkbox-formatted cells");
    if (s.picture(c)) return refuse_preflight(pre + t + " is unsupported for embedded cell pictures");
    if (s.spilled(r)) return refuse_preflight(pre + t + " cannot overwrite a dynamic-array spill result");
    if (s.legacy(r)) return refuse_preflight(pre + t + " cannot overwrite a multi-cell legacy array");
    if (std::optional<std::string> why = s.locked(c)) return refuse_preflight(pre + t + " is not permitted: " + *why);
    return CommandOk{};
  }
  if (s.merged(r)) return refuse_preflight(pre + t + " is unsupported when its target intersects a merged range");
  if (s.spilled(r)) return refuse_preflight(pre + t + " cannot overwrite a dynamic-array spill result");
  for (const core::CellRef c : r.cells()) {
    if (s.checkbox(c)) return refuse_preflight(pre + cell_text(c) + " is unsupported for checkbox-formatted cells");
    if (s.picture(c)) return refuse_preflight(pre + cell_text(c) + " is unsupported for embedded cell pictures");
    // Tested cell by cell so that the message can name the cell. Filling A1:A5 over an array in
    // A3:A4 reports A3, provided A1 and A2 pass their own tests.
    if (s.legacy(core::RangeRef::from_cell(c))) return refuse_preflight(pre + cell_text(c) + " cannot overwrite a multi-cell legacy array");
    if (std::optional<std::string> why = s.locked(c)) return refuse_preflight(pre + cell_text(c) + " is not permitted: " + *why);
  }
  return CommandOk{};
}

CommandStatus check_clearing(const SheetFacts& s, const VbaOperation& op, const core::RangeRef& r) {
  const std::string& t = op.target;
  const std::string name(vba_operation_kind_name(op.kind));
  // Built once because most cases share it, though they use it at different points. Within a case
  // the order of tests decides which reason the user sees when several apply.
  const std::string merged = name + " at " + t + " is unsupported when its target intersects a merged range";
  switch (op.kind) {
    // The strictest of the clearing kinds: it needs the formatting permission as well as unlocked
    // cells, and it also refuses validation and conditional formatting areas.
    case PK::Clear:
      if (s.protected_formatting())
        return refuse_preflight("Clear at " + t + " is unsupported because the protected sheet does not allow formatting");
      if (s.merged(r)) return refuse_preflight(merged);
      if (s.validated(r)) return refuse_preflight("Clear at " + t + " is unsupported when its target intersects data validation");
      if (s.conditionally_formatted(r))
        return refuse_preflight("Clear at " + t + " is unsupported when its target intersects conditional formatting");
      if (s.spilled(r)) return refuse_preflight("Clear at " + t + " is unsupported when its target intersects a dynamic array spill");
      if (s.legacy(r)) return refuse_preflight("Clear at " + t + " is unsupported for multi-cell legacy arrays");
      for (const core::CellRef c : r.cells()) {
        if (s.checkbox(c)) return refuse_preflight("Clear at " + cell_text(c) + " is unsupported for checkbox cells");
        if (s.picture(c)) return refuse_preflight("Clear at " + cell_text(c) + " is unsupported for embedded cell pictures");
        if (std::optional<std::string> why = s.locked(c)) return refuse_preflight("Clear at " + cell_text(c) + " is not permitted: " + *why);
      }
      return CommandOk{};
    case PK::ClearContents:
      if (s.merged(r)) return refuse_preflight(merged);
      // Narrower than the spill test used for Clear: a target that holds the spill's anchor
      // passes, so a spilling formula can be cleared through its own cell.
      if (s.spilled_without_anchor(r))
        return refuse_preflight("ClearContents at " + t + " cannot target spilled-array results; clear the formula anchor instead");
      if (s.legacy(r)) return refuse_preflight("ClearContents at " + t + " cannot target a multi-cell legacy array");
      for (const core::CellRef c : r.cells()) {
        if (s.checkbox(c)) return refuse_preflight("ClearContents at " + cell_text(c) + " is unsupported for checkbox-formatted cells");
        if (s.picture(c)) return refuse_preflight("ClearContents at " + cell_text(c) + " is unsupported for picture cells");
        if (std::optional<std::string> why = s.locked(c))
          return refuse_preflight("ClearContents at " + cell_text(c) + " is not permitted: " + *why);
      }
      return CommandOk{};
    case PK::ClearComments:
    case PK::ClearHyperlinks:
      // Any protection refuses these two kinds outright, whatever it permits and whether or not
      // the target cells are locked. That is why no cell loop follows.
      if (s.sheet.protection) return refuse_preflight(name + " at " + t + " is unsupported on a protected sheet");
      if (s.merged(r)) return refuse_preflight(merged);
      return CommandOk{};
    default:  // ClearFormats
      if (s.protected_formatting())
        return refuse_preflight("ClearFormats at " + t + " is unsupported because the protected sheet does not allow formatting");
      for (const core::CellRef c : r.cells()) {
        // Each target cell must already have a record in the sheet. If A1 and A3 are stored but A2
        // is not, clearing formats on A1:A3 is refused at A2. This runs before the merge test, so
        // its message wins when both apply.
        if (!s.sheet.cell(c))
          return refuse_preflight("ClearFormats at " + cell_text(c) +
                        " is unsupported unless every target cell has an explicitly stored record");
        if (s.checkbox(c)) return refuse_preflight("ClearFormats at " + cell_text(c) + " is unsupported for checkbox-formatted cells");
      }
      if (s.merged(r)) return refuse_preflight(merged);
      return CommandOk{};
  }
}

// Rows and columns have separate permissions under protection, so the axis must be settled before
// the permission is read. An unprotected sheet leaves `p` null and skips that test.
CommandStatus check_lines(const SheetFacts& s, const VbaOperation& op, const core::RangeRef& r) {
  const std::string& t = op.target;
  const model::SheetProtection* p = s.sheet.protection ? &*s.sheet.protection : nullptr;
  if (op.kind == PK::Hidden) {
    const core::json::JsonValue* rows = op.payload.find("rows");
    // A missing or non-boolean `rows` means columns. hide_lines reads the payload in the same way,
    // so the permission tested here belongs to the axis that will be changed; the two must stay in
    // step.
    const bool on_rows = rows != nullptr && rows->is_bool() && rows->as_bool();
    if (p != nullptr && !(on_rows ? p->format_rows : p->format_columns))
      return refuse_preflight("Hidden at " + t + " is unsupported because the protected sheet does not allow formatting " +
                    (on_rows ? "rows" : "columns"));
    // Hiding passes without the merge test that row heights and column widths get below.
    return CommandOk{};
  }
  const bool on_rows = op.kind == PK::RowHeight;
  const std::string name = on_rows ? "RowHeight" : "ColumnWidth";
  if (p != nullptr && !(on_rows ? p->format_rows : p->format_columns))
    return refuse_preflight(name + " at " + t + " is unsupported because the protected sheet does not allow formatting " +
                  (on_rows ? "rows" : "columns"));
  if (s.merged(r)) return refuse_preflight(name + " at " + t + " is unsupported when its target intersects a merged range");
  return CommandOk{};
}

// Both branches make the same two tests and differ only in wording: the listed kinds are named in
// the message, while fonts and fill are reported as cell formatting. Locked cells are not looked
// at, because the formatting permission holds for the sheet as a whole.
CommandStatus check_formatting(const SheetFacts& s, const VbaOperation& op, const core::RangeRef& r) {
  const std::string& t = op.target;
  switch (op.kind) {
    case PK::NumberFormat:
    case PK::WrapText:
    case PK::ShrinkToFit:
    case PK::HorizontalAlignment:
    case PK::VerticalAlignment:
    case PK::Orientation: {
      const std::string name(vba_operation_kind_name(op.kind));
      if (s.protected_formatting())
        return refuse_preflight(name + " at " + t + " is unsupported because the protected sheet does not allow formatting");
      if (s.merged(r)) return refuse_preflight(name + " at " + t + " is unsupported when its target intersects a merged range");
      return CommandOk{};
    }
    default:
      if (s.protected_formatting())
        return refuse_preflight("Cell formatting at " + t + " is unsupported because the protected sheet does not allow formatting");
      if (s.merged(r)) return refuse_preflight("Cell formatting at " + t + " is unsupported inside a merged range");
      return CommandOk{};
  }
}

// Settles the shape of the target before any check that depends on it: it must parse, be one cell
// where the kind demands it, and stay within the cell limit. Only then is it handed on by kind.
CommandStatus check_operation(const SheetFacts& s, const VbaOperation& op) {
  const std::optional<core::RangeRef> parsed = core::RangeRef::parse_a1(op.target);
  if (!parsed) return refuse_preflight("invalid preflighted cell or range address");
  const core::RangeRef& r = *parsed;
  // The later steps for these kinds treat the target as one cell, such as check_copy taking only
  // the start of the rectangle.
  const bool single = op.kind == PK::SetCellValue || op.kind == PK::CopyCellValue || op.kind == PK::SetCellFormula;
  if (single && !r.is_single_cell())
    return refuse_preflight(
        "only bounded literal Value, Clear, ClearContents, ClearComments, ClearHyperlinks, ClearFormats, NumberFormat, "
        "WrapText, ShrinkToFit, HorizontalAlignment, VerticalAlignment, Orientation, Hidden, RowHeight, ColumnWidth, "
        "Interior.Color, Font.Bold, Font.Italic, Font.Strikethrough, Font.Superscript, Font.Subscript, Font.FontStyle, "
        "Font.Underline, Font.Color, Font.Size, and Font.Name may target a multi-cell Range");
  const bool lines = op.kind == PK::Hidden || op.kind == PK::RowHeight || op.kind == PK::ColumnWidth;
  // Keeps the cell-by-cell loops in the checks and in the run bounded. Row and column kinds are
  // exempt because whole lines are their natural target: ColumnWidth on A:A passes this test,
  // while NumberFormat on A:A is refused.
  if (!lines && (r.cell_count() > kVbaCellLimit || r.is_whole_rows() || r.is_whole_columns()))
    return refuse_preflight("Value, Formula, FormulaR1C1, Interior.Color, or formatting target exceeds its bounded rectangular "
                  "range limit");
  switch (op.kind) {
    case PK::SetCellValue:
      // Nothing further is tested here. set_cell_value applies this kind through the ordinary
      // cell.set command, and an error there makes the run drop its working copy.
      return CommandOk{};
    case PK::FillValue:
    case PK::SetValueArray:
    case PK::FillCopiedValue:
      return check_values(s, op, r);
    case PK::CopyCellValue:
      return check_copy(s, op, r);
    case PK::SetCellFormula:
    case PK::FillFormula:
    case PK::FillFormulaR1C1:
      return check_formula(s, op, r);
    case PK::Clear:
    case PK::ClearContents:
    case PK::ClearComments:
    case PK::ClearHyperlinks:
    case PK::ClearFormats:
      return check_clearing(s, op, r);
    case PK::Hidden:
    case PK::RowHeight:
    case PK::ColumnWidth:
      return check_lines(s, op, r);
    // Every kind not listed above lands here, so a new kind that writes cells needs its own case
    // to get the content checks.
    default:
      return check_formatting(s, op, r);
  }
}

}  // namespace

// Refuses the plan at the first operation that fails and changes nothing itself. An empty plan
// passes.
CommandStatus preflight_vba_plan(const model::Workbook& workbook, const model::Sheet& sheet,
                                 const UnlockedEditRanges& unlocked, const VbaPlan& plan) {
  SheetFacts facts{workbook, sheet, unlocked, {}};
  sheet.cells.for_each_formula([&facts](const model::CellEntry& entry) {
    // Only arrays over more than one cell are recorded. A formula with the array C1:C3 counts
    // three cells and is kept; one with C1:C1 counts one and may be overwritten like a plain
    // formula.
    const std::optional<core::RangeRef>& array = entry.cell.formula()->array();
    if (array && array->cell_count() > 1) facts.legacy_arrays.push_back(*array);
  });
  for (const VbaOperation& op : plan) YXO_CMD_TRY(check_operation(facts, op));
  return CommandOk{};
}

}  // namespace tabloom::engine
